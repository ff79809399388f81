#pragma once
// The symbols of one source, in the order of their first appearance; names compare
// without regard to case.
#include <string>
#include <unordered_map>
#include <vector>

#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

class CSymbolTable {
public:
    int Find(const std::string& name) const;
    // Adds an undefined local symbol when the name is new.
    int FindOrAdd(const std::string& name);
    Symbol& operator[](int i) { return m_symbols[static_cast<std::size_t>(i)]; }
    const Symbol& operator[](int i) const { return m_symbols[static_cast<std::size_t>(i)]; }
    const std::vector<Symbol>& Symbols() const { return m_symbols; }
    std::vector<Symbol>& Symbols() { return m_symbols; }
    void Clear();

private:
    std::vector<Symbol> m_symbols;
    std::unordered_map<std::string, int> m_index;
};

}  // namespace morsk
