#pragma once
// What the offline game modes (quick race, time attack, real events) share: reading the saved-data
// record the main menu hands them, the statistics container's game-mode marks, the in-race results
// slot and the menu's 3D resources.
#include "gamedata/events/InRaceResults.h"
#include "kiv/core/Types.h"
#include "modules/results/InRaceResultsModule.h"

class CMacroController;
class DynamicMetadataClass;
class IInRaceResults;
class IPlayerChoices;

namespace VoiceOverPlugin {
class CutSceneVoiceOverPlugin;
class TrackPreviewVoiceOverPlugin;
}  // namespace VoiceOverPlugin

namespace GameData {
class Options;
class PlayerChoice;
class RaceOptionsContextSettingsSet;
}  // namespace GameData

namespace KIV {
class LogContext;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GameModes {

// "/GAME/MODES": what the game modes do with the statistics.
const KIV::LogContext& GameModesLog();

bool LabelIs(const char* label, const char* expected);

// The record's "Options" (null when it holds none).
GameData::Options* ReadSavedOptions(const DynamicMetadataClass* package);
// Copies the record's "PlayerChoice" into `into`; false (nothing copied) when the record has none.
bool ReadSavedPlayerChoice(const DynamicMetadataClass* package, GameData::PlayerChoice& into);
// The record's "RaceOptionsContextSettingsSet" (the race options the player kept per game mode), or null.
GameData::RaceOptionsContextSettingsSet* ReadSavedRaceOptionsContexts(const DynamicMetadataClass* package);
// The record's "ExitTransition"; the empty text when it has none.
const char* ReadSavedExitTransition(const DynamicMetadataClass* package);

// The statistics container, when there is one, learns the mode that runs (the hash of its name).
void MarkStatsGameMode(const char* gameMode);
// Set while a race of the mode runs.
void MarkStatsInRace();
// The fastest lap kept in the saved records of the track (its ten best), with the bike it was ridden
// on; false when the track has none.
bool FindStoredTrackRecord(const CObjectId& track, float& time, CObjectId& vehicle);
// The mode ends: the game mode, the in-race flag and the word after them are cleared.
void ClearStatsGameMode();

// The race sounds learn the mode that runs: quick race and real events 0, championship 4. Nothing
// without a sound provider configuration (none is registered on this platform).
void SetSoundProviderMode(CMacroController* controller, KIV::int32 mode);

// Binds `object` (a `type`) to a part ("Header", "Body") of a save package for the saves and loads to
// come, or (bind false) releases what the part holds; nothing without the save system module or a
// metadata binder of that part.
void BindSavePackagePart(CMacroController* controller, const char* package, const char* part, void* object,
                         const KIV::Metadata::Class* type, bool bind);

// The mode's voice-over: the name resolver reads the mode's choices and in-race results, and the
// track preview's and cut-scenes' plugins, given the same, join the voice-over (its counters reset).
// Detach undoes it as the mode ends. Nothing of a module that is not there.
void AttachVoiceOver(CMacroController* controller, IPlayerChoices* choices, IInRaceResults* results,
                     VoiceOverPlugin::TrackPreviewVoiceOverPlugin& preview, VoiceOverPlugin::CutSceneVoiceOverPlugin& cutScene);
void DetachVoiceOver(CMacroController* controller, VoiceOverPlugin::TrackPreviewVoiceOverPlugin& preview,
                     VoiceOverPlugin::CutSceneVoiceOverPlugin& cutScene);

// The menu's 3D resources are kept (true) or let go for the next session's race (false); nothing
// without the module.
void SetMenuResources(CMacroController* controller, bool keep);

// The in-race results module's maker of its working copy: the configuration's in-race record of its
// event as it stands, whose copy of the event's tree the race writes into; freeing the copy frees
// the record.
template <class Config>
class InRaceCopyMaker : public InRaceResultsModule::ICreator {
 public:
  explicit InRaceCopyMaker(Config& config) : m_config(config) {}
  GameData::EventContainer* CreateCopy() override {
    GameData::InRaceResults* record = m_config.CreateInRaceResults();
    return record != nullptr ? record->GetResultsContainer() : nullptr;
  }
  void DestroyCopy(GameData::EventContainer* /*copy*/) override { m_config.DestroyInRaceResults(); }

 private:
  Config& m_config;
};

// Before the race: the module's working copy of the mode's event (the configuration's in-race
// record, which the race controller then finds through the published slot), committed into target.
void PrepareInRaceCopy(InRaceResultsModule& results, GameData::EventContainer* target);

// Copies every reflected choice of a player choice into another (the set-up presets and the grid
// stay).
void CopyPlayerChoice(const GameData::PlayerChoice& from, GameData::PlayerChoice& to);

}  // namespace GameModes
