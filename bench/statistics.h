// Figures of a series of samples: median, quartiles and extremes, and the
// ratios of samples taken in pairs.
#pragma once

#include <vector>

namespace sorelune::bench {

struct Summary {
    std::vector<double> samples;
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
};

// The q-quantile of sorted samples, between the two nearest ranks.
double Quantile(const std::vector<double>& sorted, double q);
Summary Summarize(const std::vector<double>& samples);
// top[i] / bottom[i] for each pair.
std::vector<double> Ratios(const std::vector<double>& top, const std::vector<double>& bottom);

}  // namespace sorelune::bench
