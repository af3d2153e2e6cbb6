#pragma once
// ONLINE::RNLoginAddonTask: the login add-on task of the game's own back end. Its wrapper holds a
// shared back-end task that the creator places into it; its login reports errors.
#include "online/LoginAddonTaskBase.h"
#include "online/RNTaskWrapper.h"

namespace ONLINE {

class RNLoginAddonTask : public LoginAddonTaskBase {
 public:
  void CreateTaskWrapper() override;
  bool ReportsErrors() const override { return true; }

  // The wrapper CreateTaskWrapper made, null before.
  RNTaskWrapper* GetRNTaskWrapper() const { return static_cast<RNTaskWrapper*>(m_pWrapper.get()); }
};

}  // namespace ONLINE
