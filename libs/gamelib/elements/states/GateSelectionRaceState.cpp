/*
 * Opens random empty gates in the starting order and lets the local human choose a gate. Activate
 * takes the grid's slots, opens the holes, finds the player, places the vehicles and sets up the
 * selection page; the begin-input event later enables that page, and PlaceHumanOnGate moves the
 * player and places everyone again. m_Gates is the working order: PlaceOnGrid writes it back to
 * the grid element, and its pointers refer to entries owned by the grid's settings. Deactivate
 * activates the riders still inactive and hides the page.
 */
#include "gamelib/elements/states/GateSelectionRaceState.h"

#include <algorithm>
#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "os/PerformanceCounter.h"
#include "ui/pages/Page.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

constexpr const char* kBeginInputPath = "Race/GateSelection/BeginInput";
constexpr const char* kVehiclesPlacedPath = "Race/VehiclesPlacedOnGates";
constexpr const char* kHumanPlacedPath = "Race/HumanPlacedOnGate";

// This pointer and the clock below are shared by all instances of the state. Without page access
// no page is set up; without a clock the performance counter is used.
IGateSelectionPageAccess* g_pageAccess = nullptr;
GateSelectionRaceState::ClockFunction g_clock = nullptr;

int64_t GateClockMicroseconds() { return g_clock != nullptr ? g_clock() : os::GetPerformanceTimeMicroseconds(); }

// One draw of the race's generator; the state never rests at the mask (the generator's zero).
float GateDraw(KIV::int32& state) {
  const float u = Ran0Random::NextFloat(state);
  if (state == Ran0Random::kMask) state = Ran0Random::kMask - 1;
  return u;
}

// The integer part of count x (u x 0.9999), at most count - 1, with the products of the original's
// single-precision arithmetic: the scaled draw as a float, the count as a float, multiplied as doubles.
KIV::int64 GateScaledIndex(float u, KIV::int64 count) {
  // The factor keeps the index below the count even for a draw of 1: with count 4, u = 1 gives
  // 3.9996 and index 3, and u = 0.5 gives 1.9998 and index 1. The count must be at least 1, since
  // 0 would yield -1.
  const float scaled = static_cast<float>(static_cast<double>(u) * 0.9999);
  const auto index = static_cast<KIV::int64>(static_cast<double>(scaled) * static_cast<double>(static_cast<float>(count)));
  return index >= count ? count - 1 : index;
}

bool GateIsFreeAtEnd(const KIV::CGrowableArray<GateSelectionRaceState::Gate>& gates) {
  return !gates.IsEmpty() && gates.Back() == nullptr;
}

}  // namespace

IGateSelectionPageAccess* GetGateSelectionPageAccess() { return g_pageAccess; }
void SetGateSelectionPageAccess(IGateSelectionPageAccess* access) { g_pageAccess = access; }

const KIV::uint64& GateSelectionRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GateSelectionRaceStateConfig");
  return s_id;
}

const KIV::uint64& GateSelectionRaceState::Config::GetClassID() const { return StaticClassID(); }

RaceElement* GateSelectionRaceState::Config::CreateElement() const { return MemNew<GateSelectionRaceState>(); }

GateSelectionRaceState::GateSelectionRaceState() {
  // Subscribed from construction, so the event can arrive before any activation; OnBeginInput
  // therefore checks for a page.
  m_BeginInputHandler.Subscribe(kBeginInputPath);
  m_BeginInputHandler.Bind(this, &GateSelectionRaceState::OnBeginInput);
}

GateSelectionRaceState::~GateSelectionRaceState() { m_Gates.Free(); }

void GateSelectionRaceState::SetClock(ClockFunction clock) { g_clock = clock; }

KIV::int32 GateSelectionRaceState::SeedFromClock(int64_t microseconds) {
  const auto bits = static_cast<uint64_t>(microseconds);
  // Folds the high half into the low half so that both affect the seed: 0x0000000100000005 gives 5
  // ^ 1 = 4. The unsigned type keeps the shift free of sign bits.
  return static_cast<KIV::int32>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

void GateSelectionRaceState::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceState::Init(config, settings, race);
  const CAbsRaceSettings* raceSettings = race != nullptr ? race->GetSettings() : nullptr;
  const int capacity = raceSettings != nullptr ? raceSettings->Partecipant.Count() : 0;
  // This reserves room only; the gates themselves are filled in by Activate.
  if (capacity > m_Gates.Capacity()) m_Gates.Reserve(capacity);
}

StartingGridRaceElement* GateSelectionRaceState::FindGrid() const {
  RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
  if (fsm == nullptr) return nullptr;
  // The result is null both when no element has this id and when the one found is of another type.
  return dynamic_cast<StartingGridRaceElement*>(fsm->GetElements().FindElement(CObjectId("StartingGrid")));
}

// Holes are moved, not added: a null leaves the end and goes in among the riders, so the number of
// gates stays the same and the riders from there on shift back by one. Gates A, B, C, null, null
// with a hole at 1 become A, null, B, C, null. The seed is a local copy, and the same seed opens
// the same holes.
void GateSelectionRaceState::OpenHoles(KIV::CGrowableArray<Gate>& gates, const Config& config, int vehicleCount,
                                       KIV::int32 seed) {
  // A maximum below the minimum means no holes, and it keeps the range below at 1 or more.
  if (config.MaxHolesCount < config.MinHolesCount) return;
  const KIV::int64 range = static_cast<KIV::int64>(config.MaxHolesCount) - config.MinHolesCount + 1;
  // With a minimum of 1 and a maximum of 3 the range is 3; a draw of 0.5 scales to index 1, which
  // makes two holes.
  KIV::int64 holes = config.MinHolesCount + GateScaledIndex(GateDraw(seed), range);
  // Each hole takes the empty gate at the end: there are never more holes than gates.
  holes = std::min<KIV::int64>(holes, gates.Count());
  // A hole opens among the riders only: a start at or past the last rider opens none, and a start
  // before the first rider counts from the first.
  const int start = std::max(0, static_cast<int>(config.HolesStartPosition));
  // Past this check the span in the loop is at least 1, as GateScaledIndex requires.
  if (start >= vehicleCount) return;
  for (; holes > 0; --holes) {
    if (!GateIsFreeAtEnd(gates)) break;  // no empty gate left at the end to move
    const KIV::int64 span = static_cast<KIV::int64>(vehicleCount) - start;
    const int position = start + static_cast<int>(GateScaledIndex(GateDraw(seed), span));
    // With more vehicles than gates, a draw past the last gate uses up one hole and leaves the
    // order unchanged.
    if (position < gates.Count()) {
      // Erasing first keeps the length constant. The position may then equal the shortened count,
      // which puts the null back at the end.
      gates.EraseAt(gates.Count() - 1);
      gates.Insert(position, nullptr);
    }
  }
}

// Callers must have checked m_pRace. The reset follows the placement so that the vehicles take up
// their new start positions.
void GateSelectionRaceState::PlaceOnGrid(StartingGridRaceElement& grid) {
  grid.Slots = m_Gates;
  grid.PlaceVehiclesOnGrid();
  if (CZL_BaseVehicleManager* manager = m_pRace->GetVehicleManager()) manager->ResetVehiclesToStart();
}

void GateSelectionRaceState::Activate(void* context) {
  RaceState::Activate(context);
  if (m_pRace == nullptr) return;
  StartingGridRaceElement* grid = FindGrid();
  m_Gates.Clear();
  if (grid != nullptr) {
    // Rebuilding from the settings drops the holes and the player's choice of an earlier
    // activation.
    grid->BuildStartingOrder();
    m_Gates = grid->Slots;
  }
  CZL_BaseVehicleManager* manager = m_pRace->GetVehicleManager();
  const int vehicleCount = manager != nullptr ? manager->GetVehicleCount() : 0;
  if (const auto* config = dynamic_cast<const Config*>(m_pConfig)) {
    OpenHoles(m_Gates, *config, vehicleCount, SeedFromClock(GateClockMicroseconds()));
  }

  // The marker value stays if no gate holds a local human; with several, the first one counts as
  // the player.
  m_uiPlayerGate = kNoPlayerGate;
  for (int i = 0; i < m_Gates.Count() && manager != nullptr; ++i) {
    const CZL_BaseVehicle* vehicle = m_Gates[i] != nullptr ? manager->FindVehicle(m_Gates[i]->Participant) : nullptr;
    if (vehicle != nullptr && vehicle->IsLocalHuman()) {
      m_uiPlayerGate = static_cast<KIV::uint16>(i);
      break;
    }
  }
  // Without a local human there is no choice to make: the holes are not written to the grid, no
  // page is set up and no event is raised. Past this point the manager cannot be null, because the
  // player was found through it.
  if (m_uiPlayerGate == kNoPlayerGate) return;

  if (grid != nullptr) PlaceOnGrid(*grid);

  m_Selectable.Clear();
  m_Selectable.Resize(m_Gates.Count() + 1);
  // With the player on gate 3 of six and gate 1 empty, the riders on 0 and 2 are active and their
  // gates are closed to the choice, while gates 1, 3, 4 and 5 can be selected.
  for (int i = 0; i < m_Gates.Count(); ++i) {
    if (m_Gates[i] == nullptr) {
      m_Selectable.Set(i, true);
      continue;
    }
    CZL_BaseVehicle* vehicle = manager->FindVehicle(m_Gates[i]->Participant);
    if (vehicle == nullptr) continue;
    // The riders before the player stand on their gates; the player and those after still choose.
    vehicle->SetActive(i < m_uiPlayerGate);
    m_Selectable.Set(i, i >= m_uiPlayerGate);
  }

  IGateSelectionPageAccess* access = GetGateSelectionPageAccess();
  UI::Page* page = access != nullptr ? access->FindGuiElementById(*m_pRace, CObjectId("GateSelection")) : nullptr;
  static const KIV::uint64 s_pageClass = CObjectId::ValueOfName("GateSelectionPage");
  // The page is looked up by element id, so its class is checked before it is kept and handed to
  // SetUpGates.
  if (page != nullptr && page->GetClassId() == s_pageClass) {
    m_pGatePage = page;
    // The page can be seen but takes no input until OnBeginInput enables it.
    page->Enabled = false;
    page->Visible = true;
    if (const MarkerSection* zone = m_pRace->FindMarkerSection("StartingGrid")) {
      access->SetUpGates(*page, *m_pRace, *zone, m_Selectable);
    }
  }
  // Raised even when no page was found, since the vehicles have been dealt with by then.
  EventRegistry::GetInstance()->RaiseEvent(kVehiclesPlacedPath, nullptr, nullptr);
}

void GateSelectionRaceState::PlaceHumanOnGate(int gate) {
  // The test on m_uiPlayerGate also covers the case of no player, and keeps the index below within
  // the array.
  if (gate < 0 || gate >= m_Gates.Count() || m_uiPlayerGate >= m_Gates.Count()) return;
  m_iSelectedGate = gate;
  const int player = m_uiPlayerGate;
  // An empty gate is swapped with the player's, so nobody else moves. On a taken gate the player
  // is inserted and the riders between the two gates shift by one: in A, B, P, C, moving P to gate
  // 0 gives P, A, B, C.
  if (m_Gates[gate] == nullptr) {
    std::swap(m_Gates[gate], m_Gates[player]);
  } else {
    // The pointer is held in a local because erasing removes it from the array before it is
    // inserted again.
    const Gate human = m_Gates[player];
    m_Gates.EraseAt(player);
    m_Gates.Insert(gate, human);
  }
  if (StartingGridRaceElement* grid = m_pRace != nullptr ? FindGrid() : nullptr) PlaceOnGrid(*grid);
  EventRegistry::GetInstance()->RaiseEvent(kHumanPlacedPath, nullptr, nullptr);
}

void GateSelectionRaceState::OnBeginInput() {
  if (m_pGatePage == nullptr) return;
  m_pGatePage->Enabled = true;
  m_pGatePage->Visible = true;
}

int GateSelectionRaceState::Deactivate(void* context) {
  RaceState::Deactivate(context);
  // The choice is over: a rider still hidden on a gate would start the race invisible and out of the
  // physics world, so every rider on a gate takes part from here on.
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  for (int i = 0; manager != nullptr && i < m_Gates.Count(); ++i) {
    CZL_BaseVehicle* vehicle = m_Gates[i] != nullptr ? manager->FindVehicle(m_Gates[i]->Participant) : nullptr;
    // Riders already active, such as those placed before the player, are not activated a second
    // time.
    if (vehicle != nullptr && !vehicle->IsActive) vehicle->SetActive(true);
  }
  if (m_pGatePage != nullptr) {
    m_pGatePage->Enabled = false;
    m_pGatePage->Visible = false;
  }
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GateSelectionRaceState::Config::GetMetadata() {
  using C = GateSelectionRaceState::Config;
  // This also runs during static initialisation, through the constant at the end of the file, so
  // it must not depend on globals of other source files being ready. StaticClassID meets that with
  // its function-local static.
  return DescribeClass<C, 3>(
      {"GateSelectionRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GInt>("HolesStartPosition", offsetof(C, HolesStartPosition), sizeof(GInt));
        p.Add<GInt>("MinHolesCount", offsetof(C, MinHolesCount), sizeof(GInt));
        p.Add<GInt>("MaxHolesCount", offsetof(C, MaxHolesCount), sizeof(GInt));
      });
}

#pragma GCC diagnostic pop

namespace {
// Race configurations name it from their first read.
[[maybe_unused]] const KIV::Metadata::Class* const g_GateSelectionConfigClass = GateSelectionRaceState::Config::GetMetadata();
}  // namespace
