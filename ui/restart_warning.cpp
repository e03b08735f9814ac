// The text of the failed-restart warning.
#include "ui/restart_warning.h"

#include "ui/confirm.h"

namespace sorelune {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring FilledInserts(const std::wstring& text, const std::wstring& value) {
    std::wstring filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool insert = text[i] == L'%' && i + 1 < text.size() && IsDigit(text[i + 1]) && text[i + 1] != L'0';
        if (!insert) {
            filled += text[i];
            continue;
        }
        i += (i + 2 < text.size() && IsDigit(text[i + 2])) ? 2 : 1;
        // A format of its own ("%1!s!") goes with the insert.
        if (i + 1 < text.size() && text[i + 1] == L'!') {
            const std::size_t end = text.find(L'!', i + 2);
            if (end != std::wstring::npos) i = end;
        }
        filled += value;
    }
    return filled;
}

std::wstring RestartWarningText(RestartFailure failure, const std::wstring& program, const std::wstring& systemText) {
    std::wstring text = failure == RestartFailure::NotEnded ? kNotEndedText : kNotStartedText;
    text += L"\r\n" + program;
    const std::wstring reason = TrimmedReason(FilledInserts(systemText, program));
    if (!reason.empty()) text += L"：" + reason;
    return text;
}

}  // namespace sorelune
