// Reading a 32-bit PE file's headers and import table.
#include "bench/pe_file.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "tests/support/files.h"

namespace sorelune::bench {
namespace {

template <typename T>
const T* At(const std::string& image, std::size_t offset) {
    return offset + sizeof(T) <= image.size() ? reinterpret_cast<const T*>(image.data() + offset) : nullptr;
}

}  // namespace

ExeFacts ReadExe(const std::string& path) {
    ExeFacts facts;
    const std::string image = ReadFileBytes(path);
    facts.bytes = image.size();
    const auto* dos = At<IMAGE_DOS_HEADER>(image, 0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return facts;
    const auto* nt = At<IMAGE_NT_HEADERS32>(image, static_cast<std::size_t>(dos->e_lfanew));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        return facts;
    }
    const std::size_t sectionsAt = static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                   nt->FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections;
    bool debugSections = false;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
        const auto* section = At<IMAGE_SECTION_HEADER>(image, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER));
        if (!section) return facts;
        sections.push_back(*section);
        // A long name lives in the symbol string table, and debug data in .debug*.
        const char* name = reinterpret_cast<const char*>(section->Name);
        if (name[0] == '/' || std::strncmp(name, ".debug", 6) == 0) debugSections = true;
    }
    facts.stripped = nt->FileHeader.PointerToSymbolTable == 0 && nt->FileHeader.NumberOfSymbols == 0 && !debugSections;
    const WORD characteristics = nt->OptionalHeader.DllCharacteristics;
    facts.aslr = (characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0;
    facts.dep = (characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) != 0;

    const auto offsetOf = [&](DWORD rva) -> std::size_t {
        for (const IMAGE_SECTION_HEADER& s : sections) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData) {
                return rva - s.VirtualAddress + s.PointerToRawData;
            }
        }
        return image.size();
    };
    char systemFolder[MAX_PATH] = {};
    GetSystemDirectoryA(systemFolder, sizeof(systemFolder));
    const DWORD importsAt = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (std::size_t at = offsetOf(importsAt);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(image, at);
        if (!import) return facts;
        if (import->Name == 0) break;
        const std::size_t nameAt = offsetOf(import->Name);
        if (nameAt >= image.size()) return facts;
        const std::string name = image.c_str() + nameAt;
        facts.imports.push_back(name);
        if (!FileExists(std::string(systemFolder) + "\\" + name)) facts.notSystem.push_back(name);
    }
    facts.ok = !facts.imports.empty();
    return facts;
}

}  // namespace sorelune::bench
