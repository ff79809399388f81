// Workspace records of the memory, cartridge, GramKarte and p-code cards: each is
// written, read back, skipped without being applied, and ignored when cut short.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/RamdiskCard.h"
#include "platform/Archive.h"

namespace {

// Checks the archive records of six card types with one table-driven test. A table row builds a
// card, changes it, and states what must be found after the record is read. The test writes the
// changed card followed by a marker word, then reads the record into fresh cards, once without and
// once with applying it, and finally from data one byte too short. A fresh card must show the
// changes only in the applied case.
constexpr std::uint32_t kSentinel = 0xC0FFEE42;

struct RecordCase {
    const char* kind;
    std::function<std::unique_ptr<CCard>()> make;
    std::function<void(CCard&)> change;               // fields that the record carries, and some it does not
    std::function<void(const CCard&, bool)> expect;   // changed: the record was applied
    std::size_t extraBytes;                           // after the CCard record
};

template <class T>
std::unique_ptr<CCard> Make(const char* name) {
    auto card = std::make_unique<T>();
    // The fourth argument, -1, is the switched-on state that the 32K row expects when its record
    // was not applied.
    card->Init(1, name, 0x1000, -1, "", 0x100, CChip::ram, "", 0x100, CChip::ram);
    return card;
}

// The casts to a derived card rely on the make function of the same row, so the functions of a row
// must all name the same class.
const RecordCase kCases[] = {
    {"32K", [] { return Make<CMem32kCard>("MEM32K"); },
     [](CCard& c) { c.m_switchedOn = 1; },
     [](const CCard& c, bool changed) { EXPECT_EQ(c.m_switchedOn, changed ? 1 : -1); }, 0},
    {"RAMdisk", [] { return Make<CRamdiskCard>("HRD"); },
     [](CCard& c) { c.m_accessTime = 150; },
     [](const CCard& c, bool changed) { EXPECT_EQ(c.m_accessTime, changed ? 150 : 70); }, 0},
    {"SAMS", [] { return Make<CAmsCard>("AMS"); },
     [](CCard& card) {
         auto& c = static_cast<CAmsCard&>(card);
         c.m_cardType = 0;
         c.m_link1 = 0;
         c.m_link2 = 1;
         c.m_slotType[3] = -1;
         c.m_slotIndex[5] = 9;
         // Changed although the record leaves it out: the fresh card must show 0 in both cases,
         // which would catch a register slipping into the record.
         c.m_mapper[1] = 7;
     },
     [](const CCard& card, bool changed) {
         auto& c = static_cast<const CAmsCard&>(card);
         EXPECT_EQ(c.m_cardType, changed ? 0 : 2);
         EXPECT_EQ(c.m_link1, changed ? 0 : 1);
         EXPECT_EQ(c.m_link2, changed ? 1 : 0);
         EXPECT_EQ(c.m_slotType[3], changed ? -1 : 0);
         EXPECT_EQ(c.m_slotIndex[5], changed ? 9 : 4);  // indexes are taken as stored
         EXPECT_EQ(c.m_mapper[1], 0);                   // mapper registers are not stored
     },
     140},
    {"cartridge", [] { return Make<CCartridgeCard>("CARTRIDGE"); },
     [](CCard& card) {
         auto& c = static_cast<CCartridgeCard&>(card);
         c.m_slot = 2;
         c.m_multiBase = 0;
         c.m_gromBase[0] = 0x9804;
         c.m_gromBase[2] = 0x983C;
         c.m_romBank[1] = 5;
     },
     [](const CCard& card, bool changed) {
         auto& c = static_cast<const CCartridgeCard&>(card);
         EXPECT_EQ(c.m_slot, changed ? 2 : 0);
         EXPECT_EQ(c.m_multiBase, changed ? 0 : 1);
         EXPECT_EQ(c.m_gromBase[0], changed ? 0x9804 : 0x9800);
         EXPECT_EQ(c.m_gromBase[1], 0x9808);
         EXPECT_EQ(c.m_gromBase[2], changed ? 0x983C : 0x9828);
         EXPECT_EQ(c.m_romBank[1], 0);
     },
     14},
    {"GramKarte", [] { return Make<CKarteCard>("GKARTE"); },
     [](CCard& card) {
         auto& c = static_cast<CKarteCard&>(card);
         c.m_gramBase = 0x9810;
         c.m_fixedPage = 3;
         c.m_gromAccessTime = 55;
     },
     [](const CCard& card, bool changed) {
         auto& c = static_cast<const CKarteCard&>(card);
         EXPECT_EQ(c.m_gramBase, changed ? 0x9810 : 0x9800);
         EXPECT_EQ(c.m_fixedPage, changed ? 3 : 1);
         EXPECT_EQ(c.m_gromAccessTime, changed ? 55 : 100);
     },
     12 + 6},
    {"p-code", [] { return Make<CPcodeCard>("PCODE"); },
     [](CCard& card) {
         auto& c = static_cast<CPcodeCard&>(card);
         c.m_gromAccessTime = 7;
         c.m_lastOffset = 0x1FFF;
     },
     [](const CCard& card, bool changed) {
         auto& c = static_cast<const CPcodeCard&>(card);
         EXPECT_EQ(c.m_gromAccessTime, changed ? 7 : 0);
         EXPECT_EQ(c.m_lastOffset, changed ? 0x1FFF : 0x17FF);
     },
     12},
};

std::size_t PlainRecordSize(const CCard& card) {
    CCard plain;
    // The record holds the name, so both cards need the same one; otherwise a longer name would
    // count as extra bytes.
    plain.m_name = card.m_name;
    plat::CArchive ar;
    plain.Serialize(ar, 1);
    return ar.Data().size();
}

TEST(CardRecords, WrittenReadBackSkippedAndCutShort) {
    for (const RecordCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        auto original = c.make();
        c.change(*original);
        plat::CArchive out;
        original->Serialize(out, 1);
        // Taken before the marker is added, because the size comparison and the cut below must
        // cover the record alone.
        const std::size_t recordSize = out.Data().size();
        out.WriteValue<std::uint32_t>(kSentinel);
        EXPECT_EQ(recordSize - PlainRecordSize(*original), c.extraBytes);

        for (int apply : {0, 1}) {
            auto copy = c.make();
            plat::CArchive in(out.Data());
            copy->Serialize(in, apply);
            // The marker is found only if the reader consumed exactly the record; skipping must
            // move on as far as applying does.
            EXPECT_EQ(in.ReadValue<std::uint32_t>(), kSentinel) << "apply " << apply;
            EXPECT_FALSE(in.Failed());
            c.expect(*copy, apply == 1);
        }

        auto cut = c.make();
        // Drops the marker and the last byte of the record. For SAMS the cut falls in the 140
        // bytes of its own, after a complete base part, and still none of the fields checked may
        // change; for the 32K card, with 0 extra bytes, it falls in the base part itself.
        std::vector<std::uint8_t> shortData(out.Data().begin(), out.Data().begin() + static_cast<std::ptrdiff_t>(recordSize - 1));
        plat::CArchive in(shortData);
        cut->Serialize(in, 1);
        EXPECT_TRUE(in.Failed());
        c.expect(*cut, false);
    }
}

}  // namespace
