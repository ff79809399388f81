#pragma once
// The emulator contact of the remote link: the two messages that an emulator answers
// for Kelvo, 0x9900 (query the console's link lines) and 0x9901 (set the lines that the
// PC drives), carried over a local stream socket whose name stands for the window
// "Kelvo calling".  EmulatorChannel is Kelvo's end; EmulatorTestPeer is a small
// console end for tests that keeps the link's byte handshake.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

constexpr unsigned kMsgLinkQuery = 0x9900;
constexpr unsigned kMsgLinkSet = 0x9901;

// Socket of "Kelvo calling": $XDG_RUNTIME_DIR (else /tmp) + "/Kelvo calling".
std::string EmulatorPeerPath();

class EmulatorChannel {
public:
    explicit EmulatorChannel(std::string path = {});
    ~EmulatorChannel();
    EmulatorChannel(const EmulatorChannel&) = delete;
    EmulatorChannel& operator=(const EmulatorChannel&) = delete;

    void SetPath(const std::string& path);
    const std::string& Path() const { return m_path; }
    // Connects when not connected; true while a peer listens.
    bool Find();
    // A message that waits for its answer: the answer, or -1 when none came within
    // timeoutMs (or there is no peer, or it took no frame within that time).
    long Send(unsigned message, long wParam, long lParam, int timeoutMs = 200);
    // A message that is only delivered; false when there is no peer, or when it did not
    // take the frame within a short time (the frame then goes out before the next one).
    bool Post(unsigned message, long wParam, long lParam);
    void Close();

private:
    bool Write(const std::uint8_t* data, std::size_t n, int timeoutMs);

    std::string m_path;
    int m_fd = -1;
    std::vector<std::uint8_t> m_unsent;  // the rest of frames the peer has not taken yet
    std::uint32_t m_sequence = 0;
};

class EmulatorTestPeer {
public:
    explicit EmulatorTestPeer(std::string path);
    ~EmulatorTestPeer();
    EmulatorTestPeer(const EmulatorTestPeer&) = delete;
    EmulatorTestPeer& operator=(const EmulatorTestPeer&) = delete;

    bool Start();
    void Stop();

    // Bytes that the console end sends, one per PC receive.
    void QueueReply(std::uint8_t byte);
    // Bytes taken from the PC so far.
    std::vector<std::uint8_t> Received();
    // Messages seen (message, wParam, lParam), for checking the wire.
    struct Message {
        unsigned message;
        long wParam, lParam;
    };
    std::vector<Message> Messages();
    // A silent peer takes posts but never answers a query.
    void SetSilent(bool silent) { m_silent = silent; }

private:
    void Serve();
    long Handle(unsigned message, long wParam, long lParam);
    void Advance();

    std::string m_path;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::mutex m_mutex;

    // The console's lines.
    int m_hsIn = 0;        // driven by the PC
    int m_pcData = 0;      // the byte the PC put on the lines
    int m_hsOut = 1;       // driven by the console
    int m_driving = 0;     // the console drives the data lines
    int m_consoleData = 0;
    enum State { idle, receiving, sending } m_state = idle;
    std::deque<std::uint8_t> m_replies;
    std::vector<std::uint8_t> m_received;
    std::vector<Message> m_messages;
};

}  // namespace plat
