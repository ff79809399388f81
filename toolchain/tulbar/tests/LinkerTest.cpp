#include "toolchain/tulbar/Linker.h"
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using tulbar::CLinker;
using tulbar::CMemory;
using tulbar::CMemoryModels;

namespace {

using Bytes = std::vector<std::uint8_t>;

class LinkerTest : public ::testing::Test {
protected:
    void Build(const std::string& model, const std::string& definitions = "") {
        bool withDefinitions = !definitions.empty();
        if (withDefinitions) {
            std::istringstream in(definitions);
            ASSERT_EQ(models.ReadDefinitionFile(in, err), 1);
        }
        models.SelectModel(model, withDefinitions, err);
        std::ostringstream table;
        models.BuildBlocks(memory, table, err);
        linker = std::make_unique<CLinker>(models, memory, err);
        linker->PrepareSymbols();
        err.str("");
    }
    void Load(const std::string& text) {
        std::istringstream in(text);
        linker->LoadFile(in);
    }
    // What the image of a block would hold: from its lowest written address on.
    Bytes Image(int slot) const {
        const tulbar::MemoryBlock& block = memory.Block(slot);
        auto first = block.data.begin() + (block.low - block.base);
        return Bytes(first, first + block.ImageSize());
    }
    unsigned Word(unsigned address) {
        long value = memory.ReadWord(address);
        return value < 0 ? 0xDEAD : static_cast<unsigned>(value);
    }
    bool Logged(const std::string& text) const { return err.str().find(text) != std::string::npos; }

    std::ostringstream err;
    CMemoryModels models;
    CMemory memory{err};
    std::unique_ptr<CLinker> linker;
};

std::string Words(int count, unsigned first) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "B%04X", (first + i) & 0xFFFF);
        items += word;
        if (i % 12 == 11) items += "F\n";
    }
    return items + "F\n";
}

}  // namespace

TEST_F(LinkerTest, RelocatableModulesArePackedOneAfterTheOther) {
    Build("EA");
    Load("00064FIRST   " + Words(50, 0x1000) + ":\n");
    Load("00032SECOND  " + Words(25, 0x2000) + ":\n");
    EXPECT_EQ(linker->Segment(0).base, 0xA064u);
    EXPECT_TRUE(Logged("Chargement module FIRST    reloc = >a000 (100 octets)\n"));
    EXPECT_TRUE(Logged("Chargement module SECOND   reloc = >a064 (50 octets)\n"));
    EXPECT_TRUE(Logged("Segment SECOND     Mem = >a064->a095 Page 0\n"));
    EXPECT_EQ(memory.Block(0).low, 0xA000u);
    EXPECT_EQ(memory.Block(0).ImageSize(), 150u);
    EXPECT_EQ(Word(0xA062), 0x1031u);
    EXPECT_EQ(Word(0xA064), 0x2000u);
    EXPECT_EQ(Word(0xA094), 0x2018u);
}

TEST_F(LinkerTest, EveryModuleOfOneTextIsLoaded) {
    Build("EA");
    Load("00002ONE     B1111F\n:first\n00002TWO     B2222F\n:second\n00002THREE   B3333F\n");
    EXPECT_EQ(Image(0), (Bytes{0x11, 0x11, 0x22, 0x22, 0x33, 0x33}));
}

TEST_F(LinkerTest, LoadAddressesPutEveryDatumWhereItsModuleSays) {
    Build("EA");
    Load("00008MOD     C0004F\n"  // $CODE at >A000
         "A0006B6666F\n"           // a forward move leaves a gap at >A002
         "92000BAAAAF\n"           // absolute code in the other block
         "9A100bEEF\n"
         ":\n");
    Bytes image = Image(0);
    ASSERT_EQ(image.size(), 0x102u);  // up to the word of the byte at >A100
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), (Bytes{0xA0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x66, 0x66}));
    EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 0x100), Bytes(0xF8, 0));
    EXPECT_EQ(image[0x100], 0xEE);
    EXPECT_EQ(image[0x101], 0x00);
    EXPECT_EQ(Image(1), (Bytes{0xAA, 0xAA}));
    // A later module is placed after $CODE, whatever was loaded beyond it.
    Load("00002NEXT    B7777F\n:\n");
    EXPECT_EQ(Word(0xA008), 0x7777u);
}

TEST_F(LinkerTest, CommonsAreRelocatedAndCodeDataStartAtTheModuleBase) {
    Build("EA");
    Load("00004COMMON  M0004$DATA 0000M0002$BLANK0001F\n"
         "T0002N00000001F\n"  // no load address before the first $CODE data
         "S0000B1111F\n"
         "S0002B0000F\n"
         "P00000001B0000F\n"
         "W0000TABLE 0000X0002VDPWA 0000Z0000NOSUCH0001F\n"
         ":\n");
    EXPECT_TRUE(Logged("Chargement segment $DATA (0) reloc = >a004 (4 octets)\n"));
    EXPECT_TRUE(Logged("Chargement segment $BLANK(1) reloc = >a008 (2 octets)\n"));
    EXPECT_TRUE(Logged(" REF TABLE  = >a004\n"));
    EXPECT_EQ(linker->ResolveSymbol("TABLE"), 0xA004u);
    EXPECT_EQ(Image(0), (Bytes{0xA0, 0x06, 0xA0, 0x08, 0x11, 0x11, 0x8C, 0x02, 0x00, 0x00}));
    EXPECT_FALSE(Logged("non definit"));
}

TEST_F(LinkerTest, ReferenceChainsGetTheSymbolInEveryElement) {
    Build("EA");
    // Three uses of VSBW: >A004 -> >A002 -> >A000 -> end.
    Load("00006USER    B0000C0000C0002F\n30004VSBW  F\n:\n");
    EXPECT_EQ(Image(0), (Bytes{0x21, 0x0C, 0x21, 0x0C, 0x21, 0x0C}));
}

TEST_F(LinkerTest, UndefinedReferencesAndSoftReferences) {
    Build("EA");
    Load("00008USER    B0000C0000B0000C0004F\n"
         "30002MISSINV0006SOFT  F\n:\n");
    EXPECT_TRUE(Logged("Erreur : Symbole MISSIN non definit\n"));
    // The hard reference leaves its chain untouched, the soft one writes 0 everywhere.
    EXPECT_EQ(Image(0), (Bytes{0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(Logged("SOFT"));
}

TEST_F(LinkerTest, SymbolsAreVisibleOnlyToLaterModules) {
    Build("EA");
    Load("00002EARLY   B0000F\n40000LATER F\n30000LATER F\n:\n");
    EXPECT_TRUE(Logged("Erreur : Symbole LATER  non definit\n"));
    Load("00002DEFINE  B0000F\n50000LATER F\n:\n");
    Load("00002USE     B0000F\n30000LATER F\n:\n");
    EXPECT_EQ(Word(0xA000), 0u);
    EXPECT_EQ(Word(0xA004), 0xA002u);
}

TEST_F(LinkerTest, DefinitionsOfSystemSymbolsAreIgnored) {
    Build("EA");
    Load("00004USER    B0000B0000F\n50000VSBW  50002PAD   30000VSBW  30002PAD   F\n:\n");
    EXPECT_TRUE(Logged(" REF VSBW   = >a000\n"));
    EXPECT_EQ(Word(0xA000), 0x210Cu);
    EXPECT_EQ(Word(0xA002), 0x8300u);
    EXPECT_FALSE(Logged("Redefinition"));
}

TEST_F(LinkerTest, RedefinitionWithAnotherValueIsReported) {
    Build("EA");
    Load("00002ONE     B0000F\n50000START F\n:\n");
    Load("00002TWO     B0000F\n50000START 60000ZERO  F\n:\n");
    EXPECT_TRUE(Logged("Erreur ; Redefinition du symbole START  = 40960 -> 40962 REF START  = >a002\n"));
    EXPECT_EQ(linker->ResolveSymbol("START"), 0xA000u);
    // Defining the same value again says nothing; a value of 0 defines nothing.
    err.str("");
    linker->DefineSymbol("START", 0xA000);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(linker->ResolveSymbol("ZERO"), 0u);
    linker->DefineSymbol("ZERO", 0x1234);
    EXPECT_EQ(linker->ResolveSymbol("ZERO"), 0x1234u);
}

TEST_F(LinkerTest, ChainThatCrossesBlocksIsFollowedToItsEnd) {
    Build("EA");
    // A use at >2000 (absolute code) is chained from the $CODE use at >A002.
    Load("00004USER    B1111B2000F\n92000B0000F\n30002VSBW  F\n:\n");
    EXPECT_EQ(Word(0xA002), 0x210Cu);
    EXPECT_EQ(Word(0x2000), 0x210Cu);
    EXPECT_FALSE(Logged("Erreur"));
}

TEST_F(LinkerTest, AbsoluteHeadOfZeroIsAnEmptyChain) {
    // A block at address 0, as a definition file may give one, holding a word there;
    // the module keeps that word so that the next one is placed after it.
    Build("", "MEMORY\nBEGIN\nLOW >0000 >0100\nEND\n");
    // PAD and SOFT are declared REF and SREF but no code word uses them.
    Load("00002ABS     F\n90000B1234F\n40000PAD   Y0000SOFT  40000NOSUCHF\n:\n");
    EXPECT_EQ(Word(0x0000), 0x1234u);
    // The undefined one is still reported: it is the resolution that fails.
    EXPECT_TRUE(Logged("Erreur : Symbole NOSUCH non definit\n"));
    EXPECT_FALSE(Logged("Erreur ecriture"));
    // A head of 0 relative to a segment is that segment's first word, a real use.
    Load("00002REL     B0000F\n30000PAD   F\n:\n");
    EXPECT_EQ(Word(0x0002), 0x8300u);
}

TEST_F(LinkerTest, DamagedChainsEndWithAMessage) {
    Build("EA");
    // An element that points at itself, once it holds the value, would loop for ever.
    Load("00002LOOP    BA000F\n6A000SELF  4A000SELF  F\n:\n");
    EXPECT_TRUE(Logged("Erreur : chaine de references bouclee en >a000\n"));
    EXPECT_EQ(Word(0xA000), 0xA000u);
    // An element where there is no memory.
    err.str("");
    Load("00002OUT     B0100F\n30000VSBW  F\n:\n");
    EXPECT_TRUE(Logged("Erreur lecture en >0100"));
    EXPECT_EQ(Word(0xA002), 0x210Cu);
}

TEST_F(LinkerTest, DataBeyondTheirBlock) {
    Build("GPL");
    Load("00000EDGE    F\n97FFEB1111B2222b33F\n:\n");
    EXPECT_TRUE(Logged("Erreur ecriture en >8000 en dehors de >6000->7fff\n"));
    EXPECT_EQ(Image(0), (Bytes{0x11, 0x11}));
    // The data that run on are kept in the block that holds them.
    EXPECT_EQ(Image(1), (Bytes{0x22, 0x22, 0x33, 0x00}));

    err.str("");
    Load("00000NOWHERE F\n90000B1234F\n:\n");
    EXPECT_TRUE(Logged("Erreur adresse, pas de memoire en >0000\n"));
    for (int slot = 2; slot < CMemory::kSlots; ++slot) EXPECT_FALSE(memory.Block(slot).HasData());
}

TEST_F(LinkerTest, ARunOfStoresOutsideEveryBlockIsReportedOnce) {
    Build("GPL");
    // 2K words where no block is, then a load address inside one and a run past its end,
    // then another run outside.
    Load("00000NOWHERE F\n90000R12340800B5678F\n97FFEB1111B2222F\n90000R43210100F\n:\n");
    const std::string log = err.str();
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Erreur ecriture en >0000 en dehors de"), 2u) << log;
    EXPECT_EQ(count("Erreur ecriture en >8000 en dehors de >6000->7fff\n"), 1u) << log;
    EXPECT_EQ(count("Erreur ecriture"), 3u) << log;
    EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 10) << log;
    EXPECT_EQ(Image(1), (Bytes{0x22, 0x22}));
}

TEST_F(LinkerTest, RepeatedWordsAndTagsWithoutMeaning) {
    Build("EA");
    Load("00000SKIP    F\n"
         "9A000R12340003 1FFFF 2FFFF 7FFFF 8FFFF DFFFF EFFFFFFFF GFFFFNAME  HFFFFNAME  "
         "INAME    JFFFFNAME  FFFF KFFFFNAME  QFFFFFFFF UFFFFNAME  bEEF\n:\n");
    EXPECT_EQ(Image(0), (Bytes{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0xEE, 0x00}));
}

TEST_F(LinkerTest, SegmentRulesChooseTheBlock) {
    Build("", "MEMORY\nBEGIN\nLOW >2000 >100\nHIGH >A000 >100\nEND\n"
              "SEGMENT\nBEGIN\n$DATA HIGH\n$CODE LOW *\nEND\n"
              "SYMBOL\nBEGIN\nENTRY >2010\nEND\n");
    Load("00080FIRST   M0004$DATA 0000F\nB0000F\n30000ENTRY F\n:\n");
    EXPECT_EQ(linker->Segment(0).base, 0x2000u);
    EXPECT_EQ(linker->Segment(1).base, 0xA000u);
    EXPECT_EQ(Word(0x2000), 0x2010u);  // symbols of the definition file are defined
    // No block has room for >100 bytes any more: the segment is not placed.
    Load("00100SECOND  F\n:\n");
    EXPECT_TRUE(Logged("Erreur : pas de place pour le segment SECOND (256 octets)\n"));
    EXPECT_EQ(linker->Segment(0).base, 0u);
    // A common beyond the segment table is refused.
    err.str("");
    Load("00000THIRD   M0002BAD   00FFF\n:\n");
    EXPECT_TRUE(Logged("Erreur : numero de segment commun 255 invalide\n"));
}

TEST_F(LinkerTest, PagedBlocksReceiveTheModulesPlacedInThem) {
    Build("DSR");
    // The first module fills page 0; the second is placed in page 1 at the same addresses.
    Load("02000PAGE0   B0000F\n:\n");
    Load("00004PAGE1   B1111A0002B0000F\n9401EB3333F\n30002VDPWA F\n:\n");
    EXPECT_TRUE(Logged("Segment PAGE1      Mem = >4000->4003 Page 1\n"));
    EXPECT_EQ(Image(0), (Bytes{0x00, 0x00}));
    // Relocated and absolute load addresses stay in the module's page, and so does its chain.
    Bytes page1 = Image(1);
    ASSERT_EQ(page1.size(), 0x20u);
    EXPECT_EQ(Bytes(page1.begin(), page1.begin() + 4), (Bytes{0x11, 0x11, 0x8C, 0x02}));
    EXPECT_EQ(Bytes(page1.end() - 2, page1.end()), (Bytes{0x33, 0x33}));
    EXPECT_FALSE(Logged("Erreur"));
}
