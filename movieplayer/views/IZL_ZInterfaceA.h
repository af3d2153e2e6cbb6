#pragma once
// IZL_ZInterfaceA: the program-object face of a binding: what a placed object tells the program
// object that took it (its frame call, the labels of its sprites, its button and enable actions).
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObjectId;
}

class IZL_ZInterfaceA {
 public:
  using Listeners = KIV::CGrowableArray<IZL_ZInterfaceA*>;

  virtual ~IZL_ZInterfaceA() = default;
  // The per-frame call of a frame listener.
  virtual void OnFrame(float dt) = 0;
  // A label that a sprite inside the clip reached; true when handled.
  virtual bool OnFrameLabel(const char* /*label*/) { return false; }
  // Further frame listeners called after this one, depth-first (null: none).
  virtual Listeners* GetChildListeners() { return nullptr; }
  // The object that receives the labels this one does not handle (null: none).
  virtual IZL_ZInterfaceA* GetLabelForward() { return nullptr; }
  // "FlinxActionButtonPressed", "FlinxActionButtonReleased", "FlinxActionPlacedObjEnabled",
  // "FlinxActionPlacedObjDisabled".
  virtual void OnAction(const KIV::CObjectId& /*action*/) {}
  // Two hooks the widgets give a meaning to.
  virtual void OnWidgetNotify(int /*value*/) {}
  virtual bool OnWidgetQuery(int /*value*/) { return false; }
};
