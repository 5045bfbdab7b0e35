/*
 * Sorts a private copy of the figures, so callers keep theirs in round order, which pairedRatio()
 * needs to match entries by index.
 */
#include "bench/statistics.h"

#include <algorithm>

namespace tavrenix::bench {

Summary summarise(std::vector<double> figures) {
    Summary s;
    if (figures.empty()) return s;
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    s.min = figures.front();
    s.max = figures.back();
    s.median = n % 2 == 1 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2.0;
    return s;
}

Summary pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // A round whose divisor is zero is dropped; with none left the summary is all zero.
        if (b[i] > 0.0) ratios.push_back(a[i] / b[i]);
    }
    return summarise(ratios);
}

}  // namespace tavrenix::bench
