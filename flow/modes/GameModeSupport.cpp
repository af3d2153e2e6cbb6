/*
 * Helper functions for game mode controllers: reading records out of a save package, tying objects
 * to save binders, connecting voice-over, marking statistics and copying player choices. They keep
 * no state of their own apart from the log; they look up the module or container they need on each
 * call and mostly do nothing when it is absent. Several come in pairs that a mode calls on
 * creation and destruction, such as AttachVoiceOver with DetachVoiceOver and MarkStatsGameMode
 * with ClearStatsGameMode.
 */
#include "flow/modes/GameModeSupport.h"

#include <cmath>
#include <cstring>

#include "career/stats/GameStats.h"
#include "career/stats/ZEPHStats.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/MacroController.h"
#include "flow/macro/PackageRecords.h"
#include "gamedata/options/PlayerChoice.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Property.h"
#include "modules/ModuleInterfaces.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/module/SaveSystemModule.h"

namespace GameModes {

const KIV::LogContext& GameModesLog() {
  static const KIV::LogContext log("/GAME/MODES");
  return log;
}

// A null label matches nothing, so callers can pass on what they received without a test; expected
// must not be null.
bool LabelIs(const char* label, const char* expected) { return label != nullptr && std::strcmp(label, expected) == 0; }

// The cast is unchecked, so the record name and the type have to agree; the same goes for the
// other readers below.
GameData::Options* ReadSavedOptions(const DynamicMetadataClass* package) {
  return static_cast<GameData::Options*>(ReadPackageRecord(package, "Options"));
}

// Returns false and leaves the target as it was when there is no saved choice, or when the saved
// one is the target itself.
bool ReadSavedPlayerChoice(const DynamicMetadataClass* package, GameData::PlayerChoice& into) {
  const auto* saved = static_cast<const GameData::PlayerChoice*>(ReadPackageRecord(package, "PlayerChoice"));
  if (saved == nullptr || saved == &into) return false;
  CopyPlayerChoice(*saved, into);
  return true;
}

GameData::RaceOptionsContextSettingsSet* ReadSavedRaceOptionsContexts(const DynamicMetadataClass* package) {
  return static_cast<GameData::RaceOptionsContextSettingsSet*>(ReadPackageRecord(package, "RaceOptionsContextSettingsSet"));
}

// Returns an empty string instead of null on every failure. Otherwise the pointer leads into the
// package's record and is good only as long as that record is.
const char* ReadSavedExitTransition(const DynamicMetadataClass* package) {
  if (package == nullptr || package->GetInstance() == nullptr) return "";
  const KIV::Metadata::Property* property = package->FindProperty("ExitTransition");
  if (property == nullptr || property->GetAccessor() == nullptr) return "";
  // The text is held in the record, 64 characters and its end.
  const auto* text = static_cast<const char*>(property->GetAccessor()->GetPointer(package->GetInstance(), 0));
  if (text == nullptr) return "";
  // Looks for the terminator in 65 bytes: a full text of 64 characters has it at index 64 and
  // passes. A text without one in that range counts as empty, so callers never read past the
  // record.
  return std::memchr(text, 0, 65) != nullptr ? text : "";
}

void MarkStatsGameMode(const char* gameMode) {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) {
    GameModesLog().Warning("no statistics container: the game mode %s is not recorded", gameMode);
    return;
  }
  // Only the hash of the name is stored, so the spelling has to match wherever the value is
  // compared.
  stats->m_uGameMode = KIV::Hash64(gameMode);
  GameModesLog().Info("statistics: game mode %s", gameMode);
}

void SetSoundProviderMode(CMacroController* controller, KIV::int32 mode) {
  auto* sounds = FindModuleOf<ISoundProviderConfig>(controller);
  if (sounds == nullptr) {
    GameModesLog().Info("race sounds: mode %d, no sound provider configuration to take it", static_cast<int>(mode));
    return;
  }
  sounds->SetMode(mode);
  GameModesLog().Info("race sounds: mode %d", static_cast<int>(mode));
}

void MarkStatsInRace() {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  stats->m_bInRace = 1;
  GameModesLog().Info("statistics: in race");
}

// Finds the fastest usable time for a track over all its lists. The two outputs are written only
// when a record is found, so on false they keep the caller's values.
bool FindStoredTrackRecord(const CObjectId& track, float& time, CObjectId& vehicle) {
  const auto* tracks =
      static_cast<const GameStats::TracksRecordStats*>(dblib::GetStatisticsRegistry().Find(GameStats::kTracksRecordStatsId));
  if (tracks == nullptr || track.IsEmpty()) return false;
  bool found = false;
  for (const GameStats::SingleTrackRecordStats& list : tracks->TrackRecords) {
    if (list.Id != track.ToUInt64()) continue;
    for (const GameStats::TrackRecord& record : list.Records) {
      // A saved time that is no usable time is no record.
      if (!(record.RecordTime > 0.0f) || !std::isfinite(record.RecordTime)) continue;
      // Times of 95.2, 0 and 94.8 give 94.8: the first is taken, the 0 is dropped and the last is
      // faster. On equal times the earlier record stays.
      if (!found || record.RecordTime < time) {
        time = record.RecordTime;
        // Both the null ID and 0 stand for no known vehicle and come out as an empty ID.
        vehicle = record.UsedCar != GameStats::kNullId && record.UsedCar != 0 ? CObjectId::FromUInt64(record.UsedCar) : CObjectId();
        found = true;
      }
    }
  }
  return found;
}

// Undoes MarkStatsGameMode and MarkStatsInRace together, so a mode that ends during a race leaves
// neither mark behind.
void ClearStatsGameMode() {
  if (ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer()) {
    stats->m_uGameMode = 0;
    stats->m_bInRace = 0;
    stats->m_uGameModeWord = 0;
  }
}

// Points a package part's binder at an object, or takes the object away again. The object is not
// copied, so it has to stay alive until the call with bind false.
void BindSavePackagePart(CMacroController* controller, const char* package, const char* part, void* object,
                         const KIV::Metadata::Class* type, bool bind) {
  auto* saves = FindModuleOf<ISaveSystemModule>(controller);
  SaveSystem::BaseTargetBinder* found = saves != nullptr ? saves->GetBinder(CObjectId(package), CObjectId(part)) : nullptr;
  // The class is checked before the static_cast below; a missing binder or one of another kind is
  // passed over in silence.
  if (found == nullptr || !found->GetClassID().IsA(SaveSystem::MetadataTargetBinder::s_ClassID)) return;
  auto* binder = static_cast<SaveSystem::MetadataTargetBinder*>(found);
  if (bind) {
    binder->SetObject(object, type, false);
  } else {
    // The binder lets go of the object before it is given null, so afterwards nothing in it refers
    // to a mode being destroyed.
    binder->ReleaseObject();
    binder->SetObject(nullptr, type, false);
  }
}

// The plugins get their choices and results before they are added, so they are complete once
// voice-over can call them. They are added by address and have to live until DetachVoiceOver
// removes them.
void AttachVoiceOver(CMacroController* controller, IPlayerChoices* choices, IInRaceResults* results,
                     VoiceOverPlugin::TrackPreviewVoiceOverPlugin& preview, VoiceOverPlugin::CutSceneVoiceOverPlugin& cutScene) {
  if (auto* resolver = FindModuleOf<IVoiceOverNameResolverModule>(controller)) {
    resolver->SetPlayerChoices(choices);
    resolver->SetInRaceResults(results);
  }
  preview.SetPlayerChoices(choices);
  cutScene.SetInRaceResults(results);
  cutScene.SetPlayerChoices(choices);
  if (auto* voiceOver = FindModuleOf<IVoiceOver>(controller)) {
    voiceOver->ResetCounters();
    voiceOver->AddPlugin(&preview);
    voiceOver->AddPlugin(&cutScene);
  }
}

// Needs the same plugin objects that were attached, since they are removed by address.
void DetachVoiceOver(CMacroController* controller, VoiceOverPlugin::TrackPreviewVoiceOverPlugin& preview,
                     VoiceOverPlugin::CutSceneVoiceOverPlugin& cutScene) {
  if (auto* resolver = FindModuleOf<IVoiceOverNameResolverModule>(controller)) {
    resolver->SetPlayerChoices(nullptr);
    resolver->SetInRaceResults(nullptr);
  }
  if (auto* voiceOver = FindModuleOf<IVoiceOver>(controller)) {
    voiceOver->RemovePlugin(&preview);
    voiceOver->RemovePlugin(&cutScene);
  }
}

void SetMenuResources(CMacroController* controller, bool keep) {
  if (controller == nullptr) return;
  if (auto* resources = FindModuleOf<IResources3dModule>(controller)) resources->SetMenuResources(keep);
}

// Copies field by field: whatever is not listed keeps its value in the target,
// m_ChampionshipWeekends among them. A new field that should carry over has to be added here.
void CopyPlayerChoice(const GameData::PlayerChoice& from, GameData::PlayerChoice& to) {
  to.CategoryId = from.CategoryId;
  to.RosterId = from.RosterId;
  for (int i = 0; i < GameData::PlayerChoice::kLocalPlayers; ++i) to.PilotId[i] = from.PilotId[i];
  to.TrackId = from.TrackId;
  to.NumPlayers = from.NumPlayers;
  to.WeekendId = from.WeekendId;
  to.ChampionshipId = from.ChampionshipId;
  to.CurrentWeather = from.CurrentWeather;
  to.CurrentWeekendSessionId = from.CurrentWeekendSessionId;
  to.WeekendSessionSequenceId = from.WeekendSessionSequenceId;
  // Each local player's bike set-up, as the menus left it: the mode's races start from it.
  if (&from != &to) {
    for (int i = 0; i < GameData::PlayerChoice::kLocalPlayers; ++i) to.m_Presets[i] = from.m_Presets[i];
  }
}

void PrepareInRaceCopy(InRaceResultsModule& results, GameData::EventContainer* target) {
  // A failed copy is only logged; the target container is set either way.
  if (!results.CreateWorkingCopy()) GameModesLog().Warning("the race gets no in-race copy of the event");
  results.SetTargetContainer(target);
}

}  // namespace GameModes
