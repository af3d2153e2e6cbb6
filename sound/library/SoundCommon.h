#pragma once
// What every class of the sound library shares: the disabled flag, the checks' diagnostic hook, the
// error reporter and the common base of the sound objects.
namespace KIV {
class CAudioDevice;
class LogContext;
}

// True when the engine has no audio device, the device was started muted, or the settings could not
// be read. Nothing clears it; while set no operation reaches the engine.
extern bool g_bAudioDisabled;

// The engine's audio device the library runs on; null without one.
KIV::CAudioDevice* GetSoundDevice();
void SetSoundDevice(KIV::CAudioDevice* device);

// The checks: each hands its outcome to the diagnostic hook, which has no visible effect unless a
// test installs its own.
using SoundDiagnosticHook = void (*)(bool failed, const char* label, const char* message);
void SetSoundDiagnosticHook(SoundDiagnosticHook hook);
void SoundCheck(bool failed, const char* label, const char* message);

// The reporter the game's file-system start-up installs; the library only keeps it.
using SoundErrorReporter = void (*)(const char* text);
void SetSoundErrorReporter(SoundErrorReporter reporter);
SoundErrorReporter GetSoundErrorReporter();

// The clock random draws of the library are seeded from, in microseconds: the performance counter,
// unless a clock is installed (the application installs the engine's fixed clock for reproducible
// runs; tests install their own). Null restores the counter.
using SoundSeedClock = long long (*)();
void SetSoundSeedClock(SoundSeedClock clock);
long long SoundSeedMicroseconds();

// "/LIBS/SOUNDLIB": what the library logs (its checks stay silent).
const KIV::LogContext& SoundLibLog();

class CZL_ISoundObject {
 public:
  virtual ~CZL_ISoundObject() = default;
};
