#include "gamelib/construction/WorkSequence.h"

#include "kiv/engine/Engine.h"
#include "kiv/threads/Thread.h"
#include "kiv/threads/ThreadManager.h"

namespace WorkSequence {

SequenceData::~SequenceData() = default;
SequenceStep::~SequenceStep() = default;
SyncObserver::~SyncObserver() = default;

// ---- the sync step ------------------------------------------------------------------------------

Sequence::SyncStep::~SyncStep() {
  // The thread manager may drop the sync step first (when it is destroyed itself).
  if (m_pOwner != nullptr) m_pOwner->m_pSyncStep = nullptr;
  m_Observers.Free();
}

void Sequence::SyncStep::RunHook(int hook) {
  SequenceStep* step = m_pHookSteps[hook];
  if (step == nullptr) return;
  if (step->Execute(m_pData) == 0) {
    m_pHookSteps[hook] = nullptr;
    m_bStepDone = true;
  }
}

void Sequence::SyncStep::FirstHook() {
  RunHook(0);
  if (!m_bStepDone) return;
  // An observer may place the next step (and set the flag again through a worker step run at once
  // on the worker thread): the flag is cleared after the notifications, as they leave it.
  for (int i = 0; i < m_Observers.Count(); ++i) m_Observers[i]->OnSyncStepDone();
  m_bStepDone = false;
}

void Sequence::SyncStep::SecondHook() { RunHook(1); }

bool Sequence::SyncStep::ThirdHook() {
  RunHook(2);
  return m_bFinished;
}

// ---- the sequence -------------------------------------------------------------------------------

namespace {
WorkBase* CreateSequenceStepWork(unsigned int ticket) { return MemNew<StepWork>(ticket); }
}  // namespace

Sequence::Sequence() : m_WorkDone(this, &Sequence::OnWorkDone) {
  KIV::TRegistry<WorkBase>::Instance().Register(kStepWorkClassId, &CreateSequenceStepWork);
}

Sequence::~Sequence() {
  if (m_pSyncStep != nullptr) {
    // The thread manager drops it when its third hook reports finished.
    m_pSyncStep->m_bFinished = true;
    m_pSyncStep->m_pOwner = nullptr;
    m_pSyncStep->m_Observers.Clear();
    m_pSyncStep->m_pData = nullptr;
    for (SequenceStep*& step : m_pSyncStep->m_pHookSteps) step = nullptr;
    m_pSyncStep = nullptr;
  }
  m_pData = nullptr;
  m_Steps.Free();
}

void Sequence::AddStep(SequenceStep* step) { m_Steps.PushBack(step); }

void Sequence::AddSyncStep(KIV::CEngine* engine) {
  m_bOnSyncPoints = engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep;
  AddSyncStep(engine != nullptr ? engine->GetThreadManager() : nullptr);
}

void Sequence::AddSyncStep(KIV::CThreadManager* threadManager) {
  if (m_pSyncStep != nullptr || threadManager == nullptr) return;
  SyncStep* sync = threadManager->CreateSync<SyncStep>();
  if (sync == nullptr) return;
  if (!sync->m_Observers.PushBack(this)) {
    KIV::ThreadSync::Destroy(sync);
    return;
  }
  sync->m_pOwner = this;
  if (!threadManager->Add(sync)) {
    sync->m_pOwner = nullptr;
    KIV::ThreadSync::Destroy(sync);
    return;
  }
  m_pSyncStep = sync;
}

WorkingThread* Sequence::GetWorker() const { return m_pWorker != nullptr ? m_pWorker : WorkingThread::GetInstance(); }

void Sequence::Start() {
  if (m_pSyncStep != nullptr) m_pSyncStep->m_pData = m_pData;
  m_iCursor = 0;
  Advance();
}

void Sequence::Advance() {
  if (m_pSyncStep == nullptr) return;
  if (m_iCursor >= m_Steps.Count()) {
    SequenceData* data = m_pData;
    m_pData = nullptr;
    if (m_pCompletion != nullptr) (*m_pCompletion)(data);
    return;
  }
  SequenceStep* step = m_Steps[m_iCursor];
  const KIV::int32 mode = step->GetRunMode();
  if (mode >= SequenceStep::kMainThreadFirstHook && mode <= SequenceStep::kMainThreadThirdHook) {
    m_pSyncStep->m_pHookSteps[mode] = step;
    return;
  }
  if (mode != SequenceStep::kWorkerThread) return;  // an unknown mode stalls the sequence
  if (m_bOnSyncPoints) {
    // A fixed-step run does its worker steps at the synchronisation points on the calling thread, one
    // call per point (a step that is not finished is called again at the next), so that the same run
    // always takes the same frames.
    m_pSyncStep->m_pHookSteps[SequenceStep::kMainThreadFirstHook] = step;
    return;
  }
  WorkingThread* worker = GetWorker();
  if (worker == nullptr) return;
  if (worker->IsWorkerThread()) {
    const KIV::int32 answer = step->Execute(m_pData);
    OnWorkDone(0, answer == 1 ? WorkingThread::eWorkFailed : WorkingThread::eWorkSucceeded, nullptr);
    return;
  }
  StepWorkParam param;
  param.step = step;
  param.data = m_pData;
  const KIV::uint8 priority = m_pData != nullptr ? static_cast<KIV::uint8>(m_pData->m_iPriority & 0xFF) : 0;
  // A refusal (-1) leaves the sequence stalled; the constructor's registration keeps it from happening.
  worker->AddWork(kStepWorkClassId, this, param, priority, &m_WorkDone);
}

void Sequence::OnWorkDone(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) {
  if (result == WorkingThread::eWorkFailed) {
    Advance();  // not finished: the same step is posted again
    return;
  }
  if (m_pSyncStep != nullptr) m_pSyncStep->m_bStepDone = true;
}

void Sequence::OnSyncStepDone() {
  ++m_iCursor;
  Advance();
}

bool StepWork::Execute() {
  if (m_params.step == nullptr) return true;
  return m_params.step->Execute(m_params.data) == 0;
}

}  // namespace WorkSequence
