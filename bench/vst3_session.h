// A VST 3 effect as tavrenix-bench drives it: an instance made through the host's VST 3 side for
// the session's block size, its parameters set by title or ID in their own units, and each block
// one process call through the format-neutral face. The session itself is the one an LV2
// plug-in's run gets (Lv2Session drives any effect whose audio is one call); what differs is how
// the values are named and what the description shows.
#pragma once

#include <memory>
#include <string>

#include "bench/report.h"
#include "bench/session.h"

namespace tavrenix::bench {

// Opens the bundle the choice names, checks its channels and the parameters the choice sets (by
// title or ID, within each one's range) and fills in what the report says of it. Null on failure,
// with one line in failure.
std::unique_ptr<SessionMaker> openVst3Plugin(const PluginChoice& choice, const Settings& settings,
                                             PluginReport& report, Failure& failure);

// What a VST 3 effect says about itself: class, vendor, channels and each parameter with its ID,
// title, range, default and labels, for choosing the values of a run.
bool describeVst3(const std::string& bundle, std::string& text, std::string& error);

// The session maker for whichever format the choice names.
std::unique_ptr<SessionMaker> openPlugin(const PluginChoice& choice, const Settings& settings,
                                         PluginReport& report, Failure& failure);

}  // namespace tavrenix::bench
