/*
 * Records a list's drawing as commands that Render later replays in order. A primitive passes
 * through AllocateVertices, which takes a vertex range from the attached VertexManager and either
 * extends the last command or appends a new one; the draw method then writes its vertices at the
 * returned index. Masks, palettes, render targets and projection changes go through AppendState
 * instead and take no vertices. The matrix stack is baked into commands and the colour stack into
 * vertex colours at recording time, so later pushes and pops do not alter what is already
 * recorded. Until a vertex manager is set, primitives are refused.
 */
#include "ui/render/Renderer.h"

#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "ui/render/VertexManager.h"

namespace UI {

namespace {

// The log is a function-local static, built at the first call, so it does not depend on the
// initialisation order of other statics.
const KIV::LogContext& RendererLog() {
  static const KIV::LogContext log("/UI/RENDERER");
  return log;
}

// The line for a command of that kind left out of the named list for want of room.
void LogDropped(KIV::int32 kind, const char* list) {
  RendererLog().Error("command %d dropped from \"%s\": no room for it", kind, list);
}

}  // namespace

Renderer::Renderer() : KIV::CObject3d("") {}

// The vertex manager is only pointed to, not owned, so it is merely forgotten here. Commands still
// in the list give back their texture references, and the target stack gives back the separate
// references it holds for begins that had no end.
Renderer::~Renderer() {
  DetachVertexManager();
  ClearCommands();
  for (KIV::ITexture* target : m_targets) target->Release();
  m_targets.Free();
  KIV::SafeRelease(m_effect);
}

// May be called again on a live list: the old commands go and the old effect reference is released
// before the new one is taken. Without an engine, or with an engine that has no device, the
// default device is used. The vertex manager is not touched and has to be set separately.
bool Renderer::Init(KIV::CEngine* engine, const char* name) {
  SetName(name != nullptr ? name : "");
  ClearCommands();
  m_renderOnTexture.SetEngine(engine);
  SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 1000000.0f);  // never culled
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  KIV::SafeRelease(m_effect);
  m_effect = device->GetDefault2dFx();
  // The list keeps its own reference to the effect, which the destructor or the next Init
  // releases.
  if (m_effect != nullptr) m_effect->AddRef();
  device->GetDefault2dFxDefaultHandle(&m_matrixHandle, &m_colorFactorHandle, &m_samplerHandle);
  device->GetDefault2dFxMaskHandle(&m_maskHandles[0], &m_maskHandles[1], &m_maskHandles[2]);
  device->GetDefault2dFxTintHandle(&m_tintHandles[0], &m_tintHandles[1]);
  m_inverseGammaHandle = device->GetDefault2dFxInverseGammaHandle();
  for (int i = 0; i < 6; ++i) m_techniques[i] = device->GetDefault2dFxDefaultTechniqueHandle(i);
  // Palette technique and parameter are looked up by name in the effect itself; both handles are 0
  // when there is no effect.
  m_paletteTechnique = m_effect != nullptr ? m_effect->GetTechniqueHandle("Technique_PaletteColor") : 0;
  m_paletteHandle = m_effect != nullptr ? m_effect->GetParameterHandle("g_aPaletteColor") : 0;
  return true;
}

// The texture is the one thing a command holds a reference to. Vertex buffer, camera, depth
// stencil and palette are plain pointers, so they have to stay alive for as long as the commands
// may be replayed.
void Renderer::ClearCommands() {
  for (DrawCommand& command : m_commands) KIV::SafeRelease(command.texture);
  m_commands.Clear();
}

// Drops the previous recording and starts the matrix stack with one identity entry. The changed
// flag is raised so that the first primitive opens its own command. The colour and target stacks
// are left as they are.
void Renderer::BeginFrame() {
  ClearCommands();
  m_matrices.Clear();
  m_matrices.PushBack(KIV::GMatrix::IDENTITY);
  m_matrixChanged = true;
}

// The commands stay in the list for the replay; only the matrix stack is emptied, after which Top
// answers identity.
void Renderer::EndFrame() { m_matrices.Clear(); }

// The reference may point into the matrix stack, so it holds only until the next push, pop or
// clear.
const KIV::GMatrix& Renderer::Top() const {
  return m_matrices.IsEmpty() ? KIV::GMatrix::IDENTITY : m_matrices.Back();
}

// Entries are stored already composed: with A on top, pushing B stores B x A, and popping brings
// back A without any inverse. The product is built in a local first because Top refers into the
// array that PushBack may move.
void Renderer::PushMatrix(const KIV::GMatrix& m) {
  KIV::GMatrix product;
  m.Multiply(product, Top());
  m_matrices.PushBack(product);
  m_matrixChanged = true;
}

// The flag is raised even if the pop restores the matrix of the last command: matrices are not
// compared, so a push and pop between two primitives splits them into two commands.
void Renderer::PopMatrix() {
  if (m_matrices.IsEmpty()) {
    RendererLog().Error("PopMatrix on an empty matrix stack of \"%s\"", GetName());
    return;
  }
  m_matrices.PopBack();
  m_matrixChanged = true;
}

// Like matrices, colours are stored already combined, so the top entry alone carries the effect of
// the whole stack. The first colour is stored unchanged. With the (a x b) >> 8 rule, a channel of
// 200 pushed over 128 becomes 25600 >> 8 = 100.
void Renderer::PushColor(const KIV::GColor& c) {
  m_colors.PushBack(m_colors.IsEmpty() ? c : KIV::GColor::Modulate(c, m_colors.Back()));
}

void Renderer::PopColor() {
  if (m_colors.IsEmpty()) {
    RendererLog().Error("PopColor on an empty colour stack of \"%s\"", GetName());
    return;
  }
  m_colors.PopBack();
}

// An empty stack has to bypass the modulation rather than count as white: 255 x 255 >> 8 is 254,
// so modulating by white would darken full channels by one.
KIV::uint32 Renderer::VertexColor(const KIV::GColor& colour) const {
  return (m_colors.IsEmpty() ? colour : KIV::GColor::Modulate(colour, m_colors.Back())).ToArgb();
}

namespace {
// Exact comparison is enough, since a mismatch costs no more than an extra command. A NaN
// component never equals itself and so prevents joining.
bool SameVector(const KIV::GVector4& a, const KIV::GVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Whether a primitive with this colour transform (null: none) is drawn as the command's are.
bool SameColorTransform(const DrawCommand& command, const ColorTransform* transform) {
  // With either side lacking a transform, the two match only if both lack one. The stored colours
  // and tint of a command without a transform are defaults and must not be compared.
  if (!command.hasColorTransform || transform == nullptr) return !command.hasColorTransform && transform == nullptr;
  const ColorTransform& kept = command.colorTransform;
  return kept.kind == transform->kind && kept.colors[0] == transform->colors[0] && kept.colors[1] == transform->colors[1] &&
         kept.colors[2] == transform->colors[2] && SameVector(kept.tint[0], transform->tint[0]) &&
         SameVector(kept.tint[1], transform->tint[1]);
}
}  // namespace

// Common entry of the primitive draws. A null result means that nothing was recorded, and the
// caller must not write vertices. On success the caller has to fill n vertices from *first on. The
// returned pointer leads into the command list and is good only until the next command is
// appended.
DrawCommand* Renderer::AllocateVertices(KIV::ITexture* texture, KIV::int32 kind, KIV::uint32 n,
                                        const ColorTransform* transform, KIV::uint32 viewportMask, KIV::uint32* first) {
  KIV::IVertexBuffer* buffer = nullptr;
  KIV::uint32 start = VertexManager::kNoIndex;
  // A missing manager or a count of zero is refused before Allocate is called, so neither uses up
  // vertices nor leaves an empty command.
  if (m_vertexManager == nullptr || n == 0 || !m_vertexManager->Allocate(n, &buffer, &start)) return nullptr;
  // Only triangle lists join, because strips placed end to end would be connected by extra
  // primitives. A state command in between has another kind and therefore ends the batch by
  // itself. Joining also relies on the new range directly following the last command's range in
  // the same buffer, since a command describes a single run. Masks are compared whole, so 255 and
  // 3 do not join although both have bits 0 and 1 set.
  const bool merge = !m_matrixChanged && !m_commands.IsEmpty() && m_commands.Back().kind == kind &&
                     kind == kDrawTriangleList && m_commands.Back().texture == texture &&
                     m_commands.Back().vertexBuffer == buffer && m_commands.Back().viewportMask == viewportMask &&
                     SameColorTransform(m_commands.Back(), transform);
  if (!merge) {
    // The command starts as a copy of a blank one in the list itself and is filled in place. The
    // colour transform is copied out first: the list's block may move as it grows.
    static const DrawCommand kBlank;
    // The texture reference is taken after the push has succeeded, so a full list leaves no
    // reference behind. A primitive that joins an existing command takes none, as that command
    // already holds the texture.
    const auto append = [&]() -> DrawCommand* {
      if (!m_commands.PushBack(kBlank)) return nullptr;
      DrawCommand& command = m_commands.Back();
      command.kind = kind;
      command.vertexBuffer = buffer;
      command.transform = Top();
      command.texture = texture;
      if (texture != nullptr) texture->AddRef();
      command.firstVertex = start;
      command.viewportMask = viewportMask;
      return &command;
    };
    if (transform != nullptr) {
      const ColorTransform copied = *transform;
      DrawCommand* command = append();
      if (command == nullptr) return nullptr;
      command->colorTransform = copied;
      command->hasColorTransform = true;
    } else if (append() == nullptr) {
      return nullptr;
    }
  }
  // A new command starts with vertexCount 0, so one formula serves both cases. A command at
  // firstVertex 100 with 6 vertices that is joined by 6 more gives *first = 106 and a count of 12;
  // a fresh one at 100 gives *first = 100.
  DrawCommand& last = m_commands.Back();
  *first = last.firstVertex + last.vertexCount;
  last.vertexCount += n;
  // Lowered only once a primitive is recorded. After a failed allocation the flag stays up, so the
  // next primitive still gets a command with the current matrix.
  m_matrixChanged = false;
  return &last;
}

namespace {
// write(argbOf) with argbOf(i) the colour of element i (a vertex, or a run of them): plainArgbOf(i) on an
// empty colour stack, else colourOf(i) modulated by the stack's top (the stack stays as it is over the
// draw).
template <typename ColourOf, typename PlainArgbOf, typename Write>
[[gnu::always_inline]] inline void WithStackColours(ColourOf colourOf, PlainArgbOf plainArgbOf, const KIV::GColor* tint,
                                                    Write write) {
  // The choice is made once, outside the vertex loop, and write is instantiated for each of the
  // two colour sources; it must therefore accept any callable. Without a tint, packed colours pass
  // through unchanged.
  if (tint == nullptr) {
    write(plainArgbOf);
  } else {
    // The top is copied so that the per-vertex lambda holds a value instead of reading through a
    // pointer into the colour stack.
    const KIV::GColor top = *tint;
    write([colourOf, top](KIV::uint32 i) { return KIV::GColor::Modulate(colourOf(i), top).ToArgb(); });
  }
}

// The same for one colour per vertex.
template <typename Write>
[[gnu::always_inline]] inline void WithVertexColours(const KIV::GColor* colours, const KIV::GColor* tint, Write write) {
  WithStackColours([colours](KIV::uint32 i) { return colours[i]; },
                   [colours](KIV::uint32 i) { return colours[i].ToArgb(); }, tint, write);
}

constexpr KIV::uint32 kQuadListVertices = 6;
}  // namespace

// The range test on kind keeps state commands, numbered from 4 up, from being recorded with
// vertices. Arguments are checked before the allocation, so a refused call uses no vertices.
bool Renderer::DrawPrimitivesColored(KIV::int32 kind, const float* positions, const float* uvs,
                                     const KIV::GColor* colours, KIV::uint32 count, KIV::ITexture* texture,
                                     const ColorTransform* transform, KIV::uint32 viewportMask) {
  if (kind < kDrawTriangleList || kind > kDrawLineStrip || positions == nullptr || colours == nullptr) return false;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kind, count, transform, viewportMask, &first) == nullptr) return false;
  WithVertexColours(colours, m_colors.IsEmpty() ? nullptr : &m_colors.Back(), [&](auto argbOf) {
    m_vertexManager->WriteVertices2d(first, count, positions, uvs, argbOf);
  });
  return true;
}

// Differs from DrawPrimitivesColored only in the writer: positions and coordinates are already in
// vertex layout, and just the colour is added.
bool Renderer::DrawPreparedColored(KIV::int32 kind, const PreparedVertex* vertices, const KIV::GColor* colours,
                                   KIV::uint32 count, KIV::ITexture* texture, const ColorTransform* transform,
                                   KIV::uint32 viewportMask) {
  if (kind < kDrawTriangleList || kind > kDrawLineStrip || vertices == nullptr || colours == nullptr) return false;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kind, count, transform, viewportMask, &first) == nullptr) return false;
  WithVertexColours(colours, m_colors.IsEmpty() ? nullptr : &m_colors.Back(), [&](auto argbOf) {
    m_vertexManager->WritePreparedVertices(first, count, vertices, argbOf);
  });
  return true;
}

bool Renderer::DrawPreparedQuadList(const PreparedVertex* vertices, const KIV::uint32* argb, KIV::uint32 quads,
                                    KIV::ITexture* texture, const ColorTransform* transform,
                                    KIV::uint32 viewportMask) {
  // The limit keeps quads x 6 within 32 bits: 715827882 quads give 4294967292 vertices, while one
  // more would wrap round to 2 and allocate far too little.
  if (vertices == nullptr || argb == nullptr || quads > 0xFFFFFFFFu / kQuadListVertices) return false;
  const KIV::uint32 count = quads * kQuadListVertices;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kDrawTriangleList, count, transform, viewportMask, &first) == nullptr) return false;
  // Here the index counts quads, not vertices: WritePreparedRuns takes runs of six and asks for
  // one colour per run, so the stack modulation is done once per quad.
  WithStackColours([argb](KIV::uint32 q) { return KIV::GColor::FromArgb(argb[q]); }, [argb](KIV::uint32 q) { return argb[q]; },
                   m_colors.IsEmpty() ? nullptr : &m_colors.Back(), [&](auto argbOfQuad) {
                     m_vertexManager->WritePreparedRuns(first, count, vertices, kQuadListVertices, argbOfQuad);
                   });
  return true;
}

bool Renderer::DrawPrimitives(KIV::int32 kind, const float* positions, const float* uvs, KIV::uint32 count,
                              const KIV::GColor& colour, KIV::ITexture* texture, const ColorTransform* transform,
                              KIV::uint32 viewportMask) {
  if (kind < kDrawTriangleList || kind > kDrawLineStrip || positions == nullptr) return false;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kind, count, transform, viewportMask, &first) == nullptr) return false;
  // One colour serves all vertices, so it is modulated and packed once and the lambda ignores its
  // index.
  const KIV::uint32 argb = VertexColor(colour);
  m_vertexManager->WriteVertices2d(first, count, positions, uvs, [argb](KIV::uint32) { return argb; });
  return true;
}

// Shared front half of the 3D draws. These carry no colour transform, so they can join only a
// command that has none either.
bool Renderer::Allocate3D(KIV::int32 kind, const KIV::GVector3* positions, KIV::uint32 count, KIV::ITexture* texture,
                          KIV::uint32 viewportMask, KIV::uint32* first) {
  if (kind < kDrawTriangleList || kind > kDrawLineStrip || positions == nullptr) return false;
  return AllocateVertices(texture, kind, count, nullptr, viewportMask, first) != nullptr;
}

bool Renderer::DrawPrimitives3D(KIV::int32 kind, const KIV::GVector3* positions, const float* uvs, KIV::uint32 count,
                                const KIV::GColor& colour, KIV::ITexture* texture, KIV::uint32 viewportMask) {
  KIV::uint32 first = 0;
  if (!Allocate3D(kind, positions, count, texture, viewportMask, &first)) return false;
  m_vertexManager->WriteVertices3d(first, count, positions, uvs, VertexColor(colour));
  return true;
}

bool Renderer::DrawPrimitives3DHalfUV(KIV::int32 kind, const KIV::GVector3* positions, const KIV::uint16* st,
                                      KIV::uint32 count, const KIV::GColor& colour, KIV::ITexture* texture,
                                      KIV::uint32 viewportMask) {
  KIV::uint32 first = 0;
  if (!Allocate3D(kind, positions, count, texture, viewportMask, &first)) return false;
  m_vertexManager->WriteVertices3dHalfUV(first, count, positions, st, VertexColor(colour));
  return true;
}

// The product is formed in 64 bits so that a large request cannot wrap and appear to fit.
// FitsCurrent is asked first because one allocation cannot be spread over two buffers; when the
// items do not fit together, they are drawn singly and each finds its own room. Zero items reach
// the loop below and answer true with nothing recorded.
template <typename Write, typename Draw>
bool Renderer::DrawTogether(KIV::uint32 items, KIV::uint32 perItem, KIV::ITexture* texture, KIV::uint32 viewportMask,
                            Write write, Draw draw) {
  const KIV::uint64 total = static_cast<KIV::uint64>(items) * perItem;
  KIV::uint32 first = 0;
  if (total > 0 && m_vertexManager != nullptr && m_vertexManager->FitsCurrent(total)) {
    // Only a command the list has no room for fails here: the vertices are taken and nothing is
    // recorded, as one draw each (every one failing the same way) would leave it.
    if (AllocateVertices(texture, kDrawTriangleList, static_cast<KIV::uint32>(total), nullptr, viewportMask, &first) ==
        nullptr) {
      return false;
    }
    // Item i starts i x perItem vertices after the first: with quads of 6, item 3 begins at first
    // + 18.
    for (KIV::uint32 i = 0; i < items; ++i) write(i, first + i * perItem);
    return true;
  }
  bool all = true;
  // draw(i) stands before && so that it runs even after an earlier item has failed; the other way
  // round, the first failure would skip all the remaining items.
  for (KIV::uint32 i = 0; i < items; ++i) all = draw(i) && all;
  return all;
}

bool Renderer::DrawRuns3DHalfUV(const KIV::GVector3* positions, const KIV::uint16* st, KIV::uint32 count,
                                KIV::uint32 runs, const KIV::GColor* colours, KIV::ITexture* texture,
                                KIV::uint32 viewportMask) {
  if (positions == nullptr || colours == nullptr) return false;
  // The index is widened before the multiplication so that r x count does not wrap at 32 bits
  // where size_t is wider.
  const auto run = [positions, count](KIV::uint32 r) { return positions + static_cast<size_t>(r) * count; };
  return DrawTogether(
      runs, count, texture, viewportMask,
      [&](KIV::uint32 r, KIV::uint32 first) {
        m_vertexManager->WriteVertices3dHalfUV(first, count, run(r), st, VertexColor(colours[r]));
      },
      [&](KIV::uint32 r) {
        return DrawPrimitives3DHalfUV(kDrawTriangleList, run(r), st, count, colours[r], texture, viewportMask);
      });
}

namespace {
// The two triangles of a quad over its corners 0, 1, 2, 3.
constexpr int kQuadOrder[6] = {0, 1, 2, 1, 3, 2};
}  // namespace

// Corners are in strip order, not round the outline: 0 and 3 are opposite, and the triangles 0, 1,
// 2 and 1, 3, 2 share the edge between 1 and 2 with the same winding. Corners passed in outline
// order would give a wrong shape. The range from first must already be allocated, with room for
// six vertices.
void Renderer::WriteQuad(KIV::uint32 first, const PreparedVertex* corners, KIV::uint32 argb) {
  PreparedVertex vertices[6];
  for (int i = 0; i < 6; ++i) vertices[i] = corners[kQuadOrder[i]];
  m_vertexManager->WritePreparedVertices(first, 6, vertices, [argb](KIV::uint32) { return argb; });
}

bool Renderer::DrawPreparedQuad(const PreparedVertex* corners, const KIV::GColor& colour, KIV::ITexture* texture,
                                const ColorTransform* transform) {
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kDrawTriangleList, 6, transform, 255, &first) == nullptr) return false;
  // The command is recorded whether or not the manager stores bytes; only the copying is skipped,
  // and the answer is still true.
  if (m_vertexManager->WritesBytes()) WriteQuad(first, corners, VertexColor(colour));
  return true;
}

// The colour is packed once for the joint path. The single path packs it again in each
// DrawPreparedQuad with the same result, because the colour stack does not change during the call.
// Each quad advances by 4 corners in the input and 6 vertices in the output.
bool Renderer::DrawPreparedQuads(const PreparedVertex* corners, KIV::uint32 quads, const KIV::GColor& colour,
                                 KIV::ITexture* texture) {
  if (corners == nullptr) return false;
  const KIV::uint32 argb = VertexColor(colour);
  return DrawTogether(
      quads, 6, texture, 255, [&](KIV::uint32 q, KIV::uint32 first) { WriteQuad(first, corners + 4 * q, argb); },
      [&](KIV::uint32 q) { return DrawPreparedQuad(corners + 4 * q, colour, texture, nullptr); });
}

// A quad's corners are encoded once each, though two of them stand in both triangles.
bool Renderer::DrawQuad3D(const KIV::GVector3* corners, const float* uvs, const KIV::GVector3&,
                          const KIV::GColor& colour, KIV::ITexture* texture) {
  if (corners == nullptr || uvs == nullptr) return false;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kDrawTriangleList, 6, nullptr, 255, &first) == nullptr) return false;
  // The corners are encoded only into vertex bytes: none to encode when none are stored.
  if (!m_vertexManager->WritesBytes()) return true;
  // Each corner takes two floats from uvs. Encoding the four corners first and letting WriteQuad
  // duplicate two of them means four conversions instead of six.
  PreparedVertex prepared[4];
  for (int c = 0; c < 4; ++c) prepared[c] = PrepareVertex(corners[c].x, corners[c].y, corners[c].z, uvs + 2 * c);
  WriteQuad(first, prepared, VertexColor(colour));
  return true;
}

// The flat counterpart of DrawQuad3D: corners holds two floats per corner, in the same 0, 1, 2, 3
// order, and a colour transform may be given.
bool Renderer::DrawQuad(const float* corners, const float* uvs, const KIV::GColor& colour, KIV::ITexture* texture,
                        const ColorTransform* transform) {
  if (corners == nullptr || uvs == nullptr) return false;
  KIV::uint32 first = 0;
  if (AllocateVertices(texture, kDrawTriangleList, 6, transform, 255, &first) == nullptr) return false;
  if (!m_vertexManager->WritesBytes()) return true;
  PreparedVertex prepared[4];
  for (int c = 0; c < 4; ++c) prepared[c] = PrepareVertex2d(corners + 2 * c, uvs + 2 * c);
  WriteQuad(first, prepared, VertexColor(colour));
  return true;
}

// State commands are never merged, so each call adds one entry, with both viewport bits set. The
// matrix flag is left alone: the changed kind at the end of the list already keeps the next
// primitive from joining an earlier batch. A failure is logged here, so callers need not log it
// again. The pointer holds until the next append.
DrawCommand* Renderer::AppendState(KIV::int32 kind) {
  DrawCommand command;
  command.kind = kind;
  command.transform = Top();
  command.viewportMask = 3;
  if (!m_commands.PushBack(command)) {
    LogDropped(kind, GetName());
    return nullptr;
  }
  return &m_commands.Back();
}

// Only the pointer is recorded, so changes made to the floats before the replay show up in it, and
// the array must outlive the recorded command.
void Renderer::SetPalette(const float* palette) {
  if (DrawCommand* command = AppendState(kDrawSetPalette)) command->palette = palette;
}

// The command and both stack entries are recorded, or none of them: an end pops what its begin pushed.
void Renderer::BeginRenderToTexture(KIV::ITexture* target, KIV::CCamera* camera, KIV::IDepthStencil* depthStencil) {
  // The target and camera stacks must stay equally deep, since the end pops both. If the camera
  // push fails after the target push succeeded, cutting the targets back to this depth removes the
  // lone entry.
  const int depth = m_targets.Count();
  if (!m_targets.PushBack(target) || !m_cameras.PushBack(camera)) {
    m_targets.Resize(depth);
    LogDropped(kDrawBeginRenderToTexture, GetName());
    return;
  }
  DrawCommand* command = AppendState(kDrawBeginRenderToTexture);
  if (command == nullptr) {
    m_targets.PopBack();
    m_cameras.PopBack();
    return;
  }
  command->texture = target;
  command->camera = camera;
  command->depthStencil = depthStencil;
  // References are taken last, when nothing can fail any more, which is why the early returns
  // above have none to give back. Two are needed because the command and the stack entry let go at
  // different times.
  if (target != nullptr) {
    target->AddRef();  // the command's reference
    target->AddRef();  // the stack's
  }
}

void Renderer::EndRenderToTexture() {
  if (m_targets.IsEmpty()) {
    RendererLog().Error("EndRenderToTexture without a matching begin in \"%s\"", GetName());
    return;
  }
  KIV::ITexture* target = m_targets.Back();
  KIV::CCamera* camera = m_cameras.Back();
  m_targets.PopBack();
  m_cameras.PopBack();
  // Both entries are popped before the append, so the stacks step back to the enclosing begin even
  // when the end command finds no room.
  DrawCommand* command = AppendState(kDrawEndRenderToTexture);
  if (command == nullptr) {
    KIV::SafeRelease(target);  // the stack's reference has no command to move to
    return;
  }
  command->texture = target;  // the stack's reference moves to the command
  command->camera = camera;
}

void Renderer::SetFieldOfView(float angle) {
  DrawCommand* command = AppendState(kDrawSetFieldOfView);
  if (command == nullptr) return;
  command->transform = KIV::GMatrix::IDENTITY;
  command->transform.m[3][0] = angle;
}

}  // namespace UI
