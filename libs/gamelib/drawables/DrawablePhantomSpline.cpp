/*
 * Turns a recorded trajectory into ribbon points, has m_Ribbon build the chunks, and moves their
 * models into and out of the world. Start prepares all this and registers the scheduler, Restart
 * queues the commands that show the ribbon, and SetTime picks the current chunk until Stop. The
 * scheduler works through its queue in RunPhaseOne and leaves the material refresh to Synchronize.
 * Scheduler and drawable point at each other, so the link has to be cut before either goes away.
 */
#include "gamelib/drawables/DrawablePhantomSpline.h"

#include <cmath>

#include "challenges/PhantomTrajectory.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

// ---- the scheduler ----------------------------------------------------------------------------------

DrawablePhantomSpline::DrawablePhantomSplineScheduler::~DrawablePhantomSplineScheduler() {
  // The link is cleared only if it still names this object; CreateScheduler can destroy a
  // scheduler that was never linked.
  if (m_pSpline != nullptr && m_pSpline->m_pScheduler == this) m_pSpline->m_pScheduler = nullptr;
}

void DrawablePhantomSpline::DrawablePhantomSplineScheduler::Clear() {
  m_Queue.clear();
  m_iWait = 1;
}

void DrawablePhantomSpline::DrawablePhantomSplineScheduler::RunPhaseOne() {
  if (m_bFinished || m_Queue.empty()) return;
  // The wait counts down only while something is queued. After Restart with a wait of 1, call 1
  // counts down, call 2 adds the models, call 3 counts down and call 4 requests the refresh, which
  // the next Synchronize carries out.
  if (m_iWait > 0) {
    --m_iWait;
    return;
  }
  const KIV::uint32 command = m_Queue.front();
  if (command == kAddToWorld) {
    if (m_pSpline != nullptr) m_pSpline->AddToWorld();
    m_iWait = 1;
  } else if (command == kRemoveFromWorld) {
    if (m_pSpline != nullptr) m_pSpline->RemoveFromWorld();
    m_iWait = 1;
  } else if (command == kRefreshMaterial) {
    m_bRefreshRequested = true;
  }
  m_Queue.pop_front();
  if (m_Queue.empty()) m_iWait = 1;
}

bool DrawablePhantomSpline::DrawablePhantomSplineScheduler::Synchronize() {
  // A stop wins over a refresh that is still requested, which is then not carried out.
  if (m_bFinished) return true;
  if (m_bRefreshRequested) {
    if (m_pSpline != nullptr) m_pSpline->RefreshMaterial();
    m_iWait = 1;
    m_bRefreshRequested = false;
  }
  return false;
}

// ---- the drawable -----------------------------------------------------------------------------------

DrawablePhantomSpline::DrawablePhantomSpline(IGraphicResourceSource* source, KIV::CWorld* world, int samplesPerChunk,
                                             int maxChunks)
    : m_pWorld(world), m_Ribbon(source, samplesPerChunk, maxChunks) {
  if (m_pWorld != nullptr) m_pWorld->AddRef();
}

DrawablePhantomSpline::~DrawablePhantomSpline() {
  // The scheduler goes first, so that no queued command can reach a ribbon already taken apart.
  ReleaseScheduler();
  Reset();
  KIV::SafeRelease(m_pTexture);
  KIV::SafeRelease(m_pWorld);
}

void DrawablePhantomSpline::ReleaseScheduler() {
  if (m_pScheduler == nullptr) return;
  // Forgetting the drawable first keeps the scheduler's destructor from writing to it later.
  m_pScheduler->Forget();
  m_pScheduler->RequestStop();
  if (KIV::CThreadManager* manager = m_pScheduler->GetThreadManager()) {
    manager->Remove(m_pScheduler);
  } else {
    KIV::ThreadSync::Destroy(m_pScheduler);
  }
  m_pScheduler = nullptr;
}

int DrawablePhantomSpline::ColumnOfFlags(KIV::uint8 flags) {
  // Several bits can be set at once, and the order of the tests decides. Flags 0x3 give column 0,
  // because 0x2 is tested before 0x1; column 1 is left for none of the four bits.
  if ((flags & 0x8u) != 0) return 4;
  if ((flags & 0x2u) != 0) return 0;
  if ((flags & 0x1u) != 0) return 2;
  if ((flags & 0x4u) != 0) return 3;
  return 1;
}

DrawablePhantomSpline::Sample DrawablePhantomSpline::MakeSample(const KIV::GMatrix& transform, KIV::uint8 flags) {
  Sample sample;
  sample.transform = transform;
  // A column is a fifth of the texture wide: flags 0x4 give column 3 and u from 0.6 to 0.8.
  const float u0 = 0.2f * static_cast<float>(ColumnOfFlags(flags));
  const float u1 = u0 + 0.2f;
  const float pairs[4][2] = {{u1, 0.0f}, {u1, 1.0f}, {u0, 1.0f}, {u0, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    sample.uv[i][0] = pairs[i][0];
    sample.uv[i][1] = pairs[i][1];
  }
  return sample;
}

void DrawablePhantomSpline::SetSamples(const Sample* samples, int count) {
  m_Samples.Clear();
  if (samples == nullptr || count <= 0 || !m_Samples.Reserve(count)) return;
  for (int i = 0; i < count; ++i) m_Samples.PushBack(samples[i]);
}

void DrawablePhantomSpline::SetOffset(const float offset[3], bool use) {
  for (int i = 0; i < 3; ++i) m_afOffset[i] = offset[i];
  m_Ribbon.SetOffset(offset, use);
}

bool DrawablePhantomSpline::Build(KIV::ITexture* texture, float width) {
  return m_Ribbon.Build(GetSamples(), m_Samples.Count(), texture, width);
}

void DrawablePhantomSpline::SetTexture(KIV::ITexture* texture) {
  if (texture == m_pTexture) return;
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_pTexture);
  m_pTexture = texture;
}

void DrawablePhantomSpline::RebuildPoints() {
  const int n = m_pTrajectory != nullptr ? m_pTrajectory->GetSamples().Count() : 0;
  if (n > m_Samples.Count() && n > m_Samples.Capacity() && !m_Samples.Reserve(n)) return;
  m_Samples.Clear();
  for (int i = 0; i < n; ++i) {
    const PhantomTrajectory::Sample& sample = m_pTrajectory->GetSamples()[i];
    KIV::GMatrix pose = sample.pose;
    // Row 3 of the matrix is the position, so the offset moves the point without turning its axes.
    for (int c = 0; c < 3; ++c) pose.m[3][c] += m_afOffset[c];
    pose.m[3][3] = 1.0f;
    m_Samples.PushBack(MakeSample(pose, sample.flags));
  }
}

void DrawablePhantomSpline::Start(const PhantomTrajectory* trajectory, float width, float height) {
  if (m_bRunning) return;
  m_pTrajectory = trajectory;
  m_fWidth = width;
  m_afOffset[1] = height;
  RebuildPoints();
  // The points carry the offset already.
  const float none[3] = {0, 0, 0};
  m_Ribbon.SetOffset(none, false);
  m_Ribbon.Build(GetSamples(), m_Samples.Count(), m_pTexture, width);
  CreateScheduler(m_pThreadManager);
  m_bRunning = true;
}

void DrawablePhantomSpline::Stop() {
  if (!m_bRunning) return;
  if (m_pScheduler != nullptr) m_pScheduler->RequestStop();
  // The models have to leave the world before the ribbon is cleared, because Clear empties the
  // list that RemoveFromWorld hands over.
  RemoveFromWorld();
  m_Ribbon.Clear();
  m_pTrajectory = nullptr;
  if (m_pScheduler != nullptr) {
    m_pScheduler->DropPending();
    // The thread manager destroys it at its next synchronisation point (it reports itself finished).
    m_pScheduler->Forget();
    m_pScheduler = nullptr;
  }
  m_bRunning = false;
}

void DrawablePhantomSpline::SetCurrentChunk(int index) { m_Ribbon.SetCurrentPiece(index); }

void DrawablePhantomSpline::SetTime(float seconds) {
  if (!m_bRunning || m_pTrajectory == nullptr || !std::isfinite(seconds)) return;
  const KIV::CGrowableArray<PhantomTrajectory::Sample>& samples = m_pTrajectory->GetSamples();
  // The samples' times rise: the first one after the time, less one.
  int low = 0, high = samples.Count();
  // Halves the range until low is the first sample later than seconds. Times 0, 1, 2 and seconds
  // 1.5 end with low = 2, so sample 1 is taken; among equal times the last one wins. A time before
  // the first sample, or an empty list, gives sample 0.
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (samples[mid].time <= seconds) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  const int sample = low > 0 ? low - 1 : 0;
  // The divisor is at least 1, as the ribbon's constructor sees to it. At 128 points per piece,
  // sample 300 lies in chunk 2.
  SetCurrentChunk(sample / m_Ribbon.GetPointsPerPiece());
}

void DrawablePhantomSpline::SetShowAll(bool showAll) { m_Ribbon.SetShowAll(showAll); }

void DrawablePhantomSpline::Clear(bool full) { m_Ribbon.Clear(full); }

void DrawablePhantomSpline::Reset() {
  m_Ribbon.Reset();
  m_Samples.Free();
}

void DrawablePhantomSpline::RefreshMaterial() { m_Ribbon.ResetMaterialParameters(); }

void DrawablePhantomSpline::AddToWorld() {
  if (m_pWorld != nullptr) {
    m_pWorld->TransferResources(&m_Ribbon.GetModels(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void DrawablePhantomSpline::RemoveFromWorld() {
  if (m_pWorld != nullptr) {
    m_pWorld->RemoveResources(&m_Ribbon.GetModels(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void DrawablePhantomSpline::Restart() {
  if (m_pScheduler == nullptr) return;
  m_pScheduler->Queue(kAddToWorld);
  m_pScheduler->Queue(kRefreshMaterial);
}

DrawablePhantomSpline::DrawablePhantomSplineScheduler* DrawablePhantomSpline::CreateScheduler(KIV::CThreadManager* manager) {
  if (manager == nullptr || m_pScheduler != nullptr) return m_pScheduler;
  DrawablePhantomSplineScheduler* scheduler = manager->CreateSync<DrawablePhantomSplineScheduler>(this);
  if (scheduler == nullptr) return nullptr;
  // A scheduler the manager refuses has to be destroyed here. m_pScheduler is set after this
  // check, so it is not left naming a destroyed object.
  if (!manager->Add(scheduler)) {
    KIV::ThreadSync::Destroy(scheduler);
    return nullptr;
  }
  m_pScheduler = scheduler;
  return scheduler;
}
