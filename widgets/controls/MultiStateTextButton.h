#pragma once
// CZL_ZOMultiStateTextButton: a movie plug-in of seven OldButtons, one per visual state, over the
// clips named by a base name and the state's suffix ("BTN_Device", "BTN_Device_DIS", ...). Exactly
// one state's button is active; the others are hidden, disabled and out of the pad navigation.
#include <memory>

#include "movieplayer/views/ZL_ZPlugin.h"
#include "widgets/controls/OldButton.h"

class CZL_ZOMultiStateObject {
 public:
  enum EState { DEFAULT = 0, DISABLED = 1, SELECTED = 2, NOT_SELECTED = 3, LOCKED = 4, HIGHLIGHTED = 5, HIDDEN = 6 };
  static constexpr int kStateCount = 7;

  virtual ~CZL_ZOMultiStateObject() = default;
  virtual void SetState(int index) = 0;
  virtual int GetState() const = 0;
};

class CZL_ZOMultiStateTextButton : public CZL_ZPlugin, public CZL_ZOMultiStateObject {
 public:
  // The index that SetTextKey reads as every state.
  static constexpr int kAllStates = 99;

  CZL_ZOMultiStateTextButton();
  ~CZL_ZOMultiStateTextButton() override;

  // The clip-name suffix of a state ("" for DEFAULT, "_DIS", "_SEL", ...).
  static const char* StateSuffix(int state);

  void SetButtonName(const char* base);
  void SetLabelName(const char* name);
  void SetTextKey(const char* key, KIV::uint16 row, int index);
  void SetState(int index) override;
  int GetState() const override { return m_state; }

  // The current state's button answers for the plug-in's placed object.
  CZL_ZPlacedObj* GetPlacedObj() override;
  // 0 (take the input here) when target is the current state's clip and that state passes no
  // input on (every state but DEFAULT); -1 otherwise.
  int QueryInput(const CZL_ZPlacedObj* target);

  Widgets::OldButton& GetButton(int state) { return *m_buttons[state]; }

 private:
  std::unique_ptr<Widgets::OldButton> m_buttons[kStateCount];
  int m_state = DEFAULT;
  bool m_named = false;
  bool m_passesInput[kStateCount];
  bool m_activateOnEntry[kStateCount];
  bool m_selectable[kStateCount];
};
