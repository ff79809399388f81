#pragma once
// What a simulated device knows of its property page in the "Devices" sheet: only that
// it owns it and deletes it with itself.  The Qt page derives from this as well.
class CDevicePage {
public:
    virtual ~CDevicePage() = default;
};
