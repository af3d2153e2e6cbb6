/*
 * Slows the physics simulation to a lowest speed, holds it there and brings it back by scaling the
 * simulation's time. Activate saves the current time scale, FrameUpdate derives a new one from the
 * time elapsed since then, and Deactivate puts the saved one back, so Activate has to come first.
 */
#include "gamelib/elements/SlowDownRaceElement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "challenges/PhysicsSimulation.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// A ramp no longer than this is skipped, which keeps FrameUpdate from dividing by zero.
constexpr float kSlowDownShortest = 1e-9f;

// Bends a linear ramp between 0 and 1: exponent 2 turns 0.5 into 0.25, and exponent 1 needs no pow
// call.
float SlowDownCurve(float base, float exponent) { return exponent == 1.0f ? base : std::pow(base, exponent); }

}  // namespace

const KIV::uint64& SlowDownRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SlowDownRaceElementConfig");
  return s_id;
}
const KIV::uint64& SlowDownRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* SlowDownRaceElement::Config::CreateElement() const { return MemNew<SlowDownRaceElement>(); }

void SlowDownRaceElement::Activate(void*) {
  m_fElapsed = 0.0f;
  m_iPhase = kPhaseNone;
  // Cleared before the early return, so without a race the later calls find null and leave the
  // time scale alone.
  m_pSimulation = nullptr;
  if (m_pRace == nullptr) return;
  // The music and the ambience are chosen again at once.
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) {
    sound->EnableGameSounds(false);
    sound->Update(0.0f, true);
  }
  m_pRace->StopRumble = true;
  m_pRace->StopAllRumble();
  CZL_BaseVehicleManager* manager = m_pRace->GetVehicleManager();
  m_pSimulation = manager != nullptr ? manager->GetPhysicsSimulation() : nullptr;
  if (m_pSimulation != nullptr) m_fSavedTimeScale = m_pSimulation->GetTimeScale();
}

void SlowDownRaceElement::FrameUpdate(float frameTime) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr) return;
  m_fElapsed += frameTime;
  const float e = m_fElapsed;
  const float first = config->FirstDuration, still = config->StillDuration, second = config->SecondDuration;
  float factor = 1.0f;
  // With durations 2, 1 and 4 and exponents of 1, the factor is 0.75 at 0.5 s, 0 from 2 s up to 3
  // s, 0.25 at 4 s and 1 from 7 s on.
  if (first > e && first > kSlowDownShortest) {
    factor = SlowDownCurve(std::max(1.0f - e / first, 0.0f), config->FirstExponent);
    if (m_iPhase == kPhaseNone) {
      m_iPhase = kPhaseSlowing;
      Notify(kPhaseSlowing, 0);
    }
  } else if (e < first + still) {
    factor = 0.0f;
    // Each stage is announced once, and only when the stage before it was entered.
    if (m_iPhase == kPhaseSlowing) {
      m_iPhase = kPhaseStill;
      Notify(kPhaseStill, 0);
    }
  } else if (first + still + second > e && second > kSlowDownShortest) {
    factor = SlowDownCurve(std::max((e - first - still) / second, 0.0f), config->SecondExponent);
    if (m_iPhase == kPhaseStill) {
      m_iPhase = kPhaseReturning;
      Notify(kPhaseReturning, 0);
    }
  }
  if (m_pSimulation != nullptr) {
    const float min = config->MinRaceSpeed;
    // Maps factor 0 to MinRaceSpeed and factor 1 to full speed, relative to the saved scale: with
    // a minimum of 0.2, factor 0.75 gives 0.8 * 0.75 + 0.2 = 0.8.
    m_pSimulation->SetTimeScale(m_fSavedTimeScale * ((1.0f - min) * factor + min));
  }
}

int SlowDownRaceElement::Deactivate(void*) {
  Notify(kPhaseEnded, 0);
  // Restores the saved value itself, so stopping midway leaves no slowdown behind.
  if (m_pSimulation != nullptr) m_pSimulation->SetTimeScale(m_fSavedTimeScale);
  m_pSimulation = nullptr;
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SlowDownRaceElement::Config::GetMetadata() {
  using C = SlowDownRaceElement::Config;
  return DescribeClass<C, 6>({"SlowDownraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("FirstDuration", offsetof(C, FirstDuration), sizeof(GReal));
                               p.Add<GReal>("StillDuration", offsetof(C, StillDuration), sizeof(GReal));
                               p.Add<GReal>("SecondDuration", offsetof(C, SecondDuration), sizeof(GReal));
                               p.Add<GReal>("MinRaceSpeed", offsetof(C, MinRaceSpeed), sizeof(GReal));
                               p.Add<GReal>("FirstExponent", offsetof(C, FirstExponent), sizeof(GReal));
                               p.Add<GReal>("SecondExponent", offsetof(C, SecondExponent), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop
