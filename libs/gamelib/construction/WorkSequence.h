#pragma once
// Work sequences: an ordered list of steps run one at a time over one shared data record.
//
// Each step says where it runs: on the main thread in one of the three hooks that the engine's
// thread manager calls at its synchronisation point (run modes 0, 1, 2), or on the resource worker
// thread (run mode 3). The sequence moves on only when the current step answers 0, so a step may
// spread its work over several frames or worker passes. Every step boundary passes through a first
// hook: the next step never starts before the main thread's next synchronisation after the previous
// one ended. The completion functor runs on the main thread inside that first hook (at once, on the
// calling thread, for an empty step list).
//
// The sequence takes no lock: its cursor, hooks and flags change on the main thread only (or on the
// worker while the main thread waits for that step). A sequence is destroyed only while idle.
#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CEngine;
class CThreadManager;
}  // namespace KIV

namespace WorkSequence {

// The record all steps of a run share.
class SequenceData {
 public:
  virtual ~SequenceData();
  // Only the low byte counts: the priority of the run's worker steps (lower runs earlier).
  KIV::int32 m_iPriority = 0;
};

class SequenceStep {
 public:
  enum RunMode : KIV::int32 {
    kMainThreadFirstHook = 0,
    kMainThreadSecondHook = 1,
    kMainThreadThirdHook = 2,
    kWorkerThread = 3,
  };

  explicit SequenceStep(KIV::int32 runMode) : m_iRunMode(runMode) {}
  virtual ~SequenceStep();
  // Non-zero: not finished, call again; zero: done.
  virtual KIV::int32 Execute(SequenceData* data) = 0;

  KIV::int32 GetRunMode() const { return m_iRunMode; }

 protected:
  KIV::int32 m_iRunMode;
};

class SyncObserver {
 public:
  virtual void OnSyncStepDone() = 0;
  virtual ~SyncObserver();
};

// The parameters of a worker step item.
struct StepWorkParam {
  SequenceStep* step = nullptr;
  SequenceData* data = nullptr;
};

class Sequence : public SyncObserver {
 public:
  // The sync step: the main-thread hooks of one sequence, registered with the thread manager.
  class SyncStep : public KIV::ThreadSync {
   public:
    SyncStep() = default;
    ~SyncStep() override;

    // The thread manager's three calls per synchronisation point.
    void RunPhaseOne() override { FirstHook(); }
    void RunPhaseTwo() override { SecondHook(); }
    bool Synchronize() override { return ThirdHook(); }

    void FirstHook();
    void SecondHook();
    // Answers the finished flag: the thread manager drops the sync step then.
    bool ThirdHook();

    bool IsFinished() const { return m_bFinished; }
    SequenceStep* GetHookStep(int hook) const { return hook >= 0 && hook < 3 ? m_pHookSteps[hook] : nullptr; }
    int GetObserverCount() const { return m_Observers.Count(); }

   private:
    friend class Sequence;
    void RunHook(int hook);

    bool m_bFinished = false;
    SequenceStep* m_pHookSteps[3] = {nullptr, nullptr, nullptr};
    KIV::CGrowableArray<SyncObserver*> m_Observers;
    SequenceData* m_pData = nullptr;
    bool m_bStepDone = false;
    Sequence* m_pOwner = nullptr;  // cleared by whichever of the two goes first
  };

  // The identifier under which the worker step item's creator is registered.
  static constexpr KIV::uint64 kStepWorkClassId = 0x5E0F'57E9'0000'0001ull;

  Sequence();
  ~Sequence() override;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  // Appends a step (not owned; no duplicate check).
  void AddStep(SequenceStep* step);
  // Creates and registers the sync step with the engine's thread manager, once.
  void AddSyncStep(KIV::CEngine* engine);
  void AddSyncStep(KIV::CThreadManager* threadManager);
  void SetSequenceData(SequenceData* data) { m_pData = data; }
  void SetCompletionFunctor(KIV::GFunctor1<SequenceData*>* functor) { m_pCompletion = functor; }
  // Runs the steps from the first one; needs the sync step.
  void Start();

  // Worker steps' results, delivered on the main thread.
  void OnWorkDone(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);
  void OnSyncStepDone() override;

  // The worker that runs mode-3 steps: the shared resource worker unless one is set.
  void SetWorker(WorkingThread* worker) { m_pWorker = worker; }
  WorkingThread* GetWorker() const;

  // True while a run holds data and its cursor is inside the step list.
  bool IsRunning() const { return m_pData != nullptr && m_iCursor >= 0 && m_iCursor < m_Steps.Count(); }
  int GetCursor() const { return m_iCursor; }
  int GetStepCount() const { return m_Steps.Count(); }
  SequenceData* GetSequenceData() const { return m_pData; }
  SyncStep* GetSyncStep() const { return m_pSyncStep; }

 private:
  void Advance();

  int m_iCursor = -1;
  KIV::CGrowableArray<SequenceStep*> m_Steps;
  SyncStep* m_pSyncStep = nullptr;  // owned by the thread manager once registered
  bool m_bOnSyncPoints = false;     // fixed-step engine: worker steps run at the synchronisation points
  SequenceData* m_pData = nullptr;
  WorkingThread::ResultFunctorC<Sequence> m_WorkDone;
  KIV::GFunctor1<SequenceData*>* m_pCompletion = nullptr;
  WorkingThread* m_pWorker = nullptr;
};

// The worker step item: runs the step's Execute on the worker thread; done when it answered 0.
class StepWork : public Work<WorkTraits<Sequence, StepWorkParam, unsigned int, Sequence::kStepWorkClassId>> {
 public:
  explicit StepWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override;
  void OnFailure() override {}
};

}  // namespace WorkSequence
