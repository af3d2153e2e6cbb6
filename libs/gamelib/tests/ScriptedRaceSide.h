#pragma once
// Race set-ups for tests and benchmarks: race configurations assembled in memory or read from the game
// folder, and the lap session of the race settings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace racetest {

// The race settings' lap session record ("RaceSession"), owned by the settings.
inline void AddLapSession(CAbsRaceSettings& settings, int laps) {
  auto* session = MemNew<LapSessionRaceElement::Settings>();
  session->Id = CObjectId("RaceSession");
  session->Laps = laps;
  settings.AddRaceElement(session);
}

// Race configurations assembled in memory, held by the configuration manager while this lives.
class HeldRaceConfigs {
 public:
  HeldRaceConfigs() {
    m_set = MemNew<RaceConfSet>();
    RaceConfigManager::GetInstance()->Adopt(m_set);
  }
  ~HeldRaceConfigs() {
    RaceConfigManager::GetInstance()->Adopt(nullptr);
    RaceConfSet::Destroy(m_set);
  }
  HeldRaceConfigs(const HeldRaceConfigs&) = delete;
  HeldRaceConfigs& operator=(const HeldRaceConfigs&) = delete;

  // A configuration of the mode, without states or elements.
  RaceConfig& Add(const CObjectId& mode) {
    m_set->Configs.PushBack(RaceConfig());
    RaceConfig& config = m_set->Configs.Back();
    config.Mode = mode;
    return config;
  }
  // A state configuration of the class (a RaceState::Config) appended to the configuration.
  template <class StateConfig = RaceState::Config>
  static StateConfig* AddState(RaceConfig& config, const char* name, EOldRaceState old) {
    auto* state = MemNew<StateConfig>();
    state->Name = CObjectId(name);
    state->m_oldState = old;
    config.FSM.State.PushBack(state);
    return state;
  }
  template <class ElementConfig>
  static ElementConfig* AddElement(RaceConfig& config, const char* name) {
    auto* element = MemNew<ElementConfig>();
    element->Name = CObjectId(name);
    config.FSM.Element.PushBack(element);
    return element;
  }
  // Frees the configuration's state records (with their elements), or its global element records,
  // and empties the list, so that a test can build them again.
  static void ClearStates(RaceConfig& config) {
    for (RaceState::Config* state : config.FSM.State) {
      if (state == nullptr) continue;
      for (RaceElement::Config* element : state->Element) MemDelete(element);
      state->Element.Clear();
      MemDelete(state);
    }
    config.FSM.State.Clear();
  }
  static void ClearElements(RaceConfig& config) {
    for (RaceElement::Config* element : config.FSM.Element) MemDelete(element);
    config.FSM.Element.Clear();
  }

 private:
  RaceConfSet* m_set = nullptr;
};

// The game folder's race configurations, held by the configuration manager while this lives.
class LoadedRaceConfigs {
 public:
  LoadedRaceConfigs() { m_loaded = RaceConfigManager::GetInstance()->Load(RaceConfigManager::kFileName); }
  ~LoadedRaceConfigs() {
    RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
    RaceConfigManager::GetInstance()->Adopt(nullptr);
  }
  LoadedRaceConfigs(const LoadedRaceConfigs&) = delete;
  LoadedRaceConfigs& operator=(const LoadedRaceConfigs&) = delete;
  bool IsLoaded() const { return m_loaded; }

 private:
  bool m_loaded = false;
};

}  // namespace racetest
