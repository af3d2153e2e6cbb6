#pragma once
// DrawablePhantomSpline: a ghost's trajectory drawn as chunks of flat squares laid along its
// samples (each a 4 x 4 transform and four texture-coordinate pairs of one of the texture's five
// columns). Its models join and leave the world through DrawablePhantomSplineScheduler, a command
// queue that runs one command per synchronisation point with a pause of one after each world change.
// Starting and stopping the drawing belong to the ghosts' side, which uses the operations here.
#include <deque>

#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadSync.h"

class IGraphicResourceSource;
namespace KIV {
class CThreadManager;
class CWorld;
class IVertexBuffer;
}  // namespace KIV

class DrawablePhantomSpline {
 public:
  static constexpr int kVerticesPerSample = 6;
  static constexpr int kDefaultSamplesPerChunk = 128;
  static constexpr int kDefaultMaxChunks = 64;

  // Commands of the scheduler.
  enum Command : KIV::uint32 { kAddToWorld = 0, kRefreshMaterial = 1, kRemoveFromWorld = 2 };

  struct Sample {
    KIV::GMatrix transform;
    float uv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  };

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
  // With the offset option every vertex is moved by the offset.
  void SetOffset(const float offset[3], bool use);
  // Chunks of squares width wide; false when a chunk's buffer could not be made.
  bool Build(KIV::ITexture* texture, float width);

  void SetCurrentChunk(int index);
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

  bool IsBuilt() const { return m_bBuilt; }
  int GetChunkCount() const { return m_iChunkCount; }
  int GetSampleCount() const { return m_Samples.Count(); }
  KIV::TManager<KIV::CObject3d>& GetModels() { return m_Models; }
  KIV::CObject3d* GetChunkModel(int chunk) const;
  KIV::IVertexBuffer* GetChunkBuffer(int chunk) const;
  KIV::Material* GetMaterial() const { return m_pMaterial; }

 private:
  friend class DrawablePhantomSplineScheduler;
  struct Chunk {
    KIV::CObject3d* model = nullptr;
    KIV::CMesh* mesh = nullptr;
    KIV::IVertexBuffer* buffer = nullptr;
  };
  void ApplyVisibility();
  bool FillChunk(int chunk);
  void ReleaseChunks();

  IGraphicResourceSource* m_pSource;  // not owned
  KIV::CWorld* m_pWorld = nullptr;
  KIV::Material* m_pMaterial = nullptr;
  KIV::CGrowableArray<Sample> m_Samples;
  KIV::CGrowableArray<Chunk> m_Chunks;
  KIV::TManager<KIV::CObject3d> m_Models;
  KIV::TManager<KIV::CMesh> m_Meshes;
  int m_iSamplesPerChunk;
  int m_iMaxChunks;
  int m_iChunkCount = 0;
  int m_iCurrentChunk = -1;
  bool m_bShowAll = false;
  bool m_bBuilt = false;
  bool m_bUseOffset = false;
  float m_afOffset[3] = {0, 0, 0};
  float m_afProfile[kVerticesPerSample][4] = {};
  DrawablePhantomSplineScheduler* m_pScheduler = nullptr;
};
