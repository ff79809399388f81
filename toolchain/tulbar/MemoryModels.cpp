/*
 * Parses definition files line by line into four lists, for models, blocks, symbols and rules,
 * then turns the chosen part of them, or a built-in model, into the slots of a CMemory. The order
 * is ReadDefinitionFile for each file, SelectModel, then BuildBlocks; FindRule answers from the
 * same choice. The lists refer to each other by index, so entries are appended and stay where they
 * are. Model 0 is the unnamed one and belongs to the choice whenever definition files are used.
 */
#include "toolchain/tulbar/MemoryModels.h"

#include "toolchain/tulbar/Format.h"
#include "toolchain/tulbar/ParseNumber.h"

#include <algorithm>
#include <cctype>

namespace tulbar {

namespace {

// A word is a run of characters from "!" upward, upper-cased; "#" and ";" start a
// comment, even right after a word.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == '#' || c == ';') break;
        // The cast keeps accented bytes above 0x7F in the word; as a negative char they would
        // count as separators. Tabs and the carriage return of a CRLF line do separate.
        if (static_cast<unsigned char>(c) > ' ') {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// A number that fits in a 16-bit field, or -1.
long ParseWord(const std::vector<std::string>& words, std::size_t index) {
    // A missing word and a bad one give the same -1, so callers need one test: >FFFF gives 65535,
    // >10000 gives -1.
    if (index >= words.size()) return -1;
    long value = ParseNumber(words[index]);
    return value > 0xFFFF ? -1 : value;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// Words of a definition file hold no spaces, so a name padded with them could not equal a rule's
// name.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

CMemoryModels::CMemoryModels() { m_models.push_back(ModelDesc{}); }

// Definition files can name hundreds of thousands of models and blocks: they are found
// through maps, not by walking the lists.
int CMemoryModels::FindOrAddModel(std::string_view name) {
    // A model may be named before its own entry, as an include or in a section header; it starts
    // empty and later lines find the same index.
    if (auto it = m_modelIndex.find(name); it != m_modelIndex.end()) return it->second;
    const int index = static_cast<int>(m_models.size());
    ModelDesc model;
    model.name = std::string(name);
    m_models.push_back(model);
    m_modelIndex.emplace(m_models.back().name, index);
    return index;
}

int CMemoryModels::FindBlockDesc(std::string_view name, int model) const {
    // The first description of the name that belongs to the unnamed model or to this one.
    int found = -1;
    // The lower index wins, not the owner: with ROM at index 2 for model 3 and at index 5 for the
    // unnamed model, a search for model 3 gives 2.
    for (int owner : {0, model}) {
        auto it = m_blockIndex.find(std::make_pair(std::string(name), owner));
        if (it != m_blockIndex.end() && (found < 0 || it->second < found)) found = it->second;
    }
    return found;
}

// Callers search first: emplace keeps an existing key, so a second description of the same pair
// would never be found by name.
int CMemoryModels::AddBlockDesc(const std::string& name, int model) {
    const int index = static_cast<int>(m_blocks.size());
    m_blocks.push_back(BlockDesc{model, name});
    m_blockIndex.emplace(std::make_pair(name, model), index);
    return index;
}

// Adds one line of a section to the lists; 0 makes ReadDefinitionFile stop. The words must not be
// empty, since words[0] is read without a test.
int CMemoryModels::ReadEntry(Section section, int model, const std::vector<std::string>& words,
                             std::ostream& err) {
    switch (section) {
    case Section::Memory: {
        long base = ParseWord(words, 1);
        if (base < 0) {
            Error(err) << "Adresse de base absente ou invalide\n";
            return 0;
        }
        long size = ParseWord(words, 2);
        if (size < 0) {
            Error(err) << "Taille du segment absent ou invalide\n";
            return 0;
        }
        // The page may be left out and is then 0, but one that is written must be valid.
        long page = words.size() > 3 ? ParseWord(words, 3) : 0;
        if (page < 0) {
            Error(err) << "Numéro de page invalide\n";
            return 0;
        }
        // All numbers are checked by now, so a bad line leaves the description as it was. A block
        // already known gets the new values and keeps its model.
        int index = FindBlockDesc(words[0], model);
        if (index < 0) index = AddBlockDesc(words[0], model);
        BlockDesc& block = m_blocks[index];
        block.base = static_cast<unsigned>(base);
        block.size = static_cast<unsigned>(size);
        block.page = static_cast<unsigned>(page);
        return 1;
    }
    case Section::Symbol: {
        long value = ParseWord(words, 1);
        if (value < 0) {
            Error(err) << "Valeur du symbol absent ou invalide\n";
            return 0;
        }
        m_symbols.push_back(SymbolDesc{model, words[0], static_cast<unsigned>(value)});
        return 1;
    }
    case Section::Model: {
        // Indexes are held here, not references: adding an included model can move the whole list.
        int owner = FindOrAddModel(words[0]);
        for (std::size_t i = 1; i < words.size(); ++i) {
            int included = FindOrAddModel(words[i]);
            // Past kMaxIncludes a name still becomes a model but is not included, and no message
            // says so.
            if (m_models[owner].includes.size() < kMaxIncludes) m_models[owner].includes.push_back(included);
        }
        return 1;
    }
    case Section::Segment: {
        if (words.size() < 2) {
            Error(err) << "Nom du bloc memoire absent ou invalide\n";
            return 0;
        }
        const std::string& segment = words[0];
        // Numbers are shifted by one: 0 shares slot 1 with $DATA, 1 shares slot 2 with $BLANK, and
        // 254 gives 255. From 255 on, the word is an ordinary segment name.
        int number = -1;
        if (segment == "$CODE") number = 0;
        else if (segment == "$DATA") number = 1;
        else if (segment == "$BLANK") number = 2;
        else if (long n = ParseNumber(segment); n >= 0 && n < 255) number = static_cast<int>(n) + 1;

        // A numbered slot has one rule per model whatever its spelling; a named one per name.
        const auto key = std::make_tuple(model, number, number >= 0 ? std::string() : segment);
        // The index offered is the one the new rule will get, so the push must follow at once.
        // When the key exists, the words extend the earlier rule, which keeps its place and first
        // spelling.
        auto [at, added] = m_ruleIndex.emplace(key, static_cast<int>(m_rules.size()));
        if (added) m_rules.push_back(SegmentRule{model, segment, number, {}});
        SegmentRule* rule = &m_rules[static_cast<std::size_t>(at->second)];
        for (std::size_t i = 1; i < words.size(); ++i) {
            int entry = SegmentRule::kAnyBlock;
            if (words[i] != "*") {
                entry = FindBlockDesc(words[i], model);
                // Named before its MEMORY line: the later line fills it in.
                if (entry < 0) entry = AddBlockDesc(words[i], model);
            }
            std::vector<int>& list = rule->blocks;
            // The blocks stay in the order written, without duplicates.
            if (std::find(list.begin(), list.end(), entry) == list.end() && list.size() < kMaxRuleBlocks)
                list.push_back(entry);
        }
        return 1;
    }
    case Section::None: break;
    }
    return 1;
}

int CMemoryModels::ReadDefinitionFile(std::istream& in, std::ostream& err) {
    // The sequence is a header line, BEGIN, entries, END, then the next header. The state is
    // local, so each file starts at Top, while the lists grow from file to file.
    enum class State { Top, ExpectBegin, InBlock };
    State state = State::Top;
    Section section = Section::None;
    int model = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words = SplitWords(line);
        if (words.empty()) continue;
        const std::string& first = words[0];
        switch (state) {
        case State::Top:
            if (first == "MEMORY") section = Section::Memory;
            else if (first == "SYMBOL") section = Section::Symbol;
            else if (first == "MODELE") section = Section::Model;
            else if (first == "SEGMENT") section = Section::Segment;
            else {
                Error(err) << Format("Mot non reconnu %s. Arret de la lecture\n", first.c_str());
                return 0;
            }
            model = 0;
            // A MODELE section names its models in its entries, so its header takes none.
            if (section != Section::Model && words.size() > 1) model = FindOrAddModel(words[1]);
            state = State::ExpectBegin;
            break;
        case State::ExpectBegin:
            if (first != "BEGIN") {
                Error(err) << Format("Mot non reconnu %s. Arret de la lecture\n", first.c_str());
                return 0;
            }
            state = State::InBlock;
            break;
        case State::InBlock:
            if (first == "END") {
                state = State::Top;
                break;
            }
            if (!ReadEntry(section, model, words, err)) return 0;
            break;
        }
    }
    return 1;
}

void CMemoryModels::Select(int model) {
    // Without recursion: a chain of included models can be as long as the file.
    std::vector<int> pending{model};
    while (!pending.empty()) {
        const int next = pending.back();
        pending.pop_back();
        // Marked models are skipped, which ends the loop when A includes B and B includes A.
        if (m_models[next].selected) continue;
        m_models[next].selected = true;
        const std::vector<int>& includes = m_models[next].includes;
        pending.insert(pending.end(), includes.rbegin(), includes.rend());
    }
}

void CMemoryModels::SelectModel(std::string_view name, bool definitionFiles, std::ostream& err) {
    m_definitionFiles = definitionFiles;
    // BuildBlocks looks at the built-in model first, so it must be null when definition files are
    // used.
    m_builtin = nullptr;
    if (definitionFiles) {
        Select(0);
        // Words of definition files are upper case; so is the name looked up.
        std::string upper(name);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A name that no file describes becomes an empty model without a message; the unnamed
        // model's entries then stand alone.
        Select(FindOrAddModel(upper));
        return;
    }
    if (name.empty()) {
        m_builtin = &DefaultModel();
        return;
    }
    m_builtin = FindBuiltinModel(name);
    if (!m_builtin) {
        Error(err) << Format("Modele '%s' non defini\n", std::string(name).c_str());
        // The table can still be built from the default model, but the counted error keeps the run
        // from writing images.
        m_builtin = &DefaultModel();
    }
}

bool CMemoryModels::InChoice(int model) const {
    return model == 0 || m_models[model].selected;
}

const SegmentRule* CMemoryModels::FindRule(int slot, std::string_view name) const {
    if (!m_definitionFiles) return nullptr;
    std::string_view segment = TrimRight(name);
    // The first match in list order wins: a rule whose name starts with * takes every segment that
    // reaches it, even one with its own rule further down. Numbered rules compare the slot and
    // ignore the name.
    for (const SegmentRule& rule : m_rules) {
        if (!InChoice(rule.model)) continue;
        if (rule.number < 0) {
            if (!rule.name.empty() && rule.name[0] == '*') return &rule;
            if (SameIgnoringCase(rule.name, segment)) return &rule;
        } else if (rule.number == slot) {
            return &rule;
        }
    }
    return nullptr;
}

void CMemoryModels::BuildBlocks(CMemory& memory, std::ostream& out, std::ostream& err) {
    memory.Clear();
    if (m_builtin) {
        for (const BuiltinBlock& block : m_builtin->blocks) memory.AddBlock(block.name, block.base, block.size, block.page);
    } else if (m_definitionFiles) {
        for (BlockDesc& desc : m_blocks) {
            // Descriptions left out of the choice keep -1, also when the table is built again.
            desc.slot = -1;
            if (!InChoice(desc.model)) continue;
            // Named by a rule but never described: it has no memory to give.
            if (desc.base == 0 && desc.size == 0) continue;
            // Two chosen models can describe the same name. Both descriptions then share one slot,
            // and the bounds of the later one stand.
            int slot = desc.name.empty() ? memory.FindByBaseAndPage(desc.base, desc.page) : memory.FindByName(desc.name);
            if (slot >= 0) memory.SetBlock(slot, desc.name, desc.base, desc.size, desc.page);
            else slot = memory.AddBlock(desc.name, desc.base, desc.size, desc.page);
            // With all slots taken the error is counted and the loop goes on, so each block
            // without room is named.
            if (slot < 0)
                Error(err) << Format("Erreur : plus de place dans la table pour le bloc %s\n", desc.name.c_str());
            desc.slot = slot;
        }
        bool first = true;
        for (const SegmentRule& rule : m_rules) {
            if (!InChoice(rule.model)) continue;
            if (first) err << Format("%-14.14s       \n", "Segment");
            first = false;
            err << Format("%-14.14s  (%3.3d)  ", rule.name.c_str(), rule.number);
            // These are description indexes, not slots, and -2 stands for *.
            for (int entry : rule.blocks) err << Format("%d ", entry);
            err << "\n";
        }
    }
    memory.PrintTable(out);
}

}  // namespace tulbar
