#pragma once
// WorkingThread: the resource worker thread of the loading system.
//
// Any thread queues a work item by its work-type identifier (AddWork) with an owner, a copy of its
// parameters, a priority byte (lower values run first, equal values in arrival order) and an optional
// completion functor. The thread runs the items one at a time. An item with a functor travels back to
// the main thread: the worker's CallbackDispatcher, registered with the engine's thread manager,
// calls the functor at the synchronisation point with (ticket, outcome, pointer to the item's
// result), with no lock held; then the item is destroyed. An item without a functor is destroyed on
// the worker thread as soon as it ran.
//
// Tickets: the top 8 bits are the worker's instance number (worker objects are numbered from 0 in
// the order they are made), the low 24 bits count the items and wrap from 0xFFFFFF to 0.
//
// Locks: the worker's lock, then the dispatcher's lock; the main thread takes each alone.
#include <atomic>

#include "genericlib/CriticalSectionLock.h"
#include "gamelibs/resources/WorkBase.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Types.h"
#include "kiv/threads/Event.h"
#include "kiv/threads/Thread.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/threads/ThreadSync.h"

class WorkingThread {
 public:
  enum eWorkResult {
    eWorkSucceeded = 0,
    eWorkFailed = 1,
    eWorkPending = 2,  // queued, running, or a free slot
  };

  // The completion functor: (ticket, outcome, the item's result). Not owned by the worker; it must
  // live until it was called or the work was cancelled.
  class ResultFunctor {
   public:
    virtual ~ResultFunctor() = default;
    virtual void operator()(unsigned int ticket, eWorkResult result, const unsigned int* value) = 0;
  };
  // A completion functor bound to a member function.
  template <class C>
  class ResultFunctorC : public ResultFunctor {
   public:
    using Method = void (C::*)(unsigned int, eWorkResult, const unsigned int*);
    ResultFunctorC(C* object, Method method) : m_object(object), m_method(method) {}
    void operator()(unsigned int ticket, eWorkResult result, const unsigned int* value) override {
      if (m_object != nullptr && m_method != nullptr) (m_object->*m_method)(ticket, result, value);
    }

   private:
    C* m_object;
    Method m_method;
  };

  struct WorkSlot {
    WorkBase* work = nullptr;  // owned; null when the slot is free
    eWorkResult outcome = eWorkPending;
    KIV::uint8 priority = 255;
    ResultFunctor* callback = nullptr;
  };

  static constexpr int kRingSize = 256;
  static constexpr size_t kStackSize = 0x20000;
  static constexpr KIV::int32 kInvalidTicket = -1;

  class CallbackDispatcher;

  WorkingThread();
  // Stops the worker (Stop). The shared worker (GetInstance) is never destroyed.
  ~WorkingThread();
  WorkingThread(const WorkingThread&) = delete;
  WorkingThread& operator=(const WorkingThread&) = delete;

  // The resource worker, made through the engine allocator on first use; null when that allocation
  // fails (a later call tries again).
  static WorkingThread* GetInstance();
  // Stops the shared worker when it was made (it is not made for this). The program calls it before
  // its engine goes: the worker's works and completions reach into the engine's thread manager.
  static void StopInstance();

  // Lets the running work finish and joins the thread, destroys the works still queued or waiting
  // for their completion (no functor is called) and takes the dispatcher off its thread manager.
  // Works queued afterwards wait for the next Start. Nothing happens when called from a work.
  void Stop();

  // Registers the dispatcher with the thread manager and starts the thread. Answers whether the
  // worker runs; a second call answers at once. Items queued before the start run after it.
  bool Start(KIV::CThreadManager* threadManager);

  // Queues a work of the type registered under classId with a copy of params; answers its ticket, or
  // -1 when the type is not registered, the type does not take this owner and parameter type, or the
  // item or its slot cannot be had (nothing is queued then and the ticket counter does not move).
  template <class Owner, class Params>
  KIV::int32 AddWork(KIV::uint64 classId, Owner* owner, const Params& params, KIV::uint8 priority,
                     ResultFunctor* callback);

  // Removes and destroys a queued work that has not started; no functor is called. False when the
  // ticket is not queued (running, finished or unknown).
  bool CancelWork(unsigned int ticket);

  // True while the thread drains its queue.
  bool IsBusy() const;
  bool IsStarted() const { return m_started; }
  // True while a Stop is under way.
  bool IsStopping() const { return m_stopping.load(); }
  // The thread manager whose synchronisation point delivers the completions (null while stopped).
  KIV::CThreadManager* GetThreadManager() const { return m_threadManager; }
  // True when called on the worker thread itself.
  bool IsWorkerThread() const { return m_thread.IsCreated() && KIV::CThread::GetCurrentId() == m_thread.GetId(); }
  int GetQueuedCount() const;
  KIV::uint32 GetInstanceNumber() const { return m_instanceNumber; }
  CallbackDispatcher* GetDispatcher() const { return m_dispatcher; }

  // The ticket that follows ticket: the low 24 bits count up and wrap, the top 8 bits stay.
  static constexpr unsigned int AdvanceTicket(unsigned int ticket) {
    return (ticket & 0xFF000000u) | ((ticket + 1u) & 0x00FFFFFFu);
  }

 private:
  friend class CallbackDispatcher;

  // All below are called under m_lock.
  WorkBase* CreateItem(KIV::uint64 classId);
  KIV::int32 QueueItem(WorkBase* item, KIV::uint8 priority, ResultFunctor* callback);
  WorkSlot* AcquireSlot();
  void NextTicket() { m_nextTicket = AdvanceTicket(m_nextTicket); }
  bool IsRingSlot(const WorkSlot* slot) const;
  // Destroys the slot's item and frees the slot (an extra slot goes back to the allocator).
  void ReleaseSlot(WorkSlot* slot);
  void RefuseItem(WorkBase* item, const char* why);
  static void ResetSlot(WorkSlot* slot);

  static KIV::uint32 ThreadMain(void* self);
  void Run();

  KIV::CThread m_thread;
  mutable CriticalSectionRecord m_lock;
  KIV::CEvent m_workEvent;
  bool m_started = false;
  bool m_busy = false;
  KIV::uint32 m_instanceNumber;
  unsigned int m_nextTicket;
  KIV::CEvent m_stopEvent;
  std::atomic<bool> m_stopping{false};
  int m_ringIndex = 0;
  WorkSlot m_ring[kRingSize];
  KIV::CGrowableArray<WorkSlot*> m_queue;
  WorkSlot* m_current = nullptr;
  CallbackDispatcher* m_dispatcher = nullptr;
  KIV::CThreadManager* m_threadManager = nullptr;

  // Worker objects made so far in the process; each takes the next number.
  static std::atomic<KIV::uint32> s_instanceCount;
};

// Hands completed works to the main thread: the worker appends to one of two arrays while the main
// thread drains the other at the synchronisation point.
class WorkingThread::CallbackDispatcher : public KIV::ThreadSync {
 public:
  static constexpr int kInitialCapacity = 32;

  explicit CallbackDispatcher(WorkingThread* owner);
  ~CallbackDispatcher() override;

  // Calls the functors of the works completed since the last dispatch (main thread, no lock held).
  void RunPhaseOne() override;
  // While stopping, forgets what is left and asks to be dropped.
  bool Synchronize() override;
  bool ExecuteSynchronize() override { return true; }
  void ExecutePhaseOne() override {}
  void ExecutePhaseTwo() override {}

  void Dispatch();
  bool Finish();

  // Worker side, under the worker's lock: false when stopping or out of memory (the caller then
  // keeps the slot).
  bool Append(WorkingThread::WorkSlot* slot);
  bool IsStopping() const;
  int GetPendingCount() const;

 private:
  friend class WorkingThread;

  KIV::CGrowableArray<WorkingThread::WorkSlot*> m_completed[2];
  mutable CriticalSectionRecord m_lock;
  bool m_stopping = false;
  int m_writeIndex = 0;
  WorkingThread* m_owner;  // null once the worker went away
};

template <class Owner, class Params>
KIV::int32 WorkingThread::AddWork(KIV::uint64 classId, Owner* owner, const Params& params,
                                  KIV::uint8 priority, ResultFunctor* callback) {
  CriticalSectionLock guard(m_lock);
  WorkBase* item = CreateItem(classId);
  if (item == nullptr) return kInvalidTicket;
  auto* payload = dynamic_cast<WorkPayload<Owner, Params>*>(item);
  if (payload == nullptr) {
    RefuseItem(item, "the work type takes another owner or parameter type");
    return kInvalidTicket;
  }
  payload->SetParams(params);
  payload->SetOwner(owner);
  return QueueItem(item, priority, callback);
}
