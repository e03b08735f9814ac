// The benchmark's statistics.
#include "bench/statistics.h"

#include <algorithm>
#include <cstddef>

namespace sorelune::bench {

double Quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

Summary Summarize(const std::vector<double>& samples) {
    Summary s;
    s.samples = samples;
    if (samples.empty()) return s;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    s.median = Quantile(sorted, 0.5);
    s.q1 = Quantile(sorted, 0.25);
    s.q3 = Quantile(sorted, 0.75);
    s.min = sorted.front();
    s.max = sorted.back();
    return s;
}

std::vector<double> Ratios(const std::vector<double>& top, const std::vector<double>& bottom) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < top.size() && i < bottom.size(); ++i) ratios.push_back(top[i] / bottom[i]);
    return ratios;
}

}  // namespace sorelune::bench
