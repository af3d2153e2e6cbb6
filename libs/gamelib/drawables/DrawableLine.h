#pragma once
// KIV::CZL_DrawableLine: a coloured triangle list that the game fills itself (the checkpoint lines),
// and KIV::CZL_DrawableSpline: a textured ribbon laid along a track spline, drawn as a window of 512
// points around a centre that follows the watched vehicle.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

class CZL_SampledSpline;
class IGraphicResourceSource;

namespace KIV {

class CRenderDevice;
class CVertexDeclaration;
class IVertexBuffer;

class CZL_DrawableLine : public CObject3d {
 public:
  static constexpr float kNeverCulledRadius = 1000000.0f;
  // The render states the drawables set (group 0).
  static constexpr int kStateBlend = 33;
  static constexpr int kStateSourceBlend = 34;
  static constexpr int kStateDestinationBlend = 35;
  static constexpr int kStateOverlay = 43;

  CZL_DrawableLine();
  ~CZL_DrawableLine() override;

  // Holds a reference to the buffer (null clears it); the declaration is made again on next use.
  void SetVertexBuffer(IVertexBuffer* buffer);
  IVertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }
  void SetTint(uint32 argb) { m_uiTint = argb; }
  uint32 GetTint() const { return m_uiTint; }
  void SetVisible(bool visible) { SetFlagByte(0, visible); }
  bool IsVisible() const { return FlagByte(0); }
  const char* GetTechnique() const { return m_pTechnique; }

  virtual void Render(CRenderDevice* device);

 protected:
  CZL_DrawableLine(const char* name, const char* technique);
  // Bytes of the third value: 0 visible, 1 hidden (spline).
  bool FlagByte(int which) const { return ((m_auiValues[2] >> (8 * which)) & 0xFFu) != 0; }
  void SetFlagByte(int which, bool on);
  // The declaration on first use; the common render states and the world transform.
  bool PrepareDraw(CRenderDevice* device);

  IVertexBuffer* m_pVertexBuffer = nullptr;
  CVertexDeclaration* m_pDeclaration = nullptr;
  uint32 m_uiTint = 0xFFFFFFFFu;
  float m_afScale[3] = {1.0f, 1.0f, 1.0f};
  uint32 m_auiValues[3] = {0, 0, 0};
  const char* m_pTechnique;
};

class CZL_DrawableSpline : public CZL_DrawableLine {
 public:
  static constexpr int kWindow = 512;
  static constexpr int kStateSecond = 2;

  CZL_DrawableSpline();
  ~CZL_DrawableSpline() override;

  bool CreateVertexBuffer(IGraphicResourceSource* source, uint32 count);
  // A ribbon of width across and lifted by height, tinted by colour; texturePath may be null.
  bool Build(IGraphicResourceSource* source, const CZL_SampledSpline& spline, uint32 colour, float width, float height,
             const char* texturePath);
  // Nothing unless visible; an index past the end is the last point; a negative one hides the ribbon.
  void SetCentre(int index);
  void Render(CRenderDevice* device) override;

  int GetCentre() const { return static_cast<int>(m_auiValues[0]); }
  int GetPointCount() const { return static_cast<int>(m_auiValues[1]); }
  bool IsHidden() const { return FlagByte(1); }
  const CObjectId& GetSplineId() const { return m_SplineId; }
  ITexture* GetTexture() const { return m_pTexture; }

 private:
  void DrawPiece(CRenderDevice* device, int first, int count);

  ITexture* m_pTexture = nullptr;
  CObjectId m_SplineId{""};
};

}  // namespace KIV
