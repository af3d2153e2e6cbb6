#pragma once
// The lobby's score column: a player's qualifying time once the event's unique qualifying has
// completed; in a championship before that, his points in the standings; else "EMPTY_STRING".
class IOnlineModule;
class IPlayerChoices;

namespace GameData {
class Participant;
}

namespace Widgets::DataView {
class IModel;
}

class BaseScoreFiller {
 public:
  // score: the row's "PlayerScore" text entry, null when the row has none (nothing is written).
  virtual void Fill(IOnlineModule* onlineModule, const GameData::Participant* participant,
                    Widgets::DataView::IModel* score) = 0;
  virtual ~BaseScoreFiller() = default;
};

class QuickRaceScoreFiller : public BaseScoreFiller {
 public:
  void Fill(IOnlineModule* onlineModule, const GameData::Participant* participant,
            Widgets::DataView::IModel* score) override;
};

class ChampionshipScoreFiller : public BaseScoreFiller {
 public:
  ChampionshipScoreFiller(IPlayerChoices* playerChoices, IOnlineModule* onlineModule)
      : m_pPlayerChoices(playerChoices), m_pOnlineModule(onlineModule) {}
  void Fill(IOnlineModule* onlineModule, const GameData::Participant* participant,
            Widgets::DataView::IModel* score) override;

 private:
  IPlayerChoices* m_pPlayerChoices;  // not owned
  IOnlineModule* m_pOnlineModule;    // not owned
};
