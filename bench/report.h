// The benchmark's report: the table it prints and the JSON it writes, the
// same figures in both.
#pragma once

#include <string>
#include <vector>

#include "bench/pe_file.h"
#include "bench/statistics.h"

namespace sorelune::bench {

// What the run was asked for; the report repeats it.
struct Options {
    int runs = 25;
    int warmup = 2;
    std::string json = "bench.json";
};

// One line of the table and one entry of the JSON.
struct Figure {
    const char* key;
    const char* label;
    Summary summary;
    int decimals;
};

struct Section {
    const char* key;
    const char* title;
    std::vector<Figure> figures;
};

struct Budget {
    std::string name;
    std::string measured;
    std::string limit;
    bool pass;
};

std::string Fixed(double value, int decimals);

// `references`: figures against the other windows, printed without a limit.
void PrintTable(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                const std::vector<Budget>& budgets, const std::vector<Budget>& references);

// Every sample of every figure included.
std::string Json(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                 const std::vector<Budget>& budgets, const std::vector<Budget>& references);

}  // namespace sorelune::bench
