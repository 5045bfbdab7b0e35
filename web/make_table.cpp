// Writes tavrenix-table.js, the browser edition's controls and presets, into the folder it is
// given. Run at build time: every control's name, symbol, unit, range, default and marks come
// from the parameter table and the presets from the LV2 edition's factory presets, so that the
// page, the AudioWorklet and the native editions cannot drift apart.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "params/parameters.h"
#include "params/presets.h"

namespace tavrenix {
namespace {

// A text of the table as a JavaScript string: without the spaces the VST texts pad with.
std::string quoted(const char* text) {
    std::string s = text == nullptr ? "" : text;
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    s = first == std::string::npos ? "" : s.substr(first, last - first + 1);
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Nine significant digits give back the very float: an AudioParam, which holds a float, takes the
// value the native editions take.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string control(int32_t index) {
    const Parameter& row = kParameters[index];
    std::ostringstream out;
    out << "  {\n    index: " << index << ",\n    symbol: " << quoted(row.symbol)
        << ",\n    name: " << quoted(row.title) << ",\n    unit: " << quoted(unitText(index))
        << ",\n    minimum: " << number(row.units.minimum)
        << ",\n    maximum: " << number(row.units.maximum)
        << ",\n    defaultValue: " << number(row.units.defaultValue)
        << ",\n    choice: " << (row.units.unit == nullptr ? "true" : "false") << ",\n    marks: [";
    for (const ScalePoint& mark : row.points) {
        out << "\n      { label: " << quoted(mark.label) << ", value: " << number(mark.unitValue)
            << " },";
    }
    out << (row.points.count > 0 ? "\n    ],\n  },\n" : "],\n  },\n");
    return out.str();
}

std::string preset(const FactoryPreset& p) {
    std::ostringstream out;
    out << "  {\n    slug: " << quoted(p.slug) << ",\n    label: " << quoted(p.label)
        << ",\n    values: {";
    for (int32_t i = 0; i < kNumParams; ++i) {
        out << "\n      " << kParameters[i].symbol << ": "
            << number(p.values[static_cast<std::size_t>(i)]) << ",";
    }
    out << "\n    },\n  },\n";
    return out.str();
}

std::string table() {
    std::string out =
        "// Written at build time by tavrenix-web-table from the effect's parameter table.\n\n"
        "/** @type {readonly import('./tavrenix').Control[]} */\n"
        "export const controls = Object.freeze([\n";
    for (int32_t i = 0; i < kNumParams; ++i) out += control(i);
    out +=
        "]);\n\n/** @type {readonly import('./tavrenix').Preset[]} */\n"
        "export const presets = Object.freeze([\n";
    for (const FactoryPreset& p : kFactoryPresets) out += preset(p);
    return out + "]);\n";
}

}  // namespace
}  // namespace tavrenix

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tavrenix-web-table FOLDER\n";
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/tavrenix-table.js";
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << tavrenix::table();
        if (!out.flush()) {
            std::cerr << "tavrenix-web-table: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "tavrenix-web-table: cannot write " << path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
