#pragma once
// CZL_ZDrawInterface: the base of the custom-draw hooks that program objects put on their clips;
// it knows the placed object it draws (set when its program object binds).
#include "movieplayer/display/IZL_ZInterfaceD.h"

class CZL_ZPlacedObj;

class CZL_ZDrawInterface : public IZL_ZInterfaceD {
 public:
  CZL_ZPlacedObj* GetPlacedObj() const { return m_pPlacedObj; }
  void SetPlacedObj(CZL_ZPlacedObj* object) { m_pPlacedObj = object; }

 protected:
  CZL_ZPlacedObj* m_pPlacedObj = nullptr;
};
