#include "genericlib/IObject.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/StaticInit.h"
#include "kiv/core/LogContext.h"

// The observer pool is reachable from any unit at any time (an IObject built before this unit's
// start-up objects, one destroyed after the pool's teardown), hence a start-up object with constant
// initialisation rather than a plain global.
static constinit StaticInit::TStartupObject<PooledList::Pool> g_IObjectObserverPool;

static void IObjectObserverPoolTeardown() { g_IObjectObserverPool.Teardown(); }

PooledList::Pool* IObject::GetObserverPool() {
  if (PooledList::Pool* pool = g_IObjectObserverPool.Get()) return pool;
  return g_IObjectObserverPool.Build(&IObjectObserverPoolTeardown, kObserverListCount, kObserverEntryCount);
}

// Builds the pool before main.
[[maybe_unused]] static PooledList::Pool* const g_IObjectObserverPoolAtStartup = IObject::GetObserverPool();

// A full pool is a sizing fault of the program, not of its data: reported (when logging is on) and
// otherwise survived by not adding the observer.
static void IObjectReportOutOfMemory() {
  static const KIV::LogContext log("/LIBS/IOBJECT");
  log.Error("IObject: Out of memory!");
}

static bool IObjectOwnsList(PooledList::Pool* pool, const PooledList* list) {
  return pool != nullptr && list != nullptr && pool->Owns(list);
}

IObject::~IObject() {
  PooledList::Pool* pool = g_IObjectObserverPool.Get();
  if (pool == nullptr) {
    // The pool was torn down at exit; its lists went with it.
    m_observers = nullptr;
    return;
  }
  if (IObjectOwnsList(pool, m_observers)) {
    RemoveAllObservers();
    pool->Release(m_observers);
  }
  m_observers = nullptr;
  // Leave the lists of the objects this one observes, so that none of them calls it once it is gone.
  if (m_observedCount > 0) pool->RemoveFromAllLists(this);
  m_observedCount = 0;
}

void IObject::Release() { MemDelete(this); }

void IObject::AddObserver(IObject* observer) {
  if (observer == nullptr) return;
  if (m_observers == nullptr) {
    PooledList::Pool* pool = GetObserverPool();
    m_observers = pool != nullptr ? pool->Acquire() : nullptr;
    if (m_observers == nullptr) {
      IObjectReportOutOfMemory();
      return;
    }
  }
  if (m_observers->Find(observer) != nullptr) return;
  if (m_observers->Append(observer) == nullptr) {
    IObjectReportOutOfMemory();
    return;
  }
  ++observer->m_observedCount;
}

void IObject::RemoveObserver(IObject* observer) {
  if (m_observers == nullptr || observer == nullptr) return;
  if (m_observers->Remove(observer)) --observer->m_observedCount;
}

void IObject::RemoveAllObservers() {
  if (m_observers == nullptr) return;
  for (PooledList::Entry* e = m_observers->First(); e != nullptr; e = e->next) {
    --static_cast<IObject*>(e->value)->m_observedCount;
  }
  m_observers->Clear();
}

template <class Call>
void IObject::NotifyEach(Call&& call) {
  m_notifying = 1;
  if (m_observers != nullptr) {
    PooledList::Entry* entry = m_observers->Begin();
    while (entry != nullptr) {
      m_observers->ClearPositionMoved();
      call(static_cast<IObject*>(entry->value));
      // When the observer just called (or the one after it) left the list during the call, the
      // position already stands on the observer that follows: resume there instead of skipping it.
      entry = m_observers->PositionMoved() ? m_observers->MovedTo() : m_observers->Next();
    }
    m_observers->ClearPositionMoved();
  }
  m_notifying = 0;
}

void IObject::Notify(int a, int b) {
  NotifyEach([&](IObject* observer) { observer->OnNotify(this, a, b); });
}

void IObject::NotifyPointer(int a, const void* b) {
  NotifyEach([&](IObject* observer) { observer->OnNotifyPointer(this, a, b); });
}

int IObject::ExecuteCommand(const char* command, int argumentCount, const KIV::GVariant* /*arguments*/) {
  if (command == nullptr || argumentCount != 0) return 0;
  static const char kRelease[] = "release";
  int i = 0;
  for (; kRelease[i] != '\0'; ++i) {
    char c = command[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kRelease[i]) return 0;
  }
  if (command[i] != '\0') return 0;
  Release();
  return 1;
}

void IObject::OnNotify(IObject* /*source*/, int /*a*/, int /*b*/) {}

void IObject::OnNotifyPointer(IObject* /*source*/, int /*a*/, const void* /*b*/) {}
