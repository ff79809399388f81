#pragma once
// Targets a writer must refuse and leave as they were: a file and a FIFO whose mode lets
// nobody write (the writers honour that for root too), and a folder. Shared by the tests
// of every writer of user files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace test_targets {

enum class Unwritable { file, pipe, folder };

inline constexpr std::filesystem::perms kReadOnly =
    std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// Makes the target at `path`; a file holds `contents`.
inline void MakeUnwritable(const std::filesystem::path& path, Unwritable kind,
                           std::string_view contents = "old contents") {
    switch (kind) {
    case Unwritable::file:
        {
            std::ofstream out(path, std::ios::binary);
            out << contents;
            ASSERT_TRUE(out.good()) << path;
        }
        std::filesystem::permissions(path, kReadOnly);
        break;
    case Unwritable::pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0444), 0) << path; break;
    case Unwritable::folder: std::filesystem::create_directories(path); break;
    }
}

// The target is as MakeUnwritable left it.
inline void ExpectAsItWas(const std::filesystem::path& path, Unwritable kind,
                          std::string_view contents = "old contents") {
    switch (kind) {
    case Unwritable::file:
        {
            std::ifstream in(path, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(now, contents) << path;
            EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, kReadOnly) << path;
        }
        break;
    case Unwritable::pipe: EXPECT_TRUE(std::filesystem::is_fifo(path)) << path; break;
    case Unwritable::folder: EXPECT_TRUE(std::filesystem::is_directory(path)) << path; break;
    }
}

// For its scope the process acts as an ordinary user (nobody's ids) when it runs as root,
// so that the kernel asks folder and file permissions as it would for anyone else: root
// may create files in a folder that is not writable.  Root stays the saved id and comes
// back at the end.  Without root nothing changes.
class AsOrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;
    AsOrdinaryUser() {
        if (::geteuid() != 0) return;
        m_group = ::setresgid(kNobody, kNobody, 0) == 0;
        m_user = m_group && ::setresuid(kNobody, kNobody, 0) == 0;
        EXPECT_TRUE(m_user) << "cannot act as an ordinary user";
    }
    ~AsOrdinaryUser() {
        if (m_user) {
            EXPECT_EQ(::setresuid(0, 0, 0), 0);
        }
        if (m_group) {
            EXPECT_EQ(::setresgid(0, 0, 0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool m_group = false, m_user = false;
};

// Whether the ordinary user may pass through every folder down to `folder` and into it.
// Without root the user is the one running, who reaches it.
inline bool OrdinaryUserReaches(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return true;
    AsOrdinaryUser user;
    return ::access(folder.c_str(), X_OK) == 0;
}

}  // namespace test_targets
