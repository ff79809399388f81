/*
 * Holds the state that lasts from line to line within a pass, and the emitters and accessors that
 * the encoder shares with it. BeginPass must be called before any other member that touches a
 * location, since it fills the segment list that m_current indexes.
 */
#pragma once
// One assembler line at a time: label, mnemonic and directives; the segments with their
// location counters, the symbols, and the emitters through which all code leaves.
#include <cstdint>
#include <string>
#include <vector>

#include "toolchain/morsk/Mnemonics.h"
#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

class CMorsk;

// location is where the next byte goes, and highest is the furthest value it has reached, one past
// the last byte.
struct Segment {
    std::string name;
    std::uint16_t location = 0;
    std::uint16_t lowest = 0;
    std::uint16_t highest = 0;
};

class CAssembler {
public:
    // A request value for SetLocation, not an index: m_current never takes it.
    static constexpr int kDummy = -1;
    static constexpr int kMaxSegments = 20;

    explicit CAssembler(CMorsk& m) : m(m) {}
    void BeginPass(int pass);
    void EndPass(int pass);
    void AssembleLine(const std::string& line);

    void EmitByte(std::int32_t value);
    // segment 0 means no relocation; a negative symbol means no external is involved.
    void EmitWord(std::int32_t value, int segment, int symbol);
    // segment kDummy enters dummy mode; hasLocation false keeps the location
    void SetLocation(int segment, bool hasLocation, std::uint16_t location);
    void DefineLabel(const std::string& name);

    std::uint16_t Location() const { return m_segments[static_cast<std::size_t>(m_current)].location; }
    int CurrentSegment() const { return m_current; }
    const std::vector<Segment>& Segments() const { return m_segments; }
    const std::string& ModuleName() const { return m_module; }
    bool Dummy() const { return m_dummy; }
    int Section() const { return m_section; }
    void SetSection(int section) { m_section = section; }
    // Callers can add this without testing whether the bias is on.
    int BiasValue() const { return m_biasOn ? m_bias : 0; }
    bool Ended() const { return m_ended; }

private:
    bool Directive(const Mnemonic& e, const std::string& label, bool hasLabel);
    void SetLocationValue(std::uint16_t location);
    void Advance(int bytes);
    bool ConstantOperand(std::int32_t& value);
    void ExternalList(SymKind kind);
    void TextList();
    void StringList();
    void ExpressionList(bool words);

    CMorsk& m;
    int m_pass = 0;
    std::vector<Segment> m_segments;
    int m_current = 1;
    bool m_dummy = false;
    std::string m_module;
    // Separate from m_module so that an empty name from IDT still counts as given.
    bool m_moduleSet = false;
    bool m_biasOn = false;
    std::int32_t m_bias = 0;
    // Selects the mnemonic set for the next lookup: 1 for ordinary code, 2 inside a format block.
    int m_section = 0;
    bool m_ended = false;
    bool m_listThisLine = true;
};

}  // namespace morsk
