#pragma once
// EventRegistry: the program-wide publish/subscribe mechanism of named event paths.
//
// Events are named by '/'-separated paths ("Race/Vehicle/PassedCheckpoint"). Every path and every
// prefix of it has one node; a node knows its parent (the path cut at its last '/'), its handlers and
// the metadata class of the parameter record its events carry. Firing a node calls the handlers of
// the node, then those of its parent, and so on up to the top: a handler of "Race" hears every
// "Race/..." event. Within one node the most recently subscribed handler is called first.
//
// A subscription may carry a filter after the path in brackets ("Race/Vehicle/Wreck[m_ParticipantId=
// Player0]"); it is compiled into a KIV::MetadataQuery::Condition over the record's class, once, with
// the first class the handler meets, and tested on every record before the handler is called.
//
// Nodes are reference counted: an acquisition holds the node and all its ancestors; a node is removed
// when its last holder lets go. Paths are 8-bit texts of fewer than kMaxPathLength characters, taken
// as they are (no trimming, case matters).
//
// Locks: the registry lock guards the node map and every reference count; a node's lock guards its
// handler list and its walks. Both are recursive. The registry lock is the last lock taken: it is
// held only around the map and the counts, never while another lock is taken or a handler is
// called, so code that holds a lock of its own while it raises, fires or subscribes (the animation
// lock while the kit's motion events go out) and a handler that takes that lock (a script starting
// an actor) do not take the two in opposite orders. Fire holds the lock of each node only while it
// walks that node's list, so handlers may subscribe, leave, raise and fire from inside their call,
// and other threads may use the registry while an event is being fired; a handler leaving its node
// from another thread waits until the walk of that node is over (a handler must not wait for
// another thread that leaves, subscribes to or fires its own node).
//
// A handler destroyed on another thread than the one firing its node must leave before its own call
// operation is gone: derived handlers call Leave in their destructor (the typed templates do), since
// the base destructor runs too late for that.
//
// A handler that leaves (or is destroyed, or unsubscribes another handler of the same node) during a
// walk does not disturb it: the walk goes on with the handler that followed. Fire also holds its own
// reference on the fired node for the duration of the walk, so a handler may release the last
// outside reference of the node it is called for.
#include <atomic>
#include <cstddef>
#include <new>
#include <unordered_map>

#include "genericlib/CObjectId.h"
#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQuery.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class EventRegistry : public KIV::TSingleton<EventRegistry> {
 public:
  class AbstractHandler;

  // A walk of one node's handler list in progress: Fire keeps one on its stack, RemoveHandler moves
  // it past a handler that leaves.
  struct HandlerWalk {
    AbstractHandler* next;
    HandlerWalk* outer;
  };

  struct EventNode {
    EventNode();
    // A copy is a new node: nothing of the source is taken (the map copies nodes when it inserts them).
    EventNode(const EventNode&);
    EventNode& operator=(const EventNode&) = delete;
    ~EventNode();

    // Calls the handlers of this node, then of each ancestor, with this node as the firing node.
    // Answers 0.
    int Fire(const KIV::Metadata::Class* paramClass, void* params);
    // Declares the class of this node's parameter record and lets each handler of this node (not of
    // the ancestors) compile its filter; answers what the last handler's EnsureCondition answered.
    KIV::MetadataQuery::Condition* SetParams(const KIV::Metadata::Class* paramClass);
    // At the front of the list.
    void AddHandler(AbstractHandler* handler);
    // Out of the list, with its next cleared; a handler that is not in the list is left alone.
    void RemoveHandler(AbstractHandler* handler);
    // Whether this node or an ancestor has a handler now, without a lock: an emitter that holds the
    // node may leave out a fire that nothing would hear (a handler subscribing meanwhile from
    // another thread could as well have come just after the fire).
    bool IsHeard() const;

    static KIV::Metadata::Class* GetMetadata();

    CObjectId PathId;
    EventNode* parent = nullptr;
    KIV::int32 RefCount = 0;
    AbstractHandler* handlers = nullptr;
    // Set under the node lock; read without it by AssignNode, which keeps a held chain that declares
    // no class, and by SoundEventHandler::ResolveParamProperties, which loads it once.
    std::atomic<const KIV::Metadata::Class*> paramClass{nullptr};
    CriticalSectionRecord lock;
    // Walks of this list in progress on the thread that holds the lock, innermost first.
    HandlerWalk* walks = nullptr;
    // The handlers in the list, changed under the lock with it; read without it by IsHeard.
    std::atomic<KIV::int32> handlerCount{0};
  };

  // Paths of this length or longer are refused.
  static constexpr int kMaxPathLength = 4095;

  virtual ~EventRegistry();

  // The node of the first length characters of path (0: up to its terminating zero), with one more
  // reference on it and on each ancestor. Find-only: null when a level has no node (nothing stays
  // acquired). Null for a null path, a negative length or one of kMaxPathLength or more.
  EventNode* AcquireNode(const char* path, int length, bool findOnly);
  // Undoes one acquisition: one reference less on the node and each ancestor; nodes reaching zero are
  // removed. Null is ignored.
  void ReleaseNode(EventNode* node);
  // One more reference on the node and each ancestor, without a lookup.
  void AddRefChain(EventNode* node);
  // Raises an event by path without creating any node: nothing happens when the path has no node,
  // also when an ancestor has handlers. A non-null class becomes the node's declared class first; a
  // null class keeps the declaration, and the event then carries the declared class. Answers null.
  void* RaiseEvent(const char* path, const KIV::Metadata::Class* paramClass, void* params);
  // Releases the node held in held (if any); with a path, acquires (creating) its node and stores and
  // returns it (null when the path is refused); with a null path stores and returns null. Given the
  // held node's own path, the node is kept when taking it again would make no difference, without
  // the registry lock when no level of the chain declares a class.
  EventNode* AssignNode(EventNode*& held, const char* path);

  static KIV::Metadata::Class* GetMetadata();


 private:
  friend class KIV::TSingleton<EventRegistry>;
  friend struct EventNode;
  friend class AbstractHandler;

  EventRegistry();
  EventRegistry(const EventRegistry&) = delete;
  EventRegistry& operator=(const EventRegistry&) = delete;

  // The length of the path's text (see AcquireNode) in level; false (logged) for a refused path.
  static bool MeasurePath(const char* path, int length, size_t& level);
  // AcquireNode of the first level characters of path, whose hash is id, with the registry lock held.
  EventNode* AcquireChainLocked(const char* path, size_t level, CObjectId id, bool findOnly);
  // Whether the node or an ancestor has a declared class; for a held node, without a lock.
  static bool ChainDeclaresClass(const EventNode* node);
  // ReleaseNode with the registry lock already held.
  void ReleaseChainLocked(EventNode* node);

  // A path id is a hash already: it is its own bucket key.
  struct PathIdHash {
    size_t operator()(const CObjectId& id) const noexcept { return static_cast<size_t>(id.ToUInt64()); }
  };

  // Never walked, so its order does not matter; a node keeps its address while it is in it.
  std::unordered_map<CObjectId, EventNode, PathIdHash> nodes;

 public:
  // Always false; only reflected.
  bool Unused = false;

 private:
  CriticalSectionRecord lock;
};

class EventRegistry::AbstractHandler {
 public:
  AbstractHandler() = default;
  // The copy joins the same node with a reference and a condition of its own.
  AbstractHandler(const AbstractHandler& other);
  // Leave, then the copy above.
  AbstractHandler& operator=(const AbstractHandler& other);
  virtual ~AbstractHandler();

  // One event for this handler: firingNode is the node the event was fired on (also when this
  // handler sits on an ancestor); params may be null.
  virtual void OnEvent(EventNode* firingNode, const KIV::Metadata::Class* paramClass, void* params) = 0;

  // Leaves the current node, then subscribes to the path of text; "path[filter]" keeps the filter.
  // A null text only leaves. With a class (or when the node has a declared one) the filter is
  // compiled now. Answers 1 when the filter was compiled against the node's declared class in this
  // call, else 0 (also when the path was refused: the handler is then unsubscribed).
  int Subscribe(const char* text, const KIV::Metadata::Class* paramClass = nullptr);
  // Compiles the filter over the class unless a condition exists already or the filter is empty.
  // Answers the new condition, or null (none built, or the allocator refused).
  KIV::MetadataQuery::Condition* EnsureCondition(const KIV::Metadata::Class* paramClass);
  // Tests the filter, then calls OnEvent.
  void Dispatch(EventNode* firingNode, const KIV::Metadata::Class* paramClass, void* params);
  // Unsubscribes and deletes the condition.
  void Leave();
  // For a handler in no list (new, or after Leave): takes the other's filter and node, with a
  // reference and a condition of its own.
  void CopyFrom(const AbstractHandler& other);

  EventNode* GetNode() const { return node; }
  AbstractHandler* GetNext() const { return next; }
  const KIV::MetadataQuery::Condition* GetCondition() const { return condition; }
  const KIV::TString<char>& GetFilter() const { return filter; }

 private:
  friend struct EventRegistry::EventNode;

  // A condition over the class from the text, engine allocator (object kind); null when refused.
  static KIV::MetadataQuery::Condition* NewCondition(const KIV::Metadata::Class* paramClass, const char* text);

  AbstractHandler* next = nullptr;
  KIV::MetadataQuery::Condition* condition = nullptr;
  KIV::TString<char> filter;
  EventNode* node = nullptr;
};

// Deletes a condition built by the registry (its node tree, then the object, engine allocator);
// null is ignored.
void DeleteMetadataCondition(KIV::MetadataQuery::Condition* condition);
