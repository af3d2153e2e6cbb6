/*
 * Turns the participants' order from the settings into an array of grid slots and puts the
 * matching vehicles on the track's grid markers. Init builds the slots, registers the element and
 * subscribes to the load event; each event then places vehicles from the slots if grid settings
 * exist, or in the vehicle manager's order if they do not. The slots point into the settings'
 * StartingOrder array, so that array must not be reallocated or freed while they are in use.
 * GateSelectionRaceState also drives this class: it rebuilds the slots, replaces them and calls
 * the placement itself.
 */
#include "gamelib/play/PlayComponent.h"
#include "physics/splines/SampledSpline.h"
#include "gamelib/elements/StartingGridRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr const char* kGridRegistryName = "Race.StartingGrid";

const KIV::LogContext& StartingGridLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS/GRID");
  return log;
}

// The vehicle stands at the point looking along the direction, from where its play component counts.
void PlaceVehicle(CZL_BaseVehicle& vehicle, const KIV::GVector3& position, const KIV::GVector3& direction) {
  if (CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent()) physics->SetStartPosition(position, direction);
  if (CZL_PlayComponent* play = CZL_PlayComponent::Of(vehicle)) play->SetStartingPosition(position);
}

}  // namespace

// The id is computed from the name once and kept in a static, so GetClassID can hand out its
// address.
const KIV::uint64& StartingGridRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("StartingGridRaceElement");
  return s_id;
}

const KIV::uint64& StartingGridRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("StartingGridRaceElementConfig");
  return s_id;
}

RaceElement* StartingGridRaceElement::Config::CreateElement() const { return MemNew<StartingGridRaceElement>(); }

// Frees the array of pointers; the entries themselves belong to the settings.
StartingGridRaceElement::~StartingGridRaceElement() { Slots.Free(); }

void StartingGridRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  // The base call comes first because building the slots reads m_pSettings and m_pRace.
  RaceElement::Init(config, settings, race);
  BuildStartingOrder();
  KIV::MetadataRegistry::AddEntry(kGridRegistryName, this, GetMetadata());
  m_LoadHandler.Bind(this, &StartingGridRaceElement::OnLoadStartingGrid);
  m_LoadHandler.Subscribe("Race/LoadStartingGrid");
}

int StartingGridRaceElement::Release(CAbsRace* race) {
  RaceElement::Release(race);
  KIV::MetadataRegistry::RemoveEntry(kGridRegistryName);
  return 0;
}

StartingGridRaceElement::Settings* StartingGridRaceElement::GetGridSettings() const {
  // Null both without settings and with settings of another type.
  return dynamic_cast<Settings*>(m_pSettings);
}

const MarkerSection* StartingGridRaceElement::FindGrid() const {
  return m_pRace != nullptr ? m_pRace->FindMarkerSection("StartingGrid") : nullptr;
}

// Orders the entries without comparing them: each goes straight to index Position - 1 and the gaps
// stay null. With four markers and entries at positions 3 and 1, the slots become entry, null,
// entry, null.
void StartingGridRaceElement::BuildStartingOrder() {
  Settings* settings = GetGridSettings();
  int count = settings != nullptr ? settings->StartingOrder.Count() : 0;
  // The marker count takes precedence over the entry count, but it is a minimum: a higher position
  // still lengthens the array.
  if (const MarkerSection* grid = FindGrid()) count = grid->Point.Count();
  Slots.Clear();
  Slots.Reserve(count);
  if (settings != nullptr) {
    for (StartingOrderEntry& entry : settings->StartingOrder) {
      if (entry.Position <= 0) continue;  // no slot
      // This limit bounds the padding loop below, so position 29 (index 28) is the last one
      // accepted.
      if (entry.Position > kMaxSlots) {
        StartingGridLog().Warning("grid position %d is beyond the %d slots; the entry is ignored",
                                  static_cast<int>(entry.Position), kMaxSlots);
        continue;
      }
      // Entries come in any order, so the array grows with nulls just far enough: position 5 in an
      // empty array pads it to five slots and fills index 4.
      const int slot = entry.Position - 1;
      while (Slots.Count() <= slot) Slots.PushBack(nullptr);
      Slots[slot] = &entry;  // a later entry of the same position wins
    }
  }
  while (Slots.Count() < count) Slots.PushBack(nullptr);
}

void StartingGridRaceElement::OnLoadStartingGrid() {
  // Without grid settings BuildStartingOrder leaves nothing but null slots, and placing from them
  // would move nobody.
  if (GetGridSettings() != nullptr) {
    PlaceVehiclesOnGrid();
  } else {
    PlaceVehiclesInOrder();
  }
}

void StartingGridRaceElement::PlaceVehiclesOnGrid() {
  const MarkerSection* grid = FindGrid();
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  // An empty marker section ends here because the marker choice below falls back to marker 0,
  // which must exist.
  if (grid == nullptr || grid->Point.IsEmpty() || manager == nullptr) return;
  for (int i = 0; i < Slots.Count(); ++i) {
    const StartingOrderEntry* entry = Slots[i];
    if (entry == nullptr) continue;
    CZL_BaseVehicle* vehicle = manager->FindVehicle(entry->Participant);
    if (vehicle == nullptr) continue;  // a participant without a vehicle in this race
    CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
    if (entry->RunningLap > 0 || entry->RunningLapPosition > 0.0f) {
      // A running start stands on the main spline that far beyond the rider's start.
      const CZL_SplineInfo* sample = nullptr;
      KIV::GVector3 direction;
      // The lookup needs the play component. If it is missing or finds no sample, the vehicle
      // stays where it was and is not put on a marker instead.
      if (play == nullptr || !play->FindSampleAhead(entry->RunningLapPosition, sample, direction) || sample == nullptr) {
        continue;
      }
      PlaceVehicle(*vehicle, sample->Point, direction);
      play->SetGridSlot(i + 1);
      StartingGridLog().Info("grid slot %d: participant %016llx, running start", i + 1,
                             static_cast<unsigned long long>(entry->Participant.ToUInt64()));
    } else {
      if (play != nullptr) play->SetGridSlot(i);
      // A slot without a marker of its own uses the first one: with 20 markers, index 20 takes
      // marker 0.
      const Marker& marker = grid->Point[i < grid->Point.Count() ? i : 0];
      PlaceVehicle(*vehicle, marker.Position, marker.Direction);
      StartingGridLog().Info("grid slot %d: participant %016llx", i + 1,
                             static_cast<unsigned long long>(entry->Participant.ToUInt64()));
    }
  }
}

void StartingGridRaceElement::PlaceVehiclesInOrder() {
  const MarkerSection* grid = FindGrid();
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (grid == nullptr || manager == nullptr) return;
  // Vehicle i goes to marker i until the shorter list ends: with 24 vehicles and 20 markers, the
  // last four are not moved. A null vehicle leaves its marker empty.
  for (int i = 0; i < manager->GetVehicleCount() && i < grid->Point.Count(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    if (vehicle == nullptr) continue;
    PlaceVehicle(*vehicle, grid->Point[i].Position, grid->Point[i].Direction);
    StartingGridLog().Info("grid slot %d: vehicle %d, in the vehicles' order", i + 1, i);
  }
}

// ---- reflection -------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StartingGridRaceElement::GetMetadata() {
  using E = StartingGridRaceElement;
  return DescribeClass<E, 1>(
      {"StartingGridRaceElement", RaceElement::GetMetadata(), StaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.AddArray<StartingOrderEntry*>("Slots", offsetof(E, Slots), sizeof(E::Slots));
      });
}

KIV::Metadata::Class* StartingGridRaceElement::Config::GetMetadata() {
  using C = StartingGridRaceElement::Config;
  return DescribeClass<C, 1>(
      {"StartingGridRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

#pragma GCC diagnostic pop
