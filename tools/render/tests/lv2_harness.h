// What the renderer's LV2 tests share: the test bundle's plug-ins (lv2_test_plugin.cpp), an
// LV2_PATH that holds nothing but what a test puts there, and Tavrenix's own LV2 edition.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {

inline const char* kMixer = "urn:tavrenix:test:mixer";
inline const char* kTeleporter = "urn:tavrenix:test:teleporter";
inline const char* kCvCopy = "urn:tavrenix:test:cv";
// The mixer's presets (lv2_bundle/presets.ttl.in), by label.
inline const char* kLoudAndSwapped = "Loud and swapped";
inline const char* kLate = "Late";
inline const char* kQuiet = "Quiet";
inline const char* kTavrenixUri = "urn:tavrenix:tavrenix";
// The folder holding the test bundle alone, and the bundle.
inline const char* kTestLv2Path = TEST_LV2_PATH;
inline const char* kTestBundle = TEST_LV2_BUNDLE;
inline const char* kTavrenixBundle = TAVRENIX_LV2_BUNDLE;

// An environment variable set for as long as this lives; the tool started meanwhile inherits
// it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (before_) {
            ::setenv(name_, before_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

// LV2_PATH for as long as this lives: whatever the machine has installed stays out of the tests.
class Lv2Path : public ScopedVariable {
public:
    explicit Lv2Path(const std::string& path) : ScopedVariable("LV2_PATH", path) {}
};

// Whether the build made Tavrenix's LV2 edition.
inline bool haveTavrenixLv2() { return fs::exists(fs::path(kTavrenixBundle) / "manifest.ttl"); }

// A folder inside folder holding only a link to Tavrenix's bundle: an LV2_PATH that finds it by
// its URI, as an installed copy would be found.
inline std::string tavrenixOnlyPath(const ScratchFolder& folder) {
    const std::string path = folder / "lv2";
    fs::create_directory(path);
    fs::create_directory_symlink(kTavrenixBundle, fs::path(path) / "tavrenix.lv2");
    return path;
}

}  // namespace render_test
