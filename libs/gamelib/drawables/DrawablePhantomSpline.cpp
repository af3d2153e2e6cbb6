#include "gamelib/drawables/DrawablePhantomSpline.h"

#include <cmath>

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace {

constexpr KIV::uint32 kTextureSlot = 0;
// The engine's internal material parameters the refresh resets.
constexpr KIV::uint32 kMaterialParamOffset = 0;
constexpr KIV::uint32 kMaterialParamScale = 1;

}  // namespace

// ---- the scheduler ----------------------------------------------------------------------------------

DrawablePhantomSpline::DrawablePhantomSplineScheduler::~DrawablePhantomSplineScheduler() {
  if (m_pSpline != nullptr && m_pSpline->m_pScheduler == this) m_pSpline->m_pScheduler = nullptr;
}

void DrawablePhantomSpline::DrawablePhantomSplineScheduler::Clear() {
  m_Queue.clear();
  m_iWait = 1;
}

void DrawablePhantomSpline::DrawablePhantomSplineScheduler::RunPhaseOne() {
  if (m_bFinished || m_Queue.empty()) return;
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
    : m_pSource(source),
      m_pWorld(world),
      m_iSamplesPerChunk(samplesPerChunk > 0 ? samplesPerChunk : 1),
      m_iMaxChunks(maxChunks > 0 ? maxChunks : 1) {
  if (m_pWorld != nullptr) m_pWorld->AddRef();
  m_pMaterial = KIV::CMaterialManager::Create(0, 0);
}

DrawablePhantomSpline::~DrawablePhantomSpline() {
  if (m_pScheduler != nullptr) {
    m_pScheduler->Forget();
    m_pScheduler->RequestStop();
    if (KIV::CThreadManager* manager = m_pScheduler->GetThreadManager()) {
      manager->Remove(m_pScheduler);
    } else {
      KIV::ThreadSync::Destroy(m_pScheduler);
    }
    m_pScheduler = nullptr;
  }
  Reset();
  KIV::SafeRelease(m_pWorld);
}

int DrawablePhantomSpline::ColumnOfFlags(KIV::uint8 flags) {
  if ((flags & 0x8u) != 0) return 4;
  if ((flags & 0x2u) != 0) return 0;
  if ((flags & 0x1u) != 0) return 2;
  if ((flags & 0x4u) != 0) return 3;
  return 1;
}

DrawablePhantomSpline::Sample DrawablePhantomSpline::MakeSample(const KIV::GMatrix& transform, KIV::uint8 flags) {
  Sample sample;
  sample.transform = transform;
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
  m_bUseOffset = use;
}

KIV::CObject3d* DrawablePhantomSpline::GetChunkModel(int chunk) const {
  return chunk >= 0 && chunk < m_Chunks.Count() ? m_Chunks[chunk].model : nullptr;
}

KIV::IVertexBuffer* DrawablePhantomSpline::GetChunkBuffer(int chunk) const {
  return chunk >= 0 && chunk < m_Chunks.Count() ? m_Chunks[chunk].buffer : nullptr;
}

bool DrawablePhantomSpline::Build(KIV::ITexture* texture, float width) {
  if (m_pMaterial != nullptr) m_pMaterial->SetTexture(kTextureSlot, texture);
  // One flat square in the sample's X-Z plane: two triangles.
  const float h = width * 0.5f;
  const float profile[kVerticesPerSample][4] = {{-h, 0, h, 1}, {h, 0, h, 1}, {-h, 0, -h, 1},
                                                {h, 0, h, 1},  {h, 0, -h, 1}, {-h, 0, -h, 1}};
  for (int v = 0; v < kVerticesPerSample; ++v) {
    for (int c = 0; c < 4; ++c) m_afProfile[v][c] = profile[v][c];
  }
  const int samples = m_Samples.Count();
  int chunks = (samples + m_iSamplesPerChunk - 1) / m_iSamplesPerChunk;
  if (chunks > m_iMaxChunks) chunks = m_iMaxChunks;
  while (m_Chunks.Count() < chunks) {
    if (!m_Chunks.PushBack(Chunk())) return false;
  }
  m_iChunkCount = chunks;
  bool ok = true;
  for (int i = 0; i < chunks; ++i) ok = FillChunk(i) && ok;
  ApplyVisibility();
  m_bBuilt = true;
  return ok;
}

bool DrawablePhantomSpline::FillChunk(int index) {
  Chunk& chunk = m_Chunks[index];
  const auto vertexCount = static_cast<KIV::uint32>(m_iSamplesPerChunk * kVerticesPerSample);
  if (chunk.buffer == nullptr && m_pSource != nullptr) {
    chunk.buffer = m_pSource->CreateVertexBuffer(0, vertexCount, VertexLayout::PositionTex());
  }
  if (chunk.model == nullptr) chunk.model = KIV::NewObject<KIV::CObject3d>("PhantomSplineChunk");
  if (chunk.buffer == nullptr || chunk.model == nullptr) return false;
  auto* bytes = static_cast<KIV::uint8*>(chunk.buffer->LockData(KIV::kLockWrite));
  if (bytes == nullptr) return false;
  const VertexLayout layout(chunk.buffer);
  // The corners' texture pairs: (-h, h) 3, (h, h) 0, (-h, -h) 2, (h, h) 0, (h, -h) 1, (-h, -h) 2.
  static const int kCornerPair[kVerticesPerSample] = {3, 0, 2, 0, 1, 2};
  KIV::CAABoundingBox box;
  const int first = index * m_iSamplesPerChunk;
  const int last = m_Samples.Count() - 1;
  for (int s = 0; s < m_iSamplesPerChunk; ++s) {
    // Places after the last sample repeat it.
    const Sample& sample = m_Samples[first + s <= last ? first + s : last];
    for (int v = 0; v < kVerticesPerSample; ++v) {
      float p[3];
      KIV::TransformPoint(&sample.transform.m[0][0], m_afProfile[v], p);
      if (m_bUseOffset) {
        for (int c = 0; c < 3; ++c) p[c] += m_afOffset[c];
      }
      KIV::uint8* vertex = bytes + static_cast<size_t>(s * kVerticesPerSample + v) * layout.GetStride();
      layout.SetPosition(vertex, p);
      const float* uv = sample.uv[kCornerPair[v]];
      layout.SetTexCoord(vertex, uv[0], uv[1]);
      box.AddPoint(p);
    }
  }
  chunk.buffer->UnlockData();
  if (chunk.mesh == nullptr) {
    chunk.mesh = KIV::CMeshManager::Create("PhantomSplineChunk");
    if (chunk.mesh == nullptr) return false;
    chunk.mesh->AddVertexBuffer(chunk.buffer);
    if (m_pMaterial != nullptr) chunk.mesh->AddMaterial(m_pMaterial);
    m_Meshes.Add(chunk.mesh);
  }
  chunk.mesh->GetBoundingBox() = box;
  chunk.model->SetMesh(chunk.mesh);
  chunk.model->GetBoundingBox() = box;
  float centre[3], size[3];
  box.GetCenter(centre);
  box.GetSize(size);
  chunk.model->SetLocalBoundingSphere(centre[0], centre[1], centre[2],
                                      0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]));
  m_Models.Add(chunk.model);
  return true;
}

void DrawablePhantomSpline::ApplyVisibility() {
  for (int i = 0; i < m_Chunks.Count(); ++i) {
    KIV::CObject3d* model = m_Chunks[i].model;
    if (model == nullptr) continue;
    const int distance = m_iCurrentChunk >= 0 ? (i > m_iCurrentChunk ? i - m_iCurrentChunk : m_iCurrentChunk - i) : 0;
    const bool shown = i < m_iChunkCount && (m_bShowAll || m_iCurrentChunk == -1 || distance <= 1);
    const KIV::uint32 flags = model->GetFlags();
    model->SetFlags(shown ? (flags & ~KIV::CObject3d::kFlagHidden) : (flags | KIV::CObject3d::kFlagHidden));
  }
}

void DrawablePhantomSpline::SetCurrentChunk(int index) {
  if (index == m_iCurrentChunk) return;
  m_iCurrentChunk = index;
  ApplyVisibility();
}

void DrawablePhantomSpline::SetShowAll(bool showAll) {
  m_bShowAll = showAll;
  ApplyVisibility();
}

void DrawablePhantomSpline::Clear(bool full) {
  m_Models.RemoveAll();
  for (Chunk& chunk : m_Chunks) {
    if (chunk.model != nullptr) chunk.model->SetMesh(nullptr);
    if (chunk.mesh != nullptr) {
      m_Meshes.Remove(chunk.mesh);
      KIV::SafeRelease(chunk.mesh);
    }
  }
  if (full) m_bBuilt = false;
}

void DrawablePhantomSpline::ReleaseChunks() {
  for (Chunk& chunk : m_Chunks) {
    KIV::SafeRelease(chunk.model);
    KIV::SafeRelease(chunk.mesh);
    KIV::SafeRelease(chunk.buffer);
  }
  m_Chunks.Free();
}

void DrawablePhantomSpline::Reset() {
  Clear(true);
  m_Models.RemoveAll();
  m_Meshes.RemoveAll();
  ReleaseChunks();
  KIV::SafeRelease(m_pMaterial);
  m_Samples.Free();
  m_iChunkCount = 0;
  m_iCurrentChunk = -1;
}

void DrawablePhantomSpline::RefreshMaterial() {
  if (m_pMaterial == nullptr) return;
  const float scale[4] = {1, 1, 1, 1};
  const float offset[4] = {0, 0, 0, 0};
  m_pMaterial->SetParameter(kMaterialParamScale, scale);
  m_pMaterial->SetParameter(kMaterialParamOffset, offset);
}

void DrawablePhantomSpline::AddToWorld() {
  if (m_pWorld != nullptr) m_pWorld->TransferResources(&m_Models, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DrawablePhantomSpline::RemoveFromWorld() {
  if (m_pWorld != nullptr) m_pWorld->RemoveResources(&m_Models, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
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
  if (!manager->Add(scheduler)) {
    KIV::ThreadSync::Destroy(scheduler);
    return nullptr;
  }
  m_pScheduler = scheduler;
  return scheduler;
}
