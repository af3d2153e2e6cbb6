#pragma once
// Push buttons on movie clips. A completed press sends the button's response text to its view as
// the button-released action and queues the transition named by it; Button and FrameButton also
// notify their behaviours with the response's id.
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "widgets/core/Widget.h"

class CZL_ZNavigationMng;

namespace Widgets {

// Transition kinds a button queues on its view's movie.
constexpr KIV::int32 kButtonClipTransition = 40;
constexpr KIV::int32 kButtonResponseTransition = 60;

const CObjectId& ButtonToStateUpId();    // "BUTTON_TO_STATE_UP"
const CObjectId& ButtonToStateDownId();  // "BUTTON_TO_STATE_DOWN"
const CObjectId& ButtonToStateOverId();  // "BUTTON_TO_STATE_OVER"

// Steps 1 and 2 of a completed press: the clip's own kind-40 transition (when clipTransition), then,
// with a response and an owner view, the button-released action and the response's transition.
void SendButtonRelease(FastWidget* widget, const KIV::TString<char>& response, bool clipTransition);

// A widget over a movie button clip.
class Button : public Widget {
 public:
  Button(const char* name, View* ownerView) : Widget(name, ownerView) {}

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetCanHaveFocus(bool on);
  bool GetCanHaveFocus() const { return m_canHaveFocus; }
  void SetResponse(const char* text) { m_response = text != nullptr ? text : ""; }
  const char* GetResponse() const { return m_response.c_str(); }
  bool HasFocusRequest() const { return m_focusRequest; }
  // Whether the clip is the pad focus of its navigation manager now.
  bool HasPadFocus() const;

  // Whether the clip's navigation manager took the request now; otherwise the clip's init replays it.
  bool RequestFocus();
  void Refocus(bool reset);
  // With checkReady the clip must be visible and enabled too.
  bool Press(bool checkReady = false);
  bool Release();

  void OnAction(const KIV::CObjectId& action) override;
  using FastWidget::OnAction;
  void OnPlacedObjInit() override;
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 private:
  void CopyFocusFlag();

  bool m_canHaveFocus = true;
  bool m_focusRequest = false;
  KIV::TString<char> m_response;
};

// A button that is itself a pad-navigation object, playing its clip's "Up", "Over" and "Down".
class FrameButton : public Widget, public IZL_ZNavigable {
 public:
  FrameButton(const char* name, View* ownerView);
  ~FrameButton() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // "Up" (1), "Over" (2), "Down" (4 and 8), "" otherwise.
  static const char* FrameStateName(KIV::uint8 state);

  // IZL_ZNavigable.
  void ChangeState(KIV::uint8 state) override { SetNavState(state); }
  KIV::uint8 GetState() const override { return m_navState; }
  void SetState(KIV::uint8 state) override { ResetNavState(state); }
  CZL_ZPlacedObj* GetPlacedObject() override { return FastWidget::GetPlacedObject(); }
  CZL_ZCharacter* GetCharacter() override;
  void GetBounds(ZRect* out) override;
  IZL_ZInterfaceA* GetProgramObject() override;
  bool IsPointInside(const KIV::GVector2& point) override;
  bool Intersection(const KIV::GVector3& start, const KIV::GVector3& direction, KIV::GVector3* hit) override;
  KIV::GVector3 GetMiddlePoint() override;
  bool IsVisibleAndEnabled() override { return m_canBePressed; }
  bool CanFocus() override { return m_canHaveFocus; }
  const char* GetName() override { return UIElementCommon::GetName(); }
  KIV::int32 GetDefaultIndex() override { return -1; }

  void SetNavState(KIV::uint8 state);
  void ResetNavState(KIV::uint8 state) { m_navState = state; m_silentState = state; }
  KIV::uint8 GetNavState() const { return m_navState; }

  void SetCanBePressed(bool on) { m_canBePressed = on; }
  bool GetCanBePressed() const { return m_canBePressed; }
  void SetCanHaveFocus(bool on) { m_canHaveFocus = on; }
  void SetEnableEnteringAnimation(bool on) { m_enteringAnimation = on; }
  void SetResponse(const char* text) { m_response = text != nullptr ? text : ""; }
  const char* GetResponse() const { return m_response.c_str(); }
  void SetAreaName(const char* name);
  CZL_ZNavigationMng* GetNavigationManager() const { return m_pManager; }
  bool HasFocusRequest() const { return m_focusRequest; }

  bool RequestFocus();
  bool Press(bool checkReady = false);
  bool Release();

  void OnPlacedObjInit() override;
  void UnlinkPlacedObj() override;
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 private:
  FastWidget* HitArea();
  CZL_ZPlacedObj* HitAreaClip();
  void Unregister();

  KIV::uint8 m_navState = 1;
  KIV::uint8 m_silentState = 1;
  bool m_canBePressed = true;
  bool m_canHaveFocus = true;
  bool m_enteringAnimation = true;
  bool m_focusRequest = false;
  KIV::TString<char> m_response;
  KIV::TString<char> m_areaName{"BB_Area"};
  FastWidget* m_pArea = nullptr;
  CZL_ZNavigationMng* m_pManager = nullptr;
};

// The state texts of multi-state objects: "DEFAULT" 0, "DISABLED" 1, "NOT_SELECTED" 3, "LOCKED" 4,
// "HIGHLIGHTED" 5, "HIDDEN" 6; any other text is DEFAULT.
int ParseMultiStateText(const char* text);

// Installs the views' access to the response texts of the buttons below them (once).
void InstallViewButtonAccess();

const ClassID& ButtonClassId();
const ClassID& FrameButtonClassId();

}  // namespace Widgets
