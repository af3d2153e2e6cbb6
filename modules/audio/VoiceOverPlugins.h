#pragma once
// The voice-over plug-ins of the menus and game modes: each publishes one record of the voice-over
// data in the metadata registry, where the database conditions of the lines read it, and writes it
// when the voice-over module asks its plug-ins to fill their records.
//   MainMenuVoiceOverPlugin     "VoiceOverMetaData.MainMenu": pending invitations, new content
//                               (both cleared at each fill)
//   TrackPreviewVoiceOverPlugin "VoiceOverMetaData.TrackPreview": the chosen track and session
//   CutSceneVoiceOverPlugin     "VoiceOverMetaData.CutScene": the first local rider's place in the
//                               current session, whether the race objective was reached
#include "modules/ModuleInterfaces.h"

namespace VoiceOverPlugin {

// The 0-based place of the current race's first local rider in the results of the session in play
// (the in-race results' active session); -1 without a race, a local rider, results or a place.
int FindPlayerSessionPosition(IInRaceResults* results);

class MainMenuVoiceOverPlugin : public IVoiceOverPlugin {
 public:
  static constexpr const char* kEntryName = "VoiceOverMetaData.MainMenu";
  void Register(GameData::VoiceOverData& holder) override;
  void Unregister(GameData::VoiceOverData& holder) override;
  void Fill(GameData::VoiceOverData& holder) override;
};

class TrackPreviewVoiceOverPlugin : public IVoiceOverPlugin {
 public:
  static constexpr const char* kEntryName = "VoiceOverMetaData.TrackPreview";
  void Register(GameData::VoiceOverData& holder) override;
  void Unregister(GameData::VoiceOverData& holder) override;
  void Fill(GameData::VoiceOverData& holder) override;
  void SetPlayerChoices(IPlayerChoices* choices) { m_pChoices = choices; }

 private:
  IPlayerChoices* m_pChoices = nullptr;
};

class CutSceneVoiceOverPlugin : public IVoiceOverPlugin {
 public:
  static constexpr const char* kEntryName = "VoiceOverMetaData.CutScene";
  void Register(GameData::VoiceOverData& holder) override;
  void Unregister(GameData::VoiceOverData& holder) override;
  void Fill(GameData::VoiceOverData& holder) override;
  void SetPlayerChoices(IPlayerChoices* choices) { m_pChoices = choices; }
  void SetInRaceResults(IInRaceResults* results) { m_pResults = results; }
  void SetObjectiveProvider(IRaceObjectiveProvider* objective) { m_pObjective = objective; }

 private:
  IPlayerChoices* m_pChoices = nullptr;
  IInRaceResults* m_pResults = nullptr;
  IRaceObjectiveProvider* m_pObjective = nullptr;
};

}  // namespace VoiceOverPlugin
