/*
 * Carries a challenge's settings into the race data and watches its time limit, and places the
 * checkpoints of a checkpoint challenge on the track. ChallengeRaceElement builds the description
 * in Init, shares its pointer with the race data, and takes it back in Release; the ownership flag
 * decides who deletes it. Between those calls Activate rearms the timeout and Update tests it.
 * CheckpointChallengeElement picks its marker section in Init and resolves it in Setup, so Init
 * has to run first. The metadata functions at the end describe the settings and configurations to
 * the reflection system.
 */
#include "gamelib/raceelements/ChallengeRaceElements.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "physics/splines/CurveFollower.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

const KIV::LogContext& ChallengeElementLog() {
  static const KIV::LogContext log("/GAME/challengeElements");
  return log;
}

// Accepts a null race, so callers need to test only the returned settings pointer.
CAbsRaceSettings* RaceData(const CAbsRace* race) { return race != nullptr ? race->GetSettings() : nullptr; }

}  // namespace

// ---- settings and configurations

ChallengeRaceElementSettings::ChallengeRaceElementSettings() { StartOffsets.PushBack(0.0f); }

// Built on the first call, so it can be used during another unit's static initialisation.
const CObjectId& ChallengeRaceElementSettings::StaticClassID() {
  static const CObjectId s_id("ChallengeRaceElementSettings");
  return s_id;
}

const CObjectId& CheckpointChallengeSettings::StaticClassID() {
  static const CObjectId s_id("CheckpointChallengeSettings");
  return s_id;
}

const KIV::uint64& ChallengeRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ChallengeRaceElementConfig");
  return s_id;
}
const KIV::uint64& ChallengeRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* ChallengeRaceElement::Config::CreateElement() const { return MemNew<ChallengeRaceElement>(); }

const KIV::uint64& CheckpointChallengeElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CheckpointChallengeElementConfig");
  return s_id;
}
const KIV::uint64& CheckpointChallengeElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* CheckpointChallengeElement::Config::CreateElement() const {
  return MemNew<CheckpointChallengeElement>();
}

// ---- challenge element

ChallengeRaceElement::~ChallengeRaceElement() {
  // Release clears the flag after deleting, so an element that was released first does not delete
  // its description twice.
  if (m_bOwnsDescription) MemDelete(m_pDescription);
}

const ChallengeRaceElementSettings* ChallengeRaceElement::ChallengeSettings() const {
  // Null both when there are no settings and when they are of another class; callers treat the two
  // cases alike.
  return dynamic_cast<const ChallengeRaceElementSettings*>(m_pSettings);
}

CZL_ChallengeSettings* ChallengeRaceElement::CreateDescription(const ChallengeRaceElementSettings& settings) {
  auto* description = MemNew<CZL_ChallengeSettings>();
  if (description == nullptr) return nullptr;
  // Both custom flags are set whatever the settings hold, so a default start offset of 0 and
  // finish distance of 0 count as given values.
  description->CustomStartPosition = true;
  description->CustomFinishLine = true;
  const int offsets = settings.StartOffsets.Count();
  if (offsets > ChallengeRaceElementSettings::kMaxStartOffsets) {
    ChallengeElementLog().Warning("%s: %d start offsets, the first %d are used", __func__, offsets,
                                  ChallengeRaceElementSettings::kMaxStartOffsets);
  }
  // The second bound protects the fixed StartPosition array: with 31 offsets, indexes 0 to 28 are
  // copied and the last two are dropped.
  for (int i = 0; i < offsets && i < ChallengeRaceElementSettings::kMaxStartOffsets; ++i) {
    description->StartPosition[i] = settings.StartOffsets[i];
  }
  description->FinishLineDistance = settings.FinishLineDistance;
  const size_t nameLength = std::strlen(settings.GhostFileName.c_str());
  // 259 characters and the terminating zero fill the 260 bytes exactly; 260 characters are
  // refused, and then neither GhostPlayer nor GhostFilename is written here.
  if (nameLength > static_cast<size_t>(ChallengeRaceElementSettings::kMaxGhostFileName)) {
    // A shortened name would open some other file.
    ChallengeElementLog().Error("%s: the ghost file name of %zu characters is longer than %d; no ghost file", __func__,
                                nameLength, ChallengeRaceElementSettings::kMaxGhostFileName);
  } else {
    // An empty name is the normal way to ask for no ghost: the flag becomes false and the copy
    // below moves just the terminating zero.
    description->GhostPlayer = nameLength != 0;
    std::memcpy(description->GhostFilename, settings.GhostFileName.c_str(), nameLength + 1);
  }
  description->GhostRecorder = settings.RecordGhost;
  description->m_Ids[0] = settings.GfxChallengeId;
  description->GfxLeftStartSignDelta = settings.GfxLeftStartSignDelta;
  description->GfxRightStartSignDelta = settings.GfxRightStartSignDelta;
  description->GfxLeftEndSignDelta = settings.GfxLeftEndSignDelta;
  description->GfxRightEndSignDelta = settings.GfxRightEndSignDelta;
  return description;
}

void ChallengeRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  // ChallengeSettings reads m_pSettings and not the parameter, so the base call comes before it.
  RaceElement::Init(config, settings, race);
  const ChallengeRaceElementSettings* challenge = ChallengeSettings();
  CAbsRaceSettings* data = RaceData(race);
  // A description already in the race data takes precedence. This element then makes none and owns
  // none, and Release will leave the existing one alone.
  if (challenge == nullptr || data == nullptr || data->ChallengeSettings != nullptr) return;
  m_pDescription = CreateDescription(*challenge);
  if (m_pDescription == nullptr) {
    ChallengeElementLog().Error("%s: no memory for the challenge description", __func__);
    return;
  }
  // The race data and this element now hold the same pointer; the flag set next records that
  // deleting it is this element's duty.
  data->ChallengeSettings = m_pDescription;
  m_bOwnsDescription = true;
}

int ChallengeRaceElement::Release(CAbsRace* race) {
  if (m_bOwnsDescription) {
    CAbsRaceSettings* data = RaceData(m_pRace != nullptr ? m_pRace : race);
    // The race data is detached before the delete so that it is not left with a dangling pointer.
    // The comparison keeps a description that has since been put in its place by someone else.
    if (data != nullptr && data->ChallengeSettings == m_pDescription) data->ChallengeSettings = nullptr;
    MemDelete(m_pDescription);
    m_pDescription = nullptr;
    m_bOwnsDescription = false;
  }
  return RaceElement::Release(race);
}

void ChallengeRaceElement::Activate(void* context) {
  RaceElement::Activate(context);
  // Without this, an element activated a second time would keep the old timeout and Update would
  // return at once.
  m_bTimedOut = false;
}

int ChallengeRaceElement::Update(const StepInfo*) {
  const ChallengeRaceElementSettings* challenge = ChallengeSettings();
  const CAbsRace* race = m_pRace != nullptr ? m_pRace : GetCurrentRace();
  // Written as a negated "greater than" so that a NaN limit also counts as no limit.
  if (challenge == nullptr || race == nullptr || m_bTimedOut || !(challenge->Timeout > 0.0f)) return 0;
  if (race->RaceTime >= challenge->Timeout) {
    // Set before the race is ended, so that code reached from EndCurrentRace already sees
    // IsTimedOut as true, and later updates do not end the race again. With a limit of 90, a race
    // time of 89.9 does nothing and 90 ends the race.
    m_bTimedOut = true;
    EndCurrentRace();
  }
  return 0;
}

float ChallengeRaceElement::GetRemainingTime() const {
  const ChallengeRaceElementSettings* challenge = ChallengeSettings();
  if (challenge == nullptr) return 0.0f;
  const CAbsRace* race = m_pRace != nullptr ? m_pRace : GetCurrentRace();
  // Not clamped: a limit of 60 at race time 60.5 gives -0.5, and a challenge without a limit gives
  // the negated race time. A negative value alone therefore does not prove a timeout; IsTimedOut
  // does. Without a race the whole limit is returned.
  return challenge->Timeout - (race != nullptr ? race->RaceTime : 0.0f);
}

ChallengeRaceElement* ChallengeRaceElement::FindInCurrentState(const CAbsRace* race) {
  RaceState* state = race != nullptr ? race->GetCurrentRaceState() : nullptr;
  if (state == nullptr) return nullptr;
  static const CObjectId kName("ChallengeRaceElement");
  // The cast also gives null when an element of that name is of another class.
  return dynamic_cast<ChallengeRaceElement*>(state->GetElements().FindElement(kName));
}

// ---- checkpoint challenge element

void CheckpointChallengeElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  // The test is on the class of the settings, not on their content, so settings of another class
  // fall through to the configuration. If neither cast succeeds the name stays as it was.
  if (const auto* own = dynamic_cast<const CheckpointChallengeSettings*>(settings)) {
    m_SectionName = own->SectionName;
  } else if (const auto* cfg = dynamic_cast<const Config*>(config)) {
    m_SectionName = cfg->SectionName;
  }
}

void CheckpointChallengeElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  // Clearing first makes Setup repeatable and leaves an empty list on each early return below.
  m_Checkpoints.Clear();
  if (race == nullptr) return;
  const MarkerSection* section = race->FindMarkerSection(m_SectionName.c_str());
  // A section the race does not have is accepted silently; only a missing spline is logged.
  if (section == nullptr) return;
  const CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  const auto* play = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetSpline(0) : nullptr;
  if (spline == nullptr) {
    ChallengeElementLog().Warning("%s: no track spline; \"%s\" has no checkpoints", __func__, m_SectionName.c_str());
    return;
  }
  for (int i = 0; i < section->Point.Count(); ++i) {
    CZL_CurveFollower follower;
    // The follower is attached from the marker's position alone, and its current sample supplies
    // the distance to the spline's end.
    follower.Attach(spline, nullptr, section->Point[i].Position);
    const CZL_SplineInfo* sample = follower.GetCurrentSample();
    if (sample == nullptr) continue;
    Checkpoint checkpoint;
    // The marker's own index, so a marker without a sample leaves a gap: if the second of three
    // fails, the indexes are 0 and 2.
    checkpoint.Index = i;
    checkpoint.EndDistance = sample->EndDistance;
    // Copied by value, because the follower is gone at the end of this pass.
    checkpoint.Sample = *sample;
    m_Checkpoints.PushBack(checkpoint);
  }
  const auto* cfg = dynamic_cast<const Config*>(m_pConfig);
  // Sorting is controlled by the configuration even when the section name came from the settings.
  // The empty test is needed because the sort takes the address of element 0.
  if (cfg == nullptr || !cfg->SortPoints || m_Checkpoints.IsEmpty()) return;
  // Driving order: the farthest from the spline's end first.
  std::stable_sort(&m_Checkpoints[0], &m_Checkpoints[0] + m_Checkpoints.Count(),
                   [](const Checkpoint& a, const Checkpoint& b) { return a.EndDistance > b.EndDistance; });
  // Renumbering makes the indexes follow the new order and closes gaps: end distances 200, 900,
  // 500 become 900, 500, 200 with indexes 0, 1, 2. Equal distances keep their marker order, as the
  // sort is stable.
  for (int i = 0; i < m_Checkpoints.Count(); ++i) m_Checkpoints[i].Index = i;
}

// ---- reflection

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ChallengeRaceElementSettings::GetMetadata() {
  using S = ChallengeRaceElementSettings;
  // The number in the template arguments equals the count of properties added in the lambda, 11
  // here and 1 or 2 in the descriptions below; change both together when adding a property.
  return DescribeClass<S, 11>(
      {"ChallengeRaceElementSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        // The size given is that of the whole array object, while the plain properties below give
        // the size of one value.
        p.AddArray<GReal>("StartOffsets", offsetof(S, StartOffsets), sizeof(S::StartOffsets));
        p.Add<GReal>("FinishLineDistance", offsetof(S, FinishLineDistance), sizeof(GReal));
        p.Add<GBool>("RecordGhost", offsetof(S, RecordGhost), sizeof(GBool));
        p.Add<GString>("GhostFileName", offsetof(S, GhostFileName), sizeof(GString));
        p.Add<GReal>("Timeout", offsetof(S, Timeout), sizeof(GReal));
        p.Add<CObjectId>("GfxChallengeId", offsetof(S, GfxChallengeId), sizeof(CObjectId));
        p.Add<GString>("TrackPreviewCameraFile", offsetof(S, TrackPreviewCameraFile), sizeof(GString));
        p.Add<GReal>("GfxLeftStartSignDelta", offsetof(S, GfxLeftStartSignDelta), sizeof(GReal));
        p.Add<GReal>("GfxRightStartSignDelta", offsetof(S, GfxRightStartSignDelta), sizeof(GReal));
        p.Add<GReal>("GfxLeftEndSignDelta", offsetof(S, GfxLeftEndSignDelta), sizeof(GReal));
        p.Add<GReal>("GfxRightEndSignDelta", offsetof(S, GfxRightEndSignDelta), sizeof(GReal));
      });
}

KIV::Metadata::Class* ChallengeRaceElement::Config::GetMetadata() {
  using C = ChallengeRaceElement::Config;
  return DescribeClass<C, 1>(
      {"ChallengeRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("dummy", offsetof(C, dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* CheckpointChallengeSettings::GetMetadata() {
  using S = CheckpointChallengeSettings;
  return DescribeClass<S, 1>(
      {"CheckpointChallengeSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GString>("SectionName", offsetof(S, SectionName), sizeof(GString)); });
}

KIV::Metadata::Class* CheckpointChallengeElement::Config::GetMetadata() {
  using C = CheckpointChallengeElement::Config;
  return DescribeClass<C, 2>(
      {"CheckpointChallengeraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("SectionName", offsetof(C, SectionName), sizeof(GString));
        p.Add<GBool>("SortPoints", offsetof(C, SortPoints), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop
