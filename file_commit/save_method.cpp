// The rules that pick how a checked copy takes its original's place.
#include "file_commit/save_method.h"

#include "file_commit/profile_check.h"

namespace sorelune {

bool SameAccess(const FileAccessView& a, const FileAccessView& b) {
    // An unreadable view gives false, which steers ChooseSaveMethod to InPlace for an existing
    // original.
    return a.known && b.known && a.owner == b.owner && a.daclPresent == b.daclPresent &&
           a.daclProtected == b.daclProtected && a.aces == b.aces;
}

bool RenameMayServe(const PlaceFacts& facts) {
    if (!facts.originalExists) return true;
    return !facts.virtualized && facts.links == 1 && !facts.reparsePoint;
}

SaveMethod ChooseSaveMethod(const PlaceFacts& facts) {
    // Settled first because sameAccess stays false with no original: the line below would pick
    // InPlace with nothing to write over.
    if (!facts.originalExists) return facts.copyBeside ? SaveMethod::Rename : SaveMethod::None;
    return RenameMayServe(facts) && facts.copyBeside && facts.sameAccess ? SaveMethod::Rename : SaveMethod::InPlace;
}

DWORD StagedCopyOwner(const std::wstring& name, const std::wstring& file) {
    static const wchar_t kMiddle[] = L".sorelune-";
    // Index of the first pid digit; the subtraction drops the literal's closing null. For "a.ini"
    // it is 5 + 10 = 15.
    const std::size_t middle = file.size() + (sizeof(kMiddle) / sizeof(wchar_t) - 1);
    // Names match without regard to case, as the file system takes them.
    if (name.size() <= middle || !SameName(name.substr(0, middle), file + kMiddle)) return 0;
    std::size_t end = middle;
    unsigned long long pid = 0;
    // Ten digits hold any 32-bit id and cannot overflow `pid`; an eleventh stays in `rest` and
    // fails the suffix match.
    while (end < name.size() && name[end] >= L'0' && name[end] <= L'9' && end - middle < 10) {
        pid = pid * 10 + static_cast<unsigned>(name[end++] - L'0');
    }
    const std::wstring rest = name.substr(end);
    // "a.ini.sorelune-1234-before.tmp" leaves "-before.tmp" and gives 1234; 9999999999 has ten
    // digits but exceeds 32 bits, so gives 0.
    if (end == middle || pid > 0xFFFFFFFFull || !(SameName(rest, L".tmp") || SameName(rest, L"-before.tmp") || SameName(rest, L"-load.tmp"))) return 0;
    return static_cast<DWORD>(pid);
}

}  // namespace sorelune
