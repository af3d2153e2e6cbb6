#pragma once
// The lookups of the game database: one small function per table and question, on the database of
// DB::GetDataBase (which must exist). Absent records give null, counts and indices 0.
//
// Naming: FindX (key), GetXAt (index over every package), GetXCount, GetXIndex (key; 0 when absent,
// the same as for the first record).
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace DB {

struct AiDifficulty;
struct AudioKit;
struct AutoBrakesPreset;
struct BikeDamagePreset;
struct ButtonList;
struct Category;
struct Championship;
struct DataContent;
struct LoadingTipsConfig;
struct GameEntity;
struct GameEntityVehicle;
class IIdealSettings;
class IPilot;
class IRoster;

const DataContent* FindDataContent(const CObjectId& key);
const DataContent* GetDataContentAt(KIV::uint32 index);
int GetDataContentCount();

const AiDifficulty* FindAiDifficulty(const CObjectId& key);
const AiDifficulty* GetAiDifficultyAt(KIV::uint32 index);
int GetAiDifficultyCount();
const AutoBrakesPreset* FindAutoBrakesPreset(const CObjectId& key);
const BikeDamagePreset* FindBikeDamagePreset(const CObjectId& key);
const AudioKit* FindAudioKit(const CObjectId& key);
const ButtonList* FindButtonList(const CObjectId& key);

const Category* FindCategory(const CObjectId& key);
const Category* GetCategoryAt(KIV::uint32 index);
int GetCategoryCount();
const Championship* FindChampionship(const CObjectId& key);

const GameEntity* FindGameEntityPilot(const CObjectId& riderKey);
const GameEntity* FindGameEntityTeam(const CObjectId& teamKey);
const GameEntity* FindGameEntityTrack(const CObjectId& trackKey);
const GameEntityVehicle* FindGameEntityVehicle(const CObjectId& vehicleKey);

// The rider's global index (through its IPilot identifier); 0 when absent.
int GetPilotIndex(const CObjectId& riderKey);
int GetPilotCount();
// Null past the end.
IPilot* GetPilotAt(KIV::uint32 index);
IPilot* FindPilot(const CObjectId& riderKey);
IPilot* FindPilotByXLastId(KIV::int32 value);

IRoster* FindRoster(const CObjectId& rosterKey);
// True when the roster has an entry for the rider and the entry is fixed.
bool IsPilotEnabledInRoster(const CObjectId& riderKey, const CObjectId& rosterKey);
// Counts the fixed entries before the rider's fixed entry (true); without one, false with the count
// of all fixed entries (0 for an absent roster).
bool GetPilotRosterPosition(const CObjectId& riderKey, const CObjectId& rosterKey, KIV::int32& out);

IIdealSettings* FindIdealSettings(const CObjectId& key);

int GetDisciplinaryFlagsIdCount();
// The null identifier past the end.
CObjectId GetDisciplinaryFlagsIdAt(KIV::uint32 index);

// "RaceMaxMembersCount" of the globals (-1 until read), and that value minus 1.
KIV::int32 GetRaceMaxMembersCount();
// The loading pages' tip settings of the globals; null without a database or when the globals have
// no "LoadingTips" element.
const LoadingTipsConfig* GetLoadingTipsConfig();
KIV::int32 GetRaceMaxOpponentsCount();

}  // namespace DB

// The values of the set-up's pairs "FrontTyres" and "RearTyres"; an output whose pair is absent (or
// every output, without a set-up) is left unchanged.
void ReadFrontAndRearTyres(const DB::IIdealSettings* settings, KIV::int32& front, KIV::int32& rear);
