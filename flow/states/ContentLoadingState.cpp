/*
 * Mounts waiting content on a worker thread and turns the outcome into one label for the menu
 * machine. OnEnter calls StartLoading, which queues a DLCContentWork; the work runs RunContentWork
 * and writes into the LoadReports it shares with the state. The completion comes back through
 * ContentWorkCompletions to OnContentWorkDone, and ResultStep or SkipStep then marks the result
 * ready. SendResult, tried at entry and on each Update, raises the label once.
 */
#include "flow/states/ContentLoadingState.h"

#include <map>
#include <mutex>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

const ClassID DLCLoadingState::s_ClassID("DLCLoadingState", &LayeredViewState::s_ClassID);

namespace {

const KIV::LogContext& ContentLoadingLog() {
  static const KIV::LogContext log("/FSM/DLCLoading");
  return log;
}

const char* const kCommonDLCContext = "CONTEXT_COMMON_DLC";
const char* const kMenuDLCContext = "CONTEXT_MENU_DLC";
constexpr KIV::uint8 kContentWorkPriority = 5;

// A completion reaches the main thread at the worker's next synchronisation point, which may come
// after the state went (the machine was torn down meanwhile): completions find their state by
// ticket, and a state that goes forgets its ticket.
class ContentWorkCompletions : public WorkingThread::ResultFunctor {
 public:
  void Wait(unsigned int ticket, DLCLoadingState* state) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting[ticket] = state;
  }
  // Searches by state, not by ticket, so every ticket that still points at this state goes. erase
  // returns the next element, which is why the loop advances by itself only when nothing was
  // removed.
  void Forget(DLCLoadingState* state) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_waiting.begin(); it != m_waiting.end();) it = it->second == state ? m_waiting.erase(it) : ++it;
  }
  void operator()(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value) override {
    DLCLoadingState* state = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto it = m_waiting.find(ticket);
      // An unknown ticket means the state has gone or was already told, so the completion is
      // dropped.
      if (it == m_waiting.end()) return;
      state = it->second;
      m_waiting.erase(it);
    }
    // Called with the lock released: the mutex is not recursive, and state code that came back to
    // Wait or Forget would otherwise block on it.
    state->OnContentWorkDone(ticket, result, value);
  }

 private:
  std::mutex m_lock;
  std::map<unsigned int, DLCLoadingState*> m_waiting;
};

ContentWorkCompletions& Completions() {
  // Never deleted, so no static destructor can take the map away from a state that is destroyed
  // late in shutdown.
  static ContentWorkCompletions* completions = new ContentWorkCompletions();  // lives for the process
  return *completions;
}

class DLCContentWork
    : public Work<WorkTraits<DLCLoadingState, DLCLoadingState::DLCWorkParams, unsigned int, DLCLoadingState::kWorkId>> {
 public:
  explicit DLCContentWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override {
    // RunContentWork uses the receiver without a check, so a work without one has to stop here.
    if (m_params.receiver == nullptr) return false;
    DLCLoadingState::RunContentWork(m_params);
    return true;
  }
  void OnFailure() override {}
};

}  // namespace

// The label starts as SKIP_RESULT, so GetResultLabel has a valid answer even before the first
// entry.
DLCLoadingState::DLCLoadingState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : LayeredViewState(labelHandler, name, controller), m_szResult("SKIP_RESULT") {}

namespace {
State* DLCLoadingStateCreate(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<DLCLoadingState>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}
}  // namespace

void DLCLoadingState::RegisterClass(CFSMFactory* factory) {
  if (factory == nullptr) return;
  factory->RegisterState(&DLCLoadingStateCreate, s_ClassID.GetId());
  factory->AddPropertyClass(s_ClassID);
}

// The ticket is cancelled only while the work is pending, but Forget runs in every case: a
// completion that is still to come must not find a destroyed state.
DLCLoadingState::~DLCLoadingState() {
  if (IsWorkPending() && m_iTicket != WorkingThread::kInvalidTicket) {
    if (WorkingThread* worker = WorkingThread::GetInstance()) worker->CancelWork(static_cast<unsigned int>(m_iTicket));
  }
  Completions().Forget(this);
}

void DLCLoadingState::OnEnter() {
  LayeredViewState::OnEnter();
  if (!m_bEnteredOnce) {
    m_bEnteredOnce = true;
    StartLoading();
  }
  // Nothing to mount (or no layer group to show it): the state answers from its entry, so the
  // menu takes no frame more than it did without it.
  if (FindGroup() == nullptr || m_bResultReady) SendResult();
}

void DLCLoadingState::Update() {
  LayeredViewState::Update();
  SendResult();
}

// Does nothing until the state is active and the result is known. The sent flag is set before
// RaiseLabel, so a nested call made while the label is handled cannot raise it twice.
void DLCLoadingState::SendResult() {
  if (!m_bActive || !m_bResultReady || m_bLabelSent) return;
  m_bLabelSent = true;
  RaiseLabel(m_szResult.c_str());
}

void DLCLoadingState::OnExit() {
  // Lets the next entry load again; the result flags keep their old values until StartLoading
  // resets them.
  m_bEnteredOnce = false;
  LayeredViewState::OnExit();
}

void DLCLoadingState::StartLoading() {
  // A fresh record each entry: a work of an earlier entry still running reports into its own.
  m_pReports = std::make_shared<LoadReports>();
  m_szResult = "SKIP_RESULT";
  m_bResultReady = false;
  m_bLabelSent = false;
  m_uState = kStateLoading;
  // A function-local static, so the registration runs once, at the first loading, and before
  // AddWork below asks for kWorkId.
  static const bool registered =
      KIV::TRegistry<WorkBase>::Instance().Register(kWorkId, &CreateWorkItem<DLCContentWork>);
  (void)registered;
  m_Params.receiver = m_pReports;
  m_Params.preload = m_pMacroController != nullptr
                         ? static_cast<IMenuResourcesPreload*>(m_pMacroController->FindModule(IMenuResourcesPreload::s_ClassID))
                         : nullptr;

  PCContentHelper* helper = PCContentHelper::HasInstance() ? PCContentHelper::GetInstance() : nullptr;
  // Packages taken down since the last loading are looked for again.
  if (helper != nullptr && helper->IsAvailable()) helper->ScanFolders();
  if (helper == nullptr || !helper->HasContentWaiting()) {
    ContentLoadingLog().Info("%s: no content waiting to be mounted", GetName());
    // The report is still empty here, so ResultStep finds 0 rows, hands the module an empty name
    // list and leaves the label at SKIP_RESULT.
    ResultStep();
    return;
  }
  WorkingThread* worker = WorkingThread::GetInstance();
  if (worker == nullptr) {
    ContentLoadingLog().Warning("%s: no resource worker: the content is not mounted", GetName());
    SkipStep();
    return;
  }
  // Running before queueing: the worker may run the work before AddWork returns.
  m_pReports->running.store(true);
  m_iTicket = worker->AddWork(kWorkId, this, m_Params, kContentWorkPriority, &Completions());
  if (m_iTicket == WorkingThread::kInvalidTicket) {
    // No work will clear the flag now, and IsWorkPending would go on answering true.
    m_pReports->running.store(false);
    ContentLoadingLog().Warning("%s: the content-loading work could not be queued", GetName());
    SkipStep();
    return;
  }
  // The completion is delivered on this thread, so it cannot arrive before the ticket is known.
  Completions().Wait(static_cast<unsigned int>(m_iTicket), this);
  ContentLoadingLog().Info("%s: mounting %d content folder(s) on the resource worker", GetName(),
                           helper->GetFolders().Count());
}

// Runs on the worker and touches only what params holds, never the state itself, which may be gone
// by now. The shared pointer in params keeps the report alive while MountAll uses the raw one.
void DLCLoadingState::RunContentWork(const DLCWorkParams& params) {
  if (PCContentHelper::HasInstance()) PCContentHelper::GetInstance()->MountAll(params.receiver.get());
  if (params.preload != nullptr) {
    KIV::CGrowableArray<CObjectId> contexts;
    contexts.PushBack(CObjectId(kCommonDLCContext));
    contexts.PushBack(CObjectId(kMenuDLCContext));
    params.preload->PreloadSets(contexts, false);
  }
  // Cleared last, so IsWorkPending stays true until both the mounting and the preload are over.
  params.receiver->running.store(false);
}

// Called on the worker thread during MountAll. Any non-zero m_iHasName is stored as 1.
void DLCLoadingState::LoadReports::OnContentLoaded(const ContentHelper::MountResult& mounted) {
  DLCPackageEntry entry;
  entry.flags = mounted.m_uFlags;
  entry.id = mounted.m_ContentId;
  entry.name.Assign(mounted.m_DisplayName.c_str());
  entry.nameKnown = mounted.m_iHasName != 0 ? 1 : 0;
  // Past the report's room a package is mounted but not reported.
  if (!result.AddPackage(entry)) ContentLoadingLog().Warning("more packages than the content report holds");
}

void DLCLoadingState::OnContentLoaded(const ContentHelper::MountResult& result) {
  if (m_pReports != nullptr) m_pReports->OnContentLoaded(result);
}

void DLCLoadingState::OnContentWorkDone(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) {
  // The work is over whatever its result, so the ticket goes first and the destructor has nothing
  // left to cancel.
  m_iTicket = WorkingThread::kInvalidTicket;
  if (result != WorkingThread::eWorkSucceeded || m_pReports == nullptr) {
    SkipStep();
    return;
  }
  m_pReports->running.store(false);
  // The label has to be set before ResultStep, which logs it and marks it ready to send.
  m_szResult = m_pReports->result.Complete();
  ResultStep();
}

void DLCLoadingState::ResultStep() {
  // Starts from an empty list, so names of an earlier entry do not stay in front of the new ones.
  m_Names = DLCNameList();
  const DLCLoadingResult* reported = m_pReports != nullptr ? &m_pReports->result : nullptr;
  const int rows = reported != nullptr ? reported->GetRowCount() : 0;
  // Rows past the list's sixteen names still decided the label.
  for (int i = 0; i < rows && m_Names.count < static_cast<KIV::uint32>(DLCNameList::kMaxEntries); ++i) {
    const DLCResultRow* row = reported->GetRow(i);
    DLCNameList::Entry& entry = m_Names.entries[m_Names.count++];
    int n = 0;
    // Stops one short of the array length to leave room for the terminator. A three-character name
    // ends the loop at n = 3 and the zero goes to entry.name[3]; a longer name than fits is cut.
    for (; n < DLCNameList::kNameLength - 1 && row->name[n] != 0; ++n) entry.name[n] = row->name[n];
    entry.name[n] = 0;
    entry.damaged = row->flag;
  }
  IDLCInfoModule* info = m_pMacroController != nullptr
                             ? static_cast<IDLCInfoModule*>(m_pMacroController->FindModule(IDLCInfoModule::s_ClassID))
                             : nullptr;
  // Handed over before the result is marked ready, so the names are in the module by the time the
  // label can lead to another page.
  if (info != nullptr) info->SetLoadReport(m_Names);
  ContentLoadingLog().Info("%s: %d package(s) reported, %u name(s) kept: %s", GetName(), GetReportCount(),
                           m_Names.count, m_szResult.c_str());
  m_bResultReady = true;
}

// Unlike ResultStep, this leaves m_Names and the information module as they were.
void DLCLoadingState::SkipStep() {
  m_szResult = "SKIP_RESULT";
  m_bResultReady = true;
}

