#pragma once
// The player record of the online service's match-maker: the local player's also names his profile.
#include "net/lobby/CNetPlayerBase.h"

class CZL_Profile;

namespace NET {

class CRN_NetPlayer : public CNetPlayerBase {
 public:
  CRN_NetPlayer() = default;
  ~CRN_NetPlayer() override = default;

  void Reset() override;
  CZL_Profile* GetProfile() const { return m_profile; }
  void SetProfile(CZL_Profile* profile) { m_profile = profile; }

 private:
  CZL_Profile* m_profile = nullptr;
};

}  // namespace NET
