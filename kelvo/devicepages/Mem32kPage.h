#pragma once
// "32K": the 32K memory expansion, with the base's RAM row and short name.
#include "kelvo/devicepages/CardPage.h"

namespace kelvo {

class CMem32kPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 204 };
    explicit CMem32kPage(CDebuggerApp& app, QWidget* parent = nullptr);
};

}  // namespace kelvo
