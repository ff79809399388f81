#pragma once
// Registers the information window types that this library provides with the document
// manager: their documents, views and, for the Screen window, its own menus.
class CDebuggerApp;

namespace kelvo {

class CDocManager;

void RegisterInformationWindows(CDocManager& docs, CDebuggerApp& app);

class CMemView;
class CAssmView;
class CWatchView;
class CBpView;

// The windows that others point at an address: the first view of the first document of
// that type, after opening one new window when none is open, brought to the front
// (CDocManager::ShowView).  Null when the type is not registered or the window cannot be
// opened.  The caller then calls the view's service (CMemView::ShowMemory,
// CAssmView::GoTo, CWatchView::EditWatch, CBpView::EditBreakpoint) and refreshes what its
// own rules say.
CMemView* MemoryWindowToShow(CDocManager& docs);
CAssmView* DisassemblyWindowToShow(CDocManager& docs);
CWatchView* WatchWindowToShow(CDocManager& docs);
// The Breakpoints window whose CBpView::EditBreakpoint the other windows call.
CBpView* BreakpointsWindowToShow(CDocManager& docs);

}  // namespace kelvo
