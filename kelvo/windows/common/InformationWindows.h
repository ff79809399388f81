#pragma once
// Registers the information window types that this library provides with the document
// manager: their documents, views and, for the Screen window, its own menus.
class CDebuggerApp;

namespace kelvo {

class CDocManager;

void RegisterInformationWindows(CDocManager& docs, CDebuggerApp& app);

}  // namespace kelvo
