/*
 * Builds a vehicle's manoeuvres by pairing each Params entry with the settings of the same Id,
 * then passes resets, updates, race events and snapshots on to them in list order. Init fills the
 * list; until then every loop here runs over nothing. That one list is shared by all calls, and
 * its order counts: the states are written and read back to back in it. CanStart arbitrates
 * between the manoeuvres and can abort some of them, so it is more than a query.
 */
#include "challenges/ManouverTracker.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

// The local static is built on the first call, so the identifier can be asked for while other
// static objects are still being constructed.
const CObjectId& ManouverTrackerSettings::StaticClassID() {
  static const CObjectId s_id("ManouverTrackerSettings");
  return s_id;
}

const CObjectId& ManouverTracker::Params::StaticClassID() {
  static const CObjectId s_id("ManouverTrackerParams");
  return s_id;
}

const CObjectId& ManouverTracker::StaticClassID() {
  static const CObjectId s_id("ManouverTracker");
  return s_id;
}

// The first match wins and null entries are skipped. A run-time record therefore hides a
// "Manouver" record of the same Id entirely; the two are not merged.
const Manouver::Settings* ManouverTrackerSettings::Find(const CObjectId& id) const {
  for (const Manouver::Settings* settings : m_runTimeSettings) {
    if (settings != nullptr && settings->Id == id) return settings;
  }
  for (const Manouver::Settings* settings : ManouverSettings) {
    if (settings != nullptr && settings->Id == id) return settings;
  }
  return nullptr;
}

// Only the records of ManouverSettings are deleted; those in m_runTimeSettings are left alone, so
// whoever adds them keeps ownership.
ManouverTrackerSettings::~ManouverTrackerSettings() {
  for (Manouver::Settings* settings : ManouverSettings) MemDelete(settings);
  ManouverSettings.Free();
}

ManouverTracker::Params::~Params() {
  for (Manouver::Params* params : Manouvers) MemDelete(params);
  Manouvers.Free();
}

ManouverTracker::~ManouverTracker() {
  // Taken by reference, so that the null is stored in the list's own slot and not in a copy of the
  // pointer.
  for (Manouver*& manouver : m_manouvers) {
    MemDelete(manouver);
    manouver = nullptr;
  }
  m_manouvers.Free();
}

void ManouverTracker::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                           const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  // The casts give null for a null pointer as well as for a record of another kind. In both cases
  // the base element is already initialised and the tracker simply has no manoeuvres.
  const auto* trackerParams = dynamic_cast<const ManouverTracker::Params*>(params);
  const auto* trackerSettings = dynamic_cast<const ManouverTrackerSettings*>(settings);
  if (trackerParams == nullptr || trackerSettings == nullptr) return;
  // Entries that cannot be paired or made are left out without stopping the rest: with entries A,
  // B, C and no settings for B, the list becomes A, C. Positions in m_manouvers may thus differ
  // from those in the Params.
  for (const Manouver::Params* entry : trackerParams->Manouvers) {
    if (entry == nullptr) continue;
    const Manouver::Settings* found = trackerSettings->Find(entry->Id);
    if (found == nullptr) continue;
    Manouver* manouver = entry->CreateManouver();
    if (manouver == nullptr) continue;
    // The manoeuvre joins the list before its Init. If the push fails, it can be deleted while
    // still unwired, and once Init runs the tracker already owns it.
    if (!m_manouvers.PushBack(manouver)) {
      MemDelete(manouver);
      continue;
    }
    manouver->Init(entry, found, this);
  }
}

void ManouverTracker::Reset() {
  m_bStarted = false;
  m_bEnded = false;
  for (Manouver* manouver : m_manouvers) manouver->Reset();
}

void ManouverTracker::Update(float dt, CZL_BaseVehicle* const*, int) {
  if (IsRaceReplay()) return;
  for (Manouver* manouver : m_manouvers) {
    if (manouver->IsRealTime()) manouver->Update(dt);
  }
}

void ManouverTracker::WriteFields(NET::BitRun& run) const {
  // Without the flush, fields still held in the run would land in the stream after the manoeuvres'
  // states, and a reader would meet them in the wrong order.
  run.Flush();  // the manoeuvres write their states themselves
  // No count or Id separates the states, so the reading tracker must hold the same kinds of
  // manoeuvre in the same order.
  for (const Manouver* manouver : m_manouvers) manouver->WriteState(run.Stream());
}

void ManouverTracker::ReadState(NET::BitStream& stream) {
  // A snapshot that breaks off leaves the following manoeuvres as they are.
  for (Manouver* manouver : m_manouvers) {
    if (!manouver->ReadState(stream)) return;
  }
}

void ManouverTracker::StartAll() {
  // Raised before the calls, so a manoeuvre that asks HasStarted from its OnRaceStart already gets
  // true. EndAll does the same with its flag.
  m_bStarted = true;
  for (Manouver* manouver : m_manouvers) manouver->OnRaceStart();
}

void ManouverTracker::EndAll() {
  m_bEnded = true;
  for (Manouver* manouver : m_manouvers) manouver->OnRaceEnd();
}

bool ManouverTracker::CanStart(Manouver& m) {
  if (IsRaceReplay()) return false;
  // All blockers are checked before anything is aborted, so a refused m leaves the others
  // untouched. If exclusive A is running, B is refused whether or not B is exclusive; A itself
  // passes, since it is not compared with itself.
  for (Manouver* other : m_manouvers) {
    if (other != &m && other->IsExclusive() && other->IsRunning()) return false;
  }
  // With C running and not exclusive, an exclusive m aborts C and may start, whereas a
  // non-exclusive m starts beside it.
  if (m.IsExclusive()) {
    for (Manouver* other : m_manouvers) {
      if (other != &m) other->Abort();
    }
  }
  return true;
}

Manouver* ManouverTracker::FindManouver(const CObjectId& id) const {
  for (Manouver* manouver : m_manouvers) {
    if (manouver->GetParams() != nullptr && manouver->GetParams()->Id == id) return manouver;
  }
  return nullptr;
}

CZL_BaseVehicle* ManouverTracker::GetRaceVehicle() const {
  // The play component's vehicle comes first; the owner of the physics component is the fallback
  // when there is no play component or it has no vehicle.
  if (m_pPlayComponent != nullptr && m_pPlayComponent->GetVehicle() != nullptr) return m_pPlayComponent->GetVehicle();
  return m_pVehicle != nullptr ? m_pVehicle->GetOwner() : nullptr;
}

const char* ManouverTracker::GetVehicleName() const {
  const CZL_BaseVehicle* vehicle = GetRaceVehicle();
  return vehicle != nullptr ? vehicle->UniqueName.c_str() : "";
}

CustomVehicleResultsList* ManouverTracker::GetCustomResults() const {
  CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr;
  // Points into the play results, so it must not be kept longer than they live.
  return results != nullptr ? &results->m_CustomResults : nullptr;
}

bool ManouverTracker::IsRaceReplay() {
  const CAbsRace* race = GetCurrentRace();
  // No current race counts as live, not as a replay.
  return race != nullptr && race->Replay;
}

// --- metadata

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ManouverTrackerSettings::GetMetadata() {
  using S = ManouverTrackerSettings;
  return DescribeClass<S, 1>(
      {"ManouverTrackerSettings", PlayElement::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        // The array is published as "Manouver", not under its member name. The owned flag agrees
        // with the destructor, which deletes these records.
        p.AddArray<Manouver::Settings*>("Manouver", offsetof(S, ManouverSettings), sizeof(S::ManouverSettings))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
      });
}

KIV::Metadata::Class* ManouverTracker::Params::GetMetadata() {
  using P = ManouverTracker::Params;
  return DescribeClass<P, 1>(
      {"ManouverTrackerParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.AddArray<Manouver::Params*>("Manouvers", offsetof(P, Manouvers), sizeof(P::Manouvers))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
      });
}

KIV::Metadata::Class* ManouverTracker::GetMetadata() {
  using T = ManouverTracker;
  return DescribeClass<T, 1>({"ManouverTracker", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.AddArray<Manouver*>("m_manouvers", offsetof(T, m_manouvers), sizeof(T::m_manouvers));
                             });
}

#pragma GCC diagnostic pop
