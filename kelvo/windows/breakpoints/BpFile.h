#pragma once
// The Breakpoints window's files: the ".bps" list of breakpoint records, read back into
// the maps, and the plain-text report of the listed rows.
#include "kelvo/windows/breakpoints/BpModel.h"

#include <string>
#include <vector>

namespace plat {
class CArchive;
}

// The count of rows, then each row's breakpoint record, top to bottom.
void WriteBpsFile(plat::CArchive& ar, const std::vector<CBpModel::Row>& rows);
// "%d breakpoints" and a line per row, each ended by CR LF.
std::string BpReport(const std::vector<CBpModel::Row>& rows);
// What of a list the maps did not take.  The breakpoints that the user chose to keep
// ("No" to the replace question) are the user's own choice, not this.
struct BpsLeftOut {
    bool cancelled = false;  // the replace question cancelled: the records from there on
    bool noRemote = false;   // "PC TI-99/4A" records without a remote system to hold them
    bool Any() const { return cancelled || noRemote; }
};

// Enters the file's breakpoints in their maps, asking once whether those at a key already
// taken replace what is there.  False, with the archive failed and no map changed, for a
// damaged file: a negative count, a count the file cannot hold, a record cut short or of
// a type no breakpoint has, or bytes after the last record.  leftOut, when given, tells
// what the maps did not take.
bool ReadBpsFile(plat::CArchive& ar, CBpService& service, BpsLeftOut* leftOut = nullptr);
