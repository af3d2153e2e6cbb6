/*
 * Turns a file of detector records into live detectors and passes on the highlights they report.
 * Init loads the records once and creates and subscribes the detectors, Setup points them at the
 * current race, and AddHighlight is their way back into the play manager. The element owns both
 * the record set and the detectors, and keeps them from one race setup to the next.
 */
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"

namespace {
const KIV::LogContext& HighlightsElementLog() {
  static const KIV::LogContext log("/GAME/RACE/HIGHLIGHTS");
  return log;
}
}  // namespace

// The array holds bare pointers, so the records have to be deleted one by one before its storage
// is released.
HighlightsDetectorConfiguration::~HighlightsDetectorConfiguration() {
  for (HighlightBaseEventDetector::Params* p : DetectorsConfig) MemDelete(p);
  DetectorsConfig.Free();
}

const KIV::uint64& HighlightsDetectorRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("HighlightsDetectorRaceElementConfig");
  return s_id;
}

RaceElement* HighlightsDetectorRaceElement::Config::CreateElement() const {
  return MemNew<HighlightsDetectorRaceElement>();
}

HighlightsDetectorRaceElement::~HighlightsDetectorRaceElement() {
  MemDelete(m_pConfigurationSet);
  m_pConfigurationSet = nullptr;
  for (HighlightBaseEventDetector* d : m_Detectors) MemDelete(d);
  m_Detectors.Free();
}

// The returned descriptions are dropped; the calls matter because they create them. A new record
// class needs its own call here before a file can name it.
void HighlightsDetectorRaceElement::DescribeConfigurationClasses() {
  HighlightsDetectorConfiguration::GetMetadata();
  HighlightRaceEventDetector::Params::GetMetadata();
  HighlightVehicleEventDetector::Params::GetMetadata();
}

// The caller owns the returned set. A null or empty name gives null without a log entry, while a
// file that fails to read is logged.
HighlightsDetectorConfiguration* HighlightsDetectorRaceElement::LoadConfiguration(const char* fileName) {
  if (fileName == nullptr || fileName[0] == 0) return nullptr;
  DescribeConfigurationClasses();
  XmlMetadataReader reader;
  auto* set = static_cast<HighlightsDetectorConfiguration*>(
      reader.ReadFile(fileName, nullptr, HighlightsDetectorConfiguration::GetMetadata()));
  if (set == nullptr) HighlightsElementLog().Error("the highlight event detectors \"%s\" cannot be read", fileName);
  return set;
}

void HighlightsDetectorRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  // A loaded set is kept, so a second Init neither subscribes the detectors twice nor looks at a
  // changed file name. After a failed load the set is still null and the next Init tries again.
  if (m_pConfigurationSet == nullptr) {
    const auto* own = config != nullptr && config->GetClassID() == Config::StaticClassID() ? static_cast<const Config*>(config)
                                                                                          : nullptr;
    m_pConfigurationSet = own != nullptr ? LoadConfiguration(own->ConfigFileName.c_str()) : nullptr;
    if (m_pConfigurationSet != nullptr) {
      m_Detectors.Reserve(m_pConfigurationSet->DetectorsConfig.Count());
      for (const HighlightBaseEventDetector::Params* p : m_pConfigurationSet->DetectorsConfig) {
        HighlightBaseEventDetector* detector = p != nullptr ? p->CreateDetector() : nullptr;
        // Skipped records leave no gap, so a detector's position may be lower than that of its
        // record: with records A, null, B, the detector of B is at 1.
        if (detector == nullptr) continue;  // the base record makes none
        // The owner is set before subscribing, so that a detector has somewhere to report to when
        // its first event comes.
        detector->SetOwner(this);
        detector->Subscribe();
        m_Detectors.PushBack(detector);
      }
    }
  }
  RaceElement::Init(config, settings, race);
}

void HighlightsDetectorRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  // The detectors outlive a single setup, so each one must be given the new race, or it would keep
  // the previous pointer.
  for (HighlightBaseEventDetector* d : m_Detectors) d->SetRace(race);
}

void HighlightsDetectorRaceElement::AddHighlight(const HighlightEvent& event) {
  CAbsRace* race = m_pRace;
  // Without a race the event is dropped silently, as it is in a replay.
  if (race == nullptr || race->Replay) return;
  CZL_PlayManager* play = CZL_PlayManager::GetCurrent();
  if (play == nullptr || play->GetPlayHighlights()) return;
  play->GetHighlights().AddEvent(event);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* HighlightsDetectorConfiguration::GetMetadata() {
  using S = HighlightsDetectorConfiguration;
  return DescribeClass<S, 1>({"HighlightsDetectorConfiguration"}, [](ClassProperties& p) {
    // Marked as owned to match the destructor, which deletes the records.
    p.AddArray<HighlightBaseEventDetector::Params*>("DetectorsConfig", offsetof(S, DetectorsConfig),
                                                    sizeof(S::DetectorsConfig))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* HighlightsDetectorRaceElement::Config::GetMetadata() {
  using C = HighlightsDetectorRaceElement::Config;
  return DescribeClass<C, 1>(
      {"HightlightsDetectorRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GString>("ConfigFileName", offsetof(C, ConfigFileName), sizeof(GString)); });
}

#pragma GCC diagnostic pop
