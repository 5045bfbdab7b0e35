// What a host's list of plug-ins shows of the LV2 edition's two plug-ins: each one's name, the kind
// and who it is by. Hosts that sort by kind learn the kinds from the core vocabulary's list of
// classes, so this world reads the core's bundle beside the edition's, as a host that loads every
// installed bundle does; without it lilv calls every plug-in a plain Plugin.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>

#include <string>
#include <vector>

#ifndef TAVRENIX_LV2_BUNDLE
#error "TAVRENIX_LV2_BUNDLE must name the built bundle's folder"
#endif
#ifndef TAVRENIX_LV2_CORE_BUNDLE
#error "TAVRENIX_LV2_CORE_BUNDLE must name the folder of the LV2 core vocabulary"
#endif

namespace lv2test {
namespace {

std::string text(const LilvNode* node) {
    return node != nullptr ? lilv_node_as_string(node) : "(none)";
}

struct Listed {
    const char* uri;
    const char* name;
    int inputs;
};

// The edition's bundle and the core's, in a world of their own.
class HostWorld : public ::testing::TestWithParam<Listed> {
protected:
    void SetUp() override {
        for (const char* folder : {TAVRENIX_LV2_CORE_BUNDLE "/", TAVRENIX_LV2_BUNDLE "/"}) {
            LilvNode* bundle = lilv_new_file_uri(world_, nullptr, folder);
            lilv_world_load_bundle(world_, bundle);
            lilv_node_free(bundle);
        }
        lilv_world_load_specifications(world_);
        lilv_world_load_plugin_classes(world_);
        LilvNode* uri = lilv_new_uri(world_, GetParam().uri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin_, nullptr)
            << "no plug-in " << GetParam().uri << " in " << TAVRENIX_LV2_BUNDLE;
    }
    void TearDown() override { lilv_world_free(world_); }

    // The designation of each audio port of a direction in the plug-in's main group of it, in
    // index order ("left", "right", "center").
    std::vector<std::string> designations(const char* direction, const char* mainGroup) {
        LilvNode* kind = lilv_new_uri(world_, direction);
        LilvNode* audio = lilv_new_uri(world_, LV2_CORE__AudioPort);
        LilvNode* main = lilv_new_uri(world_, mainGroup);
        LilvNode* group = lilv_new_uri(world_, LV2_PORT_GROUPS__group);
        LilvNode* designation = lilv_new_uri(world_, LV2_CORE__designation);
        LilvNodes* mains = lilv_plugin_get_value(plugin_, main);
        const LilvNode* wanted = mains != nullptr ? lilv_nodes_get_first(mains) : nullptr;
        std::vector<std::string> found;
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin_); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
            if (!lilv_port_is_a(plugin_, port, kind) || !lilv_port_is_a(plugin_, port, audio))
                continue;
            LilvNodes* groups = lilv_port_get_value(plugin_, port, group);
            LilvNodes* designated = lilv_port_get_value(plugin_, port, designation);
            const bool inMain = groups != nullptr && wanted != nullptr &&
                                lilv_node_equals(lilv_nodes_get_first(groups), wanted);
            const std::string d =
                designated != nullptr ? text(lilv_nodes_get_first(designated)) : "";
            found.push_back(inMain ? d.substr(d.find('#') + 1) : "(not in the main group)");
            lilv_nodes_free(groups);
            lilv_nodes_free(designated);
        }
        lilv_nodes_free(mains);
        for (LilvNode* n : {kind, audio, main, group, designation}) lilv_node_free(n);
        return found;
    }

    LilvWorld* world_ = lilv_world_new();
    const LilvPlugin* plugin_ = nullptr;
};

TEST_P(HostWorld, ListsItAsAFlangerByTavrenix) {
    LilvNode* name = lilv_plugin_get_name(plugin_);
    EXPECT_EQ(text(name), GetParam().name);
    lilv_node_free(name);

    const LilvPluginClass* kind = lilv_plugin_get_class(plugin_);
    EXPECT_EQ(text(lilv_plugin_class_get_uri(kind)), "http://lv2plug.in/ns/lv2core#FlangerPlugin");

    // Read from doap:maintainer; a host with none to show says "Unknown" or "n/a".
    LilvNode* author = lilv_plugin_get_author_name(plugin_);
    EXPECT_EQ(text(author), "Tavrenix");
    lilv_node_free(author);
}

// Hosts wire the audio ports by their groups: the mono source or a stereo pair in, a stereo
// pair out.
TEST_P(HostWorld, GroupsItsAudioPortsAsTheirSides) {
    const std::vector<std::string> stereo = {"left", "right"};
    const std::vector<std::string> in =
        GetParam().inputs == 1 ? std::vector<std::string>{"center"} : stereo;
    EXPECT_EQ(designations(LV2_CORE__InputPort, LV2_PORT_GROUPS__mainInput), in);
    EXPECT_EQ(designations(LV2_CORE__OutputPort, LV2_PORT_GROUPS__mainOutput), stereo);
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, HostWorld,
    ::testing::Values(Listed{"urn:tavrenix:tavrenix", "Tavrenix", 1},
                      Listed{"urn:tavrenix:tavrenix-stereo", "Tavrenix Stereo", 2}),
    [](const auto& listed) { return listed.param.inputs == 1 ? "Mono" : "Stereo"; });

}  // namespace
}  // namespace lv2test
