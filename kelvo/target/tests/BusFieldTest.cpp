// Device fields the bus keeps decisions about count their changes, and only changes.
#include "kelvo/target/BusField.h"

#include <gtest/gtest.h>

#include "kelvo/target/Chip.h"

namespace {

TEST(BusField, EveryChangeMovesTheCountAndNothingElseDoes) {
    CBusField<std::uint32_t> bits = 0x0F;
    CChip chip;
    const struct {
        const char* what;
        void (*apply)(CBusField<std::uint32_t>&, CChip&);
        bool moves;
    } cases[] = {
        {"read", [](CBusField<std::uint32_t>& b, CChip&) { volatile std::uint32_t v = b; (void)v; }, false},
        {"same value", [](CBusField<std::uint32_t>& b, CChip&) { b = 0x0F; }, false},
        {"or with bits already set", [](CBusField<std::uint32_t>& b, CChip&) { b |= 0x01u; }, false},
        {"new value", [](CBusField<std::uint32_t>& b, CChip&) { b = 0x10; }, true},
        {"or", [](CBusField<std::uint32_t>& b, CChip&) { b |= 0x01u; }, true},
        {"and", [](CBusField<std::uint32_t>& b, CChip&) { b &= ~0x10u; }, true},
        {"increment", [](CBusField<std::uint32_t>& b, CChip&) { ++b; }, true},
        {"image type", [](CBusField<std::uint32_t>&, CChip& c) { c.m_type = CChip::ram; }, true},
        {"image storage", [](CBusField<std::uint32_t>&, CChip& c) { c.SetLength(0x100); }, true},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = CBusChanges::Count();
        c.apply(bits, chip);
        EXPECT_EQ(CBusChanges::Count() != before, c.moves) << c.what;
    }
    EXPECT_EQ(bits, 0x02u);
}

}  // namespace
