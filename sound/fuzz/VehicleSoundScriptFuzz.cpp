// Fuzz target: the vehicle sounds' readers, each given any bytes. The first byte picks the reader:
//   0  a car script "Fuzz.txt" read by a sound component (its engine script may name any file,
//      itself included), then its inputs and view handed on for a few frames
//   1  an engine script "Fuzz.eng", then driven through a few frames and cloned
//   2  the default vehicle configuration as the binary image of "Fuzz.xml", then used by the
//      engine pool for an engine script that is not there
//   3  the rpm oscillator's file as the binary image of "sfx\\RPMOscillator.xml", then the
//      oscillator's curves built and computed over speeds, bands and revolutions
//   4  a turbine script "Fuzz.tur", then driven through a few frames, culled and cloned
//   5  a wheel script "Fuzz.whl" over a catalogue of two groups, then both passes driven, reset and
//      cloned
//   6  a collision script "Fuzz.col", then collisions processed past the warm-up
//   7  a damage script "Fuzz.dmg", then processed at a few intensities and cloned
// The audio manager runs without an engine device, so no sound library binds.
#include <cstdint>

#include "genericlib/fuzz/FuzzSupport.h"
#include "sound/game/RPMOscillator.h"
#include "sound/game/SoundInput.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/TurbineSound.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VEK_CarWheelsSoundManager.h"
#include "sound/game/VEK_DamagaSound.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void DriveEngine(VEK_CarEngineSound& engine) {
  const float rpms[] = {0.0f, 800.0f, 6000.0f, 1e9f, -5.0f};
  for (float rpm : rpms) {
    engine.SetRPM(rpm);
    engine.SetThrottle(0.5f);
    engine.SetClutch(0.0f);
    engine.SetGearSpeedLow(rpm * 0.001f);
    engine.SetGearSpeedHigh(rpm * 0.002f);
    engine.SetGear(static_cast<int>(rpm) % 7 - 1, static_cast<int>(rpm) % 3, rpm > 1000.0f);
    engine.SetTorque(rpm * 0.01f);
    engine.SetWindInput(0.5f);
    engine.SetSnappedPistonLevel(0.5f);
    engine.SetAntilagLevel(rpm > 1000.0f ? 0.5f : 0.0f);
    engine.TriggerPops();
    engine.SetAttenuationMode(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
    engine.SetDistancesForView(rpm > 1000.0f);
    engine.Update({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.2f, 16, rpm < 0.0f);
  }
  engine.SetCulled(true);
  engine.SetCulled(false);
}

void FuzzCarScript() {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  if (component != nullptr) {
    component->SetCarScriptFile("Fuzz.txt");
    component->ReadScripts(true);
    const float limits[4] = {9000.0f, 1000.0f, 60.0f, -10.0f};
    component->GetInput()->SetEngineLimits(limits);
    component->InitEngineLimits();
    for (int view = -1; view <= 11; view += 3) {
      component->GetInput()->SetView(view);
      component->m_bIsHighlighted = view > 4;
      component->Update(0.016f, false);
    }
  }
  sound->ReleaseVehicleSounds();
}

void FuzzEngineScript() {
  VEK_CarEngineSound engine("Engine");
  if (!engine.ReadScript("Fuzz.eng", true) && engine.GetWaveFormCount() == 0) return;
  DriveEngine(engine);
  VEK_CarEngineSound* clone = engine.Clone();
  DriveEngine(*clone);
  delete clone;
}

void FuzzDefaultConfig() {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  if (!sound->LoadDefaultVehicleConfig("Fuzz.xml")) return;
  sound->CreateSoundComponent(2);
  sound->GetEngineSound("Missing.eng", true);
  sound->ReleaseVehicleSounds();
}

void FuzzOscillator() {
  RPMOscillator oscillator;
  const float ranges[][2] = {{1000.0f, 11000.0f}, {500.0f, 500.0f}, {9000.0f, 1000.0f}};
  for (const auto& range : ranges) {
    oscillator.BuildCurves(range[0], range[1]);
    for (float speed : {0.0f, 4.0f, 15.0f, 25.0f, -3.0f, 1e30f}) {
      for (float rpm : {0.0f, 3000.0f, 6000.0f, 9000.0f, 1e30f}) oscillator.Compute(0.016f, rpm, speed, 10.0f, 20.0f);
      oscillator.Compute(0.016f, 6000.0f, speed, 0.0f, 0.0f);
    }
  }
}

void DriveTurbine(TurbineSound& turbine) {
  const float boosts[] = {0.0f, 0.5f, 1.0f, -1.0f, 1e30f};
  for (float boost : boosts) {
    turbine.SetInput(boost, boost * 0.5f, boost > 0.4f);
    turbine.SetAttenuators(0.5f, 0.5f);
    turbine.SetDistancesForView(boost > 0.7f);
    turbine.Update({boost * 100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 16);
  }
  turbine.SetCulled(false);
  turbine.SetCulled(true);
  turbine.Stop();
}

void FuzzTurbineScript() {
  TurbineSound turbine("Turbine");
  turbine.ReadScript("Fuzz.tur");
  DriveTurbine(turbine);
  TurbineSound* clone = turbine.Clone();
  DriveTurbine(*clone);
  delete clone;
}

void DriveWheels(VEK_CarWheelsSoundManager& wheels, CZL_SoundComponent* owner) {
  wheels.SetOwner(owner);
  const CollisionLib::MaterialGroup* group =
      CollisionLib::MaterialsCatalog::GetInstance()->FindGroup(CObjectId("WHEELS_DIRT"));
  for (int mode = 0; mode < 4; ++mode) {
    wheels.SetMode(mode);
    if (owner != nullptr) owner->m_bIsHighlighted = mode % 2 == 0;
    for (KIV::uint32 i = 0; i < 5; ++i) {
      SoundWheelStatus status;
      if (group != nullptr && i != 1) {
        status.groupId = group->id;
        status.groupIndex = static_cast<KIV::int32>(group->index);
        status.groupMask = group->bit;
      }
      status.input = 0.3f * static_cast<float>(i);
      status.distanceFromLand = i == 2 ? 1.0f : 0.0f;
      status.wetPercentage = 0.25f * static_cast<float>(mode);
      status.splash = i == 3;
      wheels.SetWheelStatus(i, status);
    }
    for (KIV::uint32 frame = 0; frame < 4; ++frame) wheels.Update({frame * 50.0f, 0.0f, 0.0f}, {}, 400, frame == 3);
  }
  wheels.SetTVMode(true);
  wheels.SetCulled(true);
  wheels.Reset();
  wheels.SetOwner(nullptr);
  if (owner != nullptr) owner->m_bIsHighlighted = false;
}

void FuzzWheelScript() {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* owner = sound->CreateSoundComponent(2);
  VEK_CarWheelsSoundManager wheels("Wheels", 4, true);
  wheels.ReadScript("Fuzz.whl", true);
  DriveWheels(wheels, owner);
  VEK_CarWheelsSoundManager* clone = wheels.Clone();
  DriveWheels(*clone, owner);
  delete clone;
  sound->ReleaseVehicleSounds();
}

void FuzzCollisionScript() {
  VEK_CarCollisionSoundsManager collisions("Collision");
  collisions.ReadScript("Fuzz.col", true);
  for (int frame = 0; frame < 140; ++frame) {
    SoundCollisionRecord hit;
    hit.velocity[0] = static_cast<float>(frame % 7) - 3.0f;
    hit.normal[1] = 1.0f;
    hit.impulse = 50.0f * static_cast<float>(frame % 5);
    hit.groupMask = ~0ull;
    collisions.AddCollision(hit);
    collisions.SetBrokenEvent({frame % 9, frame % 2 == 0}, frame % 3);
    collisions.Process({}, 16);
  }
  VEK_CarCollisionSoundsManager* clone = collisions.Clone();
  clone->SetTVMode(true);
  clone->Suspend(true);
  clone->Reset();
  delete clone;
}

void FuzzDamageScript() {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* owner = sound->CreateSoundComponent(2);
  VEK_DamagaSound damage("Damage", true);
  damage.ReadScript("Fuzz.dmg", true);
  damage.SetOwner(owner);
  if (owner != nullptr) owner->m_bIsHighlighted = true;
  for (float intensity : {-1.0f, 0.0f, 0.5f, 1.0f, 1e30f}) {
    damage.SetIntensity(&intensity);
    damage.SetTVMode(intensity > 0.7f);
    damage.Process({}, {}, 16);
  }
  damage.SetOwner(nullptr);
  delete damage.Clone();
  sound->ReleaseVehicleSounds();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  CZL_AudioManager::InitManager(nullptr, false);
  g_bAudioDisabled = false;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  // Groups for the wheel and collision scripts to name.
  CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  const CollisionLib::Material* dirt = catalog->AddMaterial(CObjectId("DIRT"));
  for (const char* name : {"WHEELS_DIRT", "TerrainMaterials", "MobileObjectMaterials"}) {
    CollisionLib::MaterialGroup* group = catalog->AddGroup(CObjectId(name));
    if (group != nullptr && dirt != nullptr) group->members = dirt->bit;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1u << 20)) return 0;
  const int pick = data[0] % 8;
  const char* const names[8] = {"Fuzz.txt", "Fuzz.eng", "Fuzz.bml", "sfx\\RPMOscillator.bml",
                                "Fuzz.tur", "Fuzz.whl", "Fuzz.col", "Fuzz.dmg"};
  if (!fuzzsupport::ServeFromRam(names[pick], data + 1, size - 1)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  switch (pick) {
    case 0: FuzzCarScript(); break;
    case 1: FuzzEngineScript(); break;
    case 2: FuzzDefaultConfig(); break;
    case 3: FuzzOscillator(); break;
    case 4: FuzzTurbineScript(); break;
    case 5: FuzzWheelScript(); break;
    case 6: FuzzCollisionScript(); break;
    default: FuzzDamageScript(); break;
  }
  CZL_SoundManager::DestroyInstance();
  fuzzsupport::ResetFileLayer();
  return 0;
}
