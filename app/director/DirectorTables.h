#pragma once
// The director's label tables: which menu machine and which controller a phase state takes from its
// entry label. Kept apart from the states so that the choice can be checked without building them.

// The game-mode configuration chosen by the entry label of "GameModeConf".
struct DirectorGameModeEntry {
  const char* label;
  const char* menuName;
  const char* controllerClass;
};

// The row of the label (exact comparison), or null when the label chooses nothing.
const DirectorGameModeEntry* FindDirectorGameModeEntry(const char* label);

// The race's menu machine for an entry label of "Race" (exact comparison; "QuickRace" for any other
// label, an empty or null one included).
const char* DirectorRaceMenuName(const char* label);

// Whether a race entered with this label is an online session (its controller is the online one).
bool IsDirectorOnlineRaceLabel(const char* label);
