#pragma once
// What the Project window holds and does, without its widgets: the tree of build targets
// and their files, each node with its item (kind, name, builder, commands, language), the
// "Project" menu's additions and their enables, the properties dialog's layout by type,
// and the makefile the tree is saved as.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

class CProjectModel {
public:
    enum Kind { kTarget, kMemImage, kObject, kSource, kLibrary, kScript, kList, kShortcut, kindCount };
    // Pictures of the image list.
    enum Picture {
        pMemoryTarget, pDiskTarget, pScript, pList, pMemImage, pGromImage, pVdpImage, pMultiple, pShortcut,
        pLibraryAny, pictureCount = 21
    };
    // The "Add file" items whose enables follow the selected node's kind.
    enum Add { aMemImage, aObject, aSource, aLibrary, aScript, aList, addCount };

    struct Item {
        int picture = 0, kind = 0;
        std::string name;
        int builder = 0;
        std::string commands;
        int language = 0;
    };
    struct Node {
        std::string text;
        int picture = 0;
        int item = -1;  // index into m_items, -1 for a node without one
        int parent = -1;
        std::vector<int> children;
        bool expanded = false;
        bool removed = false;
    };

    // Every item ever created, newest first by creation (they stay until the window goes).
    std::vector<Item> m_items;
    std::vector<Node> m_nodes;  // by id; removed nodes stay as holes
    std::vector<int> m_roots;
    int m_selected = -1;

    // "Add file" > "Target" > "Memory" / "Disk".
    int AddTarget(bool disk);
    // "Add file" > "Mem image" … "List": kind 1 to 6.  Gives the new node.
    int AddFile(int kind);
    // "Remove file": the selected node and its subtree.
    void RemoveSelected();
    // A label edited in place: an empty text is refused.
    bool Rename(int node, const std::string& text);
    bool Enabled(int add) const;

    // The properties dialog's values and its layout by type.
    struct Properties {
        std::string name;
        int type = -1, builder = -1, language = -1;
        std::string commands;
    };
    struct Layout {
        std::vector<std::string> third;
        std::string thirdLabel;
        bool drive = false;
        std::vector<std::string> builders;
        std::string builderLabel;
        bool builderEnabled = true;
    };
    static Layout LayoutFor(int type);
    // The selected node's item as the dialog starts; false when it has none.
    bool PropertiesOfSelected(Properties& p) const;
    void ApplyProperties(const Properties& p);

    static int PictureFor(int kind, int language);
    // The makefile's description of a node: by its item's kind and language.
    std::string Description(int node) const;
    // The makefile: empty for an empty tree.
    std::string Makefile() const;

    const Node* Selected() const { return m_selected >= 0 ? &m_nodes[m_selected] : nullptr; }

private:
    int NewItem(const Item& item);
    int Insert(int parent, const std::string& text, int picture, int item);
    bool IsList(int node) const;
    void Write(int node, std::string& out) const;
};
