/*
 * Holds fixed tables of memory blocks and symbol addresses and searches them in order, the first
 * match winning. Each row of kModels joins a block table and a symbol table through spans, so the
 * pointers and spans handed out refer to static data and stay valid while the program runs. Model
 * names match in either case, whereas symbol names must match exactly once SymbolKey has cut them.
 */
#include "toolchain/tulbar/BuiltinModels.h"

#include <cctype>

namespace tulbar {

namespace {

constexpr BuiltinBlock kMiniMemoryBlocks[] = {
    {"MINIMEM", 0x7000, 0x1000, 0},
    {"EXPMEM2", 0xA000, 0x6000, 0},
    {"EXPMEM1", 0x2000, 0x2000, 0},
};

// Two models, EA and EXTB, share this table, so a change here affects both.
constexpr BuiltinBlock kExpansionBlocks[] = {
    {"EXPMEM2", 0xA000, 0x6000, 0},
    {"EXPMEM1", 0x2000, 0x2000, 0},
};

constexpr BuiltinBlock kGromBlocks[] = {
    {"GPL_3", 0x6000, 0x2000, 0},
    {"GPL_4", 0x8000, 0x2000, 0},
    {"GPL_5", 0xA000, 0x2000, 0},
    {"GPL_6", 0xC000, 0x2000, 0},
    {"GPL_7", 0xE000, 0x2000, 0},
};

// The four blocks cover the same addresses and differ only in page, so an address alone does not
// identify one of them.
constexpr BuiltinBlock kDsrBlocks[] = {
    {"DSR", 0x4000, 0x2000, 0},
    {"DSR_1", 0x4000, 0x2000, 1},
    {"DSR_2", 0x4000, 0x2000, 2},
    {"DSR_3", 0x4000, 0x2000, 3},
};

// The linker searches this table before that of the model, so a name added here hides the same
// name there.
constexpr SystemSymbol kCommonSymbols[] = {
    {"PAD", 0x8300},    {"GPLWS", 0x83E0},  {"SOUND", 0x8400}, {"VDPRD", 0x8800},
    {"VDPSTA", 0x8802}, {"VDPWD", 0x8C00},  {"VDPWA", 0x8C02}, {"SPCHRD", 0x9000},
    {"SPCHWT", 0x9400}, {"GRMRD", 0x9800},  {"GRMRA", 0x9802}, {"GRMWD", 0x9C00},
    {"GRMWA", 0x9C02},  {"SCAN", 0x000E},   {"FAC", 0x834A},
};

constexpr SystemSymbol kMiniMemorySymbols[] = {
    {"GPLLNK", 0x6018}, {"XMLLNK", 0x601C}, {"KSCAN", 0x6020},  {"VSBW", 0x6024},
    {"VMBW", 0x6028},   {"VSBR", 0x602C},   {"VMBR", 0x6030},   {"VWTR", 0x6034},
    {"DSRLNK", 0x6038}, {"LOADER", 0x603C}, {"NUMASG", 0x6040}, {"NUMREF", 0x6044},
    {"STRASG", 0x6048}, {"STRREF", 0x604C}, {"ERR", 0x6050},    {"UTLTAB", 0x7020},
};

constexpr SystemSymbol kEditorAssemblerSymbols[] = {
    {"GPLLNK", 0x2100}, {"XMLLNK", 0x2104}, {"KSCAN", 0x2108}, {"VSBW", 0x210C},
    {"VMBW", 0x2110},   {"VSBR", 0x2114},   {"VMBR", 0x2118},  {"VWTR", 0x211C},
    {"DSRLNK", 0x2120}, {"LOADER", 0x2124}, {"UTLTAB", 0x2022},
};

// The same routine has another address in each model: VSBW is 0x2020 here but 0x210C in the EA
// table.
constexpr SystemSymbol kExtendedBasicSymbols[] = {
    {"XMLLNK", 0x2018}, {"KSCAN", 0x201C},  {"VSBW", 0x2020},   {"VMBW", 0x2024},
    {"VSBR", 0x2028},   {"VMBR", 0x202C},   {"VWTR", 0x2030},   {"NUMASG", 0x2008},
    {"NUMREF", 0x2000}, {"STRASG", 0x2010}, {"STRREF", 0x2014}, {"ERR", 0x2034},
};

constexpr SystemSymbol kGplSymbols[] = {
    {"LINK", 0x0010},   {"RETURN", 0x0012}, {"CNS", 0x0014},    {"STCASE", 0x0016},
    {"UPCASE", 0x0018}, {"BWARN", 0x001A},  {"BERR", 0x001C},   {"BEXEC", 0x001E},
    {"PWRUP", 0x0020},  {"INT", 0x0022},    {"PWR", 0x0024},    {"SQR", 0x0026},
    {"EXP", 0x0028},    {"LOG", 0x002A},    {"COS", 0x002C},    {"SIN", 0x002E},
    {"TAN", 0x0030},    {"ATN", 0x0032},    {"BEEP", 0x0034},   {"HONK", 0x0036},
    {"GETSPA", 0x0038}, {"BITREV", 0x003B}, {"NAMLNK", 0x003D}, {"PABSPA", 0x003F},
    {"TOKEN", 0x0042},  {"LOCASE", 0x004A},
};

// The order counts, since DefaultModel picks its row by index. DSR has an empty symbol span and so
// adds nothing to the common symbols.
const BuiltinModel kModels[] = {
    {"MM", kMiniMemoryBlocks, kMiniMemorySymbols},
    {"EA", kExpansionBlocks, kEditorAssemblerSymbols},
    {"EXTB", kExpansionBlocks, kExtendedBasicSymbols},
    {"GPL", kGromBlocks, kGplSymbols},
    {"DSR", kDsrBlocks, {}},
};

// The sizes are compared first, which keeps b[i] in range. The casts are needed because toupper is
// undefined for negative char values other than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const SystemSymbol> CommonSymbols() { return kCommonSymbols; }

const BuiltinModel* FindBuiltinModel(std::string_view name) {
    for (const BuiltinModel& model : kModels)
        if (SameIgnoringCase(model.name, name)) return &model;
    return nullptr;
}

// Index 1 is EA; a row inserted before it would change the default.
const BuiltinModel& DefaultModel() { return kModels[1]; }

// The result is a view into name and must not outlive it. "VSBW  " gives "VSBW", and a name that
// starts with a blank gives an empty key.
std::string_view SymbolKey(std::string_view name) {
    std::size_t end = 0;
    while (end < name.size() && static_cast<unsigned char>(name[end]) > ' ') ++end;
    return name.substr(0, end);
}

// Only the name searched for is cut, so table names must be stored without padding. The long
// result keeps -1 distinct from the value 0xFFFF.
long FindSymbol(std::span<const SystemSymbol> table, std::string_view name) {
    std::string_view key = SymbolKey(name);
    for (const SystemSymbol& symbol : table)
        if (key == symbol.name) return symbol.value;
    return -1;
}

}  // namespace tulbar
