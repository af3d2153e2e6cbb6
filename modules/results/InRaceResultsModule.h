#pragma once
// During a race weekend: a working copy of the game mode's event containers that the race writes
// its results into. At the end of the race the copy is committed into the game mode's container, or
// only dropped when the race is abandoned. The copy is made and freed by a creator that the owning
// game-mode controller supplies (its configuration's in-race record). Events are named by the class
// identifier of their container; counters of an event the copy does not hold read 0.
#include <memory>

#include "modules/ModuleInterfaces.h"

class InRaceResultsModule : public IInRaceResults {
 public:
  static const ClassID s_ClassID;  // "InRaceResultsModule", parent "IInRaceResults"

  // Makes the working copy (its first container) and frees it.
  class ICreator {
   public:
    virtual ~ICreator() = default;
    // Null when no copy can be made.
    virtual GameData::EventContainer* CreateCopy() = 0;
    virtual void DestroyCopy(GameData::EventContainer* copy) = 0;
  };

  InRaceResultsModule();
  ~InRaceResultsModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The module keeps the creator (and frees it).
  void SetCreator(std::unique_ptr<ICreator> creator);
  GameData::EventContainer* GetWorkingCopy() const { return m_pCopy; }
  GameData::EventContainer* GetTargetContainer() const { return m_pTarget; }
  bool IsCommitWithName() const { return m_bCommitWithName; }
  // The identifier the commit names the results with while the flag is set ("invalid" until set).
  void SetNameId(const CObjectId& id) { m_NameId = id; }
  const CObjectId& GetNameId() const { return m_NameId; }

  bool CreateWorkingCopy() override;
  void DropWorkingCopy() override;
  void SetCommitWithName() override { m_bCommitWithName = true; }
  // The copy's state and results into the target through their wire form; false without both, or
  // when the target refuses the copy (it is then reset, as a failed read leaves it).
  bool Commit() override;
  bool HasParticipantResult(const ClassID& eventId, int index) override;
  bool HoldsEvent(const ClassID& eventId, bool flag) override;
  int GetNextSessionIndex(const ClassID& eventId) override;
  int GetCurrentSessionIndex(const ClassID& eventId) override;
  int GetCompletedSessions(const ClassID& eventId) override;
  GameData::ItemResults* FindParticipantResult(const ClassID& eventId, const ParticipantId& participant) override;
  GameData::ItemResults* FindParticipantSessionResult(const ClassID& eventId, const ParticipantId& participant,
                                                     int sessionIndex) override;
  bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex, bool force) override;
  bool RunResultGenerator(const ClassID& eventId, GameData::EventResult* data, int value) override;
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool flag) override;
  void SetTargetContainer(GameData::EventContainer* container) override { m_pTarget = container; }
  // From the last container of the copy's chain back to the first, each takes its pending state.
  void AdvanceSessions() override;

 private:
  GameData::EventContainer* Find(const ClassID& eventId) const;
  // Every result of one tree into the same place of the other.
  static void CopyResultsAlong(const GameData::EventContainer* from, GameData::EventContainer* to);

  std::unique_ptr<ICreator> m_pCreator;
  GameData::EventContainer* m_pCopy = nullptr;
  GameData::EventContainer* m_pTarget = nullptr;
  bool m_bCommitWithName = false;
  CObjectId m_NameId;
};
