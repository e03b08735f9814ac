// The run folder on the platform's security and handle calls, and the removal of those that ended runs left.
#include "file_commit/run_folder.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "file_commit/file_facts.h"
#include "file_commit/found_file.h"
#include "file_commit/found_rules.h"
#include "file_commit/journal_format.h"
#include "file_commit/leftovers.h"
#include "file_commit/profile_check.h"

namespace sorelune {

namespace {

// Names taken by something else before one of this run's own is made.
constexpr unsigned kMaxTries = 16;
// The folder itself, never what a link there leads to. Without
// FILE_SHARE_DELETE no other open may ask for DELETE access while it is
// held, and a rename or a removal needs that: neither is possible.
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kFolderFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// The token's owner, the one its new files get (Administrators for an
// elevated run), as SID bytes; empty where it cannot be read.
std::string TokenOwnerSid() {
    HANDLE raw = nullptr;
    if (!Files().OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::string();
    const FileHandle token(raw);
    union {
        TOKEN_OWNER header;
        std::uint64_t space[32];  // a pointer and one SID, far within this
    } buffer;
    DWORD size = 0;
    if (!Files().GetTokenInformation(token.get(), TokenOwner, &buffer, sizeof(buffer), &size)) return std::string();
    const PSID owner = buffer.header.Owner;
    if (!owner || !IsValidSid(owner)) return std::string();
    return std::string(static_cast<const char*>(owner), GetLengthSid(owner));
}

std::string SystemSid() {
    std::uint64_t buffer[4];
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!InitializeSid(buffer, &nt, 1)) return std::string();
    *GetSidSubAuthority(buffer, 0) = SECURITY_LOCAL_SYSTEM_RID;
    return std::string(reinterpret_cast<const char*>(buffer), GetLengthSid(buffer));
}

// A directory that is no reparse point, owned by `owner`.
bool IsPlainFolderOf(HANDLE folder, const std::string& owner) {
    const std::optional<HandleFacts> facts = FactsOfHandle(folder);
    return facts && (facts->attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsOwnStanding(OwnerOfHandle(folder), owner);
}

FileHandle OpenFolder(const std::wstring& path, DWORD access, DWORD share) {
    return FileHandle(Files().CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, kFolderFlags, nullptr));
}

// The plain files of the folder at `path` (with its closing backslash), removed as far as `budget` lasts.
void RemoveFilesIn(const std::wstring& path, const Deadline* budget) {
    const FoundFolder folder(path);
    for (const std::wstring& name : folder.Names(L"*", budget)) {
        if (budget && budget->Passed()) return;
        FoundFile(folder, name).Remove();
    }
}

// Let go and removed by its name once its files are gone: a folder goes
// only while it is empty, and a link of that name would go itself, never
// what it leads to.
void RemoveEmptied(FileHandle* held, const std::wstring& path) {
    held->reset();
    (void)Files().RemoveDirectoryW(path.c_str());
}

}  // namespace

RunFolderAccess::RunFolderAccess() : owner_(TokenOwnerSid()), system_(SystemSid()) {
    if (owner_.empty() || system_.empty()) return;
    // Full control for the run's owner and SYSTEM alone, handed down to the
    // files made in it, and nothing taken from the temporary folder above.
    acl_.assign((sizeof(ACL) + 2 * sizeof(ACCESS_ALLOWED_ACE) + owner_.size() + system_.size() + 7) / 8, 0);
    const PACL acl = reinterpret_cast<PACL>(acl_.data());
    const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    made_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size() * 8), ACL_REVISION) &&
            AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, const_cast<char*>(owner_.data())) &&
            AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, const_cast<char*>(system_.data())) &&
            InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
            SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

std::unique_ptr<RunFolder> RunFolder::MakeIn(const std::wstring& parent) {
    if (parent.empty()) return nullptr;
    RunFolderAccess access;
    if (!access.descriptor()) return nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), access.descriptor(), FALSE};
    const std::wstring stem = parent + L"sorelune-" + DigitsOf(GetCurrentProcessId()) + L"-";
    for (unsigned n = 0; n < kMaxTries; ++n) {
        const std::wstring path = stem + DigitsOf(n);
        if (!Files().CreateDirectoryW(path.c_str(), &attributes)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;  // a name taken by anything
            return nullptr;
        }
        // Between the making and the open another program may have put
        // something else under the name: what opens is checked to be a
        // folder of the owner this run's new files get, and otherwise left
        // to whoever made it. Held with DELETE access too, so that Wine
        // refuses a rename by another of its programs as Windows does.
        FileHandle held = OpenFolder(path, READ_CONTROL | FILE_READ_ATTRIBUTES | DELETE, kHeldShare);
        if (!held || !IsPlainFolderOf(held.get(), OwnerOfNewFileIn(path + L"\\"))) continue;
        return std::unique_ptr<RunFolder>(new RunFolder(path + L"\\", std::move(held)));
    }
    return nullptr;
}

RunFolder::~RunFolder() {
    if (!StillOurs()) return;  // its name leads elsewhere: nothing there is the run's
    // Listed only once let go: the platform may open a folder for a listing
    // without FILE_SHARE_DELETE, which a hold with DELETE access refuses.
    held_.reset();
    RemoveFilesIn(path_, nullptr);
    RemoveEmptied(&held_, path_.substr(0, path_.size() - 1));
}

bool RunFolder::StillOurs() const {
    if (!held_) return false;
    const FileHandle again =
        OpenFolder(path_, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    return again && SameObject(held_.get(), again.get());
}

RunFolder* OwnRunFolder() {
    // Made once; a folder that could not be made is not tried again.
    static const std::unique_ptr<RunFolder> folder = RunFolder::MakeIn(TempFolder());
    return folder.get();
}

DWORD RunFolderOwner(const std::wstring& name) {
    static const wchar_t kStart[] = L"sorelune-";
    const std::size_t start = sizeof(kStart) / sizeof(wchar_t) - 1;
    if (name.size() <= start || !SameName(name.substr(0, start), kStart)) return 0;
    std::size_t at = start;
    const unsigned long long pid = DigitsAt(name, start, &at);
    if (at == start || pid == 0 || pid > 0xFFFFFFFFull || at >= name.size() || name[at] != L'-') return 0;
    const std::size_t digits = ++at;
    (void)DigitsAt(name, digits, &at);
    return at > digits && at == name.size() ? static_cast<DWORD>(pid) : 0;
}

void RemoveEndedRunFolders(const std::wstring& temp, const std::string& ownOwner, const Deadline& budget) {
    if (temp.empty() || ownOwner.empty()) return;
    // The listing tells a directory and a reparse point already: nothing
    // else under such a name is opened.
    std::vector<std::wstring> ended;
    WIN32_FIND_DATAW entry;
    {
        const FindHandle find(Files().FindFirstFileW((temp + L"sorelune-*-*").c_str(), &entry));
        if (!find) return;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                ended.emplace_back(entry.cFileName);
            }
        } while (!budget.Passed() && Files().FindNextFileW(find.get(), &entry));
    }  // the search ends before any folder found is opened
    const RunFolder* const own = OwnRunFolder();
    const FoundFolder folder(temp);
    for (const std::wstring& name : ended) {
        if (budget.Passed()) return;
        const std::wstring path = temp + name;
        if (own && SameName(own->path(), path + L"\\")) continue;
        if (!RunHasEnded(RunFolderOwner(name))) continue;
        FileHandle held = OpenFolder(path, READ_CONTROL | FILE_READ_ATTRIBUTES, kHeldShare);
        if (!held || !IsPlainFolderOf(held.get(), ownOwner)) continue;
        // Where the platform follows a link in spite of the flag (as Wine
        // does), the folder opened is the one it leads to, elsewhere.
        const std::wstring final = FinalPathOfFolder(path);
        if (!final.empty() && !folder.Holds(final.substr(0, final.size() - 1), name)) continue;
        RemoveFilesIn(path + L"\\", &budget);  // held meanwhile, without DELETE access
        if (!budget.Passed()) RemoveEmptied(&held, path);
    }
}

}  // namespace sorelune
