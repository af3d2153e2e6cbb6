#include "gamelibs/resources/WorkingThread.h"

#include "genericlib/files/FileLayer.h"

#include <cstdint>
#include <mutex>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/TString.h"
#include "gamelibs/GameLibraryLogs.h"

// Start-up objects of this unit.
static const KIV::LogContext g_workingThreadLog("/WorkingThread");
static const KIV::TString<char> g_workingThreadName("WorkingThread");

const KIV::LogContext& WorkingThreadLog() { return g_workingThreadLog; }
const KIV::TString<char>& WorkingThreadName() { return g_workingThreadName; }

WorkBase::~WorkBase() = default;
void WorkBase::OnFailure() {}

std::atomic<KIV::uint32> WorkingThread::s_instanceCount{0};

void WorkingThread::ResetSlot(WorkSlot* slot) {
  slot->work = nullptr;
  slot->callback = nullptr;
  slot->outcome = eWorkPending;
  slot->priority = 255;
}

WorkingThread::WorkingThread()
    : m_workEvent(false, false), m_instanceNumber(s_instanceCount.fetch_add(1)), m_stopEvent(false, false) {
  m_nextTicket = m_instanceNumber << 24;
  CriticalSectionLock::Init(m_lock, 0, "WorkingThread");
}

WorkingThread::~WorkingThread() { Stop(); }

void WorkingThread::Stop() {
  if (IsWorkerThread()) {
    // A work cannot wait for its own thread to end.
    g_workingThreadLog.Error("the worker cannot be stopped from one of its own works");
    return;
  }
  if (m_thread.IsCreated()) {
    m_stopping = true;
    m_stopEvent.Set();
    m_workEvent.Set();
    // The work that runs now finishes; the ones behind it never start.
    m_thread.Wait();
    m_thread.Close();
  }

  CallbackDispatcher* dispatcher = nullptr;
  KIV::CThreadManager* threadManager = nullptr;
  {
    CriticalSectionLock guard(m_lock);
    dispatcher = m_dispatcher;
    m_dispatcher = nullptr;
    threadManager = m_threadManager;
    m_threadManager = nullptr;
    if (dispatcher != nullptr) {
      CriticalSectionLock dispatcherGuard(dispatcher->m_lock);
      dispatcher->m_owner = nullptr;
      dispatcher->m_stopping = true;
      // The completed works still waiting for their functors are ours to destroy.
      for (auto& completed : dispatcher->m_completed) {
        for (WorkSlot* slot : completed) ReleaseSlot(slot);
        completed.Clear();
      }
    }
    for (WorkSlot* slot : m_queue) ReleaseSlot(slot);
    m_queue.Free();
    for (WorkSlot& slot : m_ring) {
      if (slot.work != nullptr) ReleaseSlot(&slot);
    }
    m_current = nullptr;
    m_busy = false;
    m_started = false;
    m_stopping = false;
  }
  if (dispatcher != nullptr && threadManager != nullptr) threadManager->Remove(dispatcher);
}

namespace {
std::mutex g_instanceCreation;
WorkingThread* g_instance = nullptr;
}  // namespace

WorkingThread* WorkingThread::GetInstance() {
  std::lock_guard<std::mutex> guard(g_instanceCreation);
  if (g_instance == nullptr) g_instance = MemNew<WorkingThread>();
  return g_instance;
}

void WorkingThread::StopInstance() {
  WorkingThread* instance = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_instanceCreation);
    instance = g_instance;
  }
  if (instance != nullptr) instance->Stop();
}

bool WorkingThread::Start(KIV::CThreadManager* threadManager) {
  CriticalSectionLock guard(m_lock);
  if (m_started) return m_started;

  // Free slots start clean. Slots holding queued works keep them: they were submitted before the
  // start and run after it.
  for (WorkSlot& slot : m_ring) {
    if (slot.work != nullptr && m_queue.Find(&slot) >= 0) continue;
    if (slot.work != nullptr) DestroyWork(slot.work);
    ResetSlot(&slot);
  }

  m_threadManager = threadManager;
  m_workEvent.Reset();
  m_stopEvent.Reset();

  if (m_dispatcher == nullptr && threadManager != nullptr) {
    CallbackDispatcher* dispatcher = threadManager->CreateSync<CallbackDispatcher>(this);
    if (dispatcher != nullptr) {
      if (threadManager->Add(dispatcher)) {
        m_dispatcher = dispatcher;
      } else {
        KIV::ThreadSync::Destroy(dispatcher);
      }
    }
  }
  if (m_dispatcher == nullptr) {
    g_workingThreadLog.Error("no callback dispatcher: the worker does not start");
    m_started = false;
    return m_started;
  }

  if (!m_thread.Create(&WorkingThread::ThreadMain, this, kStackSize, true)) {
    g_workingThreadLog.Error("the worker thread could not be created");
    m_started = false;
    return m_started;
  }
  // Away from the main and render threads when the machine has processors to spare.
  const KIV::SProcessorsInfo& processors = KIV::CThread::GetProcessorsInfo();
  if (processors.processorCount > 3 && (processors.availableMask & 8u) != 0) m_thread.SetAffinityMask(8);
  m_thread.SetPriority(KIV::CThread::kPriorityBelowNormal);
  KIV::SetThreadName(m_thread.GetId(), g_workingThreadName.c_str());
  m_thread.Resume();
  m_started = true;
  // Works queued before the start: the wake event was reset above.
  if (!m_queue.IsEmpty()) m_workEvent.Set();
  return m_started;
}

WorkBase* WorkingThread::CreateItem(KIV::uint64 classId) {
  KIV::TRegistry<WorkBase>::Creator creator = KIV::TRegistry<WorkBase>::Instance().Find(classId);
  if (creator == nullptr) return nullptr;
  WorkBase* item = creator(m_nextTicket);
  if (item == nullptr) {
    g_workingThreadLog.Error("work type %016llx: no item could be created", static_cast<unsigned long long>(classId));
  }
  return item;
}

void WorkingThread::RefuseItem(WorkBase* item, const char* why) {
  g_workingThreadLog.Error("work type %016llx refused: %s", static_cast<unsigned long long>(item->GetClassID()), why);
  DestroyWork(item);
}

KIV::int32 WorkingThread::QueueItem(WorkBase* item, KIV::uint8 priority, ResultFunctor* callback) {
  const unsigned int ticket = m_nextTicket;
  WorkSlot* slot = AcquireSlot();
  if (slot == nullptr) {
    RefuseItem(item, "no work slot");
    return kInvalidTicket;
  }
  slot->work = item;
  slot->outcome = eWorkPending;
  slot->priority = priority;
  slot->callback = callback;

  // After every slot of a lower or equal priority (upper bound), so equal priorities keep their order.
  int low = 0;
  int high = m_queue.Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (m_queue[middle]->priority <= priority) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (!m_queue.Insert(low, slot)) {
    slot->work = nullptr;  // the item is destroyed by RefuseItem, not through the slot
    ReleaseSlot(slot);
    RefuseItem(item, "the queue cannot grow");
    return kInvalidTicket;
  }

  NextTicket();
  if (!m_busy) m_workEvent.Set();
  return static_cast<KIV::int32>(ticket);
}

WorkingThread::WorkSlot* WorkingThread::AcquireSlot() {
  const int start = m_ringIndex;
  while (m_ring[m_ringIndex].work != nullptr) {
    m_ringIndex = (m_ringIndex + 1) % kRingSize;
    if (m_ringIndex == start) {
      // Every ring slot is busy: this item gets a slot of its own, freed when the item is done.
      WorkSlot* extra = MemNew<WorkSlot>();
      if (extra == nullptr) return nullptr;
      ResetSlot(extra);
      return extra;
    }
  }
  return &m_ring[m_ringIndex];
}

bool WorkingThread::IsRingSlot(const WorkSlot* slot) const {
  const auto address = reinterpret_cast<std::uintptr_t>(slot);
  const auto first = reinterpret_cast<std::uintptr_t>(&m_ring[0]);
  return address >= first && address < first + sizeof(m_ring);
}

void WorkingThread::ReleaseSlot(WorkSlot* slot) {
  if (slot->work != nullptr) DestroyWork(slot->work);
  ResetSlot(slot);
  if (!IsRingSlot(slot)) MemDelete(slot);
}

bool WorkingThread::CancelWork(unsigned int ticket) {
  CriticalSectionLock guard(m_lock);
  for (int i = 0; i < m_queue.Count(); ++i) {
    WorkSlot* slot = m_queue[i];
    if (slot->work != nullptr && slot->work->GetTicket() == ticket) {
      m_queue.EraseAt(i);
      ReleaseSlot(slot);
      return true;
    }
  }
  return false;
}

bool WorkingThread::IsBusy() const {
  CriticalSectionLock guard(m_lock);
  return m_busy;
}

int WorkingThread::GetQueuedCount() const {
  CriticalSectionLock guard(m_lock);
  return m_queue.Count();
}

KIV::uint32 WorkingThread::ThreadMain(void* self) {
  static_cast<WorkingThread*>(self)->Run();
  return 0;
}

namespace {
void WorkerFileCallback() {}
}  // namespace

void WorkingThread::Run() {
  // The worker reads game files: it registers with the file layer for its lifetime.
  SetFileThreadCallback(&WorkerFileCallback);
  while (!m_stopEvent.Wait(0)) {
    m_workEvent.Wait();
    CriticalSectionLock guard(m_lock);
    m_busy = true;
    while (!m_queue.IsEmpty() && !m_stopping) {
      WorkSlot* slot = m_queue[0];
      m_queue.EraseAt(0);
      m_current = slot;
      m_lock.section.Leave();

      const bool succeeded = slot->work->Execute();
      if (!succeeded) slot->work->OnFailure();

      m_lock.section.Enter();
      if (slot->callback != nullptr) {
        slot->outcome = succeeded ? eWorkSucceeded : eWorkFailed;
        if (m_dispatcher == nullptr || !m_dispatcher->Append(slot)) {
          // Nobody can deliver the completion: the work ends here.
          ReleaseSlot(slot);
        }
      } else {
        ReleaseSlot(slot);
      }
      m_current = nullptr;
    }
    m_busy = false;
  }
  SetFileThreadCallback(nullptr);
}

// --- CallbackDispatcher

WorkingThread::CallbackDispatcher::CallbackDispatcher(WorkingThread* owner) : m_owner(owner) {
  CriticalSectionLock::Init(m_lock, 0, "WorkingThread::CallbackDispatcher");
  m_completed[0].Reserve(kInitialCapacity);
  m_completed[1].Reserve(kInitialCapacity);
}

WorkingThread::CallbackDispatcher::~CallbackDispatcher() {
  WorkingThread* owner = nullptr;
  {
    CriticalSectionLock guard(m_lock);
    owner = m_owner;
    m_owner = nullptr;
    m_stopping = true;
  }
  if (owner != nullptr) {
    // The thread manager went away first: the worker keeps running without completions, and the
    // works left here end with it.
    CriticalSectionLock ownerGuard(owner->m_lock);
    if (owner->m_dispatcher == this) owner->m_dispatcher = nullptr;
    CriticalSectionLock guard(m_lock);
    for (auto& completed : m_completed) {
      for (WorkSlot* slot : completed) owner->ReleaseSlot(slot);
      completed.Clear();
    }
  }
}

void WorkingThread::CallbackDispatcher::RunPhaseOne() { Dispatch(); }

bool WorkingThread::CallbackDispatcher::Synchronize() { return Finish(); }

void WorkingThread::CallbackDispatcher::Dispatch() {
  int drain = 0;
  WorkingThread* owner = nullptr;
  {
    CriticalSectionLock guard(m_lock);
    if (m_stopping) return;
    drain = m_writeIndex;
    m_writeIndex ^= 1;
    owner = m_owner;
  }
  // Only this thread touches the drained array now; the worker appends to the other one. A functor
  // may queue more work: its completion lands in the other array and waits for the next dispatch.
  KIV::CGrowableArray<WorkSlot*>& completed = m_completed[drain];
  while (!completed.IsEmpty()) {
    WorkSlot* slot = completed[0];
    WorkBase* work = slot->work;
    if (slot->callback != nullptr) (*slot->callback)(work->GetTicket(), slot->outcome, work->GetResult());
    completed.EraseAt(0);
    if (owner != nullptr) {
      // The slot goes back to the ring under the worker's lock, which submissions read.
      CriticalSectionLock ownerGuard(owner->m_lock);
      owner->ReleaseSlot(slot);
    }
  }
}

bool WorkingThread::CallbackDispatcher::Finish() {
  CriticalSectionLock guard(m_lock);
  if (!m_stopping) return false;
  m_completed[0].Clear();
  m_completed[1].Clear();
  return true;
}

bool WorkingThread::CallbackDispatcher::Append(WorkSlot* slot) {
  CriticalSectionLock guard(m_lock);
  if (m_stopping) return false;
  return m_completed[m_writeIndex].PushBack(slot);
}

bool WorkingThread::CallbackDispatcher::IsStopping() const {
  CriticalSectionLock guard(m_lock);
  return m_stopping;
}

int WorkingThread::CallbackDispatcher::GetPendingCount() const {
  CriticalSectionLock guard(m_lock);
  return m_completed[0].Count() + m_completed[1].Count();
}
