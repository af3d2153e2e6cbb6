// The navigation as the movies' input side reaches it: the player's input manager read by the
// navigation managers, and the navigation managers seen by the movie mouse.
#include <vector>

#include "movieplayer/input/ZL_ZInputMng.h"
#include "movieplayer/input/ZL_ZMouse.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

// These calls forward to m_pInput without a null test, so the adapter needs an input manager that
// outlives it. Each LockMessages has to be paired with an UnlockMessages, and message pointers are
// to be used between the two.
void CZL_ZInputMngNavigation::LockMessages() { m_pInput->Lock(); }
void CZL_ZInputMngNavigation::UnlockMessages() { m_pInput->Unlock(); }
int CZL_ZInputMngNavigation::GetMessageCount() { return m_pInput->GetMessageCount(); }
SInputMessage* CZL_ZInputMngNavigation::GetMessage(int index) { return m_pInput->GetMessage(index); }
bool CZL_ZInputMngNavigation::IsDefaultPad(int slot) { return m_pInput->IsDefaultPad(slot); }
void CZL_ZInputMngNavigation::RefreshPad(int slot) { m_pInput->RefreshPad(slot); }

namespace {
// Holds no state of its own: each call looks the managers up from the file again, so it keeps no
// pointer that could go stale when a movie closes. Null files and null objects give a neutral
// answer.
class MouseNavigation : public CZL_ZMouse::INavigationAccess {
 public:
  bool GetNavigables(CZL_ZFlashFile* file, std::vector<IZL_ZNavigable*>& out) override {
    CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr;
    if (navigation == nullptr) return false;
    // Reached only with a manager, so after a false return the caller's list is as it was.
    out.clear();
    for (int i = 0; i < navigation->GetCount(); ++i) out.push_back(navigation->GetAt(i));
    return true;
  }
  bool IsNavigationBlocked(CZL_ZFlashFile* file) override {
    CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr;
    // No navigation manager counts as blocked, which makes the mouse pass the movie over; a
    // missing transition manager, below, does not hold it up.
    return navigation == nullptr || navigation->IsLocked() || navigation->IsNavigationDisabled();
  }
  bool HasPendingTransition(CZL_ZFlashFile* file) override {
    CZL_ZTransitionMng* transitions = file != nullptr ? file->GetTransitionManager() : nullptr;
    return transitions != nullptr && transitions->IsPending();
  }
  IZL_ZNavigable* GetFocus(CZL_ZFlashFile* file) override {
    CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr;
    return navigation != nullptr ? navigation->GetFocus() : nullptr;
  }
  void SetFocus(CZL_ZFlashFile* file, IZL_ZNavigable* navigable) override {
    if (CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr) {
      // Goes through the manager, so its focus lock can refuse the object.
      navigation->SetFocus(navigable);
    }
  }
  bool IsPointInside(IZL_ZNavigable* navigable, float x, float y) override {
    return navigable != nullptr && navigable->IsPointInside(KIV::GVector2{x, y});
  }
  bool IsVisibleAndEnabled(IZL_ZNavigable* navigable) override {
    return navigable != nullptr && navigable->IsVisibleAndEnabled();
  }
  bool CanTakeFocus(IZL_ZNavigable* navigable) override { return navigable != nullptr && navigable->CanFocus(); }
  void ChangeState(IZL_ZNavigable* navigable, int state) override {
    // Acts on the object alone: the manager's focus stays where it is.
    if (navigable != nullptr) navigable->ChangeState(static_cast<KIV::uint8>(state));
  }
  const char* GetName(IZL_ZNavigable* navigable) override { return navigable != nullptr ? navigable->GetName() : ""; }
};
MouseNavigation g_mouseNavigation;
}  // namespace

void InstallMouseNavigation() {
  // An access installed earlier is kept, and a second call changes nothing. The object has static
  // storage, so the pointer stays valid while movies run.
  if (CZL_ZMouse::GetNavigationAccess() == nullptr) CZL_ZMouse::SetNavigationAccess(&g_mouseNavigation);
}
