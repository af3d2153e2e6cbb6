#pragma once
// What the race HUD behaviours read of the race and of the page: the current race's vehicles and
// results, its pause and replay flags, the rows and labels of a box by composed names, and the two
// queries the career and participants modules answer for a HUD row.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"

class CAbsRace;
class CAbsVehicleResults;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;

namespace Widgets {

class Label;
class UIElement;
class Widget;

namespace Hud {

// The modules a row needs are reached through the page's controller, which cannot answer them yet;
// with nothing installed a rider is no special opponent and a name label keeps its text.
class IHudQueryAccess {
 public:
  virtual ~IHudQueryAccess() = default;
  virtual bool IsSpecialOpponent(const CObjectId& participant) = 0;
  // The participant's display name; false (out untouched) without one.
  virtual bool GetParticipantName(const CObjectId& participant, TextLib::TextEntry* out) = 0;
  // The chosen track's map rotation in degrees; false (out untouched) without one.
  virtual bool GetTrackMapRotation(float* degrees) {
    (void)degrees;
    return false;
  }
};
void SetHudQueryAccess(IHudQueryAccess* access);
IHudQueryAccess* GetHudQueryAccess();

bool IsSpecialOpponent(const CObjectId& participant);

// The current race's vehicle manager, or null.
CZL_BaseVehicleManager* CurrentVehicleManager();
bool IsRacePaused();
// No current race, or it has ended: nothing about it is to be shown any more.
bool IsRaceOver();
bool IsRaceReplaying();

// The vehicle at that index and its results; false when either is missing.
bool FindVehicleResults(CZL_BaseVehicleManager* manager, int index, CZL_BaseVehicle** vehicle,
                        CAbsVehicleResults** results);

// "%s%02d" of prefix and index, and the child of class Widget of that name under from.
void FormatRowName(char* out, unsigned size, const char* prefix, int index);
Widget* FindRowWidget(UIElement* from, const char* rowName);
// The Label at "row.state.field" below from (each segment without recursion), or null.
Label* FindRowLabel(UIElement* from, const char* row, const char* state, const char* field);

// True while the computer rides the bike for its rider (its physics carries the AI bit). The QA
// automation's autopilot for an idle player does not count: the HUD then shows the player's boxes
// as he would see them riding.
bool ComputerRides(const CZL_BaseVehicle& vehicle);

// The rider's name entry of the vehicle's "PilotId"; false without a rider record.
bool GetPilotName(const CZL_BaseVehicle& vehicle, TextLib::TextEntry* out);

}  // namespace Hud
}  // namespace Widgets
