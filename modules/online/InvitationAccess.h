#pragma once
// What the invitation module asks of the platform's invitations, which this platform's profile
// manager does not offer: the pending invitation, its data, its taking up, the invited user, and the
// online manager's test whether it leads to the session the player is in already. Nothing installed:
// no invitation ever arrives.
//
// Main thread only.
#include <cstdint>

namespace Invitations {

inline constexpr uint32_t kInvitationBytes = 1028;

class IInvitationAccess {
 public:
  virtual ~IInvitationAccess() = default;
  virtual bool HasPendingInvitation() = 0;
  // The accepted invitation's data into out; false when there is none.
  virtual bool CopyInvitationData(uint8_t (&out)[kInvitationBytes]) = 0;
  // The invitation is taken up.
  virtual void DropInvitation() = 0;
  virtual uint64_t GetInvitedUserId() = 0;
  virtual bool LeadsToCurrentSession(const uint8_t (&data)[kInvitationBytes]) = 0;
};

// Not owned; null uninstalls.
void SetInvitationAccess(IInvitationAccess* access);
IInvitationAccess* GetInvitationAccess();

}  // namespace Invitations
