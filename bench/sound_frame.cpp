// The game audio's work per frame in a race: 22 sound components of the sample bike, fed from a
// recorded input sequence (engine revolutions, torque, throttle and positions along the start
// straight, the same for every run), then CZL_SoundManager::Update and CZL_AudioManager::Update on
// the headless audio device, over 3,000 frames. Run once with the followed bike highlighted (the
// sample audio configuration keeps ten vehicles audible) and once without a highlighted vehicle
// (nothing is culled: all 22 audible). Prints the mean and 99th-percentile frame time, their share of
// the 16.7 ms frame, and the ratio of ten audible vehicles to all 22. The engine extras (rpm
// oscillator, transmission and exhaust layers, backfire loop, kit sounds) are timed apart: after each
// frame their steps run once more on every audible engine with that frame's inputs, and their mean
// is given as a share of the frame. The audio device's frame (moving its voices on, which the engine
// does once per frame) is timed apart as well, with the number of live and playing voices.
//
// Run from the build folder after the data build (it reads build/game).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/VEK_TransmissionSound.h"
#include "sound/game/ZL_BackFireSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr int kVehicles = 22;
constexpr int kFrames = 3000;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct RecordedInput {
  float motion[16];
  SoundEngineState engine;
};

// Vehicle v at frame f: riding along x in two rows, revving up and down through the gears.
RecordedInput Recorded(int v, int f) {
  RecordedInput in = {};
  const float t = static_cast<float>(f) / 60.0f;
  const float speed = 10.0f + static_cast<float>(v % 5);
  in.motion[0] = speed * 3.6f;
  in.motion[1] = speed;
  in.motion[4] = static_cast<float>(v / 2) * -6.0f + speed * t;
  in.motion[6] = v % 2 == 0 ? 2.0f : -2.0f;
  in.motion[9] = -1.0f;
  in.motion[11] = 1.0f;
  in.motion[13] = 1.0f;
  const float phase = std::fmod(t * (0.7f + 0.05f * static_cast<float>(v)), 1.0f);
  in.engine.rpm = 1500.0f + 8000.0f * phase;
  in.engine.torque = 40.0f * (1.0f - phase);
  in.engine.throttle = 0.8f;
  in.engine.load = 0.6f;
  in.engine.gear = 1 + static_cast<int>(t) % 5;
  return in;
}

struct Figures {
  double mean = 0.0;
  double p99 = 0.0;
  double extrasMean = 0.0;
  double deviceMean = 0.0;
  size_t voices = 0;
  size_t playing = 0;
  int audible = 0;
};

// The extras' steps of one engine's full update, with its current inputs.
void RunExtras(VEK_CarEngineSound& e) {
  const KIV::GVector3 position = e.GetBackPosition();
  const KIV::GVector3 velocity = e.GetVelocity();
  e.Oscillator().Compute(1.0f / 60.0f, e.GetSoundRPM(), velocity.Length(), 8.0f, 16.0f);
  e.GetRPMVariation(1.0f / 60.0f);
  if (VEK_TransmissionSound* t = e.GetTransmission()) t->Update(16, position, velocity);
  if (VEK_ExhaustSound* x = e.GetExhaust()) x->Update(16, e.GetNormalizedTorque(), position);
  if (CZL_BackFireSound* b = e.GetBackFire()) b->Update(e.GetBackfireInput(), 1.0f / 60.0f, position, velocity);
  e.UpdateWipers(16);
  e.UpdateWindEffect(16);
  e.UpdateGearShiftSounds();
  const bool pop = e.UpdatePops(16);
  e.UpdateAntilag(16, pop);
  e.UpdateSnappedPiston();
}

Figures Run(const std::vector<RecordedInput>& recorded, bool highlight) {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  const CZL_SoundManager::ScriptBinding binding = {CObjectId("MX250"), "Sfx\\Scripts\\Vehicles\\MX250.txt"};
  std::vector<CZL_SoundComponent*> components;
  for (int v = 0; v < kVehicles; ++v) components.push_back(sound->CreateSoundComponent(2));
  sound->SetScriptBindings(&binding, 1);
  sound->PrepareVehicleSounds();
  const std::vector<CObjectId> ids(kVehicles, CObjectId("MX250"));
  sound->SetupVehicleSounds(ids.data(), kVehicles, false, 1);
  const float limits[4] = {11000.0f, 1400.0f, 45.0f, -8.0f};
  for (CZL_SoundComponent* c : components) {
    c->GetInput()->SetEngineLimits(limits);
    c->InitEngineLimits();
    c->GetInput()->SetView(1);
  }
  sound->CreateSoundListeners(1);
  if (highlight) sound->SetHighlightSoundComponent(components[0], false);
  sound->m_bVehicleSoundsOn = true;

  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  Figures figures;
  for (int f = 0; f < kFrames; ++f) {
    for (int v = 0; v < kVehicles; ++v) {
      const RecordedInput& in = recorded[static_cast<size_t>(f * kVehicles + v)];
      components[static_cast<size_t>(v)]->GetInput()->SetMotion(in.motion);
      components[static_cast<size_t>(v)]->GetInput()->SetEngineState(in.engine);
    }
    RaceSoundListener::CameraRecord chase;
    chase.viewCode = RaceSoundListener::kViewBackNear;
    chase.targetPosition = {recorded[static_cast<size_t>(f * kVehicles)].motion[4], 0.0f, 2.0f};
    chase.cameraPosition = chase.targetPosition;
    sound->UpdateListener(0, chase);
    const auto start = std::chrono::steady_clock::now();
    sound->Update(1.0f / 60.0f, false);
    audio->Update(16);
    const auto end = std::chrono::steady_clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    const auto extrasStart = std::chrono::steady_clock::now();
    for (CZL_SoundComponent* c : components) {
      if (!c->m_bCulled && c->GetEngine() != nullptr) RunExtras(*c->GetEngine());
    }
    figures.extrasMean += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - extrasStart).count();
    if (KIV::CAudioDevice* device = KIV::CAudioDevice::GetInstance()) {
      const auto deviceStart = std::chrono::steady_clock::now();
      device->AdvanceFrame(16.0);
      figures.deviceMean +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - deviceStart).count();
    }
  }
  for (const CZL_SoundComponent* c : components) figures.audible += c->m_bCulled ? 0 : 1;
  if (const KIV::CAudioDevice* device = KIV::CAudioDevice::GetInstance()) {
    figures.voices = device->GetVoices().size();
    for (const KIV::ISound* voice : device->GetVoices()) figures.playing += voice->GetState() == KIV::ISound::kPlaying ? 1 : 0;
  }
  sound->ReleaseVehicleSounds();

  double total = 0.0;
  for (double ms : frameMs) total += ms;
  figures.mean = total / static_cast<double>(frameMs.size());
  figures.extrasMean /= static_cast<double>(frameMs.size());
  figures.deviceMean /= static_cast<double>(frameMs.size());
  std::sort(frameMs.begin(), frameMs.end());
  figures.p99 = frameMs[static_cast<size_t>(0.99 * static_cast<double>(frameMs.size() - 1))];
  return figures;
}

void Print(const char* label, const Figures& f) {
  std::printf("%s: %d vehicles audible\n", label, f.audible);
  std::printf("  %-46s %10.4f ms\n", "mean frame time", f.mean);
  std::printf("  %-46s %10.4f ms\n", "99th-percentile frame time", f.p99);
  std::printf("  %-46s %10.5f  (mean / 16.7 ms)\n", "mean to the frame budget", f.mean / kFrameBudgetMs);
  std::printf("  %-46s %10.5f  (p99 / 16.7 ms)\n", "p99 to the frame budget", f.p99 / kFrameBudgetMs);
  std::printf("  %-46s %10.4f ms\n", "engine extras, mean (timed apart)", f.extrasMean);
  std::printf("  %-46s %10.5f  (extras / mean frame)\n", "engine extras' share of the frame", f.mean > 0.0 ? f.extrasMean / f.mean : 0.0);
  std::printf("  %-46s %10.4f ms  (%zu voices, %zu playing at the end)\n", "audio device frame, mean (timed apart)",
              f.deviceMean, f.voices, f.playing);
  std::printf("  %-46s %10.5f  (device frame / mean frame)\n", "audio device frame's share of the frame",
              f.mean > 0.0 ? f.deviceMean / f.mean : 0.0);
}

}  // namespace

int main() {
  std::filesystem::current_path(ZEPH_GAME_DIR);
  if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) {
    std::fprintf(stderr, "sound_frame: the game folder did not load\n");
    return 1;
  }
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  KIV::CEngine engine;
  KIV::SEngineParams params;
  params.m_uWidth = 640;
  params.m_uHeight = 480;
  params.m_szProductName = "ZEPH";
  KIV::SAudioParams audioParams;
  std::strcpy(audioParams.m_szGlobalSettingsFile, "Sfx\\Global.xgs");
  if (engine.Initialize(params) != 1 || engine.InitAudioDevice(audioParams) != 1 ||
      !CZL_AudioManager::InitManager(&engine, false)) {
    std::fprintf(stderr, "sound_frame: no audio device\n");
    return 1;
  }
  std::vector<RecordedInput> recorded;
  recorded.reserve(static_cast<size_t>(kFrames * kVehicles));
  for (int f = 0; f < kFrames; ++f) {
    for (int v = 0; v < kVehicles; ++v) recorded.push_back(Recorded(v, f));
  }
  const Figures ten = Run(recorded, true);
  const Figures all = Run(recorded, false);
  Print("followed bike highlighted", ten);
  Print("no highlighted vehicle", all);
  std::printf("%-48s %10.5f  (mean, %d audible / %d audible)\n", "ten audible to all audible",
              all.mean > 0.0 ? ten.mean / all.mean : 0.0, ten.audible, all.audible);
  CZL_SoundManager::DestroyInstance();
  CZL_AudioManager::DestroyInstance();
  SetSoundDevice(nullptr);
  engine.Terminate();
  return 0;
}
