// What a VST 3 host hands a plug-in, written for the tests: its application context, a block's
// parameter changes and a byte stream. Plain objects on the stack: their counts change nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "vst3/abi/controller.h"
#include "vst3/abi/iids.h"
#include "vst3/abi/processor.h"

namespace vst3test {

using namespace tavrenix::vst3;

// Answers queryInterface for FUnknown and the one interface the object is.
template <typename Interface>
tresult answer(Interface* self, const Uid& own, const TUID iid, void** obj) {
    if (sameUid(iid, iid::kFUnknown) || sameUid(iid, own)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

class HostApplication final : public IHostApplication {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid::kIHostApplication, iid, obj);
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    tresult TAVRENIX_VST3_API getName(String128 name) override {
        const char text[] = "Tavrenix tests";
        for (std::size_t i = 0; i < sizeof text; ++i) name[i] = static_cast<TChar>(text[i]);
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kNotImplemented;
    }
};

// Counts what the controller tells the host.
class ComponentHandler final : public IComponentHandler {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid::kIComponentHandler, iid, obj);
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

struct Point {
    int32_t offset;
    double value;
};

// One parameter's points for a block; a queue may also fail every getPoint, as a broken host's.
class ParamQueue final : public IParamValueQueue {
public:
    ParamQueue(uint32_t parameter, std::vector<Point> changes,
               std::optional<int32_t> claimedCount = std::nullopt)
        : id(parameter), points(std::move(changes)), claimed(claimedCount) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid::kIParamValueQueue, iid, obj);
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    uint32_t TAVRENIX_VST3_API getParameterId() override { return id; }
    int32_t TAVRENIX_VST3_API getPointCount() override {
        return claimed.value_or(static_cast<int32_t>(points.size()));
    }
    tresult TAVRENIX_VST3_API getPoint(int32_t index, int32_t& sampleOffset,
                                       double& value) override {
        if (index < 0 || index >= static_cast<int32_t>(points.size())) return kInvalidArgument;
        sampleOffset = points[index].offset;
        value = points[index].value;
        return kResultOk;
    }
    // As the processor reports its own changes: each point after the ones before it.
    tresult TAVRENIX_VST3_API addPoint(int32_t sampleOffset, double value,
                                       int32_t& index) override {
        points.push_back({sampleOffset, value});
        index = static_cast<int32_t>(points.size()) - 1;
        return kResultOk;
    }
    const std::vector<Point>& added() const { return points; }
    uint32_t parameter() const { return id; }

private:
    uint32_t id;
    std::vector<Point> points;
    std::optional<int32_t> claimed;  // the count it reports, when not the true one
};

class ParamChanges final : public IParameterChanges {
public:
    ParamChanges() = default;
    explicit ParamChanges(std::vector<ParamQueue> held,
                          std::optional<int32_t> claimedCount = std::nullopt)
        : queues(held.begin(), held.end()), claimed(claimedCount) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid::kIParameterChanges, iid, obj);
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    int32_t TAVRENIX_VST3_API getParameterCount() override {
        return claimed.value_or(static_cast<int32_t>(queues.size()));
    }
    IParamValueQueue* TAVRENIX_VST3_API getParameterData(int32_t index) override {
        if (index < 0 || index >= static_cast<int32_t>(queues.size())) return nullptr;
        return &queues[index];
    }
    // A parameter's queue, made the first time the processor reports a change to it.
    IParamValueQueue* TAVRENIX_VST3_API addParameterData(const uint32_t& id,
                                                         int32_t& index) override {
        for (std::size_t q = 0; q < queues.size(); ++q) {
            if (queues[q].getParameterId() == id) {
                index = static_cast<int32_t>(q);
                return &queues[q];
            }
        }
        queues.emplace_back(id, std::vector<Point>{});
        index = static_cast<int32_t>(queues.size()) - 1;
        return &queues.back();
    }
    const std::deque<ParamQueue>& all() const { return queues; }

private:
    std::deque<ParamQueue> queues;  // a queue handed out stays where it is
    std::optional<int32_t> claimed;
};

// Bytes in memory, handed over at most `chunk` at a time, as some hosts' streams do.
class MemoryStream final : public IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> held, int32_t most = 1 << 20)
        : bytes(std::move(held)), chunk(most) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid::kIBStream, iid, obj);
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    tresult TAVRENIX_VST3_API read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        int32_t n = std::min({numBytes, chunk, static_cast<int32_t>(bytes.size() - position)});
        if (n < 0) n = 0;
        if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
        position += static_cast<std::size_t>(n);
        if (numBytesRead != nullptr) *numBytesRead = n;
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API write(void* buffer, int32_t numBytes,
                                    int32_t* numBytesWritten) override {
        const int32_t n = std::min(numBytes, chunk);
        const auto* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + n);
        if (numBytesWritten != nullptr) *numBytesWritten = n;
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API seek(int64_t, int32_t, int64_t*) override { return kNotImplemented; }
    tresult TAVRENIX_VST3_API tell(int64_t* pos) override {
        if (pos != nullptr) *pos = static_cast<int64_t>(position);
        return kResultOk;
    }

    std::vector<uint8_t> bytes;

private:
    std::size_t position = 0;
    int32_t chunk = 1 << 20;
};

}  // namespace vst3test
