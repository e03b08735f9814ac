// Every platform call of a save and of a recovery failing in turn, and the
// power going at every call of a save: after each, both files are as
// before or both as after, whole, the save's answer was true, and nothing
// of the tool's is left behind. In-process, through file_commit/'s table.
//
// SORELUNE_SWEEP=all tries every call (the soak suite); otherwise a sample
// of every eleventh. Each sweep prints what it tried.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "file_commit/commit.h"
#include "file_commit/recovery.h"
#include "file_commit/run_folder.h"
#include "tests/support/file_layers.h"
#include "tests/support/files.h"
#include "tests/support/power_cut.h"

namespace sorelune {
namespace {

// The table every layer of the sweeps stands on.
FileSystem& Platform() {
    static PrivateLockFileSystem platform(RealFileSystem());
    return platform;
}

// The sweeps run beside other test programs in one session and one
// temporary folder: they get a temporary folder and a save's mutex of
// their own, so that their recoveries never take another program's run
// for an ended one, nor their saves keep it waiting.
class OwnTemporaryFolder : public testing::Environment {
public:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // Those of sweeps that have ended (the run's own folder in each outlived them), and one of an
        // earlier process of the same id.
        WIN32_FIND_DATAA found;
        const HANDLE find = FindFirstFileA((std::string(temp) + "file-sweep-*").c_str(), &found);
        for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &found)) {
            const DWORD pid = std::strtoul(found.cFileName + 11, nullptr, 10);
            const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
            const bool running = process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
            if (process) CloseHandle(process);
            if (!running || pid == GetCurrentProcessId()) RemoveTree(std::string(temp) + found.cFileName + "\\");
        }
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        folder_ = std::string(temp) + "file-sweep-" + std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        ASSERT_TRUE(SetEnvironmentVariableA("TMP", folder_.c_str()) && SetEnvironmentVariableA("TEMP", folder_.c_str()));
        UseFileSystem(&Platform());
        // The run's own folder is made once in a process, before any sweep: its making is not a save's.
        ASSERT_NE(OwnRunFolder(), nullptr);
    }
    void TearDown() override {
        UseFileSystem(nullptr);
        RemoveTree(folder_);  // all but the run's own folder, which goes as the process ends
    }

private:
    std::string folder_;
};
testing::Environment* const kOwnTemporaryFolder = testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);

unsigned Stride() {
    const char* sweep = std::getenv("SORELUNE_SWEEP");
    return sweep && std::string(sweep) == "all" ? 1 : 11;
}

struct Shape {
    const char* name;
    bool inPlace;           // each file has a second name: written over in place
    std::size_t padTo;      // settings.ini's size; above the profile functions' first buffer for the large ones
    bool corvantaAbsent;    // the save makes corvanta.ini
};
const Shape kShapes[] = {
    {"renamed, small", false, 0, false},
    {"renamed, 40 KiB", false, 40 << 10, false},
    {"in place, small", true, 0, false},
    {"in place, 40 KiB", true, 40 << 10, false},
    {"renamed, corvanta.ini absent", false, 0, true},
};

std::string SettingsBefore(std::size_t padTo) {
    std::string text = "; the main program's\r\n[settings]\r\nCopyPath=D:\\old\r\nKeepDays=30\r\n[notes]\r\n";
    for (int i = 0; text.size() < padTo; ++i) text += "Note" + std::to_string(10000 + i) + "=sett-" + std::to_string(i) + "\r\n";
    return text + "[tail]\r\nLast=1\r\n";
}
const char kCorvantaBefore[] = "[ports]\r\nCOM1=on\r\n[settings]\r\nDevCount=8\r\nAutoOverlay=1\r\n";

std::string TempPath() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// The two files of one shape, in a folder of the test's own, and what a save writes into them.
class Sweep {
public:
    explicit Sweep(const Shape& shape)
        : shape_(shape), folder_(scratch_.path() + "files\\"), keep_(Widen(scratch_.path() + "kept\\")),
          before_(SettingsBefore(shape.padTo)) {
        set_.folder = folder_;
        set_.files = {"settings.ini", "corvanta.ini"};
        set_.section = "settings";
        // The bytes a whole save leaves, from one run with nothing failing.
        Reset();
        EXPECT_TRUE(Commit().empty()) << "a save with nothing failing was refused";
        settingsAfter_ = ReadFileBytes(folder_ + "settings.ini");
        corvantaAfter_ = ReadFileBytes(folder_ + "corvanta.ini");
        EXPECT_NE(settingsAfter_, before_);
    }

    // Both files as before, written durably, and nothing of an earlier run left.
    void Reset() {
        RemoveTree(folder_);
        CreateDirectoryA(folder_.c_str(), nullptr);
        WriteFileBytes(folder_ + "settings.ini", before_);
        if (!shape_.corvantaAbsent) WriteFileBytes(folder_ + "corvanta.ini", kCorvantaBefore);
        if (shape_.inPlace) {
            for (const char* file : {"settings.ini", "corvanta.ini"}) {
                CreateHardLinkA((folder_ + "second-" + file).c_str(), (folder_ + file).c_str(), nullptr);
            }
        }
        for (const std::string& name : FilesMatching(TempPath() + "sorelune-*.journal*")) DeleteFileA((TempPath() + name).c_str());
        if (RunFolder* run = OwnRunFolder()) {
            const std::string own = Narrow(run->path());
            for (const std::string& name : FilesMatching(own + "*")) DeleteFileA((own + name).c_str());
        }
    }

    std::vector<CommitRefusal> Commit(const SaveObserver& observe = nullptr) {
        return CommitFiles(
            set_,
            [](const std::string& file, const FileNow&) {
                FileWrites writes;
                if (file == "settings.ini") {
                    writes.writes = {{"CopyPath", "D:\\a longer new path"}, {"KeepDays", "45"}};
                } else {
                    writes.writes = {{"DevCount", "16"}, {"AutoOverlay", "0"}};
                }
                return writes;
            },
            observe);
    }

    // A save ended as its first file is in place, as when the process is
    // ended there: its journal is on the disk, one file new, one old.
    void CutOffAfterFirstFile() {
        Reset();
        FailingFileSystem ended(Platform(), 0, FailingFileSystem::Mode::Once);
        const UsingFiles use(ended);
        bool first = true;
        (void)Commit([&](SavePoint point, const char*) {
            if (point == SavePoint::Put && first) ended.FailFromNow();
            if (point == SavePoint::Put) first = false;
        });
    }

    void Recover() { (void)RecoverAndTidy(set_, Widen(TempPath())); }

    bool AllNew() const {
        return ReadFileBytes(folder_ + "settings.ini") == settingsAfter_ &&
               ReadFileBytes(folder_ + "corvanta.ini") == corvantaAfter_;
    }
    bool AllOld() const {
        const bool corvantaOld = shape_.corvantaAbsent ? !FileExists(folder_ + "corvanta.ini")
                                                       : ReadFileBytes(folder_ + "corvanta.ini") == kCorvantaBefore;
        return ReadFileBytes(folder_ + "settings.ini") == before_ && corvantaOld;
    }
    // Where each file stands, for a failure's message.
    std::string Sides() const {
        const std::string settings = ReadFileBytes(folder_ + "settings.ini");
        const std::string corvanta = ReadFileBytes(folder_ + "corvanta.ini");
        const auto side = [](const std::string& now, const std::string& old, const std::string& after, bool absent) {
            return absent ? "absent" : now == old ? "old" : now == after ? "new" : "neither";
        };
        return std::string("settings.ini ") + side(settings, before_, settingsAfter_, !FileExists(folder_ + "settings.ini")) +
               ", corvanta.ini " + side(corvanta, kCorvantaBefore, corvantaAfter_, !FileExists(folder_ + "corvanta.ini")) +
               ", left:" + LeftBehind(false);
    }
    // What the tool left that it should not have: empty where nothing.
    std::string LeftBehind(bool runFolderToo) const {
        std::string left;
        for (const std::string& name : FilesMatching(folder_ + "*")) {
            if (name.find("sorelune") != std::string::npos) left += " " + name;
        }
        for (const std::string& name : FilesMatching(TempPath() + "sorelune-*.journal*")) left += " temp\\" + name;
        if (RunFolder* run = runFolderToo ? OwnRunFolder() : nullptr) {
            for (const std::string& name : FilesMatching(Narrow(run->path()) + "*")) left += " run\\" + name;
        }
        return left;
    }

    const FileSet& set() const { return set_; }
    const std::wstring& keepFolder() const { return keep_; }

private:
    static std::string Narrow(const std::wstring& text) {
        std::string narrow;
        for (const wchar_t c : text) narrow += static_cast<char>(c);
        return narrow;
    }

    const Shape& shape_;
    TempFolder scratch_;
    std::string folder_;
    std::wstring keep_;
    FileSet set_;
    std::string before_, settingsAfter_, corvantaAfter_;
};

// One line of figures a sweep prints.
struct Tally {
    const char* what;
    const Shape& shape;
    unsigned calls = 0, tried = 0, held = 0;
    ~Tally() {
        std::printf("%s, %s: %u calls in a run with nothing failing; %u tried, %u kept the promise\n", what, shape.name,
                    calls, tried, held);
    }
};

class FileSweep : public testing::TestWithParam<Shape> {};

TEST_P(FileSweep, EveryCallOfASaveFailingInTurn) {
    Sweep sweep(GetParam());
    for (const auto mode : {FailingFileSystem::Mode::Once, FailingFileSystem::Mode::FromThenOn}) {
        Tally tally{mode == FailingFileSystem::Mode::Once ? "a save, one call failing" : "a save, every call failing from one on",
                    GetParam()};
        for (unsigned n = 1;; n += Stride()) {
            sweep.Reset();
            FailingFileSystem layer(Platform(), n, mode);
            std::vector<CommitRefusal> refusals;
            {
                const UsingFiles use(layer);
                refusals = sweep.Commit();
            }
            if (!layer.failed()) {
                tally.calls = layer.calls();
                break;
            }
            ++tally.tried;
            SCOPED_TRACE("call " + std::to_string(n) + " failing: " + NameOf(layer.firstFailed()));
            const bool answered = refusals.empty() ? sweep.AllNew() : !refusals[0].file.empty();
            EXPECT_TRUE(answered) << (refusals.empty() ? "saved, but the files do not hold the new values"
                                                       : "refused without naming a file");
            EXPECT_TRUE(layer.open().empty()) << layer.open().size() << " handles left open, the first from "
                                              << NameOf(layer.open().begin()->second);
            sweep.Recover();
            const bool oneSide = sweep.AllOld() || sweep.AllNew();
            EXPECT_TRUE(oneSide) << "after a recovery the files are neither both old nor both new: " << sweep.Sides();
            const std::string left = sweep.LeftBehind(true);
            EXPECT_EQ(left, "");
            if (answered && oneSide && left.empty() && layer.open().empty()) ++tally.held;
            if (n > 1000) break;
        }
    }
}

TEST_P(FileSweep, EveryCallOfARecoveryFailingInTurn) {
    Sweep sweep(GetParam());
    for (const auto mode : {FailingFileSystem::Mode::Once, FailingFileSystem::Mode::FromThenOn}) {
        Tally tally{mode == FailingFileSystem::Mode::Once ? "a recovery, one call failing"
                                                           : "a recovery, every call failing from one on",
                    GetParam()};
        for (unsigned n = 1;; n += Stride()) {
            sweep.CutOffAfterFirstFile();
            ASSERT_FALSE(sweep.AllOld() || sweep.AllNew()) << "the save was not cut off between its files";
            FailingFileSystem layer(Platform(), n, mode);
            {
                const UsingFiles use(layer);
                sweep.Recover();
            }
            if (!layer.failed()) {
                tally.calls = layer.calls();
                break;
            }
            ++tally.tried;
            SCOPED_TRACE("call " + std::to_string(n) + " failing: " + NameOf(layer.firstFailed()));
            EXPECT_TRUE(layer.open().empty()) << layer.open().size() << " handles left open";
            sweep.Recover();  // the next start
            const bool oneSide = sweep.AllOld() || sweep.AllNew();
            EXPECT_TRUE(oneSide) << "the next start did not bring the files to one side: " << sweep.Sides();
            const std::string left = sweep.LeftBehind(false);
            EXPECT_EQ(left, "");
            if (oneSide && left.empty() && layer.open().empty()) ++tally.held;
            if (n > 1000) break;
        }
    }
}

// What the recovery sweep found, by the kind of call: a journal whose read
// the system refused was removed as if cut off, and a file whose time it
// would not tell was judged another program's, with one file new and the
// other old, or the reserved space left at a file's end.
TEST(FileSweepFound, ARecoveryOfWhichOneReadOrQueryIsRefusedLeavesTheNextStartToFinish) {
    for (const Shape& shape : {kShapes[0], kShapes[2]}) {
        Sweep sweep(shape);
        for (const FileCall kind : {FileCall::ReadFile, FileCall::SetFilePointerEx, FileCall::GetFileTime,
                                    FileCall::QueryFileIndex}) {
            for (unsigned nth = 1;; ++nth) {
                SCOPED_TRACE(std::string(shape.name) + ", " + NameOf(kind) + " " + std::to_string(nth) + " refused");
                sweep.CutOffAfterFirstFile();
                FailingFileSystem layer(Platform(), kind, nth);
                {
                    const UsingFiles use(layer);
                    sweep.Recover();
                }
                if (!layer.failed()) break;
                sweep.Recover();
                EXPECT_TRUE(sweep.AllOld() || sweep.AllNew()) << sweep.Sides();
                EXPECT_EQ(sweep.LeftBehind(false), "");
            }
        }
    }
}

TEST_P(FileSweep, ThePowerGoingAtEveryCallOfASave) {
    Sweep sweep(GetParam());
    Tally tally{"a save, the power going", GetParam()};
    // Nothing, everything, then some: once in the sample, three times in the whole sweep.
    const PowerCutFileSystem::Survival survivals[] = {
        PowerCutFileSystem::Survival::Nothing, PowerCutFileSystem::Survival::Everything,
        PowerCutFileSystem::Survival::Some, PowerCutFileSystem::Survival::Some, PowerCutFileSystem::Survival::Some};
    const std::size_t states = Stride() == 1 ? 5 : 3;
    for (unsigned n = 1;; n += Stride()) {
        bool cut = false;
        for (std::size_t s = 0; s < states; ++s) {
            sweep.Reset();
            std::mt19937 random(n * 31 + static_cast<unsigned>(s));
            std::string chosen;
            {
                PowerCutFileSystem layer(Platform(), n, sweep.keepFolder());
                {
                    const UsingFiles use(layer);
                    (void)sweep.Commit();
                }
                cut = layer.cut();
                if (!cut) {
                    tally.calls = layer.calls();
                    break;
                }
                chosen = layer.Restore(survivals[s], &random);
            }
            ++tally.tried;
            SCOPED_TRACE("the power gone at call " + std::to_string(n) + ", " + chosen);
            sweep.Recover();  // the next start
            const bool oneSide = sweep.AllOld() || sweep.AllNew();
            EXPECT_TRUE(oneSide) << "after the power came back the files are neither both old nor both new: " << sweep.Sides();
            const std::string left = sweep.LeftBehind(false);
            EXPECT_EQ(left, "");
            if (oneSide && left.empty()) ++tally.held;
        }
        if (!cut || n > 1000) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FileSweep, testing::ValuesIn(kShapes), [](const testing::TestParamInfo<Shape>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
}  // namespace sorelune
