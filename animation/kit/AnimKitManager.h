#pragma once
// The root object of the animation kit: its sub-managers, the media root folder, the version texts
// and the global time factor, reachable through one process-wide pointer.
#include <cstdint>

#include "animation/mcore/Memory.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class ActorManager;
class BlendSetupManager;
class EventManager;
class Importer;
class LODGenerator;
class MotionManager;
class Recorder;
class SoftSkinManager;
class WaveletCache;

class AnimKitManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(606)

  AnimKitManager();
  ~AnimKitManager();
  AnimKitManager(const AnimKitManager&) = delete;
  AnimKitManager& operator=(const AnimKitManager&) = delete;

  // '/' becomes '\', and a separator is appended to a text that does not end in one.
  void SetMediaRootFolder(const char* folder);
  const char* GetMediaRootFolder() const { return m_mediaRootFolder.AsChar(); }
  void LogInfo() const;

  float GetGlobalTimeFactor() const { return m_globalTimeFactor; }
  void SetGlobalTimeFactor(float factor) { m_globalTimeFactor = factor < 0.0f ? 0.0f : factor; }
  const char* GetVersionString() const { return m_versionString.AsChar(); }
  const char* GetCompilationDate() const { return m_compilationDate.AsChar(); }
  int32_t GetHighVersion() const { return m_highVersion; }
  int32_t GetLowVersion() const { return m_lowVersion; }

  // The setters do not delete the previous object.
  Importer* GetImporter() const { return m_importer; }
  ActorManager* GetActorManager() const { return m_actorManager; }
  MotionManager* GetMotionManager() const { return m_motionManager; }
  LODGenerator* GetLODGenerator() const { return m_lodGenerator; }
  EventManager* GetEventManager() const { return m_eventManager; }
  SoftSkinManager* GetSoftSkinManager() const { return m_softSkinManager; }
  WaveletCache* GetWaveletCache() const { return m_waveletCache; }
  BlendSetupManager* GetBlendSetupManager() const { return m_blendSetupManager; }
  Recorder* GetRecorder() const { return m_recorder; }
  void SetImporter(Importer* p) { m_importer = p; }
  void SetActorManager(ActorManager* p) { m_actorManager = p; }
  void SetMotionManager(MotionManager* p) { m_motionManager = p; }
  void SetLODGenerator(LODGenerator* p) { m_lodGenerator = p; }
  void SetEventManager(EventManager* p) { m_eventManager = p; }
  void SetSoftSkinManager(SoftSkinManager* p) { m_softSkinManager = p; }
  void SetWaveletCache(WaveletCache* p) { m_waveletCache = p; }
  void SetBlendSetupManager(BlendSetupManager* p) { m_blendSetupManager = p; }
  void SetRecorder(Recorder* p) { m_recorder = p; }

 private:
  friend void ShutdownAnimKit();
  MCore::String MinorText() const;

  MCore::String m_versionString;
  MCore::String m_compilationDate;
  MCore::String m_mediaRootFolder;
  int32_t m_highVersion = 4;
  int32_t m_lowVersion = 0;
  Importer* m_importer = nullptr;
  ActorManager* m_actorManager = nullptr;
  MotionManager* m_motionManager = nullptr;
  LODGenerator* m_lodGenerator = nullptr;
  EventManager* m_eventManager = nullptr;
  SoftSkinManager* m_softSkinManager = nullptr;
  WaveletCache* m_waveletCache = nullptr;
  BlendSetupManager* m_blendSetupManager = nullptr;
  Recorder* m_recorder = nullptr;
  float m_globalTimeFactor = 1.0f;
};

// Builds the kit (true also when it is up already); the base library must be initialised first.
bool InitializeAnimKit();
void ShutdownAnimKit();
// The root object, null while the kit is down.
AnimKitManager* GetAnimKitManager();
// Shortcut to the actor manager (null while the kit is down).
ActorManager* GetActorManager();

}  // namespace AnimKit
