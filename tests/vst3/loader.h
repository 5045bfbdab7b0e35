// The system's loader as a host of this platform uses it on a VST 3 module: dlopen and the entry
// points ModuleEntry and ModuleExit on Linux, LoadLibraryW and InitDll and ExitDll on Windows.
// The only part of the tests that differs between the two; windows.h stays out of the tests.
#pragma once

#include <string>

namespace vst3test {

// The module, loaded from `path`; on failure, null, with the loader's reason in `error`.
void* openModule(const char* path, std::string& error);
void closeModule(void* module);
// An exported symbol, or null.
void* moduleSymbol(void* module, const char* name);

// The entry point this platform's hosts call after loading the module, and the one they call
// before unloading it; false when the module refuses or lacks it.
bool enterModule(void* module);
bool leaveModule(void* module);

// The names of those two entry points, and the other platform's, which the module must not export.
extern const char* const kEntryName;
extern const char* const kExitName;
extern const char* const kForeignEntryName;
extern const char* const kForeignExitName;

}  // namespace vst3test
