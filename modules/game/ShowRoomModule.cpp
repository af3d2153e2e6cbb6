#include "modules/game/ShowRoomModule.h"

#include <cstddef>

#include "app/ZL_App.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

const ClassID ShowRoomModule::s_ClassID("ShowRoomModule", &IShowRoomModule::s_ClassID);

namespace {
const KIV::LogContext& ShowRoomLog() {
  static const KIV::LogContext log("/GAME/MODULES/SHOW_ROOM");
  return log;
}
}  // namespace

// ---- the configuration

ShowRoomModule::ShowRoomData::ShowRoomData() = default;

ShowRoomModule::ShowRoomData::~ShowRoomData() {
  for (Input::InputItem* item : InputItems) Input::DestroyInputItem(item);
  InputItems.Free();
}

const CObjectId& ShowRoomModule::ShowRoomData::ActionOf(const CObjectId& command) const {
  for (const InputBinding& binding : InputBindings) {
    if (binding.CommandName == command) return binding.ShowRoomAction;
  }
  return m_UnboundAction;
}

void ShowRoomModule::ShowRoomData::OnInput(const CObjectId& command, float value) {
  if (m_pTarget == nullptr) return;
  const CObjectId& action = ActionOf(command);
  if (action == m_RotateAction) {
    m_fRotation += value;
  } else if (action == m_TiltAction && !Cockpit) {
    m_fTilt = value;
  } else if (action == m_ZoomAction && !Cockpit) {
    m_fZoom = value;
  }
  if (Cockpit) {
    // Only the rotation follows the input in the cockpit: the other inputs rest.
    for (Input::InputItem* item : InputItems) {
      auto* input = dynamic_cast<AnalogInput*>(item);
      if (input != nullptr && ActionOf(input->m_CommandName) != m_RotateAction) input->ResetToInitialValue();
    }
  }
  SendView();
}

void ShowRoomModule::ShowRoomData::SendView() const {
  if (m_pTarget != nullptr) m_pTarget->SetView(m_fRotation, m_fZoom, m_fTilt);
}

void ShowRoomModule::ShowRoomData::ClearInputState() {
  for (Input::InputItem* item : InputItems) {
    if (auto* input = dynamic_cast<Input::AnalogicInputItem*>(item)) input->ResetToInitialValue();
  }
}

void ShowRoomModule::AnalogInput::OnValue(const Input::AnalogicEventParams* params) {
  if (m_pOwner != nullptr && params != nullptr) m_pOwner->OnInput(m_CommandName, params->m_fValue);
}

// ---- reflection

// The input items are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ShowRoomModule::InputBinding::GetMetadata() {
  using R = InputBinding;
  return DescribeClass<R, 2>({"InputBinding"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CommandName", offsetof(R, CommandName), sizeof(CObjectId));
    p.Add<CObjectId>("ShowRoomAction", offsetof(R, ShowRoomAction), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* ShowRoomModule::AnalogInput::GetMetadata() {
  using R = AnalogInput;
  static const CObjectId s_id("ShowRoomAnalogInput");
  return DescribeClass<R, 1>({"ShowRoomAnalogInput", Input::AnalogicInputItem::GetMetadata(), s_id.ToUInt64()},
                             [](ClassProperties&) {});
}

KIV::Metadata::Class* ShowRoomModule::ShowRoomData::GetMetadata() {
  using R = ShowRoomData;
  return DescribeClass<R, 9>({"ShowRoomConfig"}, [](ClassProperties& p) {
    p.AddArray<Input::InputItem*>("InputItems", offsetof(R, InputItems), sizeof(R::InputItems))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.AddArray<InputBinding>("InputBindings", offsetof(R, InputBindings), sizeof(R::InputBindings));
    p.Add<GReal>("RotatationSpeed", offsetof(R, RotatationSpeed), sizeof(GReal));
    p.Add<GReal>("TiltSpeed", offsetof(R, TiltSpeed), sizeof(GReal));
    p.Add<GReal>("ZoomSpeed", offsetof(R, ZoomSpeed), sizeof(GReal));
    p.Add<GReal>("RotatationFilter", offsetof(R, RotatationFilter), sizeof(GReal));
    p.Add<GReal>("TiltFilter", offsetof(R, TiltFilter), sizeof(GReal));
    p.Add<GReal>("ZoomFilter", offsetof(R, ZoomFilter), sizeof(GReal));
    p.Add<GBool>("Cockpit", offsetof(R, Cockpit), sizeof(bool));
  });
}

#pragma GCC diagnostic pop

// Start-up objects: the records are known by name before the configuration is read.
KIV::Metadata::Class* g_pShowRoomInputBindingMetadata = ShowRoomModule::InputBinding::GetMetadata();
KIV::Metadata::Class* g_pShowRoomAnalogInputMetadata = ShowRoomModule::AnalogInput::GetMetadata();
KIV::Metadata::Class* g_pShowRoomConfigMetadata = ShowRoomModule::ShowRoomData::GetMetadata();

// ---- the module

ShowRoomModule::ShowRoomModule(const char* configFile) {
  XmlMetadataReader reader;
  m_pData = configFile != nullptr
                ? static_cast<ShowRoomData*>(reader.ReadFile(configFile, nullptr, ShowRoomData::GetMetadata()))
                : nullptr;
  if (m_pData == nullptr) {
    ShowRoomLog().Warning("\"%s\" could not be read: the showroom has no configuration", configFile ? configFile : "");
  } else {
    for (Input::InputItem* item : m_pData->InputItems) {
      if (auto* input = dynamic_cast<AnalogInput*>(item)) input->m_pOwner = m_pData;
    }
    ShowRoomLog().Info("%d inputs, %d bindings", m_pData->InputItems.Count(), m_pData->InputBindings.Count());
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pEnterNode, "ShowRoom/Enter");
}

ShowRoomModule::~ShowRoomModule() {
  if (m_pEnterNode != nullptr) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pEnterNode, nullptr);
  }
  if (m_pData != nullptr) ShowRoomData::GetMetadata()->GetInstancer()->Destroy(m_pData);
  m_pData = nullptr;
}

void ShowRoomModule::SetTarget(IShowRoomViewTarget* target) {
  if (m_pData != nullptr) m_pData->m_pTarget = target;
}

void ShowRoomModule::Update(float seconds) {
  if (m_pData == nullptr) return;
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  Input::InputUpdateParams params;
  params.m_pInputManager = engine != nullptr ? engine->GetInputManager() : nullptr;
  params.m_fFrameTime = seconds;
  params.m_pContext = m_pData;
  params.m_pContextClass = ShowRoomData::GetMetadata();
  for (Input::InputItem* item : m_pData->InputItems) {
    if (item != nullptr) item->Update(&params);
  }
}

void ShowRoomModule::Activate() {
  if (m_pData == nullptr || m_pData->m_pTarget == nullptr) return;
  m_pData->m_pTarget->Activate();
  m_pData->m_pTarget->SetCockpitMode(!m_pData->Cockpit, true);
  m_pData->ClearInputState();
}

void ShowRoomModule::ClearInputs() {
  if (m_pData != nullptr) m_pData->ClearInputState();
}

void ShowRoomModule::ResetView() {
  if (m_pData == nullptr) return;
  ShowRoomData& data = *m_pData;
  data.ClearInputState();
  data.m_fRotation = 0.0f;
  data.m_fTilt = kDefaultTilt;
  data.m_fZoom = kDefaultZoom;
  data.RotatationSpeed = data.TiltSpeed = data.ZoomSpeed = 0.0f;
  data.RotatationFilter = data.TiltFilter = data.ZoomFilter = 0.0f;
  data.SendView();
  if (data.m_pTarget != nullptr) data.m_pTarget->SetCockpitMode(false, true);
}

void ShowRoomModule::SetCockpit(bool cockpit) {
  if (m_pData != nullptr) m_pData->Cockpit = cockpit;
}
