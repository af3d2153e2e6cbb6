#pragma once
// A copy of the active chain of an event tree for the screens during a race: one node per container
// from the game mode's root down to the session in progress, each with a copy of the container's
// results and clones of its history rows. The race feeds its current results into the deepest node;
// each node recomputes its standings with its container kind's standings function and hands them up,
// so the weekend and championship tables show what they would be if the race ended now, without
// touching the real tree. The projection can be reverted.
#include "gamedata/events/Standings.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/ClassID.h"

namespace GameData {

class EventContainer;
class EventHistoryItem;

class EventResultsNode {
 public:
  // The node of container and, below it, the nodes of its chain in progress.
  explicit EventResultsNode(EventContainer& container);
  EventResultsNode(const EventResultsNode&) = delete;
  EventResultsNode& operator=(const EventResultsNode&) = delete;
  ~EventResultsNode();

  // --- feeding
  // The deepest node takes the result and sorts it with its standings function.
  void SetLeafResult(const EventResult& result);
  // The same, then the parents project it (the session's row left out of the counts).
  void SetLeafResultAndPropagate(const EventResult& result);
  // The node of id takes the result as its finished sub-event: it records it, counts all its rows
  // and completes, and its parents project from it.
  void FinishNode(const CObjectId& id, const EventResult& result);
  // After the child's results changed: record them in the current row (record) or leave the row
  // out, complete (finish), recompute the standings and hand them up.
  void Close(bool record, bool finish);

  // --- queries (by the class identifier value, except where by class)
  KIV::int32 GetNodeHistorySize(const CObjectId& id) const;
  KIV::int32 GetWorkingIndex(const CObjectId& id) const;
  KIV::int32 GetCommittedIndex(const CObjectId& id) const;
  bool HasNode(const CObjectId& classId) const;
  bool IsNodeCompleted(const CObjectId& classId) const;
  // The participant's place in the node's results (-1 when absent); 0 without such a node.
  int IndexInNode(const CObjectId& id, const ParticipantId& participant) const;
  // The participant's place in a history row; 0 without node, for a row not counted or empty.
  int IndexInHistory(const CObjectId& id, const ParticipantId& participant, int row) const;
  void GetHistoryResult(const CObjectId& id, EventResult& result, int row, bool force) const;
  void GetNodeResult(const CObjectId& classId, EventResult& result) const;
  void RunResultFunction(const CObjectId& id, EventResult& result, int index, HistoryItems* items);

  // --- reverting
  // From this node up to the root: the projected rows cleared, indices and completion as built.
  void Revert();
  void RevertFromLeaf();

  EventResultsNode* GetDeepest();
  const EventResultsNode* FindById(const CObjectId& id) const;
  const EventResultsNode* FindByClass(const CObjectId& classId) const;
  EventHistoryItem* GetRowItem(int row) const;

  StandingsFunctor* ResultFunction = nullptr;  // borrowed
  EventResultsNode* Parent = nullptr;
  EventResultsNode* Child = nullptr;  // owned
  CObjectId EventClassId;
  ClassID EventClass;
  EventResult NodeResults;
  HistoryItems NodeHistory;  // owned clones; empty rows stay null
  bool CommittedCompleted = false;
  bool Completed = false;
  KIV::int32 CommittedIndex = -1;
  KIV::int32 WorkingIndex = -1;
  KIV::int32 HistorySize = 0;

 private:
  EventResultsNode* FindMutable(const CObjectId& id);
  void RunStandings(HistoryItems* items, int index, EventResult& result);
};

}  // namespace GameData
