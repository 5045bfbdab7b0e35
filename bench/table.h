// The side-by-side table tavrenix-bench prints.
#pragma once

#include <string>
#include <vector>

#include "bench/report.h"

using namespace tavrenix;

namespace tavrenix::bench {

// The figure a table row shows for a plug-in: the cell of the row's path, or for an LV2 plug-in
// the cell of its run in the accumulating rows (the call a host makes every block, and the one
// that plays what Tavrenix's accumulating path plays); null for a path the plug-in lacks.
const Cell* rowCell(const PluginReport& report, AudioPath rowPath, Signal signal, int32_t block);

// Every path, signal and block size, each plug-in's median with its range and its ratio to the
// first plug-in; then the tail-to-noise ratios and how flat the cost is over the block sizes.
// The notes above say what each plug-in is, the values it was given, and whether it changed the
// floating-point environment or allocated while it was timed.
std::string formatTable(const std::vector<PluginReport>& reports, const Settings& settings);

}  // namespace tavrenix::bench
