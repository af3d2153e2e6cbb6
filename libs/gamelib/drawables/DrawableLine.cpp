/*
 * Draws alpha-blended geometry from a vertex buffer, either a plain triangle list or a textured
 * strip made from a sampled spline. Both Render methods start with PrepareDraw, which makes the
 * vertex declaration when there is none and sets the common states, and both unbind buffer and
 * declaration at the end. The ribbon keeps its centre index, point count and flag bytes in
 * m_auiValues. Build sets the point count and the visible flag that SetCentre relies on, so it
 * comes first.
 */
#include "gamelib/drawables/DrawableLine.h"

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/splines/SampledSpline.h"

namespace KIV {

namespace {
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int kBlendSourceAlpha = 4;
constexpr int kBlendInverseSourceAlpha = 5;
constexpr int kSamplerLinearClamp = 1;
}  // namespace

CZL_DrawableLine::CZL_DrawableLine() : CZL_DrawableLine("DrawLine", "Dynamic") {}

CZL_DrawableLine::CZL_DrawableLine(const char* name, const char* technique) : CObject3d(name), m_pTechnique(technique) {}

CZL_DrawableLine::~CZL_DrawableLine() {
  SafeRelease(m_pVertexBuffer);
  SafeRelease(m_pDeclaration);
}

// A flag takes up one byte, so the mask clears that byte and leaves its neighbours alone. For
// which = 1 the mask is 0xFF00 and switching on writes 0x100.
void CZL_DrawableLine::SetFlagByte(int which, bool on) {
  const uint32 mask = 0xFFu << (8 * which);
  m_auiValues[2] = (m_auiValues[2] & ~mask) | (on ? (1u << (8 * which)) : 0u);
}

void CZL_DrawableLine::SetVertexBuffer(IVertexBuffer* buffer) {
  // The new reference is taken before the old one is dropped, so setting the buffer already held
  // cannot destroy it in between.
  if (buffer != nullptr) buffer->AddRef();
  SafeRelease(m_pVertexBuffer);
  SafeRelease(m_pDeclaration);
  m_pVertexBuffer = buffer;
}

bool CZL_DrawableLine::PrepareDraw(CRenderDevice* device) {
  if (device == nullptr || m_pVertexBuffer == nullptr) return false;
  if (m_pDeclaration == nullptr) m_pDeclaration = device->CreateVertexDeclaration(&m_pVertexBuffer, 1, nullptr, nullptr);
  if (m_pDeclaration == nullptr) return false;
  device->SetRenderState(0, kStateBlend, 1);
  device->SetRenderState(0, kStateSourceBlend, kBlendSourceAlpha);
  device->SetRenderState(0, kStateDestinationBlend, kBlendInverseSourceAlpha);
  device->SetTransform(0, kIdentity);
  device->SetInstanceBuffer(nullptr, 0, 0, 0);
  device->SetVertexDeclaration(m_pDeclaration);
  device->SetVertexBuffer(0, m_pVertexBuffer);
  return true;
}

void CZL_DrawableLine::Render(CRenderDevice* device) {
  if (!IsVisible() || !PrepareDraw(device)) return;
  device->SetSamplerState(0, nullptr, 0);
  device->SetRenderState(0, kStateOverlay, 0);
  // The division drops a remainder: 7 elements give 2 triangles.
  const uint32 triangles = m_pVertexBuffer->GetNumElements() / 3;
  if (triangles > 0) device->DrawPrimitive(CRenderDevice::kPrimitiveTriangleList, 0, triangles);
  device->SetVertexBuffer(0, nullptr);
  device->SetVertexDeclaration(nullptr);
}

// ---- the spline ribbon ----------------------------------------------------------------------------

CZL_DrawableSpline::CZL_DrawableSpline() : CZL_DrawableLine("DrawSpline", "OverlayDynamic") {}

CZL_DrawableSpline::~CZL_DrawableSpline() { SafeRelease(m_pTexture); }

bool CZL_DrawableSpline::CreateVertexBuffer(IGraphicResourceSource* source, uint32 count) {
  SetLocalMatrix(kIdentity);
  SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, kNeverCulledRadius);
  // The two extra vertices leave room for the pair that closes a loop: 100 samples ask for 200 and
  // get 202.
  IVertexBuffer* buffer =
      source != nullptr ? source->CreateVertexBuffer(0, count + 2, VertexLayout::PositionTexColour()) : nullptr;
  SetVertexBuffer(buffer);
  // SetVertexBuffer holds its own reference, so the one from creation is given back here.
  if (buffer != nullptr) buffer->Release();
  return buffer != nullptr;
}

bool CZL_DrawableSpline::Build(IGraphicResourceSource* source, const CZL_SampledSpline& spline, uint32 colour,
                               float width, float height, const char* texturePath) {
  m_SplineId = spline.Id;
  if (source != nullptr && texturePath != nullptr && texturePath[0] != '\0') {
    SafeRelease(m_pTexture);
    m_pTexture = source->LoadTexture(texturePath, "DrivePath");
  }
  m_uiTint = colour;
  const int samples = spline.SampleCount > 0 ? spline.SampleCount : 0;
  if (!CreateVertexBuffer(source, 2u * static_cast<uint32>(samples))) return false;
  auto* bytes = static_cast<uint8*>(m_pVertexBuffer->LockData(2));
  if (bytes == nullptr) return false;
  const VertexLayout layout(m_pVertexBuffer);
  const float half = width * 0.5f;
  static const float kUp[3] = {0, 1, 0};
  int written = 0;
  // Writes the two edge vertices of one spline point. With width 4, Point.x 10 and Side.x 1 they
  // land at x 12 and 8. Every pair has to keep the same order of sides, or the strip would twist.
  auto writePair = [&](const CZL_SplineInfo& s) {
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? 1.0f : -1.0f;
      const float p[3] = {s.Point.x + sign * half * s.Side.x, s.Point.y + sign * half * s.Side.y + height,
                          s.Point.z + sign * half * s.Side.z};
      uint8* v = bytes + static_cast<size_t>(written++) * layout.GetStride();
      layout.SetPosition(v, p);
      layout.SetNormal(v, kUp);
      layout.SetColour(v, 0xFFFFFFFFu);
      layout.SetTexCoord(v, side == 0 ? 0.0f : 1.0f, 0.0f);
    }
  };
  for (int i = 0; i < samples; ++i) writePair(spline.Sample[i]);
  // A closed spline gets its first sample again at the end, so the strip joins up; 100 samples
  // then count as 101 points.
  if (spline.Closed && samples > 0) writePair(spline.Sample[0]);
  m_pVertexBuffer->UnlockData();
  // The window never reaches the unwritten pair at the end of an open ribbon.
  m_auiValues[1] = static_cast<uint32>(written / 2);
  SetVisible(true);
  return true;
}

void CZL_DrawableSpline::SetCentre(int index) {
  if (!IsVisible()) return;
  const int count = GetPointCount();
  // The clamp comes before the sign test, so on an empty ribbon an index of 0 or more becomes -1
  // and hides it too.
  if (index >= count) index = count - 1;
  if (index < 0) {
    SetFlagByte(1, true);
    return;
  }
  SetFlagByte(1, false);
  m_auiValues[0] = static_cast<uint32>(index);
}

// A point owns two vertices, so n points in a strip give 2n - 2 triangles: 512 points give 1022.
void CZL_DrawableSpline::DrawPiece(CRenderDevice* device, int first, int count) {
  if (count < 2) return;
  device->DrawPrimitive(CRenderDevice::kPrimitiveTriangleStrip, static_cast<uint32>(2 * first),
                        static_cast<uint32>(2 * count - 2));
}

void CZL_DrawableSpline::Render(CRenderDevice* device) {
  if (!IsVisible() || IsHidden() || !PrepareDraw(device)) return;
  device->SetSamplerState(0, m_pTexture, kSamplerLinearClamp);
  device->SetRenderState(0, kStateOverlay, 1);
  device->SetRenderState(0, kStateSecond, 0);
  const int points = GetPointCount();
  const int centre = GetCentre();
  const int half = kWindow / 2;
  // The window runs from centre - 256 up to, not including, centre + 256, and what passes one end
  // is taken from the other. With 1000 points, centre 100 draws 844 to 999 and 0 to 355, and
  // centre 900 draws 644 to 999 and 0 to 155. With more than 512 points the window crosses at most
  // one end, so two pieces are enough.
  if (points <= kWindow) {
    // A short ribbon is drawn whole: a window could only reach outside it.
    DrawPiece(device, 0, points);
  } else if (centre - half < 0) {
    const int tail = half - centre;
    DrawPiece(device, points - tail, tail);
    DrawPiece(device, 0, centre + half);
  } else if (centre + half > points) {
    DrawPiece(device, centre - half, points - (centre - half));
    DrawPiece(device, 0, centre + half - points);
  } else {
    DrawPiece(device, centre - half, kWindow);
  }
  device->SetVertexBuffer(0, nullptr);
  device->SetVertexDeclaration(nullptr);
}

}  // namespace KIV
