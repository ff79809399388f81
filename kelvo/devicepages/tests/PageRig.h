#pragma once
// A simulated console and a recorded real one around the application object, for the
// page models.  Every CRU write of the simulation and every frame to the real console go
// into one log in the order they happen.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/UserPrompt.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CLogLink : public CRecordingLink {
public:
    explicit CLogLink(std::vector<std::string>& log) : m_log(log) {}
    int SendByte(int data, int handshake) override {
        if (m_log.empty() || m_log.back().rfind("remote", 0) != 0) m_log.push_back("remote");
        char b[4];
        std::snprintf(b, sizeof b, " %02X", data & 0xFF);
        m_log.back() += b;
        return CRecordingLink::SendByte(data, handshake);
    }

private:
    std::vector<std::string>& m_log;
};

// Sees every CRU write of the simulation and answers none of them.
class CCruRecorder : public CCard {
public:
    explicit CCruRecorder(std::vector<std::string>& log) : m_log(log) { m_cruBase = 0xFFFE; }
    int CruWrite(int cruAddress, int value, int bitCount, int side) override {
        char b[48];
        if (bitCount == 1) std::snprintf(b, sizeof b, "sim %s >%04X=%d", side ? "out" : "in", cruAddress, value & 1);
        else std::snprintf(b, sizeof b, "sim %s >%04X=%X/%d", side ? "out" : "in", cruAddress, value, bitCount);
        m_log.push_back(b);
        return 0;
    }

private:
    std::vector<std::string>& m_log;
};

struct PageRig {
    std::vector<std::string> log;
    TestMachine m;
    CRemoteSystem remote;
    CLogLink link{log};
    std::unique_ptr<CDebuggerApp> app;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};

    // slot: where the recorder goes, a slot whose card the test does not need.
    explicit PageRig(CSimulator::Slot recorderSlot = CSimulator::slotIde) {
        app = std::make_unique<CDebuggerApp>(m.S());
        app->InitInstance(m.folder.Path());
        remote.SetLink(&link);
        app->SetRemote(&remote);
        m.S().InstallDevice(recorderSlot, std::make_unique<CCruRecorder>(log));
        Select(1);
    }
    ~PageRig() { app->SetRemote(nullptr); }
    void Select(std::uint32_t systems) { app->m_system = systems; }
    CSimulator& S() { return m.S(); }
    // The log with each run of bytes to the real console cut into its frames, and emptied.
    std::vector<std::string> Take();
    std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const auto& a : prompt.asked) texts.push_back(a.text);
        prompt.asked.clear();
        return texts;
    }
};

// The frames of the hook's command set, as text: "S >1E02" set bit, "R" reset bit, "T"
// test bit, "write >8C02 F5", "write >5FE0 00 85 cru >1E00", "read >5BFE #2", "port
// write >9C02 12 34", "port read >9802 #2".
std::vector<std::string> Frames(const std::vector<std::uint8_t>& bytes);

inline std::vector<std::string> PageRig::Take() {
    std::vector<std::string> out;
    for (const std::string& e : log) {
        if (e.rfind("remote", 0) != 0) {
            out.push_back(e);
            continue;
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 7; i + 2 <= e.size(); i += 3)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(e.substr(i, 2), nullptr, 16)));
        for (const std::string& f : Frames(bytes)) out.push_back("remote " + f);
    }
    log.clear();
    return out;
}

inline std::vector<std::string> Frames(const std::vector<std::uint8_t>& b) {
    std::vector<std::string> out;
    std::size_t i = 0;
    auto word = [&](std::size_t at) { return at + 1 < b.size() ? (b[at] << 8 | b[at + 1]) : -1; };
    auto hex = [](int v, const char* f) {
        char t[16];
        std::snprintf(t, sizeof t, f, v);
        return std::string(t);
    };
    while (i + 1 < b.size()) {
        const int cmd = b[i + 1];
        i += 2;
        std::string f;
        int cru = -1;
        if (cmd == 0x06 || cmd == 0x0E) {
            cru = word(i);
            i += 2;
        }
        if (cmd == 0x10 || cmd == 0x12 || cmd == 0x14) {
            f = std::string(cmd == 0x12 ? "S" : cmd == 0x10 ? "R" : "T") + hex(word(i), " >%04X");
            i += 2;
        } else if (cmd == 0x02 || cmd == 0x06 || cmd == 0x04) {
            const int count = word(i), address = word(i + 2);
            i += 4;
            f = std::string(cmd == 0x04 ? "port read" : "read") + hex(address, " >%04X") + " #" + std::to_string(count);
        } else if (cmd == 0x0A || cmd == 0x0E || cmd == 0x0C) {
            const int count = word(i), address = word(i + 2);
            i += 4;
            f = std::string(cmd == 0x0C ? "port write" : "write") + hex(address, " >%04X");
            for (int k = 0; k < count && i < b.size(); ++k, ++i) f += hex(b[i], " %02X");
        } else {
            f = hex(cmd, "? %02X");
        }
        if (cru >= 0) f += hex(cru, " cru >%04X");
        out.push_back(f);
    }
    return out;
}
