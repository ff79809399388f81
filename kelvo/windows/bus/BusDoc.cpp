#include "kelvo/windows/bus/BusDoc.h"

#include "kelvo/windows/bus/BusFile.h"
#include "kelvo/windows/bus/BusView.h"
#include "platform/Archive.h"

namespace kelvo {

void CBusDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        std::string text(ar.Remaining(), '\0');
        ar.Read(text.data(), text.size());
        if (!BusFile::IsWhole(text)) {
            ar.SetFailed();
            return;
        }
        m_rows.clear();
        BusFile::LeftOut left;
        m_tab = BusFile::Read(text, m_rows, &left);
        if (left.header) TookPart("it took only a tab from its first line");
        if (left.rowText) TookPart("it ignored text of rows that falls into no cell");
        if (left.afterEnd) TookPart("it read nothing after its \"--\" line");
        return;
    }
    auto* view = dynamic_cast<CBusView*>(FirstView());
    if (!view) return;
    view->Pull();
    const std::string text = BusFile::Write(view->Model().m_tab, view->Model().m_rows);
    ar.Write(text.data(), text.size());
}

void CBusDoc::OnAddingView(CView&) {
    auto* first = dynamic_cast<CBusView*>(FirstView());
    if (!first) return;
    first->Pull();
    // The shown tab's cells as a file's rows arrive, an empty marker first, so that the new
    // window takes them as it takes a file's; the cells go over whole, commas and all.
    const CBusModel& model = first->Model();
    m_tab = model.m_tab;
    m_rows.clear();
    for (const BusFile::Row& row : model.m_rows) {
        m_rows.emplace_back();
        for (int c = 1; c < model.ColumnCount(); ++c) m_rows.push_back(row[static_cast<std::size_t>(c)]);
    }
}

}  // namespace kelvo
