#include "gamelibs/loading/DefaultMenuResourcesPreload.h"

#include <algorithm>
#include <vector>

#include "gamelibs/resources/WorkBase.h"
#include "kiv/core/LogContext.h"
#include "os/PerformanceCounter.h"

const ClassID DefaultMenuResourcesPreload::s_ClassID("DefaultMenuResourcesPreload", &IMenuResourcesPreload::s_ClassID);

namespace MenuPreload {
namespace {
// Installed on the main thread, read by the preload job on the worker.
std::atomic<IMoviePreloaderAccess*> g_pPreloader{nullptr};
}
IMoviePreloaderAccess* GetMoviePreloaderAccess() { return g_pPreloader.load(); }
void SetMoviePreloaderAccess(IMoviePreloaderAccess* access) { g_pPreloader.store(access); }
}  // namespace MenuPreload

namespace {

const KIV::LogContext& PreloadLog() {
  static const KIV::LogContext log("/GAME/MODULES/MENU_PRELOAD");
  return log;
}

using MenuPreload::PreloadKind;

// Preload order: files, fonts, textures, pages, texts (a page finds its fonts and textures loaded);
// the release goes in the preloader's own order.
constexpr PreloadKind kPreloadOrder[] = {MenuPreload::kPreloadFiles, MenuPreload::kPreloadFonts,
                                         MenuPreload::kPreloadTextures, MenuPreload::kPreloadPages,
                                         MenuPreload::kPreloadTexts};
constexpr PreloadKind kUnloadOrder[] = {MenuPreload::kPreloadFiles, MenuPreload::kPreloadPages,
                                        MenuPreload::kPreloadTextures, MenuPreload::kPreloadFonts,
                                        MenuPreload::kPreloadTexts};

using PreloadWorkTraits = WorkTraits<DefaultMenuResourcesPreload, DefaultMenuResourcesPreload::PreloaderWorkParams,
                                     unsigned int, DefaultMenuResourcesPreload::kPreloadWorkId>;

class PreloadWork : public Work<PreloadWorkTraits> {
 public:
  explicit PreloadWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override {
    if (m_owner != nullptr) m_owner->PreloadNow(m_params.contexts);
    return true;
  }
};

// The live modules: a job's completion reaches the main thread through the worker's dispatcher and
// may come after its module went, so it finds its module by ticket among those still alive.
std::mutex g_LiveLock;
std::vector<DefaultMenuResourcesPreload*> g_Live;

}  // namespace

class DefaultMenuResourcesPreload::DoneDispatch : public WorkingThread::ResultFunctor {
 public:
  void operator()(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value) override {
    std::lock_guard<std::mutex> guard(g_LiveLock);
    for (DefaultMenuResourcesPreload* module : g_Live) {
      if (module->m_iTicket == static_cast<KIV::int32>(ticket)) module->OnPreloadDone(ticket, result, value);
    }
  }
};

WorkingThread::ResultFunctor* DefaultMenuResourcesPreload::Done() {
  static DoneDispatch s_done;
  return &s_done;
}

DefaultMenuResourcesPreload::DefaultMenuResourcesPreload() {
  KIV::TRegistry<WorkBase>::Instance().Register(kPreloadWorkId, &CreateWorkItem<PreloadWork>);
  std::lock_guard<std::mutex> guard(g_LiveLock);
  g_Live.push_back(this);
}

DefaultMenuResourcesPreload::~DefaultMenuResourcesPreload() {
  {
    std::lock_guard<std::mutex> guard(g_LiveLock);
    g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), this), g_Live.end());
  }
  if (!m_bBusy.load()) return;
  WorkingThread* worker = Worker();
  if (worker != nullptr && m_iTicket != WorkingThread::kInvalidTicket &&
      worker->CancelWork(static_cast<unsigned int>(m_iTicket))) {
    return;
  }
  // Taken by the worker: the job uses the module, so it is waited for (its completion finds no module).
  const KIV::uint64 start = os::MonotonicMilliseconds();
  while (worker != nullptr && worker->IsBusy() && os::MonotonicMilliseconds() - start < 10000) {
    // The job may wait for this thread to carry out its loads.
    if (MenuPreload::IMoviePreloaderAccess* preloader = MenuPreload::GetMoviePreloaderAccess()) preloader->ServePending();
    os::SleepMilliseconds(1);
  }
}

WorkingThread* DefaultMenuResourcesPreload::Worker() const {
  return m_pWorker != nullptr ? m_pWorker : WorkingThread::GetInstance();
}

bool DefaultMenuResourcesPreload::PreloadSet(const CObjectId& context, bool asynchronous) {
  KIV::CGrowableArray<CObjectId> list;
  list.PushBack(context);
  return PreloadSets(list, asynchronous);
}

bool DefaultMenuResourcesPreload::PreloadSets(const KIV::CGrowableArray<CObjectId>& contexts, bool asynchronous) {
  if (!asynchronous) {
    PreloadNow(contexts);
    return true;
  }
  WorkingThread* worker = Worker();
  if (worker == nullptr) {
    PreloadLog().Error("no resource worker: the preload job cannot be queued");
    return false;
  }
  PreloaderWorkParams params;
  params.contexts = contexts;
  // Busy before queueing: the worker may finish the job before AddWork returns.
  m_bBusy.store(true);
  m_iTicket = worker->AddWork(kPreloadWorkId, this, params, kPreloadWorkPriority, Done());
  if (m_iTicket == WorkingThread::kInvalidTicket) {
    m_bBusy.store(false);
    PreloadLog().Warning("the preload job could not be queued");
    return false;
  }
  return true;
}

void DefaultMenuResourcesPreload::PreloadNow(const KIV::CGrowableArray<CObjectId>& contexts) {
  MenuPreload::IMoviePreloaderAccess* preloader = MenuPreload::GetMoviePreloaderAccess();
  for (const CObjectId& context : contexts) {
    {
      std::lock_guard<std::recursive_mutex> guard(m_Lock);
      if (m_Preloaded.Find(context) >= 0) continue;  // a repeated id is loaded once
    }
    bool loaded = true;
    if (preloader != nullptr) {
      for (PreloadKind kind : kPreloadOrder) {
        if (m_bKinds[kind] && !preloader->Preload(kind, context)) loaded = false;
      }
    }
    if (!loaded) {
      // Let go undone (the player stopped): not counted, so that a later request loads it again.
      PreloadLog().Warning("preload context %016llX was not loaded whole: it is not counted as preloaded",
                           static_cast<unsigned long long>(context.ToUInt64()));
      continue;
    }
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Preloaded.PushBack(context);
    PreloadLog().Info("preload context %016llX loaded (%d preloaded)",
                      static_cast<unsigned long long>(context.ToUInt64()), m_Preloaded.Count());
  }
}

bool DefaultMenuResourcesPreload::UnloadSets(const CObjectId& context) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_Preloaded.Find(context) < 0) return true;
  }
  if (MenuPreload::IMoviePreloaderAccess* preloader = MenuPreload::GetMoviePreloaderAccess()) {
    for (PreloadKind kind : kUnloadOrder) {
      if (m_bKinds[kind]) preloader->Unload(kind, context);
    }
  }
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  m_Preloaded.Remove(context);
  PreloadLog().Info("preload context %016llX released (%d preloaded)", static_cast<unsigned long long>(context.ToUInt64()),
                    m_Preloaded.Count());
  return true;
}

bool DefaultMenuResourcesPreload::IsPreloaded(const CObjectId& context) const {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_Preloaded.Find(context) >= 0;
}

int DefaultMenuResourcesPreload::GetPreloadedCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  return m_Preloaded.Count();
}

void DefaultMenuResourcesPreload::OnPreloadDone(unsigned int /*ticket*/, WorkingThread::eWorkResult /*result*/,
                                                const unsigned int* /*value*/) {
  // Whatever the result: a failed job leaves its contexts unlisted, to be asked for again.
  m_iTicket = WorkingThread::kInvalidTicket;
  m_bBusy.store(false);
}
