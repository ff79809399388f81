/*
 * Turns source lines into listing text and tagged object items over repeated passes. BeginPass
 * resets the counters; AssembleLine then takes one line at a time, defines its label and sends the
 * mnemonic either to Directive or to the encoder. Both routes end in EmitByte and EmitWord, which
 * move the location in every pass but write output only in pass 2. Labels take their values from
 * that location, so a line has to occupy the same number of bytes in each pass. EndPass closes
 * pass 2 with the symbol records and a dated trailer.
 */
#include "toolchain/morsk/Assembler.h"

#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

// REQUIRED is for a directive that gives the label its value itself, so neither the BEFORE step
// nor the AFTER step in Directive touches that label.
enum LabelTime { BEFORE, AFTER, REQUIRED };

struct DirectiveRule {
    Directive directive;
    LabelTime label;
};

// Where a label on a directive's line is defined.
constexpr DirectiveRule kRules[] = {
    {D_AORG, AFTER},  {D_RORG, AFTER},  {D_DORG, AFTER},  {D_PSEG, AFTER},  {D_DSEG, AFTER},
    {D_CSEG, AFTER},  {D_PEND, BEFORE}, {D_DEND, BEFORE}, {D_CEND, BEFORE}, {D_BSS, BEFORE},
    {D_BES, AFTER},   {D_FBSS, BEFORE}, {D_FBES, AFTER},  {D_EVEN, BEFORE}, {D_ODD, BEFORE},
    {D_BYTE, BEFORE}, {D_DATA, BEFORE}, {D_TEXT, BEFORE}, {D_STRI, BEFORE}, {D_DEF, BEFORE},
    {D_REF, BEFORE},  {D_SREF, BEFORE}, {D_LOAD, BEFORE}, {D_EQU, REQUIRED}, {D_DXOP, BEFORE},
    {D_IDT, BEFORE},  {D_END, BEFORE},  {D_COPY, BEFORE}, {D_BIAS, BEFORE}, {D_LIST, BEFORE},
    {D_UNL, BEFORE},  {D_PAGE, BEFORE}, {D_TITL, BEFORE},
};

// Scans the table from the top. A code without a row counts as BEFORE, so a directive whose label
// must mark the place it moves to needs its own AFTER row.
LabelTime RuleOf(std::uint16_t directive) {
    for (const DirectiveRule& r : kRules)
        if (r.directive == directive) return r.label;
    return BEFORE;
}

// The clock counts milliseconds, hence the division. tm_mon starts at 0 and tm_year at 1900, so a
// tm_mon of 2 prints as 03 and a tm_year of 99 as 1999.
std::string TrailerDate() {
    const std::time_t t = static_cast<std::time_t>(plat::TheClock().NowMs() / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "Assemble le %2.2d/%2.2d/%4.4d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

}  // namespace

// Must run before anything asks for a location, because the segment list is empty until the first
// call. Pass 2 keeps the symbols, the module name and the highest locations found earlier, since
// its header is written before any line is read again.
void CAssembler::BeginPass(int pass) {
    if (pass != 2) {
        m_segments.clear();
        // The order fixes the segment numbers used everywhere else: 0 absolute, 1 code, 2 data, 3
        // blank common. SetLocation, EmitWord and EndPass choose object tags by these numbers.
        for (const char* name : {"AORG", "$CODE", "$DATA", "$BLANK"}) m_segments.push_back(Segment{name, 0, 0, 0});
        m_module.clear();
        m_moduleSet = false;
    } else {
        // Only the counters rewind. Clearing highest as well would make the lengths in the header
        // below zero.
        for (Segment& s : m_segments) s.location = 0;
        // reference chains are built in this pass only
        for (Symbol& s : m.m_symbols.Symbols())
            if (s.kind == SymKind::Ref || s.kind == SymKind::Sref) {
                // Zero stands for "no earlier use". EmitWord left locations here during the
                // previous pass, and keeping them would link the first word of this pass to an old
                // address.
                s.value = 0;
                s.segment = 0;
                s.relocatable = false;
            }
    }
    m_pass = pass;
    m.m_pass = pass;
    m_current = 1;
    m_dummy = false;
    m_ended = false;
    Symbol& dollar = m.m_symbols[m.m_symbols.FindOrAdd("$")];
    dollar.defined = true;
    m.m_reporter.ResetCounters();
    m_section = 1;
    m_biasOn = false;
    m_bias = 0;
    // Runs in each pass unless the option turns it off.
    if (!(m.m_options & OPT_NO_MACROS)) m.m_pre.DefinePredefined();
    if (pass == 2) {
        m.m_object.EndRecord();
        // Since highest is the location after the last byte, it serves directly as the segment
        // length. The code segment gets its item even when empty, while data and blank common are
        // announced only if something was placed in them.
        m.m_object.WriteItem('0', m_segments[1].highest, 0, m_module);
        if (m_segments[2].highest > 0) m.m_object.WriteItem('M', m_segments[2].highest, 0, "$DATA");
        if (m_segments[3].highest > 0) m.m_object.WriteItem('M', m_segments[3].highest, 1, "$BLANK");
    }
}

// Symbol records are written only now because a Ref or Sref record carries the location of the
// last word that used the symbol, which is not known until every line has been assembled.
void CAssembler::EndPass(int pass) {
    if (pass != 2) return;
    m.m_object.WriteItem(0);
    for (const Symbol& s : m.m_symbols.Symbols()) {
        const int seg = s.segment;
        // Numbers the segments from $DATA as 0, so $BLANK is 1, matching the 'M' items written by
        // BeginPass.
        const auto common = static_cast<std::uint16_t>(seg - 2);
        // Picks one of three tags by segment. A Def in segment 1 gets '5', one in segment 0 gets
        // '6', and one in segment 2 or above gets 'W' together with the number computed above.
        auto pick = [&](char abs, char code, char other) { return seg == 0 ? abs : seg == 1 ? code : other; };
        switch (s.kind) {
        case SymKind::Def: m.m_object.WriteItem(pick('6', '5', 'W'), s.value, common, s.name); break;
        case SymKind::Ref: m.m_object.WriteItem(pick('4', '3', 'X'), s.value, common, s.name); break;
        case SymKind::Sref: m.m_object.WriteItem(pick('Y', 'V', 'Z'), s.value, common, s.name); break;
        case SymKind::Load: m.m_object.WriteItem('U', 0, 0, s.name); break;
        case SymKind::Local: break;
        }
    }
    m.m_object.WriteItem(':', 0, 0, TrailerDate());
}

// The cast wraps at 16 bits, so one byte emitted at >FFFF leaves the location at >0000.
void CAssembler::Advance(int bytes) { SetLocationValue(static_cast<std::uint16_t>(Location() + bytes)); }

// Each change of a counter while lines are assembled goes through here, which keeps highest in
// step for the header of pass 2.
void CAssembler::SetLocationValue(std::uint16_t location) {
    Segment& s = m_segments[static_cast<std::size_t>(m_current)];
    s.location = location;
    if (location < s.lowest) s.lowest = location;
    if (location > s.highest) s.highest = location;
}

// Keeps the low eight bits, so -1 becomes >FF. In dummy mode the byte is listed and counted but
// not written to the object, and the location moves in all passes so that labels agree.
void CAssembler::EmitByte(std::int32_t value) {
    const auto b = static_cast<std::uint8_t>(value & 0xFF);
    if (m_pass == 2) {
        m.m_listing.Byte(b);
        if (!m_dummy) m.m_object.WriteItem('b', b);
    }
    Advance(1);
}

// The segment selects the object tag: 0 gives a plain word, the others a word to be relocated,
// with the segment number added from 3 up. A symbol of 0 or more names an external, whose uses
// form a chain: the caller passes the link as the value, and the symbol then remembers this word
// as the latest use. With uses at >0010 and >0020, the symbol ends up holding >0020.
void CAssembler::EmitWord(std::int32_t value, int segment, int symbol) {
    const auto w = static_cast<std::uint16_t>(value & 0xFFFF);
    if (m_pass == 2) {
        m.m_listing.Word(w, segment != 0);
        if (!m_dummy) {
            if (segment == 0) m.m_object.WriteItem('B', w);
            else if (segment == 1) m.m_object.WriteItem('C', w);
            else if (segment == 2) m.m_object.WriteItem('T', w);
            else m.m_object.WriteItem('N', w, static_cast<std::uint16_t>(segment - 2));
        }
    }
    // A word that is not written must not join a reference chain: the loader would
    // follow it into whatever lies there.
    if (symbol >= 0 && !m_dummy) {
        Symbol& s = m.m_symbols[symbol];
        // Has to happen before Advance, while Location() is still the address of this word and not
        // of the next one.
        s.value = Location();
        s.segment = m_current;
        s.relocatable = m_current != 0;
    }
    Advance(2);
}

// Switching segments resumes each one at its own counter unless a location is given. In pass 2 a
// move is recorded with a tag for its segment, so the loader knows where the following bytes go.
void CAssembler::SetLocation(int segment, bool hasLocation, std::uint16_t location) {
    if (segment == m_current) {
        if (!hasLocation) return;
        if (!m_dummy) {
            // A short forward move inside the segment is padded with zero bytes instead of a new
            // location item. The 16-bit subtraction turns a backward move into a large number:
            // from >0100 to >00FE gives 65534, which fails the limit of 10, while >0100 to >0104
            // gives 4 and emits four zeros.
            const unsigned ahead = static_cast<std::uint16_t>(location - Location());
            if (ahead <= 10) {
                while (Location() != location) EmitByte(0);
                return;
            }
        }
    } else if (segment == kDummy) {
        // m_current stays as it was, so Location() goes on reading the counter of the segment that
        // was active before.
        m_dummy = true;
        if (hasLocation) SetLocationValue(location);
        return;
    }
    m_dummy = false;
    m_current = segment;
    if (hasLocation) SetLocationValue(location);
    if (m_pass == 2) {
        const std::uint16_t loc = Location();
        switch (segment) {
        case 0: m.m_object.WriteItem('9', loc); break;
        case 1: m.m_object.WriteItem('A', loc); break;
        case 2: m.m_object.WriteItem('S', loc); break;
        default: m.m_object.WriteItem('P', loc, static_cast<std::uint16_t>(segment - 2)); break;
        }
    }
}

// Gives the name the present location, so the moment of the call decides the value. Duplicates and
// clashes with externals are rejected before pass 2 only; in pass 2 every label is already defined
// by the earlier pass and is simply set again.
void CAssembler::DefineLabel(const std::string& name) {
    const int i = m.m_symbols.FindOrAdd(name);
    Symbol& s = m.m_symbols[i];
    if (m_pass != 2) {
        if (s.defined) {
            m.m_reporter.Error(101, s.name);
            return;
        }
        if (s.kind == SymKind::Ref || s.kind == SymKind::Sref || s.kind == SymKind::Load) {
            m.m_reporter.Error(102, s.name);
            return;
        }
    }
    s.value = Location();
    s.segment = m_current;
    s.defined = true;
    s.relocatable = m_current != 0;
}

// Expects a single source line. One without tokens returns before the listing is started, and a
// label standing alone or before a comment is still defined.
void CAssembler::AssembleLine(const std::string& line) {
    CLexer& lx = m.m_lexer;
    lx.Start(line, m.m_options);
    const Token* t = &lx.NextNonBlank();
    if (t->kind == TokKind::End) return;
    if (m_pass == 2) m.m_listing.StartLine(Location());
    m_listThisLine = true;
    std::string label;
    bool hasLabel = false;
    if (t->kind == TokKind::Label) {
        // Copied, because the label is used only after the lexer has moved on to the mnemonic and
        // perhaps its operands.
        label = t->text;
        hasLabel = true;
        t = &lx.NextNonBlank();
    }
    const Mnemonic* e = nullptr;
    if (t->kind == TokKind::Comment || t->kind == TokKind::End) {
        // No mnemonic follows, so the label marks the present location and nothing is emitted.
        if (hasLabel) DefineLabel(label);
    } else if (t->kind == TokKind::Identifier && (e = m.m_mnemonics.Find(t->text, m_section)) != nullptr) {
        lx.NextNonBlank();
        // "$" is fixed before the operands are read and does not follow the bytes of the line. At
        // >0100, both words of a list naming it twice refer to >0100.
        Symbol& dollar = m.m_symbols[m.m_symbols.FindOrAdd("$")];
        dollar.value = Location();
        dollar.segment = m_current;
        dollar.defined = true;
        dollar.relocatable = m_current != 0;
        // Section 0 marks directives, which decide for themselves when the label is defined. For
        // an instruction the label comes first, so it names the first byte emitted.
        if (e->section == 0) {
            Directive(*e, label, hasLabel);
        } else {
            if (hasLabel) DefineLabel(label);
            m.m_encoder.Encode(*e);
        }
    } else {
        m.m_reporter.Error(103, t->text);
    }
    if (m_pass == 2 && m_listThisLine) m.m_listing.WriteLine();
}

// Reports error 105 both for a missing operand and for one that is not constant, and leaves value
// untouched in either case.
bool CAssembler::ConstantOperand(std::int32_t& value) {
    Value v;
    const TokKind k = m.m_lexer.Cur().kind;
    if (k == TokKind::End || k == TokKind::Comment || k == TokKind::Blank || !m.m_expr.EvaluateConstant(v)) {
        m.m_reporter.Error(105);
        return false;
    }
    value = v.value;
    return true;
}

// Emits each item as soon as it is evaluated. If a later item fails, the list stops there and the
// earlier items stay emitted.
void CAssembler::ExpressionList(bool words) {
    CLexer& lx = m.m_lexer;
    for (;;) {
        Value v;
        if (!m.m_expr.Evaluate(v)) return;
        if (words)
            EmitWord(v.value, v.kind == ValKind::Absolute ? 0 : v.segment, v.symbol);
        else
            EmitByte(v.value);
        if (!lx.IsOp(",")) return;
        lx.Next();
    }
}

// Accepts strings and integers mixed in one list, each with an optional minus. An integer of -5 is
// emitted as >FB, since EmitByte keeps the low byte.
void CAssembler::TextList() {
    CLexer& lx = m.m_lexer;
    for (;;) {
        bool negative = false;
        if (lx.IsOp("-")) {
            negative = true;
            lx.Next();
        }
        const Token t = lx.Cur();
        if (t.kind == TokKind::String) {
            const std::size_t n = t.text.size();
            for (std::size_t i = 0; i < n; ++i) {
                int c = static_cast<unsigned char>(t.text[i]);
                if (negative && i + 2 >= n) c = -c;
                EmitByte(c);
            }
        } else if (t.kind == TokKind::Number) {
            if (t.num == NumKind::Integer)
                EmitByte(negative ? -t.value : t.value);
            else
                m.m_reporter.Error(106);
        } else {
            m.m_reporter.Error(107);
            return;
        }
        lx.Next();
        if (!lx.IsOp(",")) return;
        lx.Next();
    }
}

// Each string is preceded by its length, and the bias is added to the characters but not to that
// length. With a bias of >60, 'ABC' gives 03 A1 A2 A3.
void CAssembler::StringList() {
    CLexer& lx = m.m_lexer;
    for (;;) {
        const Token t = lx.Cur();
        if (t.kind != TokKind::String) {
            m.m_reporter.Error(107);
            return;
        }
        EmitByte(static_cast<std::int32_t>(t.text.size()));
        const int bias = BiasValue();
        for (char c : t.text) EmitByte(static_cast<unsigned char>(c) + bias);
        lx.Next();
        if (!lx.IsOp(",")) return;
        lx.Next();
    }
}

// Gives each listed name its kind. An error ends the list, but names handled before it keep their
// new kind.
void CAssembler::ExternalList(SymKind kind) {
    CLexer& lx = m.m_lexer;
    for (;;) {
        const Token t = lx.Cur();
        if (t.kind != TokKind::Identifier) {
            m.m_reporter.Error(107);
            return;
        }
        Symbol& s = m.m_symbols[m.m_symbols.FindOrAdd(t.text)];
        // A name with a value in this source cannot also be external. Def is exempt, so it may
        // come before or after the label it exports.
        if (kind != SymKind::Def && s.defined) {
            m.m_reporter.Error(102, s.name);
            return;
        }
        // Read before the kind is overwritten. In pass 2 the symbol is external already, so words
        // emitted above the directive have started its chain, and a reset would cut them off.
        const bool wasExternal = s.kind == SymKind::Ref || s.kind == SymKind::Sref;
        s.kind = kind;
        // Uses made before the directive stay in the chain.
        if (kind != SymKind::Def && !(wasExternal && kind != SymKind::Load)) {
            s.value = 0;
            s.segment = 0;
            s.relocatable = false;
        }
        lx.Next();
        if (!lx.IsOp(",")) return;
        lx.Next();
    }
}

// A false return leaves early and therefore skips the AFTER step at the end, so the label of a
// failed AFTER directive gets no value here.
bool CAssembler::Directive(const Mnemonic& e, const std::string& label, bool hasLabel) {
    CLexer& lx = m.m_lexer;
    const LabelTime when = RuleOf(e.code);
    if (when == REQUIRED && !hasLabel) {
        m.m_reporter.Error(104);
        return false;
    }
    // With the location at >0100, a label on BSS 10 becomes >0100, while the same label on BES 10
    // waits for the last step and becomes >010A.
    if (when == BEFORE && hasLabel) DefineLabel(label);
    const TokKind k = lx.Cur().kind;
    const bool noOperand = k == TokKind::End || k == TokKind::Comment || k == TokKind::Blank;
    // Reserving space must not leave dummy mode. Passing m_current there would make SetLocation
    // clear the flag.
    const int here = m_dummy ? kDummy : m_current;
    std::int32_t n = 0, v = 0;
    Value value;
    switch (e.code) {
    case D_AORG:
        if (!ConstantOperand(n)) return false;
        SetLocation(0, true, static_cast<std::uint16_t>(n));
        break;
    case D_RORG:
    case D_DORG: {
        const int target = e.code == D_RORG ? 1 : kDummy;
        if (noOperand) {
            SetLocation(target, false, 0);
        } else {
            // Relocatable expressions are accepted here, unlike for AORG; just the value is used,
            // and the target segment comes from the directive.
            if (!m.m_expr.Evaluate(value)) return false;
            SetLocation(target, true, static_cast<std::uint16_t>(value.value));
        }
        break;
    }
    case D_PSEG:
    case D_PEND:
    case D_DEND:
    case D_CEND: SetLocation(1, false, 0); break;
    case D_DSEG: SetLocation(2, false, 0); break;
    case D_CSEG: SetLocation(3, false, 0); break;
    case D_BSS:
    case D_BES:
        if (!ConstantOperand(n)) return false;
        // Goes through SetLocation, so a reservation of up to 10 bytes outside dummy mode is
        // written as zeros and a larger one becomes a new location item.
        SetLocation(here, true, static_cast<std::uint16_t>(Location() + n));
        break;
    case D_FBSS:
    case D_FBES:
        if (!ConstantOperand(n)) return false;
        if (lx.IsOp(","))
            lx.Next();
        else
            m.m_reporter.MissingToken(",");
        if (!ConstantOperand(v)) return false;
        // The fill is emitted byte by byte whatever its length, because the contents matter here
        // and a bare move of the location would lose them.
        for (std::int32_t i = 0; i < n; ++i) EmitByte(v);
        break;
    case D_EVEN:
        // One zero byte corrects the parity: >0101 moves to >0102, and >0102 stays.
        if (Location() & 1) EmitByte(0);
        break;
    case D_ODD:
        if (!(Location() & 1)) EmitByte(0);
        break;
    case D_BYTE: ExpressionList(false); break;
    case D_DATA: ExpressionList(true); break;
    case D_TEXT: TextList(); break;
    case D_STRI: StringList(); break;
    case D_DEF: ExternalList(SymKind::Def); break;
    case D_REF: ExternalList(SymKind::Ref); break;
    case D_SREF: ExternalList(SymKind::Sref); break;
    case D_LOAD: ExternalList(SymKind::Load); break;
    case D_EQU: {
        if (noOperand || !m.m_expr.Evaluate(value)) {
            m.m_reporter.Error(105);
            return false;
        }
        // The value and segment come from the expression, not from the present location. As in
        // DefineLabel, the clash checks are limited to the earlier pass because the name is
        // already defined in pass 2.
        Symbol& s = m.m_symbols[m.m_symbols.FindOrAdd(label)];
        if (m_pass != 2) {
            if (s.defined) {
                m.m_reporter.Error(101, s.name);
                return false;
            }
            if (s.kind == SymKind::Ref || s.kind == SymKind::Sref || s.kind == SymKind::Load) {
                m.m_reporter.Error(102, s.name);
                return false;
            }
        }
        s.value = static_cast<std::uint16_t>(value.value);
        s.segment = value.kind == ValKind::Absolute ? 0 : value.segment;
        s.defined = true;
        s.relocatable = value.kind == ValKind::Relocatable;
        break;
    }
    case D_IDT: {
        const Token& t = lx.Cur();
        if (t.kind != TokKind::String && t.kind != TokKind::Identifier) {
            m.m_reporter.Error(107);
            return false;
        }
        // The first name wins and is cut to eight characters. It has to be found before pass 2,
        // whose header is written before this line is met again.
        if (!m_moduleSet) {
            m_module = t.text.substr(0, 8);
            m_moduleSet = true;
        }
        break;
    }
    case D_END:
        // Closes the open sources and raises the flag that Ended() reports to the caller.
        m.m_reader.CloseAll();
        m_ended = true;
        break;
    case D_COPY: {
        const Token& t = lx.Cur();
        if (t.kind != TokKind::String && t.kind != TokKind::Identifier) {
            m.m_reporter.Error(8);
            return false;
        }
        m.m_err << "Copy : " << t.text << "\n";
        m.m_pre.PushInclude(t.text);
        break;
    }
    case D_BIAS: {
        const Token& t = lx.Cur();
        // The two words are tested before any expression, so symbols called ON or OFF cannot serve
        // as a bias. OFF keeps the number, so after BIAS >60 and BIAS OFF, BIAS ON brings >60
        // back.
        if (t.kind == TokKind::Identifier && EqualNoCase(t.text, "ON")) {
            m_biasOn = true;
        } else if (t.kind == TokKind::Identifier && EqualNoCase(t.text, "OFF")) {
            m_biasOn = false;
        } else {
            if (noOperand || !m.m_expr.Evaluate(value)) {
                m.m_reporter.Error(105);
                return false;
            }
            m_bias = value.value;
            m_biasOn = true;
        }
        break;
    }
    case D_TITL:
        m_listThisLine = false;
        if (lx.Cur().kind != TokKind::String) m.m_reporter.Error(3);
        break;
    case D_LIST:
    case D_UNL:
    case D_PAGE: m_listThisLine = false; break;
    case D_DXOP: break;
    }
    // Reached only when the directive succeeded, with the location already at its new place.
    if (when == AFTER && hasLabel) DefineLabel(label);
    return true;
}

}  // namespace morsk
