#pragma once
// The lobby's player order: players with a result of the phase that decides (the event's unique
// qualifying once it has completed, else the race or the championship) first, in result order;
// then by level, highest first; then by player id. Each step that lacks its data gives way to the
// next, so the order is always a strict weak order over the listed players.
#include "gamelib/race/ParticipantId.h"

class OL_BaseLobbyBodyController;

namespace GameData {
class EventContainer;
class EventResult;
}  // namespace GameData

class BaseLobbySorter {
 public:
  virtual bool Less(const ParticipantId& a, const ParticipantId& b) const = 0;
  virtual ~BaseLobbySorter() = default;

  void SetBody(OL_BaseLobbyBodyController* body) { m_pBody = body; }
  OL_BaseLobbyBodyController* GetBody() const { return m_pBody; }

 protected:
  // The whole order, over the results of the decisive container (used before the qualifying has
  // completed) and its item class.
  bool Compare(const ParticipantId& a, const ParticipantId& b, const ClassID& decisiveContainer,
               const ClassID& decisiveItem) const;

 private:
  OL_BaseLobbyBodyController* m_pBody = nullptr;  // not owned
};

class QRLobbySorter : public BaseLobbySorter {
 public:
  bool Less(const ParticipantId& a, const ParticipantId& b) const override;
};

class ChampionshipLobbySorter : public BaseLobbySorter {
 public:
  bool Less(const ParticipantId& a, const ParticipantId& b) const override;
};

namespace LobbyResults {

// The current event's unique qualifying has completed; false without an event.
bool IsQualifyingCompleted(GameData::EventContainer* current);
// The qualifying container: the ended sub-event of that kind of the first container, from the
// current one down the chain in progress, that has one; null when none.
GameData::EventContainer* FindQualifying(GameData::EventContainer* current);
// The results of the qualifying, else of the first qualifying container on the active chain.
GameData::EventResult* FindQualifyingResults(GameData::EventContainer* current);

}  // namespace LobbyResults
