/*
 * Forwards 2D drawing calls to one of three draw lists and renders another, so that recording and
 * drawing do not touch the same list. Init builds the lists and, once per process, registers the
 * object that moves the shared indices. Recording calls look up the write index anew each time,
 * while Render uses the read index. A whole frame, from BeginFrame to EndFrame, therefore has to
 * fit between two index changes. With no list in the slot, drawing calls return false and the
 * others do nothing.
 */
#include "ui/render/MT_Renderer.h"

#include "ui/render/VertexManager.h"

#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"

namespace UI {

namespace {

// The ring indices shared by every MT_Renderer; only the synchroniser changes them.
KIV::uint32 s_writeIndex = 1;
// Stays one step behind s_writeIndex, so a list is drawn one synchronisation after it was written.
KIV::uint32 s_readIndex = 0;
// Null until an Init registers one successfully; non-null stops later Init calls from registering
// another.
MT_Renderer::Syncronizer* s_syncronizer = nullptr;

// Used as the bounding sphere's radius. The sphere is not derived from what the lists contain, so
// it has to be large enough for any view.
constexpr float kNeverCulled = 1000000.0f;

}  // namespace

MT_Renderer::Syncronizer::~Syncronizer() {
  // The thread manager that held it went away: the next Init registers a new one.
  if (s_syncronizer == this) s_syncronizer = nullptr;
}

bool MT_Renderer::Syncronizer::Synchronize() {
  // Read and write go from 0 and 1 to 1 and 2, then 2 and 0, then back to 0 and 1. Both must move
  // together, or they could meet on one list. The list left out is the one drawn last, so it rests
  // for one step before it is written again.
  s_readIndex = (s_readIndex + 1) % kRingSize;
  s_writeIndex = (s_writeIndex + 1) % kRingSize;
  return false;
}

MT_Renderer::MT_Renderer() : KIV::CObject3d("User Interface") {
  SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, kNeverCulled);
}

MT_Renderer::~MT_Renderer() { ReleaseRenderers(); }

KIV::uint32 MT_Renderer::GetWriteIndex() { return s_writeIndex; }
KIV::uint32 MT_Renderer::GetReadIndex() { return s_readIndex; }
MT_Renderer::Syncronizer* MT_Renderer::GetSyncronizer() { return s_syncronizer; }

void MT_Renderer::ReleaseRenderers() {
  // Each slot is taken by reference, so SafeRelease works on the array element and not on a copy.
  // Empty slots are skipped, which lets the destructor run without an Init.
  for (Renderer*& renderer : m_renderers) {
    if (renderer == nullptr) continue;
    renderer->DetachVertexManager();
    KIV::SafeRelease(renderer);
  }
}

bool MT_Renderer::Init(KIV::CEngine* engine, const char* name, int, int, int, VertexManager* managers) {
  // A repeated Init starts from empty slots, so the old lists are not leaked.
  ReleaseRenderers();
  bool ok = true;
  for (int i = 0; i < kRingSize; ++i) {
    m_renderers[i] = KIV::NewObject<Renderer>();
    if (m_renderers[i] == nullptr) {
      ok = false;
      // The remaining lists are still built, so a false result can leave some slots filled and
      // others null.
      continue;
    }
    // A non-null managers must point to at least kRingSize elements.
    m_renderers[i]->SetVertexManager(managers != nullptr ? &managers[i] : nullptr);
    // Init stands on the left of && so that it runs even after an earlier list has failed.
    ok = m_renderers[i]->Init(engine, name) && ok;
  }
  m_engine = engine;
  KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
  // A second synchroniser would move the indices twice per synchronisation: from read 0 and write
  // 1 straight to read 2 and write 0, so that list 1, just written, would not be drawn next.
  if (s_syncronizer == nullptr && threads != nullptr) {
    s_syncronizer = threads->CreateSync<Syncronizer>();
    // A refused synchroniser is destroyed and the pointer cleared, so that a later Init can try
    // again. The failure does not show in the result, which reports on the lists alone.
    if (s_syncronizer != nullptr && !threads->Add(s_syncronizer)) {
      KIV::ThreadSync::Destroy(s_syncronizer);
      s_syncronizer = nullptr;
    }
  }
  return ok;
}

void MT_Renderer::Render(KIV::CRenderDeviceStateContext& context, KIV::CCamera* camera, int) {
  // An empty slot draws nothing, so this may be called before Init.
  if (Renderer* renderer = m_renderers[s_readIndex]) renderer->Render(context, camera);
}

// Unlike ReleaseRenderers, this keeps the lists, so GetRenderer still returns them afterwards.
void MT_Renderer::DetachVertexManagers() {
  for (Renderer* renderer : m_renderers) {
    if (renderer != nullptr) renderer->DetachVertexManager();
  }
}

// Expands to a call on the list at the current write index, named list inside the argument. The
// arguments are not evaluated when the slot is empty. If the indices moved in mid-frame, a
// BeginFrame sent to list 1 would get its EndFrame on list 2.
#define UI_WRITE_LIST(call)                          \
  do {                                               \
    if (Renderer* list = m_renderers[s_writeIndex]) { \
      call;                                          \
    }                                                \
  } while (false)

void MT_Renderer::BeginFrame() { UI_WRITE_LIST(list->BeginFrame()); }
void MT_Renderer::EndFrame() { UI_WRITE_LIST(list->EndFrame()); }
// Pushes and pops must balance within one frame, since the next frame records into a different
// list.
void MT_Renderer::PushMatrix(const KIV::GMatrix& m) { UI_WRITE_LIST(list->PushMatrix(m)); }
void MT_Renderer::PopMatrix() { UI_WRITE_LIST(list->PopMatrix()); }
void MT_Renderer::PushColor(const KIV::GColor& c) { UI_WRITE_LIST(list->PushColor(c)); }
void MT_Renderer::PopColor() { UI_WRITE_LIST(list->PopColor()); }
void MT_Renderer::BeginMaskWrite() { UI_WRITE_LIST(list->BeginMaskWrite()); }
void MT_Renderer::BeginMaskUse() { UI_WRITE_LIST(list->BeginMaskUse()); }
void MT_Renderer::BeginMaskErase() { UI_WRITE_LIST(list->BeginMaskErase()); }
void MT_Renderer::EndMask() { UI_WRITE_LIST(list->EndMask()); }
void MT_Renderer::SetPalette(const float* palette) { UI_WRITE_LIST(list->SetPalette(palette)); }
// The matching EndRenderToTexture has to reach the same list, so both belong in one frame.
void MT_Renderer::BeginRenderToTexture(KIV::ITexture* target, KIV::CCamera* camera, KIV::IDepthStencil* depthStencil) {
  UI_WRITE_LIST(list->BeginRenderToTexture(target, camera, depthStencil));
}
void MT_Renderer::EndRenderToTexture() { UI_WRITE_LIST(list->EndRenderToTexture()); }
void MT_Renderer::SetFieldOfView(float angle) { UI_WRITE_LIST(list->SetFieldOfView(angle)); }
void MT_Renderer::RestoreProjection() { UI_WRITE_LIST(list->RestoreProjection()); }

#undef UI_WRITE_LIST

bool MT_Renderer::DrawQuad3D(const KIV::GVector3* corners, const float* uvs, const KIV::GVector3& normal,
                             const KIV::GColor& colour, KIV::ITexture* texture) {
  Renderer* list = m_renderers[s_writeIndex];
  // False means either that there is no list or that the list itself returned false;
  // GetWriteRenderer tells the two apart.
  return list != nullptr && list->DrawQuad3D(corners, uvs, normal, colour, texture);
}

bool MT_Renderer::DrawPreparedQuad(const PreparedVertex* corners, const KIV::GColor& colour, KIV::ITexture* texture) {
  Renderer* list = m_renderers[s_writeIndex];
  // The list's call takes one argument more than this one, and null is passed for it.
  return list != nullptr && list->DrawPreparedQuad(corners, colour, texture, nullptr);
}

bool MT_Renderer::DrawPreparedQuads(const PreparedVertex* corners, KIV::uint32 quads, const KIV::GColor& colour,
                                    KIV::ITexture* texture) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr && list->DrawPreparedQuads(corners, quads, colour, texture);
}

bool MT_Renderer::DrawPrimitives3D(KIV::int32 kind, const KIV::GVector3* positions, const float* uvs, KIV::uint32 count,
                                   const KIV::GColor& colour, KIV::ITexture* texture, KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr && list->DrawPrimitives3D(kind, positions, uvs, count, colour, texture, viewportMask);
}

bool MT_Renderer::DrawPrimitives3DHalfUV(KIV::int32 kind, const KIV::GVector3* positions, const KIV::uint16* st,
                                         KIV::uint32 count, const KIV::GColor& colour, KIV::ITexture* texture,
                                         KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  // The coordinates go on as 16-bit values, without conversion to float here.
  return list != nullptr && list->DrawPrimitives3DHalfUV(kind, positions, st, count, colour, texture, viewportMask);
}

bool MT_Renderer::WritesVertexBytes() const {
  const Renderer* list = m_renderers[s_writeIndex];
  const VertexManager* manager = list != nullptr ? list->GetVertexManager() : nullptr;
  // Without a list or a manager the answer is true, so that a caller does not leave out work by
  // mistake. The answer holds for the current write list only and should be asked for again each
  // frame.
  return manager == nullptr || manager->WritesBytes();
}

bool MT_Renderer::DrawRuns3DHalfUV(const KIV::GVector3* positions, const KIV::uint16* st, KIV::uint32 count,
                                   KIV::uint32 runs, const KIV::GColor* colours, KIV::ITexture* texture,
                                   KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr && list->DrawRuns3DHalfUV(positions, st, count, runs, colours, texture, viewportMask);
}

bool MT_Renderer::DrawQuad(const float* corners, const float* uvs, const KIV::GColor& colour, KIV::ITexture* texture,
                           const ColorTransform* transform) {
  Renderer* list = m_renderers[s_writeIndex];
  // The transform is handed on unchecked, null included.
  return list != nullptr && list->DrawQuad(corners, uvs, colour, texture, transform);
}

bool MT_Renderer::DrawPrimitives(KIV::int32 kind, const float* positions, const float* uvs, KIV::uint32 count,
                                 const KIV::GColor& colour, KIV::ITexture* texture, const ColorTransform* transform,
                                 KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr && list->DrawPrimitives(kind, positions, uvs, count, colour, texture, transform, viewportMask);
}

bool MT_Renderer::DrawPrimitivesColored(KIV::int32 kind, const float* positions, const float* uvs,
                                        const KIV::GColor* colours, KIV::uint32 count, KIV::ITexture* texture,
                                        const ColorTransform* transform, KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr &&
         list->DrawPrimitivesColored(kind, positions, uvs, colours, count, texture, transform, viewportMask);
}

bool MT_Renderer::DrawPreparedColored(KIV::int32 kind, const PreparedVertex* vertices, const KIV::GColor* colours,
                                      KIV::uint32 count, KIV::ITexture* texture, const ColorTransform* transform,
                                      KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  return list != nullptr && list->DrawPreparedColored(kind, vertices, colours, count, texture, transform, viewportMask);
}

bool MT_Renderer::DrawPreparedQuadList(const PreparedVertex* vertices, const KIV::uint32* argb, KIV::uint32 quads,
                                       KIV::ITexture* texture, const ColorTransform* transform,
                                       KIV::uint32 viewportMask) {
  Renderer* list = m_renderers[s_writeIndex];
  // As in the other drawing calls, the pointers are passed straight to the list without a check
  // here.
  return list != nullptr && list->DrawPreparedQuadList(vertices, argb, quads, texture, transform, viewportMask);
}

}  // namespace UI
