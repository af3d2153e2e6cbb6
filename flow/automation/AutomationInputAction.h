#pragma once
// AutomationInputAction: an action whose execution simulates an input action of the engine's input
// manager, as if the player had used it: the action "Action" of the map "ActionMap" is triggered for
// "Device", and stays held for "ActionPressTime" seconds (triggered again in every frame until then).
// "Action" may be a random choice among names: "Random(BACK,PROCEED)" picks one again after each
// execution.
//
// With "InputType" "KEYBOARD" the action is a key of the PC keyboard instead ("KEY_A" to "KEY_Z",
// "KEY_0" to "KEY_9", "KEY_SPACE", "KEY_BACK", "KEY_RETURN"): it is held down for "ActionPressTime"
// seconds and then let go, on the keyboard a text-entry dialog reads (it types its character) and on
// the engine's keyboard device (what polls the device's inputs sees it, as a key being bound does).
// With "InputType" "PAD" it is a button or half-axis of the pad "Device" (0 to 3) by its engine name
// ("PAD_X", "PAD_LEFT_TRIGGER"), held on that pad the same way.
#include "flow/automation/AutomationAction.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

class AutomationInputAction : public AutomationAction {
 public:
  static const ClassID s_ClassID;  // "AutomationInputAction", parent AutomationAction

  explicit AutomationInputAction(const char* name);
  // A key still held is let go.
  ~AutomationInputAction() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void Update(float dt) override;
  bool IsDone() const override;
  // A press cut short by its state's end is let go: held on, it would reach the next page (a key,
  // a pad button) or be taken up again when the action next starts, before its delay.
  void Abort() override;
  void Validate(IAutomationConsistency* checker) override;
  void Execute() override;
  void LogExecution() const override;

  // What the last execution's trigger met (kNoKey: a keyboard action names no key it knows).
  enum class TriggerOutcome { kTaken, kNoInputManager, kNoMap, kMapDisabled, kNoAction, kNoKey };
  TriggerOutcome GetLastOutcome() const { return m_eLastOutcome; }

  // Property setters.
  void SetActionMap(const KIV::TString<char>& text) { m_szActionMap = text; }
  void SetAction(const KIV::TString<char>& text);
  void SetInputType(const KIV::TString<char>& text) { m_szInputType = text; }
  void SetDevice(int device) { m_iDevice = device; }
  void SetActionPressTime(const KIV::TString<char>& text);

  const char* GetActionMap() const { return m_szActionMap.c_str(); }
  const char* GetActionName() const { return m_szAction.c_str(); }
  const CObjectId& GetActionId() const { return m_oActionId; }
  const char* GetInputType() const { return m_szInputType.c_str(); }
  int GetDevice() const { return m_iDevice; }
  float GetActionPressTime() const { return m_fActionPressTime; }
  bool IsHolding() const { return m_bHolding; }
  const KIV::CGrowableArray<KIV::TString<char>>& GetAlternatives() const { return m_Alternatives; }
  bool IsKeyboardInput() const;
  bool IsPadInput() const;
  // The engine's input code of a pad input's name, or -1.
  static int PadInputOfName(const char* name);
  // The virtual-key code of a keyboard action's name, or -1.
  static int KeyOfName(const char* name);

 protected:
  // Looks the map up again and triggers the action on it for the device.
  void TriggerOnce();
  // The trigger itself, on the map found (-1 when the input manager has none, passed on unchanged).
  virtual void TriggerAction(int mapIndex);

 private:
  TriggerOutcome CheckTrigger() const;
  // Lets go of the key or pad input held.
  void LetGo();
  // Chooses among the alternatives of a random "Action".
  void PickAlternative();

  KIV::TString<char> m_szActionMap{"FLINX_MENU_SCRIPT"};
  KIV::TString<char> m_szAction;
  CObjectId m_oActionId;
  KIV::TString<char> m_szActionText;
  bool m_bActionRandom = false;
  KIV::CGrowableArray<KIV::TString<char>> m_Alternatives;
  KIV::TString<char> m_szInputType;
  int m_iDevice = 0;
  float m_fActionPressTime = 0.001f;
  KIV::TString<char> m_szActionPressTimeText;
  bool m_bActionPressTimeRandom = false;
  bool m_bHolding = false;
  float m_fHoldingTime = 0.0f;
  int m_iHeldKey = -1;       // the key a keyboard action holds down
  int m_iHeldPadInput = -1;  // the input a pad action holds down on its pad
  TriggerOutcome m_eLastOutcome = TriggerOutcome::kTaken;
};

// AutomationActionCreateMemoryContext: a plain action with a "ContextName" that nothing reads.
class AutomationActionCreateMemoryContext : public AutomationAction {
 public:
  static const ClassID s_ClassID;  // "AutomationActionCreateMemoryContext", parent AutomationAction

  explicit AutomationActionCreateMemoryContext(const char* name) : AutomationAction(name) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetContextName(const KIV::TString<char>& text) { m_szContextName = text; }
  const char* GetContextName() const { return m_szContextName.c_str(); }

 private:
  KIV::TString<char> m_szContextName{"CustomContext"};
};
