/*
 * Finds symbols through a map from the upper-cased name to a position in the vector, while each
 * Symbol keeps its first spelling. Both containers are filled and cleared together.
 */
#include "toolchain/morsk/SymbolTable.h"

namespace morsk {

int CSymbolTable::Find(const std::string& name) const {
    auto it = m_index.find(UpperAscii(name));
    return it == m_index.end() ? -1 : it->second;
}

int CSymbolTable::FindOrAdd(const std::string& name) {
    int i = Find(name);
    if (i >= 0) return i;
    try {
        // Grows by half: 200, 301, 452. Growing moves the symbols, so hold positions, not
        // references.
        if (m_symbols.capacity() == m_symbols.size())
            m_symbols.reserve(m_symbols.empty() ? 200 : m_symbols.size() + m_symbols.size() / 2 + 1);
        Symbol s;
        s.name = name;
        m_index[UpperAscii(name)] = static_cast<int>(m_symbols.size());
        m_symbols.push_back(s);
    } catch (const std::bad_alloc&) {
        throw CTableAllocationError("Erreur allocation table des symboles");
    }
    return static_cast<int>(m_symbols.size()) - 1;
}

void CSymbolTable::Clear() {
    m_symbols.clear();
    m_index.clear();
}

}  // namespace morsk
