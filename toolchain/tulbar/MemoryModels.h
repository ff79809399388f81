#pragma once
// Memory models: the built-in ones, or those that definition files describe with their
// blocks, system symbols, included models and segment placement rules.
#include "toolchain/tulbar/BuiltinModels.h"
#include "toolchain/tulbar/Memory.h"

#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tulbar {

struct ModelDesc {
    std::string name;           // empty for the unnamed model
    std::vector<int> includes;  // indexes of included models
    bool selected = false;
};

struct BlockDesc {
    int model = 0;
    std::string name;
    unsigned base = 0, size = 0, page = 0;
    int slot = -1;  // block slot built from it, -1 for none
};

struct SymbolDesc {
    int model = 0;
    std::string name;
    unsigned value = 0;
};

struct SegmentRule {
    static constexpr int kAnyBlock = -2;  // "*": the first block with room

    int model = 0;
    std::string name;         // the segment as written
    int number = -1;          // segment slot for $CODE, $DATA, $BLANK and numbers; -1 for a named rule
    std::vector<int> blocks;  // block description indexes or kAnyBlock
};

class CMemoryModels {
public:
    static constexpr int kMaxIncludes = 20;
    static constexpr int kMaxRuleBlocks = 20;

    CMemoryModels();

    // Adds what the file describes.  Returns 1 when the whole file was read, 0 when an
    // error ended the reading (what was read before it stays).
    int ReadDefinitionFile(std::istream& in, std::ostream& err);

    // Chooses the model: a built-in one, or, with definition files, the unnamed model,
    // the named one and everything they include.
    void SelectModel(std::string_view name, bool definitionFiles, std::ostream& err);

    // Fills the block table from the chosen model and prints it (rules to err, the
    // block table to out).
    void BuildBlocks(CMemory& memory, std::ostream& out, std::ostream& err);

    // How many errors the definition files and the model choice reported.
    int Errors() const { return m_errors; }

    // The chosen built-in model, or nullptr when definition files are in use.
    const BuiltinModel* Builtin() const { return m_builtin; }
    bool UsesDefinitionFiles() const { return m_definitionFiles; }

    // True for the unnamed model and the selected ones.
    bool InChoice(int model) const;

    // The first rule of the chosen models for a segment slot and name, or nullptr.
    const SegmentRule* FindRule(int slot, std::string_view name) const;

    const std::vector<ModelDesc>& Models() const { return m_models; }
    const std::vector<BlockDesc>& Blocks() const { return m_blocks; }
    const std::vector<SymbolDesc>& Symbols() const { return m_symbols; }
    const std::vector<SegmentRule>& Rules() const { return m_rules; }

private:
    enum class Section { None, Memory, Symbol, Model, Segment };

    int FindOrAddModel(std::string_view name);
    int FindBlockDesc(std::string_view name, int model) const;
    int AddBlockDesc(const std::string& name, int model);
    int ReadEntry(Section section, int model, const std::vector<std::string>& words, std::ostream& err);
    std::ostream& Error(std::ostream& err) {
        ++m_errors;
        return err;
    }
    void Select(int model);

    std::vector<ModelDesc> m_models;
    std::vector<BlockDesc> m_blocks;
    std::vector<SymbolDesc> m_symbols;
    std::vector<SegmentRule> m_rules;
    std::map<std::string, int, std::less<>> m_modelIndex;
    std::map<std::pair<std::string, int>, int> m_blockIndex;          // (name, model): first description
    std::map<std::tuple<int, int, std::string>, int> m_ruleIndex;     // (model, slot, name): rule
    const BuiltinModel* m_builtin = nullptr;
    bool m_definitionFiles = false;
    int m_errors = 0;
};

}  // namespace tulbar
