#pragma once
// The reading end of a FIFO that a program under test takes for one of its outputs.  It is
// opened before the program runs, since a writer that does not wait for a reader finds
// none otherwise, and a thread of its own drains it as the program writes, so that the
// program never waits for room in the pipe, however much it writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

namespace test_fifos {

class CFifoReader {
public:
    // Makes the FIFO at path when there is nothing there yet, and starts reading it.
    explicit CFifoReader(const std::filesystem::path& path) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) ::mkfifo(path.c_str(), 0600);
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0) m_thread = std::thread([this] { Drain(); });
    }
    ~CFifoReader() { Received(); }
    CFifoReader(const CFifoReader&) = delete;
    CFifoReader& operator=(const CFifoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Once the writer is done: stops reading after what is in the pipe and gives all it read.
    const std::string& Received() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return m_text;
    }

private:
    void Drain() {
        char buffer[4096];
        const timespec pause{0, 1000 * 1000};
        for (;;) {
            // Asked before the read: a read after the stop finds all the writer left.
            const bool last = m_stop;
            const ssize_t k = ::read(m_fd, buffer, sizeof buffer);
            if (k > 0) {
                m_text.append(buffer, static_cast<std::size_t>(k));
                continue;
            }
            if (last) return;
            // No writer yet, or none any more: read gives nothing at once.
            ::nanosleep(&pause, nullptr);
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::string m_text;
    std::thread m_thread;
};

}  // namespace test_fifos
