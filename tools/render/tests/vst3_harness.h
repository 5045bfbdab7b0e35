// What the renderer's VST 3 tests share: Tavrenix's own VST 3 edition, Debian's ZamDelay (when
// installed) and the broken bundles built for the error tests (vst3_test_module.cpp).
#pragma once

#include <string>

#include "host/vst3_module.h"
#include "tools/render/tests/harness.h"

namespace render_test {

inline const char* kTavrenixVst3 = TAVRENIX_VST3_BUNDLE;
inline const char* kZamDelayVst3 = "/usr/lib/vst3/ZamDelay.vst3";

// One of the broken bundles: no_factory, null_factory, refusing.
inline std::string testVst3Bundle(const std::string& name) {
    return std::string(TEST_VST3_PATH) + "/" + name + ".vst3";
}

// Installed, with a module for this processor.
inline bool haveZamDelayVst3() { return fs::exists(vst3host::modulePath(kZamDelayVst3)); }

}  // namespace render_test
