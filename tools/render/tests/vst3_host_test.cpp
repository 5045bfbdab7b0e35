// The host's own VST 3 objects, which a plug-in reads as it likes: the state stream a separate
// controller is handed, the block's parameter changes (made before the audio runs, so they must
// hold every parameter without growing), and the UTF-16 texts of titles and names; then an
// effect through the format-neutral face.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "host/effect.h"
#include "host/vst3_objects.h"
#include "tools/render/tests/vst3_harness.h"
#include "vst3/abi/iids.h"

using namespace tavrenix;

namespace render_test {
namespace {

using namespace tavrenix::vst3;

// The stream reads back what was written, from wherever seek put it, and refuses a place
// outside what it holds; a read past the end gives what there is.
TEST(Vst3MemoryStream, ReadsBackWhatWasWrittenFromWhereSeekPutsIt) {
    vst3host::MemoryStream stream;
    char text[] = "component state";
    int32_t written = 0;
    ASSERT_EQ(stream.write(text, 15, &written), kResultOk);
    EXPECT_EQ(written, 15);
    int64_t at = -1;
    struct Case {
        int64_t pos;
        int32_t mode;
        tresult result;
        int64_t lands;
    };
    const Case cases[] = {
        {0, kIBSeekSet, kResultOk, 0},          {10, kIBSeekSet, kResultOk, 10},
        {-5, kIBSeekEnd, kResultOk, 10},        {2, kIBSeekCur, kResultOk, 12},
        {16, kIBSeekSet, kInvalidArgument, 12}, {-1, kIBSeekSet, kInvalidArgument, 12},
        {0, 7, kInvalidArgument, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos) + " from " + std::to_string(c.mode));
        EXPECT_EQ(stream.seek(c.pos, c.mode, nullptr), c.result);
        ASSERT_EQ(stream.tell(&at), kResultOk);
        EXPECT_EQ(at, c.lands);
    }
    char back[8] = {};
    int32_t read = 0;
    ASSERT_EQ(stream.read(back, 8, &read), kResultOk);
    EXPECT_EQ(read, 3);
    EXPECT_EQ(std::string(back, 3), "ate");
    ASSERT_EQ(stream.read(back, 8, &read), kResultOk);
    EXPECT_EQ(read, 0);
    void* obj = nullptr;
    EXPECT_EQ(stream.queryInterface(iid::kIBStream.bytes, &obj), kResultOk);
    EXPECT_EQ(obj, &stream);
    EXPECT_EQ(stream.queryInterface(iid::kIParamValueQueue.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

// A parameter set twice before a block is one queue with the later value; a plug-in adding to
// the output changes beyond their room gets null rather than memory taken on the audio thread.
TEST(Vst3ParameterChanges, OneQueuePerParameterTheLastValueAtOffsetZero) {
    vst3host::ParameterChanges changes(2);
    changes.set(7, 0.25);
    changes.set(3, 0.5);
    changes.set(7, 0.75);
    ASSERT_EQ(changes.getParameterCount(), 2);
    struct Expected {
        uint32_t id;
        double value;
    };
    for (const auto& [index, expected] : {std::pair{0, Expected{7, 0.75}}, {1, Expected{3, 0.5}}}) {
        IParamValueQueue* queue = changes.getParameterData(index);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->getParameterId(), expected.id);
        ASSERT_EQ(queue->getPointCount(), 1);
        int32_t offset = -1;
        double value = -1.0;
        ASSERT_EQ(queue->getPoint(0, offset, value), kResultOk);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(value, expected.value);
        EXPECT_EQ(queue->getPoint(1, offset, value), kInvalidArgument);
    }
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    int32_t index = -1;
    const uint32_t third = 9;
    EXPECT_EQ(changes.addParameterData(third, index), nullptr);
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.getParameterData(0), nullptr);
}

TEST(Vst3Texts, Utf16BecomesUtf8UpToTheFirstZero) {
    struct Case {
        std::u16string text;
        const char* utf8;
    };
    const Case cases[] = {
        {u"Sweep Time", "Sweep Time"},
        {u"\u00b5s", "\xc2\xb5s"},                               // two bytes
        {u"\u2192 ms", "\xe2\x86\x92 ms"},                       // three
        {u"\U0001d11e", "\xf0\x9d\x84\x9e"},                     // a surrogate pair, four
        {std::u16string(1, u'\xd834') + u"x", "\xef\xbf\xbdx"},  // a lone surrogate
        {std::u16string(u"ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vst3host::utf8(c.text.data(), c.text.size()), c.utf8);
    }
}

// Through the face: controls in their units, read back as set, and the thread's rounding mode
// the same after making, setting and running the effect as before.
TEST(Vst3Effect, TakesControlsInTheirUnitsAndKeepsTheToolsModes) {
    std::fesetround(FE_DOWNWARD);
    std::string error;
    auto effect = fxhost::openEffect(kTavrenixVst3, fxhost::OpenSettings{48000.0, 256}, error);
    ASSERT_NE(effect, nullptr) << error;
    const fxhost::Description& d = effect->description();
    EXPECT_EQ(d.format, fxhost::Format::Vst3);
    EXPECT_TRUE(effect->offers(fxhost::AudioPath::Run));
    EXPECT_FALSE(effect->offers(fxhost::AudioPath::Replacing));
    EXPECT_TRUE(effect->presets().empty());
    EXPECT_EQ(d.sampleRate, 48000.0);
    ASSERT_EQ(d.controls.size(), 10u);     // the seven, bypass, the program list and Sync
    EXPECT_EQ(effect->control(2), 25.0f);  // Feedback's default, in %
    effect->setControl(2, 80.0f);
    EXPECT_EQ(effect->control(2), 80.0f);
    effect->activate();
    std::vector<float> in(256, 0.5f), left(256, 9.0f), right(256, 9.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {left.data(), right.data()};
    effect->run(fxhost::AudioPath::Run, inputs, outputs, 256);
    effect->deactivate();
    for (float s : left) ASSERT_NE(s, 9.0f);  // VST 3 replaces its outputs
    effect.reset();
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace render_test
