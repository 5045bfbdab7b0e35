// The LV2 edition as a host sees it: Debian's lilv reads the built bundle from its folder (and no
// other), finds the plug-in by its URI and the ports by their symbols, and makes instances of it
// through the shared object the metadata names. Nothing here knows the adapter's own headers, so
// metadata that disagreed with them would show up as a fault and not be read past.
#pragma once

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cstdint>
#include <cstring>
#include <memory>

#ifndef TAVRENIX_LV2_BUNDLE
#error "TAVRENIX_LV2_BUNDLE must name the built bundle's folder"
#endif

namespace lv2test {

constexpr const char* kUri = "urn:tavrenix:tavrenix";
// The stereo plug-in beside it in the bundle.
constexpr const char* kStereoUri = "urn:tavrenix:tavrenix-stereo";

// The rate at which the edition plays what the VST build plays, sample for sample; the rates tests
// give their own (rates_test.cpp).
constexpr double kSampleRate = 44100.0;

// One world for the whole program: loading the bundle parses its Turtle files.
class World {
public:
    static World& get() {
        static World world;
        return world;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() { lilv_world_free(world_); }

    // Null, after a test failure saying why, when the bundle does not offer the plug-in.
    const LilvPlugin* plugin(const char* uri = kUri) const {
        return std::strcmp(uri, kStereoUri) == 0 ? stereo_ : plugin_;
    }

    // The index of the port with this symbol, or -1 after a test failure.
    int32_t port(const char* symbol, const char* uri = kUri) const {
        const LilvPlugin* plugin = this->plugin(uri);
        if (plugin == nullptr) return -1;
        LilvNode* name = lilv_new_string(world_, symbol);
        const LilvPort* found = lilv_plugin_get_port_by_symbol(plugin, name);
        lilv_node_free(name);
        if (found == nullptr) {
            ADD_FAILURE() << "the plug-in has no port with the symbol " << symbol;
            return -1;
        }
        return static_cast<int32_t>(lilv_port_get_index(plugin, found));
    }

    LilvWorld* world() const { return world_; }

    // A node for the URI, for the caller to free.
    LilvNode* uri(const char* text) const { return lilv_new_uri(world_, text); }

private:
    World() : world_(lilv_world_new()) {
        // The folder's file URI, with the final slash a bundle's URI has.
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, TAVRENIX_LV2_BUNDLE "/");
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
        plugin_ = find(kUri);
        stereo_ = find(kStereoUri);
    }

    const LilvPlugin* find(const char* uri) const {
        LilvNode* node = lilv_new_uri(world_, uri);
        const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        if (found == nullptr) {
            ADD_FAILURE() << "no plug-in " << uri << " in " << TAVRENIX_LV2_BUNDLE;
        } else if (!lilv_plugin_verify(found)) {
            ADD_FAILURE() << "lilv finds the description of " << uri << " incomplete";
            found = nullptr;
        }
        return found;
    }

    LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
    const LilvPlugin* stereo_ = nullptr;
};

// One instance, freed (and its library let go) when this goes.
class Instance {
    static constexpr const LV2_Feature* kNoFeatures[] = {nullptr};

public:
    // The edition asks for no feature, so a host may offer none; one that offers urid:map gives
    // it the features (null-terminated) it has.
    explicit Instance(double sampleRate = kSampleRate,
                      const LV2_Feature* const* features = kNoFeatures, const char* uri = kUri) {
        const LilvPlugin* plugin = World::get().plugin(uri);
        if (plugin == nullptr) return;
        instance_.reset(lilv_plugin_instantiate(plugin, sampleRate, features));
        if (!instance_)
            ADD_FAILURE() << "lilv could not instantiate " << uri << " at " << sampleRate;
    }

    explicit operator bool() const { return static_cast<bool>(instance_); }

    void connect(int32_t port, void* data) {
        lilv_instance_connect_port(instance_.get(), static_cast<uint32_t>(port), data);
    }
    void activate() { lilv_instance_activate(instance_.get()); }
    void deactivate() { lilv_instance_deactivate(instance_.get()); }
    void run(uint32_t frames) { lilv_instance_run(instance_.get(), frames); }

private:
    struct Free {
        void operator()(LilvInstance* instance) const { lilv_instance_free(instance); }
    };

    std::unique_ptr<LilvInstance, Free> instance_;
};

}  // namespace lv2test
