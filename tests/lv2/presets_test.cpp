// The edition's factory presets as a host finds them through lilv: at least six, each named apart,
// each setting every control to a value inside the control's range, and each playing, at
// 44.1 kHz, what the VST build plays given the values the preset stands for.
#include <lilv/lilv.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lv2/found_presets.h"
#include "lv2/lilv_host.h"
#include "lv2/rig.h"

using namespace tavrenix;

namespace lv2test {
namespace {

std::vector<FoundPreset> presets() { return presetsOf(World::get().plugin()); }

TEST(Lv2Presets, SixOrMoreEachNamedApartAndSettingEveryControlInItsRange) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    const LilvPlugin* plugin = World::get().plugin();
    const std::vector<FoundPreset> found = presets();
    EXPECT_GE(found.size(), 6u);
    std::set<std::string> labels;
    for (const FoundPreset& p : found) {
        SCOPED_TRACE(p.label);
        EXPECT_FALSE(p.label.empty());
        EXPECT_TRUE(labels.insert(p.label).second) << "two presets share the label";
        EXPECT_EQ(p.values.size(), static_cast<std::size_t>(kControls));
        for (int32_t i = 0; i < kControls; ++i) {
            SCOPED_TRACE(kControlSymbols[i]);
            const auto v = p.values.find(kControlSymbols[i]);
            ASSERT_NE(v, p.values.end()) << "the preset leaves the control as it finds it";
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, ports.controls[i]);
            LilvNode* minimum = nullptr;
            LilvNode* maximum = nullptr;
            lilv_port_get_range(plugin, port, nullptr, &minimum, &maximum);
            EXPECT_GE(v->second, lilv_node_as_float(minimum));
            EXPECT_LE(v->second, lilv_node_as_float(maximum));
            lilv_node_free(minimum);
            lilv_node_free(maximum);
        }
    }
}

// Each preset, set on the controls, played beside the VST build given the values it stands for;
// and no two presets sound alike.
TEST(Lv2Presets, EachPlaysWhatTheVstBuildPlaysWithItsValues) {
    const std::vector<FoundPreset> found = presets();
    ASSERT_FALSE(found.empty());
    std::vector<float> input(22050);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>((i * 7919 % 2000)) / 1000.0f - 1.0f;  // a rough saw
    }
    std::vector<std::vector<float>> played;
    for (const FoundPreset& p : found) {
        SCOPED_TRACE(p.label);
        Rig rig;
        ASSERT_TRUE(rig.ready);
        for (int32_t i = 0; i < kControls; ++i) rig.controls[i] = p.values.at(kControlSymbols[i]);
        rig.play(input, 512);
        EXPECT_TRUE(sameBits(rig.lv2Out.left, rig.vstOut.left));
        EXPECT_TRUE(sameBits(rig.lv2Out.right, rig.vstOut.right));
        for (const std::vector<float>& other : played) {
            EXPECT_FALSE(sameBits(other, rig.lv2Out.left)) << "sounds as another preset does";
        }
        played.push_back(rig.lv2Out.left);
    }
}

}  // namespace
}  // namespace lv2test
