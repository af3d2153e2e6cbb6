#include "genericlib/events/EventRegistry.h"
#include "genericlib/BaseLogContexts.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

namespace {
// Silent unless ZEPH_LOG names it.
const KIV::LogContext g_EventRegistryLog("/LIBS/EVENT_REGISTRY");

// The id of the node of the first level characters of path.
CObjectId PathIdOf(const char* path, size_t level) { return CObjectId::FromUInt64(KIV::Hash64(path, level)); }
}  // namespace

const KIV::LogContext& EventRegistryLog() { return g_EventRegistryLog; }

// --- Registry ---------------------------------------------------------------------------------------

EventRegistry::EventRegistry() { CriticalSectionLock::Init(lock, 4000, "EventRegistry"); }

EventRegistry::~EventRegistry() = default;

bool EventRegistry::MeasurePath(const char* path, int length, size_t& level) {
  if (path == nullptr || length < 0) return false;
  // The text ends at the given length (0: at its terminating zero) or at a zero before it; a text of
  // kMaxPathLength characters or more is refused without reading further.
  level = length >= kMaxPathLength ? static_cast<size_t>(kMaxPathLength)
                                   : strnlen(path, length == 0 ? static_cast<size_t>(kMaxPathLength)
                                                               : static_cast<size_t>(length));
  if (level >= static_cast<size_t>(kMaxPathLength)) {
    g_EventRegistryLog.Debug("event path refused: %d characters or more", kMaxPathLength);
    return false;
  }
  return true;
}

EventRegistry::EventNode* EventRegistry::AcquireNode(const char* path, int length, bool findOnly) {
  CriticalSectionLock registryLock(lock);
  size_t level = 0;
  if (!MeasurePath(path, length, level)) return nullptr;
  return AcquireChainLocked(path, level, PathIdOf(path, level), findOnly);
}

EventRegistry::EventNode* EventRegistry::AcquireChainLocked(const char* path, size_t level, CObjectId id,
                                                            bool findOnly) {
  EventNode* result = nullptr;
  EventNode* child = nullptr;
  for (;;) {
    EventNode* node = nullptr;
    auto found = nodes.find(id);
    if (found != nodes.end()) {
      // A node in the map is held, so its chain is linked and every ancestor is in the map too: the
      // rest of the path is counted along that chain instead of hashed and looked up level by level.
      node = &found->second;
      if (result == nullptr) result = node;
      if (child != nullptr) child->parent = node;
      for (EventNode* n = node; n != nullptr; n = n->parent) ++n->RefCount;
      return result;
    }
    if (!findOnly) {
      try {
        node = &nodes.try_emplace(id).first->second;
      } catch (const std::bad_alloc&) {
        node = nullptr;
      }
    }
    if (node == nullptr) {
      // Nothing of this call stays acquired (the chain linked so far is released as one).
      ReleaseChainLocked(result);
      return nullptr;
    }
    // A new node: counts change under the registry lock, which is held.
    ++node->RefCount;
    node->PathId = id;
    if (result == nullptr) result = node;
    // Only a node made in this call is linked: a node that lived before keeps its parent (that one
    // lives as long as it), so IsHeard may follow the links of a held node without the lock.
    if (child != nullptr && child->parent != node) child->parent = node;
    child = node;

    size_t slash = level;
    while (slash > 0 && path[slash - 1] != '/') --slash;
    if (slash == 0) return result;
    level = slash - 1;
    id = PathIdOf(path, level);
  }
}

void EventRegistry::ReleaseNode(EventNode* node) {
  CriticalSectionLock registryLock(lock);
  ReleaseChainLocked(node);
}

void EventRegistry::ReleaseChainLocked(EventNode* node) {
  // Null is ignored: the loop does not run.
  while (node != nullptr) {
    EventNode* parentNode = node->parent;
    if (--node->RefCount == 0) nodes.erase(node->PathId);
    node = parentNode;
  }
}

void EventRegistry::AddRefChain(EventNode* node) {
  // Counts change under the registry lock alone: a node's lock guards its handler list, its walks
  // and its declared class.
  CriticalSectionLock registryLock(lock);
  for (; node != nullptr; node = node->parent) ++node->RefCount;
}

void* EventRegistry::RaiseEvent(const char* path, const KIV::Metadata::Class* paramClass, void* params) {
  // The acquisition holds the node while the registry lock is let go: it is not held across the
  // node's lock nor the handlers' calls.
  EventNode* node = AcquireNode(path, 0, true);
  if (node == nullptr) return nullptr;
  // A raise without a class must not wipe what the node's emitter declared.
  const KIV::Metadata::Class* eventClass = paramClass;
  if (paramClass != nullptr) {
    node->SetParams(paramClass);
  } else {
    CriticalSectionLock nodeLock(node->lock);
    eventClass = node->paramClass;
  }
  node->Fire(eventClass, params);
  ReleaseNode(node);
  return nullptr;
}

EventRegistry::EventNode* EventRegistry::AssignNode(EventNode*& held, const char* path) {
  // The path is measured and hashed once, for the comparison with the held node and the lookup alike.
  size_t level = 0;
  const bool accepted = path != nullptr && MeasurePath(path, 0, level);
  const CObjectId id = accepted ? PathIdOf(path, level) : CObjectId();
  const bool samePath = held != nullptr && accepted && held->PathId == id;
  // Given the path of the node it holds (an emitter naming its event at every raise), letting go of
  // the chain and taking it again would only remake the levels nobody else holds, and a remade
  // level differs from the old one in its declared class and its address (it has no handler, no
  // walk: those hold references). With no class on the chain nothing would change, so it is kept
  // without the lock: the held chain stays linked, and a class declared meanwhile by another thread
  // could as well have come just after this call.
  if (samePath && !ChainDeclaresClass(held)) return held;
  CriticalSectionLock registryLock(lock);
  // While each node of the chain has another holder, nothing is remade either. Counts change under
  // the registry lock, held here.
  if (samePath) {
    bool shared = true;
    for (const EventNode* n = held; shared && n != nullptr; n = n->parent) shared = n->RefCount > 1;
    if (shared) return held;
  }
  if (held != nullptr) {
    ReleaseChainLocked(held);
    held = nullptr;
  }
  if (accepted) held = AcquireChainLocked(path, level, id, false);
  return held;
}

bool EventRegistry::ChainDeclaresClass(const EventNode* node) {
  // Only compared with null: no order with the store is needed.
  for (; node != nullptr; node = node->parent) {
    if (node->paramClass.load(std::memory_order_relaxed) != nullptr) return true;
  }
  return false;
}

KIV::Metadata::Class* EventRegistry::GetMetadata() {
  return DescribeClass<EventRegistry, 1, kNotCreatable>({"EventRegistry"}, [](ClassProperties& p) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    p.Add<GBool>("Unused", offsetof(EventRegistry, Unused), sizeof(bool));
#pragma GCC diagnostic pop
  });
}

// --- Nodes ------------------------------------------------------------------------------------------

EventRegistry::EventNode::EventNode() { CriticalSectionLock::Init(lock, 4000, "EventNode"); }

EventRegistry::EventNode::EventNode(const EventNode&) : EventNode() {}

EventRegistry::EventNode::~EventNode() = default;

int EventRegistry::EventNode::Fire(const KIV::Metadata::Class* eventClass, void* params) {
  EventRegistry* registry = EventRegistry::GetInstance();  // exists: its nodes live in it
  // Our own reference on the chain, so that a handler may let go of the last outside one. The
  // registry lock is held only for the counts: a handler may take locks of its own, which other code
  // holds while it raises or fires, so no handler is called under the registry lock.
  registry->AddRefChain(this);

  for (EventNode* n = this; n != nullptr; n = n->parent) {
    // An empty list has nothing to walk: its lock is not taken (a handler another thread subscribes
    // meanwhile could as well have come just after the walk).
    if (n->handlerCount.load(std::memory_order_acquire) == 0) continue;
    CriticalSectionLock nodeLock(n->lock);
    HandlerWalk walk{n->handlers, n->walks};
    n->walks = &walk;
    while (walk.next != nullptr) {
      AbstractHandler* handler = walk.next;
      // Read before the call: the handler may leave, and RemoveHandler keeps walk.next valid.
      walk.next = handler->next;
      handler->Dispatch(this, eventClass, params);
    }
    n->walks = walk.outer;
  }

  registry->ReleaseNode(this);
  return 0;
}

KIV::MetadataQuery::Condition* EventRegistry::EventNode::SetParams(const KIV::Metadata::Class* declaredClass) {
  CriticalSectionLock nodeLock(lock);
  paramClass = declaredClass;
  KIV::MetadataQuery::Condition* result = nullptr;
  for (AbstractHandler* handler = handlers; handler != nullptr; handler = handler->next) {
    result = handler->EnsureCondition(declaredClass);
  }
  return result;
}

void EventRegistry::EventNode::AddHandler(AbstractHandler* handler) {
  if (handler == nullptr) return;
  CriticalSectionLock nodeLock(lock);
  handler->next = handlers;
  handlers = handler;
  handlerCount.fetch_add(1, std::memory_order_release);
}

void EventRegistry::EventNode::RemoveHandler(AbstractHandler* handler) {
  if (handler == nullptr) return;
  CriticalSectionLock nodeLock(lock);
  for (AbstractHandler** link = &handlers; *link != nullptr; link = &(*link)->next) {
    if (*link != handler) continue;
    *link = handler->next;
    for (HandlerWalk* walk = walks; walk != nullptr; walk = walk->outer) {
      if (walk->next == handler) walk->next = handler->next;
    }
    handler->next = nullptr;
    handlerCount.fetch_sub(1, std::memory_order_release);
    return;
  }
}

bool EventRegistry::EventNode::IsHeard() const {
  for (const EventNode* n = this; n != nullptr; n = n->parent) {
    if (n->handlerCount.load(std::memory_order_acquire) > 0) return true;
  }
  return false;
}

KIV::Metadata::Class* EventRegistry::EventNode::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<EventNode> s_actions;
  static KIV::Metadata::Class s_class(sizeof(EventNode), nullptr, 0, "EventRegistryEventNode", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeProperty<CObjectId>(s_properties[0], "PathId", offsetof(EventNode, PathId), sizeof(CObjectId), false);
    MakeProperty<GInt>(s_properties[1], "RefCount", offsetof(EventNode, RefCount), sizeof(KIV::int32), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// --- Handlers ---------------------------------------------------------------------------------------

void DeleteMetadataCondition(KIV::MetadataQuery::Condition* condition) {
  if (condition == nullptr) return;
  condition->~Condition();
  KIV::IAllocator::Instance()->Free(condition, "", 0, "", KIV::kAllocObject);
}

EventRegistry::AbstractHandler::AbstractHandler(const AbstractHandler& other) { CopyFrom(other); }

EventRegistry::AbstractHandler& EventRegistry::AbstractHandler::operator=(const AbstractHandler& other) {
  if (this != &other) {
    Leave();
    CopyFrom(other);
  }
  return *this;
}

EventRegistry::AbstractHandler::~AbstractHandler() { Leave(); }

int EventRegistry::AbstractHandler::Subscribe(const char* text, const KIV::Metadata::Class* paramClass) {
  EventRegistry* registry = EventRegistry::GetInstance();
  // Leave first (out of the list before the condition goes, so no walk can still test it), and drop
  // the condition also when there was no node: a condition left from a refused subscription must not
  // filter the new one.
  if (node != nullptr) {
    node->RemoveHandler(this);
    EventNode* previous = node;
    node = nullptr;
    if (registry != nullptr) registry->ReleaseNode(previous);
  }
  DeleteMetadataCondition(condition);
  condition = nullptr;
  filter.Clear();
  if (text == nullptr || registry == nullptr) return 0;

  int pathLength = 0;
  if (const char* open = std::strchr(text, '['); open != nullptr) {
    const size_t before = static_cast<size_t>(open - text);
    // A path part too long for the registry is refused there; never narrow a huge distance to int.
    pathLength = before >= static_cast<size_t>(kMaxPathLength) ? kMaxPathLength : static_cast<int>(before);
    // The filter runs to the end of the text less its last character (the closing ']').
    const size_t after = std::strlen(open + 1);
    if (after > 1 && after - 1 <= static_cast<size_t>(INT_MAX)) filter.Assign(open + 1, static_cast<int>(after - 1));
  }

  if (paramClass != nullptr) EnsureCondition(paramClass);
  EventNode* acquired = registry->AcquireNode(text, pathLength, false);
  if (acquired == nullptr) return 0;
  node = acquired;

  CriticalSectionLock nodeLock(acquired->lock);
  acquired->AddHandler(this);
  if (acquired->paramClass != nullptr && EnsureCondition(acquired->paramClass) != nullptr) return 1;
  return 0;
}

KIV::MetadataQuery::Condition* EventRegistry::AbstractHandler::EnsureCondition(const KIV::Metadata::Class* paramClass) {
  // Without a class there is nothing to compile against: the handler stays unfiltered until one comes.
  if (condition != nullptr || filter.IsEmpty() || paramClass == nullptr) return nullptr;
  condition = NewCondition(paramClass, filter.c_str());
  return condition;
}

KIV::MetadataQuery::Condition* EventRegistry::AbstractHandler::NewCondition(const KIV::Metadata::Class* paramClass,
                                                                            const char* text) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(KIV::MetadataQuery::Condition), "", 0, "",
                                                      KIV::kAllocObject);
  if (block == nullptr) {
    g_EventRegistryLog.Warning("no memory for the filter \"%s\"", text);
    return nullptr;
  }
  return new (block) KIV::MetadataQuery::Condition(paramClass, text, 0);
}

void EventRegistry::AbstractHandler::Dispatch(EventNode* firingNode, const KIV::Metadata::Class* paramClass,
                                              void* params) {
  if (condition == nullptr || condition->IsSatisfied(params, 0)) OnEvent(firingNode, paramClass, params);
  // Nothing of this handler is touched after the call: it may have left or been destroyed.
}

void EventRegistry::AbstractHandler::Leave() {
  if (node != nullptr) {
    node->RemoveHandler(this);
    EventNode* previous = node;
    node = nullptr;
    if (EventRegistry* registry = EventRegistry::GetInstance(); registry != nullptr) registry->ReleaseNode(previous);
  }
  if (condition != nullptr) {
    DeleteMetadataCondition(condition);
    condition = nullptr;
  }
}

void EventRegistry::AbstractHandler::CopyFrom(const AbstractHandler& other) {
  next = nullptr;
  filter = other.filter;
  node = other.node;
  condition = nullptr;
  // A condition of its own, equal to the other's: two handlers never share one.
  if (other.condition != nullptr) condition = NewCondition(other.condition->GetClass(), filter.c_str());
  if (node != nullptr) {
    if (EventRegistry* registry = EventRegistry::GetInstance(); registry != nullptr) registry->AddRefChain(node);
    node->AddHandler(this);
  }
}

// The registry's reflected classes are built before the entry point, as data reads them by name.
KIV::Metadata::Class* g_pEventRegistryMetadata = EventRegistry::GetMetadata();
KIV::Metadata::Class* g_pEventRegistryEventNodeMetadata = EventRegistry::EventNode::GetMetadata();
