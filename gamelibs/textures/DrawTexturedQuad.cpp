/*
 * Draws textured rectangles straight onto the current render target, and lists of 3D objects with
 * blending. A rectangle may first have its texture coordinates remapped to the viewport; then
 * states are set, three transforms are swapped for identity, a four-vertex strip is drawn and the
 * transforms are put back. State changes go through a state context: one opened here is also
 * closed here, while a caller's is left open for the caller to close.
 */
#include "gamelibs/textures/DrawTexturedQuad.h"

#include <memory>

#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

void DrawTexturedQuad(KIV::CRenderDevice* device, KIV::ITexture* texture, float x0, float y0, float x1, float y1,
                      float s0, float t0, float s1, float t1, KIV::uint32 colour, int sampler, bool viewportRelative,
                      KIV::CRenderDeviceStateContext* states) {
  if (device == nullptr) return;
  if (viewportRelative) {
    int viewport[4];
    device->GetViewport(viewport);
    const KIV::ITexture* target = device->GetRenderTarget(0);
    const float W = target != nullptr ? static_cast<float>(target->GetWidth()) : 0.0f;
    const float H = target != nullptr ? static_cast<float>(target->GetHeight()) : 0.0f;
    // A missing or zero-sized target leaves the coordinates as given, which also avoids a division
    // by zero. With a viewport of {320, 0, 320, 480} on a 640 by 480 target, a is 0.5 and c is 1,
    // so s from 0 to 1 becomes 0.5 to 1.
    if (W > 0.0f && H > 0.0f) {
      const float a = viewport[0] / W, b = viewport[1] / H;
      const float c = (viewport[0] + viewport[2]) / W, d = (viewport[1] + viewport[3]) / H;
      s0 = a + (c - a) * s0;
      s1 = a + (c - a) * s1;
      t0 = b + (d - b) * t0;
      t1 = b + (d - b) * t1;
    }
  }
  std::unique_ptr<KIV::CRenderDeviceStateContext> own;
  if (states == nullptr) {
    own = std::make_unique<KIV::CRenderDeviceStateContext>(device, true);
    states = own.get();
    states->SetRenderState(KIV::eRenderStatePixelTest, 20, 0);
  }
  states->SetTexture(KIV::eRenderStateMisc, KIV::kMiscTexture, texture);
  states->SetRenderState(KIV::eRenderStateMisc, 43, 0);
  states->SetRenderState(KIV::eRenderStatePixelTest, 1, 0);
  float saved[3][16];
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The vertices below are already in clip space, so any transform left by earlier drawing would
  // move them. The old matrices are kept to be restored after the draw.
  for (int i = 0; i < 3; ++i) {
    device->GetTransform(i, saved[i]);
    device->SetTransform(i, kIdentity);
  }
  // Maps 0 to 1 onto -1 to 1 and flips y: (0, 0) becomes (-1, 1), the top left corner, and (1, 1)
  // becomes (1, -1).
  const float X0 = 2 * x0 - 1, Y0 = 1 - 2 * y0, X1 = 2 * x1 - 1, Y1 = 1 - 2 * y1;
  const KIV::CRenderDevice::Vertex2d vertices[4] = {
      {X0, Y0, s0, t0, 0xFFFFFFFFu}, {X1, Y0, s1, t0, 0xFFFFFFFFu}, {X0, Y1, s0, t1, 0xFFFFFFFFu}, {X1, Y1, s1, t1, 0xFFFFFFFFu}};
  device->DrawIndexedPrimitiveUP(3, vertices, 4, 2, colour, sampler);
  for (int i = 0; i < 3; ++i) device->SetTransform(i, saved[i]);
  if (own != nullptr) own->Close();
}

void DrawTextureRect(KIV::CRenderDevice* device, KIV::ITexture* texture, float srcLeft, float srcTop, float srcRight,
                     float srcBottom, float dstLeft, float dstTop, float dstRight, float dstBottom, KIV::uint32 colour,
                     int sampler, bool viewportRelative, KIV::CRenderDeviceStateContext* states) {
  DrawTexturedQuad(device, texture, dstLeft, dstTop, dstRight, dstBottom, srcLeft, srcTop, srcRight, srcBottom, colour,
                   sampler, viewportRelative, states);
}

void RenderObjectList(KIV::CRenderDevice* device, int, const KIV::TManager<KIV::CObject3d>& objects) {
  if (device == nullptr || objects.GetSize() == 0) return;
  KIV::CRenderDeviceStateContext list(device, true);
  // Blending on: source alpha over the target, all four channels written.
  static constexpr int kBlendStates[][2] = {{33, 1}, {36, 3}, {34, 0}, {35, 0}, {37, 1}, {40, 4}, {38, 1}, {39, 1}};
  for (const auto& state : kBlendStates) list.SetRenderState(KIV::eRenderStateBlend, state[0], static_cast<KIV::uint32>(state[1]));
  list.SetRenderState(KIV::eRenderStateMisc, 43, 0xF);
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr) continue;
    // Each object has its own context inside the list's, closed before the next object starts, so
    // the blend states set above stay in force for the whole list.
    KIV::CRenderDeviceStateContext own(device, true);
    float world[16];
    object->ComputeWorldMatrix(world);
    device->SetTransform(0, world);
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      // Three vertices make one triangle: 36 vertices give 12, and a remainder is dropped by the
      // integer division.
      device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, mesh->GetVertexCount(), 0,
                                   mesh->GetVertexCount() / 3);
    }
    own.Close();
  }
  list.Close();
}
