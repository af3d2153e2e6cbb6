/*
 * Declares the state and interface of three cooperating types: a manager with a fixed table of
 * surface pointers, a surface that draws sounds from its own lists, and a glass player for two
 * kinds of breakable parts. Hits enter the manager through AddCollision, glass events through
 * SetBrokenEvent, and Process brings the vehicle's position and the elapsed milliseconds. Gain and
 * volume factor exist in all three types, so a change made on the manager has to be carried on to
 * the surfaces and the glass.
 */
#pragma once
// VEK_CarCollisionSoundsManager: the knocks and scrapes of one vehicle. Each surface of the collision
// script (a group of the materials catalogue) has impact lists (normal, medium, hard), scratch sounds
// and the curves from a hit's strength to gain and pitch; strong hits add a special sound, and broken
// windows and lights play their glass at the glass's place on the vehicle.
#include <cstdint>
#include <vector>

#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/SoundInput.h"

class CZL_Sound3D;
class CZL_SoundComponent;
class CZL_SoundLib;

class VEK_CarCollisionSurface {
 public:
  enum EStatus { kNone = 0, kImpact = 1, kScratch = 2 };
  // The gain and frequency limits come in two sets: the fields ending in Input bound the incoming
  // value, the others bound the result. All of them start at zero, so an input range that was not
  // filled in has no width and must not be used as a divisor.
  struct SCollisionSurface {
    char Name[256] = {};
    CollisionLib::MaterialGroup group;
    char Kind[256] = {};
    int ImpactSoundIndex = -1;
    int ImpactSoundIndexMed = -1;
    int ImpactSoundIndexHard = -1;
    int ScratchSoundIndex = -1;
    float SoilLow = 0.1f;
    float SoilHigh = 0.8f;
    float MinGainImpact = 0.0f, MaxGainImpact = 0.0f, MinGainScratch = 0.0f, MaxGainScratch = 0.0f;
    float MinFreqImpact = 0.0f, MaxFreqImpact = 0.0f, MinFreqScratch = 0.0f, MaxFreqScratch = 0.0f;
    float MinGainImpactInput = 0.0f, MaxGainImpactInput = 0.0f, MinGainScratchInput = 0.0f, MaxGainScratchInput = 0.0f;
    float MinFreqImpactInput = 0.0f, MaxFreqImpactInput = 0.0f, MinFreqScratchInput = 0.0f, MaxFreqScratchInput = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  VEK_CarCollisionSurface();
  void AddSound(CZL_Sound3D* sound, bool scratch, int kind);
  void SetStatus(int status);
  int GetStatus() const { return m_status; }
  void Process(KIV::uint32 elapsedMs);
  void StopCurrent();
  void SetDistances(float minDist, float maxDist);
  static KIV::Metadata::Class* GetMetadata();

  // The list number is not an EStatus value: a scratch has status 2 but its sounds are in list 3,
  // because list 2 holds the hard impacts.
  std::vector<CZL_Sound3D*> m_lists[4];  // impact, medium, hard, scratch
  // Runs parallel to m_lists, one entry per list; null means that no sound is current there.
  CZL_Sound3D* m_current[4] = {};
  int32_t m_seed;
  SCollisionSurface m_settings;
  int m_status = kNone;
  float m_fGainInput = 0.0f;
  float m_fFreqInput = 0.0f;
  KIV::GVector3 m_position;
  KIV::GVector3 m_velocity;
  int m_scratchStopDelay = 300;
  int m_noContactTime = 0;
  bool m_bActive = false;
  float m_fGain = 1.0f;
  float m_fVolumeFactor = 1.0f;

 private:
  float Draw();
  CZL_Sound3D* DrawFrom(int list);
  void UpdatePlaying(int list, KIV::uint32 elapsedMs);
};

class VEK_CarGlassBreakSounds {
 public:
  static constexpr int kItems = 6;
  struct SItem {
    // The default is the four-letter text NULL, not a null pointer, so an unset name has to be
    // recognised by comparing strings.
    char name[256] = "NULL";
    float moveZ = 0.0f;
    float moveX = 0.0f;
  };
  struct SKind {
    char name[256] = "NULL";
    int sampleIndex = -1;
    CZL_Sound3D* sound = nullptr;
    SItem items[kItems];
  };
  struct SBrokenEvent {
    int item = 0;
    bool broken = false;
  };

  VEK_CarGlassBreakSounds();
  // There are two event places, so any other kind is dropped without a report. A second event of
  // the same kind overwrites the first.
  void SetBrokenEvent(const SBrokenEvent& event, int kind) {
    if (kind == 0 || kind == 1) m_events[kind] = event;
  }
  void Update(const KIV::GVector3& position, const KIV::GVector3& axisA, const KIV::GVector3& axisB,
              const KIV::GVector3& velocity, int count, KIV::uint32 elapsedMs);
  void Stop();

  // Both factors start at zero here, while the surfaces and the manager start at 1, so new glass
  // sounds need the manager's values handed to them.
  float m_fGain = 0.0f;
  float m_fVolumeFactor = 0.0f;
  SKind m_kinds[2];
  SBrokenEvent m_events[2];
  int32_t m_seed;
};

class VEK_CarCollisionSoundsManager {
 public:
  static constexpr int kMaxSurfaces = 64;
  static constexpr int kNameSize = 256;

  explicit VEK_CarCollisionSoundsManager(const char* name);
  ~VEK_CarCollisionSoundsManager();
  // The manager holds raw pointers to its surfaces and glass sounds. A member-wise copy would
  // leave two managers with the same objects, so a second one is made through Clone.
  VEK_CarCollisionSoundsManager(const VEK_CarCollisionSoundsManager&) = delete;
  VEK_CarCollisionSoundsManager& operator=(const VEK_CarCollisionSoundsManager&) = delete;

  bool ReadScript(const char* scriptName, bool report);
  bool SetupLibrary(const char* libraryName, bool report);
  CZL_Sound3D* CreateSurfaceSounds(VEK_CarCollisionSurface& surface, int sample, bool scratch, int kind);
  VEK_CarCollisionSoundsManager* Clone() const;
  static KIV::Metadata::Class* GetMetadata();

  // Accepts the call and changes nothing.
  void SetActive(bool) {}
  void SetGain(float gain);
  void SetVolumeFactor(float factor);
  void SetTVMode(bool tv);
  void SetVoiceScalar(float scalar);
  void Suspend(bool suspend);
  void Reset();
  void SetBrokenEvent(const VEK_CarGlassBreakSounds::SBrokenEvent& event, int kind);
  void SetOwner(CZL_SoundComponent* owner) { m_pOwner = owner; }
  void AddCollision(const SoundCollisionRecord& record);
  void Process(const KIV::GVector3& position, KIV::uint32 elapsedMs);

  const char* GetScriptName() const { return m_scriptName; }
  // The index is checked against the size of the table, not against m_iSurfaces, and an unfilled
  // slot is null. Callers therefore test the pointer in either case.
  VEK_CarCollisionSurface* GetSurface(int index) const {
    return index >= 0 && index < kMaxSurfaces ? m_surfaces[index] : nullptr;
  }
  int GetSurfaceCount() const { return m_iSurfaces; }
  int GetCollisionCount() const { return m_collisionCount; }
  const SoundCollisionRecord& GetCollision() const { return m_collision; }
  CZL_Sound3D* GetSpecialSound() const { return m_pSpecial; }
  VEK_CarGlassBreakSounds* GetGlassSounds() const { return m_pGlass; }
  bool IsInRange() const { return m_bInRange; }
  bool HasGlassSounds() const { return m_bHasGlass; }
  float GetGain() const { return m_fGain; }
  float GetCullDistance() const { return m_fCullDistance; }

 private:
  bool IsFocused() const;

  float m_fSpecialThreshold = -1.0f;
  int m_iSpecialSample = -1;
  CZL_Sound3D* m_pSpecial = nullptr;
  VEK_CarGlassBreakSounds* m_pGlass = nullptr;
  bool m_bHasGlass = false;
  VEK_CarCollisionSurface* m_surfaces[kMaxSurfaces] = {};
  int m_iSurfaces = 0;
  bool m_bSetUp = false;
  char m_name[kNameSize] = {};
  char m_scriptName[kNameSize] = "InvalidName!";
  CZL_SoundLib* m_pLibrary = nullptr;
  char m_libraryName[kNameSize] = "InvalidName!";
  float m_fGain = 1.0f;
  float m_fMinDist = 0.0f;
  float m_fMaxDist = 0.0f;
  float m_fMinDistTV = 0.0f;
  float m_fMaxDistTV = 0.0f;
  KIV::GVector3 m_displacement;
  KIV::GVector3 m_position;
  KIV::GVector3 m_previousPosition;
  CZL_SoundComponent* m_pOwner = nullptr;
  SoundCollisionRecord m_collision;
  int m_collisionCount = 0;
  float m_lastImpulse = 0.0f;
  float m_lastSpeed = 0.0f;
  float m_fCullDistance = 0.0f;
  bool m_bInRange = true;
  bool m_bSilencePending = false;
  bool m_bSuspended = false;
  int m_timeSinceImpact = 0;
  int m_warmUp = 0;
  float m_fVolumeFactor = 1.0f;
  // The first slot from which every surface (and the glass sounds) holds m_fVolumeFactor; -1: none.
  int m_iVolumeAppliedFrom = -1;
};
