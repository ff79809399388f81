#pragma once
// The "Edit breakpoint" dialog without its widgets: its members, which controls each
// breakpoint type shows, the device and page or base lists, the number fields rewritten as
// they lose the focus, and the opcode types' conversion between an opcode and its
// assembly text.  It knows nothing of the maps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBreakpointDlgModel {
public:
    // names: the simulator's device-name list, "Current" and ids 1 to 12.
    explicit CBreakpointDlgModel(std::vector<std::string> names);

    // Members in the dialog's order; the caller sets count, size and counting first.
    int m_counting = 0;
    int m_count = 0;
    int m_size = 0;
    std::string m_condition;
    int m_active = 1;
    int m_read = 1;
    int m_write = 1;
    std::string m_addressLabel = "Address:";
    int m_type = 1;
    std::string m_countText;
    std::string m_sizeText;
    int m_device = -1;
    std::string m_pageText;
    std::string m_pageLabel;
    std::string m_addressText;
    std::string m_assembleText;

    // What the controls show besides the members.
    bool m_showAccess = false;    // "Read"/"Write" (or "Type"/"Value", "Type"/"Fmt")
    bool m_showSize = false;
    bool m_showDevice = false;    // device and page labels and combos
    bool m_showAssemble = false;
    std::string m_readLabel = "Read", m_writeLabel = "Write";
    std::vector<std::string> m_deviceList, m_pageList;

    static const std::array<const char*, 9> kTypeNames;

    // The framework's initial display: the control update, then the count and size texts.
    void InitialDisplay();
    // By the type position: labels, what is shown, the two lists.
    void ControlUpdate();
    // The focus-out handlers; restore is the field's text from before the edit.
    void SizeLostFocus(const std::string& restore);
    void CountLostFocus(const std::string& restore);
    void PageLostFocus(const std::string& restore);
    void AddressLostFocus(const std::string& restore);
    void AssembleLostFocus();

    // The 9900 and GPL opcode keys of the address box's value and the two boxes, as the
    // run loops' opcode lookups form them.
    static std::uint32_t OpcodeKey(int opcode, bool typeChecked, bool valueChecked);
    static std::uint32_t GplOpcodeKey(int value, bool typeChecked, bool fmtChecked);

private:
    int Number(std::string& text, const std::string& restore);
    std::vector<std::string> m_names;
};
