#pragma once
// GCLib::WiperItem: a windscreen wiper. Its pivot object ("WIPER_PIVOT") carries the sweep's largest
// angle (degrees), speed and pause time in its "Param" vector; when the item also has the sweep's
// start and end objects and the glass ("WIPER_START", "WIPER_END", "WIPER_GLASS"), the pivot and the
// sweep ends are mapped into the glass's texture space, where the wiper module draws the wiped area.
#include "gclib/component/GraphicItem.h"
#include "genericlib/math/GVector.h"

namespace KIV {
class CMesh;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

// The reflected part of a wiper item (class "GCLib::WiperItem").
struct WiperParams {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GVector2 m_vPivotPos;  // 2 uv - 1
  KIV::GVector2 m_vStartPos;  // 2 (uv - pivot uv)
  KIV::GVector2 m_vEndPos;
  float m_fMaxAngle = 0.0f;  // radians
  float m_fSpeed = 0.0f;
  float m_fPauseTime = 0.0f;
  bool m_bActive = false;
};

// The texture coordinate of the point of the mesh nearest to p (mesh space): the barycentric mix of
// the nearest triangle's coordinates. False when the mesh has no position stream (element (0, 0)),
// no texture-coordinate stream (element (6, 2)), no index buffer or no usable triangle; a triangle
// with an index outside the vertices is skipped. distance gets the squared distance.
bool ClosestTexCoordOnMesh(const KIV::CMesh* mesh, const KIV::GVector3& p, KIV::GVector2& uv, float& distance);

class WiperItem : public GraphicItem {
 public:
  static constexpr KIV::uint32 kClassId = 0x5B1A38A2u;

  WiperItem();
  ~WiperItem() override;
  // False without a pivot object.
  bool Setup() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  virtual void Reset();

  const WiperParams& GetParams() const { return m_Params; }
  bool IsMappedOnGlass() const { return m_bGlassMapped; }
  KIV::CObject3d* GetPivot() const { return m_Pivot.object; }
  const KIV::GMatrix& GetRestMatrix() const { return m_RestMatrix; }
  // One step of the sweep: the angle rises to |max angle| in half the sweep, falls back to 0, rests
  // for the pause, and the pivot turns by it about Y (signed like the max angle) from its rest. An
  // inactive item, one without its pivot, and one whose speed is not above 0 do not sweep.
  void Advance(float deltaTime);
  // The pivot's entry taken out lets the pivot go.
  void RemoveObjectEntry(int index) override;
  // The sweep's parameters (tests and the wiper module's entries).
  void SetSweep(float maxAngle, float speed, float pauseTime, bool active);
  float m_fAngle = 0.0f;
  float m_fTimer = 0.0f;

 private:
  bool MapOnGlass(KIV::CObject3d* start, KIV::CObject3d* end, KIV::CObject3d* glass);

  WiperParams m_Params;
  // Counted until its entry is taken out of the item (RemoveObjectEntry), as the component may free a
  // removed object before then.
  ControlledObject m_Pivot;
  KIV::GMatrix m_RestMatrix = KIV::GMatrix::IDENTITY;
  bool m_bGlassMapped = false;
};

}  // namespace GCLib
