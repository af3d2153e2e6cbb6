#pragma once
// What the player chose for the next event (game mode, category, roster, the two local players'
// riders, weekend, track, championship, weather, session, set-ups), over a player choice record that
// its owner sets (not owned). Every write also reaches the optional secondary choice. The main
// menu's instance works on the main-menu configuration's choice, each game-mode controller's on the
// choice of its configuration. Without a primary choice setters do nothing and getters answer null.
#include "modules/ModuleInterfaces.h"

namespace GameData {
class PlayerChoice;
}

class DefaultPlayerChoicesModule : public IPlayerChoices {
 public:
  static const ClassID s_ClassID;  // "DefaultPlayerChoicesModule", parent "IPlayerChoices"

  // mainMenu: the main menu's instance, whose second id starts at the empty-name identifier.
  explicit DefaultPlayerChoicesModule(GameData::PlayerChoice* primary = nullptr, bool mainMenu = false);
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetPlayerChoices(GameData::PlayerChoice* primary, GameData::PlayerChoice* secondary = nullptr);
  GameData::PlayerChoice* GetPlayerChoice() const { return m_pPrimary; }
  GameData::PlayerChoice* GetSecondaryPlayerChoice() const { return m_pSecondary; }
  // The game mode's id ("Official_QuickRace" ...): also the UI selections' context. Needs the
  // handler (call it once the module is added).
  void SetGameMode(const CObjectId& gameModeId);
  const CObjectId& GetSecondId() const { return m_SecondId; }

  const CObjectId* GetCategoryId() override;
  void SetCategoryId(const CObjectId& id) override;
  const CObjectId& GetRosterId() override;
  bool SetRosterId(const CObjectId& id) override;
  const CObjectId& GetPilotId(int playerIndex) override;
  void SetPilotId(const CObjectId& id, int playerIndex) override;
  void ClearPilots() override;
  bool HasPilot(const CObjectId& id) override;
  const CObjectId& GetWeekendId() override;
  void SetWeekendId(const CObjectId& id) override;
  void GetAvailableRaceSessionSets(KIV::CGrowableArray<CObjectId>* out) override;
  const CObjectId& GetTrackId() override;
  bool SetTrackId(const CObjectId& id) override;
  const CObjectId& GetChampionshipId() override;
  void SetChampionshipId(const CObjectId& id) override;
  void GetIdList(KIV::CGrowableArray<CObjectId>& out) override;
  void SetIdList(const KIV::CGrowableArray<CObjectId>& ids) override;
  const CObjectId& GetCurrentWeather() override;
  const CObjectId& GetCurrentWeekendSessionId() override;
  const CObjectId& GetWeekendSessionSequenceId() override;
  void SetWeekendSessionSequenceId(const CObjectId& id) override;
  KIV::int32 GetNumPlayers() override;
  void SetNumPlayers(KIV::int32 value) override;
  KIV::uint32 GetModuleWord() override { return m_Word; }
  void GetGameModeId(CObjectId& out) override { out = m_GameModeId; }
  void GetGameModeText(TextLib::TextEntry& out) override;
  GameData::DynamicPreset* GetPlayerPreset(int playerIndex) override;
  void SetPlayerPreset(const GameData::DynamicPreset& preset, int playerIndex) override;
  void SetFlag(KIV::uint8 value) override { m_Flag = value; }
  KIV::uint8 GetFlag() override { return m_Flag; }

 private:
  template <class Write>
  void WriteBoth(Write write);

  GameData::PlayerChoice* m_pPrimary;
  GameData::PlayerChoice* m_pSecondary = nullptr;
  KIV::uint32 m_Word = 0;
  CObjectId m_SecondId;
  CObjectId m_GameModeId;
  KIV::uint8 m_Flag = 1;
};
