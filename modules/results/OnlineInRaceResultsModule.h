#pragma once
// OnlineInRaceResultsModule: the in-race results of an online event, read straight from the event
// container tree the owning controller gives it (no working copy: an online event is the host's). A
// container of a class is found by one descent from the root: the node itself, else its session in
// progress, else the one that ended. Every query without a container answers its "none" value.
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

class OnlineInRaceResultsModule : public IInRaceResults {
 public:
  static const ClassID s_ClassID;  // "OnlineInRaceResultsModule", parent "IInRaceResults"

  // Fills the standings record the pages ask for (the championship page's previous standings).
  class IResultsUpdater {
   public:
    virtual ~IResultsUpdater() = default;
    virtual void SetValue(GameData::EventResult* value) = 0;
    virtual void SetFlag(int flag) = 0;
    virtual void SetSecondValue(void* value) = 0;
    virtual void Apply(GameData::EventContainer& container) = 0;
  };

  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetEventContainer(GameData::EventContainer* container) { m_pContainer = container; }
  GameData::EventContainer* GetEventContainer() const { return m_pContainer; }
  void SetResultsUpdater(IResultsUpdater* updater) { m_pUpdater = updater; }
  // The result copied for a race-event class the tree does not hold (not owned).
  void SetFallbackResult(GameData::EventResult* result) { m_pFallback = result; }

  // The container reports a session of that class in its history.
  bool HasSession(const ClassID& containerClass);
  // The tree holds a container of that class (isA: or of a kind of it).
  bool FindSession(const ClassID& containerClass, bool isA);
  // The container's state; 0 without one.
  int GetSessionState(const ClassID& containerClass);
  // The container's current event index; -1 without one.
  int GetSessionCount(const ClassID& containerClass);
  // The participant's place (0-based) in the session's result; -1 without a container or result.
  int GetParticipantPosition(const ClassID& containerClass, const ParticipantId& participant);
  bool GetSessionResultAt(const ClassID& containerClass, GameData::EventResult* out, int index);
  // The root's collected results of the class into the module's record list; then the results
  // updater applies the value and the flag at the container of the class.
  void UpdateResults(const ClassID& containerClass, GameData::EventResult* value, int flag);
  const KIV::CGrowableArray<GameData::EventResult*>& GetCollectedResults() const { return m_Collected; }
  // The results of the class into out (the fallback result for a race-event class the tree lacks).
  void FillResult(const ClassID& containerClass, GameData::EventResult* out, bool isA);

  // The in-race results' operations: begin, commit and the restart mark do nothing; dropping the
  // copy forgets the fallback result.
  bool CreateWorkingCopy() override { return true; }
  void DropWorkingCopy() override { m_pFallback = nullptr; }
  void SetCommitWithName() override {}
  bool Commit() override { return true; }
  bool HasParticipantResult(const ClassID& eventId, int index) override;
  bool HoldsEvent(const ClassID& eventId, bool isA) override { return FindSession(eventId, isA); }
  int GetNextSessionIndex(const ClassID& eventId) override;
  int GetCurrentSessionIndex(const ClassID& eventId) override { return GetSessionCount(eventId); }
  int GetCompletedSessions(const ClassID& eventId) override;
  GameData::ItemResults* FindParticipantResult(const ClassID& eventId, const ParticipantId& participant) override;
  GameData::ItemResults* FindParticipantSessionResult(const ClassID& eventId, const ParticipantId& participant,
                                                     int sessionIndex) override;
  bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex, bool force) override;
  bool RunResultGenerator(const ClassID& eventId, GameData::EventResult* data, int value) override;
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool flag) override;
  void SetTargetContainer(GameData::EventContainer* container) override { m_pContainer = container; }
  void AdvanceSessions() override {}

  // The single descent from node for a container of the class; null when none.
  static GameData::EventContainer* Descend(GameData::EventContainer* node, const ClassID& containerClass, bool isA);

 private:
  GameData::EventContainer* Find(const ClassID& containerClass, bool isA = true) const;

  GameData::EventContainer* m_pContainer = nullptr;
  GameData::EventResult* m_pFallback = nullptr;
  IResultsUpdater* m_pUpdater = nullptr;
  KIV::CGrowableArray<GameData::EventResult*> m_Collected;
};
