// Fuzz target of the weather file, the racing-line markers' sections file and the track deformation
// file: any bytes, served from the RAM drive as a document's binary image or (bit 3 of the first
// byte) as its XML text. The first byte modulo 3 chooses the file; bits 4-5 the weather's advance mode.
// Each file drives its element in a race of three riders on a 1000 m line:
//  - the weather: the category is chosen, the rain curve drawn, 40 steps taken towards the finish;
//  - the sections: the ranges are found on the line and both screens' markers drawn at a few places;
//  - the deformation: its tables are stepped through laps -1 to 9 and 12 minutes of race time.
// Nothing may crash, hang, read out of bounds or leak.
#include <cstdint>
#include <memory>
#include <vector>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/raceelements/WeatherRaceElement.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "net/BitStream.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "vehicle/VehicleServices.h"

namespace {

constexpr int kRiders = 3;

// The leader is rider 0 (nobody moves).
struct TrackFilesRace {
  TrackFilesRace() {
    settings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI}, {elementtest::kHuman, 1}});
    settings->SplitScreenPlayers = 2;
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    settings->Weather = CObjectId("Rain");
    race = std::make_unique<racetest::TestRace>();
    race->Init(settings, nullptr);
    // The AI's ideal speeds: 20 m/s on every sample of the shown spline, halved in the wet.
    ai.Attach(*race);
    for (int v = 0; v < kRiders; ++v) {
      ai[v].currentSpline = SplineHelperRaceElement::Config().SplineId;
      ai[v].profile.assign(1001, 20.0f);
      ai[v].UseProfile(ai[v].currentSpline);
    }
    ai.Params().SpeedReductionWet = 0.5f;
    ai.Params().PlayerBrakeHelp.IdealSpeedMultiplier = 1.0f;
    ai.Params().AIBrakeHelp.IdealSpeedMultiplier = 1.0f;
    elementtest::RacePlay::SetMainLength(*race, 1000.0f);
    playtest::BuildSpline(line, playtest::LinePoints(1001, 1.0f), false, "Line");
    for (int v = 0; v < kRiders; ++v) {
      physics[v] = Vehicle(v).GetPhysicsComponent();
      physics[v]->m_fSpeed = 25.0f;
      play[v] = std::make_unique<CZL_PlayComponent>();
      Vehicle(v).m_poPlayComponent = play[v].get();
      play[v]->SetOwner(&Vehicle(v));
      At(v, 100 + 50 * v);
    }
    session.m_fLengthFromStartToFinishLine = 3000.0f;
    race->SetSessionElement(&session);
    race->SetTerrain(&terrain);
    race->RaceStarted = true;
  }
  ~TrackFilesRace() {
    for (int v = 0; v < kRiders; ++v) {
      Vehicle(v).m_poPlayComponent = nullptr;
    }
    race->SetSessionElement(nullptr);
    race->SetTerrain(nullptr);
    ai.Detach();
    race.reset();
    racetest::DeleteSettings(settings);
  }
  CZL_BaseVehicle& Vehicle(int v) { return *race->VehicleData[v]->Vehicle; }
  void At(int v, int sample) { play[v]->GetFollower().Attach(&line, nullptr, line.Sample[sample].Point); }
  static void Step(RaceElement& element, float dt) {
    RaceElement::StepInfo step;
    step.fDeltaTime = dt;
    element.Update(&step);
  }
  static void Drop(RaceElement* element, CAbsRace* race) {
    element->Deactivate(nullptr);
    element->Release(race);
    MemDelete(element);
  }

  CAbsRaceSettings* settings = nullptr;
  std::unique_ptr<racetest::TestRace> race;
  elementtest::RaceAI ai;
  CZL_SampledSpline line;
  CZL_PhysicsComponent* physics[kRiders] = {};  // the race's
  std::unique_ptr<CZL_PlayComponent> play[kRiders];
  LapSessionRaceElement session;
  CollisionLib::MultiHeighMapTerrain terrain;
};

void RunWeather(TrackFilesRace& r, uint8_t choice) {
  WeatherRaceElement::Config config;
  config.ConfigFileName = "Fuzz.xml";
  config.EvolvingKind = static_cast<WeatherRaceElement::AdvanceMode>((choice >> 4) % 3);
  WeatherSettings settings;
  settings.SessionId = CObjectId("RACE1");
  settings.LapsToEnd = 1;
  auto* element = static_cast<WeatherRaceElement*>(config.CreateElement());
  element->Init(&config, &settings, r.race.get());
  element->Setup(r.race.get());
  element->Activate(nullptr);
  for (int i = 0; i <= 40; ++i) {
    r.play[0]->RealDistanceFromFinishLine = 3000.0f - 75.0f * static_cast<float>(i);
    r.race->RaceTime = static_cast<float>(i);
    TrackFilesRace::Step(*element, 0.5f);
  }
  element->SelectCategory(CObjectId("Clear"), CObjectId("FP"));
  NET::BitStream state;
  element->WriteState(state);
  state.SetPosition(0);
  element->ReadState(state);
  element->OnRestart();
  TrackFilesRace::Step(*element, 0.5f);
  TrackFilesRace::Drop(element, r.race.get());
}

void RunSections(TrackFilesRace& r) {
  SplineHelperRaceElement::Config config;
  SplineHelperRaceElement::Settings settings;
  settings.Active[1].AllTrack = true;
  auto* element = static_cast<SplineHelperRaceElement*>(config.CreateElement());
  element->Init(&config, &settings, r.race.get());
  if (element->ReadSections("Fuzz.xml", &r.line)) {
    element->ResetScreens();
    for (int sample : {0, 280, 640, 999}) {
      r.At(0, sample);
      r.At(2, 1000 - sample);
      TrackFilesRace::Step(*element, 0.04f);
    }
  }
  TrackFilesRace::Drop(element, r.race.get());
}

void RunDeformation(TrackFilesRace& r) {
  EvolvingTrackDeformationRaceElement::Config config;
  XmlMetadataReader reader;
  if (reader.ReadFile("Fuzz.xml", &config, EvolvingTrackDeformationRaceElement::Config::GetMetadata()) == nullptr) return;
  auto* element = static_cast<EvolvingTrackDeformationRaceElement*>(config.CreateElement());
  element->Init(&config, nullptr, r.race.get());
  for (int lap = -1; lap < 10; ++lap) {
    r.play[0]->SetLaps(r.play[0]->GetLap(), lap);
    for (float fromFinish : {1000.0f, 500.0f, 0.0f}) {
      r.play[0]->DistanceFromFinishLine = fromFinish;
      r.race->RaceTime = static_cast<float>(lap + 1) * 66.0f + (1000.0f - fromFinish) * 0.01f;
      TrackFilesRace::Step(*element, 0.5f);
    }
  }
  TrackFilesRace::Drop(element, r.race.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    TrackFilesRace race;
    switch (data[0] % 3) {
      case 0:
        RunWeather(race, data[0]);
        break;
      case 1:
        RunSections(race);
        break;
      default:
        RunDeformation(race);
        break;
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
