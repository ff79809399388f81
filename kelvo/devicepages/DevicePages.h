#pragma once
// The pages of the "Devices" sheet, made in the sheet's order from one table: each device
// page goes into its simulated device, which deletes it; the CRU page belongs to the
// application.
class CDebuggerApp;

namespace kelvo {

class CPropertySheet;

void RegisterDevicePages(CPropertySheet& sheet, CDebuggerApp& app);

}  // namespace kelvo
