/*
 * Keeps macros in a dense vector, with a hash index from upper-cased name to position; each change
 * must keep the two in step. Adding or removing an entry can move others, so a pointer from Get
 * holds only until the next such call.
 */
#include "toolchain/morsk/MacroTable.h"

#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

int CMacroTable::Find(const std::string& name) const {
    auto it = m_index.find(UpperAscii(name));
    return it == m_index.end() ? -1 : it->second;
}

bool CMacroTable::Define(const std::string& name, std::optional<std::string> value) {
    int i = Find(name);
    if (i >= 0) {
        // A redefinition keeps the entry's position and the spelling of its first definition.
        m_entries[static_cast<std::size_t>(i)].value = std::move(value);
        return true;
    }
    try {
        if (m_entries.capacity() == m_entries.size())
            m_entries.reserve(m_entries.empty() ? 300 : m_entries.size() + 200);
        m_index[UpperAscii(name)] = static_cast<int>(m_entries.size());
        m_entries.push_back({name, std::move(value)});
    } catch (const std::bad_alloc&) {
        throw CTableAllocationError("Erreur allocation table des macros");
    }
    return false;
}

void CMacroTable::Remove(const std::string& name) {
    int i = Find(name);
    if (i < 0) return;
    m_index.erase(UpperAscii(name));
    const std::size_t last = m_entries.size() - 1;
    // Removing A from A, B, C puts C at 0 and re-indexes it. For the last entry this must be
    // skipped, or the erased name would be indexed again.
    if (static_cast<std::size_t>(i) != last) {
        m_entries[static_cast<std::size_t>(i)] = std::move(m_entries[last]);
        m_index[UpperAscii(m_entries[static_cast<std::size_t>(i)].name)] = i;
    }
    m_entries.pop_back();
}

const CMacroTable::Entry* CMacroTable::Get(const std::string& name) const {
    int i = Find(name);
    return i < 0 ? nullptr : &m_entries[static_cast<std::size_t>(i)];
}

void CMacroTable::Clear() {
    m_entries.clear();
    m_index.clear();
}

}  // namespace morsk
