/*
 * Keeps one shared pointer to the context in force; while it is null, a default built on first use
 * serves.
 */
#include "kelvo/engine/Translators.h"

namespace {
CTranslatorContext& Default() {
    static CTranslatorContext ctx;
    return ctx;
}
CTranslatorContext* g_current = nullptr;
}  // namespace

CTranslatorContext& TheTranslators() { return g_current ? *g_current : Default(); }

CTranslatorContext* SetTranslators(CTranslatorContext* ctx) {
    CTranslatorContext* previous = g_current;
    g_current = ctx;
    return previous;
}
