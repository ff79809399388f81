/*
 * Turns object items into memory contents. LoadFile calls LoadModule until the text ends, and each
 * item goes to OnItem, which adds the base of the right segment and passes the result to CMemory
 * or to the symbol table. Segment slots are overwritten as later modules arrive, while definitions
 * last across modules until PrepareSymbols clears them, so that call belongs before loading.
 * References are resolved as soon as their item is read, so a symbol must already be defined by
 * then.
 */
#include "toolchain/tulbar/Linker.h"

#include "toolchain/tulbar/BuiltinModels.h"
#include "toolchain/tulbar/Format.h"

namespace tulbar {

namespace {

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

// The models, the memory and the stream are held by reference and must outlive the linker.
CLinker::CLinker(const CMemoryModels& models, CMemory& memory, std::ostream& err)
    : m_models(models), m_memory(memory), m_err(err), m_segments(kSegmentSlots) {}

// A built-in model needs no copying, because ResolveSymbol and DefineSymbol look straight into its
// table; the list then starts empty.
void CLinker::PrepareSymbols() {
    m_definitions.clear();
    if (!m_models.UsesDefinitionFiles()) return;
    for (const SymbolDesc& symbol : m_models.Symbols())
        if (m_models.InChoice(symbol.model)) DefineSymbol(symbol.name, symbol.value);
}

// A rule's blocks are tried in their listed order, and kAnyBlock ends the list with a search of
// every block in use. When a rule exists but none of its blocks fits, the segment fails; it does
// not fall back to another block.
void CLinker::AllocateSegment(int slot, std::string_view name, unsigned size) {
    int chosen = -1;
    // The sign test comes first, since a negative slot must not be used as an index.
    auto fits = [&](int block) { return block >= 0 && m_memory.Block(block).Room() >= size; };
    auto firstWithRoom = [&] {
        for (int block = 0; block < CMemory::kSlots; ++block)
            if (!m_memory.Block(block).IsFree() && fits(block)) return block;
        return -1;
    };
    if (const SegmentRule* rule = m_models.FindRule(slot, name)) {
        for (int entry : rule->blocks) {
            if (entry == SegmentRule::kAnyBlock) {
                chosen = firstWithRoom();
                break;
            }
            int block = m_models.Blocks()[entry].slot;
            if (fits(block)) {
                chosen = block;
                break;
            }
        }
    } else {
        chosen = firstWithRoom();
    }

    // The slot is overwritten even when no block was found, so it then shows base 0 and block -1
    // rather than the place of an earlier segment.
    SegmentPlace& place = m_segments[slot];
    place.name = std::string(name);
    place.size = size;
    place.block = chosen;
    if (chosen < 0) {
        place.base = 0;
        place.page = 0;
        Error() << Format("Erreur : pas de place pour le segment %s (%u octets)\n",
                        std::string(TrimRight(name)).c_str(), size);
        return;
    }
    // Segments are stacked upwards from the block's start: with alloc at >A000, a size of >0100
    // takes >A000 to >A0FF and the next one starts at >A100. A block filled up to >FFFF leaves
    // alloc at 0x10000, hence the mask.
    MemoryBlock& block = m_memory.Block(chosen);
    place.base = block.alloc & 0xFFFF;
    place.page = block.page;
    block.alloc += size;
    m_err << Format("Segment %s   Mem = >%4.4x->%4.4x Page %d\n", place.name.c_str(), place.base,
                    (place.base + size - 1) & 0xFFFF, place.page);
}

// The console symbols win over those of the built-in model, and both win over loaded definitions.
// DefineSymbol tests in the same order.
unsigned CLinker::ResolveSymbol(std::string_view name) const {
    if (long v = FindSymbol(CommonSymbols(), name); v >= 0) return static_cast<unsigned>(v);
    if (const BuiltinModel* model = m_models.Builtin())
        if (long v = FindSymbol(model->symbols, name); v >= 0) return static_cast<unsigned>(v);
    std::string_view key = SymbolKey(name);
    for (const DefEntry& d : m_definitions)
        if (d.name == key) return d.value;
    return 0;
}

// A name known to the system tables is ignored without a message. Otherwise the first definition
// stays: repeating it with the same value is silent, and another value is reported but not taken
// over.
void CLinker::DefineSymbol(std::string_view name, unsigned value) {
    value &= 0xFFFF;
    if (FindSymbol(CommonSymbols(), name) >= 0) return;
    if (const BuiltinModel* model = m_models.Builtin())
        if (FindSymbol(model->symbols, name) >= 0) return;
    std::string_view key = SymbolKey(name);
    for (const DefEntry& d : m_definitions) {
        if (d.name != key) continue;
        if (d.value != value)
            Error() << Format("Erreur ; Redefinition du symbole %s = %d -> %d", std::string(name).c_str(), d.value,
                            value);
        return;
    }
    // A value of 0 stands for "not defined" everywhere, so it is not kept.
    if (value != 0) m_definitions.push_back({std::string(key), static_cast<std::uint16_t>(value)});
}

// Common n lives in slot n + 1, so 254 is the highest valid number.
unsigned CLinker::CommonBase(unsigned common) {
    if (common + 1 >= kSegmentSlots) {
        Error() << Format("Erreur : numero de segment commun %u invalide\n", common);
        return 0;
    }
    return m_segments[common + 1].base;
}

// Gives no message for a bad number, because the load address items also call CommonBase with that
// number, and it reports the error.
int CLinker::CommonBlock(unsigned common) const {
    return common + 1 < kSegmentSlots ? m_segments[common + 1].block : -1;
}

// An undefined symbol is an error only for a hard reference, whose chain is then left untouched. A
// soft one goes on and fills its chain with 0.
void CLinker::Reference(const objcode::ObjectItem& item, long head, bool soft) {
    unsigned value = ResolveSymbol(item.name);
    if (value == 0 && !soft) {
        Error() << Format("Erreur : Symbole %s non definit\n", item.name.c_str());
        return;
    }
    // Tested only after the lookup, so that a declared but unused REF is still reported when its
    // symbol is undefined.
    if (head == kNoChain) return;
    m_memory.FillChain(static_cast<unsigned>(head) & 0xFFFF, value);
}

// A relocated value may pass 16 bits and wraps: >F000 + >2000 becomes >1000.
void CLinker::DefineItem(const objcode::ObjectItem& item, unsigned value) {
    value &= 0xFFFF;
    DefineSymbol(item.name, value);
    m_err << Format(" REF %s = >%4.4x\n", item.name.c_str(), value);
}

// Tags come in families that differ in the base they add: none for an absolute value, $CODE, or a
// common. With $CODE at >A000, tag '5' with >0010 defines >A010, while tag '6' with the same value
// defines >0010.
void CLinker::OnItem(const objcode::ObjectItem& item) {
    const unsigned v = item.value;
    switch (item.tag) {
    case '0':
        AllocateSegment(0, item.name, v);
        // Until a load address says otherwise, data go to the start of $CODE.
        m_memory.SetLoadAddress(CodeBase(), m_segments[0].block);
        if (v != 0)
            m_err << Format("Chargement module %s reloc = >%4.4x (%d octets)\n", item.name.c_str(), CodeBase(),
                            static_cast<int>(v));
        break;
    case 'M':
        // AllocateSegment indexes its table without a check, so the number has to be tested here.
        if (item.second + 1u >= kSegmentSlots) {
            Error() << Format("Erreur : numero de segment commun %u invalide\n", static_cast<unsigned>(item.second));
            break;
        }
        // A common only gets its place; the data that follow still go where the
        // module's location is, as the assembler writes no load address before them.
        AllocateSegment(item.second + 1, item.name, v);
        m_err << Format("Chargement segment %s(%d) reloc = >%4.4x (%d octets)\n", item.name.c_str(),
                        static_cast<int>(item.second), m_segments[item.second + 1].base, static_cast<int>(v));
        break;
    case '5': DefineItem(item, v + CodeBase()); break;
    case '6': DefineItem(item, v); break;
    case 'W': DefineItem(item, v + CommonBase(item.second)); break;
    case '3': Reference(item, v + CodeBase(), false); break;
    // The assembler gives a REF that no code word uses the absolute head 0, and 0 also
    // ends every chain: so address 0 is never an element, and this chain is empty.
    case '4': Reference(item, v == 0 ? kNoChain : v, false); break;
    case 'X': Reference(item, v + CommonBase(item.second), false); break;
    case 'V': Reference(item, v + CodeBase(), true); break;
    case 'Y': Reference(item, v == 0 ? kNoChain : v, true); break;
    case 'Z': Reference(item, v + CommonBase(item.second), true); break;
    // An absolute address names no block, so the current one is preferred; among pages that share
    // addresses, loading stays on the same page.
    case '9': m_memory.SetLoadAddress(v, m_memory.Current()); break;
    // The segment's own block is passed along because its address alone could also match another
    // page.
    case 'A': m_memory.SetLoadAddress((v + CodeBase()) & 0xFFFF, m_segments[0].block); break;
    // 'S' and 'T' carry no common number and stand for common 0, where 'P' and 'N' name theirs in
    // the second field.
    case 'S': m_memory.SetLoadAddress((v + CommonBase(0)) & 0xFFFF, CommonBlock(0)); break;
    case 'P':
        m_memory.SetLoadAddress((v + CommonBase(item.second)) & 0xFFFF, CommonBlock(item.second));
        break;
    case 'B': m_memory.StoreWord(v); break;
    case 'C': m_memory.StoreWord((v + CodeBase()) & 0xFFFF); break;
    case 'T': m_memory.StoreWord((v + CommonBase(0)) & 0xFFFF); break;
    case 'N': m_memory.StoreWord((v + CommonBase(item.second)) & 0xFFFF); break;
    case 'R':
        // The repeated word is stored without relocation, and a count of 0 stores nothing.
        for (unsigned i = 0; i < item.second; ++i) m_memory.StoreWord(v);
        break;
    case 'b': m_memory.StoreByte(v & 0xFF); break;
    default: break;  // the other tags carry nothing the loader uses
    }
}

int CLinker::LoadModule(objcode::CObjectReader& reader) {
    return reader.LoadModule([this](const objcode::ObjectItem& item) { OnItem(item); });
}

// One reader serves the whole text, so each module starts where the previous one ended. AtEnd
// decides when to stop, so the result of LoadModule is not needed.
void CLinker::LoadFile(std::istream& in) {
    objcode::CObjectReader reader(in);
    while (!reader.AtEnd()) LoadModule(reader);
}

}  // namespace tulbar
