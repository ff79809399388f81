/*
 * Opens and closes the documents of one window type and ties each to its views and frames. The
 * template owns the documents, while views and documents point at each other, so both sides must
 * be unlinked before either goes. OpenDocument creates a document and hands it to OpenView for its
 * first window; ViewClosing undoes this and deletes the document with its last view.
 */
#include "kelvo/ui/DocTemplate.h"

#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/Document.h"
#include "kelvo/resources/TabOrder.h"
#include "kelvo/ui/View.h"

#include <QMdiArea>

#include <algorithm>

namespace kelvo {

CDocTemplate::CDocTemplate(CTemplateStrings strings, DocFactory makeDoc, ViewFactory makeView)
    : m_strings(std::move(strings)), m_makeDoc(std::move(makeDoc)),
      m_makeView(std::move(makeView)) {}

CDocTemplate::~CDocTemplate() { CloseAllDocuments(); }

std::vector<CDocument*> CDocTemplate::Documents() const {
    std::vector<CDocument*> out;
    for (const auto& d : m_documents) out.push_back(d.get());
    return out;
}

CDocument* CDocTemplate::FirstDocument() const {
    return m_documents.empty() ? nullptr : m_documents.front().get();
}

CDocument* CDocTemplate::OpenDocument(QMdiArea* area, const std::filesystem::path* file) {
    std::unique_ptr<CDocument> doc = m_makeDoc ? m_makeDoc() : std::make_unique<CDocument>();
    doc->m_template = this;
    if (file) {
        // On failure the document is dropped before it joins the list, and no window appears.
        if (!doc->OnOpenDocument(*file)) return nullptr;
        doc->SetPathName(*file);
    } else {
        if (!doc->OnNewDocument()) return nullptr;
        // The counter moves only after OnNewDocument succeeds; the first "Regs" window is "Regs1".
        doc->SetTitle(m_strings.typeWord + std::to_string(++m_untitled));
    }
    CDocument* d = doc.get();
    m_documents.push_back(std::move(doc));
    OpenView(area, d);
    return d;
}

CView* CDocTemplate::OpenView(QMdiArea* area, CDocument* d) {
    CView* view = m_makeView ? m_makeView() : new CView;
    view->m_document = d;
    // Noted before the new view joins the list, which is never empty afterwards.
    const bool another = !d->m_views.empty();
    d->m_views.push_back(view);
    auto* frame = new CChildFrame;
    frame->SetView(view);
    frame->setWindowTitle(QString::fromStdString(d->GetTitle()));
    if (area) area->addSubWindow(frame);
    frame->resize(CChildFrame::kInitialWidth, frame->height());
    frame->show();
    if (another) d->OnAddingView(*view);
    view->OnInitialUpdate();
    frame->KeepInsideArea();
    OrderTabsByPlace(view);
    return view;
}

void CDocTemplate::ViewClosing(CView* view) {
    CDocument* doc = view->GetDocument();
    if (!doc) return;
    auto& views = doc->m_views;
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
    view->m_document = nullptr;
    // From here the last view is gone, and the erase deletes the document.
    if (!views.empty()) return;
    m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                     [&](const auto& p) { return p.get() == doc; }),
                      m_documents.end());
}

void CDocTemplate::KeepUntitledTitle(CDocument* doc, const std::string& title) {
    const std::string& type = m_strings.typeWord;
    // At most six digits may follow the type word, so the number stays below 1000000 and fits an
    // int. "Regs12" gives 1, then 1 * 10 + 2 = 12, and the next new window is "Regs13".
    if (!doc || title.size() <= type.size() || title.size() > type.size() + 6 ||
        title.compare(0, type.size(), type) != 0)
        return;
    int number = 0;
    for (std::size_t i = type.size(); i < title.size(); ++i) {
        if (title[i] < '0' || title[i] > '9') return;
        number = number * 10 + (title[i] - '0');
    }
    doc->SetTitle(title);
    for (CView* v : doc->Views())
        if (CChildFrame* f = v->GetParentFrame()) f->setWindowTitle(QString::fromStdString(title));
    m_untitled = std::max(m_untitled, number);
}

void CDocTemplate::CloseAllDocuments() {
    // Unlinks the views first, so that a later ViewClosing finds no document and returns early.
    for (auto& d : m_documents)
        for (CView* v : d->m_views) v->m_document = nullptr;
    m_documents.clear();
}

}  // namespace kelvo
