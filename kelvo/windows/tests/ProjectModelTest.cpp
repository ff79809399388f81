// The Project window's model: the names and places of added files, the menu's enables,
// removing and renaming, the properties dialog's layout, and the makefile.
#include "kelvo/windows/project/ProjectModel.h"

#include <gtest/gtest.h>

namespace {

using M = CProjectModel;

// An added file takes its stem from the project item it is added below and its extension from its
// kind. The test builds one tree step by step, so later blocks depend on nodes made earlier, image
// above all.
TEST(ProjectModel, AddedFilesTakeTheirNamesFromTheSelectedNode) {
    M m;
    const int image = m.AddFile(M::kMemImage);  // nothing selected: a root node
    EXPECT_EQ(m.m_nodes[image].text, "NoName.ea5");
    EXPECT_EQ(m.m_nodes[image].picture, M::pMemImage);
    EXPECT_EQ(m.m_roots, std::vector<int>{image});
    m.m_selected = image;
    // A source goes below the selected image instead of beside it, shares its stem NoName and
    // opens the image in the tree.
    const int source = m.AddFile(M::kSource);
    EXPECT_EQ(m.m_nodes[source].text, "NoName.s");
    EXPECT_EQ(m.m_nodes[source].parent, image);
    EXPECT_TRUE(m.m_nodes[image].expanded);

    struct Case {
        int kind;
        const char* name;
        // Expected picture at language 0; other languages shift the number for objects and
        // sources, as the GPL cases show.
        int picture;
    } under[] = {
        {M::kObject, "Memory.o", 10}, {M::kLibrary, "Memory.lib", 9}, {M::kScript, "Memory.spt", 2},
        {M::kList, "Memory.lst", 3},  {M::kMemImage, "Memory.ea5", 4},
    };
    const int memory = m.AddTarget(false);
    for (const Case& c : under) {
        // The target is selected again on each pass, so that each file is placed relative to the
        // target whatever the previous AddFile left selected.
        m.m_selected = memory;
        const int n = m.AddFile(c.kind);
        EXPECT_EQ(m.m_nodes[n].text, c.name);
        EXPECT_EQ(m.m_nodes[n].picture, c.picture) << c.name;
    }
    const int disk = m.AddTarget(true);
    EXPECT_EQ(m.m_nodes[disk].text, "Disk");
    EXPECT_EQ(m.m_nodes[disk].picture, M::pDiskTarget);
    m.m_selected = disk;
    EXPECT_EQ(m.m_nodes[m.AddFile(M::kMemImage)].text, ".ea5");  // the disk target has no name

    // A memory image beside a selected one, referring to it; the language carries over.
    m.m_items[m.m_nodes[image].item].language = 2;
    // An image cannot nest in an image, so the new one becomes a root with one child that stands
    // for the selected image. That child copies the label but has item -1, so code that looks up a
    // node's item must check for this first.
    m.m_selected = image;
    const int sibling = m.AddFile(M::kMemImage);
    EXPECT_EQ(m.m_nodes[sibling].text, "Sibbling.ea5");
    EXPECT_EQ(m.m_nodes[sibling].parent, -1);
    ASSERT_EQ(m.m_nodes[sibling].children.size(), 1u);
    // ref points into m_nodes, so it is only read before the next AddFile, which adds a node.
    const M::Node& ref = m.m_nodes[m.m_nodes[sibling].children[0]];
    EXPECT_EQ(ref.text, "NoName.ea5");
    EXPECT_EQ(ref.picture, M::pShortcut);
    EXPECT_EQ(ref.item, -1);
    m.m_selected = image;
    // The object inherits language 2 from the selected image's item, and its picture is 10 + 3 * 2
    // = 16.
    EXPECT_EQ(m.m_nodes[m.AddFile(M::kObject)].picture, 10 + 3 * 2);  // a GPL object
}

TEST(ProjectModel, AddItemsFollowTheSelectedKind) {
    struct Case {
        int kind;
        // The index is the menu action, so the columns must stay in the order of the model's add
        // actions.
        std::array<bool, M::addCount> on;  // mem image, object, source, library, script, list
    } cases[] = {
        {M::kTarget, {true, false, false, false, false, false}},
        {M::kMemImage, {true, true, true, true, true, true}},
        {M::kObject, {false, false, true, false, true, true}},
        {M::kSource, {false, false, true, false, false, false}},
        {M::kLibrary, {false, true, false, false, true, true}},
        {M::kScript, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        M m;
        EXPECT_TRUE(m.Enabled(M::aLibrary));  // nothing selected: all
        // Each row reuses a plain target and overwrites its item's kind, so the answer depends on
        // the kind alone and not on how such a node would get into the tree.
        m.m_selected = m.AddTarget(false);
        m.m_items[m.m_nodes[m.m_selected].item].kind = c.kind;
        for (int a = 0; a < M::addCount; ++a) EXPECT_EQ(m.Enabled(a), c.on[a]) << c.kind << " " << a;
    }
    // A node without an item (the reference under a sibling image) allows nothing.
    M m;
    // Adding a second image while the first is selected is what creates the reference node needed
    // here.
    m.m_selected = m.AddFile(M::kMemImage);
    const int sibling = m.AddFile(M::kMemImage);
    m.m_selected = m.m_nodes[sibling].children[0];
    for (int a = 0; a < M::addCount; ++a) EXPECT_FALSE(m.Enabled(a));
    // With nothing allowed, AddFile returns -1 in place of a node index, so callers must test the
    // result before indexing m_nodes.
    EXPECT_EQ(m.AddFile(M::kSource), -1);
}

TEST(ProjectModel, MakefileOfATargetWithItsImage) {
    M m;
    // A project without nodes gives an empty text, without even the ALL rule.
    EXPECT_EQ(m.Makefile(), "");
    m.m_selected = m.AddTarget(false);
    const int image = m.AddFile(M::kMemImage);
    ASSERT_TRUE(m.Rename(image, "NoName.ea5"));
    EXPECT_FALSE(m.Rename(image, ""));  // an empty label is refused
    // Each prerequisite is preceded by its own blank after " : ", hence two blanks before
    // NoName.ea5 and one trailing blank in the image's empty rule.
    EXPECT_EQ(m.Makefile(),
              "# Build the entire project\r\n"
              "ALL :  Memory\r\n"
              "\r\n"
              "# Kelvo file = memory target\r\n"
              "Memory :  NoName.ea5\r\n"
              "\r\n"
              "# Kelvo file = memory image\r\n"
              "NoName.ea5 : \r\n"
              "\r\n");

    // A list file is named in its image's comment and in no rule; a source below the
    // image is its rule's.
    m.m_selected = image;
    // The list becomes Memory.lst although its image is now labelled NoName.ea5: renaming the
    // label does not change the stem given to files added later.
    m.AddFile(M::kList);
    m.m_selected = image;
    const int source = m.AddFile(M::kSource);
    m.m_selected = source;
    M::Properties p;
    // The properties calls work on the selected node. The record is filled first and only the
    // language is changed, so the other properties go back as they were.
    ASSERT_TRUE(m.PropertiesOfSelected(p));
    p.language = 2;
    m.ApplyProperties(p);
    // Applying the language also renews the picture: 11 + 3 * 2 = 17.
    EXPECT_EQ(m.m_nodes[source].picture, 11 + 3 * 2);
    EXPECT_EQ(m.Makefile(),
              "# Build the entire project\r\n"
              "ALL :  Memory\r\n\r\n"
              "# Kelvo file = memory target\r\n"
              "Memory :  NoName.ea5\r\n\r\n"
              "# Kelvo file = memory image; Listfile = Memory.lst\r\n"
              "NoName.ea5 :  Memory.s\r\n\r\n"
              "# Kelvo file = source GPL\r\n"
              "Memory.s : \r\n\r\n");

    // Removing the image takes its subtree out of the tree and the makefile.
    m.m_selected = image;
    // The list and source go with the image, and the target keeps its rule with no prerequisites
    // left.
    m.RemoveSelected();
    EXPECT_EQ(m.Makefile(), "# Build the entire project\r\nALL :  Memory\r\n\r\n"
                            "# Kelvo file = memory target\r\nMemory : \r\n\r\n");
}

TEST(ProjectModel, DescriptionsFollowKindAndLanguage) {
    struct Case {
        // The meaning of language depends on the kind: for a target 0 is memory and 1 is disk,
        // while for an object or source it names the language. Pairs without a description, such
        // as an object with 3, give an empty text.
        int kind, language;
        const char* description;
    } cases[] = {
        {M::kTarget, 0, "memory target"},   {M::kTarget, 1, "disk target"},   {M::kMemImage, 0, "memory image"},
        {M::kMemImage, 1, "GROM image"},    {M::kMemImage, 2, ""},            {M::kMemImage, 3, "multiple images"},
        {M::kObject, 1, "object 9900"},     {M::kSource, 2, "source GPL"},    {M::kLibrary, 0, "library"},
        {M::kObject, 3, ""},                {M::kScript, 0, "script"},        {M::kShortcut, 0, "shortcut"},
    };
    for (const Case& c : cases) {
        M m;
        const int n = m.AddTarget(false);
        m.m_items[m.m_nodes[n].item].kind = c.kind;
        m.m_items[m.m_nodes[n].item].language = c.language;
        EXPECT_EQ(m.Description(n), c.description) << c.kind << " " << c.language;
    }
}

TEST(ProjectModel, DialogLayoutByType) {
    struct Case {
        int type;
        const char* thirdLabel;
        // Number of choices in the third field: two for a target, four for the other types listed.
        std::size_t third;
        bool drive;
        const char* builderLabel;
        bool enabled;
    } cases[] = {
        {M::kTarget, "Location:", 2, true, "Built by:", false},  {M::kMemImage, "Memory:", 4, false, "Built by:", true},
        {M::kSource, "Language:", 4, false, "Editor:", true},     {M::kScript, "Language:", 4, false, "Editor:", true},
        {M::kObject, "Language:", 4, false, "Built by:", true},   {M::kList, "Language:", 4, false, "Built by:", false},
        {M::kShortcut, "Language:", 4, false, "Built by:", false},
    };
    for (const Case& c : cases) {
        const M::Layout l = M::LayoutFor(c.type);
        EXPECT_EQ(l.thirdLabel, c.thirdLabel);
        EXPECT_EQ(l.third.size(), c.third);
        EXPECT_EQ(l.drive, c.drive);
        EXPECT_EQ(l.builderLabel, c.builderLabel);
        // The builder's label does not tell whether it can be used: "Built by:" is enabled for an
        // image or object but disabled for a target, list or shortcut.
        EXPECT_EQ(l.builderEnabled, c.enabled) << c.type;
    }
    EXPECT_EQ(M::LayoutFor(M::kSource).builders, (std::vector<std::string>{"Kelvo", "Notepad"}));
    EXPECT_EQ(M::LayoutFor(M::kObject).builders.size(), 6u);
}

}  // namespace
