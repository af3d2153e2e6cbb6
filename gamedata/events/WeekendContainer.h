#pragma once
// GameData::WeekendContainer: one race weekend, the series of sessions (free practice, qualifying,
// the races, or their online forms) that a sequence of the database gives. Session by session it
// decides which are played and which simulated (left out by the player's session set, not reached
// by the player, or everything when the weekend itself is simulated), who rides each one (by the
// sequence's participant filters over earlier results), the session and weather the player choice
// carries, and how the races' results add up to the weekend's standings.
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventContainer.h"

namespace GameData {

class RaceResult;

class WeekendContainer : public EventContainer {
 public:
  // The most sessions a sequence may hold: the weekend's history rows and simulation flags.
  static constexpr int kMaxSessions = 5;
  static constexpr KIV::uint32 kMaxSubEventParticipants = 32;

  WeekendContainer();

  const ClassID& GetClassID() const override;
  StandingsFunctor* GetResultFunction() override;
  bool IsInstantiable() const override { return true; }
  bool Reset() override;
  // Without player choice or sequence: true; else after the sequence's last session.
  bool IsCompleted() const override;
  // The base's list, then the coming session's participants.
  void SerializeParticipants(NET::BitStream& stream) const override;
  void DeserializeParticipants(const NET::BitStream& stream) override;
  // While a race session runs: the session's participants linked again to their qualifying items.
  void OnRefresh() override;
  void OnEventStarted() override;
  void OnSubEventStarted() override;
  void OnSubEventEnded() override;
  void OnEventEnded() override;

  // --- the sequence named by the player choice
  void GetSequenceSessionIds(KIV::CGrowableArray<CObjectId>& out) const;
  int GetSessionCount() const;
  CObjectId GetSessionId(int index) const;
  void GetEnabledSessions(KIV::CGrowableArray<CObjectId>& out) const;
  // The session CurrentEvent is the last race the options let the weekend play (or no enabled
  // session is a race).
  bool IsLastRace() const;

  // --- participants
  void GetWeekendParticipants(KIV::CGrowableArray<ParticipantId>& out) const;
  int CountWeekendParticipants() const;
  void GetLocalPlayerParticipants(KIV::CGrowableArray<ParticipantId>& out) const;
  bool IsEventParticipant(const ParticipantId& id) const;
  bool AddSubEventParticipant(const ParticipantId& id, bool link, ItemResults* item);
  void AddResultRange(EventResult& result, KIV::uint32 from, KIV::uint32 to, bool link);
  void AddFirstNewFromResult(EventResult& result, int count, bool link);
  // The local players into the set (in place of its last riders when makeRoom).
  void EnsureLocalPlayers(bool makeRoom);
  // Who rides the session CurrentEvent.
  void BuildSubEventParticipants();
  void FillSubEventParticipantsByRoster();
  void ClearQualifyingLinks();

  // --- session control
  void SetNextSession(int index);
  void SimulateAllSessions();
  void SimulateSessionsBefore(const CObjectId& sessionId);
  bool MustSimulateCurrentSession() const;
  // Qualifying times drawn for every weekend participant, in the qualifying order.
  void SimulateSessionResult(RaceResult& result);
  // The weekend standings over the history rows 0 to lastIndex.
  void ComputeWeekendResult(int lastIndex);
  // While one of its race sessions is ridden: `standings` (a copy of the weekend's results) as
  // the session's end will leave them, its row counted. Nothing otherwise.
  void ProjectRunningSession(EventResult& standings) const;

  // On the weekend found from root: the sessions before sessionId simulated / every session
  // simulated. Nothing without a weekend.
  static void SkipToSession(EventContainer* root, const CObjectId& sessionId);
  static void SimulateRemainingSessions(EventContainer* root);

  static KIV::Metadata::Class* GetMetadata();

  EventParticipants m_SubEventParticipants{kMaxSubEventParticipants};  // "SubEventParticipants"
  EventConfig SubEventConfig;
  bool SimulateEvent[kMaxSessions] = {};

 private:
  // The history rows' item kinds, seeds and simulation flags from the sequence.
  void PrepareSessions();
  // The sequence's sessions, at most kMaxSessions (an error is logged for a longer one).
  int SequenceLimit(int count) const;
};

// Orders ids by the roster: its fixed riders first in roster order, then its other riders, then
// those it does not hold, in their order. Nothing without the roster or the list.
void OrderParticipantsByRoster(const ParticipantsList* list, KIV::CGrowableArray<ParticipantId>& ids,
                               const CObjectId& rosterId);

// The first weekend / race session on the chain of sub-events in progress from root.
EventContainer* FindActiveWeekend(EventContainer* root);
EventContainer* FindActiveRaceContainer(EventContainer* root);

}  // namespace GameData
