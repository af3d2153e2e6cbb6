/*
 * Declares the sound objects for a vehicle's wheels: a manager that keeps one object per wheel,
 * and the wheel class with its sounds, wave forms, splash and bump lists. The manager carries the
 * settings shared by the vehicle, such as mode, gain, distances and priorities, while a wheel
 * carries its own status, which SetWheelStatus replaces as a whole. Both classes use the same
 * terrain and column limits, so one terrain index fits a wheel's rows and the manager's
 * priorities. Some accessors check their index and others do not, so look at the body before
 * passing an unchecked value.
 */
#pragma once
// VEK_CarWheelsSoundManager: the tyres of one vehicle. Each wheel has a grid of wave forms (one row per
// terrain slot of the wheel script, up to four columns) bound to groups of the materials catalogue, a
// splash and landing bumps per terrain. The vehicle in focus sounds every wheel on its own; the others
// sound only the wheel whose terrain has the highest priority.
#include <map>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/SoundInput.h"

class CZL_Sound;
class CZL_Sound3D;
class CZL_SoundComponent;
class CZL_SoundLib;
class CZL_WaveForm;
class VEK_CarWheelsSoundManager;

// The three integers start at -1, which can't be an array index, so a row that was never filled in
// can be told from one that uses entry 0.
struct TerrainBumpEntry {
  char terrain[256] = "INVALID";
  int low = -1;
  int middle = -1;
  int high = -1;
};

struct BumpThresholds {
  float low = 0.0f;
  float middle = 0.0f;
  float high = 0.0f;
  bool forceMiddleOnHigh = false;
};

struct BumpSoundLists {
  // Room for ten pointers per list is taken up front, so the first ten additions cause no
  // reallocation. Ten is not a limit: the vectors still grow beyond it.
  BumpSoundLists() {
    low.reserve(10);
    middle.reserve(10);
    high.reserve(10);
  }
  // These are plain pointers. Copying the lists makes both copies refer to the same sounds, and
  // destroying the lists leaves the sounds as they are.
  std::vector<CZL_Sound3D*> low;
  std::vector<CZL_Sound3D*> middle;
  std::vector<CZL_Sound3D*> high;
};

class VEK_CarSingleWheelSound {
 public:
  static constexpr int kMaxTerrains = 64;
  static constexpr int kMaxColumns = 4;
  // The wave form grid has 64 * 4 = 256 cells, the same number as this limit, but the constants
  // are independent: raising kMaxColumns does not raise this one.
  static constexpr int kMaxSounds = 256;

  VEK_CarSingleWheelSound(VEK_CarWheelsSoundManager* owner, int index);
  ~VEK_CarSingleWheelSound();
  // A member-wise copy would leave two wheels holding the same raw sound and wave form pointers,
  // so copying is ruled out.
  VEK_CarSingleWheelSound(const VEK_CarSingleWheelSound&) = delete;
  VEK_CarSingleWheelSound& operator=(const VEK_CarSingleWheelSound&) = delete;

  // False when the list is full ("max sounds already assigned"): the sound is not taken.
  bool SetSound(int index, CZL_Sound* sound);
  void SetMaterialGroup(const CollisionLib::MaterialGroup& group, int terrain);
  void SetSplashSound(CZL_Sound* sound, float minDist, float maxDist);
  void SetWheelStatus(const SoundWheelStatus& status) { m_status = status; }
  int AddWaveFormColumn();
  void AddBumpSet(const CObjectId& terrain, const BumpSoundLists& lists, float minDist, float maxDist);
  void ProcessBumps(const CollisionLib::MaterialGroup& group, const KIV::GVector3& velocity, float intensity,
                    float pitch, KIV::uint32 elapsedMs);
  void PlaySplash(const KIV::GVector3& velocity, float gain);
  void StopSounds();

  CZL_WaveForm* GetWaveForm(int terrain, int column) const;
  // Returns the cell itself by reference, so a caller can store a pointer in it. Nothing checks
  // the indices: terrain must lie in 0..63 and column in 0..3, or the access leaves the array.
  CZL_WaveForm*& WaveFormAt(int terrain, int column) { return m_waveForms[terrain][column]; }
  const SoundWheelStatus& GetStatus() const { return m_status; }
  SoundWheelStatus& Status() { return m_status; }
  // No range check here either; terrain must lie in 0..63.
  const CollisionLib::MaterialGroup& GetGroup(int terrain) const { return m_groups[terrain]; }
  CZL_Sound* GetSplashSound() const { return m_pSplash; }
  // The check is against the capacity, not m_soundCount. With three sounds held in slots 0 to 2,
  // index 5 reads an untouched null slot and index 256 is refused, so both give nullptr.
  CZL_Sound* GetSound(int index) const { return index >= 0 && index < kMaxSounds ? m_sounds[index] : nullptr; }
  int GetSoundCount() const { return m_soundCount; }
  const BumpSoundLists* FindBumpSet(const CObjectId& terrain) const;
  int GetBumpSetCount() const { return static_cast<int>(m_bumps.size()); }
  CZL_Sound3D* GetCurrentBump() const { return m_pCurrentBump; }
  CZL_Sound3D* GetMiddleBump() const { return m_pMiddleBump; }
  const char* GetName() const { return m_name; }

  BumpThresholds m_thresholds;
  float m_fPeakHeight = 0.0f;
  float m_fBumpDelay = 500.0f;
  bool m_bForceMiddle = false;

 private:
  // The manager can reach the private arrays directly, so a change to how they are indexed or
  // filled has to be checked in both classes.
  friend class VEK_CarWheelsSoundManager;
  // Gives std::map the ordering it needs by comparing ids as 64-bit numbers. Two ids with the same
  // number are one key and share one entry.
  struct IdLess {
    bool operator()(const CObjectId& a, const CObjectId& b) const { return a.ToUInt64() < b.ToUInt64(); }
  };

  VEK_CarWheelsSoundManager* m_pOwner;
  SoundWheelStatus m_status;
  char m_name[256] = {};
  CZL_Sound* m_sounds[kMaxSounds] = {};
  int m_soundCount = 0;
  CZL_WaveForm* m_waveForms[kMaxTerrains][kMaxColumns] = {};
  CZL_Sound* m_pSplash = nullptr;
  CollisionLib::MaterialGroup m_groups[kMaxTerrains];
  // Entries of a std::map stay where they are when others are inserted, so a pointer to one
  // terrain's lists survives the addition of another terrain.
  std::map<CObjectId, BumpSoundLists, IdLess> m_bumps;
  CZL_Sound3D* m_pCurrentBump = nullptr;
  CZL_Sound3D* m_pMiddleBump = nullptr;
};

class VEK_CarWheelsSoundManager {
 public:
  using SZL_WheelStatus = SoundWheelStatus;
  // Taken from the wheel class so that m_priorities is exactly as long as a wheel has terrain
  // rows.
  static constexpr int kMaxTerrains = VEK_CarSingleWheelSound::kMaxTerrains;
  static constexpr int kMaxColumns = VEK_CarSingleWheelSound::kMaxColumns;
  static constexpr int kNameSize = 256;
  // The values combine two bits: 1 stands for unfocused and 2 for wet, so unfocused and wet is 1 +
  // 2 = 3. SetMode takes a plain int and stores it unchecked.
  enum EMode { kFocusedDry = 0, kUnfocusedDry = 1, kFocusedWet = 2, kUnfocusedWet = 3 };

  VEK_CarWheelsSoundManager(const char* name, KIV::uint32 wheelCount, bool flag);
  ~VEK_CarWheelsSoundManager();
  VEK_CarWheelsSoundManager(const VEK_CarWheelsSoundManager&) = delete;
  VEK_CarWheelsSoundManager& operator=(const VEK_CarWheelsSoundManager&) = delete;

  bool ReadScript(const char* scriptName, bool report);
  bool SetupSounds(const char* libraryName, bool report);
  void AddBumpSounds(BumpSoundLists& lists, int low, int middle, int high) const;
  VEK_CarWheelsSoundManager* Clone() const;

  void SetActive(int active);
  bool IsActive() const { return m_iActive != 0; }
  // Pointer and flag change together here; passing null clears both.
  void SetOwner(CZL_SoundComponent* owner) {
    m_pOwner = owner;
    m_bHasOwner = owner != nullptr;
  }
  void SetGain(float gain) {
    if (gain != m_fGain) m_fGain = gain;
  }
  void SetTVMode(bool tv);
  // A view outside 0..10 is ignored and the previous one stays. The initial -1 therefore can't be
  // restored through this method.
  void SetViewMode(int view) {
    if (view >= 0 && view <= 10) m_iViewMode = view;
  }
  void SetCulled(bool culled);
  void Reset();
  void SetVoiceScalar(float scalar);
  void SetWheelStatus(KIV::uint32 wheel, const SZL_WheelStatus& status);
  void SetMode(int mode) { m_iMode = mode; }
  void SetVolumeFactor(float factor) { m_fVolumeFactor = factor; }
  void SetFixedSpeedMode(bool on) { m_bFixedSpeedMode = on; }
  // The speed is stored even when the mode is switched off. After SetFixedSpeed(false, 35), a
  // later SetFixedSpeedMode(true) turns the mode on with 35 still in place.
  void SetFixedSpeed(bool on, float speed) {
    m_bFixedSpeedMode = on;
    m_fFixedSpeed = speed;
  }

  void Update(const KIV::GVector3& position, const KIV::GVector3& velocity, KIV::uint32 elapsedMs, bool force);
  void ProcessComplex(KIV::uint32 elapsedMs);
  void Process(KIV::uint32 elapsedMs);

  const char* GetScriptName() const { return m_scriptName; }
  const char* GetName() const { return m_name; }
  const char* GetLibraryName() const { return m_libraryName; }
  KIV::uint32 GetWheelCount() const { return m_wheelCount; }
  // Checked against the vector's real size rather than m_wheelCount. The sign is tested before the
  // cast to size_t, since -1 would otherwise turn into a huge index.
  VEK_CarSingleWheelSound* GetWheel(int index) const {
    return index >= 0 && index < static_cast<int>(m_wheels.size()) ? m_wheels[static_cast<size_t>(index)] : nullptr;
  }
  int GetTerrainCount() const { return m_iTerrains; }
  int GetWaveFormCount() const { return m_iWaveForms; }
  // An index outside 0..63 yields 0 instead of an error, so a caller can't tell it from a stored
  // priority of 0.
  float GetPriority(int group) const { return group >= 0 && group < kMaxTerrains ? m_priorities[group] : 0.0f; }
  const std::vector<TerrainBumpEntry>& GetBumpTable() const { return m_bumpTable; }
  int GetGravelSample() const { return m_iGravelSample; }
  int GetSplashSample() const { return m_iSplashSample; }
  CZL_WaveForm* GetGravelWaveForm() const { return m_pGravel; }
  int GetGravelTime() const { return m_iGravelTime; }
  int GetGravelRemaining() const { return m_iGravelRemaining; }
  float GetCullDistance() const { return m_fCullDistance; }
  bool IsInRange() const { return m_bInRange; }
  bool IsCulled() const { return m_bCulled; }
  bool IsSetUp() const { return m_bSetUp; }
  float GetMaxSpeed() const { return m_fMaxSpeed; }
  float GetWetRollAttenuator() const { return m_fWetRollAttenuator; }
  int GetMode() const { return m_iMode; }
  float GetGain() const { return m_fGain; }
  bool IsFixedSpeedMode() const { return m_bFixedSpeedMode; }
  int GetViewMode() const { return m_iViewMode; }
  CZL_SoundLib* GetLibrary() const { return m_pLibrary; }
  float GetMinDist() const { return m_fMinDist; }
  float GetMaxDist() const { return m_fMaxDist; }

 private:
  bool IsFocused() const;
  float Speed() const;
  // Share of the top speed, capped at 1: with a maximum of 150, 75 gives 0.5, and 150 or 300 gives
  // 1. For speeds from 0 up, a maximum of 0 also takes the second branch, so nothing is divided by
  // zero. There is no lower cap: -15 gives -0.1.
  float SpeedRatio(float speed) const { return m_fMaxSpeed > speed ? speed / m_fMaxSpeed : 1.0f; }
  float Intensity(const SZL_WheelStatus& status, bool complex, float previous) const;
  void SilenceAll();
  void UpdateGravelState(CZL_WaveForm* layer, float input, float ratio, KIV::uint32 elapsedMs);
  void GravelTail(bool goOn, float intensity, const KIV::GVector3& position, bool limit, KIV::uint32 elapsedMs);
  void PlaceSound(CZL_WaveForm* layer, const KIV::GVector3& position) const;

  // An int, not a bool: IsActive treats every value other than 0 as active.
  int m_iActive = 1;
  std::vector<VEK_CarSingleWheelSound*> m_wheels;
  KIV::uint32 m_wheelCount;
  int m_iTerrains = 0;
  int m_iWaveForms = 0;
  float m_priorities[kMaxTerrains];
  bool m_bSetUp = false;
  bool m_bFlag;
  bool m_bFixedSpeedMode = false;
  float m_fFixedSpeed = 20.0f;
  float m_fMaxSpeed = 150.0f;
  KIV::GVector3 m_position;
  KIV::GVector3 m_velocity;
  char m_name[kNameSize] = {};
  char m_scriptName[kNameSize] = "InvalidName!";
  CZL_SoundLib* m_pLibrary = nullptr;
  char m_libraryName[kNameSize] = "InvalidName!";
  float m_fGain = 1.0f;
  CZL_WaveForm* m_pGravel = nullptr;
  int m_iGravelTime = 1000;
  int m_iGravelRemaining = 0;
  float m_fGravelInput = 0.0f;
  float m_fGravelSpeedRatio = 0.0f;
  CZL_SoundComponent* m_pOwner = nullptr;
  float m_fCullDistance = 0.0f;
  bool m_bInRange = true;
  bool m_bSilencePending = false;
  bool m_bCulled = false;
  // -1 means no view has been accepted yet, as SetViewMode takes only 0 to 10.
  int m_iViewMode = -1;
  int m_iGravelSample = -1;
  int m_iSplashSample = -1;
  float m_fWetRollAttenuator = 1.0f;
  std::vector<TerrainBumpEntry> m_bumpTable;
  bool m_bHasOwner = false;
  int m_iMode = 0;
  float m_fVolumeFactor = 1.0f;
  float m_fMinDist = 1.0f;
  float m_fMaxDist = 100.0f;
  // A second distance pair beside m_fMinDist and m_fMaxDist. GetMinDist and GetMaxDist return the
  // first pair, never this one.
  float m_fMinDistTV = 0.1f;
  float m_fMaxDistTV = 100.0f;
};
