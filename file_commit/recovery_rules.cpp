// The recovery's rules.
#include "file_commit/recovery_rules.h"

namespace sorelune {

namespace {

// `head`'s first bytes, then from some point on what `rest` holds there.
bool IsSplice(const std::string& head, const std::string& rest, const std::string& file) {
    const std::string extended = rest.size() < head.size() ? rest + head.substr(rest.size()) : rest;
    if (file.size() < rest.size() || file.size() > extended.size()) return false;
    std::size_t common = 0;  // how far `file` starts as `head`
    while (common < file.size() && common < head.size() && file[common] == head[common]) ++common;
    std::size_t split = file.size();  // from where on `file` is what `extended` holds
    while (split > 0 && file[split - 1] == extended[split - 1]) --split;
    return split <= common;
}

}  // namespace

bool IsCutOffState(const std::string& before, const std::string& after, const std::string& file) {
    return file == after || file == before || IsSplice(after, before, file) || IsSplice(before, after, file);
}

Recovery RecoveryOf(const JournalEntry& entry, const std::optional<std::string>& now) {
    if (!now) return Recovery::Leave;  // removed since: nothing of the save's to undo
    if (!entry.existed) return *now == entry.after ? Recovery::PutBack : Recovery::Leave;
    if (*now == entry.before) return Recovery::Leave;
    return IsCutOffState(entry.before, entry.after, *now) ? Recovery::PutBack : Recovery::Leave;
}

bool SaveWasWhole(const std::vector<JournalEntry>& entries, const std::vector<std::optional<std::string>>& now) {
    if (entries.size() != now.size()) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!now[i] || *now[i] != entries[i].after) return false;
    }
    return true;
}

}  // namespace sorelune
