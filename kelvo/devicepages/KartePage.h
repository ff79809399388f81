/*
 * Ties the GRAM card's widgets to a CKartePageModel, which the constructor creates and Karte()
 * returns through an unchecked cast.
 */
#pragma once
// "GramKarte": the GRAM card.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/KartePageModel.h"

namespace kelvo {

class CKartePage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 168 };
    explicit CKartePage(CDebuggerApp& app, QWidget* parent = nullptr);
    CKartePageModel& Karte() const { return static_cast<CKartePageModel&>(Model()); }
};

}  // namespace kelvo
