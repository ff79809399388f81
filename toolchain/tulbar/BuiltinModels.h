#pragma once
// The five memory models that Tulbar knows without a definition file, and the system
// symbols of the console and of each model.
#include <cstdint>
#include <span>
#include <string_view>

namespace tulbar {

struct BuiltinBlock {
    const char* name;
    std::uint16_t base;
    std::uint16_t size;
    std::uint16_t page;
};

struct SystemSymbol {
    const char* name;
    std::uint16_t value;
};

struct BuiltinModel {
    const char* name;
    std::span<const BuiltinBlock> blocks;
    std::span<const SystemSymbol> symbols;
};

// The symbols that every model knows.
std::span<const SystemSymbol> CommonSymbols();

// The built-in model of that name, compared without regard to case, or nullptr.
const BuiltinModel* FindBuiltinModel(std::string_view name);

// The model used when none is named.
const BuiltinModel& DefaultModel();

// Symbol names compare up to their first character at or below the blank, so that the
// padding of object-text names does not count.
std::string_view SymbolKey(std::string_view name);

// The value of name in table, or -1.
long FindSymbol(std::span<const SystemSymbol> table, std::string_view name);

}  // namespace tulbar
