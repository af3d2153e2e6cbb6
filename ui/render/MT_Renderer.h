#pragma once
// UI::MT_Renderer: the 2D renderer scene object. It owns a ring of three draw lists: the game thread
// writes list W while the engine draws list R, and the third waits. One process-wide pair of indices
// (W first 1, R first 0) advances modulo 3 at the engine's synchronisation point through a single
// Syncronizer, the only hand-over between the two threads; every MT_Renderer of the program shares it.
//
// Frame protocol (game thread): the owner locks vertex manager W, BeginFrame, drawing, EndFrame, the
// owner unlocks it.
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadSync.h"
#include "ui/render/Renderer.h"

namespace UI {

class MT_Renderer : public KIV::CObject3d {
 public:
  static constexpr int kRingSize = 3;

  class Syncronizer : public KIV::ThreadSync {
   public:
    ~Syncronizer() override;
    void ExecutePhaseOne() override { RunPhaseOne(); }
    void ExecutePhaseTwo() override { RunPhaseTwo(); }
    bool ExecuteSynchronize() override { return false; }
    void RunPhaseOne() override {}
    void RunPhaseTwo() override {}
    // Advances both indices.
    bool Synchronize() override;
  };

  MT_Renderer();
  ~MT_Renderer() override;

  // Builds three new lists; list i gets managers[i] (none when managers is null). The first call of
  // the process registers the synchroniser with the engine's thread manager.
  bool Init(KIV::CEngine* engine, const char* name, int a, int b, int c, VertexManager* managers);
  void ReleaseRenderers();
  // Draws list R.
  void Render(KIV::CRenderDeviceStateContext& context, KIV::CCamera* camera, int unused);
  void DetachVertexManagers();

  static KIV::uint32 GetWriteIndex();
  static KIV::uint32 GetReadIndex();
  static Syncronizer* GetSyncronizer();
  // The list at a ring index (0 to 2), null before Init.
  Renderer* GetRenderer(KIV::uint32 index) const { return index < kRingSize ? m_renderers[index] : nullptr; }
  Renderer* GetWriteRenderer() const { return m_renderers[GetWriteIndex()]; }

  void BeginFrame();
  void EndFrame();
  void PushMatrix(const KIV::GMatrix& m);
  void PopMatrix();
  void PushColor(const KIV::GColor& c);
  void PopColor();
  bool DrawQuad3D(const KIV::GVector3* corners, const float* uvs, const KIV::GVector3& normal, const KIV::GColor& colour,
                  KIV::ITexture* texture);
  bool DrawPrimitives3D(KIV::int32 kind, const KIV::GVector3* positions, const float* uvs, KIV::uint32 count,
                        const KIV::GColor& colour, KIV::ITexture* texture, KIV::uint32 viewportMask);
  bool DrawPrimitives3DHalfUV(KIV::int32 kind, const KIV::GVector3* positions, const KIV::uint16* st,
                              KIV::uint32 count, const KIV::GColor& colour, KIV::ITexture* texture,
                              KIV::uint32 viewportMask);
  // Whether list W's vertex writes store any bytes (see VertexManager::WritesBytes); true without a
  // list or buffers. A drawer may leave out work that only feeds those bytes when they are not stored.
  bool WritesVertexBytes() const;
  // Renderer::DrawRuns3DHalfUV on list W.
  bool DrawRuns3DHalfUV(const KIV::GVector3* positions, const KIV::uint16* st, KIV::uint32 count, KIV::uint32 runs,
                        const KIV::GColor* colours, KIV::ITexture* texture, KIV::uint32 viewportMask);
  bool DrawQuad(const float* corners, const float* uvs, const KIV::GColor& colour, KIV::ITexture* texture,
                const ColorTransform* transform);
  bool DrawPrimitives(KIV::int32 kind, const float* positions, const float* uvs, KIV::uint32 count,
                      const KIV::GColor& colour, KIV::ITexture* texture, const ColorTransform* transform,
                      KIV::uint32 viewportMask);
  bool DrawPrimitivesColored(KIV::int32 kind, const float* positions, const float* uvs, const KIV::GColor* colours,
                             KIV::uint32 count, KIV::ITexture* texture, const ColorTransform* transform,
                             KIV::uint32 viewportMask);
  // DrawPrimitivesColored for vertices prepared with PrepareVertex2d.
  bool DrawPreparedColored(KIV::int32 kind, const PreparedVertex* vertices, const KIV::GColor* colours,
                           KIV::uint32 count, KIV::ITexture* texture, const ColorTransform* transform,
                           KIV::uint32 viewportMask);
  // Renderer::DrawPreparedQuad on list W.
  bool DrawPreparedQuad(const PreparedVertex* corners, const KIV::GColor& colour, KIV::ITexture* texture);
  // Renderer::DrawPreparedQuads on list W.
  bool DrawPreparedQuads(const PreparedVertex* corners, KIV::uint32 quads, const KIV::GColor& colour,
                         KIV::ITexture* texture);
  // Renderer::DrawPreparedQuadList on list W.
  bool DrawPreparedQuadList(const PreparedVertex* vertices, const KIV::uint32* argb, KIV::uint32 quads,
                            KIV::ITexture* texture, const ColorTransform* transform, KIV::uint32 viewportMask);
  void BeginMaskWrite();
  void BeginMaskUse();
  void BeginMaskErase();
  void EndMask();
  void SetPalette(const float* palette);
  void BeginRenderToTexture(KIV::ITexture* target, KIV::CCamera* camera, KIV::IDepthStencil* depthStencil);
  void EndRenderToTexture();
  void SetFieldOfView(float angle);
  void RestoreProjection();

 private:
  KIV::CEngine* m_engine = nullptr;
  Renderer* m_renderers[kRingSize] = {};
};

}  // namespace UI
