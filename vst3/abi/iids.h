// Every identifier the edition answers to or hands out, in one place: the interfaces' (as the
// interface publishes them) and the edition's own class. A wrong word here makes a host find no
// interface at all, and no test of ours can see it, since the tests read the same words: Ardour
// asks for IPluginFactory2 when it scans (scripts/checks/vst3-ardour.sh), and for IComponent,
// IAudioProcessor and IEditController when it makes an instance. IPluginFactory3 Ardour never
// asks for; hosts that list wide names do.
#pragma once

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {
namespace iid {

// FUnknown shares COM's IUnknown identifier.
constexpr Uid kFUnknown = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr Uid kIPluginBase = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Uid kIBStream = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Uid kIPluginFactory = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Uid kIPluginFactory2 = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Uid kIPluginFactory3 = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr Uid kIComponent = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Uid kIAudioProcessor = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Uid kIEditController = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Uid kIUnitInfo = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr Uid kIParameterChanges = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Uid kIParamValueQueue = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Uid kIComponentHandler = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Uid kIHostApplication = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

}  // namespace iid

// The edition's classes, each the processor and its edit controller in one object: the mono
// effect and the stereo one. Their words are the project's own and must never change, or hosts
// lose every session's link to the plug-in.
constexpr Uid kTavrenixClass = makeUid(0x54617672, 0x656E6978, 0x53776565, 0x70445633);
constexpr Uid kTavrenixStereoClass = makeUid(0x54617672, 0x656E6978, 0x53747265, 0x6F563533);

}  // namespace vst3
}  // namespace tavrenix
