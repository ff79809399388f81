#include "kelvo/engine/OptionsPages.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"

#include <algorithm>

namespace {

using strings::Hex;

}  // namespace

void COptionsFields::ActivateExecute() {
    // A walk delay of 0 (from an old workspace) would divide by zero: it shows as the
    // fastest speed.
    const int delay = std::max(m_options.m_walkDelay, 1);
    m_text[walkSpeed] = Hex(static_cast<unsigned>(1000 / delay), 4);
    m_text[jogSimulation] = Hex(static_cast<unsigned>(m_options.m_jogSimulation), 4);
    m_text[jogRemote] = Hex(static_cast<unsigned>(m_options.m_jogRemote), 4);
}

void COptionsFields::ActivateRemote() {
    m_text[breakpointXop] = Hex(static_cast<unsigned>(m_options.m_breakpointXop), 1);
    m_text[hookLocation] = Hex(m_options.m_hookLocation, 4);
    m_text[hookWorkspace] = Hex(m_options.m_hookWorkspace, 4);
    m_text[timeout] = Hex(static_cast<unsigned>(m_options.m_timeout), 8);
}

void COptionsFields::FieldLeft(Field field, const std::string& typed) {
    static const int kWidth[fieldCount] = {4, 4, 4, 1, 4, 4, 8};
    const NumberField f = GetNumber(NumberVariant::Options, typed, m_text[field], kWidth[field], true);
    m_text[field] = f.text;
    const std::int32_t v = f.value;
    if (v < 0) {
        // "-" and "~" work on 32 bits here, so "-1" or "~0" reads as a negative number,
        // which sets nothing: the field shows the setting again rather than a value not
        // taken.
        field < breakpointXop ? ActivateExecute() : ActivateRemote();
        return;
    }
    switch (field) {
    case walkSpeed:
        // Outside 1 to 1000 the speed is kept in range; the field shows the speed the
        // delay gives.
        m_options.m_walkDelay = 1000 / std::clamp(v, kMinWalkSpeed, kMaxWalkSpeed);
        ActivateExecute();
        break;
    case jogSimulation:
        m_options.m_jogSimulation = v;
        break;
    case jogRemote:
        m_options.m_jogRemote = v;
        break;
    case breakpointXop:
        m_options.m_breakpointXop = v & 0xF;
        ActivateRemote();
        break;
    case hookLocation:
        m_options.m_hookLocation = static_cast<std::uint16_t>(v);
        ActivateRemote();
        break;
    case hookWorkspace:
        m_options.m_hookWorkspace = static_cast<std::uint16_t>(v);
        ActivateRemote();
        break;
    case timeout:
        m_options.m_timeout = v;
        break;
    default:
        break;
    }
}

void ApplyNotation(const COptions& o, CNotation& n) {
    n.m_useR = o.m_rRegisters != 0;
    n.m_prefixA = o.m_prefixA != 0;
    n.m_relativeJumps = o.m_relativeJumps != 0;
    n.m_useRt = o.m_useRt != 0;
    n.m_useNop = o.m_useNop != 0;
    n.m_extendedGpl = o.m_extendedGpl != 0;
    n.m_alwaysGAt = o.m_gAtNotation != 0;
    n.m_prefixG = o.m_prefixG != 0;
}
