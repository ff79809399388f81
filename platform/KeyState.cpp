/*
 * Keys() follows a swappable pointer, while ProgramKeys() stays on the built-in table whatever is
 * installed.
 */
#include "platform/KeyState.h"

namespace plat {

namespace {
KeyTable g_table;
KeyState* g_keys = &g_table;
}  // namespace

KeyState& Keys() { return *g_keys; }
void SetKeys(KeyState* keys) { g_keys = keys ? keys : &g_table; }
KeyTable& ProgramKeys() { return g_table; }

}  // namespace plat
