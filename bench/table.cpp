/*
 * Turns the reports of a run into one text: notes on each plug-in, then a table of costs, one of
 * tail against noise and one of flatness. Each table is gathered as rows of strings, headed by
 * header(), and only then laid out, because a column's width depends on all its entries. rowCell()
 * decides which measured cell belongs in a row, and a missing figure becomes a dash. The plug-in
 * numbers in brackets are positions in the reports, and the first plug-in is the one the others
 * are compared with.
 */
#include "bench/table.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "bench/text.h"

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

// Run has no rows of its own, since rowCell() shows that call in the accumulating rows.
const AudioPath kRowPaths[] = {AudioPath::Replacing, AudioPath::Accumulating};

// Two significant decimals at least, whatever the size of the figure.
std::string figure(double value) {
    // Fewer decimals as the figure grows, to keep the columns narrow: 2.5 gets two, 12.5 one and
    // 250 none.
    if (value >= 100.0) return fixed(value, 0);
    if (value >= 10.0) return fixed(value, 1);
    return fixed(value, 2);
}

// Lays out rows of cells as columns, each as wide as its widest entry; the first column is
// left-aligned, the rest right-aligned, separated by " | " after the first.
std::string layOut(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the widths grow to fit the longest.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i == 0) {
                line += padRight(row[i], widths[i]);
            } else {
                line += " | " + padLeft(row[i], widths[i]);
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string pathsText(const PluginReport& r) {
    // Tested first, because canReplace has a meaning only for a plug-in without a named format,
    // the same order as in PluginReport::paths().
    if (r.choice.named()) return std::string(fxhost::formatName(r.choice.format)) + ", run";
    return r.canReplace ? "VST, both paths" : "VST, accumulating only";
}

std::string allocationText(const PluginReport& r) {
    // Has to come before the test for zero: without counting, allocations is still 0 and would
    // read as a plug-in that never allocates.
    if (!r.allocationsCounted) return "allocations not counted (no allocator hook in this program)";
    if (r.allocations == 0) {
        return "no allocation while timed (" + std::to_string(r.timedFrames) + " frames)";
    }
    return "ALLOCATED " + std::to_string(r.allocations) + " times while timed (" +
           std::to_string(r.timedFrames) + " frames)";
}

void writeNotes(std::ostringstream& out, const std::vector<PluginReport>& reports) {
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const PluginReport& r = reports[i];
        out << "  [" << i + 1 << "] " << r.name << ": " << r.choice.path << ", " << r.inputs
            << " in / " << r.outputs << " out, " << pathsText(r) << ", "
            << (r.choice.lv2() ? "controls " : "parameters ") << choiceText(r.choice) << "\n";
        out << "      " << allocationText(r) << "\n";
        // The sentence is put together from the two flags; with both set it reads "when loaded and
        // after its calls".
        if (r.changedEnvironmentOnLoad || r.changedEnvironmentInCalls) {
            out << "      changed the floating-point environment (flush-to-zero, "
                   "denormals-are-zero or rounding)"
                << (r.changedEnvironmentOnLoad ? " when loaded" : "")
                << (r.changedEnvironmentOnLoad && r.changedEnvironmentInCalls ? " and" : "")
                << (r.changedEnvironmentInCalls ? " after its calls" : "")
                << "; put back each time\n";
        }
    }
}

std::vector<std::string> header(const std::vector<PluginReport>& reports, const char* first) {
    std::vector<std::string> head{first};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The number must match the one writeNotes() prints, as it is what ties a column to its
        // note. The format in brackets is the mark that the legend above the table explains.
        head.push_back("[" + std::to_string(i + 1) + "] " + reports[i].name +
                       (reports[i].choice.named()
                            ? std::string(" (") + fxhost::formatName(reports[i].choice.format) + ")"
                            : std::string()));
    }
    return head;
}

}  // namespace

// A named plug-in has its cells under Run, so asking for its accumulating row looks there and its
// replacing row is empty. The result points into the report's own cells and lasts only as long as
// they are left unchanged.
const Cell* rowCell(const PluginReport& report, AudioPath rowPath, Signal signal, int32_t block) {
    if (!report.choice.named()) return report.find(rowPath, signal, block);
    return rowPath == AudioPath::Accumulating ? report.find(AudioPath::Run, signal, block)
                                              : nullptr;
}

std::string formatTable(const std::vector<PluginReport>& reports, const Settings& settings) {
    std::ostringstream out;
    out << "tavrenix-bench: " << settings.sampleRate << " Hz, " << settings.seconds
        << " s of audio per repetition, " << settings.repetitions << " repetitions";
    if (settings.tail) out << ", tail timed from " << settings.tailLead << " s after its impulse";
    out << "\n";
    writeNotes(out, reports);
    const bool anyLv2 = std::any_of(reports.begin(), reports.end(),
                                    [](const PluginReport& r) { return r.choice.lv2(); });
    const bool anyVst3 = std::any_of(reports.begin(), reports.end(),
                                     [](const PluginReport& r) { return r.choice.vst3(); });
    out << "\nns per sample: median [min-max] of the repetitions; xN: median over the repetitions "
           "of the ratio to [1] in the same round\n";
    if (anyLv2) out << "(LV2): the plug-in's one audio call, run, in the accumulating rows\n";
    if (anyVst3)
        out << "(VST 3): the processor's one audio call, process, in the accumulating rows\n";

    std::vector<std::vector<std::string>> rows{header(reports, "path         signal  block")};
    std::vector<Signal> signals{Signal::Noise};
    if (settings.tail) signals.push_back(Signal::Tail);
    for (AudioPath path : kRowPaths) {
        for (Signal signal : signals) {
            for (int32_t block : settings.blockSizes) {
                char label[64];
                // The widths line up with the header's words: 12 for the path, as long as
                // "accumulating", then 6 for the signal and 6 for the block size.
                std::snprintf(label, sizeof label, "%-12s %-6s %6d", pathName(path),
                              signalName(signal), block);
                std::vector<std::string> row{label};
                // Needs at least one report. The cell can be null while other plug-ins have one,
                // as in a replacing row when [1] has only the run call; their figures are then
                // printed with "x-".
                const Cell* first = rowCell(reports.front(), path, signal, block);
                for (const PluginReport& r : reports) {
                    const Cell* cell = rowCell(r, path, signal, block);
                    if (cell == nullptr) {
                        row.emplace_back("-");
                        continue;
                    }
                    std::string text = figure(cell->nsPerSample.median) + " [" +
                                       figure(cell->nsPerSample.min) + "-" +
                                       figure(cell->nsPerSample.max) + "]";
                    // Compares addresses to recognise the first plug-in, so the loop variable must
                    // stay a reference.
                    if (&r != &reports.front()) {
                        // Above 1 means dearer than [1]. Figures 6, 9, 6 against 3, 3, 2 give
                        // ratios 2, 3, 3 and so x3.00, though the medians alone, 6 and 3, would
                        // give 2.
                        const Summary ratio = first == nullptr
                                                  ? Summary{}
                                                  : pairedRatio(cell->figures, first->figures);
                        text += ratio.median > 0.0 ? " x" + fixed(ratio.median, 2) : " x-";
                    }
                    row.push_back(text);
                }
                rows.push_back(row);
            }
        }
    }
    out << layOut(rows);

    if (settings.tail) {
        out << "\ntail-to-noise: median over the repetitions of tail / noise in the same round "
               "[min-max] (share of subnormal outputs on the tail)\n";
        // Replaces the rows of the first table, so that this one gets widths of its own.
        rows = {header(reports, "path               block")};
        for (AudioPath path : kRowPaths) {
            for (int32_t block : settings.blockSizes) {
                char label[64];
                std::snprintf(label, sizeof label, "%-12s %10d", pathName(path), block);
                std::vector<std::string> row{label};
                for (const PluginReport& r : reports) {
                    const Cell* noise = rowCell(r, path, Signal::Noise, block);
                    const Cell* tail = rowCell(r, path, Signal::Tail, block);
                    const Summary ratio = noise == nullptr || tail == nullptr
                                              ? Summary{}
                                              : pairedRatio(tail->figures, noise->figures);
                    // A missing cell leaves the ratio at zero and ends here, which is why tail can
                    // be dereferenced below without a check of its own. Written as a negation, the
                    // test also turns away a NaN.
                    if (!(ratio.median > 0.0)) {
                        row.emplace_back("-");
                        continue;
                    }
                    // The ratio comes from all paired rounds, but the share from one untimed
                    // block: 0.25 is printed as 25% sub.
                    row.push_back(fixed(ratio.median, 2) + " [" + fixed(ratio.min, 2) + "-" +
                                  fixed(ratio.max, 2) + "] (" +
                                  fixed(100.0 * tail->subnormalShare, 0) + "% sub)");
                }
                rows.push_back(row);
            }
        }
        out << layOut(rows);
    }

    out << "\nflatness on noise: largest / smallest median over the block sizes "
           "(1.00: the same cost at every size)\n";
    rows = {header(reports, "path")};
    for (AudioPath path : kRowPaths) {
        std::vector<std::string> row{pathName(path)};
        for (const PluginReport& r : reports) {
            // flatness() searches by the path the cells were stored under, so rowCell()'s mapping
            // from row to path is repeated here.
            const AudioPath own =
                r.choice.named() && path == AudioPath::Accumulating ? AudioPath::Run : path;
            // Zero is also what flatness() returns when it finds no cell, so both cases end as the
            // same dash.
            const double f = r.choice.named() && path == AudioPath::Replacing
                                 ? 0.0
                                 : flatness(r, own, settings.blockSizes);
            row.push_back(f > 0.0 ? fixed(f, 2) : "-");
        }
        rows.push_back(row);
    }
    out << layOut(rows);
    return out.str();
}

}  // namespace tavrenix::bench
