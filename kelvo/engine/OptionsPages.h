#pragma once
// The number fields of the Options sheet's Execute and Remote pages: how a setting is
// shown when the page comes up, and what a typed text does to it when the field loses the
// focus.  The other pages are plain check boxes and lists bound to their settings.
#include "kelvo/engine/Notation.h"
#include "kelvo/engine/Options.h"

#include <string>

class COptionsFields {
public:
    explicit COptionsFields(COptions& options) : m_options(options) {}

    enum Field { walkSpeed, jogSimulation, jogRemote, breakpointXop, hookLocation, hookWorkspace, timeout,
                 fieldCount };

    // Rewrites the texts of the Execute page from the settings.
    void ActivateExecute();
    // Rewrites the texts of the Remote page from the settings.
    void ActivateRemote();
    // A field lost the focus with text typed; the settings and texts follow.
    void FieldLeft(Field field, const std::string& typed);

    std::string m_text[fieldCount];

    // Walk speeds that give a delay of 1 to 1000 ms; others are taken to the nearer end.
    static constexpr int kMinWalkSpeed = 1, kMaxWalkSpeed = 1000;

private:
    COptions& m_options;
};

// The disassemblers' notation from the "Disassembly" and "DeGpl" settings.
void ApplyNotation(const COptions& options, CNotation& notation);
