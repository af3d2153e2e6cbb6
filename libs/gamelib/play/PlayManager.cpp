/*
 * Runs the race rules for a field of vehicles: it loads the track splines, derives checkpoints,
 * zones and the racing line from them, makes the play elements, and keeps the standings and the
 * gaps between vehicles. Splines come first, then finish lines, then SetupForRace, since
 * checkpoint sectors are worked out from both; InitStartDistances and InitStandings build on those
 * results. After that Update drives standings and rules, while WriteState and ReadState carry the
 * order of places. Much of the data points into the spline samples, so ClearSplines drops it
 * together with them.
 */
#include "gamelib/play/PlayManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "app/input/InputServices.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/play/PlayComponent.h"
#include "kiv/core/CachedCast.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "genericlib/KeptOrderSort.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "physics/splines/CurveFollower.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

using V3 = KIV::GVector3;

constexpr const char* kRegistryName = "Race.PlayManager";
// The registry's key of the name, for the lookups of every frame (the riders ask for the manager).
constexpr KIV::uint64 kRegistryKey = KIV::Hash64(kRegistryName);
const CObjectId kStartingSplineId("AIStartingSpline");

const KIV::LogContext& PlayLog() {
  static const KIV::LogContext log("/GAME/RACE/PLAY");
  return log;
}

// The main-spline tuning of the racing line, as the track AI record is built with it.
struct LineTuning {
  // Sideways shift per unit of InvRadius inside a curve: at InvRadius 0.05 a sample moves by 0.05
  // * 2 = 0.1, against the sign of the curvature.
  float curveOffset = 2.0f;
  // Room to keep between the line and either border of the track, tested against RightDistance and
  // LeftDistance.
  float borderMargin = 2.5f;
  float beforeCurve = 0.6f;
  float afterCurve = 0.6f;
  float lookDistance = 35.0f;
  int passes = 8;
  // Samples with |InvRadius| up to this count as straight, which means a radius of 125 or more.
  float straight = 0.008f;
};

// Moves a sample by c along its side vector and keeps the border distances in step, so their sum
// stays the track width. With 4 on the right, 6 on the left and c = 1 it ends with 5 and 5.
void MoveSample(CZL_SplineInfo& s, const V3& side, float c) {
  s.Point.x += c * side.x;
  s.Point.y += c * side.y;
  s.Point.z += c * side.z;
  s.RightDistance += c;
  s.LeftDistance -= c;
}

// The first curved sample searching from index i in direction step (+1 / -1), or -1.
int FindCurve(const CZL_SampledSpline& spline, int i, int step, float straight) {
  // The search starts one step away from i, so i is not its own nearest curve. An open spline is
  // also carried on from its other end, which can return a sample lying on the wrong side of i;
  // the caller sees this as a negative distance.
  const int n = spline.SampleCount;
  int k = i;
  bool wrapped = false;
  for (int visited = 0; visited < n; ++visited) {
    k += step;
    if (k < 0 || k >= n) {
      if (spline.Closed) {
        // Adding n before the remainder matters for step -1: in C++ -1 % n is -1, not n - 1.
        k = (k + n) % n;
      } else {
        if (wrapped) return -1;
        wrapped = true;
        k = k < 0 ? n - 1 : 0;
      }
    }
    // Back at the starting sample after a full lap: the closed spline has no other curve.
    if (k == i && spline.Closed) return -1;
    if (std::fabs(spline.Sample[k].InvRadius) > straight) return k;
  }
  return -1;
}

float SideOf(const CZL_SampledSpline& spline, int k, float straight) {
  // Having no curve counts as side +1, so a spline that is straight throughout still gets one
  // consistent shift.
  if (k < 0) return 1.0f;
  const float inv = spline.Sample[k].InvRadius;
  if (inv > straight) return 1.0f;
  if (inv < -straight) return -1.0f;
  return 1.0f;
}

// The next stamp of a process-wide count: a count shared by all managers never hands out one given
// before, whatever addresses the managers are made at.
KIV::uint32 NextStamp(std::atomic<KIV::uint32>& count) { return count.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

CZL_PlayManager::CZL_PlayManager() {
  // Members are built before this body runs, so the highlights manager can be registered by
  // address here.
  KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata());
  KIV::MetadataRegistry::AddEntry(HighlightsManager::kRegistryName, &m_Highlights, HighlightsManager::GetMetadata());
  ResetHighlights();
}

CZL_PlayManager::~CZL_PlayManager() {
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  // The entry is removed only while it still names this object. If another manager has been
  // registered under the same name meanwhile, its entry has to survive this destructor.
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  // The highlights manager dies with this one: its entry must not outlive it.
  entry = KIV::MetadataRegistry::GetEntry(HighlightsManager::kRegistryName);
  if (entry != nullptr && entry->m_pObject == &m_Highlights) KIV::MetadataRegistry::RemoveEntry(HighlightsManager::kRegistryName);
  delete[] m_pfNextCheckPointDistance;
  m_pfNextCheckPointDistance = nullptr;
  m_FinishLines.Free();
}

CZL_PlayManager* CZL_PlayManager::GetCurrent() {
  // Asked several times a frame by every rider. Each thread keeps its last answer with the global
  // registry's change count (that registry has no parent) and looks again only after a change.
  struct Kept {
    // A thread starts with count 0 and no manager, so while the registry still reports count 0 the
    // answer is null without a lookup.
    KIV::uint64 changes = 0;
    CZL_PlayManager* play = nullptr;
  };
  // The game's libraries are loaded with the program: their thread data sits in the static block.
  static thread_local Kept kept __attribute__((tls_model("initial-exec")));
  const KIV::MetadataRegistryContext* registry = KIV::MetadataRegistry::GetInstance();
  // The count is read before the lookup. A change that comes in between leaves an older count in
  // kept, and the next call looks again instead of trusting a stale pointer.
  const KIV::uint64 changes = registry->GetChangeCount();
  if (changes == kept.changes) return kept.play;
  CZL_PlayManager* play = nullptr;
  void* object = nullptr;
  const KIV::Metadata::Class* cls = nullptr;
  // The registry hands back an untyped pointer, so the class has to match before the cast; an
  // entry of another class gives null.
  if (registry->FindEntry(kRegistryKey, &object, &cls) && cls == GetMetadata()) play = static_cast<CZL_PlayManager*>(object);
  kept.changes = changes;
  kept.play = play;
  return play;
}

// Returns the vehicle manager's play manager and makes one on first use. It is more than a getter:
// it can allocate, and it can run Init again.
CZL_PlayManager* CZL_PlayManager::Of(CZL_BaseVehicleManager& manager) {
  CZL_PlayManager* play = Existing(manager);
  if (play == nullptr) {
    play = MemNew<CZL_PlayManager>();
    if (play == nullptr) return nullptr;
    manager.SetPlayManager(play);
  }
  // A difference in the vehicle count or in the list length means the vehicles changed since the
  // last Init, so the manager is initialised again with the present list.
  if (play->GetVehicleCount() != manager.GetVehicleCount() || play->GetVehicles().Count() != manager.GetVehicles().Count()) {
    play->Init(manager.GetVehicleCount(), 0, false, &manager.GetVehicles());
  }
  return play;
}

// The lookup without side effects: unlike Of it neither creates a manager nor initialises one, and
// gives null when there is none of this class.
CZL_PlayManager* CZL_PlayManager::Existing(const CZL_BaseVehicleManager& manager) {
  // Asked by every rider each frame.
  return KIV::CachedDynamicCast<CZL_PlayManager>(manager.GetPlayManager());
}

CZL_PlayManager* CZL_PlayManager::OfRace(const CAbsRace& race) {
  CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
  return vehicles != nullptr ? Of(*vehicles) : nullptr;
}

// Goes through OfRace, so asking for the length can create the manager even though the race is
// const. 0 stands for no vehicle manager, no spline or no positive length.
float CZL_PlayManager::MainSplineLengthOf(const CAbsRace& race) {
  const CZL_PlayManager* play = OfRace(race);
  return play != nullptr ? play->GetMainSplineLength() : 0.0f;
}

CZL_PlayComponent* CZL_PlayManager::GetComponent(int vehicle) const {
  CZL_BaseVehicle* v = GetItem(vehicle);
  return v != nullptr ? CZL_PlayComponent::Of(*v) : nullptr;
}

// ---- splines

void CZL_PlayManager::ClearSplines() {
  for (CZL_SampledSpline& spline : m_Splines) spline.Clear();
  m_Links.Release();
  m_iNOfSplines = 0;
  // The finish lines and checkpoints are samples of the freed splines: a track whose markers set
  // fewer of them, or none, must not find the old ones.
  for (const CZL_SplineInfo*& line : m_FinishLines) line = nullptr;
  std::fill(std::begin(m_pCheckpointSamples), std::end(m_pCheckpointSamples), nullptr);
  m_iCheckPointNum = 0;
  // The racing line belongs to the freed set: the next one loaded is made its own.
  m_bAlreadyOptimizedSpline = false;
  // The jumps, zones and hole-shot point were measured along the old splines: a track without those
  // markers has none, rather than the riders steering for the last track's jumps.
  m_JumpLists.clear();
  // Clearing the map frees its lists, so a pointer kept from FindMarkerList is dead from here on.
  // The new stamp is how its holder can tell.
  m_uJumpListsStamp = NewJumpListsStamp();
  m_AutodriveZones = AutodriveZoneList();
  m_ChangeZones = AutodriveZoneList();
  m_IgnorePaceNotesZones.Clear();
  m_fHoleShotDistance = kNoHoleShotDistance;
  // One count for the whole process: a manager made again at the same address, or another one
  // loading into objects at a freed one's address, never hands out a stamp given before.
  static std::atomic<KIV::uint32> s_stamps{0};
  m_uSplineStamp = NextStamp(s_stamps);
}

bool CZL_PlayManager::LoadSplines(const char* trackPath) {
  // Clearing comes before the checks, so a path that is refused below leaves the manager with no
  // splines rather than with those of the last track.
  ClearSplines();
  if (trackPath == nullptr || trackPath[0] == '\0') return false;
  const size_t length = std::strlen(trackPath);
  // An equal length is refused too, because the terminator needs one more character.
  if (length >= static_cast<size_t>(kSplineNameSize)) {
    PlayLog().Error("the track path %.40s... is too long for its spline package (%zu characters)", trackPath, length);
    return false;
  }
  char name[kSplineNameSize];
  std::memcpy(name, trackPath, length + 1);
  char* dot = std::strrchr(name, '.');
  const char* slash = std::max(std::strrchr(name, '/'), std::strrchr(name, '\\'));
  // A dot before the last separator belongs to a folder name. "tracks/hill.trk" becomes
  // "tracks/hill.buf", while "tracks.v2/hill" has no extension and gets ".buf" added at its end.
  if (dot == nullptr || (slash != nullptr && dot < slash)) dot = name + length;
  // The 5 characters are ".buf" and its terminator. Adding an extension to a bare name can overrun
  // the buffer even though the path itself fitted.
  if (static_cast<size_t>(dot - name) + 5 > static_cast<size_t>(kSplineNameSize)) {
    PlayLog().Error("the spline package name of %.40s... is too long", trackPath);
    return false;
  }
  std::memcpy(dot, ".buf", 5);
  std::memcpy(m_szSplineName, name, sizeof(name));
  CZL_SampledSpline* slots[kMaxSplines];
  for (int i = 0; i < kMaxSplines; ++i) slots[i] = &m_Splines[i];
  const KIV::int32 loaded = CZL_SampledSpline::LoadPackage(m_szSplineName, slots, kMaxSplines, &m_Links);
  // A failed load returns a negative number; clamping it to 0 keeps the loops over the splines and
  // GetSpline's range check valid.
  m_iNOfSplines = std::clamp<KIV::int32>(loaded, 0, kMaxSplines);
  // Only a negative result is logged. An empty package gives 0 and passes quietly, but the method
  // still returns false for it.
  if (loaded < 0) PlayLog().Warning("the spline package %s cannot be read", m_szSplineName);
  return loaded > 0;
}

// The same load from memory. It logs nothing and leaves m_szSplineName alone, so that name can
// still be the one of an earlier LoadSplines.
bool CZL_PlayManager::LoadSplinesFromBuffer(const void* data, size_t size) {
  ClearSplines();
  CZL_SampledSpline* slots[kMaxSplines];
  for (int i = 0; i < kMaxSplines; ++i) slots[i] = &m_Splines[i];
  const KIV::int32 loaded = CZL_SampledSpline::LoadPackageFromBuffer(data, size, slots, kMaxSplines, &m_Links);
  m_iNOfSplines = std::clamp<KIV::int32>(loaded, 0, kMaxSplines);
  return loaded > 0;
}

CZL_SampledSpline* CZL_PlayManager::GetSpline(int index) const {
  // Bounded by the number loaded, not by the slots, so an unused slot is never handed out. The
  // const_cast lets callers of this const method change the spline, as SetupCheckpoints and
  // OptimizeMainSpline do.
  return index >= 0 && index < m_iNOfSplines ? const_cast<CZL_SampledSpline*>(&m_Splines[index]) : nullptr;
}

float CZL_PlayManager::GetMainSplineLength() const {
  const CZL_SampledSpline* spline = GetSpline(0);
  // GetSpline(0) is the main spline throughout this manager: finish lines, checkpoints and start
  // distances are all measured on it.
  return spline != nullptr && spline->Length > 0.0f ? spline->Length : 0.0f;
}

CZL_SampledSpline* CZL_PlayManager::FindSpline(const CObjectId& id) const {
  const int i = GetSplineIndex(id);
  return i >= 0 ? GetSpline(i) : nullptr;
}

int CZL_PlayManager::GetSplineIndex(const CObjectId& id) const {
  for (int i = 0; i < m_iNOfSplines; ++i) {
    // The first match wins when two splines have the same Id.
    if (m_Splines[i].Id == id) return i;
  }
  return -1;
}

// ---- finish lines

void CZL_PlayManager::SetFinishLineCount(int count) {
  m_iNOfFinishLines = std::max(count, 1);
  m_FinishLines.Clear();
  for (int i = 0; i < m_iNOfFinishLines; ++i) m_FinishLines.PushBack(nullptr);
}

void CZL_PlayManager::SetFinishLine(const KIV::GVector3& position, int index) {
  if (index < 0 || index >= kMaxStandings) return;
  const CZL_SampledSpline* spline = GetSpline(0);
  // Without a main spline the position cannot be turned into a sample and the line stays unset, so
  // the splines must be loaded first.
  if (spline == nullptr) return;
  CZL_CurveFollower follower;
  follower.Attach(spline, &m_Links, position);
  while (m_FinishLines.Count() <= index) m_FinishLines.PushBack(nullptr);
  // The line is a pointer into the main spline's samples, not a copy, and is valid until
  // ClearSplines. An index past the end has grown the list with nulls: index 2 on a list of one
  // gives three entries, the middle one null.
  m_FinishLines[index] = follower.GetCurrentSample();
}

const CZL_SplineInfo* CZL_PlayManager::GetFinishLine(int index) const {
  return index >= 0 && index < m_FinishLines.Count() ? m_FinishLines[index] : nullptr;
}

const CZL_SplineInfo* CZL_PlayManager::GetVehicleFinishLine(int vehicle) const {
  (void)vehicle;
  // The vehicle configurations name no finish line of their own here: every vehicle has line 0.
  return GetFinishLine(0);
}

// ---- set-up

void CZL_PlayManager::SetupForRace(CZL_BaseVehicleManager& vehicles, const CAbsRaceSettings& settings) {
  CAbsRace* race = vehicles.GetRace();
  // The cast is not checked, so m_pGameConfig has to be a CZL_GameConfig or null.
  const auto* record = static_cast<const CZL_GameConfig*>(settings.m_pGameConfig);
  for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = vehicles.GetItem(i);
    CZL_PlayComponent* component = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
    if (component == nullptr) continue;
    CAbsVehicleData* data = race != nullptr ? race->GetVehicleDataOf(vehicle) : nullptr;
    // The index is the vehicle's place in the vehicle manager's list; PlayElement::VehicleIndex
    // reads it back from here.
    component->VehicleIndex = i;
    component->Init(vehicle, data != nullptr ? data->Results : nullptr, vehicle->GetPhysicsComponent());
    component->SetRaceVehicleData(record);
    // Device -1 stands for a vehicle without race data.
    component->SetupForceFeedback(GetAppInputManager(), data != nullptr ? data->Device : -1);
  }
  // The challenge settings reach the components before SetupSplines makes the play elements, so
  // elements find them in place.
  SetChallengeSettings(vehicles.GetChallengeSettings());
  SetupSplines(&settings);
}

void CZL_PlayManager::SetupSplines(const CAbsRaceSettings* settings) {
  // Has to be set before SetupCheckpoints and AddPlayElement, which read the track and the
  // participants from it.
  m_pSettings = settings;
  // No human is known until InitStandings has counted them.
  m_iHumanIndex = -1;
  SetupCheckpoints();
  KIV::CGrowableArray<CZL_SampledSpline*> splines;
  CZL_SampledSpline* starting = nullptr;
  for (int i = 0; i < m_iNOfSplines; ++i) {
    splines.PushBack(&m_Splines[i]);
    if (m_Splines[i].Id == kStartingSplineId) {
      // The list ends with the starting spline, and splines stored after it are left out. With
      // five splines and the starting one at index 3, the components get the first four.
      starting = &m_Splines[i];
      break;
    }
  }
  for (int i = 0; i < GetLoopCount(); ++i) {
    CZL_PlayComponent* component = GetComponent(i);
    if (component == nullptr) continue;
    CZL_PhysicsComponent* physics = component->GetPhysics();
    // A vehicle without a physics component is placed on the splines by its stored start position.
    const V3 position = physics != nullptr ? physics->m_reference.m_position : component->StartPosition;
    component->SetupSplines(splines, &m_Links, m_iVehicleCount, position, starting);
  }
  splines.Free();
  // The elements of an earlier set-up go first; otherwise a second call would give a vehicle two
  // of each rule.
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (CZL_PlayComponent* component = GetComponent(i)) component->DeletePlayElements();
  }
  if (RaceConfSet* set = RaceConfigManager::GetInstance()->GetSet()) {
    // The global rules come before those of the game mode. Each list ends with its own
    // OnPlayElementsCreated round, so global elements get that call twice when a mode
    // configuration is found.
    AddPlayElements(set->GlobalPlayElement);
    if (settings != nullptr) {
      if (RaceConfig* config = RaceConfigManager::GetInstance()->FindRaceConfig(settings->GameMode)) {
        AddPlayElements(config->PlayElement);
      }
    }
  }
  // The optimiser shifts samples relative to where they are, so a second run would shift them
  // further. The flag limits it to one run per loaded set and is reset by ClearSplines.
  if (settings != nullptr && settings->AutoOptimizeMainSpline && !m_bAlreadyOptimizedSpline) {
    if (CZL_SampledSpline* guidance = FindSpline(CZL_PlayComponent::GuidanceSplineId())) {
      OptimizeMainSpline(*guidance);
      m_bAlreadyOptimizedSpline = true;
    }
  }
}

void CZL_PlayManager::AddPlayElements(const KIV::CGrowableArray<PlayElement::Params*>& list) {
  for (const PlayElement::Params* params : list) {
    if (params != nullptr) AddPlayElement(*params);
  }
  // Called after the whole list has been added, so an element can look for others of its list
  // whatever their order.
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (CZL_PlayComponent* component = GetComponent(i)) component->OnPlayElementsCreated();
  }
}

void CZL_PlayManager::AddPlayElement(const PlayElement::Params& params) {
  for (int i = 0; i < GetLoopCount(); ++i) {
    CZL_PlayComponent* component = GetComponent(i);
    if (component == nullptr) continue;
    // The record makes a separate element for each vehicle, so rule state is not shared between
    // vehicles.
    PlayElement* element = params.CreateElement();
    if (element == nullptr) continue;
    // Participant i of the race settings belongs to vehicle i; the two lists have to keep the same
    // order.
    const CVehicleCfg* config = m_pSettings != nullptr ? m_pSettings->GetParticipant(i) : nullptr;
    const PlayElement::Settings* settings = config != nullptr ? config->FindPlayElement(params.Id) : nullptr;
    // The element works with pointers to both records rather than copies, so the race
    // configuration and the participants must outlive the elements. A null settings record is
    // normal and leaves the element enabled.
    component->AddPlayElement(element, settings, &params);
  }
}

void CZL_PlayManager::SetPlayElementState(const char* name, bool enabled) {
  const CObjectId id = name != nullptr && name[0] != '\0' ? CObjectId(name) : CObjectId();
  for (int i = 0; i < GetLoopCount(); ++i) {
    CZL_PlayComponent* component = GetComponent(i);
    PlayElement* element = component != nullptr ? component->FindPlayElement(id) : nullptr;
    // Overrides the value from the settings record and lasts until SetupSplines makes the elements
    // anew. Vehicles without this element are skipped.
    if (element != nullptr) element->Enabled = enabled;
  }
}

void CZL_PlayManager::SetChallengeSettings(CZL_ChallengeSettings* settings) {
  m_pChallengeSettings = settings;
  for (int i = 0; i < GetLoopCount(); ++i) {
    if (CZL_PlayComponent* component = GetComponent(i)) component->SetChallengeSettings(settings);
  }
}

// Maps the track's checkpoint distances to main spline samples and gives each sample its sector
// number. Sectors count up from 1 at the first matched checkpoint and return to 0 past the finish
// line; with three matched they read 0, 1, 2, 3, 0 along the track. The finish line has to be set
// beforehand.
void CZL_PlayManager::SetupCheckpoints() {
  m_iCheckPointNum = 0;
  CZL_SampledSpline* main = GetSpline(0);
  if (main == nullptr || main->SampleCount <= 0) return;
  const int n = main->SampleCount;
  auto allSectorZero = [&]() {
    for (int i = 0; i < n; ++i) main->Sample[i].CheckpointSector = 0;
  };
  if (m_bCheckpointSwitch) {
    allSectorZero();
    return;
  }
  const bool closed = main->Closed;
  // An open track is taken 200 shorter than its spline, and d0 below starts its distances 100
  // after the first sample.
  const float length = closed ? main->Length : main->Length - 200.0f;
  KIV::CGrowableArray<float> distances;
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Race.Checkpoints");
  // The registry entry is untyped, so its class is compared before the cast.
  const auto* record = entry != nullptr && entry->m_pClass == Checkpoints::GetMetadata()
                           ? static_cast<const Checkpoints*>(entry->m_pObject)
                           : nullptr;
  const bool found = record != nullptr && m_pSettings != nullptr && record->GetDistances(m_pSettings->Track, length, distances);
  if (!found || distances.Count() == 0) {
    allSectorZero();
    return;
  }
  if (distances.Count() > kMaxCheckpoints) {
    PlayLog().Warning("%d checkpoint distances: only the first %d are used", distances.Count(), kMaxCheckpoints);
    while (distances.Count() > kMaxCheckpoints) distances.PopBack();
  }
  if (closed) {
    for (float& d : distances) {
      // A distance beyond the lap is folded back once: 1010 on a lap of 1000 becomes 10.
      if (d > length) d -= length;
    }
  }
  const int count = distances.Count();
  const float d0 = closed ? 0.0f : 100.0f;
  const float firstEnd = main->Sample[0].EndDistance;
  int start = 0;
  if (closed) {
    // EndDistance falls along the spline, so the first sample below r lies just past the first
    // checkpoint and the walk starts one sample earlier. With samples every 2, firstEnd 1000 and a
    // first distance of 250, r is 750; sample 126 at 748 is the first below it and start becomes
    // 125.
    const float r = firstEnd - distances[0] - d0;
    for (int i = 0; i < n; ++i) {
      if (main->Sample[i].EndDistance < r) {
        start = (i - 1 + n) % n;
        break;
      }
    }
  }
  delete[] m_pfNextCheckPointDistance;
  // The parentheses zero the array, so slots beyond the matched checkpoints read 0.
  m_pfNextCheckPointDistance = new float[kMaxCheckpoints]();
  const float finishEnd = GetFinishLine(0) != nullptr ? GetFinishLine(0)->EndDistance : 0.0f;
  int e = 0;
  int matched = 0;
  int sector = 0;
  bool pastFinish = false;
  for (int step = 0; step < n; ++step) {
    const int i = closed ? (start + step) % n : step;
    CZL_SplineInfo& sample = main->Sample[i];
    while (e < count) {
      // How far the sample still is from the checkpoint: positive before it, negative after it. On
      // an open track with firstEnd 1000 and a distance of 300 the target is 1000 - 300 - 100 =
      // 600, so a sample at 605 gives 5.
      float m = sample.EndDistance - (firstEnd - distances[e] - d0);
      if (closed && firstEnd - sample.EndDistance < 0.5f * length && distances[e] > 0.5f * length) {
        m = distances[e] + sample.EndDistance;
      }
      if (std::fabs(m) < 1.1f) {
        // Stored under matched rather than e, so a skipped distance leaves no gap and the first
        // m_iCheckPointNum entries are valid.
        m_pCheckpointSamples[matched] = &sample;
        m_pfNextCheckPointDistance[matched] = distances[e];
        ++matched;
        ++e;
        ++sector;
        // A sample takes one checkpoint at most; the next distance is tried from the following
        // sample.
        break;
      }
      // Passed without a sample close enough: this distance is skipped.
      if (m < -1.1f) {
        ++e;
        continue;
      }
      break;
    }
    // The finish is looked for after the last distance has been dealt with. The last matched
    // sample itself is left out, so it keeps its own sector even when it lies at the finish.
    if (e >= count && !pastFinish && matched > 0 && m_pCheckpointSamples[matched - 1] != &sample) {
      float m = sample.EndDistance - finishEnd;
      // Brings the difference into half a lap either way, so that passing the spline's seam counts
      // as passing the line. With length 1000, a sample at 990 and the finish at 20, 970 becomes
      // -30: the sample is 30 past the line.
      if (closed) m = m > 0.5f * main->Length ? m - main->Length : (m < -0.5f * main->Length ? m + main->Length : m);
      if (m < 0.0f) pastFinish = true;
    }
    if (pastFinish) sector = 0;
    sample.CheckpointSector = static_cast<KIV::uint8>(sector);
  }
  m_iCheckPointNum = static_cast<KIV::uint8>(matched);
  distances.Free();
}

// Shapes a racing line in place: a first sweep shifts samples sideways by curvature, then repeated
// passes smooth the result. Sample distances such as EndDistance are left as they were.
void CZL_PlayManager::OptimizeMainSpline(CZL_SampledSpline& spline) {
  const LineTuning t;
  const int n = spline.SampleCount;
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    CZL_SplineInfo& s = spline.Sample[i];
    float c;
    if (std::fabs(s.InvRadius) > t.straight) {
      // Against the sign of the curvature, while the straights beside a curve shift with its sign:
      // the line runs to one side before and after a curve and to the other side within it.
      c = -s.InvRadius * t.curveOffset;
    } else {
      const int next = FindCurve(spline, i, 1, t.straight);
      const int prev = FindCurve(spline, i, -1, t.straight);
      // A missing curve gets the largest float as its distance, so it counts as far beyond
      // lookDistance.
      const float ahead = next >= 0 ? s.EndDistance - spline.Sample[next].EndDistance : 3.4028235e38f;
      const float behind = prev >= 0 ? spline.Sample[prev].EndDistance - s.EndDistance : 3.4028235e38f;
      // The rule for leaving a curve applies when the last one is at most 35 behind and the next
      // at least 35 ahead: behind 20 and ahead 60 qualifies, behind 20 and ahead 10 goes by the
      // next curve. The test for behind >= 0 rejects a curve found by running round the end of the
      // spline.
      if (behind <= t.lookDistance && ahead >= t.lookDistance && behind >= 0.0f) {
        c = t.afterCurve * SideOf(spline, prev, t.straight);
      } else {
        c = t.beforeCurve * SideOf(spline, next, t.straight);
      }
    }
    // A shift that would come too close to a border is dropped whole, not shortened; the smoothing
    // passes below clamp instead.
    if (s.RightDistance + c > t.borderMargin && s.LeftDistance - c > t.borderMargin) {
      MoveSample(s, s.GetSideXZ(spline), c);
    }
  }
  for (int pass = 0; pass < t.passes; ++pass) {
    // The first and last samples have no pair of neighbours here and stay put, on closed splines
    // too. The sweep works in place, so p has already been moved in this pass and q has not.
    for (int i = 1; i + 1 < n; ++i) {
      const CZL_SplineInfo& p = spline.Sample[i - 1];
      CZL_SplineInfo& s = spline.Sample[i];
      const CZL_SplineInfo& q = spline.Sample[i + 1];
      const V3 mid{(p.Point.x + q.Point.x) * 0.5f, (p.Point.y + q.Point.y) * 0.5f, (p.Point.z + q.Point.z) * 0.5f};
      const V3 side = s.GetSideXZ(spline);
      // Only the sideways part of the way to the midpoint is used, so samples do not slide along
      // the track and their spacing is largely kept.
      float c = side.Dot({mid.x - s.Point.x, mid.y - s.Point.y, mid.z - s.Point.z});
      if (s.RightDistance + c < t.borderMargin) {
        // Shortens the move to end at the margin: with 3 on the right and c = -1 the sample would
        // be left with 2, so c becomes -0.5 and it stops at 2.5. On a track too narrow for both
        // margins the right one is served first.
        c = t.borderMargin - s.RightDistance;
      } else if (s.LeftDistance - c < t.borderMargin) {
        c = s.LeftDistance - t.borderMargin;
      }
      MoveSample(s, side, c);
    }
  }
}

// Has to follow the spline load, because ClearSplines empties the map. Lists are keyed by the
// spline's Id, so splines with the same Id share one.
void CZL_PlayManager::BuildJumpLists(const MarkerSection& points) {
  // Each line's list is refilled where it is (a map keeps its nodes' addresses) and none is dropped:
  // a list a rider found stays his line's list, so the stamp holds.
  for (int i = 0; i < m_iNOfSplines; ++i) m_JumpLists[m_Splines[i].Id.ToUInt64()].Build(m_Splines[i], points);
}

KIV::uint32 CZL_PlayManager::NewJumpListsStamp() {
  // Process-wide, as the spline stamps: no two managers, nor one manager made again at the same
  // address, ever hold the same one.
  static std::atomic<KIV::uint32> s_stamps{0};
  return NextStamp(s_stamps);
}

const MarkerList* CZL_PlayManager::FindMarkerList(const CObjectId& splineId) const {
  auto it = m_JumpLists.find(splineId.ToUInt64());
  // The pointer refers to a list inside the map and holds until ClearSplines. Null means that no
  // list was built for this spline.
  return it != m_JumpLists.end() ? &it->second : nullptr;
}

void CZL_PlayManager::BuildAutodriveZones(const MarkerSection& points) {
  // Without a paddock spline the zones stay as they were, which after a load means empty.
  if (const CZL_SampledSpline* paddock = FindSpline(CObjectId("AIPaddockSpline"))) m_AutodriveZones.Build(*paddock, points);
}

void CZL_PlayManager::SetChangeZones(const MarkerSection& points) {
  if (const CZL_SampledSpline* main = GetSpline(0)) m_ChangeZones.Build(*main, points);
}

void CZL_PlayManager::SetIgnorePaceNotesZones(const MarkerSection& points) {
  const CZL_SampledSpline* main = GetSpline(0);
  if (main == nullptr) return;
  // Borrows the zone builder to pair the points into ranges; the temporary list itself is not
  // kept.
  AutodriveZoneList pairs;
  pairs.Build(*main, points);
  m_IgnorePaceNotesZones.Clear();
  for (const AutodriveZoneList::AutodriveZoneRange& zone : pairs.GetZones()) {
    ValueRange range;
    // Distances count down towards the end of the spline, so a zone's start has the larger value
    // and becomes Upper.
    range.Upper = zone.StartDistance;
    range.Lower = zone.EndDistance;
    range.Wrap = zone.Closed;
    m_IgnorePaceNotesZones.PushBack(range);
  }
}

void CZL_PlayManager::SetHoleShotDistance(const MarkerSection& section) {
  const CZL_SampledSpline* main = GetSpline(0);
  if (section.Point.IsEmpty() || main == nullptr) return;
  CZL_CurveFollower follower;
  // Only the first point of the section counts. Without points or a main spline the distance stays
  // at kNoHoleShotDistance from ClearSplines.
  follower.Attach(main, nullptr, section.Point[0].Position);
  if (const CZL_SplineInfo* sample = follower.GetCurrentSample()) m_fHoleShotDistance = sample->EndDistance;
}

void CZL_PlayManager::InitStartDistances() {
  const CZL_SampledSpline* main = GetSpline(0);
  for (int i = 0; i < GetLoopCount(); ++i) {
    CZL_PlayComponent* component = GetComponent(i);
    if (component == nullptr) continue;
    const bool custom = m_pSettings != nullptr && (m_pSettings->RaceType & EChallenge) != 0 &&
                        m_pChallengeSettings != nullptr && m_pChallengeSettings->CustomFinishLine;
    if (custom && main != nullptr) {
      // The challenge gives its finish from the start of the spline, the component wants it from
      // the end: length 1500 with a finish at 1200 gives 300.
      component->FinishLineDistanceFromEnd = main->Length - m_pChallengeSettings->FinishLineDistance;
    } else if (const CZL_SplineInfo* line = GetVehicleFinishLine(i)) {
      component->FinishLineDistanceFromEnd = line->EndDistance;
    }
    // Comes after the finish distance has been set. With neither a custom finish nor a line, the
    // component's earlier value is the one in use.
    component->UpdateStartDistances();
    // 255 is passed as the first checkpoint when the track has none; SetupCheckpoints must have
    // run to set the count.
    component->InitCheckpoints(m_iCheckPointNum > 0 ? 0 : 255, m_iCheckPointNum);
  }
}

// ---- standings

void CZL_PlayManager::InitStandings() {
  // The arrays of the standings hold kMaxStandings entries; vehicles beyond that are left out of
  // the standings.
  m_iStandingsCount = std::min<int>(GetLoopCount(), kMaxStandings);
  int humans = 0;
  int human = -1;
  for (int i = 0; i < m_iStandingsCount; ++i) {
    Standing& entry = m_Standings[i];
    entry.VehicleIndex = i;
    entry.Position = i;
    CZL_PlayComponent* component = GetComponent(i);
    entry.Score = component != nullptr ? component->GetRaceDistance() : 0.0f;
    if (component != nullptr) component->m_uiPendingOvertakes = 0;
    if (component != nullptr && (component->GetVehicleFlags() & CZL_PlayComponent::kFlagHuman) != 0) {
      ++humans;
      human = i;
    }
  }
  // Names the human only when there is exactly one and he has opponents. Two humans, or one alone,
  // give -1.
  m_iHumanIndex = humans == 1 && m_iStandingsCount > 1 ? human : -1;
  // The negative time step skips scoring, sorting and overtakes; this call just hands the starting
  // places to the components.
  UpdateStandings(-1.0f);
}

void CZL_PlayManager::StandingComponents(CZL_PlayComponent** components, int count) const {
  // Filled by vehicle index, not by place. The caller's array must have room for count entries,
  // and vehicles without a component give null.
  for (int i = 0; i < count; ++i) components[i] = GetComponent(i);
}

// Orders the vehicles by the given distances and tells each who is directly ahead and behind. The
// order is treated as a ring: for 2, 0, 1 vehicle 2 has 0 behind it and 1 ahead.
void CZL_PlayManager::SortNeighbours(const float* pairs, int count, CZL_PlayComponent* const* components) {
  int order[kMaxStandings];
  for (int i = 0; i < count; ++i) order[i] = i;
  GenericLib::SortKeptOrder(order, count > 0 ? static_cast<std::size_t>(count) : 0, [pairs](int i) { return pairs[i]; });
  for (int p = 0; p < count; ++p) {
    CZL_PlayComponent* component = components[order[p]];
    if (component == nullptr) continue;
    component->m_iVehicleAhead = static_cast<KIV::int8>(order[p == 0 ? count - 1 : p - 1]);
    component->m_iVehicleBehind = static_cast<KIV::int8>(order[p == count - 1 ? 0 : p + 1]);
  }
}

void CZL_PlayManager::SortStandings(float* pairs, CZL_PlayComponent* const* components) {
  const int count = m_iStandingsCount;
  // Each vehicle's distance once, not once per comparison; the standings are a permutation of the
  // vehicles below the count.
  float distances[kMaxStandings];
  for (int i = 0; i < count; ++i) {
    distances[i] = components[i] != nullptr ? components[i]->RealDistanceFromFinishLine : 0.0f;
  }
  // The standings come in last step's order, which mostly still holds.
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  GenericLib::SortKeptOrder(m_Standings, n, [&distances](const Standing& s) { return distances[s.VehicleIndex]; });
  // Places are sorted by RealDistanceFromFinishLine, neighbours by the DistanceFromFinishLine
  // values in pairs, so the vehicle ahead on the track need not be the one a place better.
  SortNeighbours(pairs, count, components);
}

void CZL_PlayManager::UpdateStandings(float dt) {
  CZL_PlayComponent* components[kMaxStandings];
  StandingComponents(components, m_iStandingsCount);
  UpdateStandingsOf(dt, components);
}

// Components are indexed by vehicle and must cover m_iStandingsCount entries. A negative dt just
// publishes places, zero also scores and sorts, and a positive one records overtakes as well.
void CZL_PlayManager::UpdateStandingsOf(float dt, CZL_PlayComponent* const* components) {
  const int count = m_iStandingsCount;
  // A standing's vehicle index is below the count (the standings are a permutation of them).
  int previous[kMaxStandings] = {};
  // The old places are saved before sorting, because the overtake check at the end compares them
  // with the new ones.
  for (int i = 0; i < count; ++i) previous[m_Standings[i].VehicleIndex] = m_Standings[i].Position;
  if (dt >= 0.0f) {
    float pairs[kMaxStandings] = {};
    for (int i = 0; i < count; ++i) {
      Standing& entry = m_Standings[i];
      CZL_PlayComponent* component = components[entry.VehicleIndex];
      // Finished vehicles are passed over, so a score set by FreezeStandingScore stays.
      if (component != nullptr && (component->GetVehicleFlags() & CZL_PlayComponent::kFlagFinished) == 0) {
        component->UpdateCheckpoints(dt);
        component->UpdateLap();
        // The flag is read a second time because the updates just made can finish the vehicle.
        if ((component->GetVehicleFlags() & CZL_PlayComponent::kFlagFinished) == 0) {
          entry.Score = component->GetRaceDistance();
        } else {
          // Finished by this pass of the line: its distance still reaches the line (the frozen
          // score stays), so the leader's remaining distance comes to 0 for the chequered flag.
          component->GetRaceDistance();
        }
      }
      // Above, i was a place; here it is a vehicle index. One loop can serve both because the
      // standings are a permutation of the same range.
      const CZL_PlayComponent* own = components[i];
      pairs[i] = own != nullptr ? own->DistanceFromFinishLine : 0.0f;
    }
    if (AllStandings() && m_iVehicleCount > 1) {
      SortStandings(pairs, components);
    } else if (!AllStandings()) {
      for (int i = 0; i < count; ++i) {
        if (CZL_PlayComponent* component = components[i]) {
          // Without the full standings the neighbours simply follow the vehicle indices as a ring:
          // of four vehicles, 0 has 3 ahead and 1 behind.
          component->m_iVehicleAhead = static_cast<KIV::int8>(i == 0 ? count - 1 : i - 1);
          component->m_iVehicleBehind = static_cast<KIV::int8>(i == count - 1 ? 0 : i + 1);
        }
      }
    }
  }
  bool improved = false;
  int now[kMaxStandings] = {};
  for (int i = 0; i < count; ++i) {
    Standing& entry = m_Standings[i];
    // Position still holds the previous place here, so a larger value means the vehicle moved up.
    // In a permutation any change moves somebody up, so this one test catches every reordering.
    if (entry.Position > i) improved = true;
    entry.Position = i;
    now[entry.VehicleIndex] = i;
    if (CZL_PlayComponent* component = components[entry.VehicleIndex]) component->SetPosition(i);
  }
  if (!improved) return;
  // This is vehicle 0, not the leader: the change is announced once, through that vehicle's
  // physics component.
  if (CZL_PlayComponent* first = count > 0 ? components[0] : GetComponent(0)) {
    if (first->GetPhysics() != nullptr) first->GetPhysics()->Notify(CAbsRace::kVehiclePositionsChanged, 0);
  }
  if (dt <= 0.0f) return;
  for (int j = 0; j < count; ++j) {
    CZL_PlayComponent* a = components[j];
    if (a == nullptr || (a->GetVehicleFlags() & CZL_PlayComponent::kFlagGone) != 0) continue;
    for (int k = j + 1; k < count; ++k) {
      CZL_PlayComponent* b = components[k];
      if (b == nullptr || (b->GetVehicleFlags() & CZL_PlayComponent::kFlagGone) != 0) continue;
      // Vehicle k was ahead of j and is now behind, so j overtook k. With j = 0 and k = 3, vehicle
      // 0 sets bit 3 and vehicle 3 clears bit 0. The bits are vehicle indices, so 1u << k needs
      // them below 32.
      if (previous[k] - previous[j] < 1 && now[j] < now[k]) {
        b->m_uiPendingOvertakes &= ~(1u << j);
        a->m_uiPendingOvertakes |= 1u << k;
      } else if (previous[j] < previous[k] && now[k] < now[j]) {
        b->m_uiPendingOvertakes |= 1u << j;
        a->m_uiPendingOvertakes &= ~(1u << k);
      }
    }
  }
}

// Closes a vehicle's race with a score fixed by its place. index is a place in the standings while
// vehicle names the vehicle, and the caller has to pass the two that belong together. A vehicle
// already finished is left alone, so a repeated call changes nothing.
void CZL_PlayManager::FreezeStandingScore(int index, CZL_BaseVehicle* vehicle) {
  if (!AllStandings() || vehicle == nullptr || index < 0 || index >= m_iStandingsCount) return;
  auto* component = static_cast<CZL_PlayComponent*>(GetComponent(vehicle->GetIndex()));
  if (component == nullptr || (component->GetVehicleFlags() & CZL_PlayComponent::kFlagFinished) != 0) return;
  CAbsVehicleResults* results = component->GetResults();
  if (results != nullptr && results->bWreck && results->eWreckReason == EZL_WR_BIKE_DAMAGED) {
    // A vehicle stopped by bike damage is classified as a finisher, so its wreck mark is taken
    // back; other wreck reasons stay in the results.
    results->bWreck = false;
    results->eWreckReason = EZL_WR_INVALID;
  }
  component->SetVehicleFlags(CZL_PlayComponent::kFlagFinished);
  if (results != nullptr && results->bDisconnected) {
    // A disconnected vehicle loses a large amount instead of getting a place score, which puts it
    // far below the others.
    m_Standings[index].Score -= 100000.0f;
  } else {
    // Better places score more: of 8 vehicles, place 0 gets 80000 and place 7 gets 10000.
    m_Standings[index].Score = static_cast<float>(m_iVehicleCount - index) * 10000.0f;
  }
}

void CZL_PlayManager::GetPositions(int* out) const {
  if (out == nullptr) return;
  // out is indexed by vehicle and must have room for m_iStandingsCount entries.
  for (int i = 0; i < m_iStandingsCount; ++i) out[m_Standings[i].VehicleIndex] = m_Standings[i].Position;
}

// Walks the standings from a vehicle's place in the given direction. With the order 4, 1, 3 a step
// of -1 from vehicle 4 gives 3 when wrapping and -1 otherwise.
int CZL_PlayManager::StepPlace(int vehicle, int direction, bool wrap, bool activeOnly) const {
  const int count = m_iStandingsCount;
  int place = -1;
  for (int i = 0; i < count; ++i) {
    if (m_Standings[i].VehicleIndex == vehicle) place = i;
  }
  // A vehicle that is not in the standings has no neighbours.
  if (place < 0 || count == 0) return -1;
  bool wrapped = false;
  for (int guard = 0; guard < count; ++guard) {
    place += direction;
    if (place < 0 || place >= count) {
      if (!wrap || wrapped) return -1;
      wrapped = true;
      place = place < 0 ? count - 1 : 0;
    }
    const int candidate = m_Standings[place].VehicleIndex;
    // Once round and back at the vehicle itself: nobody else qualifies.
    if (candidate == vehicle) return -1;
    if (!activeOnly) return candidate;
    const CZL_BaseVehicle* v = GetItem(candidate);
    if (v != nullptr && v->IsActive) return candidate;
  }
  return -1;
}

int CZL_PlayManager::GetVehicleAhead(int vehicle, bool wrap, bool activeOnly) const {
  return StepPlace(vehicle, -1, wrap, activeOnly);
}

int CZL_PlayManager::GetVehicleBehind(int vehicle, bool wrap, bool activeOnly) const {
  return StepPlace(vehicle, 1, wrap, activeOnly);
}

void CZL_PlayManager::ResetHighlights() {
  if (m_bPlayHighlights) {
    m_Highlights.StartPlayback(m_Vehicles);
  } else {
    m_Highlights.Clear();
  }
}

// ---- per step

void CZL_PlayManager::UpdateGapMatrix(float dt) {
  (void)dt;
  const int count = GetLoopCount();
  // Each vehicle's component once, not once per pair.
  constexpr int kLocal = 64;
  CZL_PlayComponent* local[kLocal] = {};
  KIV::CGrowableArray<CZL_PlayComponent*> more;
  CZL_PlayComponent** components = local;
  // A field that fits the local array needs no allocation. If the longer list cannot be allocated,
  // listed is false and at() looks components up one by one.
  const bool listed = count <= kLocal || more.Resize(count);
  if (count > kLocal && listed) components = &more[0];
  if (listed) {
    StandingComponents(components, count);
  }
  auto at = [&](int i) { return listed ? components[i] : GetComponent(i); };
  for (int i = 0; i < count; ++i) {
    if (CZL_PlayComponent* component = at(i)) component->UpdateSideDistance();
  }
  // A field without a null component has its rows written from its list at once; without room for
  // a long list each pair's components are looked up again.
  const bool whole = listed && CZL_PlayComponent::UpdateGapsOfList(components, count);
  // The slower path for a field with a null component or no list. Each pair is handled once, from
  // its lower index: four vehicles make six pairs.
  for (int i = 0; i < count && !whole; ++i) {
    CZL_PlayComponent* a = at(i);
    if (a == nullptr) continue;
    if (listed) {
      a->UpdateGapsAfter(i, components, count);
      continue;
    }
    for (int j = i + 1; j < count; ++j) {
      if (CZL_PlayComponent* b = GetComponent(j)) a->UpdateGapWith(i, j, *b);
    }
  }
  // The AI's follower step once for the field: nothing the tracking does changes the AI's settings.
  const int followerSteps = CZL_PlayComponent::FollowerSteps();
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = GetItem(i);
    CZL_PlayComponent* component = at(i);
    // Inactive vehicles, and those without physics, keep the tracking they had.
    if (vehicle == nullptr || component == nullptr || !vehicle->IsActive || component->GetPhysics() == nullptr) continue;
    component->UpdateTracking(component->GetPhysics()->m_reference.m_position, followerSteps);
  }
}

void CZL_PlayManager::Update(float dt, float raceTime) {
  const int count = GetLoopCount();
  // Each vehicle's component once for the standings and the play rules, as far as either goes (the
  // standings never past their cap); nothing in the standings hands a vehicle another one.
  CZL_PlayComponent* components[kMaxStandings] = {};
  const int listed = std::min(std::max(count, m_iStandingsCount), kMaxStandings);
  StandingComponents(components, listed);
  // A zero time step leaves the standings untouched, while the loop below still runs the play
  // elements with that dt.
  if (dt > 0.0f) UpdateStandingsOf(dt, components);
  // Taking the address of the first entry needs a non-empty list.
  CZL_BaseVehicle* const* vehicles = count > 0 ? &m_Vehicles[0] : nullptr;
  for (int i = 0; i < count; ++i) {
    // Vehicles past the standings' cap are not in the array and are looked up singly.
    CZL_PlayComponent* component = i < listed ? components[i] : GetComponent(i);
    if (component == nullptr) continue;
    // Set before the activity check, so inactive vehicles get the race time too.
    component->RaceTime = raceTime;
    const CZL_BaseVehicle* vehicle = GetItem(i);
    if (vehicle == nullptr || !vehicle->IsActive) continue;
    component->ApplyStartHold();
    component->UpdatePlayElements(dt, vehicles, count);
    if (m_bEnableStats) {
      bool overtook = false;
      component->DetectOvertakes(dt, vehicles, count, overtook);
    }
  }
  if (m_bPlayHighlights) m_Highlights.UpdatePlayback(m_Vehicles);
}

// ---- state stream

void CZL_PlayManager::WriteState(NET::BitStream& stream) const {
  // The standings' six-bit indices gathered in one run: the same bits as their single writes.
  NET::BitRun run(stream);
  // Vehicle indices go out in order of place; six bits hold 0 to 63, so eight vehicles take 48
  // bits. The count is not written, so the reader must already have the same m_iStandingsCount.
  for (int i = 0; i < m_iStandingsCount; ++i) run.UIntBits(static_cast<KIV::uint32>(m_Standings[i].VehicleIndex), 6);
}

void CZL_PlayManager::ReadState(NET::BitStream& stream) { ReadStandings(stream); }

bool CZL_PlayManager::ReadStandings(NET::BitStream& stream) {
  const int count = m_iStandingsCount;
  // The indices are gathered here first and copied once all have passed, so a refused state leaves
  // the present standings as they were.
  int read[kMaxStandings] = {};
  bool seen[kMaxStandings] = {};
  for (int i = 0; i < count; ++i) {
    read[i] = stream.ReadInt32Bits(6);
    if (stream.HasFailed()) return false;
    // Each index must be in range and appear once. The rest of the manager uses these values as
    // array indices and relies on the standings being a permutation.
    if (read[i] < 0 || read[i] >= count || read[i] >= m_iVehicleCount || seen[read[i]]) {
      PlayLog().Warning("standings state refused: vehicle index %d at place %d", read[i], i);
      return false;
    }
    seen[read[i]] = true;
  }
  CZL_PlayComponent* components[kMaxStandings];
  StandingComponents(components, m_iStandingsCount);
  for (int i = 0; i < count; ++i) {
    Standing& entry = m_Standings[i];
    entry.VehicleIndex = read[i];
    entry.Position = i;
    CZL_PlayComponent* component = components[read[i]];
    if (component == nullptr) continue;
    // Finished vehicles get a score by place on the same scale of 10000 that FreezeStandingScore
    // uses: place 2 of 6 gives 40000. The others are scored from their own race distance.
    entry.Score = (component->GetVehicleFlags() & CZL_PlayComponent::kFlagFinished) != 0
                      ? static_cast<float>(count - i) * 10000.0f
                      : component->GetRaceDistance();
    component->SetPosition(i);
  }
  // Sent after each accepted state, whether or not the order changed.
  if (CZL_PlayComponent* first = count > 0 ? components[0] : GetComponent(0)) {
    if (first->GetPhysics() != nullptr) first->GetPhysics()->Notify(CAbsRace::kVehiclePositionsChanged, 0);
  }
  float pairs[kMaxStandings] = {};
  for (int i = 0; i < count; ++i) pairs[i] = components[i] != nullptr ? components[i]->DistanceFromFinishLine : 0.0f;
  // Neighbours are not part of the stream; they are worked out again from the local distances.
  SortNeighbours(pairs, count, components);
  return true;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_PlayManager::GetMetadata() {
  using M = CZL_PlayManager;
  // The 8 matches the number of properties added below. The class is marked kNotCreatable;
  // managers are made by CZL_PlayManager::Of.
  return DescribeClass<M, 8, kNotCreatable>({"CZL_PlayManager"}, [](ClassProperties& p) {
    p.Add<GUInt8>("m_iCheckPointNum", offsetof(M, m_iCheckPointNum), sizeof(GUInt8));
    p.Add<GChar[kSplineNameSize]>("m_szSplineName", offsetof(M, m_szSplineName), sizeof(M::m_szSplineName));
    p.Add<GInt>("m_iNOfSplines", offsetof(M, m_iNOfSplines), sizeof(GInt));
    p.Add<GInt>("m_iHumanIndex", offsetof(M, m_iHumanIndex), sizeof(GInt));
    p.Add<GBool>("m_bEnableStats", offsetof(M, m_bEnableStats), sizeof(GBool));
    p.Add<GBool>("m_bPlayHighlights", offsetof(M, m_bPlayHighlights), sizeof(GBool));
    p.Add<GBool>("m_bAlreadyOptimizedSpline", offsetof(M, m_bAlreadyOptimizedSpline), sizeof(GBool));
    p.Add<GInt>("m_iNOfFinishLines", offsetof(M, m_iNOfFinishLines), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

float GetDistanceToFinish(float distance) {
  const CAbsRace* race = GetCurrentRace();
  const CZL_PlayManager* manager = race != nullptr ? CZL_PlayManager::OfRace(*race) : nullptr;
  const CZL_SampledSpline* main = manager != nullptr ? manager->GetSpline(0) : nullptr;
  const float length = main != nullptr ? main->Length : 0.0f;
  // Measured to the end of the main spline, not to a finish line sample: 400 on a length of 1500
  // leaves 1100. Without a race or spline the length is 0 and the result is the negated distance.
  return length - distance;
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedPlayManagerClasses[];
const KIV::Metadata::Class* const g_forcedPlayManagerClasses[] = {
    CZL_PlayManager::GetMetadata()};
