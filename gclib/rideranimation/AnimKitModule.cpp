/*
 * Advances the animation kit for each frame, either inside Update or ahead of it on a worker
 * thread. StartAhead hands the step to the worker; FinishAhead then takes the job back and
 * advances on the calling thread, or waits for the worker. After that it writes the log lines held
 * meanwhile and runs the actions deferred during the advance. Step and the destructor call
 * FinishAhead first, so no worker advance is still running when they go on.
 */
#include "gclib/rideranimation/AnimKitModule.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/LogHold.h"
#include "kiv/meta/MetadataRegistry.h"

namespace GCLib::AnimationHandOver {
namespace {
struct Item {
  Action action;
  void* owner;
  std::string text;
};
// The queue has no lock of its own: an advance on the worker appends to it, and the module calls
// Run only once that advance is over.
std::vector<Item> g_items;
bool g_advancingAhead = false;
int g_notedWhileAhead = 0;
}  // namespace

void NoteWhileAhead(const char* what) {
  if (!g_advancingAhead) return;
  ++g_notedWhileAhead;
  static const KIV::LogContext log("/GRAPHICS/ANIMKIT");
  log.Error("%s while the animation advances ahead", what);
}

int GetNotedWhileAhead() { return g_notedWhileAhead; }

void SetAdvancingAhead(bool on) { g_advancingAhead = on; }

void Defer(Action action, void* owner, const char* text) {
  if (action != nullptr) g_items.push_back({action, owner, text != nullptr ? text : ""});
}

void Forget(const void* owner) {
  for (Item& item : g_items) {
    // The item is blanked rather than erased, so the index Run is walking stays valid when an
    // action destroys an owner.
    if (item.owner == owner) item.action = nullptr;
  }
}

void Run() {
  // An action may defer again (nothing does yet): those run in this pass too.
  for (size_t i = 0; i < g_items.size(); ++i) {
    // Copied, because an action that defers again can reallocate the vector and leave a reference
    // dangling.
    const Item item = g_items[i];
    if (item.action != nullptr) item.action(item.owner, item.text.c_str());
  }
  g_items.clear();
}
}  // namespace GCLib::AnimationHandOver

namespace GraphicModule {
namespace {
const KIV::LogContext& ModuleLog() {
  static const KIV::LogContext log("/GRAPHICS/ANIMKIT");
  return log;
}
}  // namespace

// One thread, asleep between frames: woken with a step, it advances the kit and says when it is done.
class AnimKitModule::Worker {
 public:
  explicit Worker(AnimKitModule& module) : m_module(module), m_thread([this] { Run(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    // The stop flag is tested before the work flag, so a step not yet picked up is dropped; join
    // then waits out an advance in progress.
    m_wake.notify_one();
    m_thread.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Start(float timeStep) {
    {
      // Step, flags and job state change together under the mutex. If the worker slept through a
      // job that was taken back, it wakes to find only the newest step.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_step = timeStep;
      m_work = true;
      m_done.store(false, std::memory_order_relaxed);
      m_job.store(kPending, std::memory_order_relaxed);
    }
    m_wake.notify_one();
  }

  // True when the thread had not yet taken the advance up: it no longer will, and the caller
  // advances in its place (the thread waits for a core longer than the frame for it at times).
  bool TakeBack() {
    int pending = kPending;
    // Caller and worker both try to move the job away from kPending, and just one exchange can
    // succeed, so a step is advanced once. After a successful take-back m_done stays false, so
    // Wait must not be called for that job.
    return m_job.compare_exchange_strong(pending, kNone, std::memory_order_acq_rel);
  }

  // True when the advance was over by the time the frame asked for it.
  bool Wait() {
    if (m_done.load(std::memory_order_acquire)) return true;
    // A short look before sleeping on it.
    for (int i = 0; i < 64 && !m_done.load(std::memory_order_acquire); ++i) __builtin_ia32_pause();
    if (m_done.load(std::memory_order_acquire)) return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The worker sets m_done while holding the mutex, so the change cannot slip in between this
    // check and the sleep and lose the wake-up.
    m_finished.wait(lock, [this] { return m_done.load(std::memory_order_acquire); });
    return false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_work || m_stop; });
      if (m_stop) return;
      m_work = false;
      const float step = m_step;
      int pending = kPending;
      if (!m_job.compare_exchange_strong(pending, kTaken, std::memory_order_acq_rel)) continue;  // taken back
      // Unlocked during the advance, so that Wait can take the mutex and sleep on the condition
      // meanwhile.
      lock.unlock();
      KIV::HoldLogLinesOfThisThread(&m_module.m_HeldLines);
      m_module.Advance(step);
      // Holding ends before m_done is published, so the frame's thread can read and clear
      // m_HeldLines once it sees the flag.
      KIV::HoldLogLinesOfThisThread(nullptr);
      lock.lock();
      m_done.store(true, std::memory_order_release);
      m_finished.notify_one();
    }
  }

  AnimKitModule& m_module;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_finished;
  bool m_work = false;
  bool m_stop = false;
  float m_step = 0.0f;
  static constexpr int kNone = 0, kPending = 1, kTaken = 2;
  std::atomic<int> m_job{kNone};
  std::atomic<bool> m_done{true};
  std::thread m_thread;  // last: it starts once the rest is made
};

// Equal sizes keep an array of one type in step when read as the other; the order of the elements
// is not checked here.
static_assert(sizeof(MCore::Matrix) == sizeof(KIV::GMatrix), "the joint matrices are read as engine matrices");

AnimKitModule::AnimKitModule() { KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata()); }

AnimKitModule::~AnimKitModule() {
  // Comes first because the worker writes into this module, and because the counts logged below
  // are then complete.
  FinishAhead();
  m_pWorker.reset();
  if (m_iUpdates > 0) {
    ModuleLog().Info("the animation advanced %d of %d frame(s) ahead (the frame waited for %d of them and advanced %d "
                     "its thread had not taken up), %d by another step than the frame's; %d change(s) it reads came "
                     "while it advanced",
                     m_iAheadUpdates, m_iUpdates, m_iAheadWaits, m_iTakenBack, m_iAheadMismatches,
                     GCLib::AnimationHandOver::GetNotedWhileAhead());
  }
  // A later module may have taken the name over; only this module's own entry goes.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
}

KIV::Metadata::Class* AnimKitModule::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AnimKitModule), nullptr, 0, kRegistryName, nullptr, 0, nullptr, nullptr,
                                      nullptr);
  static KIV::Metadata::Property s_properties[2];
  // The property table is filled in only on the first build; later calls return the same class
  // object.
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeProperty<GMatrix[kVehicleSlots]>(s_properties[0], "JointWorldMatrix", offsetof(AnimKitModule, JointWorldMatrix),
                                         sizeof(JointWorldMatrix), false);
    MakeProperty<GMatrix[kVehicleSlots]>(s_properties[1], "SecondJointWorldMatrix",
                                         offsetof(AnimKitModule, SecondJointWorldMatrix), sizeof(SecondJointWorldMatrix),
                                         false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

void AnimKitModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new AnimKitModule(); });
}

void AnimKitModule::OnNotify(const HandleParams& params) {
  if (params.m_iCode == kWorldSet) m_pAttached = reinterpret_cast<const void*>(params.m_Argument);
}

void AnimKitModule::Update(float /*time*/, float deltaTime) {
  ++m_iUpdates;
  if (!m_bAhead) {
    Step(deltaTime);
    return;
  }
  const float started = m_fAheadStep;
  ++m_iAheadUpdates;
  FinishAhead();
  // Compares bits, not values: 0.0f and -0.0f count as different, while a NaN matches an identical
  // NaN. A mismatch is only counted and logged; the advance already made stands.
  if (std::memcmp(&started, &deltaTime, sizeof started) != 0) {
    ++m_iAheadMismatches;
    ModuleLog().Error("the animation was advanced ahead by %.9g s, the frame's step is %.9g s", started, deltaTime);
  }
}

void AnimKitModule::Step(float timeStep) {
  FinishAhead();
  Advance(timeStep);
  GCLib::AnimationHandOver::Run();
}

bool AnimKitModule::StartAhead(float timeStep) {
  static const bool inlineOnly = [] {
    const char* v = std::getenv("ZEPH_ANIM_INLINE");
    // Unset, empty or starting with 0 means off, so "01" is off as well. The variable is read once
    // per process.
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  if (inlineOnly || m_bAhead || AnimKit::GetActorManager() == nullptr) return false;
  if (!m_pWorker) m_pWorker = std::make_unique<Worker>(*this);
  m_bAhead = true;
  GCLib::AnimationHandOver::SetAdvancingAhead(true);
  m_fAheadStep = timeStep;
  m_pWorker->Start(timeStep);
  return true;
}

void AnimKitModule::FinishAhead() {
  if (!m_bAhead) return;
  static const bool waitOnly = [] {
    const char* v = std::getenv("ZEPH_ANIM_NO_TAKEBACK");
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  // Exactly one branch applies: a job taken back is advanced here with the step given to
  // StartAhead, otherwise the worker has it and must be waited for.
  if (!waitOnly && m_pWorker->TakeBack()) {
    ++m_iTakenBack;
    Advance(m_fAheadStep);
  } else if (!m_pWorker->Wait()) {
    ++m_iAheadWaits;
  }
  // Cleared before the deferred actions run, so an action that reaches FinishAhead again returns
  // at once, and changes the actions make are not noted as coming during an advance.
  m_bAhead = false;
  GCLib::AnimationHandOver::SetAdvancingAhead(false);
  if (!m_HeldLines.empty()) {
    std::fputs(m_HeldLines.c_str(), stderr);
    m_HeldLines.clear();
  }
  GCLib::AnimationHandOver::Run();
}

void AnimKitModule::Advance(float timeStep) {
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  if (actors == nullptr) return;
  // A step far below zero is a clock jump and advances nothing; a small negative one is a step back
  // in time that the kit plays forwards.
  m_TimeStep = timeStep < -2.0f ? 0.0f : std::fabs(timeStep);
  // NaN fails the comparison above and passes through fabs, as does positive infinity; both end as
  // a zero step. For finite input, -0.016 becomes 0.016 and -3 becomes 0. The instances are still
  // updated with a zero step.
  if (!std::isfinite(m_TimeStep)) m_TimeStep = 0.0f;
  // Held for the whole update, on whichever thread runs it, to keep out other holders such as a
  // project load. The mutex is recursive, so a callback on this thread may lock it again.
  std::lock_guard<std::recursive_mutex> guard(GCLib::GetAnimationLock());
  actors->UpdateActorInstances(m_TimeStep);
}

}  // namespace GraphicModule
