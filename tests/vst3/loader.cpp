/*
 * Loads a module, finds its exports by name and calls its entry and exit points, with one branch
 * for Windows and one for other systems. The handle from openModule goes through enterModule,
 * moduleSymbol, leaveModule and last closeModule, after which no symbol from it may be called. No
 * state is kept here, so the caller owns the handle.
 */
#include "vst3/loader.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vst3test {

#if defined(_WIN32)

const char* const kEntryName = "InitDll";
const char* const kExitName = "ExitDll";
const char* const kForeignEntryName = "ModuleEntry";
const char* const kForeignExitName = "ModuleExit";

void* openModule(const char* path, std::string& error) {
    // Hosts load the module by its wide path; the tests' paths are UTF-8.
    const int units = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    // The count includes the terminating null, so "ab" gives 3. A failed count of 0 still makes a
    // valid one-unit string, which the next test rejects.
    std::wstring wide(units > 0 ? static_cast<std::size_t>(units) : 1, L'\0');
    if (units <= 0 || MultiByteToWideChar(CP_UTF8, 0, path, -1, &wide[0], units) != units) {
        error = std::string("not a UTF-8 path: ") + path;
        return nullptr;
    }
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) {
        error = "LoadLibraryW(" + std::string(path) + ") failed with error " +
                std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* moduleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool enterModule(void* module) {
    auto entry = reinterpret_cast<bool (*)()>(moduleSymbol(module, kEntryName));
    return entry != nullptr && entry();
}

#else

const char* const kEntryName = "ModuleEntry";
const char* const kExitName = "ModuleExit";
const char* const kForeignEntryName = "InitDll";
const char* const kForeignExitName = "ExitDll";

void* openModule(const char* path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
    // module's symbols from resolving those of libraries loaded later.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) error = dlerror();
    return module;
}

void closeModule(void* module) { dlclose(module); }

void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }

// Linux hosts hand ModuleEntry the module's handle.
bool enterModule(void* module) {
    auto entry = reinterpret_cast<bool (*)(void*)>(moduleSymbol(module, kEntryName));
    return entry != nullptr && entry(module);
}

#endif

bool leaveModule(void* module) {
    // Shared by both branches: the exit point takes no argument on either.
    auto exit = reinterpret_cast<bool (*)()>(moduleSymbol(module, kExitName));
    return exit != nullptr && exit();
}

}  // namespace vst3test
