// What a VST 3 host hands a plug-in, for the tests: the host's own objects (host/vst3_objects.h:
// its context, streams that may hand over a few bytes at a time, and queues laid down whole, in
// any order and with any count claimed), under the names the tests use, and a component handler
// that counts what the controller tells the host.
#pragma once

#include <cstdint>
#include <vector>

#include "host/vst3_objects.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/iids.h"
#include "vst3/abi/processor.h"

namespace vst3test {

using namespace tavrenix::vst3;
using tavrenix::vst3host::HostContext;
using tavrenix::vst3host::MemoryStream;
using ParamQueue = tavrenix::vst3host::PointQueue;
using ParamChanges = tavrenix::vst3host::PointChanges;
using Point = tavrenix::vst3host::QueuePoint;

// Counts what the controller tells the host.
class ComponentHandler final : public IComponentHandler {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIComponentHandler)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return ++references; }
    uint32_t TAVRENIX_VST3_API release() override { return --references; }
    tresult TAVRENIX_VST3_API beginEdit(uint32_t) override { return kResultOk; }
    tresult TAVRENIX_VST3_API performEdit(uint32_t, double) override { return kResultOk; }
    tresult TAVRENIX_VST3_API endEdit(uint32_t) override { return kResultOk; }
    tresult TAVRENIX_VST3_API restartComponent(int32_t flags) override {
        restarts.push_back(flags);
        return kResultOk;
    }

    uint32_t references = 0;  // the references the plug-in holds
    std::vector<int32_t> restarts;
};

}  // namespace vst3test
