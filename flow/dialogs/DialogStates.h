#pragma once
// The dialog states: menu states whose whole job is to ask a question, wait for the answer and move on
// by the label the answer is bound to.
//
//   DialogState                          the "Dialog" it names; the bound label goes to the machine at once
//   InternalDialogState                  the same; the label goes as an action to the current view state
//   InternalVirtualKeyboardDialogState   the virtual keyboard; the label, a comma and the entered text
//   SystemDialogState                    nothing; moves on by "PROCEED"
//
// FSM XML properties: "Dialog" (name), "ResponseBinding" (response, label; a later binding of the same
// response replaces the label), "Controller" (class name), "Param" (parameter, source), "Type"
// ("SYSTEM" makes the state a SystemDialogState named "systemDialog"); for the keyboard "Title" and
// "Text" (dictionary key[, row]) and "MaxTextLength" (8 by default: 7 characters).
// The dialog is requested on every entry and withdrawn on an exit that finds it still unanswered.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/states/SavedState.h"
#include "kiv/core/MapArray.h"

class IDialogStateController;
class SystemDialogState;

namespace KIV {
class MetadataRegistryContext;
}

class DialogState : public SavedState {
 public:
  static const ClassID s_ClassID;  // "DialogState", parent SavedState
  using Text = KIV::TString<char>;

  struct ParamBinding {
    Text name;
    Text source;
  };

  DialogState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~DialogState() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetMacroController(CMacroController* controller) override;
  void OnEnter() override;
  void OnExit() override;
  void Update() override;
  void ReadPackageValues(DynamicMetadataClass* package) override;
  void DeclarePackageValues(void* value, DynamicMetadataClass* package) override;
  void WritePackageValues(void* value, DynamicMetadataClass* package) override;
  void OnPackageNotice(void* argument) override;

  virtual void ShowDialog();
  // Where the label of the answer goes.
  virtual void SendLabel(const char* label);

  // Properties.
  void SetDialog(const Text& name);
  void SetResponseBinding(const CsvStringList<64>& values);
  void SetController(const Text& className);
  void SetParam(const CsvStringList<64>& values);
  void SetType(const Text& type);

  const char* GetDialogName() const { return m_dialogName.c_str(); }
  const DialogRequestId& GetPendingRequest() const { return m_pendingRequest; }
  AsyncMessageResponse& GetResponse() { return m_response; }
  // The label bound to the response, or null.
  const char* FindBinding(const CObjectId& response) const;
  SystemDialogState* GetDelegate() const { return m_pDelegate; }
  IDialogStateController* GetController() const { return m_pController; }

 protected:
  void DestroyController();

  Text m_dialogName;
  KIV::MapArray<CObjectId, Text, CObjectIdLess> m_responseBindings;
  KIV::CGrowableArray<ParamBinding> m_paramBindings;
  AsyncMessageResponse m_response;
  DialogRequestId m_pendingRequest;
  IDialogStateController* m_pController = nullptr;
  Text m_controllerClass;
  KIV::MetadataRegistryContext* m_pMetadataContext = nullptr;
  SystemDialogState* m_pDelegate = nullptr;
};

class InternalDialogState : public DialogState {
 public:
  static const ClassID s_ClassID;  // "InternalDialogState", parent DialogState

  InternalDialogState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SendLabel(const char* label) override;
};

class InternalVirtualKeyboardDialogState : public InternalDialogState {
 public:
  static const ClassID s_ClassID;  // "InternalVirtualKeyboardDialogState", parent InternalDialogState
  static constexpr KIV::uint32 kDefaultMaxTextLength = 8;

  InternalVirtualKeyboardDialogState(IFSMTransitionHandler* labelHandler, const char* name,
                                     CMacroController* controller);
  ~InternalVirtualKeyboardDialogState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void ShowDialog() override;
  void SendLabel(const char* label) override;

  void SetTitle(const CsvStringList<64>& values);
  void SetText(const CsvStringList<64>& values);
  void SetMaxTextLength(unsigned int length) { m_uMaxTextLength = length; }

 private:
  Text m_titleKey;
  KIV::int32 m_iTitleRow = 0;
  Text m_textKey;
  KIV::int32 m_iTextRow = 0;
  KIV::uint32 m_uMaxTextLength = kDefaultMaxTextLength;
};

class SystemDialogState : public SavedState {
 public:
  static const ClassID s_ClassID;  // "SystemDialogState", parent SavedState

  SystemDialogState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : SavedState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  // Queues "PROCEED" on every update.
  void Update() override;
  // Accepted and ignored.
  void SetDialog(const KIV::TString<char>&) {}

 protected:
  virtual void ShowHook() {}
};

// Registers the dialog state classes and their properties with the FSM factory (inside the frame of
// the menu state registration).
void RegisterDialogStates();
