#pragma once
// IZL_ZNavigable: what the pad navigation asks of an object it can focus (the movies' button
// instances, the widgets' frame buttons). States: 0 disabled, 1 up, 2 over (focused), 4 down.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

class CZL_ZCharacter;
class CZL_ZPlacedObj;
class IZL_ZInterfaceA;
struct ZRect;

class IZL_ZNavigable {
 public:
  enum State : KIV::uint8 { kDisabled = 0, kUp = 1, kOver = 2, kDown = 4 };

  virtual ~IZL_ZNavigable() = default;
  virtual void ChangeState(KIV::uint8 state) = 0;
  virtual KIV::uint8 GetState() const = 0;
  // Current and previous state at once, without telling anyone.
  virtual void SetState(KIV::uint8 state) = 0;
  virtual CZL_ZPlacedObj* GetPlacedObject() = 0;
  virtual CZL_ZCharacter* GetCharacter() = 0;
  virtual void GetBounds(ZRect* out) = 0;
  // The program object bound to the object (it identifies the focus across rebuilds), or null.
  virtual IZL_ZInterfaceA* GetProgramObject() = 0;
  virtual bool IsPointInside(const KIV::GVector2& point) = 0;
  virtual bool Intersection(const KIV::GVector3& start, const KIV::GVector3& direction, KIV::GVector3* hit) = 0;
  virtual KIV::GVector3 GetMiddlePoint() = 0;
  virtual bool IsVisibleAndEnabled() = 0;
  virtual bool CanFocus() = 0;
  virtual const char* GetName() = 0;
  // 0 for the object a page starts focused on, -1 for the others.
  virtual KIV::int32 GetDefaultIndex() = 0;
};
