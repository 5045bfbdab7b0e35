/*
 * Implements the objects a plug-in calls back into, plus two text converters. Every queryInterface
 * goes through one template that answers to exactly two ids, and nothing counts references, so the
 * host's ownership alone decides lifetime. The byte stream has a single position shared by reads,
 * writes and seeks. Parameter changes come in two kinds: a fixed set of one-point queues reused
 * from block to block, and a growing set that keeps every point added.
 */
#include "host/vst3_objects.h"

#include <algorithm>
#include <cstring>

#include "vst3/abi/iids.h"

namespace tavrenix::vst3host {

namespace {

// Hands out self for FUnknown and the one interface the object is, as queryInterface must.
template <typename Interface>
tresult answer(Interface* self, const Uid& own, const TUID iid, void** obj) {
    // Interface is deduced as the concrete class, so the address stored is right only while that
    // class has the interface as its single base. Success adds no reference, as the counts are
    // constant.
    if (obj == nullptr) return kInvalidArgument;
    if (sameUid(iid, iid::kFUnknown) || sameUid(iid, own)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace

tresult HostContext::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIHostApplication, iid, obj);
}

tresult HostContext::getName(String128 name) {
    // The tool's name is ASCII; anything past 127 units is cut so that the zero fits.
    const std::size_t n = std::min<std::size_t>(name_.size(), 127);
    for (std::size_t i = 0; i < n; ++i) name[i] = static_cast<TChar>(name_[i]);
    name[n] = 0;
    return kResultOk;
}

tresult HostContext::createInstance(TUID, TUID, void** obj) {
    // Cleared although the call is refused, so a plug-in that ignores the result finds null and
    // not a stale pointer.
    if (obj != nullptr) *obj = nullptr;
    return kNotImplemented;
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIBStream, iid, obj);
}

// A short read is a success, so the caller must go by numBytesRead, which is 0 at the end. With 10
// bytes held, position 8 and 8 requested, 2 are copied and the position becomes 10.
tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    // Cannot wrap, since the position never passes the size: reads stop at the end, seek refuses
    // to go beyond it, and write grows the bytes first.
    const std::size_t left = bytes_.size() - position_;
    const std::size_t n =
        std::min({left, static_cast<std::size_t>(numBytes), static_cast<std::size_t>(chunk_)});
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32_t>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    const auto n = static_cast<std::size_t>(std::min(numBytes, chunk_));
    // Overwrites in place and grows only for what runs past the end: 4 bytes written at position 8
    // of 10 make the size 12.
    if (bytes_.size() < position_ + n) bytes_.resize(position_ + n);
    if (n > 0) std::memcpy(bytes_.data() + position_, buffer, n);
    position_ += n;
    if (numBytesWritten != nullptr) *numBytesWritten = static_cast<int32_t>(n);
    return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result) {
    int64_t base = 0;
    if (mode == kIBSeekCur) {
        base = static_cast<int64_t>(position_);
    } else if (mode == kIBSeekEnd) {
        base = static_cast<int64_t>(bytes_.size());
    } else if (mode != kIBSeekSet) {
        return kInvalidArgument;
    }
    const int64_t to = base + pos;
    // The end itself is a valid position, where a write appends. With 10 bytes, -4 from the end
    // gives 6, while 11 from the start is refused and the position stays.
    if (to < 0 || to > static_cast<int64_t>(bytes_.size())) return kInvalidArgument;
    position_ = static_cast<std::size_t>(to);
    if (result != nullptr) *result = to;
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = static_cast<int64_t>(position_);
    return kResultOk;
}

tresult ParameterQueue::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIParamValueQueue, iid, obj);
}

tresult ParameterQueue::getPoint(int32_t index, int32_t& sampleOffset, double& value) {
    if (index != 0 || points_ == 0) return kInvalidArgument;
    sampleOffset = offset_;
    value = value_;
    return kResultOk;
}

tresult ParameterQueue::addPoint(int32_t sampleOffset, double value, int32_t& index) {
    // One point is all the queue holds: a later one replaces it, which keeps a plug-in's last
    // word without memory of its own.
    offset_ = sampleOffset;
    value_ = value;
    points_ = 1;
    index = 0;
    return kResultOk;
}

tresult ParameterChanges::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIParameterChanges, iid, obj);
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index) {
    // The bound is used_, not the capacity: queues behind it may still hold ids and points of
    // earlier blocks.
    if (index < 0 || static_cast<std::size_t>(index) >= used_) return nullptr;
    return &queues_[static_cast<std::size_t>(index)];
}

IParamValueQueue* ParameterChanges::addParameterData(const uint32_t& id, int32_t& index) {
    for (std::size_t i = 0; i < used_; ++i) {
        if (queues_[i].getParameterId() == id) {
            index = static_cast<int32_t>(i);
            return &queues_[i];
        }
    }
    // Growing here would allocate during audio and move queues already handed out, so a full set
    // answers null.
    if (used_ == queues_.size()) return nullptr;
    // clear only resets the count, so a reused queue must lose its old point here or it would be
    // reported again.
    queues_[used_].reset(id);
    index = static_cast<int32_t>(used_);
    return &queues_[used_++];
}

void ParameterChanges::set(uint32_t id, double value) {
    int32_t index = 0;
    if (IParamValueQueue* queue = addParameterData(id, index)) queue->addPoint(0, value, index);
}

tresult PointQueue::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIParamValueQueue, iid, obj);
}

tresult PointQueue::getPoint(int32_t index, int32_t& sampleOffset, double& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return kInvalidArgument;
    sampleOffset = points_[static_cast<std::size_t>(index)].offset;
    value = points_[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult PointQueue::addPoint(int32_t sampleOffset, double value, int32_t& index) {
    // A claimed count is not adjusted: getPointCount goes on reporting the claim, while the new
    // point is held and readable.
    points_.push_back({sampleOffset, value});
    index = static_cast<int32_t>(points_.size()) - 1;
    return kResultOk;
}

tresult PointChanges::queryInterface(const TUID iid, void** obj) {
    return answer(this, iid::kIParameterChanges, iid, obj);
}

IParamValueQueue* PointChanges::getParameterData(int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= queues_.size()) return nullptr;
    return &queues_[static_cast<std::size_t>(index)];
}

IParamValueQueue* PointChanges::addParameterData(const uint32_t& id, int32_t& index) {
    for (std::size_t q = 0; q < queues_.size(); ++q) {
        if (queues_[q].getParameterId() == id) {
            index = static_cast<int32_t>(q);
            return &queues_[q];
        }
    }
    queues_.emplace_back(id, std::vector<QueuePoint>{});
    index = static_cast<int32_t>(queues_.size()) - 1;
    return &queues_.back();
}

std::string utf8(const TChar* text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && text[i] != 0; ++i) {
        uint32_t c = text[i];
        // A surrogate pair is one code point; a lone surrogate becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The ++i consumes the low half. For D83D DE00, 0x3D << 10 is 0xF400, and adding 0x200
            // and 0x10000 gives U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        // Each byte after the first carries six bits: U+00E9 becomes C3 A9, U+20AC becomes E2 82
        // AC and U+1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// strnlen stops at n, so a field filled to its last byte without a zero is taken whole.
std::string narrow(const char* text, std::size_t n) { return std::string(text, strnlen(text, n)); }

}  // namespace tavrenix::vst3host
