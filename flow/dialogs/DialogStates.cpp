#include "flow/dialogs/DialogStates.h"

#include <cstdlib>

#include "flow/dialogs/DialogManager.h"
#include "flow/dialogs/DialogParamSource.h"
#include "flow/dialogs/DialogStateController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/meta/MetadataRegistry.h"

const ClassID DialogState::s_ClassID("DialogState", &SavedState::s_ClassID);
const ClassID InternalDialogState::s_ClassID("InternalDialogState", &DialogState::s_ClassID);
const ClassID InternalVirtualKeyboardDialogState::s_ClassID("InternalVirtualKeyboardDialogState",
                                                            &InternalDialogState::s_ClassID);
const ClassID SystemDialogState::s_ClassID("SystemDialogState", &SavedState::s_ClassID);

static constexpr CObjectId kDialogStateKeyboardId{"VirtualKeyboard"};

// ---- DialogState ---------------------------------------------------------------------------------

DialogState::DialogState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : SavedState(labelHandler, name, controller), m_dialogName("NOT_SET") {}

DialogState::~DialogState() {
  // The response dies with the state: a request still made with it is withdrawn first.
  if (!m_pendingRequest.IsNone() && DialogManager::HasInstance()) {
    DialogManager::GetInstance()->CloseMessage(m_pendingRequest, nullptr, true);
  }
  MemDelete(m_pDelegate);
  m_pDelegate = nullptr;
  DestroyController();
}

void DialogState::DestroyController() {
  MemDelete(m_pController);
  m_pController = nullptr;
}

void DialogState::SetMacroController(CMacroController* controller) {
  SavedState::SetMacroController(controller);
  if (m_pController != nullptr) m_pController->SetMacroController(controller);
}

void DialogState::OnEnter() {
  m_pMetadataContext = KIV::MetadataRegistry::GetInstance();
  if (m_pDelegate != nullptr) {
    m_pDelegate->OnEnter();
  } else {
    if (!m_controllerClass.IsEmpty() && m_pController == nullptr) {
      if (CFSMFactory* factory = CFSMFactory::GetInstance()) {
        m_pController = static_cast<IDialogStateController*>(factory->CreateDialogHandler(
            CObjectId(m_controllerClass.c_str()), m_pMetadataContext, m_pLabelHandler, m_pMacroController));
      }
    }
    ShowDialog();
  }
  SavedState::OnEnter();
}

void DialogState::ShowDialog() {
  DialogManager* manager = DialogManager::GetInstance();
  if (manager == nullptr) return;
  DialogManager::ExpectedResponses expected;
  DialogManager::DialogParams params;
  for (const ParamBinding& binding : m_paramBindings) {
    KIV::TString<char16_t> text;
    if (!DialogQueryModuleText(m_pMacroController, binding.source.c_str(), text)) {
      KIV::TString<char> narrow;
      DialogQueryMetadataText(m_pMetadataContext, binding.source.c_str(), narrow);
      text.AssignNarrow(narrow.c_str());
    }
    KIV::GVariant value;
    value.SetWString(text.c_str());
    params.Add(binding.name.c_str(), value);
  }
  m_pendingRequest = manager->ShowMessageFull(CObjectId(m_dialogName.c_str()), &m_response, &expected, &params,
                                              nullptr, nullptr);
}

void DialogState::Update() {
  if (m_pDelegate != nullptr) {
    m_pDelegate->Update();
  } else {
    if (m_pController != nullptr) m_pController->Update();
    const char* bound = FindBinding(m_response.GetResponseId());
    if (bound != nullptr) {
      // The label may be replaced while it is sent: keep a copy.
      const Text label(bound);
      if (m_pController != nullptr) {
        KIV::GVariant zero;
        zero.SetInt(0);
        m_pController->OnAction(label.c_str(), zero, CObjectId());
      }
      SendLabel(label.c_str());
      m_response.SetResponse(CObjectId(), KIV::GVariant());
      m_pendingRequest = DialogRequestId::None();
    }
  }
  SavedState::Update();
}

void DialogState::OnExit() {
  SavedState::OnExit();
  if (m_pDelegate != nullptr) {
    m_pDelegate->OnExit();
  } else if (!m_pendingRequest.IsNone()) {
    if (DialogManager* manager = DialogManager::GetInstance()) manager->CloseMessage(m_pendingRequest, nullptr, true);
    m_pendingRequest = DialogRequestId::None();
  }
  DestroyController();
}

void DialogState::SendLabel(const char* label) {
  if (m_pLabelHandler != nullptr) m_pLabelHandler->ProcessLabel(label);
}

void DialogState::ReadPackageValues(DynamicMetadataClass* package) {
  if (m_pController != nullptr) m_pController->ReadPackageValues(package);
}

void DialogState::DeclarePackageValues(void* value, DynamicMetadataClass* package) {
  if (m_pController != nullptr) m_pController->DeclarePackageValues(value, package);
}

void DialogState::WritePackageValues(void* value, DynamicMetadataClass* package) {
  if (m_pController != nullptr) m_pController->WritePackageValues(value, package);
}

void DialogState::OnPackageNotice(void* argument) {
  if (m_pController != nullptr) m_pController->OnPackageNotice(argument);
}

const char* DialogState::FindBinding(const CObjectId& response) const {
  const Text* label = m_responseBindings.Find(response);
  return label != nullptr ? label->c_str() : nullptr;
}

void DialogState::SetDialog(const Text& name) { m_dialogName = name; }

void DialogState::SetResponseBinding(const CsvStringList<64>& values) {
  if (values.Count() < 2) return;
  m_responseBindings.InsertOrAssign(CObjectId(values.GetText(0)), Text(values.GetText(1)));
}

void DialogState::SetController(const Text& className) { m_controllerClass = className; }

void DialogState::SetParam(const CsvStringList<64>& values) {
  if (values.Count() < 2) return;
  m_paramBindings.PushBack(ParamBinding{Text(values.GetText(0)), Text(values.GetText(1))});
}

void DialogState::SetType(const Text& type) {
  if (!type.Equals("SYSTEM")) return;
  MemDelete(m_pDelegate);
  m_pDelegate = MemNew<SystemDialogState>(m_pLabelHandler, "systemDialog", m_pMacroController);
}

// ---- InternalDialogState -------------------------------------------------------------------------

InternalDialogState::InternalDialogState(IFSMTransitionHandler* labelHandler, const char* name,
                                         CMacroController* controller)
    : DialogState(labelHandler, name, controller) {
  AddFlags(kFlagInternalDialog);
}

void InternalDialogState::SendLabel(const char* label) {
  if (m_pLabelHandler != nullptr) m_pLabelHandler->SendAction(label);
}

// ---- InternalVirtualKeyboardDialogState ----------------------------------------------------------

InternalVirtualKeyboardDialogState::InternalVirtualKeyboardDialogState(IFSMTransitionHandler* labelHandler,
                                                                       const char* name,
                                                                       CMacroController* controller)
    : InternalDialogState(labelHandler, name, controller) {}

InternalVirtualKeyboardDialogState::~InternalVirtualKeyboardDialogState() {
  if (DialogManager::HasInstance()) {
    DialogManager* manager = DialogManager::GetInstance();
    // The keyboard's request is not kept; it must not answer a response that is gone.
    manager->ForgetResponse(&m_response);
    manager->ClearKeyboardResponse(&m_response);
  }
}

// "KEY" or "KEY,row".
static void DialogStateReadKey(const CsvStringList<64>& values, KIV::TString<char>& key, KIV::int32& row) {
  key.Assign(values.GetText(0));
  row = values.Count() > 1 ? std::atoi(values.GetText(1)) : 0;
}

void InternalVirtualKeyboardDialogState::SetTitle(const CsvStringList<64>& values) {
  DialogStateReadKey(values, m_titleKey, m_iTitleRow);
}

void InternalVirtualKeyboardDialogState::SetText(const CsvStringList<64>& values) {
  DialogStateReadKey(values, m_textKey, m_iTextRow);
}

static void DialogStateLocalisedText(const KIV::TString<char>& key, KIV::int32 row, KIV::GVariant& out) {
  TextsManager* texts = TextLib::GetTextsManager();
  const char16_t* text = nullptr;
  if (!key.IsEmpty() && texts != nullptr) text = texts->GetString(key.c_str(), static_cast<KIV::uint32>(row));
  out.SetWString(text != nullptr ? text : u"");
}

void InternalVirtualKeyboardDialogState::ShowDialog() {
  DialogManager* manager = DialogManager::GetInstance();
  if (manager == nullptr) return;
  DialogManager::ExpectedResponses expected;
  DialogManager::DialogParams params;
  KIV::GVariant value;
  DialogStateLocalisedText(m_titleKey, m_iTitleRow, value);
  params.Add("Title", value);
  DialogStateLocalisedText(m_textKey, m_iTextRow, value);
  params.Add("Text", value);
  value.SetWString(u"");
  params.Add("Desc", value);
  value.SetInt(static_cast<KIV::int32>(m_uMaxTextLength));
  params.Add("MaxLenText", value);
  // Not kept: leaving the state does not withdraw the keyboard, the player ends it.
  manager->ShowMessageFull(kDialogStateKeyboardId, &m_response, &expected, &params, nullptr, nullptr);
}

void InternalVirtualKeyboardDialogState::SendLabel(const char* label) {
  const KIV::GVariant value = m_response.GetValue();
  if (value.GetType() != KIV::kVariantWString) {
    InternalDialogState::SendLabel(label);
    return;
  }
  KIV::TString<char> action(label);
  KIV::TString<char> entered;
  entered.AssignWide(value.GetWString().c_str());
  action.Append(",");
  action.Append(entered.c_str());
  InternalDialogState::SendLabel(action.c_str());
}

// ---- SystemDialogState ---------------------------------------------------------------------------

void SystemDialogState::OnEnter() {
  ShowHook();
  SavedState::OnEnter();
}

void SystemDialogState::Update() {
  SavedState::Update();
  if (m_pLabelHandler != nullptr) m_pLabelHandler->PostLabel("PROCEED");
}

// ---- registration --------------------------------------------------------------------------------

template <class T>
static State* DialogStateCreate(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<T>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

template <class T>
static void DialogStateAddClass(CFSMFactory* factory) {
  factory->RegisterState(&DialogStateCreate<T>, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
}

void RegisterDialogStates() {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  using Text = KIV::TString<char>;
  properties.RegisterProperty<DialogState, Text>("Dialog", &DialogState::SetDialog, "");
  properties.RegisterProperty<DialogState, CsvStringList<64>>("ResponseBinding", &DialogState::SetResponseBinding, "");
  properties.RegisterProperty<DialogState, Text>("Controller", &DialogState::SetController, "");
  properties.RegisterProperty<DialogState, CsvStringList<64>>("Param", &DialogState::SetParam, "");
  properties.RegisterProperty<DialogState, Text>("Type", &DialogState::SetType, "");
  properties.RegisterProperty<SystemDialogState, Text>("Dialog", &SystemDialogState::SetDialog, "");
  properties.RegisterProperty<InternalVirtualKeyboardDialogState, CsvStringList<64>>(
      "Title", &InternalVirtualKeyboardDialogState::SetTitle, "");
  properties.RegisterProperty<InternalVirtualKeyboardDialogState, CsvStringList<64>>(
      "Text", &InternalVirtualKeyboardDialogState::SetText, "");
  properties.RegisterProperty<InternalVirtualKeyboardDialogState, unsigned int>(
      "MaxTextLength", &InternalVirtualKeyboardDialogState::SetMaxTextLength, "");
  DialogStateAddClass<DialogState>(factory);
  DialogStateAddClass<SystemDialogState>(factory);
  DialogStateAddClass<InternalDialogState>(factory);
  DialogStateAddClass<InternalVirtualKeyboardDialogState>(factory);
}
