#pragma once
// Encodes GPL instructions and the words of the screen-format sub-language into bytes, as
// the console's GPL interpreter reads them.
#include <cstdint>
#include <vector>

#include "toolchain/morsk/Mnemonics.h"
#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

class CMorsk;

enum class Space { Cpu, Vdp, Grom };
enum class Mode { Direct, Indirect, DirectIndexed, IndirectIndexed, Constant, Expression, Register };

struct Operand {
    Mode mode = Mode::Direct;
    Space space = Space::Cpu;
    std::int32_t value = 0;
    std::uint8_t index = 0;
    int segment = 0;
    int symbol = -1;
    bool IsAddress() const { return mode <= Mode::IndirectIndexed; }
    bool IsIndexed() const { return mode == Mode::DirectIndexed || mode == Mode::IndirectIndexed; }
    bool IsIndirect() const { return mode == Mode::Indirect || mode == Mode::IndirectIndexed; }
};

// A parsed operand: present and read, absent, or already reported as unreadable.
enum class Parse { Ok, Missing, Failed };

class CEncoder {
public:
    explicit CEncoder(CMorsk& m) : m(m) {}
    bool Encode(const Mnemonic& entry);

    // The bytes of a general address; false for a GROM operand.
    static bool GeneralAddress(const Operand& op, std::vector<std::uint8_t>& bytes);

private:
    Parse ParseOperand(Operand& op, bool destination);
    Parse ParseGrom(Operand& op);
    bool AtOperandEnd() const;
    bool Comma();
    bool External(const Operand& op);
    bool EmitAddress(const Operand& op);
    void EmitGromWord(const Operand& op);
    bool Constant(std::int32_t& value);

    bool TwoOperand(const Mnemonic& e, bool word);
    bool OneOperand(const Mnemonic& e);
    bool ImmediateByte(const Mnemonic& e);
    bool Branch(const Mnemonic& e);
    bool Call(const Mnemonic& e);
    bool Move(const Mnemonic& e);
    bool FormatWord(const Mnemonic& e);
    bool FormatString(const Mnemonic& e);
    bool FormatPosition(const Mnemonic& e, bool relative);

    CMorsk& m;
    int m_column = 0;
    int m_row = 0;

    friend class CAssembler;
};

}  // namespace morsk
