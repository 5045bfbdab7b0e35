// What a host's list of plug-ins shows of the LV2 edition: its name, the kind it is filed under
// and who it is by. Hosts that sort by kind learn the kinds from the core vocabulary's list of
// classes, so this world reads the core's bundle beside the edition's, as a host that loads every
// installed bundle does; without it lilv calls every plug-in a plain Plugin.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <string>

#ifndef TAVRENIX_LV2_BUNDLE
#error "TAVRENIX_LV2_BUNDLE must name the built bundle's folder"
#endif
#ifndef TAVRENIX_LV2_CORE_BUNDLE
#error "TAVRENIX_LV2_CORE_BUNDLE must name the folder of the LV2 core vocabulary"
#endif

namespace lv2test {
namespace {

constexpr const char* kUri = "urn:tavrenix:tavrenix";

std::string text(const LilvNode* node) {
    return node != nullptr ? lilv_node_as_string(node) : "(none)";
}

// The edition's bundle and the core's, in a world of their own.
class HostWorld : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {TAVRENIX_LV2_CORE_BUNDLE "/", TAVRENIX_LV2_BUNDLE "/"}) {
            LilvNode* bundle = lilv_new_file_uri(world_, nullptr, folder);
            lilv_world_load_bundle(world_, bundle);
            lilv_node_free(bundle);
        }
        lilv_world_load_specifications(world_);
        lilv_world_load_plugin_classes(world_);
        LilvNode* uri = lilv_new_uri(world_, kUri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin_, nullptr) << "no plug-in " << kUri << " in " << TAVRENIX_LV2_BUNDLE;
    }
    void TearDown() override { lilv_world_free(world_); }

    LilvWorld* world_ = lilv_world_new();
    const LilvPlugin* plugin_ = nullptr;
};

TEST_F(HostWorld, ListsItAsAFlangerByTavrenix) {
    LilvNode* name = lilv_plugin_get_name(plugin_);
    EXPECT_EQ(text(name), "Tavrenix");
    lilv_node_free(name);

    const LilvPluginClass* kind = lilv_plugin_get_class(plugin_);
    EXPECT_EQ(text(lilv_plugin_class_get_uri(kind)), "http://lv2plug.in/ns/lv2core#FlangerPlugin");

    // Read from doap:maintainer; a host with none to show says "Unknown" or "n/a".
    LilvNode* author = lilv_plugin_get_author_name(plugin_);
    EXPECT_EQ(text(author), "Tavrenix");
    lilv_node_free(author);
}

}  // namespace
}  // namespace lv2test
