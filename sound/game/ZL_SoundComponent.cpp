/*
 * Drives the sounds of one car: engine, turbine, wheels, collisions and damage, plus the
 * co-driver's voice and the surroundings for the highlighted car. The constructor prepares the
 * inputs, Init reads the car script and takes pooled sounds from the manager, and Update then
 * copies the inputs into them, applies the view's gains and advances them. The highlighted
 * component publishes its view and a gain for the others through file-level variables, which the
 * other components follow. Release gives the pooled sounds up without deleting them.
 */
#include "sound/game/ZL_SoundComponent.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <cstdio>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "sound/game/CodriverVoiceInput.h"
#include "sound/game/CodriverVoiceManager.h"
#include "sound/game/SoundInput.h"
#include "sound/game/SoundScript.h"
#include "sound/game/TurbineSound.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/VEK_CarWheelsSoundManager.h"
#include "sound/game/VEK_DamagaSound.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"

namespace {

constexpr const char* kComponentLabel = "CZL_SoundComponent";

// The view pass's values shared by all components.
int g_lastHighlightedView = 0;
// Gain for cars that are not highlighted, set whenever the highlighted one applies a view. It
// starts at 0, so they get gain 0 until that has happened.
float g_aiAttenuator = 0.0f;
// True from the pass in which a component becomes highlighted until the next highlighted pass. The
// other components reapply their gains while it is set, whether they are updated before or after
// the highlighted one.
bool g_highlightJustChanged = false;
// Counts highlighted passes from 0 and stops at 3. While it is 1, the other components apply their
// gains even if nothing has changed.
int g_passCounter = 0;

// A null name becomes an empty one, and a name too long for the array is cut but still terminated.
void ComponentCopyName(char (&to)[CZL_SoundComponent::kNameSize], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

void ComponentSetView(CZL_SoundComponent::SViewAttenuators& v, float main, float turbineAntilag) {
  // The order is engine, backfire, exhaust, wheels, collision, turbine, antilag, AI, so the second
  // value reaches the turbine and antilag entries alone.
  v = {main, main, main, main, main, turbineAntilag, turbineAntilag, main};
}

// The car script: its seven script names and the scratch attenuators.
struct CarScript {
  // Indexed in the order of the key list in CarScriptTable; ReadScripts copies the entries out by
  // the same numbers, for example 2 for the turbine.
  char names[7][CZL_SoundComponent::kNameSize] = {};
  // All values start at -1, meaning not given. ReadScripts copies only those that are not
  // negative, so a key absent from the script leaves the component's own default in place.
  CZL_SoundComponent::SAttenuators attenuators;
};

// Joins seven script names and the attenuators into one table, built on the first call. All
// offsets are counted from the start of CarScript, hence the base added to each attenuator's own
// offset.
const SoundScriptTable& CarScriptTable() {
  static const SoundScriptTable table = [] {
    using A = CZL_SoundComponent::SAttenuators;
    using V = CZL_SoundComponent::SViewAttenuators;
    using T = CZL_SoundComponent::STVAttenuators;
    constexpr size_t base = offsetof(CarScript, attenuators);
    SoundScriptTable t;
    const char* const names[7] = {"szEngineScript",  "szAIEngineScript",  "szTurbineScript", "szWheelsScript",
                                  "szAIWheelsScript", "szCollisionsScript", "szDamageScript"};
    for (int i = 0; i < 7; ++i) {
      // The names lie one after another in a two-dimensional array, so entry i begins i times
      // kNameSize bytes after the first.
      t.Add(names[i], kRWFieldString, offsetof(CarScript, names) + static_cast<size_t>(i) * CZL_SoundComponent::kNameSize,
            CZL_SoundComponent::kNameSize);
    }
    const struct {
      const char* prefix;
      size_t offset;
    } views[4] = {{"fBackFar", offsetof(A, BackFar)},
                  {"fBackNear", offsetof(A, BackNear)},
                  {"fCockpit", offsetof(A, Cockpit)},
                  {"fBonnet", offsetof(A, Bonnet)}};
    const struct {
      const char* kind;
      size_t offset;
    } kinds[8] = {{"AIAttenuator", offsetof(V, AI)},           {"CollisionAttenuator", offsetof(V, Collision)},
                  {"EngineAttenuator", offsetof(V, Engine)},   {"BackfireAttenuator", offsetof(V, Backfire)},
                  {"ExhaustAttenuator", offsetof(V, Exhaust)}, {"WheelsAttenuator", offsetof(V, Wheels)},
                  {"TurbineAttenuator", offsetof(V, Turbine)}, {"AntilagAttenuator", offsetof(V, Antilag)}};
    for (const auto& view : views) {
      for (const auto& kind : kinds) {
        // Keys are a view prefix plus a kind, such as "fBackFar" and "AIAttenuator" giving
        // "fBackFarAIAttenuator". The longest, fBackNearCollisionAttenuator, has 28 characters and
        // fits; a longer prefix or kind would be cut at 31.
        char key[32];
        std::snprintf(key, sizeof key, "%s%s", view.prefix, kind.kind);
        t.Add(key, kRWFieldFloat, base + view.offset + kind.offset);
      }
    }
    const struct {
      const char* key;
      size_t offset;
    } tv[7] = {{"fTVEngineAttenuator", offsetof(T, Engine)},       {"fTVBackfireAttenuator", offsetof(T, Backfire)},
               {"fTVExhaustAttenuator", offsetof(T, Exhaust)},     {"fTVWheelsAttenuator", offsetof(T, Wheels)},
               {"fTVCollisionAttenuator", offsetof(T, Collision)}, {"fTVTurbineAttenuator", offsetof(T, Turbine)},
               {"fTVAntilagAttenuator", offsetof(T, Antilag)}};
    // Seven TV keys are listed by name because that record is laid out differently from the four
    // views and has no AI entry.
    for (const auto& e : tv) t.Add(e.key, kRWFieldFloat, base + offsetof(A, TV) + e.offset);
    const struct {
      const char* key;
      size_t offset;
    } sides[8] = {{"fInternalBrakeAttenuator", offsetof(A, fInternalBrakeAttenuator)},
                  {"fExternalBrakeAttenuator", offsetof(A, fExternalBrakeAttenuator)},
                  {"fInternalTransmissionAttenuator", offsetof(A, fInternalTransmissionAttenuator)},
                  {"fExternalTransmissionAttenuator", offsetof(A, fExternalTransmissionAttenuator)},
                  {"fInternalGearShiftAttenuator", offsetof(A, fInternalGearShiftAttenuator)},
                  {"fExternalGearShiftAttenuator", offsetof(A, fExternalGearShiftAttenuator)},
                  {"fInternalPopOffAttenuator", offsetof(A, fInternalPopOffAttenuator)},
                  {"fExternalPopOffAttenuator", offsetof(A, fExternalPopOffAttenuator)}};
    for (const auto& e : sides) t.Add(e.key, kRWFieldFloat, base + e.offset);
    return t;
  }();
  return table;
}

// What a view code selects: the attenuators, the internal or external side (or none) and the view
// number handed to the sounds.
struct ViewChoice {
  // Points into the attenuators given to ComponentChooseView, so it must not outlive them.
  const CZL_SoundComponent::SViewAttenuators* group;  // null for TV
  int side;                                           // 0 internal, 1 external, -1 none
  int viewNumber;
};

// Several codes share one group: 0, 1, 6 and 7 use BackNear, 3 and 4 use Bonnet. An unknown code
// is treated like 2, the far view. The view number returned is therefore not always the code: code
// 7 gives 1 and code 3 gives 4.
ViewChoice ComponentChooseView(const CZL_SoundComponent::SAttenuators& a, int code) {
  switch (code) {
    case 0:
    case 1:
    case 6:
    case 7: return {&a.BackNear, 1, 1};
    case 2: return {&a.BackFar, 1, 2};
    case 3:
    case 4: return {&a.Bonnet, 0, 4};
    case 5: return {nullptr, -1, 5};
    case 10: return {&a.Cockpit, 0, 10};
    default: return {&a.BackFar, 1, 2};
  }
}

}  // namespace

CZL_SoundComponent::SAttenuators::SAttenuators() {
  // Values gives the whole record as a flat run of kCount floats, which lets one loop mark all of
  // them as not given.
  float* v = Values();
  for (int i = 0; i < kCount; ++i) v[i] = -1.0f;
}

// Sets the defaults that a car script may later override one by one, then calls LoadScripts, which
// creates the inputs but reads no file. The scripts themselves are read in Init.
CZL_SoundComponent::CZL_SoundComponent(const char* carScriptName, int wheelCount) : m_iWheelsNumber(wheelCount) {
  ComponentSetView(m_sAttenuators.Cockpit, 1.0f, 0.5f);
  ComponentSetView(m_sAttenuators.BackNear, 0.8f, 0.5f);
  ComponentSetView(m_sAttenuators.BackFar, 0.5f, 0.5f);
  ComponentSetView(m_sAttenuators.Bonnet, 0.9f, 0.5f);
  // By the order used in GetMetadata, turbine and antilag get 0.5 here, and the -1 belongs to
  // fTVAttenuator, for which the car script has no key.
  m_sAttenuators.TV = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, -1.0f, 1.0f};
  m_sAttenuators.fInternalBrakeAttenuator = 0.5f;
  m_sAttenuators.fExternalBrakeAttenuator = 1.0f;
  m_sAttenuators.fInternalTransmissionAttenuator = 1.0f;
  m_sAttenuators.fExternalTransmissionAttenuator = 0.5f;
  m_sAttenuators.fInternalGearShiftAttenuator = 1.0f;
  m_sAttenuators.fExternalGearShiftAttenuator = 0.5f;
  m_sAttenuators.fInternalPopOffAttenuator = 1.0f;
  m_sAttenuators.fExternalPopOffAttenuator = 0.5f;
  m_motion[9] = -1.0f;
  m_motion[11] = 1.0f;
  m_motion[14] = 1.0f;
  // Any new component restarts the count, so the next highlighted pass brings it to 1 and makes
  // the other cars apply their gains again.
  g_passCounter = 0;
  ComponentCopyName(m_szCarScriptFile, carScriptName);
  LoadScripts();
}

CZL_SoundComponent::~CZL_SoundComponent() { Release(); }

// Despite its name it reads no script: it empties the seven part names, looks up the manager and
// creates the inputs that do not exist yet. The null tests keep existing inputs on a repeated
// call.
void CZL_SoundComponent::LoadScripts() {
  for (char* name : {m_szEngineScriptFile, m_szAIEngineScriptFile, m_szWheelsScriptFile, m_szAIWheelsScriptFile,
                     m_szCollisionScriptFile, m_szDamageScriptFile, m_szTurbineScriptFile}) {
    name[0] = '\0';
  }
  m_pManager = CZL_SoundManager::GetInstance();
  SoundCheck(m_pManager == nullptr, kComponentLabel, "no manager?");
  if (m_soundInput == nullptr) m_soundInput = new SoundInput(m_iWheelsNumber);
  if (m_pCodriverVoiceInput == nullptr && m_pManager != nullptr && m_pManager->IsCodriverVoiceActive() &&
      !m_pManager->GetCodriverVoiceScripts().empty()) {
    m_pCodriverVoiceInput = new CodriverVoiceInput();
  }
}

// Records the name and its id only; the new script takes effect when ReadScripts runs.
void CZL_SoundComponent::SetCarScriptFile(const char* name) {
  ComponentCopyName(m_szCarScriptFile, name);
  m_carScriptId = CObjectId(m_szCarScriptFile);
}

IVehicleSoundInput* CZL_SoundComponent::GetSoundInput() const { return m_soundInput; }

bool CZL_SoundComponent::HasAntilagSounds() const { return m_poEngine != nullptr && m_poEngine->IsAntilagActive(); }

bool CZL_SoundComponent::HasExhaustPops() const { return m_poEngine != nullptr && m_poEngine->GetPopCount() > 0; }

bool CZL_SoundComponent::HasGlassSounds() const { return m_poCollision != nullptr && m_poCollision->HasGlassSounds(); }

bool CZL_SoundComponent::HasSnappedPistonSound() const {
  // Index 0 counts as having no such sound.
  return m_poEngine != nullptr && m_poEngine->GetKitIndex(VEK_CarEngineSound::kSnappedPiston) > 0;
}

bool CZL_SoundComponent::HasWindEffect() const { return m_poEngine != nullptr && m_poEngine->HasWindEffect(); }

int CZL_SoundComponent::GetLastHighlightedView() { return g_lastHighlightedView; }
float CZL_SoundComponent::GetAIAttenuator() { return g_aiAttenuator; }

// ---- set-up -------------------------------------------------------------------------------------

bool CZL_SoundComponent::Init(const std::vector<std::string>& environmentScripts, const CZL_SampledSpline* context,
                              int voiceVariant, bool tolerant) {
  // With audio disabled nothing is read and the pointers to the sounds stay null, which the other
  // methods allow for.
  if (g_bAudioDisabled) return false;
  // The return value comes from the scripts alone. A failed environment or voice does not change
  // it.
  const bool result = ReadScripts(tolerant);
  // Surroundings and voice are given only to a component already highlighted at this moment, so
  // the flag has to be set before Init.
  if (m_bIsHighlighted && m_pManager != nullptr) {
    m_pEnvironment = m_pManager->GetEnvironmentComponent(environmentScripts, context);
    if (m_pManager->IsCodriverVoiceActive() && !m_pManager->GetCodriverVoiceScripts().empty() &&
        m_pCodriverVoiceInput != nullptr && m_pCodriverVoice == nullptr) {
      m_pCodriverVoice = new CodriverVoiceManager(m_pCodriverVoiceInput, voiceVariant);
      // A voice that fails to load is deleted and its pointer cleared, so later code sees a car
      // without a voice instead of a half-loaded one.
      if (!m_pCodriverVoice->Load(m_pManager->GetCodriverVoiceScripts().c_str())) {
        delete m_pCodriverVoice;
        m_pCodriverVoice = nullptr;
      }
    }
  }
  return result;
}

// Reads the car script for part names and gains, then fetches the sound of each part from the
// manager. When tolerant is false, a car script that cannot be opened ends the method at once;
// otherwise it is reported and the part names already held are used. False also results when the
// engine, turbine, damage or a required wheel sound cannot be had.
bool CZL_SoundComponent::ReadScripts(bool tolerant) {
  m_carScriptId = CObjectId(m_szCarScriptFile);
  CarScript script;
  CRWStruct reader;
  // An empty name is not opened; -2 sends it down the same path as a failed open.
  const int slot = m_szCarScriptFile[0] != '\0' ? reader.Open(m_szCarScriptFile, false) : -2;
  if (slot < 0) {
    reader.CloseAll();
    if (!tolerant) return false;
    char message[300];
    if (m_szCarScriptFile[0] == '\0') std::snprintf(message, sizeof message, "zero-length filename");
    else std::snprintf(message, sizeof message, "%s not found", m_szCarScriptFile);
    SoundCheck(true, kComponentLabel, message);
  } else {
    const RWStructDescription table = CarScriptTable().Description();
    reader.Read(slot, &script, &table, false);
    reader.Close(slot);
    reader.CloseAll();
    ComponentCopyName(m_szEngineScriptFile, script.names[0]);
    ComponentCopyName(m_szAIEngineScriptFile, script.names[1]);
    ComponentCopyName(m_szTurbineScriptFile, script.names[2]);
    ComponentCopyName(m_szWheelsScriptFile, script.names[3]);
    ComponentCopyName(m_szAIWheelsScriptFile, script.names[4]);
    ComponentCopyName(m_szCollisionScriptFile, script.names[5]);
    ComponentCopyName(m_szDamageScriptFile, script.names[6]);
    // Merges the values by position, so both records must have the same layout. If the script
    // gives only fCockpitEngineAttenuator = 0.3, that value replaces 1.0 and the other defaults
    // stay.
    float* to = m_sAttenuators.Values();
    const float* from = script.attenuators.Values();
    for (int i = 0; i < SAttenuators::kCount; ++i) CopyIfNotNegative(to[i], from[i]);
  }

  bool result = true;
  if (!SoundScriptIsNone(m_szEngineScriptFile) && m_pManager != nullptr) {
    m_poEngine = m_pManager->GetEngineSound(m_szEngineScriptFile, tolerant);
    if (m_poEngine != nullptr) {
      m_poEngine->SetInputLoadEnginePreset(m_pManager->GetEngineLoadPreset());
      m_poEngine->SetRevEngineConfig(m_pManager->GetRevEngineConfig());
      // The owner link is what lets Release tell whether this component still holds the engine.
      m_poEngine->SetOwner(this);
      float wind[6];
      std::memcpy(wind, m_pManager->GetWindEffectPreset(), sizeof wind);
      m_poEngine->SetWindEffectPreset(wind);
    } else {
      result = false;
    }
  }
  if (!SoundScriptIsNone(m_szTurbineScriptFile) && m_pManager != nullptr) {
    m_poTurbine = m_pManager->GetTurbineSound(m_szTurbineScriptFile, tolerant);
    if (m_poTurbine != nullptr) m_poTurbine->SetOwner(this);
    else result = false;
  }
  if (m_pManager != nullptr) {
    // Focused or unfocused tyres, decided once by the highlight at set-up.
    char* name = m_bIsHighlighted ? m_szWheelsScriptFile : m_szAIWheelsScriptFile;
    // One dry and one wet manager are fetched, both of the focused or both of the unfocused kind.
    // The other two entries of m_poWheels are not filled here.
    const int dry = m_bIsHighlighted ? VEK_CarWheelsSoundManager::kFocusedDry : VEK_CarWheelsSoundManager::kUnfocusedDry;
    const int wet = m_bIsHighlighted ? VEK_CarWheelsSoundManager::kFocusedWet : VEK_CarWheelsSoundManager::kUnfocusedWet;
    if (!SoundScriptIsNone(name)) {
      // Reads the name through a reference, so it uses whatever the buffer holds at the time of
      // the call. The dry call must come before MakeWetName rewrites that buffer. A negative wheel
      // count is passed on as 0.
      auto take = [&](int mode) {
        VEK_CarWheelsSoundManager* wheels =
            m_pManager->GetWheelsSound(name, static_cast<KIV::uint32>(std::max(m_iWheelsNumber, 0)), tolerant);
        m_poWheels[mode] = wheels;
        if (wheels == nullptr) return false;
        wheels->SetMode(mode);
        wheels->SetOwner(this);
        return true;
      };
      if (!take(dry)) result = false;
      // Changes the member itself: after "gravel.whl" has served for the dry sounds, the field
      // holds "gravelWet.whl".
      if (!MakeWetName(name, kNameSize)) {
        SoundCheck(true, kComponentLabel, "no wet name for the wheel script");
        // The wet sounds are optional for a highlighted car and required for the others, here and
        // in the branch below.
        if (!m_bIsHighlighted) result = false;
      } else if (!take(wet) && !m_bIsHighlighted) {
        result = false;
      }
    }
    if (!SoundScriptIsNone(m_szCollisionScriptFile)) {
      // A collision sound that cannot be had leaves the result unchanged; in tolerant mode it is
      // reported at the end of the method.
      m_poCollision = m_pManager->GetCollisionSound(m_szCollisionScriptFile, tolerant);
      if (m_poCollision != nullptr) m_poCollision->SetOwner(this);
    }
    if (!SoundScriptIsNone(m_szDamageScriptFile)) {
      m_poDamage = m_pManager->GetDamageSound(m_szDamageScriptFile, tolerant);
      if (m_poDamage != nullptr) m_poDamage->SetOwner(this);
      else result = false;
    }
  }
  // Applies the stored mode again, because the sounds fetched above have not been told of it yet.
  SetExternalTVMode(m_bExternalTVMode);
  if (tolerant && m_poCollision == nullptr && !SoundScriptIsNone(m_szCollisionScriptFile)) {
    SoundCheck(true, kComponentLabel, "could not read Collisions script");
  }
  return result;
}

// Replaces the last four characters, whatever they are, with "Wet.whl", growing the name by three.
// A name that already has "Wet" before its last four characters is left alone and counts as
// success. On failure the name is unchanged.
bool CZL_SoundComponent::MakeWetName(char* name, size_t size) {
  const size_t length = std::strlen(name);
  if (length < 4) return false;
  if (length >= 7 && std::strncmp(name + length - 7, "Wet", 3) == 0) return true;
  // Leaves room for the terminator: in a buffer of 256 a name of 252 characters becomes 255 and
  // fits, while one of 253 is refused.
  if (length - 4 + std::strlen("Wet.whl") >= size) return false;
  std::snprintf(name + length - 4, size - (length - 4), "Wet.whl");
  return true;
}

// Copies the car's physical limits into the engine. m_bInit is true only after the whole sequence
// has run, so a call without an engine or inputs also withdraws an earlier success.
bool CZL_SoundComponent::InitEngineLimits() {
  m_bInit = false;
  if (m_poEngine == nullptr || m_soundInput == nullptr) return false;
  const float* limits = m_soundInput->GetEngineLimits();
  // The record holds this pair in the opposite order to the arguments.
  m_poEngine->SetPhysicalRange(limits[1], limits[0]);
  m_poEngine->SetMaxTorque(limits[2]);
  m_poEngine->SetMinTorque(limits[3]);
  m_poEngine->SetTorque(0.0f);
  // Comes after the setters so that the rebuild sees the new limits.
  m_poEngine->RebuildOscillatorCurves();
  m_bInit = true;
  return true;
}

// ---- per frame ----------------------------------------------------------------------------------

void CZL_SoundComponent::Update(float dt, bool force) {
  // The surroundings are updated even while the car is culled, since this stands outside the test
  // below.
  if (m_bIsHighlighted && m_pEnvironment != nullptr) {
    // Seconds become whole milliseconds, cut off: 0.0125 gives 12. Zero or negative time gives 0,
    // because converting a negative float to an unsigned type is undefined.
    m_pEnvironment->Update(dt > 0.0f ? static_cast<KIV::uint32>(dt * 1000.0f) : 0u);
  }
  if (!m_bCulled) {
    // UpdateInputs must come first: it stores the camera mode that ApplyView reads and the motion
    // values from which the positions below are built.
    UpdateInputs();
    ApplyView();
    const KIV::uint32 ms = dt > 0.0f ? static_cast<KIV::uint32>(dt * 1000.0f) : 0u;
    // In m_motion, entry 0 is used as the speed, 1 to 3 as the velocity and 4 to 6 as the
    // position.
    if (m_poCollision != nullptr) m_poCollision->Process({m_motion[4], m_motion[5], m_motion[6]}, ms);
    if (m_poEngine != nullptr) {
      const KIV::GVector3 position{m_motion[4], m_motion[5], m_motion[6]};
      const KIV::GVector3 velocity{m_motion[1], m_motion[2], m_motion[3]};
      // Only wheel 1 supplies the engine's distance from the ground; without inputs or that wheel
      // the distance is 0.
      const SoundWheelStatus* wheel = m_soundInput != nullptr ? m_soundInput->GetWheelStatus(1) : nullptr;
      m_poEngine->Update(position, velocity, wheel != nullptr ? wheel->distanceFromLand : 0.0f, ms, force);
    }
    const KIV::GVector3 position{m_motion[4], m_motion[5], m_motion[6]};
    const KIV::GVector3 velocity{m_motion[1], m_motion[2], m_motion[3]};
    if (m_poTurbine != nullptr) m_poTurbine->Update(position, velocity, ms);
    for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
      if (wheels != nullptr) wheels->Update(position, velocity, ms, force);
    }
    // Voice and damage are processed for the highlighted car alone, although the damage intensity
    // is passed on for all cars.
    if (m_bIsHighlighted) {
      if (m_pCodriverVoice != nullptr && m_pManager != nullptr && m_pManager->IsCodriverVoiceActive()) {
        m_pCodriverVoice->SetViewKind(m_iView);
        m_pCodriverVoice->Update();
      }
      if (m_poDamage != nullptr) m_poDamage->Process(position, velocity, ms);
    }
  }
  // Runs for culled cars too, so their sounds already have the current limiter value when they
  // return.
  ApplyLimiterAttenuator();
}

// Passes the frame's input values to the sounds. Several blocks end by setting a numbered request
// on the input: 0 for collisions, 1 and 2 for damage events, 3 for wipers, 4 for backfire, 5 for
// the turbo and 7 for the damage intensity.
void CZL_SoundComponent::UpdateInputs() {
  if (m_soundInput == nullptr) return;
  if (m_pCodriverVoice != nullptr && m_pManager != nullptr && m_pManager->IsCodriverVoiceActive()) {
    m_pCodriverVoice->Dispatch();
  }
  m_SoundCameraMode = m_soundInput->GetView();
  std::memcpy(m_motion, m_soundInput->GetMotion(), sizeof m_motion);
  if (VEK_CarEngineSound* engine = m_poEngine) {
    const SoundEngineState& state = m_soundInput->GetEngineState();
    engine->SetPosition({m_motion[4], m_motion[5], m_motion[6]});
    engine->SetRPM(state.rpm);
    engine->SetGearSpeedLow(state.gearBand[0]);
    engine->SetGearSpeedHigh(state.gearBand[1]);
    engine->SetThrottle(state.throttle);
    engine->SetClutch(state.clutch);
    // Position, RPM, gear speeds, throttle and clutch above reach even an inactive engine; the
    // rest is passed only to an active one.
    if (engine->IsActive()) {
      engine->SetVehicleSpeed(m_motion[0]);
      engine->SetTorque(state.torque);
      engine->SetGear(state.gear, state.gearEvent, m_bIsHighlighted);
      engine->SetEngineLoad(state.load);
      engine->SetSnappedPistonLevel(state.damagedEngine);
      engine->SetAntilagLevel(state.antiLag);
    }
    // Out of range, a backfire triggers no pops and request 4 is not set.
    if (state.backfire && engine->IsInRange()) {
      engine->TriggerPops();
      m_soundInput->SetRequest(4, true);
    }
    if (engine->HasWipers()) {
      engine->SetWiperState(m_soundInput->GetWiperState());
      m_soundInput->SetRequest(3, true);
    }
    // An engine without the wind effect is given 0 explicitly instead of being left with an older
    // value.
    engine->SetWindInput(engine->HasWindEffect() ? m_soundInput->GetWind() : 0.0f);
  }
  if (m_poTurbine != nullptr) {
    const SoundTurboEvent& turbo = m_soundInput->GetTurboEvent();
    m_poTurbine->SetInput(turbo.boost, turbo.dumpValve, turbo.triggered);
    // Tied to the trigger, so the request is not set in frames without a turbo event, though the
    // boost is passed on each time.
    if (turbo.triggered) m_soundInput->SetRequest(5, true);
  }
  for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
    if (wheels == nullptr) continue;
    // Each manager present gets the status of all wheels, including managers that are switched
    // off, so one that is switched on later has current values.
    for (int i = 0; i < m_iWheelsNumber; ++i) {
      if (const SoundWheelStatus* status = m_soundInput->GetWheelStatus(i)) {
        wheels->SetWheelStatus(static_cast<KIV::uint32>(i), *status);
      }
    }
    wheels->SetFixedSpeedMode(m_soundInput->GetWheelsFlag());
  }
  if (m_soundInput->GetCollisionCount() != 0) {
    if (m_poCollision != nullptr && m_poCollision->HasGlassSounds()) {
      // The two events are copied into the collision sound first and then overwritten with empty
      // records; the reverse order would hand over empty ones. Without glass sounds they are left
      // untouched.
      for (int kind = 0; kind < 2; ++kind) {
        const SoundDamageEvent* event = m_soundInput->GetDamageEvent(kind);
        if (event != nullptr) m_poCollision->SetBrokenEvent({event->kind, event->pending}, kind);
        m_soundInput->SetDamageEvent(SoundDamageEvent(), kind);
      }
      m_soundInput->SetRequest(2, true);
      m_soundInput->SetRequest(1, true);
    }
    for (int i = 0; i < m_soundInput->GetCollisionCount(); ++i) {
      const SoundCollisionRecord& hit = m_soundInput->GetCollision(i);
      const float speedSquared =
          hit.velocity[0] * hit.velocity[0] + hit.velocity[1] * hit.velocity[1] + hit.velocity[2] * hit.velocity[2];
      // Drops weak contacts. The squared speed avoids a root: a velocity of (0.6, 0.6, 0.6) gives
      // 1.08 and passes, while (0.5, 0.5, 0.5) gives 0.75 and needs an impulse above 100.
      if (m_poCollision != nullptr && (speedSquared > 1.0f || hit.impulse > 100.0f)) m_poCollision->AddCollision(hit);
    }
    // Set once after all records have been read, and also when there is no collision sound to take
    // them.
    m_soundInput->SetRequest(0, true);
  }
  if (m_poDamage != nullptr) {
    const float intensity = m_soundInput->GetIntensity();
    m_poDamage->SetIntensity(&intensity);
    m_soundInput->SetRequest(7, true);
  }
}

// Gives a fixed order, dry before wet and focused before unfocused within each, whatever the
// values of the mode constants. Entries may be null, so callers test each one.
std::array<VEK_CarWheelsSoundManager*, 4> CZL_SoundComponent::OrderedWheels() const {
  return {m_poWheels[VEK_CarWheelsSoundManager::kFocusedDry], m_poWheels[VEK_CarWheelsSoundManager::kUnfocusedDry],
          m_poWheels[VEK_CarWheelsSoundManager::kFocusedWet], m_poWheels[VEK_CarWheelsSoundManager::kUnfocusedWet]};
}

// Turns the view into gains, view numbers and on/off states. The highlighted component takes the
// first half, chooses by its own camera and publishes the result; the others take the second half
// and follow it. Both halves skip the work when nothing relevant has changed.
void CZL_SoundComponent::ApplyView() {
  VEK_CarEngineSound* engine = m_poEngine;
  const SAttenuators& a = m_sAttenuators;
  VEK_CarWheelsSoundManager* const focusedDry = m_poWheels[VEK_CarWheelsSoundManager::kFocusedDry];
  VEK_CarWheelsSoundManager* const focusedWet = m_poWheels[VEK_CarWheelsSoundManager::kFocusedWet];
  VEK_CarWheelsSoundManager* const unfocusedDry = m_poWheels[VEK_CarWheelsSoundManager::kUnfocusedDry];
  VEK_CarWheelsSoundManager* const unfocusedWet = m_poWheels[VEK_CarWheelsSoundManager::kUnfocusedWet];
  // Applies an action to the managers present and passes over null ones.
  auto each = [](std::initializer_list<VEK_CarWheelsSoundManager*> list, auto&& action) {
    for (VEK_CarWheelsSoundManager* wheels : list) {
      if (wheels != nullptr) action(*wheels);
    }
  };
  if (m_bIsHighlighted) {
    m_iViewOld = m_iView;
    m_iView = m_SoundCameraMode;
    // Published only on a change, so the other cars keep following the last view chosen by a
    // highlighted one.
    if (m_iView != m_iViewOld) g_lastHighlightedView = m_iView;
    // Views 3 and 4 share the Bonnet gains, but only 3 counts as inside.
    m_isInsideView = m_iView == 10 || m_iView == 3;
    // These scalars do not depend on the view, so setting them once on becoming highlighted is
    // enough.
    if (!m_bWasHighlighted) {
      if (engine != nullptr) engine->SetVoiceScalarAll(0.9f);
      each({focusedDry, focusedWet}, [](VEK_CarWheelsSoundManager& w) { w.SetVoiceScalar(0.7f); });
      if (m_poCollision != nullptr) m_poCollision->SetVoiceScalar(0.8f);
    }
    // The second condition covers a car that becomes highlighted without a change of view; it
    // would otherwise keep the gains it had as an unfocused car.
    if (m_iView != m_iViewOld || !m_bWasHighlighted) {
      const ViewChoice view = ComponentChooseView(a, m_iView);
      // Side 0 takes the internal value and side 1 the external one. The TV view has side -1, so
      // transmission, gear shift and pop-off all become 0 there.
      const float transmission = view.side == 0   ? a.fInternalTransmissionAttenuator
                                 : view.side == 1 ? a.fExternalTransmissionAttenuator
                                                  : 0.0f;
      const float gearShift = view.side == 0   ? a.fInternalGearShiftAttenuator
                              : view.side == 1 ? a.fExternalGearShiftAttenuator
                                               : 0.0f;
      const float popOff = view.side == 0   ? a.fInternalPopOffAttenuator
                           : view.side == 1 ? a.fExternalPopOffAttenuator
                                            : 0.0f;
      // The TV record holds the same kinds in another order (and no AI entry).
      SViewAttenuators g{a.TV.Engine, a.TV.Backfire, a.TV.Exhaust, a.TV.Wheels, a.TV.Collision, a.TV.Turbine, a.TV.Antilag, a.TV.Engine};
      // g starts out with the TV values, so a null group needs no branch of its own. In that case
      // the AI entry is the TV engine value.
      if (view.group != nullptr) g = *view.group;
      if (m_poTurbine != nullptr) {
        m_poTurbine->SetAttenuators(g.Turbine, popOff);
        m_poTurbine->SetView(view.viewNumber);
        // The cockpit view leaves the turbine's active state as it was; all other views, TV
        // included, switch it on.
        if (view.group != &a.Cockpit) m_poTurbine->SetActive(true);
      }
      if (engine != nullptr) engine->SetAttenuationMode(g.Engine, g.Exhaust, g.Backfire, transmission, g.Antilag, gearShift);
      each({focusedDry, focusedWet}, [&](VEK_CarWheelsSoundManager& w) { w.SetGain(g.Wheels); });
      if (m_poCollision != nullptr) m_poCollision->SetGain(g.Collision);
      if (m_poDamage != nullptr) m_poDamage->SetGain(g.Collision);
      // From here the gain reaches the other cars. With the constructor's defaults, view 2 selects
      // BackFar and gives them 0.5.
      g_aiAttenuator = g.AI;
      if (engine != nullptr) {
        engine->SetViewMode(view.viewNumber);
        engine->SetActive(true);
      }
      if (focusedDry != nullptr) focusedDry->SetViewMode(view.viewNumber);
      if (focusedWet != nullptr && view.group != nullptr) focusedWet->SetViewMode(view.viewNumber);
      // Within 0 to 10 the focused managers play and the unfocused ones are silenced, so a car
      // holding both does not sound twice.
      if (m_iView >= 0 && m_iView <= 10) {
        each({focusedDry, focusedWet}, [](VEK_CarWheelsSoundManager& w) { w.SetActive(1); });
        each({unfocusedDry, unfocusedWet}, [](VEK_CarWheelsSoundManager& w) { w.SetActive(0); });
      } else if (unfocusedDry != nullptr) {
        unfocusedDry->SetActive(0);
      }
    }
    // Recomputed on each highlighted pass, so it falls back to false on the second one.
    g_highlightJustChanged = !m_bWasHighlighted;
    m_bWasHighlighted = true;
    if (g_passCounter <= 2) ++g_passCounter;
    return;
  }
  m_iViewOld = m_iView;
  // The view of the highlighted car replaces this car's own camera mode. A component updated
  // earlier in the frame than the highlighted one sees a change one frame later.
  m_iView = g_lastHighlightedView;
  // Leaves early unless this car has just lost the highlight, the view has changed, another car
  // has just gained it, or the first highlighted pass has only just been made.
  if (!m_bWasHighlighted && m_iView == m_iViewOld && !g_highlightJustChanged && g_passCounter != 1) return;
  m_bWasHighlighted = false;
  if (engine != nullptr) engine->SetVoiceScalarAll(0.5f);
  each({unfocusedDry, unfocusedWet}, [](VEK_CarWheelsSoundManager& w) { w.SetVoiceScalar(0.4f); });
  if (m_poCollision != nullptr) m_poCollision->SetVoiceScalar(0.8f);
  const float ai = g_aiAttenuator;
  // Only the TV view keeps its number; in all other views these cars are treated as seen from
  // outside, as view 1.
  const int viewNumber = m_iView == 5 ? 5 : 1;
  if (engine != nullptr) {
    // The published gain serves engine, exhaust, backfire and antilag, while transmission and gear
    // shift keep this car's own external values.
    engine->SetAttenuationMode(ai, ai, ai, a.fExternalTransmissionAttenuator, ai, a.fExternalGearShiftAttenuator);
    engine->SetViewMode(viewNumber);
    engine->SetActive(true);
  }
  if (m_poTurbine != nullptr) {
    m_poTurbine->SetAttenuators(ai, a.fExternalPopOffAttenuator);
    m_poTurbine->SetView(viewNumber);
    m_poTurbine->SetActive(true);
  }
  each({focusedDry, unfocusedDry, focusedWet, unfocusedWet}, [&](VEK_CarWheelsSoundManager& w) {
    w.SetGain(ai);
    w.SetViewMode(viewNumber);
  });
  if (m_poCollision != nullptr) m_poCollision->SetGain(ai);
  if (m_poDamage != nullptr) m_poDamage->SetGain(ai);
  // The unfocused manager of a pair plays when there is one.
  for (auto [focused, unfocused] : {std::pair{focusedDry, unfocusedDry}, std::pair{focusedWet, unfocusedWet}}) {
    // ReadScripts fetches only one kind, so a car set up as highlighted has no unfocused managers.
    // After losing the highlight its focused ones go on playing, with the gain set above.
    if (unfocused != nullptr) {
      if (focused != nullptr) focused->SetActive(0);
      unfocused->SetActive(1);
    } else if (focused != nullptr) {
      focused->SetActive(1);
    }
  }
}

// ---- switches -----------------------------------------------------------------------------------

void CZL_SoundComponent::SetCulled(bool culled) {
  // Tells the sounds to suspend or resume. The damage sound is not told; Update simply stops
  // processing it while the car is culled.
  m_bCulledBefore = m_bCulled;
  m_bCulled = culled;
  if (m_poEngine != nullptr) m_poEngine->SetCulled(culled);
  if (m_poTurbine != nullptr) m_poTurbine->SetCulled(culled);
  if (m_poCollision != nullptr) m_poCollision->Suspend(culled);
  for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
    if (wheels != nullptr) wheels->SetCulled(culled);
  }
}

// Stores the mode before passing it on, so ReadScripts can apply it to sounds fetched later. It
// may therefore be called before there are any sounds.
void CZL_SoundComponent::SetExternalTVMode(bool tvMode) {
  m_bExternalTVMode = tvMode;
  if (m_poEngine != nullptr) m_poEngine->SetDistancesForView(tvMode);
  if (m_poTurbine != nullptr) m_poTurbine->SetDistancesForView(tvMode);
  for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
    if (wheels != nullptr) wheels->SetTVMode(tvMode);
  }
  if (m_poCollision != nullptr) m_poCollision->SetTVMode(tvMode);
  if (m_poDamage != nullptr) m_poDamage->SetTVMode(tvMode);
}

// The parts are reset in different ways: the engine is set running again, the turbine is stopped,
// and collisions, wheels and the voice are reset. The damage sound is not touched.
void CZL_SoundComponent::ResetSounds() {
  if (m_poEngine != nullptr) m_poEngine->SetRunning(true);
  if (m_poTurbine != nullptr) m_poTurbine->Stop();
  if (m_poCollision != nullptr) m_poCollision->Reset();
  for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
    if (wheels != nullptr) wheels->Reset();
  }
  if (m_pCodriverVoice != nullptr && m_pManager != nullptr && m_pManager->IsCodriverVoiceActive()) {
    m_pCodriverVoice->Reset();
  }
}

// False for any kind when this car has no voice.
bool CZL_SoundComponent::IsVoiceKindEnabled(int kind) const {
  return m_pCodriverVoice != nullptr && m_pCodriverVoice->HasMessage(kind);
}

// Passes the one stored factor to collisions, engine, turbine and wheels; the damage sound does
// not receive it.
void CZL_SoundComponent::ApplyLimiterAttenuator() {
  if (m_poCollision != nullptr) m_poCollision->SetVolumeFactor(m_fLimiterAttenuator);
  if (m_poEngine != nullptr) m_poEngine->SetLimiterAttenuator(m_fLimiterAttenuator);
  if (m_poTurbine != nullptr) m_poTurbine->SetLimiterAttenuator(m_fLimiterAttenuator);
  for (VEK_CarWheelsSoundManager* wheels : OrderedWheels()) {
    if (wheels != nullptr) wheels->SetVolumeFactor(m_fLimiterAttenuator);
  }
}

void CZL_SoundComponent::Release() {
  // The pooled sounds belong to the manager.
  if (m_poEngine != nullptr && m_poEngine->GetOwner() == this) m_poEngine->SetOwner(nullptr);
  // The engine's owner is cleared only if it is still this component, so an engine since given to
  // another car keeps its new owner.
  m_poEngine = nullptr;
  if (m_poTurbine != nullptr) m_poTurbine->SetOwner(nullptr);
  m_poTurbine = nullptr;
  for (VEK_CarWheelsSoundManager*& wheels : m_poWheels) {
    if (wheels != nullptr) wheels->SetOwner(nullptr);
    wheels = nullptr;
  }
  if (m_poCollision != nullptr) m_poCollision->SetOwner(nullptr);
  m_poCollision = nullptr;
  if (m_poDamage != nullptr) m_poDamage->SetOwner(nullptr);
  m_poDamage = nullptr;
  // Obtained from the manager, so it is forgotten here and not deleted.
  m_pEnvironment = nullptr;
  m_pManager = nullptr;
  delete m_soundInput;
  m_soundInput = nullptr;
  // The voice was constructed with a pointer to the voice input, so it is deleted before that
  // input. With all pointers cleared, a second Release finds nothing to do; LoadScripts would have
  // to run again to restore the manager and the inputs.
  delete m_pCodriverVoice;
  m_pCodriverVoice = nullptr;
  delete m_pCodriverVoiceInput;
  m_pCodriverVoiceInput = nullptr;
}

// ---- reflection ---------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_SoundComponent::SAttenuators::GetMetadata() {
  using A = SAttenuators;
  return DescribeClass<A, kCount>({"CZL_SoundComponent::SAttenuators"}, [](ClassProperties& p) {
    // The order of both lists is the memory layout, because the offsets below are computed from
    // the indices and not with offsetof. Reordering the record's members means reordering these
    // lists; the script table is unaffected.
    const char* const views[4] = {"Cockpit", "BackNear", "BackFar", "Bonnet"};
    const char* const kinds[8] = {"Engine", "Backfire", "Exhaust", "Wheels", "Collision", "Turbine", "Antilag", "AI"};
    const char* const tv[8] = {"fTVEngineAttenuator",  "fTVBackfireAttenuator", "fTVExhaustAttenuator",
                               "fTVWheelsAttenuator",  "fTVTurbineAttenuator",  "fTVAntilagAttenuator",
                               "fTVAttenuator",        "fTVCollisionAttenuator"};
    const char* const sides[8] = {"fInternalBrakeAttenuator",        "fExternalBrakeAttenuator",
                                  "fInternalTransmissionAttenuator", "fExternalTransmissionAttenuator",
                                  "fInternalGearShiftAttenuator",    "fExternalGearShiftAttenuator",
                                  "fInternalPopOffAttenuator",       "fExternalPopOffAttenuator"};
    // The names live as long as the class: the registry keeps them.
    static char names[4][8][40];
    for (int v = 0; v < 4; ++v) {
      for (int k = 0; k < 8; ++k) {
        std::snprintf(names[v][k], sizeof names[v][k], "f%s%sAttenuator", views[v], kinds[k]);
        // Eight floats per view: BackFar is view 2 and Wheels kind 3, so fBackFarWheelsAttenuator
        // is float 19, at byte 76 where a float has four bytes.
        p.Add<GReal>(names[v][k], sizeof(float) * static_cast<size_t>(8 * v + k), sizeof(float));
      }
    }
    // The TV record follows the four views as floats 32 to 39, and the internal and external pairs
    // follow it as 40 to 47.
    for (int k = 0; k < 8; ++k) p.Add<GReal>(tv[k], sizeof(float) * static_cast<size_t>(32 + k), sizeof(float));
    for (int k = 0; k < 8; ++k) p.Add<GReal>(sides[k], sizeof(float) * static_cast<size_t>(40 + k), sizeof(float));
  });
}

KIV::Metadata::Class* CZL_SoundComponent::GetMetadata() {
  using C = CZL_SoundComponent;
  // Marked as not creatable through its description. Of the sounds held, only the engine is
  // described; the others and the inputs are left out.
  return DescribeClass<C, 21, kNotCreatable>({"CZL_SoundComponent"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bInit", offsetof(C, m_bInit), sizeof(bool));
    p.Add<GInt>("m_iWheelsNumber", offsetof(C, m_iWheelsNumber), sizeof(int));
    p.Add<VEK_CarEngineSound*>("m_poEngine", offsetof(C, m_poEngine), sizeof(VEK_CarEngineSound*));
    p.Add<GBool>("m_bIsHighlighted", offsetof(C, m_bIsHighlighted), sizeof(bool));
    p.Add<GBool>("m_bWasHighlighted", offsetof(C, m_bWasHighlighted), sizeof(bool));
    p.Add<GInt>("m_iView", offsetof(C, m_iView), sizeof(int));
    p.Add<GBool>("m_isInsideView", offsetof(C, m_isInsideView), sizeof(bool));
    p.Add<GInt>("m_iViewOld", offsetof(C, m_iViewOld), sizeof(int));
    p.Add<GBool>("m_bExternalTVMode", offsetof(C, m_bExternalTVMode), sizeof(bool));
    p.Add<SAttenuators>("m_sAttenuators", offsetof(C, m_sAttenuators), sizeof(SAttenuators));
    p.Add<GInt>("m_SoundCameraMode", offsetof(C, m_SoundCameraMode), sizeof(int));
    p.Add<GReal>("m_fLimiterAttenuator", offsetof(C, m_fLimiterAttenuator), sizeof(float));
    p.Add<GBool>("m_bCulled", offsetof(C, m_bCulled), sizeof(bool));
  });
}
#pragma GCC diagnostic pop

// The sound component's classes are built before the program's entry.
static const KIV::Metadata::Class* const g_forcedSoundComponentClasses[] = {
    CZL_SoundComponent::SAttenuators::GetMetadata(),
    CZL_SoundComponent::GetMetadata(),
};
