#pragma once
// Whole-file reads and writes.  A file the user owns is written to a temporary file in
// the same folder and renamed over the old one, so a failed write leaves the old file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& data);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data);

// A file written beside its target and put in its place only when it is whole.  The new
// file keeps the old one's mode (and owner, where the system lets it); a symbolic link
// keeps pointing where it did and its target gets the new contents; data and folder
// reach the disk before the writer says it is done.  A device or a pipe has no place to
// rename into and is written where it is.  A target the user may not write (UserMayWrite)
// is refused at Open, as a folder is.  What is not committed is thrown away: the old
// file stays as it was.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Discard(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Makes the temporary file; false when the target's folder does not take one.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return m_fd >= 0; }
    // False once any write failed; the file then cannot be committed.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    // Puts the file in its place; false when it could not, and the old file stays.
    // The same as Finish and then PutInPlace.
    bool Commit() { return Finish() && PutInPlace(); }
    // The first half of Commit: the file gets its mode and owner, reaches the disk and is
    // closed; only its renaming is left.  False when any of that failed, and the file is
    // then thrown away.  Several files that must replace their old ones together are all
    // finished first (a failure up to then leaves every old file), and then renamed by
    // PutInPlaceTogether.
    bool Finish();
    // The second half: renames a finished file over its target; PutInPlaceTogether with
    // this file alone.
    bool PutInPlace();
    void Discard();
    // The system's error number of the first failure since Open: of Open, Write, Finish
    // or the renaming (Commit, PutInPlace, PutInPlaceTogether); 0 when none failed.
    int Error() const { return m_error; }
    // Whether any of the new contents has reached the target, where nothing takes it back:
    // a file once it is put in place, a device or a pipe as soon as a write gave it bytes,
    // even when the file is thrown away later.  Open starts anew; Discard leaves it.
    bool Written() const { return m_written; }

private:
    friend std::size_t PutInPlaceTogether(std::span<CAtomicFile* const> files,
                                          const std::function<void(std::size_t failed)>& reportFailure);

    // Keeps errno as the first failure's cause; always false.
    bool Fail();
    // Renames a finished file over its target, with the signals already held.
    bool Rename();

    void ForgetTemp();

    int m_fd = -1;
    bool m_inPlace = false;
    bool m_failed = false;
    bool m_finished = false;
    bool m_written = false;
    int m_pending = -1;  // the temporary's entry among those a signal removes
    int m_error = 0;
    bool m_hadTarget = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0, m_gid = 0;
    std::filesystem::path m_target, m_temp;
    std::filesystem::path m_folder;  // the target's, which reaches the disk after the rename
};

// Puts finished files in place as one step, in order.  Every signal that can be held waits
// from the first rename until the last one is done and the folders have reached the disk
// (each once), so that no signal ends the program with some of the files new and the
// others old: one that came meanwhile acts only then, and finds no temporary file left.
// SIGKILL and SIGSTOP cannot be held by any program: they act where they land.
// Returns how many were put in place: the first that could not be renamed stops the
// step, Error tells why, and it and the files after it keep their old contents, while the
// ones before it stay new (nothing takes a rename back).  reportFailure, when given, is
// called with that file's index while the signals are still held, so that the message
// naming it is out before a signal that came meanwhile ends the program; it is not called
// when every file was put in place.
std::size_t PutInPlaceTogether(std::span<CAtomicFile* const> files,
                               const std::function<void(std::size_t failed)>& reportFailure = {});

// A stream that takes one of a run's outputs and that the program cannot take anything back
// from: standard output, or whatever the caller hands in its place.
class CStreamOutput {
public:
    CStreamOutput() = default;
    explicit CStreamOutput(std::ostream& out) { Open(out); }

    void Open(std::ostream& out);
    bool IsOpen() const { return m_out != nullptr; }
    // Hands data to the stream and flushes it; false when the stream refused any of it, now
    // or before.
    bool Write(std::string_view data);
    // The stream is no longer this output's; Written stays as it is.
    void Close() { m_out = nullptr; }
    // The system's error number of the first refusal since Open; 0 when there was none, or
    // when the stream gave no cause.
    int Error() const { return m_error; }
    // Whether bytes have been handed to the stream while it was still good.  One that then
    // refuses them may have taken some (a disk that fills up halfway), which no stream tells:
    // they count as written all the same.
    bool Written() const { return m_written; }

private:
    std::ostream* m_out = nullptr;
    int m_error = 0;
    bool m_written = false;
};

// The outputs of one run of a tool: the files that are put in place together at its end,
// in the order they were added, and the streams that take the others.  It answers whether
// anything at all has been written to any of them, which a failed run says.  The outputs
// stay the caller's and must outlive this.
class CRunOutputs {
public:
    void Add(CAtomicFile& file) { m_files.push_back(&file); }
    void Add(CStreamOutput& stream) { m_streams.push_back(&stream); }
    // PutInPlaceTogether over the files, which must all be finished; the index given to
    // reportFailure counts them in the order they were added, and Written already tells
    // what the renames before the failed one did.
    std::size_t PutInPlace(const std::function<void(std::size_t failed)>& reportFailure = {});
    // Whether anything has reached any of the outputs (CAtomicFile::Written,
    // CStreamOutput::Written).  False: every output is as it was before the run.
    bool Written() const;

private:
    std::vector<CAtomicFile*> m_files;
    std::vector<CStreamOutput*> m_streams;
};

// A file that text is appended to, for a writer whose job is to add to the user's file.
// A target the user may not write (UserMayWrite) is refused at Open, as CAtomicFile
// refuses it; what does not go in whole is cut off again, so that a full disk leaves a
// regular file as long as it was.  A device or a pipe is written as it goes.
class CAppendedFile {
public:
    CAppendedFile() = default;
    ~CAppendedFile() { Discard(); }
    CAppendedFile(const CAppendedFile&) = delete;
    CAppendedFile& operator=(const CAppendedFile&) = delete;

    // Opens the file at its end, making it when it is missing.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return m_fd >= 0; }
    // False once any write failed; the file then cannot be committed.
    bool Write(std::string_view text);
    // Closes the file; false when any of it did not reach the disk, and the file is then
    // as long as it was before.
    bool Commit();
    // Cuts off what was appended and closes the file.
    void Discard();

private:
    bool Flush();

    int m_fd = -1;
    bool m_regular = false;
    bool m_failed = false;
    std::int64_t m_oldLength = 0;
    std::string m_buffer;
};

// Whether a save may write over the existing file at path (mode: its st_mode; root: the
// process runs as root).  CAtomicFile::Open refuses a target for which this is false with
// EACCES, leaving it as it was.
bool UserMayWrite(const std::filesystem::path& path, unsigned mode, bool root);

// Why a name cannot be read as a file: a folder opens and reads as empty, and a device
// or a pipe (/dev/zero) can feed a line that never ends.  nullptr for a regular file, and
// for a name that does not exist, which opening reports.
const char* NotARegularFile(const std::filesystem::path& path);

// Whether two names stand for one file, so that writing the one would replace the other:
// for names of existing files the same device and inode (a relative name, a symbolic link
// and a hard link all count); for names of which neither exists yet, the same place once
// the folders are resolved.  A name that exists and one that does not are two files.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A name among outputs that stands for one of the inputs or for an output before it
// (SameFile), which writing it would replace: output and other are indexes into the two
// lists, other into the outputs when input is false.
struct NameClash {
    std::size_t output = 0;
    std::size_t other = 0;
    bool input = false;
};
// Every clash, by output in order; the inputs of an output before the earlier outputs.
std::vector<NameClash> FindNameClashes(const std::vector<std::filesystem::path>& outputs,
                                       const std::vector<std::filesystem::path>& inputs);

// For a console program: a signal that would end it (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2) first removes the temporary files
// of every CAtomicFile not yet put in place or thrown away, and then ends the program as
// the signal would have.  A signal that the program was started with ignoring stays
// ignored.  Called once at the start, before any other thread exists.
void RemoveTemporariesOnSignal();

// For a console program, called at its start: keeps back a little memory that is given up
// when memory runs out, for the std::bad_alloc that then reports it.  The C++ runtime makes
// that exception on the heap, and a program started with almost no memory left has none of
// its own spare room for it either: without this, the throw itself would end the program.
// False when even that little cannot be had: there is no memory to run in.
bool KeepRoomToReportOutOfMemory();

// Resolves a file name against the folder it belongs to; absolute names stay as they are.
std::filesystem::path ResolveIn(const std::filesystem::path& folder, const std::filesystem::path& name);

}  // namespace plat
