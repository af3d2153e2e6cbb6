#pragma once
// DrawablePhantomSpline: a ghost's trajectory drawn as a ribbon (SplineRibbonMesh) of flat squares
// laid along its samples, each square showing in one of the texture's five columns what the rider
// did there. Its models join and leave the world through DrawablePhantomSplineScheduler, a command
// queue that runs one command per synchronisation point with a pause of one after each world change.
// Start draws a phantom trajectory (points rebuilt, ribbon built, scheduler made); Stop ends it.
#include <deque>

#include "gamelib/drawables/SplineRibbonMesh.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadSync.h"

class IGraphicResourceSource;
class PhantomTrajectory;
namespace KIV {
class CThreadManager;
class CWorld;
class IVertexBuffer;
}  // namespace KIV

class DrawablePhantomSpline {
 public:
  static constexpr int kVerticesPerSample = SplineRibbonMesh::kVerticesPerPoint;
  static constexpr int kDefaultSamplesPerChunk = 128;
  static constexpr int kDefaultMaxChunks = 64;

  // Commands of the scheduler.
  enum Command : KIV::uint32 { kAddToWorld = 0, kRefreshMaterial = 1, kRemoveFromWorld = 2 };

  using Sample = SplineRibbonMesh::Point;

  class DrawablePhantomSplineScheduler : public KIV::ThreadSync {
   public:
    explicit DrawablePhantomSplineScheduler(DrawablePhantomSpline* spline) : m_pSpline(spline) {}
    ~DrawablePhantomSplineScheduler() override;

    // One queued command.
    void RunPhaseOne() override;
    void RunPhaseTwo() override {}
    // A requested material refresh; true (finished) once stopping was asked for.
    bool Synchronize() override;

    void Queue(KIV::uint32 command) { m_Queue.push_back(command); }
    // Empties the queue and sets the wait counter to 1.
    void Clear();
    // Empties the queue.
    void DropPending() { m_Queue.clear(); }
    void RequestStop() { m_bFinished = true; }
    void Forget() { m_pSpline = nullptr; }
    bool IsFinished() const { return m_bFinished; }
    int GetQueueSize() const { return static_cast<int>(m_Queue.size()); }
    KIV::int32 GetWaitCounter() const { return m_iWait; }

   private:
    DrawablePhantomSpline* m_pSpline;  // not owned
    bool m_bFinished = false;
    bool m_bRefreshRequested = false;
    std::deque<KIV::uint32> m_Queue;
    KIV::int32 m_iWait = 1;
  };

  // world: the world the chunks are drawn into (a reference is held).
  DrawablePhantomSpline(IGraphicResourceSource* source, KIV::CWorld* world, int samplesPerChunk = kDefaultSamplesPerChunk,
                        int maxChunks = kDefaultMaxChunks);
  ~DrawablePhantomSpline();
  DrawablePhantomSpline(const DrawablePhantomSpline&) = delete;
  DrawablePhantomSpline& operator=(const DrawablePhantomSpline&) = delete;

  // The texture column of a trajectory point's flags byte (bits 0 to 3), and a sample made from a
  // point's transform and flags.
  static int ColumnOfFlags(KIV::uint8 flags);
  static Sample MakeSample(const KIV::GMatrix& transform, KIV::uint8 flags);

  void SetSamples(const Sample* samples, int count);
  // With the offset option every vertex is moved by the offset. Start moves its points by the
  // offset's x and z and the height it is given instead.
  void SetOffset(const float offset[3], bool use);
  // Chunks of squares width wide; false when a chunk's buffer could not be made.
  bool Build(KIV::ITexture* texture, float width);

  // What Start needs: the thread manager that runs the scheduler and the ribbon's texture (a
  // reference is held).
  void SetThreadManager(KIV::CThreadManager* manager) { m_pThreadManager = manager; }
  void SetTexture(KIV::ITexture* texture);
  // Draws the trajectory (not owned, kept until Stop) as a ribbon width wide, height above its
  // samples: the points rebuilt from its samples, the ribbon built, the scheduler made and handed to
  // the thread manager. Nothing while running. Restart then shows it.
  void Start(const PhantomTrajectory* trajectory, float width, float height);
  // Nothing unless running: the scheduler told to stop, the ribbon out of the world and cleared, the
  // trajectory forgotten, the pending commands dropped and the scheduler let go (the thread manager
  // drops it at its next synchronisation point).
  void Stop();
  void SetHidden(bool hidden) { m_Ribbon.SetHidden(hidden); }
  // One point per trajectory sample: its axes, its position moved by the offset, the column of its
  // flags.
  void RebuildPoints();
  bool IsRunning() const { return m_bRunning; }
  const PhantomTrajectory* GetTrajectory() const { return m_pTrajectory; }

  void SetCurrentChunk(int index);
  int GetCurrentChunk() const { return m_Ribbon.GetCurrentPiece(); }
  // The trail around the ghost's run at that many seconds: the chunk of the last sample at or
  // before the time becomes the current one (its neighbours shown with it). Nothing unless running;
  // a time that is not a number is ignored.
  void SetTime(float seconds);
  void SetShowAll(bool showAll);
  // The model list is emptied and every chunk's mesh leaves its model (full: the built flag goes).
  void Clear(bool full);
  // Clear, then every manager emptied, the material released and the counts zeroed.
  void Reset();
  void RefreshMaterial();
  void AddToWorld();
  void RemoveFromWorld();
  // Re-adds the ribbon and refreshes its material (through the scheduler).
  void Restart();

  // The scheduler made through the thread manager and registered with it (the manager owns it).
  DrawablePhantomSplineScheduler* CreateScheduler(KIV::CThreadManager* manager);
  DrawablePhantomSplineScheduler* GetScheduler() const { return m_pScheduler; }

  bool IsBuilt() const { return m_Ribbon.IsBuilt(); }
  int GetChunkCount() const { return m_Ribbon.GetPieceCount(); }
  int GetSamplesPerChunk() const { return m_Ribbon.GetPointsPerPiece(); }
  int GetSampleCount() const { return m_Samples.Count(); }
  const Sample* GetSamples() const { return m_Samples.Count() > 0 ? &m_Samples[0] : nullptr; }
  KIV::TManager<KIV::CObject3d>& GetModels() { return m_Ribbon.GetModels(); }
  KIV::CObject3d* GetChunkModel(int chunk) const { return m_Ribbon.GetPieceModel(chunk); }
  KIV::IVertexBuffer* GetChunkBuffer(int chunk) const { return m_Ribbon.GetPieceBuffer(chunk); }
  KIV::Material* GetMaterial() const { return m_Ribbon.GetMaterial(); }
  SplineRibbonMesh& GetRibbon() { return m_Ribbon; }

 private:
  friend class DrawablePhantomSplineScheduler;
  void ReleaseScheduler();

  KIV::CWorld* m_pWorld = nullptr;
  KIV::CThreadManager* m_pThreadManager = nullptr;  // not owned
  KIV::ITexture* m_pTexture = nullptr;
  const PhantomTrajectory* m_pTrajectory = nullptr;  // not owned; none while stopped
  bool m_bRunning = false;
  float m_fWidth = 0.0f;
  float m_afOffset[3] = {0, 0, 0};
  KIV::CGrowableArray<Sample> m_Samples;
  SplineRibbonMesh m_Ribbon;
  DrawablePhantomSplineScheduler* m_pScheduler = nullptr;
};
