// Loading what --plugin and --class name, once for any number of instances.
#include <string>

#include "tools/render/plugin_setup.h"

namespace tavrenix::render {

using tavrenix::tools::ToolError;

std::unique_ptr<fxhost::PluginSource> openPlugin(const std::string& choice,
                                                 const std::string& vst3Class) {
    std::string error;
    fxhost::OpenFailure failure = fxhost::OpenFailure::Load;
    auto source = fxhost::openSource(findVst3Bundle(choice), installedLv2Folders(), vst3Class,
                                     error, failure);
    if (source) return source;
    // A class the module lacks is asked for on the command line, as a parameter it lacks is.
    if (failure == fxhost::OpenFailure::Class) throw UsageError(error);
    throw ToolError(error);
}

std::unique_ptr<fxhost::Effect> loadPlugin(const std::string& choice,
                                           const fxhost::OpenSettings& settings,
                                           const std::string& vst3Class) {
    // The instance keeps what it needs of the source alive.
    return makePlugin(*openPlugin(choice, vst3Class), choice, settings);
}

}  // namespace tavrenix::render
