// Bounds on what a journal may be before it is read whole: a journal of the
// tool's holds the two INI files' bytes before and after a save of theirs,
// so anything much larger than the files as they stand is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sorelune {

// One file a journal may name, with its size now (0 where there is none).
struct FileNow {
    std::string name;
    std::uint64_t size = 0;
};

// The most bytes of one file that a journal may hold, before or after:
// twice the file as it stands (the platform's writer may add a line end to
// every line) and room for what the seven values and the writer's tidying
// can add or take away.
std::uint64_t JournalTextLimit(std::uint64_t sizeNow);

// The most bytes a journal of `files` as they stand may take.
std::uint64_t JournalSizeLimit(const std::vector<FileNow>& files);

// Reads `count` bytes at `offset` of a journal's file, all of them or none.
class JournalPeek {
public:
    virtual bool Read(std::uint64_t offset, std::size_t count, std::string* bytes) = 0;

protected:
    ~JournalPeek() = default;
};

// True when a journal's file of `size` bytes is no larger than a journal of
// `files` may be, starts as one and declares lengths that fit both: each
// text within its file's limit and all of them, the trailer's length
// included, exactly filling the file. Reads only the fixed fields; what is
// not checked here (the checksum, the flags' values) the decoding checks.
bool JournalLengthsFit(std::uint64_t size, const std::vector<FileNow>& files, JournalPeek& peek);

}  // namespace sorelune
