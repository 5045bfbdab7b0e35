// The figures of a run summed up: medians and ranges, and ratios taken within a round.
#pragma once

#include <vector>

namespace tavrenix::bench {

// The median, smallest and largest of a set of figures (the median of an even count is the mean
// of the two middle ones). All zero for an empty set.
struct Summary {
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
};
Summary summarise(std::vector<double> figures);

// The median [min, max] over the rounds of a[i] / b[i]: a ratio taken within each round, which a
// machine that slows down for a while leaves alone.
Summary pairedRatio(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace tavrenix::bench
