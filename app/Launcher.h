#pragma once
// The program's start: the entry (ZephMain, called by main), and CLauncher, which mounts the game's
// files, fills the engine's start-up record from the launcher library's settings, brings the engine
// up and adds the game's behaviour to it.
#include "kiv/core/Types.h"
#include "kiv/engine/EngineParams.h"

namespace KIV {
class CEngine;
}

// What the start reads from the launcher library; each value keeps its default when its getter fails.
struct SLauncherStartSettings {
  int width = 1024;
  int height = 768;
  int vsync = 1;
  int windowed = 0;
  int voices = 0;
  int mute = 0;
};

class CLauncher {
 public:
  explicit CLauncher(KIV::CEngine* engine) : m_pEngine(engine) {}

  // Mounts the file systems and archives, brings up the engine and its render device, the audio,
  // the input devices and the game's behaviour. False, with a message on standard error, when a step
  // fails.
  bool Setup();
  // Stops the shared resource worker, shuts the engine's audio down, then the engine; 1.
  int Terminate();

  // Fills the audio record and starts the engine's audio; true when the engine took it.
  bool InitAudio(int voices, bool mute);
  // Creates the game's behaviour and adds it to the engine's entity manager as "ZEPH".
  bool CreateAppBehaviour();

  // After the archives are mounted: true when the game has its data, that is the main archive
  // "Data.mix" when the list names it, else at least one listed archive, opens undamaged. False
  // otherwise, with what is missing in `problem` (outSize bytes, terminated).
  static bool CheckGameData(char* problem, int problemSize);
  // Reads the launcher's video and audio settings.
  static SLauncherStartSettings ReadLauncherSettings();
  // The engine's start-up record for these settings. presentInterval: when 0 it becomes 2 with
  // vertical sync and stays 0 without; it goes into the record. logConfigFile must outlive the
  // engine's Initialize.
  static void FillEngineParams(KIV::SEngineParams& params, const SLauncherStartSettings& settings,
                               KIV::uint32& presentInterval, const char* logConfigFile);

  KIV::CEngine* GetEngine() const { return m_pEngine; }
  KIV::uint32 GetPresentInterval() const { return m_uPresentInterval; }

 private:
  KIV::CEngine* m_pEngine;
  KIV::uint32 m_uPresentInterval = 0;
};

// True when width / height lies within 0.0001 of 1.7777 (single precision).
bool IsWideAspect(KIV::uint32 width, KIV::uint32 height);

// Engine callback kind 11: the device is made multithreaded with a 32-bit back buffer and a 24-bit
// depth / 8-bit stencil buffer, and in full screen takes the launcher's refresh rate. Always true.
bool ModifyDeviceSettingsCallback(KIV::SDeviceSettings* settings, void* user);

// The program's entry: the game folder as working directory, Steam, the engine, the launcher's
// dialog, the set-up and the engine loop. 0 after a normal run; non-zero, with a message on standard
// error, when the start fails.
int ZephMain(int argc, char** argv);

// The program's full path and whether a debugger is attached (the entry's first step).
bool GetProgramPath(char* out, int outSize);
bool IsProgramDebugged();
