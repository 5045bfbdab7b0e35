// The library's entry points: what a host calls, with its callback, for each new instance.
#include "shell/sweep_delay.h"
#include "vst/aeffect.h"

#if defined(_WIN32)
#include <windows.h>
#define TAVRENIX_EXPORT extern "C" __declspec(dllexport)
#else
#define TAVRENIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// What current hosts look up.
TAVRENIX_EXPORT tavrenix::AEffect* VSTPluginMain(tavrenix::audioMasterCallback audioMaster) {
    return tavrenix::SweepDelay::create(audioMaster);
}

// What old hosts look up. C++ reserves the name main for the program's own, so the symbol gets
// it through an assembler label.
TAVRENIX_EXPORT tavrenix::AEffect* pluginMain(tavrenix::audioMasterCallback audioMaster) __asm__(
    "main");
TAVRENIX_EXPORT tavrenix::AEffect* pluginMain(tavrenix::audioMasterCallback audioMaster) {
    return tavrenix::SweepDelay::create(audioMaster);
}

#if defined(_WIN32)
// The library's own entry point: nothing to set up or tear down, so every notification succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
