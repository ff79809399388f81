#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <span>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    // A folder opens for reading on Linux and claims an impossible size; it is no file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.eof();
}

namespace {

// The file a name stands for: links of the last part are followed, as far as the kernel
// itself would follow them.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) break;
        std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

mode_t CreationMode() {
    // The mode a new file gets from open(): 0666 less the umask, which can only be read by
    // setting it.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// The temporary files that exist now, for a signal handler that removes them: plain
// pointers to names that stay put while they are here, set and cleared atomically so that
// the handler reads either a whole name or none.
constexpr int kPendingEntries = 64;
std::atomic<const char*> g_pending[kPendingEntries];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Every signal that ends a program unless it is handled and that may come from outside
// the program: from the terminal (Ctrl+C, Ctrl+\, a closed terminal), from kill, from a
// closed pipe, and from the limits a shell sets (ulimit -f and -t).
const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2};

int AddPending(const char* name) {
    for (int i = 0; i < kPendingEntries; ++i) {
        const char* none = nullptr;
        if (g_pending[i].compare_exchange_strong(none, name)) return i;
    }
    return -1;  // too many at once: that one is not removed by a signal
}

void DropPending(int entry) {
    if (entry >= 0) g_pending[entry].store(nullptr);
}

extern "C" void RemovePendingAndEnd(int signal) {
    const int saved = errno;
    for (std::atomic<const char*>& entry : g_pending)
        if (const char* name = entry.load()) ::unlink(name);
    // The handler was installed to run once: the signal, held back while it runs, ends
    // the program as soon as it returns.
    ::raise(signal);
    errno = saved;
}

// Keeps the cleaning signals back while a temporary file is made or renamed and its entry
// set or cleared, so that the handler never sees a file without its entry or an entry for
// a name that now belongs to the renamed file.  Files renamed together hold every signal
// that can be held: one that ends the program without cleaning anything (SIGVTALRM,
// SIGPROF...) must not land between two of the renames either.
class CSignalsHeld {
public:
    enum Which { cleaning, every };
    explicit CSignalsHeld(Which which = cleaning) {
        sigset_t set;
        ::sigemptyset(&set);
        if (which == every) ::sigfillset(&set);
        else
            for (int signal : kCleanedSignals) ::sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~CSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    CSignalsHeld(const CSignalsHeld&) = delete;
    CSignalsHeld& operator=(const CSignalsHeld&) = delete;

private:
    sigset_t m_old;
};

}  // namespace

void RemoveTemporariesOnSignal() {
    for (int signal : kCleanedSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0) continue;
        // Ignored on purpose (a job started in the background), or handled by someone else.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemovePendingAndEnd;
        action.sa_flags = SA_RESETHAND;
        ::sigemptyset(&action.sa_mask);
        for (int other : kCleanedSignals) ::sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

namespace {
void* g_outOfMemoryRoom = nullptr;

void GiveUpRoomAndThrow() {
    // Not handed back to the allocation that failed, which might then succeed and spend
    // the room: the exception's own allocation gets it.
    std::free(std::exchange(g_outOfMemoryRoom, nullptr));
    throw std::bad_alloc();
}
}  // namespace

bool KeepRoomToReportOutOfMemory() {
    // The exception is a few hundred bytes; unwinding and the message take none.
    constexpr std::size_t kRoom = 16 * 1024;
    if (!g_outOfMemoryRoom) g_outOfMemoryRoom = std::malloc(kRoom);
    if (!g_outOfMemoryRoom) return false;
    std::set_new_handler(GiveUpRoomAndThrow);
    return true;
}

bool UserMayWrite(const std::filesystem::path& path, unsigned mode, bool root) {
    // Root may write anything the kernel asks; a file whose mode grants writing to nobody
    // (chmod a-w) was marked read-only on purpose, and a save does not replace it for root
    // either.  Anyone else gets the kernel's own answer, ACLs included.
    if (root) return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(path.c_str(), W_OK) == 0;
}

bool CAtomicFile::Open(const std::filesystem::path& path) {
    Discard();
    m_failed = false;
    m_written = false;
    m_error = 0;
    m_target = FollowLinks(path);
    struct stat st {};
    m_hadTarget = ::stat(m_target.c_str(), &st) == 0;
    // The new file is renamed over the old one, which needs only the folder's permission:
    // the target's own is asked here, or a file the user may not write would be replaced.
    if (m_hadTarget && !UserMayWrite(m_target, st.st_mode, ::geteuid() == 0)) {
        errno = EACCES;
        return Fail();
    }
    if (m_hadTarget && !S_ISREG(st.st_mode)) {
        m_inPlace = true;
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0) return Fail();
        // Non-blocking only so that a pipe without a reader fails instead of waiting.
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }
    m_inPlace = false;
    m_mode = m_hadTarget ? st.st_mode & 07777 : CreationMode();
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_folder = m_target.parent_path();
    if (m_folder.empty()) m_folder = ".";
    std::string name = (m_folder / ("." + m_target.filename().string() + ".XXXXXX")).string();
    CSignalsHeld held;
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) return Fail();
    m_temp = name;
    m_pending = AddPending(m_temp.c_str());
    return true;
}

void CAtomicFile::ForgetTemp() {
    if (m_temp.empty()) return;
    CSignalsHeld held;
    ::unlink(m_temp.c_str());
    DropPending(std::exchange(m_pending, -1));
    m_temp.clear();
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failed) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t k = ::write(m_fd, p, size);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            if (k == 0) errno = EIO;
            m_failed = true;
            return Fail();
        }
        // A device or a pipe has it now; a temporary file only once it is renamed.
        m_written = m_written || m_inPlace;
        p += k;
        size -= static_cast<std::size_t>(k);
    }
    return true;
}

bool CAtomicFile::Finish() {
    if (m_fd < 0) return false;
    if (m_inPlace) {
        const bool closed = ::close(m_fd) == 0 || Fail();
        m_fd = -1;
        m_finished = closed && !m_failed;
        return m_finished;
    }
    bool ok = !m_failed;
    // The mode goes on last, so that a private file is never readable by others while
    // it is being written.
    // Only root may give the file another owner, or a group it is not in: the mode still goes on.
    if (ok && m_hadTarget) ok = ::fchown(m_fd, m_uid, m_gid) == 0 || errno == EPERM || Fail();
    ok = ok && (::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0 || Fail());
    ok = ok && (::fsync(m_fd) == 0 || Fail());
    ok = (::close(m_fd) == 0 || Fail()) && ok;
    m_fd = -1;
    if (!ok) ForgetTemp();
    m_finished = ok;
    return ok;
}

bool CAtomicFile::PutInPlace() {
    CAtomicFile* const self = this;
    return PutInPlaceTogether(std::span(&self, 1)) == 1;
}

bool CAtomicFile::Rename() {
    if (!m_finished) return false;
    m_finished = false;
    if (m_inPlace) return true;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        Fail();
        ForgetTemp();
        return false;
    }
    DropPending(std::exchange(m_pending, -1));
    m_temp.clear();
    m_written = true;
    return true;
}

std::size_t PutInPlaceTogether(std::span<CAtomicFile* const> files,
                               const std::function<void(std::size_t failed)>& reportFailure) {
    CSignalsHeld held(CSignalsHeld::every);
    std::size_t renamed = 0;
    while (renamed < files.size() && files[renamed]->Rename()) ++renamed;
    // The renames reach the disk with their folders; a folder shared by several files is
    // written once, after the last of them.
    for (std::size_t k = 0; k < renamed; ++k) {
        const CAtomicFile& file = *files[k];
        if (file.m_inPlace) continue;
        bool later = false;
        for (std::size_t j = k + 1; j < renamed && !later; ++j)
            later = !files[j]->m_inPlace && files[j]->m_folder.native() == file.m_folder.native();
        if (later) continue;
        const int dir = ::open(file.m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    // Still held: a Ctrl+C that came during the renames acts only once the file that was
    // not put in place has been named.
    if (renamed < files.size() && reportFailure) reportFailure(renamed);
    return renamed;
}

std::size_t CRunOutputs::PutInPlace(const std::function<void(std::size_t failed)>& reportFailure) {
    return PutInPlaceTogether(m_files, reportFailure);
}

bool CRunOutputs::Written() const {
    for (const CAtomicFile* file : m_files)
        if (file->Written()) return true;
    for (const CStreamOutput* stream : m_streams)
        if (stream->Written()) return true;
    return false;
}

void CStreamOutput::Open(std::ostream& out) {
    m_out = &out;
    m_error = 0;
    m_written = false;
}

bool CStreamOutput::Write(std::string_view data) {
    if (!m_out) return false;
    // A stream that failed before takes nothing more.
    if (!*m_out) return false;
    errno = 0;
    m_out->write(data.data(), static_cast<std::streamsize>(data.size()));
    m_out->flush();
    m_written = m_written || !data.empty();
    if (*m_out) return true;
    if (m_error == 0) m_error = errno;
    return false;
}

bool CAtomicFile::Fail() {
    if (m_error == 0) m_error = errno ? errno : EIO;
    return false;
}

void CAtomicFile::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_finished = false;
    ForgetTemp();
}

static bool WriteAtomic(const std::filesystem::path& path, const void* data, std::size_t size) {
    CAtomicFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}

namespace {
constexpr std::size_t kAppendBuffer = 65536;
}  // namespace

bool CAppendedFile::Open(const std::filesystem::path& path) {
    Discard();
    m_failed = false;
    m_buffer.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !UserMayWrite(path, st.st_mode, ::geteuid() == 0)) return false;
    // Non-blocking only so that a pipe without a reader fails instead of waiting.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
    if (m_fd < 0) return false;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    m_oldLength = m_regular ? st.st_size : 0;
    return true;
}

bool CAppendedFile::Write(std::string_view text) {
    if (m_failed) return false;
    m_buffer += text;
    return m_buffer.size() < kAppendBuffer || Flush();
}

bool CAppendedFile::Commit() {
    if (m_fd < 0) return false;
    if (!Flush() || (m_regular && ::fsync(m_fd) != 0)) {
        Discard();
        return false;
    }
    return ::close(std::exchange(m_fd, -1)) == 0;
}

void CAppendedFile::Discard() {
    if (m_fd < 0) return;
    if (m_regular) ::ftruncate(m_fd, static_cast<off_t>(m_oldLength));
    ::close(std::exchange(m_fd, -1));
}

bool CAppendedFile::Flush() {
    const char* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (!m_failed && left > 0) {
        const ssize_t k = ::write(m_fd, p, left);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            m_failed = true;
        } else {
            p += k;
            left -= static_cast<std::size_t>(k);
        }
    }
    m_buffer.clear();
    return !m_failed;
}

bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
    return WriteAtomic(path, data.data(), data.size());
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data) {
    return WriteAtomic(path, data.data(), data.size());
}

const char* NotARegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return nullptr;
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    return "Not a regular file";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {}, sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A dangling link names its target: FollowLinks gives the place a writer would create.
    std::error_code ea, eb;
    // An empty name stands for no file (absolute() would throw on it).
    if (a.empty() || b.empty()) return false;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(FollowLinks(a), ea), ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(FollowLinks(b), eb), eb);
    return !ea && !eb && pa == pb;
}

std::vector<NameClash> FindNameClashes(const std::vector<std::filesystem::path>& outputs,
                                       const std::vector<std::filesystem::path>& inputs) {
    std::vector<NameClash> clashes;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = 0; j < inputs.size(); ++j)
            if (SameFile(outputs[i], inputs[j])) clashes.push_back({i, j, true});
        for (std::size_t j = 0; j < i; ++j)
            if (SameFile(outputs[i], outputs[j])) clashes.push_back({i, j, false});
    }
    return clashes;
}

std::filesystem::path ResolveIn(const std::filesystem::path& folder, const std::filesystem::path& name) {
    if (name.is_absolute() || folder.empty()) return name;
    return folder / name;
}

}  // namespace plat
