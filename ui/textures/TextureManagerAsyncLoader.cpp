/*
 * Runs texture loads as jobs of a worker thread and hands the results to the managers, told apart
 * by serial. RequestLoad queues a job, Execute creates the texture and files it in m_finished by
 * ticket, OnWorkDone moves it to its manager's kept list, and TakeResults gives it to the manager.
 * The mutex guards only m_finished; m_states has no lock, and Execute must stay off it. Each
 * texture reference has one holder at a time, and whoever drops a result must release it.
 */
#include "ui/textures/TextureManagerAsyncLoader.h"

#include "gamelibs/resources/WorkBase.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "ui/textures/SpriteEntry.h"

namespace UI {

namespace {

using TextureLoadTraits = WorkTraits<TextureManagerAsyncLoader, TextureManagerWorkParams, unsigned int,
                                     TextureManagerAsyncLoader::kWorkTypeId>;

// The load job: runs the loader's Execute with its parameters.
class TextureLoadWork : public Work<TextureLoadTraits> {
 public:
  explicit TextureLoadWork(unsigned int ticket) : Work<TextureLoadTraits>(ticket) {}
  bool Execute() override {
    return m_owner != nullptr && m_owner->Execute(m_ticket, m_params.serial, m_params.id, m_params.path, m_params.flags);
  }
};

// Registered before the entry point runs.
const WorkRegistrar<TextureLoadWork> s_registrar;

}  // namespace

TextureManagerAsyncLoader::TextureManagerAsyncLoader(KIV::CRenderDevice* device, const char* name, WorkingThread* worker)
    : m_done(this, &TextureManagerAsyncLoader::OnWorkDone),
      m_name(name != nullptr ? name : "UNNAMED"),
      m_device(device != nullptr ? device : KIV::CRenderDevice::GetDefault()),
      m_worker(worker) {}

// Managers go first, which cancels their jobs; then results that no OnWorkDone call has collected
// are released. The loop ends because RemoveManager erases the state it is given.
TextureManagerAsyncLoader::~TextureManagerAsyncLoader() {
  while (!m_states.empty()) RemoveManager(m_states.begin()->first);
  std::lock_guard<std::mutex> guard(m_mutex);
  for (auto& finished : m_finished) KIV::SafeRelease(finished.second.texture);
  m_finished.clear();
}

TextureManagerAsyncLoader::ManagerState* TextureManagerAsyncLoader::State(KIV::uint64 serial) {
  const auto found = m_states.find(serial);
  return found != m_states.end() ? &found->second : nullptr;
}

const TextureManagerAsyncLoader::ManagerState* TextureManagerAsyncLoader::State(KIV::uint64 serial) const {
  const auto found = m_states.find(serial);
  return found != m_states.end() ? &found->second : nullptr;
}

// One job serves all open requests of a manager for the same id; repeats only raise the count and
// ignore their path and flags.
bool TextureManagerAsyncLoader::RequestLoad(KIV::uint64 serial, const KIV::CObjectId& id, const char* path,
                                            KIV::int32 flags) {
  ManagerState& state = m_states[serial];
  const auto found = state.pending.find(id.ToUInt64());
  if (found != state.pending.end()) {
    ++found->second;
    return true;
  }
  WorkingThread* worker = m_worker != nullptr ? m_worker : WorkingThread::GetInstance();
  if (worker == nullptr) return false;
  // Entered before the job is queued, because OnWorkDone discards a result whose id is not
  // pending. It is taken back if the worker refuses the job.
  state.pending[id.ToUInt64()] = 1;
  TextureManagerWorkParams params;
  params.serial = serial;
  params.path = path != nullptr ? path : "";
  params.id = id;
  params.flags = flags;
  const KIV::int32 ticket = worker->AddWork(kWorkTypeId, this, params, kPriority, &m_done);
  if (ticket == WorkingThread::kInvalidTicket) {
    state.pending.erase(id.ToUInt64());
    return false;
  }
  state.tickets.insert(static_cast<unsigned int>(ticket));
  return true;
}

// Stopping at the first match is enough, since OnWorkDone keeps at most one result per id.
void TextureManagerAsyncLoader::DropKept(ManagerState& state, const KIV::CObjectId& id) {
  for (auto it = state.kept.begin(); it != state.kept.end(); ++it) {
    if (it->id == id) {
      KIV::SafeRelease(it->texture);
      state.kept.erase(it);
      return;
    }
  }
}

// Withdraws one request, or all of them when forced. With two open, the first unforced call leaves
// 1 and the load goes on; the second removes the id and any kept texture. The job itself is not
// stopped: when it finishes, OnWorkDone finds the id no longer pending and releases the texture.
bool TextureManagerAsyncLoader::Cancel(KIV::uint64 serial, const KIV::CObjectId& id, bool forced) {
  ManagerState* state = State(serial);
  if (state == nullptr) return false;
  const auto found = state->pending.find(id.ToUInt64());
  if (found == state->pending.end()) return false;
  if (--found->second > 0 && !forced) return true;
  state->pending.erase(found);
  DropKept(*state, id);
  return true;
}

int TextureManagerAsyncLoader::FindPending(KIV::uint64 serial, const KIV::CObjectId& id) const {
  const ManagerState* state = State(serial);
  if (state == nullptr) return 0;
  const auto found = state->pending.find(id.ToUInt64());
  return found != state->pending.end() ? found->second : 0;
}

void TextureManagerAsyncLoader::TransferPending(KIV::uint64 serial, SpriteEntry* entry) {
  if (entry == nullptr) return;
  const int n = FindPending(serial, entry->GetId());
  if (n <= 0) return;
  entry->m_count += n - 1;
  // Forced, so the id is closed whatever its count, and a result still to come is not delivered as
  // well.
  Cancel(serial, entry->GetId(), true);
}

int TextureManagerAsyncLoader::TakeResults(KIV::uint64 serial, KIV::CGrowableArray<TextureLoadResult>& out) {
  ManagerState* state = State(serial);
  if (state == nullptr) return 0;
  int moved = 0;
  for (TextureLoadResult& result : state->kept) {
    const auto found = state->pending.find(result.id.ToUInt64());
    // The count is read now and not when the job was queued, as requests may have been added or
    // withdrawn since.
    result.count = found != state->pending.end() ? found->second : 1;
    if (found != state->pending.end()) state->pending.erase(found);
    out.PushBack(result);
    ++moved;
  }
  // The texture references moved out with the results, so the list is cleared without releasing
  // them.
  state->kept.clear();
  return moved;
}

// Must run before a manager goes away. With the state erased, a job that still finishes finds no
// manager in OnWorkDone, and its texture is released there.
void TextureManagerAsyncLoader::RemoveManager(KIV::uint64 serial) {
  ManagerState* state = State(serial);
  if (state == nullptr) return;
  for (TextureLoadResult& result : state->kept) KIV::SafeRelease(result.texture);
  WorkingThread* worker = m_worker != nullptr ? m_worker : WorkingThread::GetInstance();
  if (worker != nullptr) {
    for (unsigned int ticket : state->tickets) worker->CancelWork(ticket);
  }
  m_states.erase(serial);
}

bool TextureManagerAsyncLoader::Execute(unsigned int ticket, KIV::uint64 serial, const KIV::CObjectId& id,
                                        const std::string& path, KIV::int32 flags) {
  if (path.empty()) return false;
  // The file is read before the lock is taken, so OnWorkDone never waits for a load in progress.
  KIV::ITexture* texture = m_device->CreateTextureFromFile(path.c_str(), path.c_str(), flags, 3, 0, 1);
  std::lock_guard<std::mutex> guard(m_mutex);
  TextureLoadResult& result = m_finished[ticket];
  KIV::SafeRelease(result.texture);
  // Recorded even when the texture is null, so that OnWorkDone can find the manager from the
  // ticket.
  result = TextureLoadResult{serial, id, texture, 1};
  return texture != nullptr;
}

void TextureManagerAsyncLoader::OnWorkDone(unsigned int ticket, WorkingThread::eWorkResult outcome, const unsigned int*) {
  TextureLoadResult result;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_finished.find(ticket);
    if (it != m_finished.end()) {
      // The result is taken out under the lock; from here on this call alone owns the texture.
      result = it->second;
      m_finished.erase(it);
      found = true;
    }
  }
  ManagerState* state = found ? State(result.serial) : nullptr;
  // A result is kept only if the job succeeded, its manager still exists and owns the ticket, and
  // the id is still wanted.
  if (found && outcome == WorkingThread::eWorkSucceeded && state != nullptr && state->tickets.count(ticket) != 0 &&
      state->pending.count(result.id.ToUInt64()) != 0) {
    bool alreadyKept = false;
    for (const TextureLoadResult& kept : state->kept) alreadyKept = alreadyKept || kept.id == result.id;
    if (!alreadyKept) {
      state->kept.push_back(result);
      // The kept list owns the reference now; clearing the pointer stops the release below from
      // dropping it.
      result.texture = nullptr;
    }
  }
  KIV::SafeRelease(result.texture);
  if (state != nullptr) {
    state->tickets.erase(ticket);
  } else {
    // Without a result or a living manager the ticket's owner is unknown, so it is removed
    // wherever it may be.
    for (auto& entry : m_states) entry.second.tickets.erase(ticket);
  }
}

// Counts jobs, not requests: a cancelled request still counts until its job reports back.
int TextureManagerAsyncLoader::GetOutstandingCount(KIV::uint64 serial) const {
  const ManagerState* state = State(serial);
  return state != nullptr ? static_cast<int>(state->tickets.size()) : 0;
}

}  // namespace UI
