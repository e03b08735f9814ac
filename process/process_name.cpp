// Executable-name comparison, apart from the process calls so it can be tested alone.
#include "process/process_name.h"

#include "base/ansi_text.h"

namespace sorelune {

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lower[i]);
        if (StartsDoubleByte(c)) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            lower[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool SameProcessName(const std::string& a, const std::string& b, bool caseSensitive) {
    return caseSensitive ? a == b : LowerAscii(a) == LowerAscii(b);
}

}  // namespace sorelune
