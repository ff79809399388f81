/*
 * Checks that CSlot holds back blanks until text follows them, and how it behaves with no open
 * target.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "toolchain/morsk/Slot.h"

namespace morsk {
namespace {

TEST(Slot, TrailingBlanksNeverReachTheStream) {
    std::ostringstream out;
    CSlot slot;
    slot.OpenStream(out);
    slot.Write("ab   \n  c d  ");
    // These two blanks and the two pending from the first call vanish at the newline; the one
    // before "e" stays.
    slot.Write("  \n\n e");
    slot.Write("   ");
    slot.Close();
    EXPECT_EQ(out.str(), "ab\n  c d\n\n e");
}

TEST(Slot, AClosedSlotDropsWhatIsWritten) {
    CSlot slot;
    slot.Write("nothing");
    EXPECT_FALSE(slot.IsOpen());
    std::string cause;
    EXPECT_FALSE(slot.OpenFile("/nonexistent-dir/x.obj", cause));
    EXPECT_FALSE(cause.empty());
}

}  // namespace
}  // namespace morsk
