/*
 * Constant tables searched from top to bottom with strcmp, so labels are case-sensitive and the
 * first match wins. CGameModeConf::OnEnter takes both its controller class and its menu machine
 * from one row, while CRaceState::OnEnter asks separately for the menu name and for the kind of
 * controller. Each lookup has its own answer for a miss: null, "QuickRace" or false.
 */
#include "app/director/DirectorTables.h"

#include <cstring>

// The labels have to match the parameters that BuildTopFSM gives its transitions into the
// game-mode state. Both quick races share a controller class and differ only in their menu
// machine.
static const DirectorGameModeEntry kDirectorGameModeEntries[] = {
    {"QUICKRACE", "QuickRaceGameModeConf", "QuickRaceMacroController"},
    {"SPLITSCREEN_QUICKRACE", "SplitScreenQuickRaceGMConf", "QuickRaceMacroController"},
    {"CHAMPIONSHIP", "ChampionshipGameModeConf", "ChampionshipMacroController"},
    {"CAREER", "CareerGameModeConf", "CareerMacroController"},
    {"TIME_ATTACK", "TimeAttackGameModeConf", "TimeAttackMacroController"},
    {"REALEVENTS", "RealEventsGameModeConf", "RealEventsMacroController"},
    {"ONLINE_QUICKRACE", "OnlineQuickRaceGMConf", "OnlineQuickRaceMacroController"},
    {"ONLINE_CHAMPIONSHIP", "OnlineChampionshipGMConf", "OnlineChampionshipMacroController"},
    {"ONLINE_SPRINT_SEASON", "OnlineSprintSeasonGMConf", "OnlineSprintSeasonMacroController"},
    {"ONLINE_TRACK_DOMINATION", "OnlineTrackDominationGMConf", "OnlineTrackDominationMacroController"},
};

struct DirectorRaceMenuRow {
  const char* label;
  const char* menuName;
};

static const DirectorRaceMenuRow kDirectorRaceMenus[] = {
    {"QUICKRACE", "QuickRace"},
    {"CHAMPIONSHIP", "Championship"},
    {"FREE_PRACTICE", "FreePracticeSession"},
    {"QUALIFYING_UNIQUE", "QualifyingSession"},
    {"RACE_SESSION", "QuickRace"},
    {"FREE_PRACTICE_CHAMP", "ChampFreePracticeSession"},
    {"QUALIFYING_UNIQUE_CHAMP", "ChampQualifyingSession"},
    {"RACE_SESSION_CHAMP", "ChampQuickRace"},
    {"FREE_PRACTICE_CAREER", "CareerChampFreePracticeSession"},
    {"QUALIFYING_UNIQUE_CAREER", "CareerChampQualifyingSession"},
    {"RACE_SESSION_CAREER", "CareerChampQuickRace"},
    {"TIME_ATTACK", "TimeAttack"},
    {"ONLINE", "OnlineRace"},
    {"ONLINE_QR_QUAL", "OnlineQualifyQR"},
    {"ONLINE_QR_RACE", "OnlineRaceQR"},
    {"ONLINE_CH_QUAL", "OnlineQualifyCH"},
    {"ONLINE_CH_RACE", "OnlineRaceCH"},
    {"ONLINE_SS", "OnlineRaceSS"},
    {"ONLINE_TD", "OnlineRaceTD"},
};

// A new online session needs its label here and in the race menu table: left out here it gets the
// offline controller, left out there the "QuickRace" menu.
static const char* const kDirectorOnlineRaceLabels[] = {"ONLINE_QR_QUAL", "ONLINE_QR_RACE", "ONLINE_CH_QUAL",
                                                        "ONLINE_CH_RACE", "ONLINE_SS",      "ONLINE_TD"};

const DirectorGameModeEntry* FindDirectorGameModeEntry(const char* label) {
  if (label == nullptr) return nullptr;
  for (const DirectorGameModeEntry& entry : kDirectorGameModeEntries) {
    // The row has static storage, so the caller may keep the pointer and its strings.
    if (std::strcmp(entry.label, label) == 0) return &entry;
  }
  return nullptr;
}

const char* DirectorRaceMenuName(const char* label) {
  if (label != nullptr) {
    for (const DirectorRaceMenuRow& row : kDirectorRaceMenus) {
      if (std::strcmp(row.label, label) == 0) return row.menuName;
    }
  }
  // A misspelt label is not reported: "time_attack" would run on "QuickRace" instead of
  // "TimeAttack".
  return "QuickRace";
}

bool IsDirectorOnlineRaceLabel(const char* label) {
  if (label == nullptr) return false;
  for (const char* online : kDirectorOnlineRaceLabels) {
    if (std::strcmp(online, label) == 0) return true;
  }
  return false;
}
