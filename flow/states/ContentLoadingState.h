#pragma once
// DLCLoadingState: the menus' content-loading state. Entered, it mounts the downloadable-content
// packages the start-up scan found (on the resource worker, one report per package), has the menu
// preload reload the packages' preload contexts, then keeps the names of the packages that loaded or
// were refused in the content-information module for the report page and answers "SHOW_RESULT"
// (one to five names), "SHOW_RESULT_BIG" (more) or "SKIP_RESULT" (none, nothing waiting, or the work
// could not be queued). It loads once per entry; a later entry finds nothing waiting unless the
// packages were taken down since.
#include <atomic>

#include "app/content/DLCLoadingResult.h"
#include "flow/states/LayeredViewState.h"
#include "gamelibs/resources/WorkingThread.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/dlc/ContentHelper.h"

class DLCLoadingState : public LayeredViewState, public ContentHelper::ILoadResult {
 public:
  static const ClassID s_ClassID;  // "DLCLoadingState", parent LayeredViewState
  static constexpr KIV::uint64 kWorkId = static_cast<KIV::uint64>(-5033457178930243955LL);
  static constexpr KIV::uint32 kStateLoading = 16;

  struct DLCWorkParams {
    DLCLoadingState* receiver = nullptr;
    IMenuResourcesPreload* preload = nullptr;
  };

  DLCLoadingState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  // Waits for its work when the worker runs it (a queued one is taken back).
  ~DLCLoadingState() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  // The label goes to the machine once the result is known and the state is entered.
  void Update() override;
  void OnExit() override;

  // Worker thread, during the mounting: one report per package folder.
  void OnContentLoaded(const ContentHelper::MountResult& result) override;

  // The work's job (worker thread): mounts what is waiting, then reloads the preload contexts.
  void RunContentWork(const DLCWorkParams& params);
  // The completion (main thread).
  void OnContentWorkDone(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);

  const char* GetResultLabel() const { return m_szResult.c_str(); }
  bool IsResultReady() const { return m_bResultReady; }
  bool IsWorkPending() const { return m_bWorkPending.load(); }
  KIV::uint32 GetStateWord() const { return m_uState; }
  const DLCNameList& GetNames() const { return m_Names; }
  int GetReportCount() const { return m_Result.GetPackageCount(); }

 private:
  void StartLoading();
  // The names of the reports go to the content-information module, then the label is due.
  void ResultStep();
  void SkipStep();
  // The label, once: when the result is known and the state is entered.
  void SendResult();

  bool m_bEnteredOnce = false;
  KIV::TString<char> m_szResult;
  DLCLoadingResult m_Result;
  DLCWorkParams m_Params;
  DLCNameList m_Names;
  KIV::uint32 m_uState = 0;
  KIV::int32 m_iTicket = WorkingThread::kInvalidTicket;
  std::atomic<bool> m_bWorkPending{false};
  bool m_bResultReady = false;
  bool m_bLabelSent = false;
};
