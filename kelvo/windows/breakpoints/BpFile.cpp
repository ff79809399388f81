#include "kelvo/windows/breakpoints/BpFile.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <memory>

void WriteBpsFile(plat::CArchive& ar, const std::vector<CBpModel::Row>& rows) {
    ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(rows.size()));
    for (const CBpModel::Row& r : rows) {
        CBp record = *r.bp;
        record.Serialize(ar);
    }
}

std::string BpReport(const std::vector<CBpModel::Row>& rows) {
    std::string s = rows.size() == 1 ? std::string("1 breakpoint") : std::to_string(rows.size()) + " breakpoints";
    s += "\r\n";
    for (const CBpModel::Row& r : rows) {
        s += r.typeText + " " + r.address;
        if (!r.count.empty()) s += " count=" + r.count;
        if (!r.condition.empty()) s += " if(" + r.condition + ")";
        s += "\r\n";
    }
    return s;
}

bool ReadBpsFile(plat::CArchive& ar, CBpService& service, BpsLeftOut* leftOut) {
    BpsLeftOut ignored;
    BpsLeftOut& left = leftOut ? *leftOut : ignored;
    left = BpsLeftOut();
    // The smallest record: eight 32-bit fields, the old value and an empty condition.
    constexpr std::size_t kLeastRecord = 8 * 4 + 2 + 1;
    CBpMaps& maps = service.Maps();
    // A count of 0 or less announces no record; bytes after it are still damage (below).
    const std::int32_t n = ar.ReadCountOrNone(kLeastRecord);
    if (ar.Failed()) return false;
    // The whole list is read before anything is entered: a damaged file changes no map.
    std::vector<std::unique_ptr<CBp>> records;
    for (std::int32_t i = 0; i < n; ++i) {
        auto loaded = std::make_unique<CBp>();
        loaded->Serialize(ar);
        // No version of the file knows a type beyond the nine: such a record is damage.
        if (ar.Failed() || loaded->m_type < 0 || loaded->m_type >= CBp::typeCount) {
            ar.SetFailed();
            return false;
        }
        records.push_back(std::move(loaded));
    }
    // Bytes after the last record belong to none: the list is not what it says.
    if (!ar.AtEnd()) {
        ar.SetFailed();
        return false;
    }
    enum { undecided, replace, keep } decision = undecided;
    for (std::unique_ptr<CBp>& loaded : records) {
        // The remote type without a remote system has no map: it is not entered anywhere.
        if (!maps.HasMap(loaded->m_type)) {
            left.noRemote = true;
            continue;
        }
        const int type = loaded->m_type;
        CBp* bp = maps.Find(type, loaded->m_key);
        if (bp) {
            if (decision == undecided) {
                const plat::PromptAnswer a = plat::Prompt().Ask("Replace existing breakpoints?", "Kelvo",
                                                                 plat::PromptButtons::YesNoCancel,
                                                                 plat::PromptIcon::Question);
                if (a == plat::PromptAnswer::Cancel) {
                    left.cancelled = true;
                    return true;
                }
                decision = a == plat::PromptAnswer::Yes ? replace : keep;
            }
            if (decision == keep) continue;
            *bp = *loaded;  // keeps the existing breakpoint's saved word
        } else {
            if (type == CBp::tRemotePc) {
                // The file carries no console word: the XOP goes in only where the console is
                // selected and answers, and a breakpoint placed over its own XOP knows none.
                loaded->m_wordKnown = 0;
                CRemoteSystem* remote = maps.Remote();
                if (remote && (maps.App().m_system & 2) != 0) {
                    const int old = remote->SetBreakWord(static_cast<int>(loaded->m_key & 0xFFFF));
                    if (old >= 0 && old != remote->BreakWord()) {
                        loaded->m_savedWord = static_cast<std::uint16_t>(old);
                        loaded->m_wordKnown = 1;
                    }
                }
            }
            const std::uint32_t key = loaded->m_key;
            bp = maps.AdoptAt(std::move(loaded), key);
            if (!bp) continue;
        }
        service.FileRange(bp);
        bp->Test(0, 1, &maps.MachineOf(type));
    }
    return true;
}
