#pragma once
// The identifiers the game data and the database lookups compare by role, one shared copy of each:
// the local players, the custom riders, the reserved rider, team, track, event and lobby-mode values,
// the game modes the lookups name, the bike set-up's tyre entries, the kinds of unlockable items, the
// names under which the race options and riding helps set their bound values, and the default weather.
#include "genericlib/CObjectId.h"

namespace GameDataIds {

// Local player indexes 0 to 3.
inline constexpr CObjectId kPlayers[4] = {CObjectId("Player0"), CObjectId("Player1"), CObjectId("Player2"),
                                          CObjectId("Player3")};

// The player's own custom rider, then the eleven keys of an online roster's remote custom riders; a
// rider is a custom rider when its identifier is one of these twelve.
inline constexpr int kCustomPilotCount = 12;
inline constexpr CObjectId kCustomPilots[kCustomPilotCount] = {
    CObjectId("CUSTOM_PILOT"),          CObjectId("REMOTE_CUSTOM_PILOT1"),  CObjectId("REMOTE_CUSTOM_PILOT2"),
    CObjectId("REMOTE_CUSTOM_PILOT3"),  CObjectId("REMOTE_CUSTOM_PILOT4"),  CObjectId("REMOTE_CUSTOM_PILOT5"),
    CObjectId("REMOTE_CUSTOM_PILOT6"),  CObjectId("REMOTE_CUSTOM_PILOT7"),  CObjectId("REMOTE_CUSTOM_PILOT8"),
    CObjectId("REMOTE_CUSTOM_PILOT9"),  CObjectId("REMOTE_CUSTOM_PILOT10"), CObjectId("REMOTE_CUSTOM_PILOT11")};
inline constexpr const CObjectId& kCustomPilot = kCustomPilots[0];
inline constexpr CObjectId kInvalidPilot{"INVALID_PILOT"};

// The team that stands for no team, and the graphic team entity the database gives it.
inline constexpr CObjectId kNoTeam{"NO_TEAM"};
inline constexpr CObjectId kNoTeamEntity{"GFX_Tarvex_No_Team"};

// Race classes, and the category filter that means every class.
inline constexpr CObjectId kMX1{"MX1"};
inline constexpr CObjectId kMX2{"MX2"};
inline constexpr CObjectId kMX1Elite{"MX1_ELITE"};
inline constexpr CObjectId kAnyCategory{"Any"};

// Game modes.
inline constexpr CObjectId kOfficialQuickRace{"Official_QuickRace"};
inline constexpr CObjectId kOfficialChampionship{"Official_Championship"};
inline constexpr CObjectId kSplitScreen{"SplitScreen"};
inline constexpr CObjectId kCareer{"Career"};
inline constexpr CObjectId kTimeAttack{"TimeAttack"};
inline constexpr CObjectId kRealEvents{"RealEvents"};
inline constexpr CObjectId kOnlineQuickRace{"Online_QuickRace"};
inline constexpr CObjectId kOnlineChampionship{"Online_Championship"};
inline constexpr CObjectId kOnlineSeason{"Online_Season"};

// The names under which the game modes keep their race-option settings.
inline constexpr CObjectId kOfficialQuickRaceContext{"OfficialQuickRaceContext"};
inline constexpr CObjectId kSplitScreenContext{"SplitScreenContext"};
inline constexpr CObjectId kChampionshipContext{"ChampionshipContext"};
inline constexpr CObjectId kTimeAttackContext{"TimeAttackContext"};
inline constexpr CObjectId kRealEventsContext{"RealEventsContext"};

// The weekend's session set of a single race.
inline constexpr CObjectId kSessionSetSingleRace{"SESSION_SET_SINGLE_RACE"};

// The two track identifiers a track lookup by number never returns.
inline constexpr CObjectId kRandomTrack{"RANDOM_TRACK"};
inline constexpr CObjectId kInvalidTrack{"INVALID_TRACK"};

// The two tyre entries of a bike-settings record.
inline constexpr CObjectId kFrontTyres{"FrontTyres"};
inline constexpr CObjectId kRearTyres{"RearTyres"};

// Kinds of unlockable items.
inline constexpr CObjectId kUnlockablePilot{"Pilot"};
inline constexpr CObjectId kUnlockableTrack{"Track"};
inline constexpr CObjectId kUnlockableTeam{"Team"};
inline constexpr CObjectId kUnlockableVideo{"Video"};
inline constexpr CObjectId kUnlockablePicture{"Picture"};
inline constexpr CObjectId kUnlockableHelmet{"Helmet"};

// The race options' bound values.
inline constexpr CObjectId kTyreDecay{"TyreDecay"};
inline constexpr CObjectId kDistanceFactor{"DistanceFactor"};
inline constexpr CObjectId kTechnicalProblem{"TechnicalProblem"};
inline constexpr CObjectId kTeamReliability{"TeamReliability"};

// The riding helps' bound values.
inline constexpr CObjectId kAutomaticTransmission{"AutomaticTransmission"};
inline constexpr CObjectId kJoinedBrakes{"JoinedBrakes"};
inline constexpr CObjectId kAutoRider{"AutoRider"};
inline constexpr CObjectId kSteeringAssistance{"SteeringAssistance"};
inline constexpr CObjectId kSixAxisEnabled{"SixAxisEnabled"};
inline constexpr CObjectId kSixAxisSensibility{"SixAxisSensibility"};
inline constexpr CObjectId kMoveSensibility{"MoveSensibility"};
inline constexpr CObjectId kAutobrake{"Autobrake"};

// Reserved values: a race-options choice left to chance, the event the history gives when it has none,
// the lobby mode for which the match options give nothing.
inline constexpr CObjectId kRandom{"RANDOM"};
inline constexpr CObjectId kInvalidEvent{"INVALID_EVENT"};
inline constexpr CObjectId kInvalidLobbyMode{"InvalidLobbyMode"};

// The track conditions under which the opponents' ideal times are kept (their own pair, apart from
// the tyre compounds' "Wet").
inline constexpr CObjectId kOpponentTimesDry{"Dry"};
inline constexpr CObjectId kOpponentTimesWet{"Wet"};

// The weather a session starts with unless its settings say otherwise.
inline constexpr CObjectId kSunny{"sunny"};

}  // namespace GameDataIds
