#pragma once
// CZL_SoundComponent: the sound side of one race vehicle. It owns the vehicle's sound input, which
// the vehicle's provider fills every frame, points at the vehicle's sounds taken from the sound
// manager's pools, and once per frame hands the input to them, chooses their attenuation for the
// camera view and updates them. Made by CZL_SoundManager::CreateSoundComponent, configured by its
// vehicle set-up, deleted by its release.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

class CodriverVoiceInput;
class CodriverVoiceManager;
class CZL_EnvironmentSoundComponent;
class CZL_SampledSpline;
class CZL_SoundManager;
class IVehicleSoundInput;
class SoundInput;
class TurbineSound;
class VEK_CarCollisionSoundsManager;
class VEK_CarEngineSound;
class VEK_CarWheelsSoundManager;
class VEK_DamagaSound;

class CZL_SoundComponent {
 public:
  static constexpr int kNameSize = 256;

  // One view's attenuators, in the record's order of kinds.
  struct SViewAttenuators {
    float Engine;
    float Backfire;
    float Exhaust;
    float Wheels;
    float Collision;
    float Turbine;
    float Antilag;
    float AI;
  };
  // The TV view's kinds come in another order and its seventh is "fTVAttenuator".
  struct STVAttenuators {
    float Engine;
    float Backfire;
    float Exhaust;
    float Wheels;
    float Turbine;
    float Antilag;
    float TVAttenuator;
    float Collision;
  };
  // 48 gain factors per view and sound kind; a new record holds -1 everywhere.
  struct SAttenuators {
    SViewAttenuators Cockpit;
    SViewAttenuators BackNear;
    SViewAttenuators BackFar;
    SViewAttenuators Bonnet;
    STVAttenuators TV;
    float fInternalBrakeAttenuator;
    float fExternalBrakeAttenuator;
    float fInternalTransmissionAttenuator;
    float fExternalTransmissionAttenuator;
    float fInternalGearShiftAttenuator;
    float fExternalGearShiftAttenuator;
    float fInternalPopOffAttenuator;
    float fExternalPopOffAttenuator;

    SAttenuators();
    static constexpr int kCount = 48;
    float* Values() { return &Cockpit.Engine; }
    const float* Values() const { return &Cockpit.Engine; }
    static KIV::Metadata::Class* GetMetadata();
  };

  CZL_SoundComponent(const char* carScriptName, int wheelCount);
  ~CZL_SoundComponent();
  CZL_SoundComponent(const CZL_SoundComponent&) = delete;
  CZL_SoundComponent& operator=(const CZL_SoundComponent&) = delete;

  void LoadScripts();
  void SetCarScriptFile(const char* name);
  // Reads the car script and takes the sounds it names; false when the vehicle stays silent or a
  // sound it needs is missing. With tolerant, a missing car script leaves the defaults.
  bool Init(bool tolerant) { return Init({}, nullptr, 1, tolerant); }
  // The highlighted component also takes the environment component of the track's scripts.
  bool Init(const std::vector<std::string>& environmentScripts, const CZL_SampledSpline* context, int voiceVariant,
            bool tolerant);
  void SetEnvironmentComponent(CZL_EnvironmentSoundComponent* component) { m_pEnvironment = component; }
  CZL_EnvironmentSoundComponent* GetEnvironmentComponent() const { return m_pEnvironment; }
  bool ReadScripts(bool tolerant);
  bool InitEngineLimits();
  void Update(float dt, bool force);
  void UpdateInputs();
  void ApplyView();
  void SetCulled(bool culled);
  void SetExternalTVMode(bool tvMode);
  void ResetSounds();
  void ApplyLimiterAttenuator();
  void Release();

  // The queries of the vehicle's input providers.
  bool HasAntilagSounds() const;
  bool HasExhaustPops() const;
  bool HasSnappedPistonSound() const;
  bool HasWindEffect() const;
  bool HasGlassSounds() const;
  CodriverVoiceInput* GetCodriverVoiceInput() const { return m_pCodriverVoiceInput; }
  CodriverVoiceManager* GetCodriverVoice() const { return m_pCodriverVoice; }
  // The co-driver voice speaks the kind (0 to 10).
  bool IsVoiceKindEnabled(int kind) const;

  IVehicleSoundInput* GetSoundInput() const;
  SoundInput* GetInput() const { return m_soundInput; }
  VEK_CarEngineSound* GetEngine() const { return m_poEngine; }
  TurbineSound* GetTurbine() const { return m_poTurbine; }
  // By mode: 0 focused dry, 1 unfocused dry, 2 focused wet, 3 unfocused wet.
  VEK_CarWheelsSoundManager* GetWheels(int mode) const { return mode >= 0 && mode < 4 ? m_poWheels[mode] : nullptr; }
  VEK_CarCollisionSoundsManager* GetCollisions() const { return m_poCollision; }
  VEK_DamagaSound* GetDamage() const { return m_poDamage; }
  const char* GetWheelsScriptFile() const { return m_szWheelsScriptFile; }
  const char* GetAIWheelsScriptFile() const { return m_szAIWheelsScriptFile; }
  // The wet variant of a wheel script name in place ("Tyres.whl" becomes "TyresWet.whl"); false when
  // the name is too short to carry an extension or the result would not fit.
  static bool MakeWetName(char* name, size_t size);
  const char* GetCarScriptFile() const { return m_szCarScriptFile; }
  const char* GetEngineScriptFile() const { return m_szEngineScriptFile; }
  const CObjectId& GetCarScriptId() const { return m_carScriptId; }
  const float* GetMotionCopy() const { return m_motion; }
  int GetWheelCount() const { return m_iWheelsNumber; }
  void SetWet(bool wet) { m_bWet = wet; }

  // The view pass's shared values (the last highlighted view, the AI attenuator).
  static int GetLastHighlightedView();
  static float GetAIAttenuator();

  static KIV::Metadata::Class* GetMetadata();

  bool m_bInit = false;
  bool m_bIsHighlighted = false;
  bool m_bWasHighlighted = false;
  int m_iView = -1;
  bool m_isInsideView = false;
  int m_iViewOld = -1;
  bool m_bExternalTVMode = false;
  SAttenuators m_sAttenuators;
  int m_SoundCameraMode = -1;
  float m_fLimiterAttenuator = 1.0f;
  bool m_bCulled = false;
  bool m_bCulledBefore = false;

 private:
  // Focused dry, unfocused dry, focused wet, unfocused wet: the order every pass uses.
  std::array<VEK_CarWheelsSoundManager*, 4> OrderedWheels() const;

  CZL_SoundManager* m_pManager = nullptr;
  float m_motion[16] = {};
  SoundInput* m_soundInput = nullptr;
  int m_iWheelsNumber = 0;
  VEK_CarEngineSound* m_poEngine = nullptr;
  TurbineSound* m_poTurbine = nullptr;
  VEK_CarWheelsSoundManager* m_poWheels[4] = {};
  VEK_CarCollisionSoundsManager* m_poCollision = nullptr;
  VEK_DamagaSound* m_poDamage = nullptr;
  char m_szCarScriptFile[kNameSize] = {};
  char m_szEngineScriptFile[kNameSize] = {};
  char m_szAIEngineScriptFile[kNameSize] = {};
  char m_szWheelsScriptFile[kNameSize] = {};
  char m_szAIWheelsScriptFile[kNameSize] = {};
  char m_szCollisionScriptFile[kNameSize] = {};
  char m_szDamageScriptFile[kNameSize] = {};
  char m_szTurbineScriptFile[kNameSize] = {};
  CObjectId m_carScriptId;
  bool m_bWet = false;
  CodriverVoiceInput* m_pCodriverVoiceInput = nullptr;
  CZL_EnvironmentSoundComponent* m_pEnvironment = nullptr;  // the manager's
  CodriverVoiceManager* m_pCodriverVoice = nullptr;
};
