#pragma once
// CZL_MenuPreloadQueue: the menu preload's way into the movie preloader. The menu preload runs its
// job on the resource worker, but the preloader's loads change the player's movie lists, the texture
// and font managers and the RAM drive, which the main thread reads through its frame. So a request
// from another thread waits here until the player's next update carries it out on the main thread;
// the job goes on (and finishes) only once its loads are done. On the main thread a request runs at
// once. Closed (the player stops, the program ends), waiting requests are let go undone and later
// ones refused, so no worker waits for frames that will not come.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "gamelibs/loading/MoviePreloaderAccess.h"

class CZL_MenuPreloadQueue : public MenuPreload::IMoviePreloaderAccess {
 public:
  // The thread that makes the queue is the one that carries requests out.
  CZL_MenuPreloadQueue();
  ~CZL_MenuPreloadQueue() override;
  CZL_MenuPreloadQueue(const CZL_MenuPreloadQueue&) = delete;
  CZL_MenuPreloadQueue& operator=(const CZL_MenuPreloadQueue&) = delete;

  bool Preload(MenuPreload::PreloadKind kind, const CObjectId& context) override;
  void Unload(MenuPreload::PreloadKind kind, const CObjectId& context) override;
  // Main thread: carries out the requests waiting, in their order (the player's update calls it).
  void ServePending() override;

  void Close();
  bool IsClosed() const;
  int GetPendingCount() const;
  // The requests carried out so far (from any thread).
  int GetServedCount() const;

 private:
  struct Request {
    MenuPreload::PreloadKind kind;
    CObjectId context;
    bool load;
    bool done = false;
    bool carried = false;
  };
  // True when the request was carried out.
  bool Submit(MenuPreload::PreloadKind kind, const CObjectId& context, bool load);
  static void Carry(const Request& request);

  const std::thread::id m_owner;
  mutable std::mutex m_lock;
  std::condition_variable m_done;
  std::deque<Request*> m_pending;
  bool m_bClosed = false;
  int m_iServed = 0;
};
