#pragma once
// IZL_ZInterfaceD: a program object's hooks around the drawing of its placed object: PreDraw says
// whether the object (and its subtree) is drawn, PostDraw follows it; further draw interfaces of
// the object receive the same calls through the tree operations.
#include "kiv/core/GrowableArray.h"

class IZL_ZInterfaceD {
 public:
  using Children = KIV::CGrowableArray<IZL_ZInterfaceD*>;

  virtual ~IZL_ZInterfaceD() = default;
  virtual bool PreDraw(float dt) = 0;
  virtual void PostDraw(float dt) = 0;
  // Further draw interfaces (null: none).
  virtual Children* GetChildren() { return nullptr; }
  virtual int GetDrawOption() { return 0; }

  // PreDraw, then the children's trees in order until one refuses; true when none refused.
  bool PreDrawTree(float dt);
  // PostDraw, then the children's trees in order.
  void PostDrawTree(float dt);
};
