#include "platform/EmulatorPeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// A frame on the socket: sequence, kind (0 posted, 1 answer wanted), message, wParam,
// lParam, all 32-bit little-endian; an answer is sequence and value.
constexpr std::size_t kRequestSize = 20;
constexpr std::size_t kAnswerSize = 8;

// Bounds of the waits on a peer: a connection, a posted frame, and the frames queued
// behind a peer that stopped reading.
constexpr int kConnectTimeoutMs = 200;
constexpr int kPostTimeoutMs = 200;
constexpr std::size_t kMaxUnsent = 64 * kRequestSize;

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// Reads exactly n bytes within the deadline; false on end of stream, error or time-out.
bool ReadFull(int fd, std::uint8_t* data, std::size_t n, std::chrono::steady_clock::time_point deadline) {
    std::size_t got = 0;
    while (got < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left < 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t k = ::recv(fd, data + got, n - got, 0);
        if (k <= 0) return false;
        got += static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace

std::string EmulatorPeerPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string base = dir && *dir ? dir : "/tmp";
    return base + "/Kelvo calling";
}

// --- Kelvo's end ---------------------------------------------------------------------

EmulatorChannel::EmulatorChannel(std::string path) : m_path(path.empty() ? EmulatorPeerPath() : std::move(path)) {}

EmulatorChannel::~EmulatorChannel() { Close(); }

void EmulatorChannel::SetPath(const std::string& path) {
    if (path == m_path) return;
    Close();
    m_path = path.empty() ? EmulatorPeerPath() : path;
}

void EmulatorChannel::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_unsent.clear();
}

bool EmulatorChannel::Find() {
    if (m_fd >= 0) {
        // A peer that went away shows as a readable end of stream.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR))) return true;
        Close();
    }
    sockaddr_un address;
    if (!FillAddress(m_path, address)) return false;
    // Non-blocking throughout: a peer whose queue of connections is full, or that stops
    // reading, must not hold Kelvo; the link's waits try again and watch Escape meanwhile.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        bool connected = false;
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::poll(&p, 1, kConnectTimeoutMs) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (!connected) {
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    m_unsent.clear();
    return true;
}

bool EmulatorChannel::Write(const std::uint8_t* data, std::size_t n, int timeoutMs) {
    // Frames that did not go out whole stay queued in order, so that the stream keeps
    // its frame boundaries; a peer that lets the queue grow this long is taken as gone.
    if (m_unsent.size() + n > kMaxUnsent) {
        Close();
        return false;
    }
    m_unsent.insert(m_unsent.end(), data, data + n);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < m_unsent.size()) {
        const ssize_t k = ::send(m_fd, m_unsent.data() + sent, m_unsent.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            sent += static_cast<std::size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p{m_fd, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) >= 0) continue;
            m_unsent.erase(m_unsent.begin(), m_unsent.begin() + static_cast<std::ptrdiff_t>(sent));
            return false;
        }
        Close();
        return false;
    }
    m_unsent.clear();
    return true;
}

bool EmulatorChannel::Post(unsigned message, long wParam, long lParam) {
    if (!Find()) return false;
    std::uint8_t frame[kRequestSize];
    Put32(frame, ++m_sequence);
    Put32(frame + 4, 0);
    Put32(frame + 8, message);
    Put32(frame + 12, static_cast<std::uint32_t>(wParam));
    Put32(frame + 16, static_cast<std::uint32_t>(lParam));
    return Write(frame, sizeof frame, kPostTimeoutMs);
}

long EmulatorChannel::Send(unsigned message, long wParam, long lParam, int timeoutMs) {
    if (!Find()) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::uint32_t sequence = ++m_sequence;
    std::uint8_t frame[kRequestSize];
    Put32(frame, sequence);
    Put32(frame + 4, 1);
    Put32(frame + 8, message);
    Put32(frame + 12, static_cast<std::uint32_t>(wParam));
    Put32(frame + 16, static_cast<std::uint32_t>(lParam));
    if (!Write(frame, sizeof frame, timeoutMs)) return -1;
    for (;;) {
        std::uint8_t answer[kAnswerSize];
        if (!ReadFull(m_fd, answer, sizeof answer, deadline)) return -1;
        // Late answers to queries that already timed out are dropped.
        if (Get32(answer) == sequence) return static_cast<std::int32_t>(Get32(answer + 4));
    }
}

// --- the test peer -----------------------------------------------------------------

EmulatorTestPeer::EmulatorTestPeer(std::string path) : m_path(std::move(path)) {}

EmulatorTestPeer::~EmulatorTestPeer() { Stop(); }

bool EmulatorTestPeer::Start() {
    sockaddr_un address;
    if (!FillAddress(m_path, address)) return false;
    ::unlink(m_path.c_str());
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 2) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void EmulatorTestPeer::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    m_listen = -1;
}

void EmulatorTestPeer::QueueReply(std::uint8_t byte) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.push_back(byte);
}

std::vector<std::uint8_t> EmulatorTestPeer::Received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<EmulatorTestPeer::Message> EmulatorTestPeer::Messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

void EmulatorTestPeer::Serve() {
    int client = -1;
    std::vector<std::uint8_t> pending;
    while (!m_stop) {
        pollfd p{client >= 0 ? client : m_listen, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0) continue;
        if (client < 0) {
            client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            pending.clear();
            continue;
        }
        std::uint8_t buffer[256];
        const ssize_t k = ::recv(client, buffer, sizeof buffer, 0);
        if (k <= 0) {
            ::close(client);
            client = -1;
            continue;
        }
        pending.insert(pending.end(), buffer, buffer + k);
        while (pending.size() >= kRequestSize) {
            const std::uint8_t* f = pending.data();
            const std::uint32_t sequence = Get32(f);
            const bool wantsAnswer = Get32(f + 4) != 0;
            const long answer = Handle(Get32(f + 8), static_cast<std::int32_t>(Get32(f + 12)),
                                       static_cast<std::int32_t>(Get32(f + 16)));
            pending.erase(pending.begin(), pending.begin() + kRequestSize);
            if (wantsAnswer && !m_silent) {
                std::uint8_t reply[kAnswerSize];
                Put32(reply, sequence);
                Put32(reply + 4, static_cast<std::uint32_t>(answer));
                ::send(client, reply, sizeof reply, MSG_NOSIGNAL);
            }
        }
    }
    if (client >= 0) ::close(client);
}

long EmulatorTestPeer::Handle(unsigned message, long wParam, long lParam) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back({message, wParam, lParam});
    if (message == kMsgLinkSet) {
        if (wParam == 0xFFFF) m_pcData = static_cast<int>(lParam & 0xFF);
        else if (wParam == 4 && lParam == -1) m_hsIn = 1;
        else if (wParam == 0 && lParam == -1) m_hsIn = 0;
        Advance();
        return 0;
    }
    if (message != kMsgLinkQuery) return -1;
    const long lines = (m_driving ? m_consoleData : 0) | (m_hsOut ? 0x400 : 0);
    Advance();
    return lines;
}

// The console end of the byte handshake: it takes a byte when the PC announces one and,
// once it has taken it, sends the queued replies one per PC receive.  One step per
// message, and a query is answered before the step, so that every level the console
// drives is seen by at least one query of the PC.
void EmulatorTestPeer::Advance() {
    switch (m_state) {
    case idle:
        if (!m_replies.empty() && m_hsIn == 0 && !m_received.empty()) {
            m_consoleData = m_replies.front();
            m_driving = 1;
            m_hsOut = 0;
            m_state = sending;
        } else if (m_hsIn == 1) {
            m_driving = 0;
            m_hsOut = 0;
            m_state = receiving;
        }
        break;
    case receiving:
        if (m_hsIn == 0) {
            m_received.push_back(static_cast<std::uint8_t>(m_pcData));
            m_hsOut = 1;
            m_state = idle;
        }
        break;
    case sending:
        if (m_hsIn == 1) {
            m_replies.pop_front();
            m_driving = 0;
            m_hsOut = 1;
            m_state = idle;
        }
        break;
    }
}

}  // namespace plat
