// Either plug-in of the bundle in a small host: every audio port found by its symbol, every
// control connected to a value that starts at its default, the atom input given the tempo and
// transport at the frames a test names (or left unconnected, or the plug-in given no features at
// all), the outputs holding stale samples before each block and each input perhaps sharing an
// output's buffer, as hosts that work in place hand them over.
#pragma once

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lv2_features.h"
#include "host/lv2_transport.h"
#include "lv2/lilv_host.h"

namespace lv2test {

using Samples = std::vector<float>;

// Where the host puts each input: its own buffer, in output i's (in place), or in the other
// side's output (crossed).
enum class Layout { Apart, InPlace, Crossed };

enum class HostKind { NoFeatures, AtomUnconnected, Full };

// A time:Position at a frame of the whole render.
struct At {
    std::size_t frame;
    std::optional<float> bpm;
    std::optional<float> speed;
};

class Player {
public:
    Player(const char* uri, std::vector<const char*> inputs, std::vector<const char*> outputs,
           double rate = kSampleRate, HostKind host = HostKind::NoFeatures)
        : uri_(uri), features_(rate, static_cast<int32_t>(kLongest)), host_(host) {
        static const LV2_Feature* const kNone[] = {nullptr};
        plugin_ = std::make_unique<Instance>(
            rate, host == HostKind::NoFeatures ? kNone : features_.list(), uri);
        const LilvPlugin* p = World::get().plugin(uri);
        if (!*plugin_ || p == nullptr) return;
        values_.resize(lilv_plugin_get_num_ports(p));
        lilv_plugin_get_port_ranges_float(p, nullptr, nullptr, values_.data());
        for (const char* s : inputs) inputs_.push_back(World::get().port(s, uri));
        for (const char* s : outputs) outputs_.push_back(World::get().port(s, uri));
        buffers_.assign(outputs.size() + inputs.size(), Samples(kLongest));
        events_ = World::get().port("events", uri);
        ready_ = true;
    }

    bool ready() const { return ready_; }

    void set(const char* symbol, float value) {
        const int32_t port = World::get().port(symbol, uri_);
        if (port >= 0) values_[static_cast<std::size_t>(port)] = value;
    }

    // Connects everything and switches the plug-in on (again).
    void start(Layout layout) {
        layout_ = layout;
        const LilvPlugin* p = World::get().plugin(uri_);
        for (uint32_t i = 0; i < values_.size(); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
            LilvNode* control = World::get().uri(LV2_CORE__ControlPort);
            if (lilv_port_is_a(p, port, control))
                plugin_->connect(static_cast<int32_t>(i), &values_[i]);
            lilv_node_free(control);
        }
        for (std::size_t o = 0; o < outputs_.size(); ++o) {
            plugin_->connect(outputs_[o], buffers_[o].data());
        }
        for (std::size_t i = 0; i < inputs_.size(); ++i)
            plugin_->connect(inputs_[i], inputBuffer(i));
        if (host_ == HostKind::Full) plugin_->connect(events_, sequence_.data());
        plugin_->activate();
    }

    // The next frames of each input, in one block, with the events from `at` on that fall in
    // it; what each output played is appended to out.
    void block(const std::vector<Samples>& in, std::size_t at, std::size_t frames,
               const std::vector<At>& events, std::vector<Samples>& out) {
        std::vector<tavrenix::fxhost::TransportEvent> mine;
        for (const At& e : events) {
            if (e.frame >= at && e.frame < at + frames) {
                mine.push_back({static_cast<uint32_t>(e.frame - at), e.bpm, e.speed});
            }
        }
        EXPECT_TRUE(tavrenix::fxhost::writeTransport(sequence_.data(), sequence_.size() * 8,
                                                     features_.urids(), mine));
        for (Samples& b : buffers_) std::fill(b.begin(), b.end(), 0.6875f);
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            std::copy_n(in[i].begin() + static_cast<std::ptrdiff_t>(at), frames, inputBuffer(i));
        }
        plugin_->run(static_cast<uint32_t>(frames));
        out.resize(outputs_.size());
        for (std::size_t o = 0; o < outputs_.size(); ++o) {
            out[o].insert(out[o].end(), buffers_[o].begin(),
                          buffers_[o].begin() + static_cast<std::ptrdiff_t>(frames));
        }
    }

    static constexpr std::size_t kLongest = 4096;

private:
    float* inputBuffer(std::size_t i) {
        const std::size_t n = outputs_.size();
        if (layout_ == Layout::InPlace && i < n) return buffers_[i].data();
        if (layout_ == Layout::Crossed && i < n) return buffers_[n - 1 - i].data();
        return buffers_[n + i].data();
    }

    const char* uri_;
    tavrenix::fxhost::Lv2Features features_;
    HostKind host_;
    std::unique_ptr<Instance> plugin_;
    std::vector<float> values_;  // by port index
    std::vector<int32_t> inputs_, outputs_;
    std::vector<Samples> buffers_;  // the outputs', then the inputs' own
    std::vector<uint64_t> sequence_ = std::vector<uint64_t>(512);
    int32_t events_ = -1;
    Layout layout_ = Layout::Apart;
    bool ready_ = false;
};

}  // namespace lv2test
