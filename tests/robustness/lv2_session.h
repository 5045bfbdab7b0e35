// What the LV2 robustness tests share: the built LV2 edition loaded as an LV2 host loads it (the
// shared object opened with the system's loader, its descriptor from lv2_descriptor), and an
// instance whose ports are connected to buffers and control floats that the test holds. Kept free
// of lilv: what these tests look at is the binary, not its metadata.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lv2/ports.h"

#ifndef TAVRENIX_LV2_PLUGIN_PATH
#error "TAVRENIX_LV2_PLUGIN_PATH must name the built LV2 shared object"
#endif

using namespace tavrenix;

namespace robustness {

// The descriptor, or null after a test failure. The shared object stays loaded for the whole run,
// as a host keeps it while any instance may come.
inline const LV2_Descriptor* lv2Descriptor() {
    static const LV2_Descriptor* descriptor = []() -> const LV2_Descriptor* {
        void* library = dlopen(TAVRENIX_LV2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << dlerror();
            return nullptr;
        }
        using Entry = const LV2_Descriptor* (*)(uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
        if (entry == nullptr) {
            ADD_FAILURE() << TAVRENIX_LV2_PLUGIN_PATH << " exports no lv2_descriptor";
            return nullptr;
        }
        return entry(0);
    }();
    return descriptor;
}

// LV2 lets a host call instantiate, activate, deactivate and cleanup from any thread, but never two
// of them at once, on any instances: the tests' host holds this lock for each. Runs of other
// instances go on meanwhile.
inline std::mutex& lv2InstantiationLock() {
    static std::mutex lock;
    return lock;
}

// The bundle's folder with its trailing separator, as LV2 hands it to instantiate.
inline std::string lv2BundlePath() {
    const std::string binary = TAVRENIX_LV2_PLUGIN_PATH;
    return binary.substr(0, binary.rfind('/') + 1);
}

// Where the input port reads: a buffer of its own, or an output's (in place).
enum class Lv2Wiring { Apart, InputOnLeft, InputOnRight };

// One instance, every port connected, owned from instantiate to cleanup. A host thread may write
// the controls while the audio thread runs it; everything else belongs to one thread at a time.
class Lv2Instance {
public:
    static constexpr uint32_t kMaxFrames = 1024;

    static std::unique_ptr<Lv2Instance> create(double sampleRate,
                                               Lv2Wiring wiring = Lv2Wiring::Apart) {
        const LV2_Descriptor* d = lv2Descriptor();
        if (d == nullptr) return nullptr;
        const LV2_Feature* const features[] = {nullptr};
        const std::lock_guard<std::mutex> hold(lv2InstantiationLock());
        LV2_Handle handle = d->instantiate(d, sampleRate, lv2BundlePath().c_str(), features);
        if (handle == nullptr) {
            ADD_FAILURE() << "instantiate gave no instance at " << sampleRate << " Hz";
            return nullptr;
        }
        return std::unique_ptr<Lv2Instance>(new Lv2Instance(d, handle, wiring));
    }

    ~Lv2Instance() {
        deactivate();
        const std::lock_guard<std::mutex> hold(lv2InstantiationLock());
        descriptor_->cleanup(handle_);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void activate() {
        if (active_) return;
        const std::lock_guard<std::mutex> hold(lv2InstantiationLock());
        if (descriptor_->activate != nullptr) descriptor_->activate(handle_);
        active_ = true;
    }
    void deactivate() {
        if (!active_) return;
        const std::lock_guard<std::mutex> hold(lv2InstantiationLock());
        if (descriptor_->deactivate != nullptr) descriptor_->deactivate(handle_);
        active_ = false;
    }

    // A host writes a control where the plug-in reads it, from whatever thread: a relaxed atomic
    // store of the whole float, which is what a plain store of a float is on x86.
    void setControl(int32_t parameter, float value) {
        __atomic_store(&controls_[parameter], &value, __ATOMIC_RELAXED);
    }

    // The control at a fraction of the way across its port's range, in its unit (0: the minimum,
    // 1: the maximum), as a host's slider or automation line puts it.
    void setControlAcross(int32_t parameter, float fraction) {
        const Units& u = kParameters[parameter].units;
        setControl(parameter, u.minimum + fraction * (u.maximum - u.minimum));
    }

    // The block the input port reads, which is an output's under the in-place wirings.
    float* input() { return input_; }
    const float* left() const { return left_.data(); }
    const float* right() const { return right_.data(); }

    void run(uint32_t frames) { descriptor_->run(handle_, frames); }

private:
    Lv2Instance(const LV2_Descriptor* d, LV2_Handle handle, Lv2Wiring wiring)
        : descriptor_(d),
          handle_(handle),
          own_(kMaxFrames, 0.0f),
          left_(kMaxFrames, 0.0f),
          right_(kMaxFrames, 0.0f) {
        input_ = wiring == Lv2Wiring::InputOnLeft    ? left_.data()
                 : wiring == Lv2Wiring::InputOnRight ? right_.data()
                                                     : own_.data();
        d->connect_port(handle, lv2port::kInput, input_);
        d->connect_port(handle, lv2port::kLeft, left_.data());
        d->connect_port(handle, lv2port::kRight, right_.data());
        for (int32_t i = 0; i < kNumParams; ++i) {
            controls_[i] = kParameters[i].units.defaultValue;
            d->connect_port(handle, lv2port::controlPort(i), &controls_[i]);
        }
    }

    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_;
    std::vector<float> own_, left_, right_;
    float* input_ = nullptr;
    float controls_[kNumParams] = {};
    bool active_ = false;
};

}  // namespace robustness
