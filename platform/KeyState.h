#pragma once
// The PC keyboard as the debugger polls it: which keys are held, which were pressed since
// the last look (the stop keys), and the toggles.  Key numbers are the PC's virtual-key
// codes, which the simulated keyboard's tables are written in.  The Qt layer feeds the
// global one from an application-wide event filter; tests script it.
#include <array>
#include <cstdint>

namespace plat {

namespace vk {
constexpr int LButton = 0x01, RButton = 0x02, Back = 0x08, Tab = 0x09, Return = 0x0D,
              Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14,
              Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
              Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
              Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
              Divide = 0x6F, F1 = 0x70, LShift = 0xA0, RShift = 0xA1, LControl = 0xA2,
              RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5, Oem1 = 0xBA, OemPlus = 0xBB,
              OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0,
              Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE, Oem102 = 0xE2;
}  // namespace vk

class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool IsDown(int key) const = 0;
    // True when the key went down since the last call for this key (and clears that).
    virtual bool TakePressed(int key) = 0;
    // Caps lock and the like.
    virtual bool IsToggled(int key) const = 0;
};

// A key table that the Qt filter and tests both drive.
class KeyTable : public KeyState {
public:
    bool IsDown(int key) const override { return Valid(key) && m_down[key]; }
    bool TakePressed(int key) override {
        if (!Valid(key)) return false;
        bool p = m_pressed[key];
        m_pressed[key] = false;
        return p;
    }
    bool IsToggled(int key) const override { return Valid(key) && m_toggled[key]; }

    void Press(int key) {
        if (!Valid(key)) return;
        m_down[key] = true;
        m_pressed[key] = true;
    }
    void Release(int key) {
        if (Valid(key)) m_down[key] = false;
    }
    void SetToggled(int key, bool on) {
        if (Valid(key)) m_toggled[key] = on;
    }
    void Clear() {
        m_down = {};
        m_pressed = {};
    }

private:
    static bool Valid(int key) { return key >= 0 && key < 256; }
    std::array<bool, 256> m_down{}, m_pressed{}, m_toggled{};
};

// The key state core code reads.
KeyState& Keys();
void SetKeys(KeyState* keys);  // nullptr restores the program's own table
KeyTable& ProgramKeys();       // the table the Qt layer feeds

}  // namespace plat
