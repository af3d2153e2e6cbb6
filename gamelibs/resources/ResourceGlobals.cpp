/*
 * Keeps the shell's process-wide settings in separate atomics, so that any thread can read each of
 * them without a lock.
 */
#include "gamelibs/resources/ResourceGlobals.h"

#include <atomic>

namespace ResourceManagement {
// Start-up objects with constant initialisation.
std::atomic<KIV::uint32> g_globalStateCode{1};
std::atomic<KIV::uint32> g_globalStateValue{50};
std::atomic<KIV::uint32> g_globalStatePauses{0};
std::atomic<KIV::uint32> g_mainThreadId{0};
std::atomic<KIV::uint32> g_initThreadId{0};
std::atomic<KIV::uint32> g_composedTextureSize{0};

void SetComposedTextureSize(KIV::uint32 size) { g_composedTextureSize = size; }
KIV::uint32 GetComposedTextureSize() { return g_composedTextureSize; }
}  // namespace ResourceManagement

// The code is stored last, so a thread that reads the 0 stored here also finds the value and count
// of that pause. Any other code leaves both alone: after (0, 200) and then (1, 50) the code is 1,
// the value still 200 and the count 1.
void SetGlobalStateCode(KIV::uint32 code, KIV::uint32 value) {
  if (code == 0) {
    ResourceManagement::g_globalStateValue = value;
    ++ResourceManagement::g_globalStatePauses;
  }
  ResourceManagement::g_globalStateCode = code;
}
KIV::uint32 GetGlobalStateCode() { return ResourceManagement::g_globalStateCode; }
KIV::uint32 GetGlobalStateValue() { return ResourceManagement::g_globalStateValue; }
KIV::uint32 GetGlobalStatePauseCount() { return ResourceManagement::g_globalStatePauses; }

void SetMainThreadId(KIV::uint32 threadId) { ResourceManagement::g_mainThreadId = threadId; }
void SetInitThreadId(KIV::uint32 threadId) { ResourceManagement::g_initThreadId = threadId; }
KIV::uint32 GetMainThreadId() { return ResourceManagement::g_mainThreadId; }
KIV::uint32 GetInitThreadId() { return ResourceManagement::g_initThreadId; }
