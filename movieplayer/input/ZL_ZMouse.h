#pragma once
// CZL_ZMouse: the movie mouse. Each frame it reads the pointer and the left and right buttons of
// the engine's window, finds the clip under the pointer in the topmost open movie that takes
// input, turns it over (or moves the pad focus to it) and presses it on a click.
//
// Buttons: a press is reported the frame a button goes down, then while it stays down a hold record
// every 0.3 s followed by a press record in the next frame; the release is reported when the
// button's short release timer ran out. When both buttons change in one frame the right one is
// reported. A button that was down when the mouse was made counts only once it was let go.
//
// The movies' navigation (their navigation managers, navigables and transitions) is reached
// through INavigationAccess; without one installed the mouse finds nothing under the pointer.
#include <array>
#include <vector>

#include "genericlib/IObject.h"
#include "kiv/core/Types.h"

namespace KIV {
class CVirtualWindow;
}
class CZL_ZFlashFile;
class CZL_ZPlayer;
class IZL_ZNavigable;

class CZL_ZMouse : public IObject {
 public:
  static constexpr int kButtonCount = 12;
  static constexpr int kLeftButton = 0;
  static constexpr int kRightButton = 1;
  static constexpr int kMiddleButton = 2;
  static constexpr float kPressInterval = 0.3f;
  static constexpr float kReleaseDelay = 0.025f;
  static constexpr int kIconCount = 3;
  // Navigation states the mouse asks for.
  static constexpr int kStateOver = 2;
  static constexpr int kStateDown = 4;
  // Clips named so go back to over when the pointer rests on them after a press.
  static constexpr const char* kPcButtonPrefix = "PCBTN_";

  // What the mouse needs of a movie's navigation.
  class INavigationAccess {
   public:
    virtual ~INavigationAccess() = default;
    // The movie's navigables in list order; false when the movie has no navigation manager.
    virtual bool GetNavigables(CZL_ZFlashFile* file, std::vector<IZL_ZNavigable*>& out) = 0;
    // Locked, or disabled by a label or a transition.
    virtual bool IsNavigationBlocked(CZL_ZFlashFile* file) = 0;
    virtual bool HasPendingTransition(CZL_ZFlashFile* file) = 0;
    virtual IZL_ZNavigable* GetFocus(CZL_ZFlashFile* file) = 0;
    virtual void SetFocus(CZL_ZFlashFile* file, IZL_ZNavigable* navigable) = 0;
    // The point in movie units. This and IsVisibleAndEnabled are called while FindObjectUnderPointer
    // walks the list it keeps, so neither may call FindObjectUnderPointer again.
    virtual bool IsPointInside(IZL_ZNavigable* navigable, float x, float y) = 0;
    virtual bool IsVisibleAndEnabled(IZL_ZNavigable* navigable) = 0;
    virtual bool CanTakeFocus(IZL_ZNavigable* navigable) = 0;
    virtual void ChangeState(IZL_ZNavigable* navigable, int state) = 0;
    virtual const char* GetName(IZL_ZNavigable* navigable) = 0;
  };
  static void SetNavigationAccess(INavigationAccess* access);
  static INavigationAccess* GetNavigationAccess();

  struct SClickRecord {
    int button = 0;
    bool held = false;
    bool released = false;
    bool valid = false;
  };
  struct SButton {
    KIV::uint8 down = 0;
    KIV::uint8 latched = 0;  // down when the mouse was made
    float releaseTimer = 0.0f;
    float pressTimer = kPressInterval;
  };
  struct SIcon {
    KIV::uint32 values[2] = {0, 0};
  };

  explicit CZL_ZMouse(CZL_ZPlayer* player = nullptr);
  ~CZL_ZMouse() override = default;

  void SetPlayer(CZL_ZPlayer* player);
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer; }
  // The window whose pointer and buttons are read: the one given, else the player's engine window.
  void SetWindow(KIV::CVirtualWindow* window) { m_pWindow = window; }
  KIV::CVirtualWindow* GetWindow() const;

  // The cursor in the engine window's client area, each coordinate at least 0; (0, 0) without an
  // engine or window.
  void GetPosition(float& x, float& y) const;
  SClickRecord GetButtonState(float dt);
  // The last navigable in the movie's list that holds the pointer and is visible and enabled.
  IZL_ZNavigable* FindObjectUnderPointer(CZL_ZFlashFile* file);
  void Click(CZL_ZFlashFile* file, const SClickRecord& click);
  void Frame(float dt);
  // Selects the pointer icon index (0 to 2; others are ignored).
  void AddIcon(int index);
  int GetSelectedIcon() const { return m_iSelectedIcon; }
  int GetCurrentIcon() const { return m_iCurrentIcon; }
  int GetNormalIcon() const { return m_iNormalIcon; }
  int GetHoverIcon() const { return m_iHoverIcon; }
  void SetIcons(int normal, int hover);

  // The input manager runs Frame only while this is on.
  void SetFrameEnabled(bool on) { m_bFrameEnabled = on ? 1 : 0; }
  bool IsFrameEnabled() const { return m_bFrameEnabled != 0; }
  void SetHoverEnabled(bool on) { m_bHoverEnabled = on ? 1 : 0; }
  bool IsHoverEnabled() const { return m_bHoverEnabled != 0; }
  // While off the frame only follows the position.
  void SetInputEnabled(bool on) { m_bInputEnabled = on ? 1 : 0; }
  bool IsInputEnabled() const { return m_bInputEnabled != 0; }

  // The pointer's fade and standby are run down by the player's pointer drawing; below 128 the
  // mouse neither hovers nor clicks.
  KIV::uint8 GetAlpha() const { return m_uAlpha; }
  void SetAlpha(KIV::uint8 alpha) { m_uAlpha = alpha; }
  float GetStandbyTimer() const { return m_fStandbyTimer; }
  void SetStandbyTimer(float seconds) { m_fStandbyTimer = seconds; }
  void ResetStandby();

  CZL_ZFlashFile* GetMovieUnderPointer() const { return m_pMovieUnderPointer; }
  const SButton& GetButton(int index) const { return m_buttons[static_cast<size_t>(index)]; }
  void GetCurrentPosition(float& x, float& y) const {
    x = m_fX;
    y = m_fY;
  }

 private:
  bool IsButtonDown(int button) const;
  void ReadButton(int button, float dt, SClickRecord& click);

  int m_iCurrentIcon = 0;
  int m_iNormalIcon = 0;
  int m_iHoverIcon = 1;
  std::array<SIcon, kIconCount> m_icons{};
  int m_iSelectedIcon = -1;
  CZL_ZPlayer* m_pPlayer = nullptr;
  KIV::CVirtualWindow* m_pWindow = nullptr;
  CZL_ZFlashFile* m_pMovieUnderPointer = nullptr;
  KIV::uint8 m_bFrameEnabled = 0;
  KIV::uint8 m_bHoverEnabled = 1;
  KIV::uint8 m_bInputEnabled = 1;
  std::array<SButton, kButtonCount> m_buttons{};
  KIV::uint8 m_uAlpha = 255;
  float m_fStandbyTimer = 0.0f;
  float m_fPrevX = 0.0f;
  float m_fPrevY = 0.0f;
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  // The navigables FindObjectUnderPointer looks through, kept so that its frames allocate nothing;
  // emptied before each look-up, and not to be touched by the access while a look-up walks it.
  std::vector<IZL_ZNavigable*> m_navigables;
};
