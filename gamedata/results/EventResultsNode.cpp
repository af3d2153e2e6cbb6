/*
 * Works out provisional standings on a private chain of nodes linked by Parent and Child. A result
 * enters at the deepest node through SetLeafResult; Close then updates a node's history row,
 * reruns its standings and calls itself on the parent up to the root. The Committed fields keep
 * the state found at construction, while WorkingIndex and Completed follow the projection until
 * Revert sets them back. ResultFunction belongs to the container's side, so it has to outlive the
 * nodes.
 */
#include "gamedata/results/EventResultsNode.h"

#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventHistory.h"
#include "genericlib/MemoryHelpers.h"

namespace GameData {

EventResultsNode::EventResultsNode(EventContainer& container)
    : EventClassId(container.GetClassKey()), EventClass(container.GetClassID()) {
  if (container.Results != nullptr) container.Results->CopyTo(NodeResults);
  CommittedIndex = WorkingIndex = container.CurrentEvent;
  CommittedCompleted = Completed = container.IsCompleted();
  HistorySize = static_cast<KIV::int32>(container.GetHistorySize());
  // With fewer rows than the history size none are cloned, and GetRowItem then returns null for
  // every row.
  if (container.History.GetRowCount() >= HistorySize) {
    for (int row = 0; row < HistorySize; ++row) {
      const EventHistoryItem* item = container.History.GetItem(row);
      // An empty row is stored as null rather than skipped, so that row numbers match the
      // container's.
      NodeHistory.PushBack(item != nullptr ? item->Clone() : nullptr);
    }
  }
  ResultFunction = container.GetResultFunction();
  if (container.EventInProgress != nullptr) {
    // The child's constructor does the same for its own event in progress, so this one call builds
    // the rest of the chain.
    Child = MemNew<EventResultsNode>(*container.EventInProgress);
    if (Child != nullptr) Child->Parent = this;
  }
}

EventResultsNode::~EventResultsNode() {
  for (EventHistoryItem* item : NodeHistory) DeleteHistoryItem(item);
  NodeHistory.Free();
  if (Child != nullptr) MemDelete(Child);
  Child = nullptr;
}

EventResultsNode* EventResultsNode::GetDeepest() {
  EventResultsNode* node = this;
  while (node->Child != nullptr) node = node->Child;
  return node;
}

// Searches from this node downwards and does not look at the parents, so a search of the whole
// chain has to start at the root.
const EventResultsNode* EventResultsNode::FindById(const CObjectId& id) const {
  for (const EventResultsNode* node = this; node != nullptr; node = node->Child) {
    if (node->EventClassId == id) return node;
  }
  return nullptr;
}

EventResultsNode* EventResultsNode::FindMutable(const CObjectId& id) {
  return const_cast<EventResultsNode*>(FindById(id));
}

// Also matches a class derived from classId. If several nodes fit, the one nearest to this node
// wins.
const EventResultsNode* EventResultsNode::FindByClass(const CObjectId& classId) const {
  for (const EventResultsNode* node = this; node != nullptr; node = node->Child) {
    if (node->EventClassId == classId || node->EventClass.IsA(classId)) return node;
  }
  return nullptr;
}

EventHistoryItem* EventResultsNode::GetRowItem(int row) const {
  return row >= 0 && row < NodeHistory.Count() ? NodeHistory[row] : nullptr;
}

// The functor stores its arguments, so all three are set anew before each Invoke. Without a
// function the result keeps its current order.
void EventResultsNode::RunStandings(HistoryItems* items, int index, EventResult& result) {
  if (ResultFunction == nullptr) return;
  ResultFunction->SetArg1(items);
  ResultFunction->SetArg2(index);
  ResultFunction->SetArg3(&result);
  ResultFunction->Invoke();
}

// --- feeding

void EventResultsNode::SetLeafResult(const EventResult& result) {
  EventResultsNode* leaf = GetDeepest();
  leaf->NodeResults.Assign(result);
  // The leaf has no finished sub-events to count, so its function gets no history and sorts the
  // result in place.
  leaf->RunStandings(nullptr, 0, leaf->NodeResults);
}

void EventResultsNode::SetLeafResultAndPropagate(const EventResult& result) {
  SetLeafResult(result);
  EventResultsNode* leaf = GetDeepest();
  // The leaf's own completion decides whether the parent records its result or leaves the row out.
  if (leaf->Parent != nullptr) leaf->Parent->Close(leaf->Completed, false);
}

void EventResultsNode::FinishNode(const CObjectId& id, const EventResult& result) {
  EventResultsNode* node = FindMutable(id);
  if (node == nullptr || node->Child == nullptr) return;
  // The leaf must be filled first, because Close copies the child's results into the history row.
  // A node without a child has nothing to record and was refused above.
  node->SetLeafResult(result);
  node->Close(true, true);
}

void EventResultsNode::Close(bool record, bool finish) {
  // The last row handed to the standings function. It can differ from WorkingIndex, which is kept
  // at 0 or above when the row is left out.
  int index = CommittedIndex;
  if (record) {
    if (EventHistoryItem* row = GetRowItem(WorkingIndex)) {
      if (Child != nullptr) row->AssignResults(Child->NodeResults);
    }
    WorkingIndex = CommittedIndex;
  } else {
    if (EventHistoryItem* row = WorkingIndex >= 0 ? GetRowItem(WorkingIndex) : nullptr) row->ResetResults();
    // The row in progress is not counted. With CommittedIndex 0 the standings get -1, no row at
    // all, while WorkingIndex stays at 0.
    index = CommittedIndex - 1;
    WorkingIndex = index < 0 ? 0 : index;
  }
  if (finish) {
    EventHistoryItem* first = GetRowItem(0);
    // A first row still without participants receives those of the node, with no results. This has
    // to happen before WorkingIndex moves to the last row below.
    if (WorkingIndex == 0 && first != nullptr && first->GetResults().GetUsedCount() == 0) {
      for (int i = 0; i < NodeResults.GetUsedCount(); ++i) {
        if (const ItemResults* item = NodeResults.GetItem(i)) first->GetResults().AddParticipantOf(*item);
      }
    }
    // Finishing counts the whole history: with a HistorySize of 3 the standings run up to row 2.
    WorkingIndex = index = HistorySize - 1;
    Completed = true;
  }
  // Accumulating items such as ChampItemResults add to what they hold, so without this each
  // projection would count the same points again. Static items are spared.
  NodeResults.ResetResults(false);
  RunStandings(&NodeHistory, index, NodeResults);
  // Parents are not finished by this, and they record this node's results only if it is completed.
  if (Parent != nullptr) Parent->Close(Completed, false);
}

// --- queries

KIV::int32 EventResultsNode::GetNodeHistorySize(const CObjectId& id) const {
  const EventResultsNode* node = FindById(id);
  return node != nullptr ? node->HistorySize : 0;
}

KIV::int32 EventResultsNode::GetWorkingIndex(const CObjectId& id) const {
  const EventResultsNode* node = FindById(id);
  return node != nullptr ? node->WorkingIndex : 0;
}

KIV::int32 EventResultsNode::GetCommittedIndex(const CObjectId& id) const {
  const EventResultsNode* node = FindById(id);
  return node != nullptr ? node->CommittedIndex : 0;
}

bool EventResultsNode::HasNode(const CObjectId& classId) const { return FindByClass(classId) != nullptr; }

bool EventResultsNode::IsNodeCompleted(const CObjectId& classId) const {
  const EventResultsNode* node = FindByClass(classId);
  // A completed node whose child is still open does not count as completed.
  return node != nullptr && node->Completed && (node->Child == nullptr || node->Child->Completed);
}

int EventResultsNode::IndexInNode(const CObjectId& id, const ParticipantId& participant) const {
  const EventResultsNode* node = FindById(id);
  return node != nullptr ? node->NodeResults.IndexOfParticipant(participant) : 0;
}

int EventResultsNode::IndexInHistory(const CObjectId& id, const ParticipantId& participant, int row) const {
  const EventResultsNode* node = FindById(id);
  // Rows past WorkingIndex are not part of the projection yet and count as absent.
  if (node == nullptr || row > node->WorkingIndex) return 0;
  const EventHistoryItem* item = node->GetRowItem(row);
  return item != nullptr ? item->GetResults().IndexOfParticipant(participant) : 0;
}

void EventResultsNode::GetHistoryResult(const CObjectId& id, EventResult& result, int row, bool force) const {
  const EventResultsNode* node = FindById(id);
  // With force a row beyond WorkingIndex can be read too. If nothing is found, the caller's result
  // is left unchanged.
  if (node == nullptr || (!force && node->WorkingIndex < row)) return;
  if (const EventHistoryItem* item = node->GetRowItem(row)) result.Assign(item->GetResults());
}

void EventResultsNode::GetNodeResult(const CObjectId& classId, EventResult& result) const {
  if (const EventResultsNode* node = FindByClass(classId)) result.Assign(node->NodeResults);
}

// The standings are written to the caller's result. Null items stands for the node's own history.
void EventResultsNode::RunResultFunction(const CObjectId& id, EventResult& result, int index, HistoryItems* items) {
  EventResultsNode* node = FindMutable(id);
  if (node == nullptr) return;
  node->RunStandings(items != nullptr ? items : &node->NodeHistory, index, result);
}

// --- reverting

void EventResultsNode::Revert() {
  for (EventResultsNode* node = this; node != nullptr; node = node->Parent) {
    if (node->NodeHistory.Count() > 0 && node->WorkingIndex >= 0) {
      // The row is found through WorkingIndex, so it has to be cleared before the index is set
      // back below.
      if (EventHistoryItem* row = node->GetRowItem(node->WorkingIndex)) row->ResetResults();
    }
    node->WorkingIndex = node->CommittedIndex;
    node->Completed = node->CommittedCompleted;
  }
}

// Revert walks upwards, so starting at the deepest node covers the whole chain.
void EventResultsNode::RevertFromLeaf() { GetDeepest()->Revert(); }

}  // namespace GameData
