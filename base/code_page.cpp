// Conversions through the system's ANSI code page.
#include "base/code_page.h"

#include <windows.h>

namespace sorelune {

static_assert(CP_ACP == 0, "Widen's default code page");

std::wstring Widen(const std::string& text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    // No byte makes more than one character, so one pass into a buffer of
    // the text's size does it (a whole file's text is converted so); the
    // pass that only counts stays for a code page that would not fit.
    std::wstring wide(text.size(), L'\0');
    int length = MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], size);
    if (length <= 0) {
        length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
        if (length <= 0) return std::wstring();
        wide.assign(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    }
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::optional<std::string> NarrowExactly(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, nullptr,
                                           &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, &narrow[0], length, nullptr, &usedDefault);
    // Also proven by the way back, so that no mapping short of exact slips through.
    if (usedDefault || Widen(narrow) != text) return std::nullopt;
    return narrow;
}

}  // namespace sorelune
