// The table and the JSON of the benchmark.
#include "bench/report.h"

#include <cstdio>

#include "bench/runs.h"

namespace sorelune::bench {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

void PrintTable(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                const std::vector<Budget>& budgets, const std::vector<Budget>& references) {
    std::printf("Sorelune benchmark: %d runs after %d warm-up rounds; times in ms\n", options.runs, options.warmup);
    for (const Section& section : sections) {
        std::printf("\n%s\n  %-40s %9s %9s %9s %9s %9s\n", section.title, "", "median", "q1", "q3", "min", "max");
        for (const Figure& f : section.figures) {
            const Summary& s = f.summary;
            std::printf("  %-40s %9s %9s %9s %9s %9s\n", f.label, Fixed(s.median, f.decimals).c_str(),
                        Fixed(s.q1, f.decimals).c_str(), Fixed(s.q3, f.decimals).c_str(),
                        Fixed(s.min, f.decimals).c_str(), Fixed(s.max, f.decimals).c_str());
        }
    }
    std::string imports;
    for (const std::string& name : exe.imports) imports += " " + name;
    std::printf("\nsorelune.exe: %lu bytes (%.1f KiB), %s, ASLR %s, DEP %s\n  imports:%s\n",
                static_cast<unsigned long>(exe.bytes), static_cast<double>(exe.bytes) / 1024.0,
                exe.stripped ? "stripped" : "NOT stripped", exe.aslr ? "on" : "off", exe.dep ? "on" : "off",
                imports.c_str());
    std::printf("\nBudgets\n");
    for (const Budget& b : budgets) {
        std::printf("  %-62s %9s %8s  %s\n", b.name.c_str(), b.measured.c_str(), b.limit.c_str(), b.pass ? "pass" : "FAIL");
    }
    std::printf("Not budgeted: against the platform, the design's floor and the least checked saves\n");
    for (const Budget& b : references) std::printf("  %-62s %9s\n", b.name.c_str(), b.measured.c_str());
}

namespace {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string JsonSummary(const Summary& s) {
    std::string samples;
    for (double v : s.samples) samples += (samples.empty() ? "" : ", ") + Fixed(v, 4);
    return "{\"median\": " + Fixed(s.median, 4) + ", \"q1\": " + Fixed(s.q1, 4) + ", \"q3\": " + Fixed(s.q3, 4) +
           ", \"min\": " + Fixed(s.min, 4) + ", \"max\": " + Fixed(s.max, 4) + ", \"samples\": [" + samples + "]}";
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + JsonString(item);
    return "[" + out + "]";
}

std::string JsonBudgets(const std::vector<Budget>& budgets) {
    std::string out;
    for (const Budget& b : budgets) {
        out += std::string(out.empty() ? "" : ",") + "\n    {\"name\": " + JsonString(b.name) +
               ", \"measured\": " + JsonString(b.measured) + ", \"limit\": " + JsonString(b.limit) +
               ", \"pass\": " + (b.pass ? "true" : "false") + "}";
    }
    return "[" + out + "\n  ]";
}

}  // namespace

std::string Json(const Options& options, const std::vector<Section>& sections, const ExeFacts& exe,
                 const std::vector<Budget>& budgets, const std::vector<Budget>& references) {
    std::string json = "{\n  \"runs\": " + std::to_string(options.runs) + ",\n  \"warmup\": " +
                       std::to_string(options.warmup) + ",\n  \"padded_bytes_per_file\": " +
                       std::to_string(kPaddedSize) + ",\n  \"pause_ms\": 100,\n  \"times\": \"ms\"";
    for (const Section& section : sections) {
        json += ",\n  \"" + std::string(section.key) + "\": {";
        for (std::size_t i = 0; i < section.figures.size(); ++i) {
            json += std::string(i ? "," : "") + "\n    \"" + section.figures[i].key +
                    "\": " + JsonSummary(section.figures[i].summary);
        }
        json += "\n  }";
    }
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    json += ",\n  \"exe\": {\"bytes\": " + std::to_string(exe.bytes) + ", \"stripped\": " + flag(exe.stripped) +
            ", \"aslr\": " + flag(exe.aslr) + ", \"dep\": " + flag(exe.dep) + ", \"imports\": " +
            JsonList(exe.imports) + ", \"imports_not_system\": " + JsonList(exe.notSystem) + "}";
    return json + ",\n  \"budgets\": " + JsonBudgets(budgets) + ",\n  \"references\": " + JsonBudgets(references) +
           "\n}\n";
}

}  // namespace sorelune::bench
