#pragma once
// UI::Renderer: one draw list of the 2D layers. During a game frame drawing operations append vertices
// to the vertex manager of the list and commands to the list; one frame later the rendering thread
// replays the list (Render).
//
// Batching: a triangle list joins the previous command when the matrix has not changed since the last
// primitive and kind, texture, vertex buffer and viewport mask are the same; the colour transform takes
// no part in the test. Vertex colours are modulated by the colour-stack top, (a x b) >> 8 per channel.
// Matrices compose before the current one (row vectors): PushMatrix(m) pushes m x top.
#include <memory>
#include <vector>

#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {
class CCamera;
class CEngine;
class CRenderDevice;
class CRenderDeviceStateContext;
class CRenderDeviceTargetContext;
class EffectWrapper;
class IDepthStencil;
class IVertexBuffer;
}  // namespace KIV

namespace UI {

class VertexManager;
struct PreparedVertex;

enum eDrawCommandKind : KIV::int32 {
  kDrawTriangleList = 0,
  kDrawTriangleStrip = 1,
  kDrawLineList = 2,
  kDrawLineStrip = 3,
  kDrawBeginMaskWrite = 4,
  kDrawEndMask = 5,
  kDrawBeginRenderToTexture = 6,
  kDrawEndRenderToTexture = 7,
  kDrawBeginMaskUse = 8,
  kDrawBeginMaskErase = 9,
  kDrawSetPalette = 10,
  kDrawSetFieldOfView = 11,
  kDrawRestoreProjection = 12,
};

// Given with a primitive: kind 1 three mask colours, 2 a tint (multiplier and offset), 3 a palette.
struct ColorTransform {
  enum : KIV::int32 { kMaskColors = 1, kTint = 2, kPalette = 3 };
  KIV::int32 kind = 0;
  KIV::GColor colors[3];
  KIV::GVector4 tint[2];
};

struct DrawCommand {
  KIV::int32 kind = kDrawTriangleList;
  KIV::IVertexBuffer* vertexBuffer = nullptr;
  KIV::GMatrix transform;  // kind 11: translation x is the angle
  KIV::ITexture* texture = nullptr;  // one reference
  KIV::IDepthStencil* depthStencil = nullptr;
  KIV::uint32 firstVertex = 0;
  KIV::uint32 vertexCount = 0;
  KIV::CCamera* camera = nullptr;
  ColorTransform colorTransform;
  bool hasColorTransform = false;
  // Bit 0: drawn for cameras whose viewport top is 0; bit 1: for the others.
  KIV::uint32 viewportMask = 3;
  const float* palette = nullptr;  // 64 x 3 floats, kept by the caller
};

// Carries out the render-to-texture commands of one list; begins nest.
class RenderOnTexture {
 public:
  RenderOnTexture();
  ~RenderOnTexture();
  void SetEngine(KIV::CEngine* engine) { m_engine = engine; }
  void Begin(KIV::CRenderDevice* device, KIV::ITexture* target, KIV::CRenderDeviceStateContext& context,
             KIV::CCamera* camera, KIV::IDepthStencil* depthStencil);
  void End(KIV::CRenderDevice* device, KIV::ITexture* target, KIV::CRenderDeviceStateContext& context,
           KIV::CCamera* camera);
  // Ends every begin still open, the last one first, as its end would: for a list whose begin has no end.
  void EndOpen(KIV::CRenderDevice* device);

 private:
  struct OpenTarget {
    std::unique_ptr<KIV::CRenderDeviceTargetContext> context;
    KIV::CCamera* camera = nullptr;  // the begin's
  };
  // Ends the camera's update and the scene of the last begin, and gives back the targets before it;
  // called only while a begin is open.
  void EndLast(KIV::CRenderDevice* device, KIV::CCamera* camera);

  std::vector<OpenTarget> m_open;
  KIV::CEngine* m_engine = nullptr;
};

class Renderer : public KIV::CObject3d {
 public:
  static constexpr int kPaletteSize = 64;

  Renderer();
  ~Renderer() override;

  // Names the list, empties it and fetches the default 2D effect with its handles; always true.
  bool Init(KIV::CEngine* engine, const char* name);
  void SetVertexManager(VertexManager* manager) { m_vertexManager = manager; }
  VertexManager* GetVertexManager() const { return m_vertexManager; }
  void DetachVertexManager() { m_vertexManager = nullptr; }
  // Drops the texture reference of every command and empties the list.
  void ClearCommands();

  void BeginFrame();
  void EndFrame();
  void PushMatrix(const KIV::GMatrix& m);
  void PopMatrix();
  void PushColor(const KIV::GColor& c);
  void PopColor();

  // Each answers false when no vertices could be had (nothing is recorded then).
  bool DrawQuad3D(const KIV::GVector3* corners, const float* uvs, const KIV::GVector3& normal, const KIV::GColor& colour,
                  KIV::ITexture* texture);
  bool DrawPrimitives3D(KIV::int32 kind, const KIV::GVector3* positions, const float* uvs, KIV::uint32 count,
                        const KIV::GColor& colour, KIV::ITexture* texture, KIV::uint32 viewportMask);
  // DrawPrimitives3D with the texture coordinates as halves already (two per vertex, as TexCoordToHalf
  // makes them): for a drawer whose coordinates stay while its positions move.
  bool DrawPrimitives3DHalfUV(KIV::int32 kind, const KIV::GVector3* positions, const KIV::uint16* st,
                              KIV::uint32 count, const KIV::GColor& colour, KIV::ITexture* texture,
                              KIV::uint32 viewportMask);
  // A triangle list of `runs` runs of count vertices each, run r from positions + r * count in
  // colours[r], every run with the same halves st: the commands and bytes of one DrawPrimitives3DHalfUV
  // per run, written through one allocation when the current buffer holds them all. True when every
  // run was recorded.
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
  // A triangle list of quads, six prepared vertices each, quad q in the packed colour argb[q] (alpha in
  // bits 24-31, then red, green, blue): the bytes DrawPreparedColored writes with each quad's colour
  // given to its six vertices, without a colour per vertex to fill.
  bool DrawPreparedQuadList(const PreparedVertex* vertices, const KIV::uint32* argb, KIV::uint32 quads,
                            KIV::ITexture* texture, const ColorTransform* transform, KIV::uint32 viewportMask);

  // The two triangles of a quad over its prepared corners 0, 1, 2, 3 in one colour: what DrawQuad3D
  // writes for the corners and coordinates the corners were prepared from.
  bool DrawPreparedQuad(const PreparedVertex* corners, const KIV::GColor& colour, KIV::ITexture* texture,
                        const ColorTransform* transform);
  // Quads of four prepared corners each, one after the other, in one colour and texture: the commands
  // and bytes of one DrawPreparedQuad (without colour transform) per quad, written through one
  // allocation when the current buffer holds them all. True when every quad was recorded.
  bool DrawPreparedQuads(const PreparedVertex* corners, KIV::uint32 quads, const KIV::GColor& colour,
                         KIV::ITexture* texture);

  void BeginMaskWrite() { AppendState(kDrawBeginMaskWrite); }
  void BeginMaskUse() { AppendState(kDrawBeginMaskUse); }
  void BeginMaskErase() { AppendState(kDrawBeginMaskErase); }
  void EndMask() { AppendState(kDrawEndMask); }
  void SetPalette(const float* palette);
  void BeginRenderToTexture(KIV::ITexture* target, KIV::CCamera* camera, KIV::IDepthStencil* depthStencil);
  // Without a matching begin it is ignored (and logged).
  void EndRenderToTexture();
  void SetFieldOfView(float angle);
  void RestoreProjection() { AppendState(kDrawRestoreProjection); }

  // The gamma exponent of the list (1.0 at creation), handed to the effect's inverse-gamma parameter.
  void SetGamma(float gamma) { m_gamma = gamma; }
  float GetGamma() const { return m_gamma; }

  // Replays the list once, in order (rendering thread); the render-to-texture begins it leaves without
  // an end are ended after its last command.
  void Render(KIV::CRenderDeviceStateContext& context, KIV::CCamera* camera);
  // The technique handle of a primitive.
  KIV::uint32 SelectTechnique(const ColorTransform* transform, bool textured) const;

  int GetCommandCount() const { return m_commands.Count(); }
  const DrawCommand& GetCommand(int index) const { return m_commands[index]; }
  int GetMatrixDepth() const { return m_matrices.Count(); }
  int GetColorDepth() const { return m_colors.Count(); }
  int GetTargetDepth() const { return m_targets.Count(); }

 private:
  // The command that takes n new vertices, and the index of the first; null when none could be had.
  DrawCommand* AllocateVertices(KIV::ITexture* texture, KIV::int32 kind, KIV::uint32 n, const ColorTransform* transform,
                                KIV::uint32 viewportMask, KIV::uint32* first);
  // items triangle lists of perItem vertices each, in the texture and mask without colour transform:
  // when the current buffer holds them all, one allocation and write(i, first vertex of item i) for
  // each, which records what draw(i) for each item records (their vertices would follow each other
  // in that buffer and every list after the first join the command of the one before); else draw(i)
  // for each. True when every item was recorded.
  template <typename Write, typename Draw>
  bool DrawTogether(KIV::uint32 items, KIV::uint32 perItem, KIV::ITexture* texture, KIV::uint32 viewportMask,
                    Write write, Draw draw);
  // The six vertices of a quad over its corners from vertex first on, in one colour.
  void WriteQuad(KIV::uint32 first, const PreparedVertex* corners, KIV::uint32 argb);
  // AllocateVertices for a 3D primitive of a drawable kind; false for another kind or no positions.
  bool Allocate3D(KIV::int32 kind, const KIV::GVector3* positions, KIV::uint32 count, KIV::ITexture* texture,
                  KIV::uint32 viewportMask, KIV::uint32* first);
  // A state command of that kind at the end of the list; null (nothing recorded) when it has no room.
  DrawCommand* AppendState(KIV::int32 kind);
  KIV::uint32 VertexColor(const KIV::GColor& colour) const;
  const KIV::GMatrix& Top() const;
  void ApplyStencil(KIV::CRenderDeviceStateContext& context, KIV::int32 kind, int& depth) const;
  void SetProjection(KIV::CRenderDevice* device, KIV::CCamera* camera, float angle) const;

  KIV::CGrowableArray<KIV::GMatrix> m_matrices;
  KIV::CGrowableArray<KIV::GColor> m_colors;
  KIV::CGrowableArray<KIV::ITexture*> m_targets;
  KIV::CGrowableArray<KIV::CCamera*> m_cameras;
  VertexManager* m_vertexManager = nullptr;
  KIV::CGrowableArray<DrawCommand> m_commands;
  RenderOnTexture m_renderOnTexture;
  bool m_matrixChanged = true;
  float m_gamma = 1.0f;

  KIV::EffectWrapper* m_effect = nullptr;
  KIV::uint32 m_matrixHandle = 0;
  KIV::uint32 m_colorFactorHandle = 0;
  KIV::uint32 m_samplerHandle = 0;
  KIV::uint32 m_maskHandles[3] = {};
  KIV::uint32 m_tintHandles[2] = {};
  KIV::uint32 m_inverseGammaHandle = 0;
  KIV::uint32 m_techniques[6] = {};
  KIV::uint32 m_paletteTechnique = 0;
  KIV::uint32 m_paletteHandle = 0;
};

}  // namespace UI
