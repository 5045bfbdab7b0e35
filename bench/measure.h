// What tavrenix-bench measures: the cost per sample of each audio path of any VST effect or LV2
// plug-in, on white noise and on the silent tail after an impulse, for several plug-ins side by
// side.
//
// The plug-ins of one run are timed in turn, one repetition each, round and round, so that a
// machine that slows down for a while slows every plug-in of the comparison alike. The pieces:
// choice.h (naming the plug-ins), report.h (settings and findings), statistics.h, table.h, and
// the sessions of each format (vst_session.h, lv2_session.h).
#pragma once

#include <string>
#include <vector>

#include "bench/choice.h"
#include "bench/report.h"
#include "bench/statistics.h"
#include "bench/table.h"

using namespace tavrenix;

namespace tavrenix::bench {

// Loads every plug-in, checks that it can be measured and times all of them. Prints a line per
// round of repetitions to progress (if not null) as it goes. On failure returns false and says why
// in failure.
bool measure(const std::vector<PluginChoice>& choices, const Settings& settings,
             std::vector<PluginReport>& reports, Failure& failure,
             void (*progress)(const std::string& line) = nullptr);

// What a plug-in says about itself, for choosing the values of a run: a VST effect's channels,
// flags, programs and parameters with their displays; an LV2 plug-in's ports and controls with
// their symbols and ranges.
bool describePlugin(const std::string& path, std::string& text, std::string& error);

}  // namespace tavrenix::bench
