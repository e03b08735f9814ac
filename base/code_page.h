// Texts between the ANSI code page (GBK on the operators' machines) and UTF-16.
#pragma once

#include <optional>
#include <string>

namespace sorelune {

// Text in `codePage` (the ANSI one unless told) as UTF-16. Every byte
// sequence converts; one that is not valid there comes out as the code
// page's replacement, as the platform reads it.
std::wstring Widen(const std::string& text, unsigned codePage = 0 /* CP_ACP */);

// UTF-16 text in the ANSI code page, or nothing when a character has no
// exact counterpart there: no '?' and no look-alike stands in for it.
std::optional<std::string> NarrowExactly(const std::wstring& text);

}  // namespace sorelune
