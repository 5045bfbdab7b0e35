// Reading a host's time:Position objects (lv2/time_events.cpp) from sequences well and badly
// formed: each is laid in a buffer of exactly the size it declares, so that a read past it is an
// error AddressSanitizer reports (the asan preset), and what is read must be what a host meant or
// nothing.
#include "lv2/time_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace tavrenix;

namespace {

// The host's numbers for the URIs, as any map might give them.
TimeUrids urids() {
    TimeUrids u;
    u.sequence = 1;
    u.frameTime = 2;
    u.object = 3;
    u.blank = 4;
    u.position = 5;
    u.beatsPerMinute = 6;
    u.speed = 7;
    u.floatType = 8;
    u.doubleType = 9;
    u.intType = 10;
    u.longType = 11;
    return u;
}
constexpr uint32_t kBeatTime = 12;
constexpr uint32_t kOtherType = 13;

// A sequence's bytes, built as a host (or a broken one) lays them out.
class Bytes {
public:
    template <typename T>
    Bytes& put(T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& pad() {
        while (bytes.size() % 8 != 0) bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A property: key, context, then the value's atom (size, type) and its body, padded.
Bytes& property(Bytes& b, uint32_t key, uint32_t type, uint32_t size) {
    return b.put(key).put(uint32_t{0}).put(size).put(type);
}

// An object event at a frame: its atom header, then id and otype; the caller adds the properties
// and gives the body's size.
Bytes& objectEvent(Bytes& b, int64_t frame, uint32_t bodySize, uint32_t otype = 5) {
    return b.put(frame).put(bodySize).put(uint32_t{3}).put(uint32_t{0}).put(otype);
}

// A position at a frame with a float tempo and a float speed: 8 + 2 x 24 bytes of body.
Bytes& position(Bytes& b, int64_t frame, float bpm, float speed) {
    objectEvent(b, frame, 8 + 24 + 24);
    property(b, 6, 8, 4).put(bpm).pad();
    return property(b, 7, 8, 4).put(speed).pad();
}

// The whole sequence: its header declaring the size of what follows it, unit first.
std::vector<uint8_t> sequence(const Bytes& events, uint32_t unit = 0, uint32_t type = 1,
                              std::size_t declaredExtra = 0) {
    Bytes b;
    const auto size = static_cast<uint32_t>(8 + events.bytes.size() + declaredExtra);
    b.put(size).put(type).put(unit).put(uint32_t{0});
    b.bytes.insert(b.bytes.end(), events.bytes.begin(), events.bytes.end());
    return b.bytes;
}

struct Read {
    uint32_t frame;
    bool hasTempo;
    double bpm;
    bool hasSpeed;
    double speed;
    bool operator==(const Read& o) const {
        return frame == o.frame && hasTempo == o.hasTempo && bpm == o.bpm &&
               hasSpeed == o.hasSpeed && speed == o.speed;
    }
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
    return out << "{frame " << r.frame << ", tempo " << r.hasTempo << " " << r.bpm << ", speed "
               << r.hasSpeed << " " << r.speed << "}";
}

// Reads the bytes from a buffer of exactly their size, as a block of 64 frames.
std::vector<Read> readAll(const std::vector<uint8_t>& bytes, const TimeUrids& u = urids()) {
    // A heap block of exactly the bytes' size, for AddressSanitizer to guard; new aligns it as
    // atoms are.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    PositionReader reader(reinterpret_cast<const LV2_Atom_Sequence*>(exact.get()), u, 64);
    std::vector<Read> out;
    for (TimeChange c; reader.next(c);) {
        out.push_back({c.frame, c.hasTempo, c.beatsPerMinute, c.hasSpeed, c.speed});
    }
    return out;
}

TEST(TimeEvents, PositionsAreReadAtTheirFramesWithinTheBlock) {
    Bytes events;
    position(events, 5, 140.0f, 1.0f);
    // A tempo as a double, another as an int and a long; a speed alone.
    objectEvent(events, 9, 8 + 24);
    property(events, 6, 9, 8).put(90.0);
    objectEvent(events, 9, 8 + 24);
    property(events, 6, 10, 4).put(int32_t{75}).pad();
    objectEvent(events, 10, 8 + 24);
    property(events, 6, 11, 8).put(int64_t{60});
    objectEvent(events, 30, 8 + 24);
    property(events, 7, 8, 4).put(0.0f).pad();
    const std::vector<Read> expected = {{5, true, 140.0, true, 1.0},
                                        {9, true, 90.0, false, 0.0},
                                        {9, true, 75.0, false, 0.0},
                                        {10, true, 60.0, false, 0.0},
                                        {30, false, 0.0, true, 0.0}};
    EXPECT_EQ(readAll(sequence(events)), expected);
    EXPECT_EQ(readAll(sequence(events, 2)), expected) << "timed in frames by name";
}

// Frames before the one before, below zero or past the block, and a sequence timed in beats.
TEST(TimeEvents, FramesNeverGoBackNorPassTheBlock) {
    Bytes events;
    position(events, 20, 100.0f, 1.0f);
    position(events, 10, 101.0f, 1.0f);
    position(events, -5, 102.0f, 1.0f);
    position(events, 1000, 103.0f, 1.0f);
    position(events, INT64_MIN, 104.0f, 1.0f);
    const std::vector<uint32_t> frames = {20, 20, 20, 64, 64};
    const std::vector<Read> read = readAll(sequence(events));
    ASSERT_EQ(read.size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(read[k].frame, frames[k]) << k;
    for (const Read& r : readAll(sequence(events, kBeatTime))) EXPECT_EQ(r.frame, 0u);
}

// What is no time:Position is passed over: another object, an atom that is no object, a property
// of another key, a value of another type or cut short.
TEST(TimeEvents, WhatIsNoPositionIsPassedOver) {
    Bytes events;
    objectEvent(events, 1, 8 + 24, kOtherType);
    property(events, 6, 8, 4).put(99.0f).pad();
    events.put(int64_t{2}).put(uint32_t{4}).put(uint32_t{10}).put(int32_t{7}).pad();
    objectEvent(events, 3, 8 + 24 + 24 + 24);
    property(events, kOtherType, 8, 4).put(98.0f).pad();
    property(events, 6, kOtherType, 4).put(97.0f).pad();
    property(events, 6, 9, 4).put(96.0f).pad();  // a double of four bytes
    position(events, 4, 130.0f, 1.0f);
    const std::vector<Read> expected = {{3, false, 0.0, false, 0.0}, {4, true, 130.0, true, 1.0}};
    EXPECT_EQ(readAll(sequence(events)), expected);
}

// Sizes that claim more than the sequence declares, or wrap around in 32 bits: nothing is read
// past what is declared, and what came before still counts.
TEST(TimeEvents, SizesPastTheDeclaredOneEndTheReading) {
    const struct {
        const char* name;
        uint32_t bodySize;
    } cut[] = {{"one byte past", 8 + 24 + 24 + 1}, {"far past", 1u << 30}, {"wraps", 0xFFFFFFF9u}};
    for (const auto& c : cut) {
        SCOPED_TRACE(c.name);
        Bytes events;
        position(events, 1, 120.0f, 1.0f);
        objectEvent(events, 2, c.bodySize);
        property(events, 6, 8, 4).put(50.0f).pad();
        property(events, 7, 8, 4).put(1.0f).pad();
        EXPECT_EQ(readAll(sequence(events)), (std::vector<Read>{{1, true, 120.0, true, 1.0}}));
    }
    // A property whose value claims more than its object holds: the properties before it count.
    Bytes events;
    objectEvent(events, 3, 8 + 24 + 24);
    property(events, 6, 8, 4).put(110.0f).pad();
    property(events, 7, 8, 0xFFFFFFF0u).put(1.0f).pad();
    EXPECT_EQ(readAll(sequence(events)), (std::vector<Read>{{3, true, 110.0, false, 0.0}}));
    // An event's header cut short by the declared size, and a sequence declaring less than its
    // own unit.
    Bytes header;
    header.put(int64_t{4}).put(uint32_t{8});
    EXPECT_TRUE(readAll(sequence(header)).empty());
    Bytes tiny;
    tiny.put(uint32_t{4}).put(uint32_t{1}).put(uint32_t{0});
    EXPECT_TRUE(readAll(tiny.bytes).empty());
}

// A sequence of another type, or a host that gave no map: nothing is read.
TEST(TimeEvents, AnotherTypeOrNoMapReadsNothing) {
    Bytes events;
    position(events, 1, 120.0f, 1.0f);
    EXPECT_TRUE(readAll(sequence(events, 0, kOtherType)).empty());
    EXPECT_TRUE(readAll(sequence(events), TimeUrids{}).empty());
    PositionReader none(nullptr, urids(), 64);
    TimeChange change;
    EXPECT_FALSE(none.next(change));
}

}  // namespace
