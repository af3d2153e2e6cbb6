/*
 * Gives the HUD behaviours null-tolerant access to the current race, its vehicles and the labels
 * of a box. The race is fetched anew on each call, so nothing here holds on to a race that has
 * ended. Questions about participants go through one installed query object, kept as a plain
 * pointer that this code never deletes. Row names are composed first and then used as the leading
 * segment of a label path.
 */
#include "widgets/hud/HudRaceReading.h"

#include <cstdio>

#include "ai/AIComponent.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/VehicleResults.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"

namespace Widgets::Hud {

namespace {
IHudQueryAccess* g_hudQueryAccess = nullptr;
}

void SetHudQueryAccess(IHudQueryAccess* access) { g_hudQueryAccess = access; }
IHudQueryAccess* GetHudQueryAccess() { return g_hudQueryAccess; }

bool IsSpecialOpponent(const CObjectId& participant) {
  return g_hudQueryAccess != nullptr && g_hudQueryAccess->IsSpecialOpponent(participant);
}

CZL_BaseVehicleManager* CurrentVehicleManager() {
  CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetVehicleManager() : nullptr;
}

bool IsRacePaused() {
  CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->Pause;
}

bool IsRaceOver() {
  CAbsRace* race = GetCurrentRace();
  // A missing race counts as over, while the pause and replay tests above and below answer false
  // for it.
  return race == nullptr || race->EndRace;
}

bool IsRaceReplaying() {
  CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->Replay;
}

bool FindVehicleResults(CZL_BaseVehicleManager* manager, int index, CZL_BaseVehicle** vehicle,
                        CAbsVehicleResults** results) {
  if (manager == nullptr) return false;
  CZL_BaseVehicle* found = manager->GetItem(index);
  if (found == nullptr) return false;
  CAbsVehicleResults* record = found->GetPlayResults();
  if (record == nullptr) return false;
  // The outputs are written only once both vehicle and results are found, so a failed call leaves
  // them untouched. Either pointer may be null when the caller needs just the other.
  if (vehicle != nullptr) *vehicle = found;
  if (results != nullptr) *results = record;
  return true;
}

void FormatRowName(char* out, unsigned size, const char* prefix, int index) {
  if (out == nullptr || size == 0) return;
  // Prefix "Row" and index 3 give "Row03"; an index of 123 keeps its three digits. A name too long
  // for the buffer is cut but still terminated.
  std::snprintf(out, size, "%s%02d", prefix != nullptr ? prefix : "", index);
}

Widget* FindRowWidget(UIElement* from, const char* rowName) {
  if (from == nullptr || rowName == nullptr || rowName[0] == '\0') return nullptr;
  return static_cast<Widget*>(from->FindChildOfClass(rowName, WidgetClassId(), false));
}

Label* FindRowLabel(UIElement* from, const char* row, const char* state, const char* field) {
  if (from == nullptr) return nullptr;
  char path[256];
  // Row "Row01", state "State_VS" and field "Pos" give "Row01.State_VS.Pos".
  const int n = std::snprintf(path, sizeof(path), "%s.%s.%s", row != nullptr ? row : "",
                              state != nullptr ? state : "", field != nullptr ? field : "");
  // A path that does not fit names no element.
  if (n < 0 || n >= static_cast<int>(sizeof(path))) return nullptr;
  UIElement* element = FindByDottedPath(from, path);
  // The class test must come before the cast, since the path may name an element of another class.
  if (element == nullptr || !element->IsA(LabelClassId())) return nullptr;
  return static_cast<Label*>(element);
}

bool ComputerRides(const CZL_BaseVehicle& vehicle) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  if (physics == nullptr || (physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI) == 0) return false;
  const CZL_AIComponent* ai = FlagAI::AsAI(vehicle.GetAIComponent());
  // With the AI bit set, a missing AI component still counts as the computer riding; only a
  // component that reports an idle player's ride turns the answer to false.
  return ai == nullptr || !ai->IsRidingIdlePlayer();
}

bool GetPilotName(const CZL_BaseVehicle& vehicle, TextLib::TextEntry* out) {
  DB::IPilot* pilot = GameData::FindPilot(vehicle.PilotId);
  if (pilot == nullptr || out == nullptr) return false;
  *out = pilot->GetCompleteName();
  return true;
}

}  // namespace Widgets::Hud
