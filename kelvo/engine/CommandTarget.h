#pragma once
// Command routing shared by the core and the Qt frames: a target either handles a command
// number or passes, and says for an item whether it is enabled and checked.  The frame
// asks the active view first, then itself, then the application.
namespace kelvo {

struct CCmdUI {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;  // set by an update handler that shows a check mark
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) {
        checkable = true;
        checked = on;
    }
};

class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Runs the command and answers true, or answers false when it is not this target's.
    virtual bool OnCommand(int id) = 0;
    // Fills ui and answers true when this target handles the command.
    virtual bool OnUpdateCommand(int id, CCmdUI& ui) = 0;
};

}  // namespace kelvo
