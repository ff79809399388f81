#pragma once
// The TMS9901 page: the interrupt masks and lines of the PE-box and the VDP, the interval
// timer, the keyboard column and key lines, alpha lock and cassette, and the sixteen pins
// with their interrupt inputs and modes.  The chip sits at CRU >0000 on both systems.
// Pins, modes, the timer and IntReq* act on the simulation alone.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class C9901Card;

class C9901PageModel : public CCardPageModel {
public:
    enum : int {
        idColumn = 1141, idInput = 1643, idLoaded = 1138, idCurrent = 1142, idRead = 1143,
        idReadTimer = 1139, idSetTimer = 1140, idTimerInterrupt = 1645, idIntReq = 1122, idSoftReset = 1646
    };
    // Alpha lock, CS1 motor, CS2 motor, audio gate and cassette output: output bits 21-25.
    static const int kLineIds[5];
    static const int kKeyBoxIds[8];   // input bits 3-10
    static int PinBoxId(int k);       // P0-P15
    static int PinListId(int k);
    static int IntBoxId(int n);       // I1-I6
    static int IntListId(int n);
    static const std::vector<std::string>& Columns();
    // The labels of the eight key lines for a column (0-7).
    static const char* const* KeyLabels(int column);

    explicit C9901PageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void Refresh();
    void OnColumn();
    void OnLineBox(int i) { SetCruBit(m_line[i], 21 + i, 1); Refresh(); }
    void OnInputBox() { SetCruBit(m_input, 27, 0); Refresh(); }
    void OnBaseBox(int bit, int side) { OnCruBitBox(bit, side); Refresh(); }
    void OnForce(int bit, int value) { ForceCruBit(bit, value); Refresh(); }
    void OnPinBox(int k);
    void OnIntBox(int n);
    void OnPinList(int k);
    void OnIntList(int n);
    void OnTimerInterrupt();
    void OnIntReq();
    void OnReadTimer();
    void OnSetTimer();
    void OnKillFocusTimer(std::string& field);
    void OnSoftReset();

    C9901Card& Chip() const;

    int m_column = 0;
    bool m_line[5] = {};
    bool m_input = false;
    std::string m_loaded, m_current, m_read;
    bool m_timerInterrupt = false;
    bool m_intReq = false;
    bool m_pin[16] = {};
    bool m_int[7] = {};      // I1-I6 at 1-6
    int m_pinMode[16] = {};  // P0-P6: 0 "In", 1 "Out"; P7-P15: 0 "Int", 1 "In", 2 "Out"
    int m_intMode[7] = {};   // I1-I6: 0 "Int", 1 "In"

private:
    void SetBit(std::uint32_t& word, int bit, bool on);
    void Relabel();
};
