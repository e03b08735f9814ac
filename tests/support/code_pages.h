// Texts as bytes of a code page: what a file in it holds, or what an ANSI
// reader of a window gets on a system with that code page.
#pragma once

#include <windows.h>

#include <string>

namespace sorelune {

// Converted as the system converts a text for its A functions: a character
// the code page lacks comes out as its default character.
inline std::string InCodePage(const std::wstring& text, unsigned codePage = CP_ACP) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}

// GBK, the operators' code page (936).
inline std::string Gbk(const std::wstring& text) { return InCodePage(text, 936); }

}  // namespace sorelune
