// Fuzz target of the challenge race elements. The first byte chooses the record a document is read as
// (bits 0-1: the challenge settings, the checkpoint challenge settings, the challenge element's or the
// checkpoint element's configuration) and whether it is XML text (bit 2) or a binary image; byte 1
// counts the markers that follow (at most 16, nine bytes each: the group they join, then x and z as raw
// floats, NaN and infinities included), the document comes after them. Both elements are made from what
// was read on a race of one human and one AI on a straight 400 m spline, set up, activated and run 40
// steps of 5 s, then released. The description's ghost file name must be terminated (and not empty
// when a ghost is played), the checkpoints must lie on the spline and, when sorted, come in driving
// order, and the description must be gone once the elements are released.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/tests/PlayFieldSupport.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr float kSplineLength = 400.0f;

// The records a document can fill in place (a type key in the document cannot swap the class).
struct Records {
  ChallengeRaceElementSettings challenge;
  CheckpointChallengeSettings checkpoint;
  ChallengeRaceElement::Config challengeConfig;
  CheckpointChallengeElement::Config checkpointConfig;

  void* Object(uint8_t choice) {
    switch (choice & 3) {
      case 0:
        return &challenge;
      case 1:
        return &checkpoint;
      case 2:
        return &challengeConfig;
      default:
        return &checkpointConfig;
    }
  }
  static const KIV::Metadata::Class* Class(uint8_t choice) {
    switch (choice & 3) {
      case 0:
        return ChallengeRaceElementSettings::GetMetadata();
      case 1:
        return CheckpointChallengeSettings::GetMetadata();
      case 2:
        return ChallengeRaceElement::Config::GetMetadata();
      default:
        return CheckpointChallengeElement::Config::GetMetadata();
    }
  }
};

float FloatAt(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

void CheckDescription(const CZL_ChallengeSettings* d) {
  if (d == nullptr) return;
  if (std::memchr(d->GhostFilename, 0, sizeof(d->GhostFilename)) == nullptr) __builtin_trap();
  if (d->GhostPlayer && d->GhostFilename[0] == 0) __builtin_trap();
}

void CheckCheckpoints(const CheckpointChallengeElement& element, int groupSize, bool sorted) {
  if (element.GetCheckpointCount() > groupSize) __builtin_trap();
  for (int i = 0; i < element.GetCheckpointCount(); ++i) {
    const CheckpointChallengeElement::Checkpoint& c = *element.GetCheckpoint(i);
    if (!(c.EndDistance >= 0.0f && c.EndDistance <= kSplineLength + 1.0f)) __builtin_trap();
    if (sorted && c.Index != i) __builtin_trap();
    if (sorted && i > 0 && element.GetCheckpoint(i - 1)->EndDistance < c.EndDistance) __builtin_trap();
  }
}

void RunRace(Records& records, uint8_t choice, const uint8_t* markerBytes, size_t markerCount) {
  static const std::string package = playtest::Package("Main", playtest::LinePoints(401, 1.0f), false);
  RaceElement::Settings* settings = nullptr;
  ChallengeRaceElement::Config& challengeConfig = records.challengeConfig;
  challengeConfig.Name = CObjectId("ChallengeRaceElement");
  CheckpointChallengeElement::Config defaultCheckpoints;
  defaultCheckpoints.Name = CObjectId("CheckpointChallenge");
  defaultCheckpoints.SectionName = "Checkpoints";
  defaultCheckpoints.SortPoints = (choice & 8) != 0;
  RaceElement::Config* checkpointConfig = &defaultCheckpoints;
  switch (choice & 3) {
    case 0:
      settings = &records.challenge;
      break;
    case 1:
      settings = &records.checkpoint;
      break;
    case 3:
      checkpointConfig = &records.checkpointConfig;
      break;
    default:
      break;
  }
  Markers markers;
  int groupSizes[2] = {0, 0};
  markers.Section.PushBack(MarkerSection());
  markers.Section.Back().ID = CObjectId("Checkpoints");
  markers.Section.PushBack(MarkerSection());
  markers.Section.Back().ID = CObjectId("");
  for (size_t i = 0; i < markerCount; ++i) {
    const uint8_t* m = markerBytes + 9 * i;
    Marker marker;
    marker.Position = {FloatAt(m + 1), 0.0f, FloatAt(m + 5)};
    markers.Section[m[0] & 1].Point.PushBack(marker);
    ++groupSizes[m[0] & 1];
  }

  CAbsRaceSettings* raceSettings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI}});
  raceSettings->MaxRaceTime = -1.0f;
  raceSettings->MaxRaceExtraTime = -1.0f;
  {
    racetest::TestRace race;
    race.Init(raceSettings, nullptr);
    race.Start("TRK_Fuzz", true);
    auto* play = MemNew<CZL_PlayManager>();
    if (!play->LoadSplinesFromBuffer(package.data(), package.size())) __builtin_trap();
    race.GetVehicleManager()->SetPlayManager(play);
    race.m_pMarkers = &markers;

    RaceElement* challenge = challengeConfig.CreateElement();
    RaceElement* checkpoints = checkpointConfig->CreateElement();
    challenge->Init(&challengeConfig, settings, &race);
    checkpoints->Init(checkpointConfig, settings, &race);
    CheckDescription(raceSettings->ChallengeSettings);
    challenge->Setup(&race);
    checkpoints->Setup(&race);
    const auto* checkpointElement = static_cast<const CheckpointChallengeElement*>(checkpoints);
    const CObjectId section(checkpointElement->GetSectionName());
    const int groupSize = section == markers.Section[0].ID   ? groupSizes[0]
                          : section == markers.Section[1].ID ? groupSizes[1]
                                                             : 0;
    const auto* sortConfig = static_cast<const CheckpointChallengeElement::Config*>(checkpointConfig);
    CheckCheckpoints(*checkpointElement, groupSize, sortConfig->SortPoints);
    challenge->Activate(nullptr);
    checkpoints->Activate(nullptr);
    RaceElement::StepInfo step;
    step.fDeltaTime = 5.0f;
    step.pRace = &race;
    for (int s = 0; s < 40; ++s) {
      race.RaceTime += step.fDeltaTime;
      challenge->Update(&step);
      checkpoints->Update(&step);
      static_cast<ChallengeRaceElement*>(challenge)->GetRemainingTime();
    }
    checkpoints->Deactivate(nullptr);
    challenge->Deactivate(nullptr);
    checkpoints->Release(&race);
    challenge->Release(&race);
    if (raceSettings->ChallengeSettings != nullptr) __builtin_trap();
    MemDelete(checkpoints);
    MemDelete(challenge);
    race.m_pMarkers = nullptr;
  }
  racetest::DeleteSettings(raceSettings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const uint8_t choice = data[0];
  const bool text = (choice & 4) != 0;
  const size_t markerCount = std::min<size_t>(data[1] % 17, (size - 2) / 9);
  const uint8_t* markerBytes = data + 2;
  const uint8_t* document = markerBytes + 9 * markerCount;
  const size_t length = size - 2 - 9 * markerCount;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", document, length)) {
    XmlMetadataReader reader;
    Records records;
    if (reader.ReadFile("Fuzz.xml", records.Object(choice), Records::Class(choice)) != nullptr) {
      RunRace(records, choice, markerBytes, markerCount);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
