// What the benchmark reads from the tool's exe itself: its size, whether it
// is stripped, ASLR and DEP, and the DLLs it imports.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sorelune::bench {

struct ExeFacts {
    bool ok = false;
    std::size_t bytes = 0;
    bool stripped = false;
    bool aslr = false, dep = false;
    std::vector<std::string> imports;
    std::vector<std::string> notSystem;  // imports with no file in the system folder
};

// `ok` once the headers and the import table have been read.
ExeFacts ReadExe(const std::string& path);

}  // namespace sorelune::bench
