#pragma once
// The classification of the quick race weekend the game saved: its "QuickRace" save package read from
// a save folder by the save device, its body read into the game mode's configuration by the save
// stream, and each race session's results put in rows and printed as a table.
#include <string>
#include <vector>

namespace raceresults {

struct ResultRow {
  int position = 0;                // 1 for the winner
  unsigned long long rider = 0;    // the participant's key
  unsigned long long bike = 0;     // the rider whose bike he rides (the vehicle information), 0 when none
  float bestLap = -1.0f;           // below 0: none
  float totalTime = -1.0f;         // below 0: none
  int laps = 0;
  bool retired = false;
  bool validTime = false;
  std::string riderName;  // from the game's database and texts, empty when not known
  std::string bikeName;
};

struct RaceTable {
  std::string session;  // "race 1", "race 2"
  std::vector<ResultRow> rows;
};

// Reads the quick race save of "<folder>/Saves/". False, with a message naming the folder or file
// and what is wrong with it, when the folder or the save is missing or cannot be read.
bool ReadQuickRaceTables(const std::string& folder, std::vector<RaceTable>& tables, std::string& error);

// The game folder's archives, database and texts, mounted as the game mounts them, until CloseGame:
// the save is read with the game's data in place (the shape of what it holds follows the database),
// and the rows are named from it. False, with a message naming the folder, when it holds no game.
// The working directory is the game folder meanwhile.
bool OpenGame(const std::string& gameFolder, std::string& error);
void CloseGame();
bool NameRidersOfOpenGame(std::vector<RaceTable>& tables, std::string& error);

// Gives the rows the names of their riders and bikes from the game folder's own database and texts
// (mounted as the game mounts its archives). False, with a message naming the folder, when the
// folder holds no game data; a rider or bike the database does not know keeps its identifier.
bool NameRiders(const std::string& gameFolder, std::vector<RaceTable>& tables, std::string& error);

// The player's statistics kept in the profile the game saved ("GameProgression"): per race category
// ("Any" counts every race) its totals and its tracks' rows with anything counted, then the career's.
struct TrackRow {
  unsigned long long track = 0;
  std::string trackName;  // from the game's database, empty when not known
  int raced = 0, won = 0, second = 0, third = 0, gpWon = 0, gpSecond = 0, gpThird = 0, poles = 0;
};
struct StatsBlock {
  std::string name;  // "Any", "MX1", "MX2", "career"
  TrackRow totals;   // the block's own totals (its track field unused)
  std::vector<TrackRow> rows;
};
struct ProfileStats {
  std::vector<StatsBlock> blocks;
  int objectivesMet = 0, objectivesMissed = 0, opponentBeaten = 0, opponentNotBeaten = 0, seasonsEnded = 0;
  int titlesMX1 = 0, titlesMX2 = 0, teamChanges = 0, teamDismisses = 0;
};

// Reads the profile of "<folder>/Saves/GameProgression" as ReadQuickRaceTables reads the quick race.
// False, with a message naming the folder or file, when it is missing or cannot be read.
bool ReadProfileStats(const std::string& folder, ProfileStats& stats, std::string& error);

// One line a block's totals, one indented line a track row.
std::string FormatProfileStats(const ProfileStats& stats);

// The table as printed: one line of headings, then one line a row ("position, rider, bike, best
// lap, total time or gap, status").
std::string FormatTable(const RaceTable& table);

// "m:ss.mmm"; "-" for a time below 0.
std::string FormatTime(float seconds);

}  // namespace raceresults
