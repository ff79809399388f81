/*
 * Builds the page for the 32K memory expansion from the base page's parts. The helper makes a
 * plain base model bound to the simulator's card and sets it up before the base constructor
 * receives it; the page then adds a header and one image row.
 */
#include "kelvo/devicepages/Mem32kPage.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvo {

namespace {

std::unique_ptr<CCardPageModel> Mem32kModel(CDebuggerApp& app) {
    auto m = std::make_unique<CCardPageModel>(app, app.Simulator().m_mem32k);
    // The card has no CRU bits; >2000 is where no card answers.
    m->m_cruBase = 0x2000;
    // One row, to match the single RAM row laid out below.
    m->m_imageRows = 1;
    m->m_cruRows = false;
    return m;
}

}  // namespace

CMem32kPage::CMem32kPage(CDebuggerApp& app, QWidget* parent) : CCardPage(kTemplate, Mem32kModel(app), parent) {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AddHeader(grid, 0, false, false, true);
    AddImageRow(grid, 1, 0, "RAM:");
    grid->setColumnStretch(7, 1);
    outer->addLayout(grid);
    outer->addWidget(AddLabel(-1, "Can't think of anything interesting to display here ;-)"));
    outer->addStretch();
}

}  // namespace kelvo
