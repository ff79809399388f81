#include "kelvo/engine/RemoteOptions.h"

#include "kelvo/target/RemoteSystem.h"
#include "platform/UserPrompt.h"

#include <cstddef>

namespace {
// List positions of the Remote options page.  LPT4: has no standard address; the one
// that BIOSes give it most is used.
constexpr int kLptPorts[] = {0x378, 0x278, 0x3BC, 0x2BC};
constexpr int kHandshakeInLines[] = {0x01, 0x04, 0x08, 0x02};        // Strobe*, Init, SelectIn*, AutoLF*
constexpr int kHandshakeOutLines[] = {0x40, 0x10, 0x80, 0x20, 0x08};  // Ack, Select, Busy*, PaperOut, Error

template <std::size_t N>
int Pick(const int (&table)[N], int index, int fallback) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : fallback;
}

// Long enough for the hook to answer a state frame, short enough not to hang the sheet.
constexpr int kTestTimeout = 100;
}  // namespace

void GiveLinkLines(CPioLink& link, const COptions& settings) {
    link.m_contact = settings.m_contact;
    link.m_port = Pick(kLptPorts, settings.m_pcPort, 0x378);
    link.m_hsInLine = Pick(kHandshakeInLines, settings.m_handshakeIn, 0x01);
    link.m_hsOutLine = Pick(kHandshakeOutLines, settings.m_handshakeOut, 0x80);
}

int TestRemoteLink(CRemoteSystem& remote, COptions& page) {
    CPioLink& link = remote.Link();
    GiveLinkLines(link, page);
    link.m_timeout = kTestTimeout;
    int worked = 0;
    // A link that does not open has said why.
    if (link.Open(1)) {
        worked = remote.ReadMonitorState(1);
        if (worked) {
            page.m_hookLocation = static_cast<std::uint16_t>(remote.HookLocation());
            page.m_hookWorkspace = remote.m_hookWorkspace;
            plat::Prompt().Tell("It worked!");
        } else {
            // The one word on a console that did not answer.
            link.NoteStopTold();
            plat::Prompt().Tell("Operation failed");
        }
    }
    link.m_timeout = page.m_timeout;
    return worked;
}

int MoveRemoteHook(CRemoteSystem& remote, const COptions& page) {
    if (remote.MoveHook(page.m_hookLocation, page.m_hookWorkspace)) return 1;
    remote.Link().NoteStopTold();
    plat::Prompt().Tell("Operation failed");
    return 0;
}
