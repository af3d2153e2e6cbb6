#pragma once
// CZL_ZNavigationMng: the pad focus of one open movie. It keeps the movie's navigable objects in
// registration order and which of them has the focus; each frame it reads the shared pad messages,
// moves the focus in the direction pushed (three parallel rays from the focus, the nearest outline
// hit wins, optionally wrapping around), presses the focus with OK and presses the named clips that
// other buttons stand for (the PC button prompts and configured shortcuts).
#include <map>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"

class CZL_ZFlashFile;
class CZL_ZPlacedObj;
class IZL_ZInterfaceA;
class IZL_ZNavigable;

// The direction modes of the player's navigation.
extern const KIV::CObjectId g_NoConflictDirections;      // "NoConflictDirections"
extern const KIV::CObjectId g_ConflictAllDirections;     // "ConflictAllDirections"
extern const KIV::CObjectId g_ConflictDirectionsByAxis;  // "ConflictDirectionsByAxis"
// Starts as "ConflictAllDirections"; the application makes it "NoConflictDirections" with the player.
extern KIV::CObjectId g_NavigationDirectionMode;

// Installs the movie mouse's view of the navigation managers (once; the player does it).
void InstallMouseNavigation();

class CZL_ZNavigationMng {
 public:
  static constexpr int kPadSlots = IZL_ZNavigationInput::kPadSlots;
  static constexpr int kOwnBufferRoom = 64;
  static constexpr int kMaxFocusPath = 10;
  enum Direction { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };
  // Input codes the navigation handles itself.
  static constexpr KIV::uint8 kCodeOk = 22;

  CZL_ZNavigationMng(IZL_ZNavigationInput* input, CZL_ZFlashFile* file);
  ~CZL_ZNavigationMng();
  CZL_ZNavigationMng(const CZL_ZNavigationMng&) = delete;
  CZL_ZNavigationMng& operator=(const CZL_ZNavigationMng&) = delete;

  void Register(IZL_ZNavigable* navigable);
  void Unregister(IZL_ZNavigable* navigable);
  bool IsRegistered(const IZL_ZNavigable* navigable) const;
  int GetCount() const { return m_navigables.Count(); }
  IZL_ZNavigable* GetAt(int index) const { return m_navigables[index]; }

  void SetFocus(IZL_ZNavigable* navigable);
  IZL_ZNavigable* GetFocus() const { return m_pFocus; }
  // The focused object lets the focus go (it moved, was cleared or disabled): it goes up and the
  // next frame picks a focus again.
  void DropFocus();
  // The point a lost focus was at: the next default choice prefers the object there.
  void SetRestorePoint(const KIV::GVector3& point);
  void SetRememberedFocus(IZL_ZInterfaceA* object) { m_pRememberedFocus = object; }
  IZL_ZInterfaceA* GetRememberedFocus() const { return m_pRememberedFocus; }
  void PickDefaultFocus();
  IZL_ZNavigable* FindDefault();
  IZL_ZNavigable* NavObjSearchFunct(IZL_ZNavigable* from, int direction);
  void Frame(float dt);
  void Reset();

  void SaveFocusPath();
  bool RestoreFocusPath();
  int GetFocusPathLength() const { return m_uFocusPathCount; }

  // Gates: input (the movie's entry flag), lock (the player's input locks, widget screens) and the
  // label/transition disable flag.
  void SetInputEnabled(bool on) { m_bInputEnabled = on ? 1 : 0; }
  bool IsInputEnabled() const { return m_bInputEnabled != 0; }
  void SetLocked(bool on) { m_bLocked = on ? 1 : 0; }
  // Locked by its own byte or by the movie's navigation lock (the player's input locks).
  bool IsLocked() const;
  void SetNavigationDisabled(bool on) { m_bNavigationDisabled = on ? 1 : 0; }
  bool IsNavigationDisabled() const { return m_bNavigationDisabled != 0; }

  void SetWrapAround(bool on) { m_bWrapAround = on ? 1 : 0; }
  bool IsWrapAround() const { return m_bWrapAround != 0; }
  bool IsDirectionsOff() const { return m_bDirectionsOff != 0; }
  bool IsAutoDefaultFocus() const { return m_bAutoDefaultFocus != 0; }
  bool IsFocusLock() const { return m_bFocusLock != 0; }
  bool IsFocusLockOverride() const { return m_bFocusLockOverride != 0; }
  void SetDirectionsOff(bool on) { m_bDirectionsOff = on ? 1 : 0; }
  void SetAutoDefaultFocus(bool on) { m_bAutoDefaultFocus = on ? 1 : 0; }
  void SetModuleFlag(bool on) { m_bModuleFlag = on ? 1 : 0; }
  // Set by the widget screens over the movie: pad input is not taken while the focus or the
  // navigation is off (the frame step takes no pad input then in any case; the flag records it).
  void SetIgnoreInputWhileOff(bool on) { m_bIgnoreInputWhileOff = on ? 1 : 0; }
  bool IsIgnoringInputWhileOff() const { return m_bIgnoreInputWhileOff != 0; }
  bool GetModuleFlag() const { return m_bModuleFlag != 0; }
  void SetFocusLock(bool on) { m_bFocusLock = on ? 1 : 0; }
  void SetFocusLockOverride(bool on) { m_bFocusLockOverride = on ? 1 : 0; }
  void SetSkipAfterShortcut(bool on) { m_bSkipAfterShortcut = on ? 1 : 0; }
  bool IsSkipAfterShortcut() const { return m_bSkipAfterShortcut != 0; }
  bool IsFocusSeen() const { return m_bFocusSeen != 0; }
  bool IsHighlighted() const { return m_bHighlighted != 0; }
  bool HasFocusChanged() const { return m_bFocusChanged != 0; }
  void ClearFocusChanged() { m_bFocusChanged = 0; }

  // Pad flags.
  void SetPadEnabled(int slot, bool on);
  // That slot gets the flag, every other slot its opposite (slot -1: all slots get it).
  void SetEnabledOnlyPad(int slot, bool on);
  void EnableAllPads() { SetEnabledOnlyPad(-1, true); }
  void DisableAllPads() { SetEnabledOnlyPad(-1, false); }
  void EnableDefaultPads();
  void RefreshEnabledPads();
  bool IsPadEnabled(int slot) const { return slot >= 0 && slot < kPadSlots && m_padEnabled[slot] != 0; }
  bool HavePadFlagsChanged() const { return m_bPadFlagsChanged != 0; }

  // The input filter: with refuse clear the codes handled (an empty list lets all through), with it
  // set the codes refused.
  void SetInputFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool refuse);
  bool IsCodeAllowed(KIV::int32 code) const;

  // The clip name a code presses; inserted empty when missing.
  std::string& GetShortcut(KIV::int32 code);
  const std::string* FindShortcut(KIV::int32 code) const;
  void EraseShortcut(KIV::int32 code);
  void ClearShortcuts();
  void FillDefaultShortcuts();
  int GetShortcutCount() const { return static_cast<int>(m_shortcuts.size()); }

  // The process-wide QA settings (read once, in QA mode only).
  static bool IsPagesBufferMode();
  static float GetPagesBufferLifetime();
  // The settings are read again at the next construction (tests).
  static void ResetSettings();

 private:
  bool CanTakeFocus(IZL_ZNavigable* n) const;
  void TurnToOver(IZL_ZNavigable* n);
  void AgeOwnBuffer(float dt);
  void HandleMessage(SInputMessage& message);
  void PressShortcut(const SInputMessage& message);

  KIV::CGrowableArray<IZL_ZNavigable*> m_navigables;
  IZL_ZNavigationInput* m_pInput;
  CZL_ZFlashFile* m_pFile;
  IZL_ZNavigable* m_pFocus = nullptr;
  KIV::uint8 m_bFocusChanged = 0;
  IZL_ZInterfaceA* m_pRememberedFocus = nullptr;
  KIV::uint8 m_bRestore = 0;
  KIV::GVector3 m_restorePoint;
  KIV::uint8 m_bFocusSeen = 0;
  KIV::uint8 m_bHighlighted = 0;
  KIV::uint8 m_bInputEnabled = 1;
  KIV::uint8 m_bLocked = 0;
  KIV::uint8 m_bNavigationDisabled = 0;
  KIV::uint8 m_bWrapAround = 0;
  KIV::uint8 m_bDirectionsOff = 0;
  KIV::uint8 m_bAutoDefaultFocus = 1;
  KIV::uint8 m_bFocusLock = 0;
  KIV::uint8 m_bFocusLockOverride = 0;
  KIV::uint8 m_bSkipAfterShortcut = 0;
  KIV::uint8 m_bModuleFlag = 1;
  KIV::uint8 m_bIgnoreInputWhileOff = 0;
  KIV::uint8 m_padNeeded[kPadSlots] = {};
  KIV::uint8 m_padEnabled[kPadSlots] = {};
  KIV::uint8 m_bPadFlagsChanged = 0;
  KIV::CGrowableArray<KIV::int32> m_filter;
  KIV::uint8 m_bFilterRefuses = 0;
  KIV::int32 m_iSkipCounter = 0;
  std::map<KIV::int32, std::string> m_shortcuts;
  KIV::CGrowableArray<SInputMessage> m_ownBuffer;
  KIV::uint16 m_focusPathDepth[kMaxFocusPath] = {};
  KIV::uint16 m_focusPathCharacter[kMaxFocusPath] = {};
  KIV::uint16 m_uFocusPathCount = 0;
};
