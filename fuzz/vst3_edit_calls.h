// The VST 3 fuzzer's calls on the controller's side and the questions a host asks of the
// processor, each with any arguments: values and texts of any id, UTF-16 text of any units, the
// program list, Spread's marks (vst3_spread_calls.h), the buses, the interfaces. What the host
// gets back must hold: a normalised value is from 0 to 1, a text written is terminated within its
// 128 units, and nothing is written past what the host handed over (each out-record is a heap
// object of its own size, so that AddressSanitizer sees a write past it).
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include "fuzz/host_input.h"
#include "fuzz/vst3_host.h"
#include "fuzz/vst3_spread_calls.h"
#include "fuzz/vst3_values.h"

namespace tavrenix::fuzzing {

// One input byte picks one of eight calls, then an id and a value are drawn before the switch,
// even for cases that use only one of them. Choice 7 branches off earlier and reads its own
// arguments. Arguments may be nonsense, so a refusal is acceptable; what a call answers with
// kResultOk is what gets checked.
inline void controllerCall(Reader& in, Vst3Instance& fx, uint8_t modes, CountingHandler& handler) {
    IEditController* c = fx.controller;
    const uint8_t what = in.byte() % 8;
    if (what == 7) {
        spreadCall(in, fx, modes);
        return checkShown(c, modes);
    }
    const uint32_t id = anyId(in);
    const double value = anyValue(in);
    switch (what) {
        case 0:
            underModes(modes, [&] { return c->setParamNormalized(id, value); });
            break;
        case 1: {
            auto text = textBuffer();
            // The text is examined only after kResultOk. A refused call owes the host no text, so
            // the case ends there instead of reading the buffer.
            if (underModes(modes, [&] {
                    return c->getParamStringByValue(id, value, text.get());
                }) != kResultOk) {
                break;
            }
            checkTerminated(text.get(), "a value's text is not terminated");
            // The text shown reads back as a value of the parameter.
            double back = -1.0;
            // Because back starts at -1, outside the range, a call that answers kResultOk without
            // storing a value is caught as well as one that stores a bad one. A refusal to read
            // the text passes.
            if (underModes(modes, [&] { return c->getParamValueByString(id, text.get(), back); }) ==
                    kResultOk &&
                !normalised(back)) {
                vst3Fail("a shown text reads back outside 0..1");
            }
            break;
        }
        case 2: {
            auto text = anyText(in);
            double back = -1.0;
            if (underModes(modes, [&] { return c->getParamValueByString(id, text.get(), back); }) ==
                    kResultOk &&
                !normalised(back)) {
                vst3Fail("a text reads as a value outside 0..1");
            }
            break;
        }
        case 3: {
            // The value may itself be out of range and the id may name no parameter, yet the
            // answer still has to be a number.
            const double plain =
                underModes(modes, [&] { return c->normalizedParamToPlain(id, value); });
            if (std::isnan(plain)) vst3Fail("a normalised value is NaN in its unit");
            // Half of the byte's values scale the value already drawn, so 0.5 becomes 9900 and the
            // range 0 to 1 becomes -100 to 19900. The other half take eight more bytes as any
            // double, NaN and infinities included.
            const double plainIn = in.byte() < 0x80 ? value * 20000.0 - 100.0 : in.raw<double>();
            if (!normalised(
                    underModes(modes, [&] { return c->plainParamToNormalized(id, plainIn); }))) {
                vst3Fail("a value in its unit is outside 0..1 normalised");
            }
            break;
        }
        case 4: {
            std::unique_ptr<ParameterInfo> info(new ParameterInfo);
            // The same 32 bits serve as a signed index, so large ids turn into negative ones:
            // 0xFFFFFFFF asks for parameter -1.
            const auto index = static_cast<int32_t>(id);
            if (underModes(modes, [&] { return c->getParameterInfo(index, *info); }) == kResultOk) {
                checkTerminated(info->title, "a title is not terminated");
                checkTerminated(info->units, "a unit is not terminated");
                if (!normalised(info->defaultNormalizedValue)) vst3Fail("a default outside 0..1");
            }
            break;
        }
        case 5:
            // A NaN value compares false and so hands over null, as do values from 0.5 up. The
            // handler stays the caller's object and has to live as long as the controller may
            // still call it.
            underModes(modes,
                       [&] { return c->setComponentHandler(value < 0.5 ? &handler : nullptr); });
            break;
        default:
            underModes(modes, [&] { return c->createView(value < 0.5 ? "editor" : nullptr); });
            break;
    }
    // The cases leave the switch with break, not return, so that this check also follows a call
    // that was refused.
    checkShown(c, modes);
}

// The list and the index are drawn before the switch, so each choice consumes the same arguments
// and the input stays in step whichever call is made. Records and names are inspected only after
// kResultOk.
inline void unitsCall(Reader& in, Vst3Instance& fx, uint8_t modes) {
    IUnitInfo* u = fx.units;
    const uint8_t what = in.byte() % 6;
    const int32_t list = in.smallInt();
    const int32_t index = in.smallInt();
    auto text = textBuffer();
    switch (what) {
        case 0: {
            std::unique_ptr<UnitInfo> info(new UnitInfo);
            if (underModes(modes, [&] { return u->getUnitInfo(index, *info); }) == kResultOk) {
                checkTerminated(info->name, "a unit's name is not terminated");
            }
            break;
        }
        case 1: {
            std::unique_ptr<ProgramListInfo> info(new ProgramListInfo);
            if (underModes(modes, [&] { return u->getProgramListInfo(index, *info); }) ==
                kResultOk) {
                checkTerminated(info->name, "a program list's name is not terminated");
            }
            break;
        }
        case 2:
            if (underModes(modes, [&] { return u->getProgramName(list, index, text.get()); }) ==
                kResultOk) {
                checkTerminated(text.get(), "a program's name is not terminated");
            }
            break;
        case 3:
            // These three answers are ignored. The calls share one text buffer, and what matters
            // is that none of them writes beyond it, whatever list and index they are given.
            underModes(modes, [&] { return u->getProgramInfo(list, index, "name", text.get()); });
            underModes(modes, [&] { return u->hasProgramPitchNames(list, index); });
            underModes(modes, [&] { return u->getProgramPitchName(list, index, 60, text.get()); });
            break;
        case 4: {
            UnitID unit = -1;
            // The two integers are reused for whatever the calls take: list is first a unit id,
            // then a media type, and index is a bus direction.
            underModes(modes, [&] { return u->selectUnit(list); });
            underModes(modes, [&] { return u->getUnitByBus(list, index, 0, 0, unit); });
            break;
        }
        default:
            // The stream is null, so the call has to answer without reading from it.
            underModes(modes, [&] { return u->setUnitProgramData(list, index, nullptr); });
            break;
    }
}

// The processor's answers a host reads: buses, sizes, latency and tail, interfaces.
inline void questions(Reader& in, Vst3Instance& fx, uint8_t modes) {
    // The three integers serve several questions: a is a sample size, a media type and an I/O mode
    // in turn, b is a bus direction, and index is the bus.
    const int32_t a = in.smallInt();
    const int32_t b = in.smallInt();
    const int32_t index = in.smallInt();
    underModes(modes, [&] { return fx.processor->getTailSamples(); });
    underModes(modes, [&] { return fx.processor->getLatencySamples(); });
    underModes(modes, [&] { return fx.processor->canProcessSampleSize(a); });
    underModes(modes, [&] { return fx.component->getBusCount(a, b); });
    underModes(modes, [&] { return fx.component->setIoMode(a); });
    std::unique_ptr<BusInfo> bus(new BusInfo);
    if (underModes(modes, [&] { return fx.component->getBusInfo(a, b, index, *bus); }) ==
        kResultOk) {
        checkTerminated(bus->name, "a bus's name is not terminated");
    }
    SpeakerArrangement arrangement = 0;
    underModes(modes, [&] { return fx.processor->getBusArrangement(b, index, arrangement); });
    RoutingInfo from{}, to{};
    underModes(modes, [&] { return fx.component->getRoutingInfo(from, to); });
    // A class id is sixteen raw bytes with no terminator, so the buffer has no room for one.
    std::unique_ptr<char[]> cid(new char[16]);
    underModes(modes, [&] { return fx.component->getControllerClassId(cid.get()); });
    // The counts and the controller's own state, which it neither takes nor gives.
    underModes(modes, [&] { return fx.controller->getParameterCount(); });
    underModes(modes, [&] { return fx.units->getUnitCount() + fx.units->getProgramListCount(); });
    underModes(modes, [&] { return fx.units->getSelectedUnit(); });
    underModes(modes, [&] { return fx.controller->setState(nullptr); });
    underModes(modes, [&] { return fx.controller->getState(nullptr); });
    // Any sixteen bytes, or an interface of the edition's, asked of any of its faces.
    static const Uid* const kKnown[] = {
        &iid::kFUnknown,        &iid::kIPluginBase, &iid::kIComponent, &iid::kIAudioProcessor,
        &iid::kIEditController, &iid::kIUnitInfo,   &iid::kIBStream,   &iid::kIPluginFactory};
    std::unique_ptr<char[]> asked(new char[16]);
    // For example, a pick of 5 asks for IUnitInfo, takes the reference through the processor,
    // gives it back through the controller and queries the processor. From 0x80 up the id is
    // sixteen input bytes instead.
    const uint8_t pick = in.byte();
    for (int i = 0; i < 16; ++i)
        asked[i] = pick < 0x80 ? kKnown[pick % 8]->bytes[i] : in.raw<char>();
    FUnknown* faces[] = {fx.component, fx.processor, fx.controller, fx.units};
    // A reference taken and given back through any face is the instance's one count.
    underModes(modes, [&] { return faces[pick % 4]->addRef(); });
    // The reference has to be taken first: the other way round, a count of one would reach zero
    // and destroy the instance while fx still points to it.
    underModes(modes, [&] { return faces[(pick + 1) % 4]->release(); });
    void* obj = nullptr;
    // With obj null beforehand, both halves of the contract can be tested: success must supply a
    // pointer, and a refusal must leave none.
    if (underModes(modes, [&] { return faces[pick % 4]->queryInterface(asked.get(), &obj); }) ==
        kResultOk) {
        if (obj == nullptr) vst3Fail("an interface handed out as null");
        // A successful query gives the caller a reference of its own, which would keep the
        // instance alive past its cleanup if it were not returned here.
        static_cast<FUnknown*>(obj)->release();
    } else if (obj != nullptr) {
        vst3Fail("an interface refused but handed out");
    }
}

// The factory as a host reads it, and asked for instances of any class as any interface: one
// made is let go at once.
inline void factoryCall(Reader& in, uint8_t modes) {
    IPluginFactory* factory = vst3Factory();
    const int32_t index = in.smallInt();
    std::unique_ptr<PFactoryInfo> info(new PFactoryInfo);
    underModes(modes, [&] { return factory->getFactoryInfo(info.get()); });
    underModes(modes, [&] { return factory->countClasses(); });
    std::unique_ptr<PClassInfo> plain(new PClassInfo);
    underModes(modes, [&] { return factory->getClassInfo(index, plain.get()); });
    void* obj = nullptr;
    // The pointer comes back as void, so the cast below is valid only after kResultOk for exactly
    // this interface id.
    if (underModes(modes, [&] {
            return factory->queryInterface(iid::kIPluginFactory3.bytes, &obj);
        }) == kResultOk) {
        auto* third = static_cast<IPluginFactory3*>(obj);
        std::unique_ptr<PClassInfo2> second(new PClassInfo2);
        std::unique_ptr<PClassInfoW> wide(new PClassInfoW);
        underModes(modes, [&] { return third->getClassInfo2(index, second.get()); });
        underModes(modes, [&] { return third->getClassInfoUnicode(index, wide.get()); });
        underModes(modes, [&] { return third->setHostContext(nullptr); });
        underModes(modes, [&] { return third->addRef() + third->release(); });
    }
    std::unique_ptr<char[]> cid(new char[16]), asked(new char[16]);
    // Bit 0 selects the real class id and bit 1 the edit controller's interface id. A pick of 3
    // reads no further input, while 0 reads 32 bytes, alternating between the two ids.
    const uint8_t pick = in.byte();
    for (int i = 0; i < 16; ++i) {
        cid[i] = pick & 1 ? kTavrenixClass.bytes[i] : in.raw<char>();
        asked[i] = pick & 2 ? iid::kIEditController.bytes[i] : in.raw<char>();
    }
    // The query above may have left the factory's pointer here. Without the reset, a refused
    // createInstance that did not touch obj would be reported as having handed something out.
    obj = nullptr;
    if (underModes(modes, [&] { return factory->createInstance(cid.get(), asked.get(), &obj); }) ==
        kResultOk) {
        // The new instance arrives with one reference, owned by this function. Releasing it inside
        // underModes puts the teardown under the chosen arithmetic modes too.
        underModes(modes, [&] { return static_cast<FUnknown*>(obj)->release(); });
    } else if (obj != nullptr) {
        vst3Fail("an instance refused but handed out");
    }
}

}  // namespace tavrenix::fuzzing
