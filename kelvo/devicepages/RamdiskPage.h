#pragma once
// "Ramdisk": the Horizon RAMdisk card, its ROS drive table and the drives' ".dsk" export
// and import.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/RamdiskPageModel.h"

namespace kelvo {

class CHorizonPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 169 };
    explicit CHorizonPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CRamdiskPageModel& Ramdisk() const { return static_cast<CRamdiskPageModel&>(Model()); }

    // The save and open dialogs of "Export" and "Import"; tests put their own in place.
    // Answers the file chosen, or "" when cancelled.
    std::function<QString(bool save, const QString& folder)> m_chooseDisk;
};

}  // namespace kelvo
