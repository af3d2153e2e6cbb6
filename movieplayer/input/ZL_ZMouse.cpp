/*
 * Polls the pointer and the buttons once per frame and turns them into focus and state changes on
 * the object under the pointer. Frame drives it: it stores the position, runs the button timers
 * through GetButtonState, then asks the open movies from the highest index down until one has an
 * object there, and hands that movie and the click record to Click. Everything about a movie goes
 * through one access pointer shared by all mice, so SetNavigationAccess has to run before Frame
 * can hit anything.
 */
#include "movieplayer/input/ZL_ZMouse.h"

#include <cmath>

#include "kiv/engine/Engine.h"
#include "kiv/engine/VirtualWindow.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"

namespace {

CZL_ZMouse::INavigationAccess* g_navigationAccess = nullptr;


// ASCII letters only, whatever the locale.
bool StartsWithNoCase(const char* text, const char* prefix) {
  // When the text is shorter than the prefix, its terminator differs from the prefix character, so
  // the loop returns before it reads past the end.
  for (; *prefix != '\0'; ++text, ++prefix) {
    char a = *text;
    char b = *prefix;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

void CZL_ZMouse::SetNavigationAccess(INavigationAccess* access) { g_navigationAccess = access; }
CZL_ZMouse::INavigationAccess* CZL_ZMouse::GetNavigationAccess() { return g_navigationAccess; }

CZL_ZMouse::CZL_ZMouse(CZL_ZPlayer* player) : m_pPlayer(player) {
  for (int i = 0; i < kButtonCount; ++i) {
    SButton& button = m_buttons[static_cast<size_t>(i)];
    // m_pPlayer must already be set here, since IsButtonDown reaches the window through it.
    button.down = IsButtonDown(i) ? 1 : 0;
    button.latched = button.down;
  }
  m_fStandbyTimer = CZL_ZPlayerCfg::GetMouseStandbyTime();
}

void CZL_ZMouse::SetPlayer(CZL_ZPlayer* player) { m_pPlayer = player; }

KIV::CVirtualWindow* CZL_ZMouse::GetWindow() const {
  if (m_pWindow != nullptr) return m_pWindow;
  KIV::CEngine* engine = m_pPlayer != nullptr ? m_pPlayer->GetEngine() : nullptr;
  return engine != nullptr ? engine->GetWindow() : nullptr;
}

bool CZL_ZMouse::IsButtonDown(int button) const {
  // The system's key state: the engine's window when there is one, else the focused window.
  const KIV::CVirtualWindow* window = GetWindow();
  if (window == nullptr) window = KIV::CVirtualWindow::GetActive();
  return window != nullptr && window->IsMouseButtonDown(button);
}

void CZL_ZMouse::GetPosition(float& x, float& y) const {
  x = 0.0f;
  y = 0.0f;
  // There is no fall-back to the focused window as in IsButtonDown, so buttons can be read while
  // the position stays at (0, 0).
  const KIV::CVirtualWindow* window = GetWindow();
  if (window == nullptr) return;
  int cx = 0;
  int cy = 0;
  window->GetCursorPosition(cx, cy);
  x = cx > 0 ? static_cast<float>(cx) : 0.0f;
  y = cy > 0 ? static_cast<float>(cy) : 0.0f;
}

void CZL_ZMouse::ReadButton(int index, float dt, SClickRecord& click) {
  SButton& button = m_buttons[static_cast<size_t>(index)];
  const bool down = IsButtonDown(index);
  button.down = down ? 1 : 0;
  if (!down) {
    button.latched = 0;
    // With a dt of 0.016 the release timer goes from 0.025 to 0.009 to -0.007, so the release is
    // reported in the third frame with the button up. Its record has valid false, which makes
    // Click ignore it.
    if (button.releaseTimer < 0.0f) {
      button.releaseTimer = 0.0f;
      // The press timer is refilled only along with the release, so a button that goes down again
      // before that continues the same press.
      button.pressTimer = kPressInterval;
      click = SClickRecord{index, false, true, false};
    } else if (button.releaseTimer > 0.0f) {
      button.releaseTimer -= dt;
    }
    return;
  }
  if (button.latched != 0) return;
  // A timer at its full 0.3 means ready for a new press. The press takes off dt plus 0.001 so that
  // the next frame lands in the countdown; falling below zero gives the hold record and refills
  // the timer, which makes the frame after it a press again.
  if (std::fabs(button.pressTimer - kPressInterval) < 0.001f) {
    click = SClickRecord{index, false, false, true};
    button.releaseTimer = kReleaseDelay;
    button.pressTimer = kPressInterval - (dt + 0.001f);
  } else if (button.pressTimer < 0.0f) {
    click = SClickRecord{index, true, false, true};
    button.releaseTimer = kReleaseDelay;
    button.pressTimer = kPressInterval;
  } else {
    button.pressTimer -= dt;
  }
}

CZL_ZMouse::SClickRecord CZL_ZMouse::GetButtonState(float dt) {
  SClickRecord click;
  // The right button's outcome replaces the left's.
  ReadButton(kLeftButton, dt, click);
  ReadButton(kRightButton, dt, click);
  return click;
}

IZL_ZNavigable* CZL_ZMouse::FindObjectUnderPointer(CZL_ZFlashFile* file) {
  if (g_navigationAccess == nullptr || file == nullptr) return nullptr;
  std::vector<IZL_ZNavigable*>& navigables = m_navigables;
  navigables.clear();
  if (!g_navigationAccess->GetNavigables(file, navigables)) return nullptr;
  const float scaleX = ZScreenMetrics::g_fMovieWidth > 0.0f ? ZScreenMetrics::g_fBaseWidth / ZScreenMetrics::g_fMovieWidth : 0.0f;
  const float scaleY = ZScreenMetrics::g_fMovieHeight > 0.0f ? ZScreenMetrics::g_fBaseHeight / ZScreenMetrics::g_fMovieHeight : 0.0f;
  if (scaleX <= 0.0f || scaleY <= 0.0f) return nullptr;
  // Converts from base screen units to movie units: with a base width of 1280 and a movie width of
  // 1920 the scale is 0.667, and a pointer at 640 becomes 960. The check above keeps a zero scale
  // out of the division.
  const float x = m_fX / scaleX;
  const float y = m_fY / scaleY;
  IZL_ZNavigable* found = nullptr;
  for (IZL_ZNavigable* navigable : navigables) {
    if (navigable == nullptr) continue;
    if (g_navigationAccess->IsPointInside(navigable, x, y) && g_navigationAccess->IsVisibleAndEnabled(navigable)) {
      // No break here: a later entry in the list replaces an earlier one that also holds the
      // point.
      found = navigable;
    }
  }
  return found;
}

void CZL_ZMouse::Click(CZL_ZFlashFile* file, const SClickRecord& click) {
  if (!click.valid) return;
  ResetStandby();
  // A right click gets no further than restarting the standby time. Hold records do pass, so a
  // held left button asks for kStateDown again.
  if (click.button != kLeftButton || click.released || g_navigationAccess == nullptr) return;
  IZL_ZNavigable* navigable = FindObjectUnderPointer(file);
  if (navigable == nullptr) return;
  if (g_navigationAccess->CanTakeFocus(navigable)) g_navigationAccess->SetFocus(file, navigable);
  g_navigationAccess->ChangeState(navigable, kStateDown);
}

void CZL_ZMouse::Frame(float dt) {
  m_pMovieUnderPointer = nullptr;
  m_fPrevX = m_fX;
  m_fPrevY = m_fY;
  GetPosition(m_fX, m_fY);
  // The button timers stand still while input is off, and the icon keeps its last value.
  if (m_bInputEnabled == 0) return;
  // Read once, before the movies are walked: a press that no movie takes is gone by the next
  // frame.
  const SClickRecord click = GetButtonState(dt);
  const bool moved = m_fX != m_fPrevX || m_fY != m_fPrevY;
  if (moved) ResetStandby();
  bool took = false;
  if (m_pPlayer != nullptr && g_navigationAccess != nullptr) {
    for (int i = m_pPlayer->GetOpenFileCount() - 1; i >= 0 && !took; --i) {
      CZL_ZFlashFile* file = m_pPlayer->GetOpenFile(i);
      if (m_bHoverEnabled == 0 || file == nullptr) continue;
      if (g_navigationAccess->HasPendingTransition(file) || g_navigationAccess->IsNavigationBlocked(file)) continue;
      if (m_uAlpha < 128) continue;
      IZL_ZNavigable* navigable = FindObjectUnderPointer(file);
      if (navigable == nullptr) continue;
      if (moved) {
        if (navigable != g_navigationAccess->GetFocus(file)) {
          if (g_navigationAccess->CanTakeFocus(navigable)) {
            g_navigationAccess->SetFocus(file, navigable);
          } else {
            g_navigationAccess->ChangeState(navigable, kStateOver);
          }
        }
      } else {
        // A resting pointer sets over before Click runs, so a press in this same frame still ends
        // in the down state.
        const char* name = g_navigationAccess->GetName(navigable);
        if (name != nullptr && StartsWithNoCase(name, kPcButtonPrefix)) {
          g_navigationAccess->ChangeState(navigable, kStateOver);
        }
      }
      Click(file, click);
      m_pMovieUnderPointer = file;
      took = true;
    }
  }
  m_iCurrentIcon = took ? m_iHoverIcon : m_iNormalIcon;
}

void CZL_ZMouse::AddIcon(int index) {
  if (index < 0 || index >= kIconCount) return;
  m_iSelectedIcon = index;
}

void CZL_ZMouse::SetIcons(int normal, int hover) {
  if (normal >= 0 && normal < kIconCount) m_iNormalIcon = normal;
  if (hover >= 0 && hover < kIconCount) m_iHoverIcon = hover;
}

void CZL_ZMouse::ResetStandby() { m_fStandbyTimer = CZL_ZPlayerCfg::GetMouseStandbyTime(); }
