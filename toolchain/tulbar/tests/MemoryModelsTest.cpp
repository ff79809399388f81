/*
 * Feeds definition text to the model reader, selects a model and checks the result in three
 * places: the printed block table, the slots of the memory, and the messages. Reading, selection
 * and block building run in that order, since the table depends on the choice and the choice on
 * what was read. Built-in models need no reading. The tests cover name lookup, includes, entry
 * syntax, segment rules, and how blocks are given slots.
 */
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using tulbar::CMemory;
using tulbar::CMemoryModels;
using tulbar::SegmentRule;

namespace {

// GoogleTest makes a fresh fixture for each test, but calls within one test share the models, the
// memory and the messages gathered so far.
class MemoryModelsTest : public ::testing::Test {
protected:
    // Returns the reader's own result: 1 for a text read to its end, 0 after an error.
    int Read(const std::string& text) {
        std::istringstream in(text);
        return models.ReadDefinitionFile(in, err);
    }
    // The block table printed for a model choice.
    std::string Table(const std::string& model, bool definitionFiles) {
        models.SelectModel(model, definitionFiles, err);
        std::ostringstream table;
        models.BuildBlocks(memory, table, err);
        return table.str();
    }

    // Must stay declared before memory, which is constructed with it; members are initialised in
    // the order of their declaration.
    std::ostringstream err;
    CMemoryModels models;
    CMemory memory{err};
};

}  // namespace

TEST_F(MemoryModelsTest, BuiltinModelsByNameWithoutRegardToCase) {
    EXPECT_EQ(Table("", false),
              "\nBloc             Base    Taille  Page\n"
              "EXPMEM2          >a000   >6000    0\n"
              "EXPMEM1          >2000   >2000    0\n\n");
    // The same memory is built again here, so the blocks of the previous choice must be gone from
    // the table.
    EXPECT_EQ(Table("mm", false),
              "\nBloc             Base    Taille  Page\n"
              "MINIMEM          >7000   >1000    0\n"
              "EXPMEM2          >a000   >6000    0\n"
              "EXPMEM1          >2000   >2000    0\n\n");
    EXPECT_EQ(Table("Dsr", false),
              "\nBloc             Base    Taille  Page\n"
              "DSR              >4000   >2000    0\n"
              "DSR_1            >4000   >2000    1\n"
              "DSR_2            >4000   >2000    2\n"
              "DSR_3            >4000   >2000    3\n\n");
    Table("gpl", false);
    // Five blocks of >2000 bytes from >6000 on put the last at >6000 + 4 * >2000 = >E000, in slot
    // 4, and leave slot 5 free.
    EXPECT_EQ(memory.Block(4).name, "GPL_7");
    EXPECT_EQ(memory.Block(4).base, 0xE000u);
    EXPECT_TRUE(memory.Block(5).IsFree());
    EXPECT_EQ(err.str(), "");
}

TEST_F(MemoryModelsTest, UnknownBuiltinModelFallsBackToEditorAssembler) {
    Table("XYZ", false);
    EXPECT_EQ(err.str(), "Modele 'XYZ' non defini\n");
    ASSERT_NE(models.Builtin(), nullptr);
    EXPECT_STREQ(models.Builtin()->name, "EA");
}

TEST_F(MemoryModelsTest, IncludedModelsAddTheirBlocks) {
    // On a MODELE line the first word is the model and the rest are the models it includes. FULL
    // has no memory of its own, and NOTUSED must stay out because OTHER is not included.
    ASSERT_EQ(Read("MEMORY BASE\nBEGIN\nRAM >2000 >2000\nEND\n"
                   "MEMORY EXTRA\nBEGIN\nROM >6000 >2000 1\nEND\n"
                   "MEMORY OTHER\nBEGIN\nNOTUSED >8000 >100\nEND\n"
                   "MODELE\nBEGIN\nFULL BASE EXTRA\nEND\n"),
              1);
    EXPECT_EQ(Table("full", true),
              "\nBloc             Base    Taille  Page\n"
              "RAM              >2000   >2000    0\n"
              "ROM              >6000   >2000    1\n\n");
    EXPECT_EQ(models.Builtin(), nullptr);
}

TEST_F(MemoryModelsTest, ModelsThatIncludeEachOtherAreSelectedOnce) {
    // The includes form a loop and name both models before their MEMORY sections. Selection has to
    // pass over a model already chosen, or it would not end.
    ASSERT_EQ(Read("MODELE\nBEGIN\nA B\nB A\nEND\n"
                   "MEMORY A\nBEGIN\nRA >2000 >10\nEND\n"
                   "MEMORY B\nBEGIN\nRB >3000 >10\nEND\n"),
              1);
    Table("A", true);
    EXPECT_EQ(memory.Block(0).name, "RA");
    EXPECT_EQ(memory.Block(1).name, "RB");
    EXPECT_TRUE(memory.Block(2).IsFree());
}

TEST_F(MemoryModelsTest, AChainOfAQuarterMillionModelsIsReadAndSelected) {
    // Each model includes the next; only the last has memory.  Finding the models walked
    // the list once per name, and selecting them took one call level per model.
    constexpr int kModels = 250000;
    std::string text = "MODELE\nBEGIN\n";
    for (int i = 0; i < kModels; ++i) text += "M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
    text += "END\nMEMORY M" + std::to_string(kModels) + "\nBEGIN\nLAST >A000 >100\nEND\n";
    ASSERT_EQ(Read(text), 1);
    // M0 to M250000 are 250001 names and the list holds one entry more, so its last index is
    // kModels + 1, the one checked below.
    EXPECT_EQ(models.Models().size(), static_cast<std::size_t>(kModels) + 2);
    Table("M0", true);
    EXPECT_EQ(memory.Block(0).name, "LAST");
    EXPECT_TRUE(models.InChoice(kModels + 1));
}

TEST_F(MemoryModelsTest, WordsAreUpperCasedAndCommentsRunToTheLineEnd) {
    // A comment sign ends a word even without a blank before it, and words after BEGIN are
    // skipped. The numbers come in three notations: 0x2000, decimal 8192 (also >2000) and >a000.
    ASSERT_EQ(Read("memory#comment right after the word\n"
                   "\n"
                   "   ; a line with a comment only\n"
                   "begin ignored words\n"
                   "  ram 0x2000 8192 2;page two\n"
                   "end\n"
                   "symbol\nbegin\nentry >a000 # start\nend\n"),
              1);
    ASSERT_EQ(models.Blocks().size(), 1u);
    EXPECT_EQ(models.Blocks()[0].name, "RAM");
    EXPECT_EQ(models.Blocks()[0].base, 0x2000u);
    EXPECT_EQ(models.Blocks()[0].size, 0x2000u);
    EXPECT_EQ(models.Blocks()[0].page, 2u);
    ASSERT_EQ(models.Symbols().size(), 1u);
    EXPECT_EQ(models.Symbols()[0].name, "ENTRY");
    EXPECT_EQ(models.Symbols()[0].value, 0xA000u);
}

TEST_F(MemoryModelsTest, ErrorsEndTheFileButKeepWhatWasRead) {
    struct Case {
        const char* text;
        const char* message;
    };
    // In the second case BEGIN is taken as the model's name, so A stands where BEGIN is expected.
    // 12AB has no hexadecimal prefix, and >10000 is one more than 16 bits hold. In the last case
    // the line end closes the entry: the MEMORY that follows is not taken for a block name.
    const Case cases[] = {
        {"FOO BAR\n", "Mot non reconnu FOO. Arret de la lecture\n"},
        {"MEMORY BEGIN\nA >1000 >10\nEND\n", "Mot non reconnu A. Arret de la lecture\n"},
        {"MEMORY\nA >1000 >10\n", "Mot non reconnu A. Arret de la lecture\n"},
        {"MEMORY\nBEGIN\nA 12AB >10\n", "Adresse de base absente ou invalide\n"},
        {"MEMORY\nBEGIN\nA >10000 >10\n", "Adresse de base absente ou invalide\n"},
        {"MEMORY\nBEGIN\nA >1000\n", "Taille du segment absent ou invalide\n"},
        {"MEMORY\nBEGIN\nA >1000 >10 X\n", "Numéro de page invalide\n"},
        {"SYMBOL\nBEGIN\nS\n", "Valeur du symbol absent ou invalide\n"},
        {"SEGMENT\nBEGIN\n$CODE\n", "Nom du bloc memoire absent ou invalide\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMemoryModels fresh;
        std::ostringstream messages;
        // The faulty text stands between two good sections: KEEP must survive the error, and LOST
        // must not be reached.
        std::istringstream in(std::string("MEMORY\nBEGIN\nKEEP >2000 >10\nEND\n") + c.text +
                              "MEMORY\nBEGIN\nLOST >3000 >10\nEND\n");
        EXPECT_EQ(fresh.ReadDefinitionFile(in, messages), 0);
        EXPECT_EQ(messages.str(), c.message);
        // Only a minimum is asked for, so a faulty entry may leave a block of its own behind KEEP.
        ASSERT_GE(fresh.Blocks().size(), 1u);
        EXPECT_EQ(fresh.Blocks()[0].name, "KEEP");
        for (const auto& block : fresh.Blocks()) EXPECT_NE(block.name, "LOST");
    }
}

TEST_F(MemoryModelsTest, BlockNamedByARuleBeforeItsMemoryLine) {
    ASSERT_EQ(Read("SEGMENT\nBEGIN\n$CODE LATE *\n$CODE LATE OTHER\n3 LATE\nNAMED LATE\nEND\n"
                   "MEMORY\nBEGIN\nLATE >3000 >100\nOTHER >4000 >100\nEND\n"),
              1);
    // Four lines give three rules, because the second $CODE line extends the first.
    ASSERT_EQ(models.Rules().size(), 3u);
    const SegmentRule& code = models.Rules()[0];
    // Segment 0 is $CODE and common n is segment n + 1, so 3 becomes 4; a rule for any other name
    // has the number -1.
    EXPECT_EQ(code.number, 0);
    // The repeated entry is not added twice; the new one is appended.
    EXPECT_EQ(code.blocks, (std::vector<int>{0, SegmentRule::kAnyBlock, 1}));
    EXPECT_EQ(models.Rules()[1].number, 4);  // common 3
    EXPECT_EQ(models.Rules()[2].number, -1);
    // The rule's first mention of LATE already gave it index 0; its MEMORY line fills in that
    // entry and adds no second one.
    ASSERT_EQ(models.Blocks().size(), 2u);
    EXPECT_EQ(models.Blocks()[0].base, 0x3000u);
    EXPECT_EQ(models.Blocks()[0].size, 0x100u);

    Table("", true);
    // The rules are listed with the messages, not in the block table. The figures after the
    // parentheses are indexes into Blocks(), with -2 for kAnyBlock.
    EXPECT_EQ(err.str(),
              "Segment              \n"
              "$CODE           (000)  0 -2 1 \n"
              "3               (004)  0 \n"
              "NAMED           (-001)  0 \n");
    EXPECT_EQ(models.Blocks()[0].slot, 0);
    EXPECT_EQ(memory.Block(0).name, "LATE");
}

TEST_F(MemoryModelsTest, BlocksOfTheSameNameShareOneSlot) {
    // The unnamed model's block is updated by a model's MEMORY line of the same name.
    ASSERT_EQ(Read("MEMORY\nBEGIN\nRAM >2000 >100\nEND\n"
                   "MEMORY BIG\nBEGIN\nRAM >2000 >1000\nEND\n"
                   "MEMORY TWO\nBEGIN\nROM >6000 >100\nEND\n"
                   "MEMORY THREE\nBEGIN\nROM >6000 >200 1\nEND\n"
                   "MODELE\nBEGIN\nALL TWO THREE\nEND\n"),
              1);
    // The two RAM lines make one block, while the ROM of TWO and that of THREE remain two.
    EXPECT_EQ(models.Blocks().size(), 3u);
    Table("ALL", true);
    // RAM has the size given under BIG although ALL does not include BIG: the unnamed model's
    // block itself was changed.
    EXPECT_EQ(memory.Block(0).size, 0x1000u);
    EXPECT_EQ(memory.Block(1).name, "ROM");
    // Both ROM blocks are chosen and share slot 1, where the later one, from THREE, replaces size
    // and page.
    EXPECT_EQ(memory.Block(1).size, 0x200u);
    EXPECT_EQ(memory.Block(1).page, 1u);
    EXPECT_TRUE(memory.Block(2).IsFree());
}

TEST_F(MemoryModelsTest, MoreBlocksThanSlotsLeaveTheRestWithout) {
    std::string text = "MEMORY\nBEGIN\n";
    for (int i = 0; i < 22; ++i) text += "B" + std::to_string(i) + " " + std::to_string(0x1000 + i * 0x100) + " >10\n";
    // Reading accepts all 22 blocks; the limit of 20 slots shows only when the blocks are built,
    // with one message for each block left over.
    ASSERT_EQ(Read(text + "END\n"), 1);
    Table("", true);
    EXPECT_EQ(models.Blocks()[19].slot, 19);
    EXPECT_EQ(models.Blocks()[20].slot, -1);
    EXPECT_EQ(models.Blocks()[21].slot, -1);
    EXPECT_EQ(err.str(),
              "Erreur : plus de place dans la table pour le bloc B20\n"
              "Erreur : plus de place dans la table pour le bloc B21\n");
}
