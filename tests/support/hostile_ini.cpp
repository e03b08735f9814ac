// The hostile INI files.
#include "tests/support/hostile_ini.h"

#include <random>

namespace sorelune {

// Wide text in a code page: UTF-8, or the ANSI one (GBK) the tool's texts are in.
std::string Narrow(const std::wstring& text, UINT codePage) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string LongText(std::size_t size) {
    std::string text;
    while (text.size() + 7 <= size) text += "\xB2\xC9\xBC\xAF" "ab\\";  // 采集 in GBK
    return text + std::string(size - text.size(), 'z');
}

std::vector<HostileCase> HostileCases() {
    using namespace std::string_literals;  // some bytes are NULs
    const std::string mib = std::string(1 << 20, 'x');
    const std::wstring unicodeSettings =
        L"; \u6ce8\r\n[settings]\r\nCopyPath=D:\\\u91c7\u96c6\r\nDevLogFlag=1\r\n[o]\r\nK=\u503c\r\n";
    const std::wstring unicodeCorvanta = L"[settings]\r\nDevCount=\u516b\r\nHuntPortFlag=1\r\n";
    return {
        {"random bytes", RandomBytes(16384, 6), RandomBytes(4096, 7), {}, L""},
        {"random bytes around keys, NUL bytes, bytes that are not GBK, a lone lead byte",
         RandomBytes(3000, 8) + "\r\n; comment \x81\x20with\xFF bytes\r\n[settings]\r\nCopyPath=D:\\a\x81\r\n"
             "ReserveSpace=12\0" "34\r\n\0\0\0\r\nCopyParalls=\x80\xFE\xFF\r\nDevLogFlag=on\r\n"s +
             RandomBytes(2000, 9) + "\r\n[other]\r\nKey=\x81\x7F\xA1\r\nNul=a\0b\r\n"s,
         "[x]\r\ny=\xB2\xC9\r\n[settings]\r\nDevCount=4\0tail\r\nAutoOverlay=1\0\r\nHuntPortFlag=1\x81"s,
         {}, L""},
        {"a 1 MiB storage path, typed at its end",
         "; long\r\n[settings]\r\nCopyPath=" + LongText(1 << 20) + "\r\nReserveSpace=5\r\n[tail]\r\nk=v\r\n",
         "[settings]\r\nDevCount=2\r\n", {}, L"Z\u5c3e"},
        {"a 1 MiB line that is not a key, and a 1 MiB comment",
         "[settings]\r\n" + mib + "\r\nCopyPath=D:\\x\r\n;" + mib + "\r\n[tail]\r\nk=v\r\n",
         "[settings]\r\n" + mib + "\r\n", {}, L""},
        {"lines without '=', keys before any section, a second [settings], the same key twice",
         "junk line\r\nbefore=section\r\n; top\r\n[settings]\r\nno equals here\r\nCopyPath=first\r\nCopyPath=again\r\n"
         "ReserveSpace = \"50\"\r\n[other]\r\nA=1\r\n[settings]\r\nCopyPath=second\r\nCopyParalls=c2\r\n",
         "[settings]\r\nDevCount=1\r\nDevCount=2\r\n[settings]\r\nAutoOverlay=1\r\n",
         {{"junk line", "before=section", "no equals here", "CopyPath=again", "[settings]", "[settings]",
           "CopyPath=second", "CopyParalls=c2"},
          {"DevCount=2", "[settings]", "[settings]", "AutoOverlay=1"}},
         L""},
        {"section and keys in other case", "[SETTINGS]\r\nCOPYPATH=up\r\ndevlogflag=1\r\n[Other]\r\nK=v\r\n",
         "[Settings]\r\nautooverlay=1\r\ndevcount=3\r\n", {}, L""},
        {"CR-only line ends", "; c\r[settings]\rCopyPath=D:\\cr\rReserveSpace=9\r[other]\rK=v\r",
         "[settings]\rHuntPortFlag=1\rDevCount=5\r", {}, L""},
        {"LF-only line ends", "; c\n[settings]\nCopyPath=D:\\lf\nReserveSpace=9\n[other]\nK=v\n",
         "[settings]\nHuntPortFlag=1\nDevCount=5\n", {}, L""},
        {"no line end at the end of the file", "; c\r\n[other]\r\nK=v\r\n[settings]\r\nCopyPath=D:\\last",
         "[settings]\r\nAutoOverlay=1", {}, L""},
        {"UTF-8 with a byte-order mark", kUtf8Bom + Narrow(unicodeSettings, CP_UTF8),
         kUtf8Bom + Narrow(unicodeCorvanta, CP_UTF8), {}, L""},
        {"UTF-16LE with a byte-order mark", kUtf16Bom + Utf16(unicodeSettings), kUtf16Bom + Utf16(unicodeCorvanta),
         {}, L""},
        {"empty files", std::string(), std::string(), {}, L""},
    };
}

}  // namespace sorelune
