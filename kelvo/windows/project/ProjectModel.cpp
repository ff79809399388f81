/*
 * Keeps a tree of project files and turns it into makefile text. Nodes and items sit in two
 * vectors linked by index; the methods here only append to them, and removal merely unlinks and
 * flags nodes, so ids stay valid. Adding a file, removing and the properties calls work on
 * m_selected, which the caller sets beforehand. The makefile is written from the roots down, with
 * names from the node texts and descriptions from the items.
 */
#include "kelvo/windows/project/ProjectModel.h"

namespace {

// Indexed by Kind, so the order must follow the enum; targets and shortcuts have no extension.
const char* const kExtensions[] = {"", ".ea5", ".o", ".s", ".lib", ".spt", ".lst", ""};
const std::vector<std::string> kBuilders = {"Unknown", "Assembler", "GPL assembler", "Linker", "GPL linker", "Librarian"};
const std::vector<std::string> kLanguages = {"Any", "9900", "GPL", "p-code"};

}  // namespace

int CProjectModel::NewItem(const Item& item) {
    m_items.push_back(item);
    return static_cast<int>(m_items.size()) - 1;
}

// A negative parent makes a root; any other must be a valid id. The text is copied before
// push_back, which matters because AddFile passes one that lives inside m_nodes, and growth may
// move it. Node pointers taken before this call don't survive it.
int CProjectModel::Insert(int parent, const std::string& text, int picture, int item) {
    Node n;
    n.text = text;
    n.picture = picture;
    n.item = item;
    n.parent = parent;
    m_nodes.push_back(n);
    const int id = static_cast<int>(m_nodes.size()) - 1;
    (parent < 0 ? m_roots : m_nodes[parent].children).push_back(id);
    return id;
}

int CProjectModel::AddTarget(bool disk) {
    Item item;
    item.kind = kTarget;
    // For a target the language field holds the location, 0 memory and 1 disk, in the order of
    // LayoutFor's "Location:" list.
    item.language = disk ? 1 : 0;
    item.name = disk ? "" : "Memory";
    item.picture = disk ? pDiskTarget : pMemoryTarget;
    return Insert(-1, disk ? "Disk" : "Memory", item.picture, NewItem(item));
}

// Library, object and source pictures come in threes, one group per language, starting at 9:
// language 2 gives 15, 16 and 17, and language 3 ends at 20, the last below pictureCount.
int CProjectModel::PictureFor(int kind, int language) {
    switch (kind) {
    case kTarget: return language == 1 ? pDiskTarget : pMemoryTarget;
    case kMemImage: return pMemImage + language;
    case kObject: return 10 + 3 * language;
    case kSource: return 11 + 3 * language;
    case kLibrary: return 9 + 3 * language;
    case kScript: return pScript;
    case kList: return pList;
    default: return 16;
    }
}

// With no selection everything may be added, as a root; below a node without an item, nothing.
// AddFile doesn't apply these rules by kind, so a caller has to ask here first.
bool CProjectModel::Enabled(int add) const {
    const Node* s = Selected();
    if (!s) return true;
    if (s->item < 0) return false;
    const int kind = m_items[s->item].kind;
    switch (add) {
    case aMemImage: return kind == kTarget || kind == kMemImage;
    case aSource: return kind == kMemImage || kind == kObject || kind == kSource;
    case aObject: return kind == kMemImage || kind == kLibrary;
    case aLibrary: return kind == kMemImage;
    default: return kind == kMemImage || kind == kObject || kind == kLibrary;  // script, list
    }
}

int CProjectModel::AddFile(int kind) {
    if (kind < kMemImage || kind > kList) return -1;
    const Node* selected = Selected();
    if (selected && selected->item < 0) return -1;  // nothing to build on
    Item item;
    std::string base = "NoName";
    if (selected) {
        const Item& from = m_items[selected->item];
        item.language = from.language;
        // Cuts at the first dot: with "main.ea5" selected, a new source becomes "main.s". A name
        // without a dot is taken whole.
        base = from.name.substr(0, from.name.find('.'));
    }
    const int fromKind = selected ? m_items[selected->item].kind : -1;
    item.kind = kind;
    item.name = base + kExtensions[kind];
    item.picture = kind == kMemImage ? static_cast<int>(pMemImage) : PictureFor(kind, item.language);
    const int index = NewItem(item);
    const int at = m_selected;
    if (kind == kMemImage && fromKind == kMemImage) {
        // A second image beside the selected one, which it refers to.
        const int sibling = Insert(m_nodes[at].parent, "Sibbling.ea5", item.picture, index);
        // The shortcut copies the label as it is now; renaming the first image later doesn't
        // change it.
        Insert(sibling, m_nodes[at].text, pShortcut, -1);
        m_nodes[sibling].expanded = true;
        return sibling;
    }
    const int node = Insert(at, item.name, item.picture, index);
    if (at >= 0) m_nodes[at].expanded = true;
    return node;
}

// Unlinking the node from its parent's list, or from m_roots, is what hides the subtree from
// Write. The stack then flags each descendant.
void CProjectModel::RemoveSelected() {
    if (m_selected < 0) return;
    const int node = m_selected;
    std::vector<int>& siblings = m_nodes[node].parent < 0 ? m_roots : m_nodes[m_nodes[node].parent].children;
    std::erase(siblings, node);
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        m_nodes[n].removed = true;
        stack.insert(stack.end(), m_nodes[n].children.begin(), m_nodes[n].children.end());
    }
    // A selection left here would let AddFile hang new nodes below a removed one, where the
    // makefile never gets to them.
    m_selected = -1;
}

// Changes only the label, which the makefile uses; the item keeps its name, from which AddFile
// derives new ones.
bool CProjectModel::Rename(int node, const std::string& text) {
    if (node < 0 || node >= static_cast<int>(m_nodes.size()) || text.empty()) return false;
    m_nodes[node].text = text;
    return true;
}

// Starts from the layout for objects and libraries, and the cases override parts of it. List
// positions are stored as numbers, so their order matters: "Multiple" is 3, and pMemImage + 3 is
// pMultiple.
CProjectModel::Layout CProjectModel::LayoutFor(int type) {
    Layout l;
    l.builders = kBuilders;
    l.builderLabel = "Built by:";
    l.third = kLanguages;
    l.thirdLabel = "Language:";
    switch (type) {
    case kTarget:
        l.third = {"Memory", "Disk"};
        l.thirdLabel = "Location:";
        l.drive = true;
        l.builderEnabled = false;
        break;
    case kMemImage:
        l.third = {"Any", "GROM", "VDP", "Multiple"};
        l.thirdLabel = "Memory:";
        break;
    case kSource:
    case kScript:
        l.builders = {"Kelvo", "Notepad"};
        l.builderLabel = "Editor:";
        break;
    case kList:
    case kShortcut:
        l.builderEnabled = false;
        break;
    default:
        break;
    }
    return l;
}

bool CProjectModel::PropertiesOfSelected(Properties& p) const {
    const Node* s = Selected();
    if (!s || s->item < 0) return false;
    const Item& item = m_items[s->item];
    p = {item.name, item.kind, item.builder, item.language, item.commands};
    return true;
}

// A list without a choice arrives as -1 and is stored as 0. The label is overwritten too, so an
// earlier Rename is lost.
void CProjectModel::ApplyProperties(const Properties& p) {
    Node* s = m_selected >= 0 ? &m_nodes[m_selected] : nullptr;
    if (!s || s->item < 0) return;
    Item& item = m_items[s->item];
    item.name = p.name;
    item.kind = std::max(0, p.type);
    item.builder = std::max(0, p.builder);
    item.language = std::max(0, p.language);
    item.commands = p.commands;
    item.picture = PictureFor(item.kind, item.language);
    s->text = p.name;
    s->picture = item.picture;
}

bool CProjectModel::IsList(int node) const {
    const Node& n = m_nodes[node];
    return n.item >= 0 ? m_items[n.item].kind == kList : n.picture == pList;
}

// Object with language 2 gives "object GPL". The range checks keep p-code, language 3, from
// reading past the three language words.
std::string CProjectModel::Description(int node) const {
    const Node& n = m_nodes[node];
    int kind = kShortcut, language = 0;
    if (n.item >= 0) {
        kind = m_items[n.item].kind;
        language = m_items[n.item].language;
    } else if (n.picture != pShortcut) {
        return {};
    }
    // The table's words by kind and language; it has none for VDP images and p-code.
    switch (kind) {
    case kTarget: return language == 1 ? "disk target" : "memory target";
    case kMemImage: {
        const char* images[] = {"memory image", "GROM image", "", "multiple images"};
        return language >= 0 && language < 4 ? images[language] : "";
    }
    case kObject:
    case kSource:
    case kLibrary: {
        const char* word = kind == kObject ? "object" : kind == kSource ? "source" : "library";
        const char* languages[] = {"", " 9900", " GPL"};
        return language >= 0 && language < 3 ? std::string(word) + languages[language] : std::string();
    }
    case kScript: return "script";
    case kShortcut: return "shortcut";
    default: return {};
    }
}

// Node -1 stands for the whole project. A list file gets no rule, only a mention in its parent's
// comment: "a.ea5" with children "a.s" and "a.lst" writes "Listfile = a.lst" in the comment and
// "a.s" in the rule. Parents come before their children, and a childless node still gets a rule.
void CProjectModel::Write(int node, std::string& out) const {
    const std::vector<int>& children = node < 0 ? m_roots : m_nodes[node].children;
    std::string comment, rule;
    if (node < 0) {
        comment = "# Build the entire project";
        rule = "ALL : ";
    } else {
        if (IsList(node)) return;
        comment = "# Kelvo file = " + Description(node);
        rule = m_nodes[node].text + " : ";
    }
    for (int c : children) {
        if (IsList(c)) comment += "; Listfile = " + m_nodes[c].text;
        else rule += " " + m_nodes[c].text;
    }
    out += comment + "\r\n" + rule + "\r\n\r\n";
    for (int c : children) Write(c, out);
}

std::string CProjectModel::Makefile() const {
    std::string out;
    // Without this test an empty tree would still write the ALL rule.
    if (!m_roots.empty()) Write(-1, out);
    return out;
}
