#pragma once
// A started race of scripted riders for the race-element tests, over the riders' play components and the scripted AI.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/RaceElement.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace elementtest {

// A started race of the riders with the fakes installed; elements added by the test are released and
// freed at the end, last first.
class ElementRaceTest : public ::testing::Test {
 protected:
  void TearDown() override { Clear(); }

  void Clear() {
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
      (*it)->Deactivate(nullptr);
      (*it)->Release(m_race.get());
      MemDelete(*it);
    }
    m_elements.clear();
    m_ai.Detach();
    m_play.Detach();
    m_recorder.reset();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
  }

  racetest::TestRace& Make(const std::vector<racetest::Rider>& riders) {
    m_settings = racetest::MakeSettings(riders);
    m_settings->MaxRaceTime = -1.0f;
    m_settings->MaxRaceExtraTime = -1.0f;
    m_race = std::make_unique<racetest::TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    m_play.Attach(*m_race);
    m_ai.Attach(*m_race);
    m_recorder = std::make_unique<racetest::RaceRecorder>(*m_race);
    return *m_race;
  }

  // The element of the configuration, initialised (not set up or activated).
  template <class Element>
  Element& Add(RaceElement::Config& config, RaceElement::Settings* settings) {
    RaceElement* element = config.CreateElement();
    element->Init(&config, settings, m_race.get());
    m_elements.push_back(element);
    return *static_cast<Element*>(element);
  }

  // The race's element "ChequeredFlag", raised.
  void RaiseChequeredFlag() {
    m_chequered.Name = CObjectId("ChequeredFlag");
    KIV::CGrowableArray<RaceElement::Config*> configs;
    configs.PushBack(&m_chequered);
    RaceElementManager& elements = m_race->BareFsm().GetElements();
    elements.CreateElements(configs, m_race.get());
    configs.Free();
    if (auto* flag = dynamic_cast<ChequeredFlag*>(elements.FindElement(CObjectId("ChequeredFlag")))) flag->Raised = true;
  }

  CAbsVehicleData& D(int v) { return *m_race->VehicleData[v]; }
  CAbsVehicleResults& R(int v) { return *m_race->VehicleData[v]->Results; }
  CZL_BaseVehicle& V(int v) { return *m_race->VehicleData[v]->Vehicle; }

  // The vehicle's lap ends with its lap counter at counter after a lap of lapTime seconds.
  void Pass(int v, int counter, float lapTime) {
    R(v).fLapTime = lapTime;
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(V(v))) play->SetLaps(counter, std::max(counter, play->GetHighestLap()));
    m_race->OnVehicleEvent(m_race->VehicleData[v], CAbsRace::kVehicleLapCompleted,
                           reinterpret_cast<const void*>(static_cast<std::intptr_t>(counter)));
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::TestRace> m_race;
  std::unique_ptr<racetest::RaceRecorder> m_recorder;
  RacePlay m_play;
  RaceAI m_ai;
  ChequeredFlag::Config m_chequered;
  std::vector<RaceElement*> m_elements;
};

}  // namespace elementtest
