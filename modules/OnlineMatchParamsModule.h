#pragma once
// OnlineMatchParamsModule: the online menus' match-parameters module (see IOnlineMatchParamsModule).
// The online macro controller owns it for the life of the online menus; the match-parameter pages
// register their fillers with it each time they are entered.
//
// Game-mode codes of a match description: 101 quick race ("OnlineQuickRace"), 102 championship
// ("OnlineChampionship"); a code from 0 to 100 counts as that code + 101, and -1 (any mode, a search
// that leaves it open) is "ParamNotImportant".
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

// The game-mode identifier of a code: the null identifier for a code that names none.
CObjectId GetOnlineGameModeIdForCode(KIV::int32 code);
// The code of a game mode or lobby mode identifier (101, 102; -1 for "ParamNotImportant"); 0 for
// any other.
KIV::int32 GetOnlineGameModeCodeForId(const CObjectId& gameMode);

class OnlineMatchParamsModule : public IOnlineMatchParamsModule {
 public:
  static const ClassID s_ClassID;  // "OnlineMatchParamsModule", parent "IOnlineMatchParamsModule"
  static constexpr const char* kLobbyModeOption = "LobbyMode";

  OnlineMatchParamsModule() = default;
  ~OnlineMatchParamsModule() override;
  OnlineMatchParamsModule(const OnlineMatchParamsModule&) = delete;
  OnlineMatchParamsModule& operator=(const OnlineMatchParamsModule&) = delete;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void Reset() override;
  void SetMatchData(ONLINE::MatchData* match) override { m_pMatch = match; }
  ONLINE::MatchData* GetMatchData() const override { return m_pMatch; }
  void RegisterFiller(const CObjectId& option, OL_MatchParamsDataViewOptionFiller* filler) override;
  OL_MatchParamsDataViewOptionFiller* GetFiller(const CObjectId& option) const override;
  bool GetOptionValue(const CObjectId& option, KIV::uint32 index, KIV::uint32& number) const override;
  void SelectCurrentIndexes(bool notify) override;
  void WriteSwitches() override;
  void SetGameMode(const CObjectId& gameMode) override { m_GameMode = gameMode; }
  const CObjectId& GetGameMode() const override { return m_GameMode; }

  int GetFillerCount() const { return m_aFillers.Count(); }

 private:
  struct Entry {
    CObjectId option;
    OL_MatchParamsDataViewOptionFiller* filler;
  };
  // The index of the value whose number is number; 0 when none has it.
  KIV::uint32 FindIndexOf(const CObjectId& option, KIV::uint32 number) const;

  KIV::CGrowableArray<Entry> m_aFillers;
  ONLINE::MatchData* m_pMatch = nullptr;  // not owned
  CObjectId m_GameMode;
};
