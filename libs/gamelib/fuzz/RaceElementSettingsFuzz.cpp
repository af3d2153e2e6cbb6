// Fuzz target of the race settings' element records (sessions, starting orders): any bytes, served
// as a race settings document's binary image or (bit 3 of the first byte) its XML text, after a count
// and that many line-pass bytes. Bits 0-1 of the first byte choose the session kind, bit 2 the
// ranking. The race is built from the settings on a
// configuration with that session and ranking, a starting grid of four markers, a result generator,
// the session behaviours and a rolling start; it runs 200 steps in which riders pass the line as the
// remaining bytes say, and ends.
#include <algorithm>
#include <cstdint>

#include "gamedata/events/Opponents.h"
#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/RollingStartingGridRaceElement.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

class SteadyTimes : public IResultGenerator {
 public:
  void GenerateTimes(float, const CObjectId&, float out[3]) override { out[0] = out[1] = out[2] = 20.0f; }
};

void AddElements(RaceConfig& config, uint8_t choice) {
  using Held = racetest::HeldRaceConfigs;
  Held::AddState(config, "Game", ERaceState_RaceStarted);
  switch (choice & 3) {
    case 0:
      Held::AddElement<LapSessionRaceElement::Config>(config, "RaceSession");
      break;
    case 1:
      Held::AddElement<TimedSessionRaceElement::Config>(config, "RaceSession")->AllowPlayerToFinishLap = (choice & 16) != 0;
      break;
    default:
      Held::AddElement<MotoXSessionRaceElement::Config>(config, "RaceSession");
      break;
  }
  if ((choice & 4) != 0) {
    Held::AddElement<BestLapRankingRaceElement::Config>(config, "Ranking");
  } else {
    Held::AddElement<RaceTimeRankingRaceElement::Config>(config, "Ranking");
  }
  Held::AddElement<StartingGridRaceElement::Config>(config, "StartingGrid");
  auto* generator = Held::AddElement<ResultGenerator::Config>(config, "ResultGenerator");
  generator->SimulateSessionEndResults = true;
  generator->GenerateAITimesOnEndLap = (choice & 32) != 0;
  Held::AddElement<RaceSessionBehaviour::Config>(config, "SessionBehaviour");
  Held::AddElement<WeekendSessionBehaviour::Config>(config, "WeekendSessionBehaviour");
  Held::AddElement<RollingStartingGridRaceElement::Config>(config, "RollingStart");
}

void RunRace(CAbsRaceSettings& settings, uint8_t choice, const uint8_t* passes, size_t count) {
  racetest::HeldRaceConfigs configs;
  settings.GameMode = CObjectId("FuzzRace");
  AddElements(configs.Add(settings.GameMode), choice);
  Markers markers;
  markers.Section.PushBack(MarkerSection());
  markers.Section.Back().ID = CObjectId("StartingGrid");
  for (int i = 0; i < 4; ++i) {
    Marker marker;
    marker.Position = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
    markers.Section.Back().Point.PushBack(marker);
  }
  elementtest::RacePlay play;
  elementtest::RaceAI ai;
  SteadyTimes times;
  {
    racetest::TestRace race;
    race.m_pMarkers = &markers;
    if (race.Init(&settings, nullptr)) {
      play.Attach(race);
      ai.Attach(race);
      elementtest::RacePlay::SetMainLength(race, 1000.0f);
      if (auto* generator = dynamic_cast<ResultGenerator*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("ResultGenerator")))) {
        generator->SetGenerator(&times);
      }
      race.Start("TRK_Fuzz", true);
      race.ResetStateMachine();
      race.StartRace();
      EventRegistry::GetInstance()->RaiseEvent("Race/LoadStartingGrid", nullptr, nullptr);
      RaceElement::StepInfo step;
      step.fDeltaTime = 5.0f;
      step.pRace = &race;
      for (int s = 0; s < 200; ++s) {
        race.RaceTime += step.fDeltaTime;
        race.GetRaceFsm()->Update(&step);
        const uint8_t pass = count > 0 ? passes[static_cast<size_t>(s) % count] : 0;
        const int rider = pass % (race.GetParticipantCount() > 0 ? race.GetParticipantCount() : 1);
        CAbsVehicleData* data = race.GetVehicleData(rider);
        if ((pass & 0x80) != 0 && data != nullptr && data->Vehicle != nullptr && rider < play.Count()) {
          const int lap = play.Lap(rider) + 1;
          play[rider].SetLaps(lap, lap);
          race.OnVehicleEvent(data, CAbsRace::kVehicleLapCompleted, reinterpret_cast<const void*>(static_cast<intptr_t>(lap)));
        }
        SessionRaceElement* session = race.GetSessionElement();
        if ((pass & 0x40) != 0 && session != nullptr) session->SkipTime(30.0f);
      }
      race.EndRaceNow(false);
      ai.Detach();
      play.Detach();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 8) != 0;
  // Byte 1 counts the line-pass bytes that follow (at most 32), the document comes after them.
  const size_t passCount = std::min<size_t>(data[1] % 33, size - 2);
  const uint8_t* passes = data + 2;
  const uint8_t* document = passes + passCount;
  const size_t length = size - 2 - passCount;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", document, length)) {
    XmlMetadataReader reader;
    const KIV::Metadata::Class* cls = CAbsRaceSettings::GetMetadata();
    if (auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("Fuzz.xml", nullptr, cls))) {
      RunRace(*settings, data[0], passes, passCount);
      cls->GetInstancer()->Destroy(settings);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
