#pragma once
// DefaultMenuResourcesPreload: preloads and releases the 2D movie resources of named preload
// contexts ("CONTEXT_COMMON", "CONTEXT_MENU", "CONTEXT_RACE", ...), at once or as a job of the
// resource worker. It remembers which contexts it preloaded, so a context is loaded once and
// released only on request; the list survives across races.
//
// The job touches the list from the worker; nothing else changes it while IsBusy (callers poll it
// before releasing).
#include <atomic>
#include <mutex>

#include "gamelibs/loading/MoviePreloaderAccess.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

class DefaultMenuResourcesPreload : public IMenuResourcesPreload {
 public:
  // "DefaultMenuResourcesPreload", parent "IMenuResourcesPreload".
  static const ClassID s_ClassID;
  // The work type of the preload job (a plain number, not a hash).
  static constexpr KIV::uint64 kPreloadWorkId = 123456789;
  static constexpr KIV::uint8 kPreloadWorkPriority = 10;

  struct PreloaderWorkParams {
    KIV::CGrowableArray<CObjectId> contexts;
  };

  DefaultMenuResourcesPreload();
  // Waits for a job still running (it uses the module).
  ~DefaultMenuResourcesPreload() override;

  const ClassID& GetClassID() const override { return s_ClassID; }

  bool PreloadSet(const CObjectId& context, bool asynchronous) override;
  bool PreloadSets(const KIV::CGrowableArray<CObjectId>& contexts, bool asynchronous) override;
  bool UnloadSets(const CObjectId& context) override;
  bool IsBusy() const override { return m_bBusy.load(); }

  // The kinds a context's preload and release take (all five by default).
  void SetFilesEnabled(bool on) { m_bKinds[MenuPreload::kPreloadFiles] = on; }
  void SetPagesEnabled(bool on) { m_bKinds[MenuPreload::kPreloadPages] = on; }
  void SetTexturesEnabled(bool on) { m_bKinds[MenuPreload::kPreloadTextures] = on; }
  void SetFontsEnabled(bool on) { m_bKinds[MenuPreload::kPreloadFonts] = on; }
  void SetTextsEnabled(bool on) { m_bKinds[MenuPreload::kPreloadTexts] = on; }
  bool IsKindEnabled(MenuPreload::PreloadKind kind) const {
    return kind >= 0 && kind < MenuPreload::kPreloadKindCount && m_bKinds[kind];
  }

  bool IsPreloaded(const CObjectId& context) const;
  int GetPreloadedCount() const;

  // The job's body (worker thread) and the synchronous preload: every context not yet preloaded.
  void PreloadNow(const KIV::CGrowableArray<CObjectId>& contexts);
  // Tests: the worker the jobs go to (the shared resource worker when null).
  void SetWorker(WorkingThread* worker) { m_pWorker = worker; }

 private:
  class DoneDispatch;
  static WorkingThread::ResultFunctor* Done();
  void OnPreloadDone(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);
  WorkingThread* Worker() const;

  bool m_bKinds[MenuPreload::kPreloadKindCount] = {true, true, true, true, true};
  std::atomic<bool> m_bBusy{false};
  mutable std::recursive_mutex m_Lock;
  KIV::CGrowableArray<CObjectId> m_Preloaded;
  WorkingThread* m_pWorker = nullptr;
  std::atomic<KIV::int32> m_iTicket{WorkingThread::kInvalidTicket};
};
