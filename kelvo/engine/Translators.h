#pragma once
// What the disassemblers read besides their input: the notation settings and the address
// names.  The application owns one set; tests and tools can put their own in place.
#include "kelvo/engine/AddressNames.h"
#include "kelvo/engine/Notation.h"

struct CTranslatorContext {
    CNotation m_notation;
    CAddressNames m_names;
};

// The set the translators use now: the one last set, else a built-in default.
CTranslatorContext& TheTranslators();
// Puts ctx in place (nullptr: the built-in default) and returns the one it replaced.
CTranslatorContext* SetTranslators(CTranslatorContext* ctx);

// Puts a context in place for a scope.
class TranslatorsGuard {
public:
    explicit TranslatorsGuard(CTranslatorContext& ctx) : m_previous(SetTranslators(&ctx)) {}
    ~TranslatorsGuard() { SetTranslators(m_previous); }
    TranslatorsGuard(const TranslatorsGuard&) = delete;
    TranslatorsGuard& operator=(const TranslatorsGuard&) = delete;

private:
    CTranslatorContext* m_previous;
};
