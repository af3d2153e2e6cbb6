// Fuzz target of the two highlight detector files: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text. Bit 0 of the first byte picks
// the file: the riders' detector configurations, read by a detector play element whose detectors are
// polled and reset, or the race-event records, read by the highlights race element whose detectors
// hear one vehicle event and one race event. Everything is freed.
#include <cstdint>

#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

namespace {

void RunPlayElement() {
  HighlightsDetector::Params params;
  params.ConfigFileName = "Fuzz.xml";
  auto* element = static_cast<HighlightsDetector*>(params.CreateElement());
  element->Init(nullptr, nullptr, nullptr, nullptr, &params);
  for (HighlightEventDetector* detector : element->GetDetectors()) {
    detector->Update(0.02f, nullptr, 0);
    detector->ComputeScore();
  }
  element->Reset();
  MemDelete(element);
}

void RunRaceElement() {
  racetest::TestRace race;
  race.RaceTime = 10.0f;
  HighlightsDetectorRaceElement::Config config;
  config.ConfigFileName = "Fuzz.xml";
  RaceElement* element = config.CreateElement();
  element->Init(&config, nullptr, &race);
  element->Setup(&race);
  auto* highlights = static_cast<HighlightsDetectorRaceElement*>(element);
  for (HighlightBaseEventDetector* detector : highlights->GetDetectors()) {
    const char* path = detector->GetConfiguration()->EventName.c_str();
    CAbsRace::VehicleEventParams vehicle(0);
    EventRegistry::GetInstance()->RaiseEvent(path, CAbsRace::VehicleEventParams::GetMetadata(), &vehicle);
    CAbsRace::RaceEventParams raceEvent;
    EventRegistry::GetInstance()->RaiseEvent(path, CAbsRace::RaceEventParams::GetMetadata(), &raceEvent);
    detector->ComputeScore(0);
  }
  element->Release(&race);
  MemDelete(element);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if ((data[0] & 1u) != 0) {
      RunRaceElement();
    } else {
      RunPlayElement();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
