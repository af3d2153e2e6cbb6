/*
 * Holds the sound library's process-wide state: the disabled flag, the device and the installable
 * callbacks, which start out null. The setters only replace a pointer and release nothing, so
 * whoever installs an object keeps ownership.
 */
#include "sound/library/SoundCommon.h"

#include "kiv/core/LogContext.h"
#include "os/PerformanceCounter.h"

bool g_bAudioDisabled = false;

namespace {
KIV::CAudioDevice* g_soundDevice = nullptr;
SoundDiagnosticHook g_diagnosticHook = nullptr;
SoundErrorReporter g_errorReporter = nullptr;
SoundSeedClock g_seedClock = nullptr;
}  // namespace

KIV::CAudioDevice* GetSoundDevice() { return g_soundDevice; }
void SetSoundDevice(KIV::CAudioDevice* device) { g_soundDevice = device; }

void SetSoundDiagnosticHook(SoundDiagnosticHook hook) { g_diagnosticHook = hook; }

void SoundCheck(bool failed, const char* label, const char* message) {
  // Without a hook the outcome is dropped; the caller still has to act on the failure itself.
  if (g_diagnosticHook != nullptr) g_diagnosticHook(failed, label, message);
}

void SetSoundErrorReporter(SoundErrorReporter reporter) { g_errorReporter = reporter; }
SoundErrorReporter GetSoundErrorReporter() { return g_errorReporter; }

void SetSoundSeedClock(SoundSeedClock clock) { g_seedClock = clock; }
long long SoundSeedMicroseconds() {
  return g_seedClock != nullptr ? g_seedClock() : static_cast<long long>(os::GetPerformanceTimeMicroseconds());
}

const KIV::LogContext& SoundLibLog() {
  // Made on first use, so code running during static initialisation can log too.
  static const KIV::LogContext s_log("/LIBS/SOUNDLIB");
  return s_log;
}
