// The objects a VST 3 host hands a plug-in: its application context, a byte stream for the
// state, and a block's parameter changes. The host owns each of them and outlives every instance
// it hands one to, so their reference counts change nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vst3/abi/controller.h"
#include "vst3/abi/processor.h"

namespace tavrenix::vst3host {

using namespace tavrenix::vst3;

// The context initialize gets: the host's name, and no objects of its making.
class HostContext final : public IHostApplication {
public:
    explicit HostContext(std::string name) : name_(std::move(name)) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    tresult TAVRENIX_VST3_API getName(String128 name) override;
    tresult TAVRENIX_VST3_API createInstance(TUID cid, TUID iid, void** obj) override;

private:
    std::string name_;
};

// Bytes in memory: what getState writes, read back from the start for setComponentState. A
// stream may hand over at most `most` bytes a call, as some hosts' streams do.
class MemoryStream final : public IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> held, int32_t most = INT32_MAX)
        : bytes_(std::move(held)), chunk_(most) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    tresult TAVRENIX_VST3_API read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult TAVRENIX_VST3_API write(void* buffer, int32_t numBytes,
                                    int32_t* numBytesWritten) override;
    tresult TAVRENIX_VST3_API seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult TAVRENIX_VST3_API tell(int64_t* pos) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t position_ = 0;
    int32_t chunk_ = INT32_MAX;
};

// One parameter's change for a block: a single point, since the host sets a value between blocks
// and it holds from the block's first sample.
class ParameterQueue final : public IParamValueQueue {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    uint32_t TAVRENIX_VST3_API getParameterId() override { return id_; }
    int32_t TAVRENIX_VST3_API getPointCount() override { return points_; }
    tresult TAVRENIX_VST3_API getPoint(int32_t index, int32_t& sampleOffset,
                                       double& value) override;
    tresult TAVRENIX_VST3_API addPoint(int32_t sampleOffset, double value, int32_t& index) override;

    void reset(uint32_t id) {
        id_ = id;
        points_ = 0;
    }

private:
    uint32_t id_ = 0;
    int32_t points_ = 0;
    int32_t offset_ = 0;
    double value_ = 0.0;
};

// The queues of one block, every one allocated before the audio runs: as many as the plug-in has
// parameters, so that neither the host's changes nor a plug-in's own output ever allocate.
class ParameterChanges final : public IParameterChanges {
public:
    explicit ParameterChanges(std::size_t capacity) : queues_(capacity) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    int32_t TAVRENIX_VST3_API getParameterCount() override { return static_cast<int32_t>(used_); }
    IParamValueQueue* TAVRENIX_VST3_API getParameterData(int32_t index) override;
    IParamValueQueue* TAVRENIX_VST3_API addParameterData(const uint32_t& id,
                                                         int32_t& index) override;

    // The normalised value the parameter takes from the block's first sample; a second set of
    // the same parameter before the block replaces the first.
    void set(uint32_t id, double value);
    void clear() { used_ = 0; }

private:
    std::vector<ParameterQueue> queues_;
    std::size_t used_ = 0;
};

// One point of a queue laid down whole: the value from the offset on.
struct QueuePoint {
    int32_t offset;
    double value;
};

// One parameter's points for a block as the caller lays them down: in any order, with any count
// claimed (a getPoint past the points held fails). What the tests and the fuzzer hand over to
// play an unruly host; made before the block, so it may hold as many as it likes.
class PointQueue final : public IParamValueQueue {
public:
    PointQueue(uint32_t parameter, std::vector<QueuePoint> changes,
               std::optional<int32_t> claimedCount = std::nullopt)
        : id_(parameter), points_(std::move(changes)), claimed_(claimedCount) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    uint32_t TAVRENIX_VST3_API getParameterId() override { return id_; }
    int32_t TAVRENIX_VST3_API getPointCount() override {
        return claimed_.value_or(static_cast<int32_t>(points_.size()));
    }
    tresult TAVRENIX_VST3_API getPoint(int32_t index, int32_t& sampleOffset,
                                       double& value) override;
    // As a plug-in reports its own changes: each point after the ones before it.
    tresult TAVRENIX_VST3_API addPoint(int32_t sampleOffset, double value, int32_t& index) override;
    const std::vector<QueuePoint>& points() const { return points_; }
    uint32_t parameter() const { return id_; }

private:
    uint32_t id_;
    std::vector<QueuePoint> points_;
    std::optional<int32_t> claimed_;  // the count it reports, when not the true one
};

// The queues of a block laid down whole, with any count claimed (a queue past those held is
// null).
class PointChanges final : public IParameterChanges {
public:
    PointChanges() = default;
    explicit PointChanges(std::vector<PointQueue> held,
                          std::optional<int32_t> claimedCount = std::nullopt)
        : queues_(held.begin(), held.end()), claimed_(claimedCount) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    int32_t TAVRENIX_VST3_API getParameterCount() override {
        return claimed_.value_or(static_cast<int32_t>(queues_.size()));
    }
    IParamValueQueue* TAVRENIX_VST3_API getParameterData(int32_t index) override;
    // A parameter's queue, made the first time a plug-in reports a change to it.
    IParamValueQueue* TAVRENIX_VST3_API addParameterData(const uint32_t& id,
                                                         int32_t& index) override;
    const std::deque<PointQueue>& queues() const { return queues_; }

private:
    std::deque<PointQueue> queues_;  // a queue handed out stays where it is
    std::optional<int32_t> claimed_;
};

// UTF-16 text as UTF-8, up to its first zero unit or n units.
std::string utf8(const TChar* text, std::size_t n);
// A fixed-size 8-bit text up to its first zero byte.
std::string narrow(const char* text, std::size_t n);

}  // namespace tavrenix::vst3host
