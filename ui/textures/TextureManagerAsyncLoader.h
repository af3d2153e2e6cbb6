#pragma once
// UI::TextureManagerAsyncLoader: loads texture files for texture managers on the resource worker
// thread. One loader serves several managers, told apart by their serials. Requests of one texture id
// only raise its count (one job per id); a finished texture is kept until its manager takes it in its
// Update, with the number of requests it answers. A failed job leaves the request pending.
//
// Threads: Execute runs on the worker thread and stores its result under "Mutex"; everything else,
// the completion (OnWorkDone) included, runs on the main thread.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CRenderDevice;
class ITexture;
}  // namespace KIV

namespace UI {

class SpriteEntry;

struct TextureManagerWorkParams {
  KIV::uint64 serial = 0;
  std::string path;
  KIV::CObjectId id;
  KIV::int32 flags = -1;
};

struct TextureLoadResult {
  KIV::uint64 serial = 0;
  KIV::CObjectId id;
  KIV::ITexture* texture = nullptr;  // one reference
  KIV::int32 count = 1;
};

class TextureManagerAsyncLoader {
 public:
  static constexpr KIV::uint64 kWorkTypeId = 0x9D189CEE144B76AAull;
  static constexpr KIV::uint8 kPriority = 5;

  // The worker defaults to the shared resource worker.
  TextureManagerAsyncLoader(KIV::CRenderDevice* device, const char* name, WorkingThread* worker = nullptr);
  ~TextureManagerAsyncLoader();
  TextureManagerAsyncLoader(const TextureManagerAsyncLoader&) = delete;
  TextureManagerAsyncLoader& operator=(const TextureManagerAsyncLoader&) = delete;

  // True when the request is pending (joined or queued).
  bool RequestLoad(KIV::uint64 serial, const KIV::CObjectId& id, const char* path, KIV::int32 flags);
  // Withdraws one request (all with forced); false when none was pending.
  bool Cancel(KIV::uint64 serial, const KIV::CObjectId& id, bool forced);
  int FindPending(KIV::uint64 serial, const KIV::CObjectId& id) const;
  // A texture loaded synchronously while n requests are pending gets n - 1 further references.
  void TransferPending(KIV::uint64 serial, SpriteEntry* entry);
  // Moves the kept results of the manager, each with the request count of its id; their number.
  int TakeResults(KIV::uint64 serial, KIV::CGrowableArray<TextureLoadResult>& out);
  void RemoveManager(KIV::uint64 serial);

  // Worker thread.
  bool Execute(unsigned int ticket, KIV::uint64 serial, const KIV::CObjectId& id, const std::string& path,
               KIV::int32 flags);
  // Main thread, when the worker's results are dispatched.
  void OnWorkDone(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);

  const char* GetName() const { return m_name.c_str(); }
  int GetOutstandingCount(KIV::uint64 serial) const;

 private:
  struct ManagerState {
    std::map<KIV::uint64, KIV::int32> pending;  // texture id -> requests
    std::vector<TextureLoadResult> kept;
    std::set<unsigned int> tickets;
  };
  ManagerState* State(KIV::uint64 serial);
  const ManagerState* State(KIV::uint64 serial) const;
  static void DropKept(ManagerState& state, const KIV::CObjectId& id);

  std::map<unsigned int, TextureLoadResult> m_finished;  // guarded by m_mutex
  std::map<KIV::uint64, ManagerState> m_states;
  mutable std::mutex m_mutex;  // "Mutex"
  WorkingThread::ResultFunctorC<TextureManagerAsyncLoader> m_done;
  std::string m_name;
  KIV::CRenderDevice* m_device;
  WorkingThread* m_worker;
};

}  // namespace UI
