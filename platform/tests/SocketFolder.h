#pragma once
// A short folder of a test's own for local sockets.  A socket's path has room for 107
// bytes, which a long temporary folder (TMPDIR) may leave too few of, so the folder is made
// in /tmp whatever TMPDIR says.  mkdtemp makes it for its owner alone (0700): no one else
// can put a socket or anything else where the test's goes.  It goes, with all in it, when
// the object does.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class SocketFolder {
public:
    SocketFolder() {
        std::string pattern = "/tmp/kp-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~SocketFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    SocketFolder(const SocketFolder&) = delete;
    SocketFolder& operator=(const SocketFolder&) = delete;

    // The folder, empty when it could not be made.
    const std::string& Path() const { return m_path; }
    // The path of a socket there; empty when there is no folder, which no socket takes.
    std::string Socket(const std::string& name = "peer") const { return m_path.empty() ? std::string() : m_path + "/" + name; }

private:
    std::string m_path;
};
