// Sporwyn's import: what the TI-99/4A sends comes from the input, in the mode and with the
// record settings that the first bytes pick, into a PC file of a folder of its own.
#include "fuzz/FuzzSupport.h"
#include "TiPeer.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/ParportSim.h"
#include "portutils/transfer/Transfer.h"

std::vector<fuzz::Bytes> fuzz::Seeds() {
    using portio::TransferMode;
    std::vector<Bytes> seeds;
    const Bytes file = {0, 0, 5, 'h', 'e', 'l', 'l', 'o'};
    for (int mode : {portio::FileDump, portio::DiskDump, portio::Program}) {
        Bytes seed{static_cast<std::uint8_t>(mode), 0, 80};
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(seed);
    }
    seeds.push_back({portio::IntVar, 0, 80, 3, 'a', 'b', 'c', 2, 'd', 'e'});
    seeds.push_back({portio::DisVar, 1, 80, 'l', 'i', 'n', 'e', 13, 'x', 13});
    seeds.push_back({portio::DisFix, 5, 4, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    seeds.push_back({portio::DiskDump | 0x80, 0, 80, 0, 1, 0, 0xE5, 0xE5});  // with the track format
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const char* const kSeparators[] = {"", "13", "10", "0", "9", "CR+LF", "300", "abc"};
    portio::CTransferSettings set;
    set.m_mode = (data[0] & 0x7F) % 7;
    set.m_trackFormat = (data[0] & 0x80) != 0;
    set.m_separator = kSeparators[data[1] % 8];
    set.m_appendCr = data[1] & 0x08;
    set.m_appendLf = data[1] & 0x10;
    set.m_stripNull = data[1] & 0x20;
    set.m_strip0to31 = data[1] & 0x40;
    set.m_strip128to255 = data[1] & 0x80;
    set.m_recLen = data[2];
    set.m_timeout = 1;
    set.m_file = (fuzz::Scratch() / "import.dat").string();

    plat::SimulatedParport port;
    port.logging = false;
    plat::FakeClock clock;
    CTiPeer peer;
    port.SetPeer(&peer);
    peer.Give(fuzz::Bytes(data + 3, data + size));
    portio::ProbeEcr(port);
    portio::CTransfer transfer(port, clock, set);
    transfer.SetIdle([&clock] { clock.AdvanceMs(1); });
    const fuzz::Bytes old = {'o', 'l', 'd'};
    plat::WriteFileAtomic(set.m_file, old);
    const std::string result = transfer.Import();
    // An import that brought nothing leaves the PC file as it was.
    if (transfer.BytesCounted() <= 0) {
        fuzz::Bytes now;
        fuzz::Check(plat::ReadWholeFile(set.m_file, now) && now == old, "a failed import lost the PC file");
    }
    return 0;
}
