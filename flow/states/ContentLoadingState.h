#pragma once
// DLCLoadingState: the menus' content-loading state. Entered, it mounts the downloadable-content
// packages the start-up scan found (on the resource worker, one report per package), has the menu
// preload reload the packages' preload contexts, then keeps the names of the packages that loaded or
// were refused in the content-information module for the report page and answers "SHOW_RESULT"
// (one to five names), "SHOW_RESULT_BIG" (more) or "SKIP_RESULT" (none, nothing waiting, or the work
// could not be queued). It loads once per entry; a later entry finds nothing waiting unless the
// packages were taken down since.
#include <atomic>
#include <memory>

#include "app/content/DLCLoadingResult.h"
#include "flow/states/LayeredViewState.h"
#include "gamelibs/resources/WorkingThread.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/dlc/ContentHelper.h"

class CFSMFactory;

class DLCLoadingState : public LayeredViewState, public ContentHelper::ILoadResult {
 public:
  static const ClassID s_ClassID;  // "DLCLoadingState", parent LayeredViewState
  static constexpr KIV::uint64 kWorkId = static_cast<KIV::uint64>(-5033457178930243955LL);
  static constexpr KIV::uint32 kStateLoading = 16;

  // What one loading's work reports into. The state and its work share it, so that a state that
  // goes while the worker mounts (the program quitting) leaves the work somewhere to report to.
  struct LoadReports : public ContentHelper::ILoadResult {
    void OnContentLoaded(const ContentHelper::MountResult& result) override;
    DLCLoadingResult result;
    std::atomic<bool> running{false};
  };
  struct DLCWorkParams {
    std::shared_ptr<LoadReports> receiver;
    IMenuResourcesPreload* preload = nullptr;
  };
  // The work's job (worker thread): mounts what is waiting, then reloads the preload contexts.
  static void RunContentWork(const DLCWorkParams& params);

  DLCLoadingState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  // Registers the state class with the menu machines' factory.
  static void RegisterClass(CFSMFactory* factory);
  // A work still queued is taken back; one the worker runs ends on its own.
  ~DLCLoadingState() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  // The label goes to the machine once the result is known and the state is entered.
  void Update() override;
  void OnExit() override;

  // One report per package folder, into this entry's reports.
  void OnContentLoaded(const ContentHelper::MountResult& result) override;

  // The completion (main thread).
  void OnContentWorkDone(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);

  const char* GetResultLabel() const { return m_szResult.c_str(); }
  bool IsResultReady() const { return m_bResultReady; }
  bool IsWorkPending() const { return m_pReports != nullptr && m_pReports->running.load(); }
  KIV::uint32 GetStateWord() const { return m_uState; }
  const DLCNameList& GetNames() const { return m_Names; }
  int GetReportCount() const { return m_pReports != nullptr ? m_pReports->result.GetPackageCount() : 0; }

 private:
  void StartLoading();
  // The names of the reports go to the content-information module, then the label is due.
  void ResultStep();
  void SkipStep();
  // The label, once: when the result is known and the state is entered.
  void SendResult();

  bool m_bEnteredOnce = false;
  KIV::TString<char> m_szResult;
  std::shared_ptr<LoadReports> m_pReports;
  DLCWorkParams m_Params;
  DLCNameList m_Names;
  KIV::uint32 m_uState = 0;
  KIV::int32 m_iTicket = WorkingThread::kInvalidTicket;
  bool m_bResultReady = false;
  bool m_bLabelSent = false;
};
