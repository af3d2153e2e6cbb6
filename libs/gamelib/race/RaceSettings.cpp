/*
 * Keeps the one shared race settings record and defines how any settings record owns, borrows,
 * copies and describes its entries. The vehicle configurations, the race element settings and the
 * challenge settings are held by pointer, and a single flag, m_bOwnsEntries, says for all three
 * whether this record deletes them. Copying makes the target a borrower, so the source's entries
 * must outlive the target's use of them. The metadata at the end lists the properties by name,
 * offset and size, and start-up code builds it.
 */
#include "gamelib/race/RaceSettings.h"

#include <new>

#include <cstddef>
#include <cstring>

#include "gamelib/race/ChallengeSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"

namespace {
// Made on first use, never destroyed: it may hold the game mode's configurations by then.
CAbsRaceSettings* g_pRaceSettingsRecord = nullptr;
}  // namespace

// The pointer starts as a constant null, so this also works when called from another file's
// start-up code. The address stays the same for the whole run, even across a reset.
CAbsRaceSettings& GetRaceSettingsRecord() {
  if (g_pRaceSettingsRecord == nullptr) g_pRaceSettingsRecord = new CAbsRaceSettings();
  return *g_pRaceSettingsRecord;
}

void ResetRaceSettingsRecord() {
  CAbsRaceSettings& record = GetRaceSettingsRecord();
  // Destroying and rebuilding in the same storage keeps references to the record usable, but
  // pointers to entries it owned are dead afterwards. On a first call the record is made,
  // destroyed and made again.
  record.~CAbsRaceSettings();
  new (&record) CAbsRaceSettings();
}

CAbsRaceSettings::CAbsRaceSettings() : Weather("Clear") { Partecipant.Reserve(kMaxVehicles); }

CAbsRaceSettings::~CAbsRaceSettings() {
  // The entries go first: Free drops the arrays that hold the pointers needed to delete them.
  ReleaseEntries();
  Partecipant.Free();
  m_RaceElements.Free();
}

void CAbsRaceSettings::ReleaseEntries() {
  // A borrowing record skips the deletes, because another record still uses the same objects.
  if (m_bOwnsEntries) {
    for (CVehicleCfg* config : Partecipant) MemDelete(config);
    for (::RaceElement::Settings* settings : m_RaceElements) MemDelete(settings);
    MemDelete(ChallengeSettings);
  }
  // Emptied in both cases, so that no pointer to a deleted or borrowed object stays behind and a
  // second release finds nothing to delete.
  Partecipant.Clear();
  m_RaceElements.Clear();
  ChallengeSettings = nullptr;
}

// Plain values are copied, entries only by pointer. The list is written by hand: a member added to
// the class must be added here too, or the target keeps its old value.
void CAbsRaceSettings::CopyFrom(const CAbsRaceSettings& source) {
  // Without this test, a record copied onto itself would lose its entries in the next step, before
  // they are read.
  if (&source == this) return;
  // Has to come before the copying, since it clears ChallengeSettings and both lists. A target
  // owning 3 vehicles that copies a source with 2 deletes its 3 and ends with 2 borrowed pointers.
  BorrowEntries();
  GameMode = source.GameMode;
  m_pGameConfig = source.m_pGameConfig;
  NumVehicles = source.NumVehicles;
  NumGhosts = source.NumGhosts;
  NumRewind = source.NumRewind;
  Ghost = source.Ghost;
  MaxRaceTime = source.MaxRaceTime;
  MaxRaceExtraTime = source.MaxRaceExtraTime;
  StartType = source.StartType;
  RaceType = source.RaceType;
  LapSync = source.LapSync;
  AllowVehicleCollision = source.AllowVehicleCollision;
  UseFullEvolvePredictedWorld = source.UseFullEvolvePredictedWorld;
  UseInputPrediction = source.UseInputPrediction;
  OnlineRealVehicles = source.OnlineRealVehicles;
  UseLowFreqWorld = source.UseLowFreqWorld;
  SimulateAllPhysicsObjects = source.SimulateAllPhysicsObjects;
  DifficultyLevel = source.DifficultyLevel;
  DamageMultiplier = source.DamageMultiplier;
  GraphicalDamageMultiplier = source.GraphicalDamageMultiplier;
  DamageImpulseMultiplier = source.DamageImpulseMultiplier;
  DamageWreckMultiplier = source.DamageWreckMultiplier;
  AIDamageMultiplier = source.AIDamageMultiplier;
  AIGraphicalDamageMultiplier = source.AIGraphicalDamageMultiplier;
  AIDamageImpulseMultiplier = source.AIDamageImpulseMultiplier;
  AIDamageWreckMultiplier = source.AIDamageWreckMultiplier;
  Weather = source.Weather;
  WetCondition = source.WetCondition;
  AirTemperature = source.AirTemperature;
  AsphaltTemperature = source.AsphaltTemperature;
  TrajectoryHelp = source.TrajectoryHelp;
  EnglishUnits = source.EnglishUnits;
  InputMode = source.InputMode;
  TelemetryEnabled = source.TelemetryEnabled;
  ShowDriverName = source.ShowDriverName;
  ShowPhantoms = source.ShowPhantoms;
  ChallengeSettings = source.ChallengeSettings;
  // Terrains is an array member, so sizeof covers the whole buffer and not the size of a pointer.
  std::memcpy(Terrains, source.Terrains, sizeof(Terrains));
  Track = source.Track;
  TyresCatalog = source.TyresCatalog;
  for (CVehicleCfg* config : source.Partecipant) Partecipant.PushBack(config);
  AutoOptimizeMainSpline = source.AutoOptimizeMainSpline;
  for (::RaceElement::Settings* settings : source.m_RaceElements) m_RaceElements.PushBack(settings);
  SplitScreenPlayers = source.SplitScreenPlayers;
  Category = source.Category;
}

void CAbsRaceSettings::BorrowEntries() {
  // Release while the flag still has its old value; clearing it first would leak the entries this
  // record owned.
  ReleaseEntries();
  m_bOwnsEntries = false;
}

// Returns false for null, for an unset id and for a record already listed, and otherwise what the
// array's PushBack returns. Once added, the settings are deleted with the record if it owns its
// entries.
bool CAbsRaceSettings::AddRaceElement(::RaceElement::Settings* settings) {
  if (settings == nullptr || settings->Id == CObjectId()) return false;
  // The game mode builds its settings again for every session: a record already listed stays once.
  if (m_RaceElements.Find(settings) >= 0) return false;
  return m_RaceElements.PushBack(settings);
}

// The settings hold members of mixed access; g++ gives their offsets all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CAbsRaceSettings::GetMetadata() {
  using R = CAbsRaceSettings;
  // 41 is the number of slots filled below: 33 up to ChallengeSettings, 3 up to TyresCatalog and 5
  // after the macro ends. Change it together with the list. OnlineRealVehicles, the two wreck
  // multipliers and m_pGameConfig are copied by CopyFrom but are not described here.
  return DescribeClass<R, 41>({"RaceSettings"}, [](ClassProperties& p) {
    int i = 0;
    // The flagged properties are the ones the race's set-up keeps (the metadata layer's flag 4).
    auto add = [&](KIV::Metadata::Property& property, bool flagged) {
      // The argument p[i] is evaluated before this body runs, so each property fills slot i, and
      // afterwards p[i - 1] is the one just added.
      ++i;
      property.SetFlag(KIV::Metadata::kPropertySaved, flagged);
    };
// Takes offset and size from the same member, so the two cannot disagree; the type is given by
// hand and must match the member.
#define ZEPH_SETTING(T, xml, member, flagged) \
  add(MakeProperty<T>(p[i], xml, offsetof(R, member), sizeof(R::member), false), flagged)
    ZEPH_SETTING(CObjectId, "GameMode", GameMode, false);
    ZEPH_SETTING(GInt, "NumVehicles", NumVehicles, true);
    ZEPH_SETTING(GInt, "NumGhosts", NumGhosts, true);
    ZEPH_SETTING(GInt, "NumRewind", NumRewind, true);
    ZEPH_SETTING(GBool, "Ghost", Ghost, false);
    ZEPH_SETTING(GReal, "MaxRaceTime", MaxRaceTime, true);
    ZEPH_SETTING(GReal, "MaxRaceExtraTime", MaxRaceExtraTime, false);
    // The property name differs from the member name here; the text is the name the metadata
    // carries.
    ZEPH_SETTING(EStartType, "EStartType", StartType, true);
    ZEPH_SETTING(ERaceType, "RaceType", RaceType, true);
    ZEPH_SETTING(GBool, "LapSync", LapSync, false);
    ZEPH_SETTING(GBool, "AllowVehicleCollision", AllowVehicleCollision, true);
    ZEPH_SETTING(GBool, "UseFullEvolvePredictedWorld", UseFullEvolvePredictedWorld, true);
    ZEPH_SETTING(GBool, "UseInputPrediction", UseInputPrediction, true);
    ZEPH_SETTING(GBool, "UseLowFreqWorld", UseLowFreqWorld, true);
    ZEPH_SETTING(GBool, "SimulateAllPhysicsObjects", SimulateAllPhysicsObjects, true);
    ZEPH_SETTING(GInt, "DifficultyLevel", DifficultyLevel, true);
    ZEPH_SETTING(GReal, "DamageMultiplier", DamageMultiplier, true);
    ZEPH_SETTING(GReal, "GraphicalDamageMultiplier", GraphicalDamageMultiplier, true);
    ZEPH_SETTING(GReal, "DamageImpulseMultiplier", DamageImpulseMultiplier, true);
    ZEPH_SETTING(GReal, "AIDamageMultiplier", AIDamageMultiplier, false);
    ZEPH_SETTING(GReal, "AIGraphicalDamageMultiplier", AIGraphicalDamageMultiplier, false);
    ZEPH_SETTING(GReal, "AIDamageImpulseMultiplier", AIDamageImpulseMultiplier, false);
    ZEPH_SETTING(CObjectId, "Weather", Weather, true);
    ZEPH_SETTING(GBool, "WetCondition", WetCondition, true);
    ZEPH_SETTING(GReal, "AirTemperature", AirTemperature, false);
    ZEPH_SETTING(GReal, "AsphaltTemperature", AsphaltTemperature, false);
    ZEPH_SETTING(GBool, "TrajectoryHelp", TrajectoryHelp, false);
    ZEPH_SETTING(GBool, "EnglishUnits", EnglishUnits, false);
    ZEPH_SETTING(GInt, "InputMode", InputMode, false);
    ZEPH_SETTING(GBool, "TelemetryEnabled", TelemetryEnabled, false);
    ZEPH_SETTING(GBool, "ShowDriverName", ShowDriverName, false);
    ZEPH_SETTING(GBool, "ShowPhantoms", ShowPhantoms, false);
    ZEPH_SETTING(CZL_ChallengeSettings*, "ChallengeSettings", ChallengeSettings, false);
    // After 33 additions i is 33, so this marks slot 32, ChallengeSettings. It must directly
    // follow that line, or the flag lands on another property.
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    ZEPH_SETTING(GChar[260], "Terrains", Terrains, true);
    ZEPH_SETTING(CObjectId, "Track", Track, true);
    ZEPH_SETTING(CObjectId, "TyresCatalog", TyresCatalog, true);
#undef ZEPH_SETTING
    // An array of pointers needs the array form, which takes the element type; the size is that of
    // the array object, not of its contents.
    add(MakeArrayProperty<CVehicleCfg*>(p[i], "Partecipant", offsetof(R, Partecipant), sizeof(R::Partecipant), false),
        true);
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GBool>(p[i], "AutoOptimizeMainSpline", offsetof(R, AutoOptimizeMainSpline), sizeof(GBool), false),
        false);
    add(MakeArrayProperty<::RaceElement::Settings*>(p[i], "RaceElement", offsetof(R, m_RaceElements),
                                                    sizeof(R::m_RaceElements), false),
        false);
    // Slot 38, the race element list, is marked as owned, like the vehicles and the challenge
    // settings: the same three members that ReleaseEntries deletes.
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GInt>(p[i], "SplitScreenPlayers", offsetof(R, SplitScreenPlayers), sizeof(GInt), false), false);
    add(MakeProperty<CObjectId>(p[i], "Category", offsetof(R, Category), sizeof(CObjectId), false), false);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedRaceSettingsClasses[];
// The initialiser calls GetMetadata during start-up; the extern declaration above gives the const
// array external linkage, so it is not a file-local object that goes unused.
const KIV::Metadata::Class* const g_forcedRaceSettingsClasses[] = {
    CAbsRaceSettings::GetMetadata()};

#pragma GCC diagnostic pop
