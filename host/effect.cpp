/*
 * Sorts a plug-in choice by format and passes it to that format's opener, next to small helpers
 * that classify choices and name formats and paths. The file system is asked first: a folder
 * ending in ".vst3" goes to VST 3, another folder to LV2 and an existing file to VST, so only a
 * choice that does not exist can be taken for a URI. The shorter openSource and both openEffect
 * forms end in the five-argument openSource, which alone holds this order. A format left out of
 * the build is refused with a line in error.
 */
#include "host/effect.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/vst_effect.h"

#if TAVRENIX_HOST_VST3
#include "host/vst3_effect.h"
#endif

#if TAVRENIX_HOST_LV2
#include "host/lv2_effect.h"
#endif

namespace tavrenix::fxhost {

namespace {

namespace fs = std::filesystem;

}  // namespace

// A URI begins with a scheme: a letter, then letters, digits, '+', '-' or '.', then ':'. A
// path seldom does, and one that exists was taken for a path before this is asked.
bool looksLikeUri(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // Digits and signs count only after the first character: "a2:x" passes, "2a:x" fails at i
        // = 0.
        if (!letter && !(i > 0 && other)) return false;
    }
    return true;
}

bool namesVst3Bundle(const std::string& choice) {
    fs::path path = fs::path(choice).lexically_normal();
    // A trailing slash leaves the normalised path with an empty last part: "fx/Echo.vst3/" has no
    // filename, so its parent "fx/Echo.vst3" is tested instead.
    if (!path.has_filename()) path = path.parent_path();
    return path.extension() == ".vst3";
}

bool Effect::offers(AudioPath path) const {
    const auto& paths = description_.paths;
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The macro must be defined as a number even when the format is off: #if reads an undefined name
// as 0, but this expression would not compile.
bool hasLv2() { return TAVRENIX_HOST_LV2 != 0; }

bool hasVst3() { return TAVRENIX_HOST_VST3 != 0; }

const char* formatName(Format format) {
    switch (format) {
        case Format::Vst:
            return "VST";
        case Format::Lv2:
            return "LV2";
        case Format::Vst3:
            return "VST 3";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new format is not handled above.
    return "?";
}

const char* pathName(AudioPath path) {
    switch (path) {
        case AudioPath::Replacing:
            return "replacing";
        case AudioPath::Accumulating:
            return "accumulating";
        case AudioPath::Run:
            return "run";
    }
    return "?";
}

bool Effect::applyPreset(const std::string& uri, std::string& error) {
    error = "plug-in " + description_.id + " has no preset " + uri;
    return false;
}

std::unique_ptr<Effect> openEffect(const std::string& choice, const OpenSettings& settings,
                                   std::string& error) {
    return openEffect(choice, settings, {}, error);
}

std::unique_ptr<PluginSource> openSource(const std::string& choice,
                                         const std::vector<std::string>& lv2Folders,
                                         std::string& error) {
    // The reason is dropped here; with an empty class the refusal for Class below cannot occur.
    OpenFailure failure = OpenFailure::Load;
    return openSource(choice, lv2Folders, {}, error, failure);
}

std::unique_ptr<PluginSource> openSource(const std::string& choice,
                                         const std::vector<std::string>& lv2Folders,
                                         const std::string& vst3Class, std::string& error,
                                         OpenFailure& failure) {
    failure = OpenFailure::Load;
    // With an error code, a failed file system query gives false instead of throwing, so the
    // choice counts as not existing.
    std::error_code fsError;
    const bool exists = fs::exists(choice, fsError);
    const bool folder = exists && fs::is_directory(choice, fsError);
#if TAVRENIX_HOST_VST3
    if (folder && namesVst3Bundle(choice)) return openVst3Source(choice, vst3Class, error, failure);
#else
    if (folder && namesVst3Bundle(choice)) {
        error = "plug-in " + choice + ": this build cannot load VST 3 bundles";
        return nullptr;
    }
#endif
    // Only a VST 3 module holds classes to choose among; a VST library is one effect, and an
    // LV2 plug-in is chosen by its URI.
    if (!vst3Class.empty() && (exists || looksLikeUri(choice))) {
        failure = OpenFailure::Class;
        error = std::string("a class is chosen only in a VST 3 bundle; ") + choice + " is " +
                (exists && !folder ? "a VST plug-in" : "an LV2 plug-in");
        return nullptr;
    }
    if (exists && !folder) return openVstSource(choice, error);
#if TAVRENIX_HOST_LV2
    if (folder) return openLv2BundleSource(choice, error);
    if (looksLikeUri(choice)) return openLv2UriSource(choice, lv2Folders, error);
#else
    (void)lv2Folders;
    if (folder || looksLikeUri(choice)) {
        error = "plug-in " + choice + ": this build cannot load LV2 plug-ins (built without lilv)";
        return nullptr;
    }
#endif
    error = "plug-in " + choice + " does not exist";
    return nullptr;
}

std::unique_ptr<Effect> openEffect(const std::string& choice, const OpenSettings& settings,
                                   const std::vector<std::string>& lv2Folders, std::string& error) {
    // The source is destroyed on return, so an effect must itself hold what it shares with it, as
    // an LV2 instance holds the world.
    const std::unique_ptr<PluginSource> source = openSource(choice, lv2Folders, error);
    return source ? source->make(settings, error) : nullptr;
}

}  // namespace tavrenix::fxhost
