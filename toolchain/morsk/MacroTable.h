#pragma once
// Object-like macros, looked up without regard to case.  Removing one moves the last
// entry into its place, so the table order is that of the listing.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace morsk {

class CMacroTable {
public:
    struct Entry {
        std::string name;
        std::optional<std::string> value;
    };

    // True when the macro existed before (its value is replaced).
    bool Define(const std::string& name, std::optional<std::string> value);
    void Remove(const std::string& name);
    bool Exists(const std::string& name) const { return Find(name) >= 0; }
    // The value text, or none (no macro, or a macro without value).
    const Entry* Get(const std::string& name) const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    void Clear();

private:
    int Find(const std::string& name) const;

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, int> m_index;  // upper-cased name to entry
};

}  // namespace morsk
