#include "kelvo/windows/watch/WatchFile.h"

#include "platform/Archive.h"
#include "platform/UserPrompt.h"

void WatchFile::Write(plat::CArchive& ar, const std::vector<CWatchModel::Row>& rows) {
    ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(rows.size()));
    for (const CWatchModel::Row& r : rows) {
        ar.WriteString(r.name);
        ar.WriteString(r.address);
        ar.WriteString(r.spec);
        ar.WriteValue<std::uint32_t>(r.key);
    }
}

std::vector<CWatchModel::Row> WatchFile::Read(plat::CArchive& ar, bool* dropped) {
    if (dropped) *dropped = false;
    // The smallest entry: three empty strings and the key.
    constexpr std::size_t kLeastEntry = 3 + 4;
    std::vector<CWatchModel::Row> rows;
    const std::int32_t n = ar.ReadCount(kLeastEntry);
    if (ar.Failed()) return rows;
    // Every entry is read, also those past the capacity, so that a file damaged after its
    // 53rd entry is found out before anything is shown.
    for (std::int32_t i = 0; i < n && !ar.Failed(); ++i) {
        CWatchModel::Row r;
        r.name = ar.ReadString();
        r.address = ar.ReadString();
        r.spec = ar.ReadString();
        r.key = ar.ReadValue<std::uint32_t>();
        if (i < kCapacity) rows.push_back(std::move(r));
    }
    if (ar.Failed()) return {};
    if (n > kCapacity) {
        plat::Prompt().Tell("Can only load the first 53 variables.", "Kelvo", plat::PromptIcon::Warning);
        if (dropped) *dropped = true;
    }
    return rows;
}

std::string WatchFile::Report(const std::vector<CWatchModel::Row>& rows) {
    std::string out;
    for (const CWatchModel::Row& r : rows)
        out += (r.name.empty() ? std::string(6, ' ') : r.name) + '\t' + r.address + '\t' + r.value + "\r\n";
    return out;
}
