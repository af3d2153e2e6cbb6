#pragma once
// CZL_LoadingManager: the one loading-page manager. The loading-page controllers and the loading
// views tell each other through it that a loading page opened (0), that its closing was requested
// (3), that the closing is done (4) and that the loading view finished (5). It holds the loading view
// that stays on screen until the next page has come: the presentation step closes it once the open
// flag is clear.
//
// The loading hooks: what the application does while a loading page is up (entering and leaving its
// loading mode, and its loading counter, raised with true and lowered with false). The application
// installs them when it is constructed; without them they do nothing.
#include <functional>

#include "genericlib/IObject.h"

namespace Widgets {
class View;
}

class CZL_LoadingManager : public IObject {
 public:
  enum Notification : int { kPageOpened = 0, kCloseRequested = 3, kCloseDone = 4, kViewFinished = 5 };

  // Created on first use; null only when the allocation failed.
  static CZL_LoadingManager* GetInstance();
  static CZL_LoadingManager* FindInstance();

  bool IsOpen() const { return m_bOpen; }
  void SetOpen(bool on) { m_bOpen = on; }
  bool IsBusy() const { return m_bBusy; }
  void SetBusy(bool on) { m_bBusy = on; }
  // The loading view kept on screen (not owned: the movie player owns its views).
  void HoldView(Widgets::View* view) { m_pHeldView = view; }
  Widgets::View* GetHeldView() const { return m_pHeldView; }
  // While the open flag is clear, the held view plays its exit and is forgotten.
  void CloseHeldView();
  // The loading view's end: the held view closes, then kind 5.
  void Finish();
  // A held view that is destroyed is forgotten.
  void ForgetView(const Widgets::View* view) {
    if (view == m_pHeldView) m_pHeldView = nullptr;
  }

 private:
  bool m_bOpen = false;
  bool m_bBusy = false;
  Widgets::View* m_pHeldView = nullptr;
};

namespace LoadingHooks {

struct Hooks {
  std::function<void()> enterLoadingMode;
  std::function<void()> leaveLoadingMode;
  std::function<void(bool)> raiseCounter;
  std::function<void(bool)> lowerCounter;
};

void Install(const Hooks& hooks);
void Uninstall();
void EnterLoadingMode();
void LeaveLoadingMode();
void RaiseLoadingCounter();
void LowerLoadingCounter();

}  // namespace LoadingHooks
