/*
 * Counts the start lights down and tells the rest of the game about it through events, the race
 * and a start clock. Init reads the phase range from the configuration; Activate then draws the
 * durations and begins the initial phase. Update takes time off the current phase, and
 * AdvancePhase moves on until the start phase is reached, which fires the end event and finishes
 * the lights. WriteSync and ApplySync carry the phase, remaining time and clock between peers. The
 * duration list has to be drawn before a phase begins, because both Activate and AdvancePhase read
 * their times from it.
 */
#include "gamelib/elements/states/SemaphoreRaceState.h"

#include <cmath>
#include <cstddef>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/LocalHumanVehicle.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"

namespace {

constexpr const char* kSemaphoreEndPath = "Race/Semaphore/End";
constexpr const char* kSemaphorePhasesPath = "Race/Semaphore/Phases";
constexpr int kSemaphoreSecondsPerDay = 24 * 3600;

// The start clock's hour of the track's game configuration (12 without one).
int SemaphoreClockHour(const CAbsRace* race) {
  // The cast gives null for a null race and for one that is not a CRace, so both end at hour 12.
  const auto* offline = dynamic_cast<const CRace*>(race);
  const auto* info = offline != nullptr ? static_cast<const CRace::TrackInfo*>(offline->GetTrackInfo()) : nullptr;
  return info != nullptr ? info->StartClockHour : 12;
}

}  // namespace

// ---- configuration

const KIV::uint64& SemaphoreRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SemaphoreRaceStateConfig");
  return s_id;
}
const KIV::uint64& SemaphoreRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* SemaphoreRaceState::Config::CreateElement() const { return MemNew<SemaphoreRaceState>(); }

const KIV::uint64& OLSemaphoreRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("OLSemaphoreRaceStateConfig");
  return s_id;
}
const KIV::uint64& OLSemaphoreRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* OLSemaphoreRaceState::Config::CreateElement() const { return MemNew<OLSemaphoreRaceState>(); }

// ---- life cycle

SemaphoreRaceState::SemaphoreRaceState() {
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pEndNode, kSemaphoreEndPath);
  events->AssignNode(m_pPhasesNode, kSemaphorePhasesPath);
  // Declares the payload type that AdvancePhase later fires on this node. The end event carries no
  // parameters and needs no such call.
  if (m_pPhasesNode != nullptr) m_pPhasesNode->SetParams(SemaphoreEventParams::GetMetadata());
}

SemaphoreRaceState::~SemaphoreRaceState() {
  EventRegistry* events = EventRegistry::GetInstance();
  events->ReleaseNode(m_pEndNode);
  events->ReleaseNode(m_pPhasesNode);
  m_pEndNode = m_pPhasesNode = nullptr;
  m_durations.Free();
}

const SemaphoreRaceState::Config* SemaphoreRaceState::GetSemaphoreConfig() const {
  // Null when there is no configuration or it is of another type; the online configuration passes
  // because it derives from this one. Callers have to test the result.
  return dynamic_cast<const Config*>(m_pConfig);
}

// Guards the indexing of State. With 4 phases, initial 0 and start 3 are usable, while start 4 is
// not; an empty list fails as well.
bool SemaphoreRaceState::HasUsablePhases() const {
  const Config* config = GetSemaphoreConfig();
  return config != nullptr && config->InitialState >= 0 && config->InitialState <= config->StartRaceState &&
         config->StartRaceState < config->State.Count();
}

void SemaphoreRaceState::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceState::Init(config, settings, race);
  const Config* semaphore = GetSemaphoreConfig();
  m_iPhaseCount = semaphore != nullptr ? semaphore->State.Count() : 0;
  m_iCurrentPhase = semaphore != nullptr ? semaphore->InitialState : 0;
  m_iStartPhase = semaphore != nullptr ? semaphore->StartRaceState : 0;
  // This is the configured duration, as nothing has been drawn yet. Activate replaces it with the
  // drawn one.
  const float first = HasUsablePhases() ? semaphore->State[m_iCurrentPhase].Duration : 0.0f;
  SetPhase(0, m_iStartPhase - m_iCurrentPhase, first);
}

void SemaphoreRaceState::SetPhase(int ordinal, int counted, float duration) {
  m_fPhaseElapsed = 0.0f;
  m_fPhaseDuration = duration;
  m_iPhaseOrdinal = ordinal;
  m_iCountedPhases = counted;
}

float SemaphoreRaceState::GetStartDelay(int phase) const {
  const Config* config = GetSemaphoreConfig();
  if (config == nullptr || phase < 0 || phase >= config->State.Count()) return 0.0f;
  const SZL_SemaphoreSubState& sub = config->State[phase];
  float duration = sub.Duration;
  if (sub.MaxRandomDuration > 0.0f) {
    // The seed is copied into a local, so a call does not advance a shared generator. While the
    // seed stays the same, asking again for a phase gives the same duration, which lets ApplySync
    // redraw the list.
    KIV::int32 state = FirstLocalHumanSeed(m_pRace);
    const float r = Ran0Random::NextFloat(state);
    // The factor keeps the draw just under the upper bound: with bounds 2 and 4, r = 0.5 gives
    // 2.9999 and r = 1 would give 3.9998.
    duration = sub.MinRandomDuration + (sub.MaxRandomDuration - sub.MinRandomDuration) * (r * 0.9999f);
  }
  // A duration that is negative or not finite would hold the lights for good: it counts as 0.
  return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
}

void SemaphoreRaceState::DrawDurations() {
  m_durations.Clear();
  // If the resize fails the list stays empty, and DurationOf then answers 0 for the phases.
  if (m_iPhaseCount > 0 && m_durations.Resize(m_iPhaseCount)) {
    for (int i = 0; i < m_iPhaseCount; ++i) m_durations[i] = GetStartDelay(i);
  }
}

float SemaphoreRaceState::DurationOf(int phase) const {
  return phase >= 0 && phase < m_durations.Count() ? m_durations[phase] : 0.0f;
}

int SemaphoreRaceState::GetCountedDurations(KIV::CGrowableArray<float>& durations) const {
  const Config* config = GetSemaphoreConfig();
  const int initial = config != nullptr ? config->InitialState : 0;
  // With initial phase 1 and start phase 4 the count is 3, for phases 1, 2 and 3. Unusable phases
  // or a start at the initial phase give 0 and an empty array.
  const int count = HasUsablePhases() ? m_iStartPhase - initial : 0;
  durations.Clear();
  if (count <= 0 || !durations.Resize(count)) return 0;
  for (int i = 0; i < count; ++i) durations[i] = DurationOf(initial + i);
  return count;
}

void SemaphoreRaceState::Activate(void* context) {
  RaceState::Activate(context);
  DrawDurations();
  float total = 0.0f;
  // The sum runs over the whole list, including the start phase and those after it, unlike
  // GetCountedDurations.
  for (float d : m_durations) total += d;
  m_iClockHours = SemaphoreClockHour(m_pRace);
  m_iClockMinutes = 0;
  // Lights longer than a day do not fit the clock anyway; the limit keeps the conversion defined.
  const float counted = std::isfinite(total) && total < kSemaphoreSecondsPerDay ? total : kSemaphoreSecondsPerDay;
  // The fraction of the total is cut off: 5.5 s of lights give second 57 offline and 56 online.
  // The clock keeps this value until StepPhases finishes and moves it to the next full minute.
  m_iClockSeconds = 61 + (m_bOnline ? 0 : 1) - static_cast<int>(counted);
  const Config* config = GetSemaphoreConfig();
  m_iCurrentPhase = config != nullptr ? config->InitialState : 0;
  SetPhase(0, m_iStartPhase - m_iCurrentPhase, DurationOf(m_iCurrentPhase));
  m_fRemaining = DurationOf(m_iCurrentPhase);
  if (m_pRace != nullptr) m_pRace->NotifySemaphoreStart();
  m_bFinished = false;
}

int SemaphoreRaceState::Update(const StepInfo* step) {
  RaceState::Update(step);
  StepPhases(step != nullptr ? step->fDeltaTime : GetLogicPeriod());
  return 0;
}

// One call ends at most one phase, and time beyond its end is not carried over: with 0.01 s left
// and a step of 0.02 s, the next phase still begins with its full duration. A phase of duration 0
// therefore lasts one step.
void SemaphoreRaceState::StepPhases(float step) {
  if (m_bFinished) return;
  // Lights whose initial or start phase lies outside the list finish at once.
  if (HasUsablePhases() && !IsAtStartPhase()) {
    m_fRemaining -= step;
    // Elapsed time is derived from the remaining time, so the two agree: 3 s with 2.5 s left gives
    // 0.5 s. This has to precede AdvancePhase, which resets it for the new phase.
    m_fPhaseElapsed = m_fPhaseDuration - m_fRemaining;
    if (m_fRemaining <= 0.0f) AdvancePhase();
    // When the advance has just reached the start phase, control falls through and the lights
    // finish in this same step. The phase event for the start phase thus comes before the end
    // event.
    if (!IsAtStartPhase()) return;
  }
  // A clock set to 12:00:57 by Activate jumps to 12:01:00 here.
  m_iClockMinutes += 1;
  m_iClockSeconds = 0;
  if (m_pEndNode != nullptr) m_pEndNode->Fire(nullptr, nullptr);
  // Stops later steps from firing the end event again until Activate clears the flag.
  m_bFinished = true;
}

void SemaphoreRaceState::AdvancePhase() {
  const Config* config = GetSemaphoreConfig();
  const int initial = config != nullptr ? config->InitialState : 0;
  if (m_iCurrentPhase + 1 < m_iPhaseCount) {
    m_iCurrentPhase += 1;
    // Ordinals count from the initial phase: with initial 1 and start 4, entering phase 2 gives
    // ordinal 1 of 3 counted phases.
    SetPhase(m_iCurrentPhase - initial, m_iStartPhase - initial, DurationOf(m_iCurrentPhase));
  }
  m_fRemaining = DurationOf(m_iCurrentPhase);
  // The event goes out after the phase and its remaining time are updated, so a listener that
  // reads this state sees the new phase.
  SemaphoreEventParams params;
  params.m_iSemaphorePhase = m_iCurrentPhase;
  if (m_pPhasesNode != nullptr) m_pPhasesNode->Fire(SemaphoreEventParams::GetMetadata(), &params);
  SwitchCamera(m_iCurrentPhase);
  if (m_pRace != nullptr) m_pRace->StandBy = false;
}

void SemaphoreRaceState::SwitchCamera(int phase) {
  const Config* config = GetSemaphoreConfig();
  if (config == nullptr || m_pRace == nullptr || phase < 0 || phase >= config->State.Count()) return;
  const KIV::GString& name = config->State[phase].CameraName;
  // A phase without a camera name leaves the current camera alone.
  if (name.IsEmpty()) return;
  if (RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess()) {
    cameras->SetNextCameraUpParents(*m_pRace, name.c_str());
  }
}

void SemaphoreRaceState::WriteSync(float& remaining, int& phase, int& clockSeconds) const {
  remaining = m_fRemaining;
  phase = m_iCurrentPhase;
  // 12:00:57 is sent as 43257; ApplySync splits it back into 12, 0 and 57.
  clockSeconds = m_iClockHours * 3600 + m_iClockMinutes * 60 + m_iClockSeconds;
}

bool SemaphoreRaceState::ApplySync(float remaining, int phase, int clockSeconds) {
  // Tested before anything changes, so a refused message leaves no partial update.
  if (clockSeconds < 0 || clockSeconds >= kSemaphoreSecondsPerDay) return false;
  if (!std::isfinite(remaining)) remaining = 0.0f;
  DrawDurations();
  // The state is entered before the peer's values are stored, because Activate sets the phase,
  // clock and remaining time itself and would overwrite them.
  if (m_pRace != nullptr) m_pRace->SetRaceState(CObjectId("SemaphoreCounting"));
  // Only the start phase finishes the lights: a phase outside the list or past it counts as it.
  m_iCurrentPhase = phase < 0 || phase >= m_iPhaseCount || phase > m_iStartPhase ? m_iStartPhase : phase;
  m_iClockHours = clockSeconds / 3600;
  m_iClockMinutes = (clockSeconds % 3600) / 60;
  m_iClockSeconds = clockSeconds % 60;
  const float step = GetLogicPeriod();
  // The step added here is taken off again by StepPhases, so 1.5 s received remains 1.5 s. A
  // received 0 ends the phase at once, and a received start phase finishes the lights in this call
  // unless they have finished already.
  m_fRemaining = remaining + step;
  StepPhases(step);
  return true;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SemaphoreRaceState::SZL_SemaphoreSubState::GetMetadata() {
  using S = SemaphoreRaceState::SZL_SemaphoreSubState;
  // The count of 7 matches the properties added below. The two character arrays are registered
  // with their full 260 elements, so their size in the struct and in the type given here have to
  // stay equal.
  return DescribeClass<S, 7>({"SZL_SemaphoreSubState"}, [](ClassProperties& p) {
    p.Add<GChar[260]>("key", offsetof(S, key), sizeof(S::key));
    p.Add<GBool>("FakeState", offsetof(S, FakeState), sizeof(GBool));
    p.Add<GReal>("Duration", offsetof(S, Duration), sizeof(GReal));
    p.Add<GReal>("MinRandomDuration", offsetof(S, MinRandomDuration), sizeof(GReal));
    p.Add<GReal>("MaxRandomDuration", offsetof(S, MaxRandomDuration), sizeof(GReal));
    p.Add<GChar[260]>("GoToLabel", offsetof(S, GoToLabel), sizeof(S::GoToLabel));
    p.Add<GString>("CameraName", offsetof(S, CameraName), sizeof(GString));
  });
}

KIV::Metadata::Class* SemaphoreRaceState::SemaphoreEventParams::GetMetadata() {
  using P = SemaphoreRaceState::SemaphoreEventParams;
  return DescribeClass<P, 1>({"SemaphoreEventParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_iSemaphorePhase", offsetof(P, m_iSemaphorePhase), sizeof(GInt));
  });
}

KIV::Metadata::Class* SemaphoreRaceState::Config::GetMetadata() {
  using C = SemaphoreRaceState::Config;
  // The parent's metadata is passed in, so only the three fields this class adds are listed. State
  // goes through AddArray with its element type, since its entries are described by their own
  // metadata.
  return DescribeClass<C, 3>(
      {"SemaphoreRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.AddArray<SZL_SemaphoreSubState>("State", offsetof(C, State), sizeof(C::State));
        p.Add<GInt>("InitialState", offsetof(C, InitialState), sizeof(GInt));
        p.Add<GInt>("StartRaceState", offsetof(C, StartRaceState), sizeof(GInt));
      });
}

KIV::Metadata::Class* OLSemaphoreRaceState::Config::GetMetadata() {
  using C = OLSemaphoreRaceState::Config;
  return DescribeClass<C, 1>(
      {"OLSemaphoreRaceStateConfig", SemaphoreRaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GInt8>("OLNeededForMetaData", offsetof(C, OLNeededForMetaData), sizeof(GInt8)); });
}

#pragma GCC diagnostic pop
