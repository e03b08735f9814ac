// The rules for a half-written file that another program wrote since.
//
// A profile writer never takes a line away: each key it writes either gets
// a new value on its own line, or a line of its own added (and a section
// header with it). So the lines of what it started from are, in order, the
// lines of what it left, but for values changed and lines added. A state
// that a write cut off leaves is the bytes written up to the cut, then the
// bytes written over from there: its lines are the written bytes' lines,
// one line spliced at the cut, then the other's lines. Each side is walked
// against the file once, from its start and from its end, so that any cut
// is tried at the cost of the few lines around it.
#include "file_commit/torn_file.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "file_commit/profile_check.h"

namespace sorelune {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Where the cut may fall: every sector of a write torn by a power cut,
// and the two places the file itself points to.
constexpr std::size_t kSector = 512;
// More lines than another program's writes add at one place are not theirs.
constexpr std::size_t kMostAddedTogether = 64;

// A text's lines, each with its line end.
class Lines {
public:
    explicit Lines(const std::string& text) : text_(text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            starts_.push_back(at);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        starts_.push_back(text.size());
    }
    std::size_t count() const { return starts_.size() - 1; }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }
    // The line `at` falls in; count() for the end.
    std::size_t LineOf(std::size_t at) const {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    }
    std::size_t StartOf(std::size_t line) const { return starts_[line]; }

private:
    const std::string& text_;
    std::vector<std::size_t> starts_;
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The key of a "key=value" line; empty for any other.
std::string_view KeyOfLine(std::string_view line) {
    line = Trimmed(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.empty() || line.front() == '[' || line.front() == ';') return {};
    return Trimmed(line.substr(0, equals));
}

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// A line a profile writer adds: a key with its value, or a section's header.
bool Addable(std::string_view line) {
    const std::string_view text = Trimmed(line);
    return !KeyOfLine(text).empty() || (text.size() > 2 && text.front() == '[' && text.back() == ']');
}

// Whether the writer makes `now` of `was`: the same line, or the same key with another value.
enum class Fit { None, Same, Rewritten };
Fit FitOf(std::string_view was, std::string_view now) {
    if (was == now) return Fit::Same;
    return SameKey(KeyOfLine(was), KeyOfLine(now)) ? Fit::Rewritten : Fit::None;
}

// How far the lines of one side are found in order in the file's lines.
struct Walk {
    std::vector<std::size_t> at;     // for each count of the side's lines taken, the file's lines used (kNone: not found)
    std::vector<std::size_t> edits;  // and the lines changed or added so far
};

// The side's lines from its start, against the file's from its start.
Walk Forward(const Lines& side, const Lines& file) {
    Walk walk{std::vector<std::size_t>(side.count() + 1, kNone), std::vector<std::size_t>(side.count() + 1, 0)};
    std::size_t j = 0, edits = 0;
    walk.at[0] = 0;
    for (std::size_t i = 0; i < side.count(); ++i) {
        std::size_t added = 0;
        while (j < file.count() && FitOf(side[i], file[j]) == Fit::None && Addable(file[j]) && added < kMostAddedTogether) {
            ++j;
            ++added;
        }
        if (j == file.count() || FitOf(side[i], file[j]) == Fit::None) break;
        edits += added + (FitOf(side[i], file[j]) == Fit::Rewritten ? 1 : 0);
        walk.at[i + 1] = ++j;
        walk.edits[i + 1] = edits;
    }
    return walk;
}

// The side's lines from its end, against the file's from its end: `at[n]`
// is where in the file the side's last n lines begin.
Walk Backward(const Lines& side, const Lines& file) {
    Walk walk{std::vector<std::size_t>(side.count() + 1, kNone), std::vector<std::size_t>(side.count() + 1, 0)};
    std::size_t j = file.count(), edits = 0;
    walk.at[0] = j;
    // Lines the writer added at the file's end (a section it added) come after all of the side's.
    for (std::size_t n = 0; n < side.count(); ++n) {
        const std::size_t i = side.count() - 1 - n;
        std::size_t added = 0;
        while (j > 0 && FitOf(side[i], file[j - 1]) == Fit::None && Addable(file[j - 1]) && added < kMostAddedTogether) {
            --j;
            ++added;
        }
        if (j == 0 || FitOf(side[i], file[j - 1]) == Fit::None) break;
        edits += added + (FitOf(side[i], file[j - 1]) == Fit::Rewritten ? 1 : 0);
        walk.at[n + 1] = --j;
        walk.edits[n + 1] = edits;
    }
    return walk;
}

// The fewest lines changed or added that make the file of a state cut off
// at `cut` (writing `head` over `rest`, extended by the reserved space), or kNone
// where no such writes make it.
struct Cut {
    const std::string& head;
    const std::string& rest;  // extended
    const Lines& headLines;
    const Lines& restLines;
    const Lines& fileLines;
    const Walk& forward;   // of head
    const Walk& backward;  // of rest
};

std::size_t EditsAt(const Cut& c, std::size_t cut, std::string* spliced) {
    // The state's lines: the head's whole lines before the cut, the line
    // spliced at it, the rest's lines after it.
    const std::size_t headLine = c.headLines.LineOf(cut);
    const std::size_t spliceStart = c.headLines.StartOf(std::min(headLine, c.headLines.count()));
    const std::size_t restLine = c.restLines.LineOf(cut);
    const std::size_t after = restLine == c.restLines.count() || c.restLines.StartOf(restLine) == cut
                                  ? restLine
                                  : restLine + 1;  // the first of the rest's lines wholly after the cut
    const std::size_t spliceEnd = c.restLines.StartOf(after);
    *spliced = c.head.substr(spliceStart, cut - spliceStart) + c.rest.substr(cut, spliceEnd - cut);
    const std::size_t tail = c.restLines.count() - after;
    const std::size_t from = c.forward.at[std::min(headLine, c.headLines.count())];
    const std::size_t to = c.backward.at[tail];
    if (from == kNone || to == kNone || from > to || to - from > kMostAddedTogether + 1) return kNone;
    std::size_t edits = c.forward.edits[std::min(headLine, c.headLines.count())] + c.backward.edits[tail];
    // Between them: the spliced line, as it is or with another value, and lines added.
    bool placed = spliced->empty();
    for (std::size_t j = from; j < to; ++j) {
        const Fit fit = placed ? Fit::None : FitOf(*spliced, c.fileLines[j]);
        if (fit != Fit::None) {
            placed = true;
            edits += fit == Fit::Rewritten ? 1 : 0;
        } else if (Addable(c.fileLines[j])) {
            ++edits;
        } else {
            return kNone;
        }
    }
    return placed ? edits : kNone;
}

// The states found at the fewest edits so far, each as the bytes written
// and written over and where it was cut.
struct Found {
    std::size_t edits = kNone;
    std::vector<std::pair<const std::string*, std::size_t>> cuts;  // (head, cut); the rest is the other side's
};

// One way a write goes (`head` over `rest`, extended by the reserved space), with
// what tells its cuts apart.
struct Way {
    Way(const std::string& head, const std::string& rest)
        : head(head), extended(rest.size() < head.size() ? rest + head.substr(rest.size()) : rest) {
        const std::size_t common = std::min(head.size(), extended.size());
        lastDiffering.assign(common + 1, kNone);
        for (std::size_t i = 0; i < common; ++i) {
            lastDiffering[i + 1] = head[i] != extended[i] ? i : lastDiffering[i];
        }
    }
    // Cuts between which the two hold the same bytes leave the same state:
    // each is known by the first of them.
    std::size_t FirstLike(std::size_t cut) const {
        const std::size_t last = lastDiffering[cut];
        return last == kNone ? 0 : last + 1;
    }
    std::string StateAt(std::size_t cut) const { return head.substr(0, cut) + extended.substr(cut); }

    const std::string& head;
    std::string extended;
    std::vector<std::size_t> lastDiffering;  // for each length, the last position before it where they differ
};

// The states writing `way.head` over the rest leaves when cut off, at the fewest edits from `now`.
void ConsiderCuts(const Way& way, const std::string& now, const Lines& nowLines, Found* found) {
    const std::string& head = way.head;
    const std::string& extended = way.extended;
    const Lines headLines(head), restLines(extended);
    const Walk forward = Forward(headLines, nowLines);
    const Walk backward = Backward(restLines, nowLines);
    const Cut c{head, extended, headLines, restLines, nowLines, forward, backward};
    const std::size_t longest = std::min(head.size(), extended.size());
    std::vector<std::size_t> cuts = {0, longest};
    std::size_t same = 0;
    while (same < now.size() && same < head.size() && now[same] == head[same]) ++same;
    cuts.push_back(same);
    std::size_t tail = 0;
    while (tail < now.size() && tail < extended.size() && now[now.size() - 1 - tail] == extended[extended.size() - 1 - tail]) {
        ++tail;
    }
    cuts.push_back(extended.size() - tail);
    for (std::size_t cut = kSector; cut < longest; cut += kSector) cuts.push_back(cut);
    // Where the written bytes' lines are still found in `now`, the cut may
    // fall at the start of the next one, or in it as far as a line of `now`
    // there starts as it does: the line spliced at the cut.
    for (std::size_t line = 0; line < headLines.count() && forward.at[line] != kNone; ++line) {
        const std::size_t start = headLines.StartOf(line);
        cuts.push_back(start);
        for (std::size_t j = forward.at[line]; j < nowLines.count() && j < forward.at[line] + 3; ++j) {
            const std::string_view candidate = nowLines[j];
            std::size_t n = 0;
            while (n < candidate.size() && start + n < head.size() && candidate[n] == head[start + n]) ++n;
            cuts.push_back(start + n);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t& cut : cuts) cut = way.FirstLike(std::min(cut, longest));
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (const std::size_t cut : cuts) {
        std::string spliced;
        const std::size_t edits = EditsAt(c, cut, &spliced);
        if (edits == kNone || edits > found->edits) continue;
        if (edits < found->edits) {
            found->edits = edits;
            found->cuts.clear();
        }
        const std::pair<const std::string*, std::size_t> at(&head, cut);
        if (std::find(found->cuts.begin(), found->cuts.end(), at) == found->cuts.end()) found->cuts.push_back(at);
    }
}

// The fewest edits that make `now` of the whole of `origin`.
std::size_t EditsFrom(const std::string& origin, const Lines& nowLines) {
    const Lines lines(origin);
    const Walk walk = Forward(lines, nowLines);
    const std::size_t from = walk.at[lines.count()];
    if (from == kNone) return kNone;
    std::size_t edits = walk.edits[lines.count()];
    for (std::size_t j = from; j < nowLines.count(); ++j) {
        if (!Addable(nowLines[j])) return kNone;
        ++edits;
    }
    return edits;
}

std::wstring KeyOf(const std::wstring& entry) {
    const std::size_t equals = entry.find(L'=');
    std::wstring key = entry.substr(0, equals);
    while (!key.empty() && (key.back() == L' ' || key.back() == L'\t')) key.pop_back();
    return key;
}

bool HasValue(const std::wstring& entry) { return entry.find(L'=') != std::wstring::npos; }

SectionWrite WriteOf(const std::wstring& section, const std::wstring& entry) {
    const std::size_t equals = entry.find(L'=');
    return {section, KeyOf(entry), entry.substr(equals + 1)};
}

const SectionEntries* Find(const std::vector<SectionEntries>& sections, const std::wstring& name) {
    for (const SectionEntries& section : sections) {
        if (SameName(section.name, name)) return &section;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> TornOrigins(const std::string& before, const std::string& after, const std::string& now) {
    const Lines nowLines(now);
    const Way forward(after, before), backward(before, after);
    Found found;
    ConsiderCuts(forward, now, nowLines, &found);
    ConsiderCuts(backward, now, nowLines, &found);
    // A whole state made so with no more edits is the answer: not torn.
    for (const std::string* whole : {&before, &after}) {
        const std::size_t edits = EditsFrom(*whole, nowLines);
        if (edits != kNone && edits <= found.edits) return {};
    }
    std::vector<std::string> origins;
    for (const auto& [head, cut] : found.cuts) {
        std::string state = (head == &after ? forward : backward).StateAt(cut);
        if (state == before || state == after) continue;
        if (std::find(origins.begin(), origins.end(), state) == origins.end()) origins.push_back(std::move(state));
    }
    return origins;
}

bool HoldsTornLine(const std::string& before, const std::string& after, const std::string& now) {
    const Way forward(after, before), backward(before, after);
    // Sorted vectors, not a hash set and a multimap: the same lookups,
    // without those containers' code in the exe.
    std::vector<std::string_view> whole;
    for (const std::string* side : {&before, &after}) {
        const Lines lines(*side);
        for (std::size_t i = 0; i < lines.count(); ++i) whole.push_back(lines[i]);
    }
    std::sort(whole.begin(), whole.end());
    // The lines of `now` that neither side holds, by length: few, and only
    // these are compared with a splice, which is never copied out (a line
    // of a megabyte is cut at every sector of it).
    const Lines nowLines(now);
    std::vector<std::pair<std::size_t, std::string_view>> strange;
    for (std::size_t i = 0; i < nowLines.count(); ++i) {
        if (!std::binary_search(whole.begin(), whole.end(), nowLines[i])) {
            strange.emplace_back(nowLines[i].size(), nowLines[i]);
        }
    }
    if (strange.empty()) return false;
    std::sort(strange.begin(), strange.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const std::string& b = forward.extended;   // before, with the reserved space
    const std::string& a = backward.extended;  // after, with the old tail
    const Lines bLines(b), aLines(a);
    // Each way's splice at each sector: the written bytes' line up to it, the other's from it.
    for (std::size_t cut = kSector; cut < b.size(); cut += kSector) {
        for (const bool afterFirst : {true, false}) {
            const std::string& head = afterFirst ? a : b;
            const std::string& rest = afterFirst ? b : a;
            const Lines& headLines = afterFirst ? aLines : bLines;
            const Lines& restLines = afterFirst ? bLines : aLines;
            const std::size_t start = head[cut - 1] == '\n' ? cut : headLines.StartOf(headLines.LineOf(cut - 1));
            const std::size_t end = restLines.StartOf(restLines.LineOf(cut) + 1);
            const std::size_t length = (cut - start) + (end - cut);
            const auto from = std::lower_bound(strange.begin(), strange.end(), length,
                                               [](const auto& line, std::size_t n) { return line.first < n; });
            for (auto line = from; line != strange.end() && line->first == length; ++line) {
                const std::string_view text = line->second;
                if (text.compare(0, cut - start, head, start, cut - start) == 0 &&
                    text.compare(cut - start, end - cut, rest, cut, end - cut) == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::optional<std::vector<SectionWrite>> WritesBetween(const std::vector<SectionEntries>& origin,
                                                       const std::vector<SectionEntries>& now) {
    std::vector<SectionWrite> writes;
    for (const SectionEntries& was : origin) {
        const SectionEntries* is = Find(now, was.name);
        if (!is || is->entries.size() < was.entries.size()) return std::nullopt;
        for (std::size_t i = 0; i < is->entries.size(); ++i) {
            const std::wstring& entry = is->entries[i];
            if (i < was.entries.size()) {
                if (entry == was.entries[i]) continue;
                // The same key with another value; an entry without one is never rewritten.
                if (!HasValue(entry) || !HasValue(was.entries[i]) || !SameName(KeyOf(entry), KeyOf(was.entries[i]))) {
                    return std::nullopt;
                }
            } else if (!HasValue(entry)) {
                return std::nullopt;
            }
            writes.push_back(WriteOf(is->name, entry));
        }
    }
    for (const SectionEntries& is : now) {
        if (Find(origin, is.name)) continue;
        for (const std::wstring& entry : is.entries) {
            if (!HasValue(entry)) return std::nullopt;
            writes.push_back(WriteOf(is.name, entry));
        }
    }
    return writes;
}

}  // namespace sorelune
