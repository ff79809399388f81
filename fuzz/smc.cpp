// A ".smc" SmartMedia card file in the USB-SM card's slot, driven through the chip's
// register window as a TI-99/4A program would: commands, address and data bytes, reads
// and the time between.  The input: two bytes of the card file's length, the card file,
// then two bytes per step (what, value).
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/SmartMediaChip.h"
#include "platform/UserPrompt.h"

#include <fstream>
#include <iterator>

namespace {

constexpr int kData = 0x4FF0, kAddress = 0x4FF2, kCommand = 0x4FF4;

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzz::Scratch() / "smc";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

void Init(CSmartMediaChip& sm) {
    sm.SetFolder(Folder());
    sm.Init(0, "SmartMedia", 0x2000, 2, "", 0, CChip::none, "", 0, CChip::none);
}

// A card file as the chip creates it: header, erased pages.
fuzz::Bytes Created(std::int64_t size) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    prompt.Queue(plat::PromptAnswer::Yes);
    const std::filesystem::path path = Folder() / "New.smc";
    std::filesystem::remove(path);
    {
        CSmartMediaChip sm;
        Init(sm);
        sm.OpenImage("New.smc", size);
    }
    std::ifstream in(path, std::ios::binary);
    return fuzz::Bytes(std::istreambuf_iterator<char>(in), {});
}

enum Step { sCommand, sAddress, sData, sRead, sTick, sRefused };

void Add(fuzz::Bytes& seed, Step what, int value) {
    seed.push_back(static_cast<std::uint8_t>(what));
    seed.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    for (const bool header : {true, false}) {
        Bytes card = Created(64 * 528);
        if (!header) card.erase(card.begin(), card.begin() + 16);
        Bytes seed{static_cast<std::uint8_t>(card.size() >> 8), static_cast<std::uint8_t>(card.size())};
        seed.insert(seed.end(), card.begin(), card.end());
        // ID, program three bytes at page 3, read them back with the status, erase a block.
        for (int v : {0x90}) Add(seed, sCommand, v);
        Add(seed, sAddress, 0);
        for (int i = 0; i < 5; ++i) Add(seed, sRead, 0);
        Add(seed, sCommand, 0x80);
        for (int v : {0, 3, 0}) Add(seed, sAddress, v);
        for (int v : {0x12, 0x34, 0x56}) Add(seed, sData, v);
        Add(seed, sCommand, 0x10);
        Add(seed, sCommand, 0x70);
        Add(seed, sRead, 0);
        Add(seed, sTick, 0xFF);
        Add(seed, sCommand, 0x00);
        for (int v : {0, 3, 0}) Add(seed, sAddress, v);
        for (int i = 0; i < 4; ++i) Add(seed, sRead, 0);
        Add(seed, sCommand, 0x50);
        for (int v : {0, 3, 0}) Add(seed, sAddress, v);
        for (int i = 0; i < 20; ++i) Add(seed, sRead, 0);
        Add(seed, sCommand, 0x60);
        for (int v : {0x20, 0}) Add(seed, sAddress, v);
        Add(seed, sCommand, 0xD0);
        Add(seed, sCommand, 0x71);
        Add(seed, sRead, 0);
        Add(seed, sTick, 0xFF);
        Add(seed, sCommand, 0xFF);
        seeds.push_back(seed);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(data[0] << 8 | data[1]), size - 2);
    const std::filesystem::path path = Folder() / "Card.smc";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(length));
    }
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CSmartMediaChip sm;
    Init(sm);
    // An empty file with no size given is refused with its message: no card then.
    sm.OpenImage("Card.smc", -1);
    const std::uintmax_t before = std::filesystem::file_size(path);
    for (std::size_t i = 2 + length; i + 1 < size; i += 2) {
        const int value = data[i + 1];
        std::uint16_t read = 0;
        switch (data[i] % 6) {
        case sCommand: sm.WritePort(kCommand, static_cast<std::uint16_t>(value << 8), nullptr); break;
        case sAddress: sm.WritePort(kAddress, static_cast<std::uint16_t>(value << 8), nullptr); break;
        case sData: sm.WritePort(kData, static_cast<std::uint16_t>(value << 8), nullptr); break;
        case sRead: sm.ReadPort(kData, read, nullptr); break;
        case sTick: sm.Tick(0, static_cast<std::int64_t>(value) * 20000); break;
        default:
            sm.WritePort(0x4FF6, static_cast<std::uint16_t>(value << 8), nullptr);
            sm.ReadPort(0x4FF0 | (value & 0xE), read, nullptr);
            break;
        }
    }
    // The card's operations change its pages, never its length.
    fuzz::Check(std::filesystem::file_size(path) == before, "the card file changed its length");
    return 0;
}
