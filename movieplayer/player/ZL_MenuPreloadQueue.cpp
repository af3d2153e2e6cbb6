/*
 * Runs the calls into the preloader on the thread that built the queue, whichever thread asks.
 * Submit decides the path: the owner drains what waits and then carries its own request, while
 * another thread parks a pointer to a request on its own stack and sleeps on m_done. ServePending
 * and Close are the two places that wake it, with carried telling them apart. m_lock guards the
 * list, the closed flag, the counter and those two flags.
 */
#include "movieplayer/player/ZL_MenuPreloadQueue.h"

#include "kiv/core/LogContext.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"

namespace {

const KIV::LogContext& QueueLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/PRELOAD");
  return log;
}

}  // namespace

CZL_MenuPreloadQueue::CZL_MenuPreloadQueue() : m_owner(std::this_thread::get_id()) {}

CZL_MenuPreloadQueue::~CZL_MenuPreloadQueue() { Close(); }

bool CZL_MenuPreloadQueue::Preload(MenuPreload::PreloadKind kind, const CObjectId& context) {
  return Submit(kind, context, true);
}

void CZL_MenuPreloadQueue::Unload(MenuPreload::PreloadKind kind, const CObjectId& context) {
  Submit(kind, context, false);
}

bool CZL_MenuPreloadQueue::Submit(MenuPreload::PreloadKind kind, const CObjectId& context, bool load) {
  Request request{kind, context, load};
  // The owner must not wait here: it is the thread that would have to serve the request, so it
  // would sleep for good.
  if (std::this_thread::get_id() == m_owner) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_bClosed) return false;
    }
    // Earlier requests of other threads keep their place before this one.
    ServePending();
    Carry(request);
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_iServed;
    return true;
  }
  std::unique_lock<std::mutex> guard(m_lock);
  if (m_bClosed) {
    QueueLog().Warning("preload request of kind %d refused: the movie player has stopped", static_cast<int>(kind));
    return false;
  }
  // Storing the address of a local is sound because this call does not return before done is set,
  // and by then the pointer has left m_pending.
  m_pending.push_back(&request);
  m_done.wait(guard, [&request] { return request.done; });
  return request.carried;
}

void CZL_MenuPreloadQueue::ServePending() {
  if (std::this_thread::get_id() != m_owner) return;
  for (;;) {
    Request* request = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_pending.empty()) return;
      request = m_pending.front();
      m_pending.pop_front();
    }
    // No lock held while loading: the loads may take the engine's own locks.
    Carry(*request);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      ++m_iServed;
      // Both flags change under the lock, and the request is not touched afterwards: once the lock
      // goes, the submitter may return and its stack slot is gone.
      request->carried = true;
      request->done = true;
    }
    // One condition variable serves every submitter, so notify_one could wake a thread whose own
    // request is still waiting.
    m_done.notify_all();
  }
}

void CZL_MenuPreloadQueue::Carry(const Request& request) {
  CZL_FlinxPreloader* preloader = CZL_FlinxPreloader::GetInstance();
  if (preloader == nullptr) return;
  const CObjectId& key = request.context;
  switch (request.kind) {
    case MenuPreload::kPreloadFiles:
      request.load ? preloader->PreloadFiles(key) : preloader->UnloadFiles(key);
      break;
    case MenuPreload::kPreloadPages:
      request.load ? preloader->PreloadPages(key) : preloader->UnloadPages(key);
      break;
    case MenuPreload::kPreloadTextures:
      request.load ? preloader->PreloadResources(key) : preloader->UnloadResources(key);
      break;
    case MenuPreload::kPreloadFonts:
      request.load ? preloader->PreloadFonts(key) : preloader->UnloadFonts(key);
      break;
    case MenuPreload::kPreloadTexts:
      request.load ? preloader->PreloadTexts(key) : preloader->UnloadTexts(key);
      break;
    default:
      QueueLog().Error("unknown preload kind %d", static_cast<int>(request.kind));
      break;
  }
}

void CZL_MenuPreloadQueue::Close() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pending.empty()) {
      QueueLog().Warning("%d preload requests dropped: the movie player has stopped", static_cast<int>(m_pending.size()));
    }
    m_bClosed = true;
    // carried stays false, so the woken Submit returns false to its caller.
    for (Request* request : m_pending) request->done = true;
    m_pending.clear();
  }
  m_done.notify_all();
}

bool CZL_MenuPreloadQueue::IsClosed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bClosed;
}

int CZL_MenuPreloadQueue::GetPendingCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_pending.size());
}

int CZL_MenuPreloadQueue::GetServedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_iServed;
}
