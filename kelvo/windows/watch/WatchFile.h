#pragma once
// The Watch window's files: the ".wtc" list of rows (count, then per row its name,
// address expression and display spec as archived strings and its item data), and the
// tab-separated text report of the window.
#include "kelvo/windows/watch/WatchModel.h"

#include <string>
#include <vector>

namespace plat {
class CArchive;
}

class WatchFile {
public:
    // A document holds at most this many rows; the window has no such limit.
    static constexpr int kCapacity = 53;

    static void Write(plat::CArchive& ar, const std::vector<CWatchModel::Row>& rows);
    // The first kCapacity rows (saying so when the file holds more).  A damaged file (a
    // negative count, a count the file cannot hold, an entry cut short) gives no rows and
    // leaves the archive failed; bytes after the last entry are left in the archive.
    // dropped, when given, tells whether rows past the capacity were left out.
    static std::vector<CWatchModel::Row> Read(plat::CArchive& ar, bool* dropped = nullptr);
    // One line per row: the name (six blanks when empty), a tab, the address, a tab, the
    // value as shown, CR LF.
    static std::string Report(const std::vector<CWatchModel::Row>& rows);
};
