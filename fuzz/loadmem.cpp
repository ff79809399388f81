// "Load memory..." over a chain of files: up to three files, each named after the one
// before as the command names them, loaded into the simulation with the format, memory
// and "Next file:" choice the first two bytes give.  Then for each file two bytes of its
// length and its bytes; for the binary format the address and size fields come first.
#include "fuzz/FuzzMachine.h"
#include "kelvo/engine/LoadMemory.h"
#include "kelvo/engine/MemoryFiles.h"

#include <fstream>

namespace {

fuzz::Machine& M() {
    static fuzz::Machine machine("loadmem");
    return machine;
}

// The chain's names: the command adds "1" to the first ".gk" file's name, and counts up
// the last letter before the extension of every other.
std::vector<std::string> Names(int format) {
    std::vector<std::string> names{format == fmtGk ? "GAME.gk" : "PROG1.bin"};
    for (int i = 1; i < 3; ++i) names.push_back(NextFileName(names.back(), format == fmtGk && i == 1));
    return names;
}

void Add(fuzz::Bytes& seed, const ByteString& file) {
    seed.push_back(static_cast<std::uint8_t>(file.size() >> 8));
    seed.push_back(static_cast<std::uint8_t>(file.size()));
    seed.insert(seed.end(), file.begin(), file.end());
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    // An EA5 program in three files (the flag of the last one says no more), a GramKracker
    // pair, a .fb6 file with its device record, and a binary file at >A000.
    for (int format : {fmtEa5, fmtGk, fmtFb6}) {
        Bytes seed{static_cast<std::uint8_t>(format), 0};
        const int files = format == fmtFb6 ? 1 : format == fmtGk ? 2 : 3;
        for (int i = 0; i < files; ++i) {
            ByteString file;
            const int flag = i + 1 < files ? (format == fmtGk ? 0xFF00 : -1) : 0;
            const MemFileHeader h{flag, 32, format == fmtGk ? 0x6000 + 32 * i : 0xA000 + 32 * i};
            AppendHeader(file, h);
            for (int b = 0; b < 32; ++b) file.push_back(static_cast<std::uint8_t>(b + i));
            if (format == fmtFb6) AppendFb6Trailer(file, 32, "MEM32K", -1);
            Add(seed, file);
        }
        seeds.push_back(seed);
    }
    Bytes binary{fmtBin, 0, 0xA0, 0x00, 0x00, 0x10};
    Add(binary, ByteString(16, 0x5A));
    seeds.push_back(binary);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzz::Machine& m = M();
    const int format = data[0] & 3;
    const int memory = (data[1] & 3) % 3;
    const int nextFile = (data[1] >> 2) % 3;
    std::size_t at = 2;
    std::string address, length;
    if (format == fmtBin) {
        if (size < at + 4) return 0;
        char b[8];
        std::snprintf(b, sizeof b, "%04X", data[at] << 8 | data[at + 1]);
        address = b;
        std::snprintf(b, sizeof b, "%04X", data[at + 2] << 8 | data[at + 3]);
        length = b;
        at += 4;
    }
    const std::vector<std::string> names = Names(format);
    for (const std::string& name : names) std::filesystem::remove(m.folder / name);
    for (const std::string& name : names) {
        if (at + 2 > size) break;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(data[at] << 8 | data[at + 1]), size - at - 2);
        at += 2;
        std::ofstream out(m.folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(n));
        at += n;
    }
    m.Answers({});
    int shown = 0;
    CLoadMemory command(*m.app, nullptr);
    command.Run([&](CLoadDlgModel& dlg) {
        // The dialog again ("Ask"): OK with what it probed, twice at most.
        if (shown++ > 0) return shown <= 3;
        dlg.m_path = names[0];
        dlg.SetFormat(format);
        dlg.SetMemory(memory);
        dlg.m_system = 0;
        dlg.m_nextFile = nextFile;
        if (format == fmtBin) {
            dlg.m_addressText = address;
            dlg.m_sizeText = length;
        }
        return true;
    });
    return 0;
}
