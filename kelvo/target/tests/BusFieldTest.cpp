// Device fields the bus keeps decisions about count their changes, and only changes.
#include "kelvo/target/BusField.h"

#include <gtest/gtest.h>

#include "kelvo/target/Chip.h"

namespace {

TEST(BusField, EveryChangeMovesTheCountAndNothingElseDoes) {
    CBusField<std::uint32_t> bits = 0x0F;
    CChip chip;
    // The rows run in order on the same field, so each depends on the value the one before left.
    // Or-ing in 0x01 changes nothing while the field holds 0x0F, but the same operation counts
    // once 0x10 has cleared that bit.
    const struct {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the field and the chip
        // come in as arguments.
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
        // The count is shared by all counted fields, so each row compares it with a fresh reading
        // instead of a fixed number. By how much it moves is not checked.
        const std::uint64_t before = CBusChanges::Count();
        c.apply(bits, chip);
        EXPECT_EQ(CBusChanges::Count() != before, c.moves) << c.what;
    }
    // The value went 0x0F, 0x10, 0x11, 0x01, 0x02, which shows that the operators also store the
    // right result.
    EXPECT_EQ(bits, 0x02u);
}

// The device count-down's count moves with every counted field; a field counted for it
// alone leaves the bus's count (and so the fast path's settling) alone.
TEST(BusField, DeviceFieldsMoveOnlyTheDeviceCount) {
    CBusField<int> bus = 0;
    CDeviceField<int> device = 0;
    // Order matters here too: the device field goes from 0 to 1, is given 1 again without a
    // change, then toggles back to 0.
    const struct {
        const char* what;
        void (*apply)(CBusField<int>&, CDeviceField<int>&);
        bool busMoves, deviceMoves;
    } cases[] = {
        {"bus field", [](CBusField<int>& b, CDeviceField<int>&) { b = 1; }, true, true},
        {"device field", [](CBusField<int>&, CDeviceField<int>& d) { d = 1; }, false, true},
        {"device field, same value", [](CBusField<int>&, CDeviceField<int>& d) { d = 1; }, false, false},
        {"device field toggled", [](CBusField<int>&, CDeviceField<int>& d) { d ^= 1; }, false, true},
    };
    for (const auto& c : cases) {
        // Both counts are read before the write, so one write is judged against each of them.
        const std::uint64_t bus0 = CBusChanges::Count(), device0 = CDeviceChanges::Count();
        c.apply(bus, device);
        EXPECT_EQ(CBusChanges::Count() != bus0, c.busMoves) << c.what;
        EXPECT_EQ(CDeviceChanges::Count() != device0, c.deviceMoves) << c.what;
    }
}

}  // namespace
