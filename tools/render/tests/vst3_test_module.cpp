// Broken VST 3 modules for the renderer's error tests, one per TEST_VST3_KIND, each built into a
// bundle folder of its own name (X.vst3/Contents/<arch>-linux/X.so):
//   1  no_factory:   ModuleEntry and ModuleExit, but no GetPluginFactory, as a library that is
//                    not a VST 3 module but sits in a bundle's place;
//   2  null_factory: GetPluginFactory answers null, as a module does that failed to start;
//   3  refusing:     ModuleEntry answers false.
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#if TEST_VST3_KIND == 1

TEST_MODULE_EXPORT bool ModuleEntry(void*) { return true; }
TEST_MODULE_EXPORT bool ModuleExit() { return true; }

#elif TEST_VST3_KIND == 2

TEST_MODULE_EXPORT bool ModuleEntry(void*) { return true; }
TEST_MODULE_EXPORT bool ModuleExit() { return true; }
TEST_MODULE_EXPORT void* GetPluginFactory() { return nullptr; }

#elif TEST_VST3_KIND == 3

TEST_MODULE_EXPORT bool ModuleEntry(void*) { return false; }
TEST_MODULE_EXPORT bool ModuleExit() { return true; }
TEST_MODULE_EXPORT void* GetPluginFactory() { return nullptr; }

#else
#error "TEST_VST3_KIND must be 1, 2 or 3"
#endif
