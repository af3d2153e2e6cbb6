#pragma once
// What every race-session kind does when its session starts: the session defaults of its race
// settings, the choice of who races and who is only simulated (offline by the roster and the field
// size, online by presence and AI priority), the race settings filled from the player's choices and
// the results generator configured for the simulated riders.
#include "gamedata/events/EventContainer.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

class CAbsRaceSettings;

namespace GameData {

class Participant;
class ParticipantsList;
class RaceElementSettings;
class RaceEvent;
struct RaceEventData;
class WeatherConditions;

// The AI-priority comparator of the online sessions: true when A goes before B. The online game
// modes provide the implementations.
class OL_ParticipantSorterFunc {
 public:
  virtual ~OL_ParticipantSorterFunc() = default;
  virtual bool operator()(const Participant* a, const Participant* b) const = 0;
};

// The session kinds as far as their race settings' defaults differ.
enum class SessionKind { kQuickRace, kOnlineQuickRace, kFreePractice, kQualifying, kOnlineQualifying, kTimeAttack };

// The race settings' game mode of an offline race session ("Quickrace"), whatever the game mode
// that runs it: the statistics count a race by it.
const CObjectId& QuickRaceSessionMode();

// The defaults every session starts from and those of its kind. The online kinds take the quick-race
// (or qualifying) defaults first, then their own.
// The online kinds' "MaxRaceExtraTime" is the online timers' "MaxGapTimer".
void ApplySessionDefaults(CAbsRaceSettings& settings, SessionKind kind);
// A sprint-season race: "MaxRaceExtraTime" := the online timers' "MaxSSGapTimer".
void ApplySprintGap(CAbsRaceSettings& settings);

// Moves every participant of local player 0 or 1 that stands beyond the racing places
// ("RaceMaxMembersCount") into them; the riders it passes move back one place each.
void KeepLocalPlayersInRace(KIV::CGrowableArray<ParticipantId>& ids);

// One participant: a racing vehicle while racing places are left (unless the roster, when checked,
// does not enable its rider: local players always may race), and always a session participant with
// its result item. Nothing for a null participant.
void SelectRaceParticipant(RaceEvent& raceEvent, const Participant* participant, bool checkRoster,
                           const CObjectId& rosterId);
// Every participant of the list (or those of the event participants that the list knows, in set
// order), local players kept in the racing places. Nothing without a list.
void SelectRaceParticipants(RaceEvent& raceEvent, const ParticipantsList* list,
                            const EventContainer::EventParticipants* participants, bool checkRoster,
                            const CObjectId& rosterId);

// At most kOnlineRacers racers from the race event's participants list: every online player present,
// in list order, then the AI riders in the sorter's order (list order without a sorter).
inline constexpr int kOnlineRacers = 12;
void PickOnlineRacers(RaceEvent& raceEvent, const OL_ParticipantSorterFunc* sorter);

// What a session fills besides the common values, and which race-element settings it builds.
enum class SessionFill { kQuickRace, kFreePractice, kQualifying, kTimeAttack };
// The race settings from the player choice, race options and options the race event holds (nothing
// when one is missing), then the kind's race-element settings; a quick race leaves those alone when
// its settings are locked.
void FillSessionSettings(SessionFill fill, CAbsRaceSettings& settings, RaceElementSettings& elements,
                         const RaceEventData& data, const WeatherConditions* weather, bool settingsLocked = false);

// The results generator for the session's simulated riders: the event's seed, track, category, the
// track condition of the chosen weather and the AI difficulty; time mode 1 for the quick-race kinds,
// 0 for practice and qualifying. Nothing without a player choice and race options.
void ConfigureOpponents(const RaceEventData& data, KIV::int32 timeMode);

}  // namespace GameData
