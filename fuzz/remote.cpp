// The remote link's replies: the console's answers to every kind of frame come from the
// input, as from a console that sends anything at all.  The first bytes pick the frames;
// the rest are the replies.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/PioLink.h"
#include "kelvo/target/RemoteSystem.h"
#include "platform/UserPrompt.h"

#include <deque>

namespace {

class ReplyLink : public CPioLink {
public:
    int Open(int) override { return 1; }
    int SendByte(int, int) override { return 1; }
    int ReceiveByte() override {
        if (m_replies.empty()) return -1;
        const int b = m_replies.front();
        m_replies.pop_front();
        return b;
    }
    std::deque<std::uint8_t> m_replies;
};

constexpr int kFrames = 14;

void Frame(CRemoteSystem& sys, int kind, int address) {
    CRemoteSystem::Bytes bytes;
    switch (kind) {
    case 0: sys.ReadBlock(bytes, 0, address, 64, 0, -1); break;
    case 1: sys.ReadBlock(bytes, 1, address & 0x3FFF, 64, 0, -1); break;
    case 2: sys.ReadBlock(bytes, 2, address, 64, 0, 0x9800); break;
    case 3: sys.ReadWord(address, 0); break;
    case 4: sys.ReadByte(address, 0); break;
    case 5: sys.CruRead(0x1100, 8); break;
    case 6: sys.CruTest(0x1100); break;
    case 7: sys.ReadMonitorState(1); break;
    case 8: sys.ReadGromAddress(0x9800); break;
    case 9: sys.GetAmsPage(address, 0); break;
    case 10: {
        CBp* stopped = nullptr;
        sys.Step(&stopped);
        break;
    }
    case 11: sys.SetBreakWord(address); break;
    case 12: sys.ProgramWord(address); break;
    default: sys.WriteBlock(CRemoteSystem::Bytes(8, 0x55), 0, address, 8, 0, -1); break;
    }
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    // Two frames a seed, with answers that look like a console's: words of memory, a
    // state word, registers.
    for (int kind = 0; kind < kFrames; ++kind) {
        Bytes seed{2, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>((kind + 7) % kFrames), 0xA0, 0x00};
        for (int i = 0; i < 80; ++i) seed.push_back(static_cast<std::uint8_t>(i * 7));
        seeds.push_back(seed);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    ReplyLink link;
    const std::size_t frames = 1 + data[0] % 8;
    const std::size_t head = 1 + frames + 2;
    if (size < head) return 0;
    link.m_replies.assign(data + head, data + size);
    CRemoteSystem sys;
    sys.SetLink(&link);
    sys.m_hookWorkspace = 0xA180;
    const int address = data[1 + frames] << 8 | data[2 + frames];
    for (std::size_t i = 0; i < frames; ++i) Frame(sys, data[1 + i] % kFrames, address);
    return 0;
}
