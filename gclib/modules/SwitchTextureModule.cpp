/*
 * Collects resources of configured types into one request and re-applies it whenever the followed
 * participant changes. LoadConfig fills the type list through the parser, the race notification
 * records the expected owner, and the world notification builds the request from both, so types
 * and race must be in place before the world is. Update then polls NeedsSwitch; Switch asks the
 * subclass for two index lists, edits the attributes of the stored request and hands the whole
 * request to the set manager. The participant is matched as text, so the identifier's formatting
 * is part of the contract.
 */
#include "gclib/modules/SwitchTextureModule.h"

#include <cstddef>
#include <cstdio>

#include "app/ZL_App.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/meta/MakeProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/ZL_XmlDoc.h"

namespace GraphicModule {

namespace {

// The context is built on the first call, so logging does not depend on the order in which static
// objects are initialised.
const KIV::LogContext& SwitchTextureLog() {
  static const KIV::LogContext log("/GCLib/Modules/SwitchTexture");
  return log;
}

}  // namespace

std::string ParticipantIdText(KIV::uint64 id) {
  // Sixteen hex digits and the terminator need 17 characters, so no 64-bit value is cut short. The
  // text is upper case without prefix or padding: 255 gives "FF" and 0 gives "0".
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(id));
  return text;
}

// ---- targets ----

KIV::uint64 CameraTarget::GetTargetId() const {
  // No race, no camera access and no followed vehicle all give kNoTarget, so losing any of them
  // counts as a change of target.
  if (m_pRace == nullptr) return kNoTarget;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  CZL_BaseVehicle* vehicle = cameras != nullptr ? cameras->GetFollowedObject(*m_pRace, 0) : nullptr;
  return vehicle != nullptr ? vehicle->ParticipantId.GetKey() : kNoTarget;
}

KIV::uint64 BeholderCameraTarget::GetTargetId() const {
  // Worked out on each call, so a changed TargetName takes effect at the next poll.
  return CObjectId::ValueOfName(TargetName.c_str());
}

KIV::Metadata::Class* BeholderCameraTarget::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard lives until the function returns, so it spans both the construction of the statics
  // and the filling of the property.
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(BeholderCameraTarget), nullptr, 0, "BeholderCameraTarget", nullptr, 0,
                                      nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[1];
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The class has virtual functions and so is not standard layout, which is what the silenced
    // warning is about. Offset and size must keep describing the same member.
    MakeProperty<GString>(s_p[0], "TargetName", offsetof(BeholderCameraTarget, TargetName), sizeof(GString), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

// ---- parameters ----

KIV::Metadata::Class* SwitchTextureModuleParamParser::ResourceTypes::ID::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using Record = SwitchTextureModuleParamParser::ResourceTypes::ID;
  static KIV::Metadata::Class s_class(sizeof(Record), nullptr, 0, "ResourceType", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[1];
  if (build.First()) {
    // The name given here is the attribute name used in the XML, so renaming it would stop
    // existing data from being read.
    MakeProperty<CObjectId>(s_p[0], "ID", offsetof(Record, ID), sizeof(CObjectId), true);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* SwitchTextureModuleParamParser::ResourceTypes::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(ResourceTypes), nullptr, 0, "ResourceTypes", nullptr, 0, nullptr, nullptr,
                                      nullptr);
  static KIV::Metadata::Property s_p[1];
  if (build.First()) {
    MakeArrayProperty<SwitchTextureModuleParamParser::ResourceTypes::ID>(s_p[0], "ResourceType", offsetof(ResourceTypes, ResourceType),
                          sizeof(ResourceTypes::ResourceType), false);
    s_class.SetProperties(s_p, 1);
  }
  return &s_class;
}

// Types are added to those the module already has: parsing a second element extends the list and
// does not replace it.
bool SwitchTextureModuleParamParser::Parse(CZL_XmlElement* element) {
  if (element == nullptr || m_pModule == nullptr) return false;
  CZL_XmlElement* types = element->FindChild(u"ResourceTypes");
  if (types == nullptr) {
    SwitchTextureLog().Warning("the module's element has no \"ResourceTypes\": nothing is switched");
    return false;
  }
  ResourceTypes record;
  XmlMetadataReader reader;
  reader.ReadElement(types, &record, ResourceTypes::GetMetadata());
  for (int i = 0; i < record.ResourceType.Count(); ++i) m_pModule->AddResourceType(record.ResourceType[i].ID);
  // The module holds its own identifiers by now, so the temporary array can be released.
  record.ResourceType.Free();
  return true;
}

// ---- the base module ----

SwitchTextureModule::SwitchTextureModule(ResourceManagement::ISetManager* setManager)
    : m_pSetManager(setManager), m_pParser(std::make_unique<SwitchTextureModuleParamParser>(this)) {
  m_Request.Reset();
}

SwitchTextureModule::~SwitchTextureModule() {
  m_Request.Reset();
  m_ResourceTypes.Free();
}

bool SwitchTextureModule::AddResourceType(const CObjectId& typeId) {
  for (int i = 0; i < m_ResourceTypes.Count(); ++i) {
    // A type listed twice would put each of its resources into the request twice.
    if (m_ResourceTypes[i] == typeId) return false;
  }
  m_ResourceTypes.PushBack(typeId);
  return true;
}

void SwitchTextureModule::LoadConfig(CZL_XmlElement* element) {
  // The result is not passed on. Without types the module simply never becomes ready, because
  // IsReady requires at least one.
  if (element != nullptr) m_pParser->Parse(element);
}

void SwitchTextureModule::OnNotify(const HandleParams& params) {
  if (params.m_iCode == kRaceSet) {
    // The argument is an untyped value that holds the race pointer for this code only; null means
    // the race is gone.
    const auto* race = reinterpret_cast<const CAbsRace*>(params.m_Argument);
    m_bHasRace = race != nullptr;
    m_RaceOwner = race != nullptr ? ResourceManagement::kRaceResourceOwner : CObjectId();
  } else if (params.m_iCode == kWorldSet) {
    // Readiness is computed only here, from the race state known at this moment. A race set later
    // does not change m_bReady until the next world notification.
    BuildRequest();
  }
}

void SwitchTextureModule::BuildRequest() {
  m_Request.Reset();
  m_bReady = false;
  // Without a set manager m_bReady stays false, so IsReady refuses.
  if (m_pSetManager == nullptr) return;
  m_Request.setId = m_pSetManager->GetCurrentSetId();
  for (int t = 0; t < m_ResourceTypes.Count(); ++t) {
    std::vector<CObjectId> ids;
    m_pSetManager->ListResources(m_ResourceTypes[t], ids);
    for (const CObjectId& id : ids) {
      ResourceManagement::ResourceRequest request;
      request.typeId = m_ResourceTypes[t];
      // A resource without a parameter record still gets a request, with its type and a default
      // parameter.
      if (const ResourceManagement::ResourceParam* param = m_pSetManager->FindResourceParam(m_ResourceTypes[t], id)) {
        request.param = *param;
      }
      m_Request.requests.push_back(request);
    }
  }
  // Each request drops its second sub-resource; a request with fewer keeps its list.
  for (ResourceManagement::ResourceRequest& request : m_Request.requests) {
    // The count check guarantees that index 1 exists. Three components leave the first and the
    // third.
    if (request.param.GetComponentCount() >= 2) request.param.RemoveComponent(1);
  }
  m_Request.valid = true;
  // A reproducible run applies its sets on the calling thread.
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  // With no application or no engine the request is not synchronous.
  m_Request.synchronous = engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep;
  bool ready = true;
  for (int t = 0; t < m_ResourceTypes.Count(); ++t) {
    // One type that the race does not own is enough to hold everything back. With no types the
    // loop leaves ready true, which is why IsReady checks the type count itself.
    if (!m_bHasRace || m_pSetManager->GetTypeOwner(m_ResourceTypes[t]) != m_RaceOwner) ready = false;
  }
  m_bReady = ready;
  SwitchTextureLog().Info("%d resources of %d types to switch%s", static_cast<int>(m_Request.requests.size()),
                          m_ResourceTypes.Count(), m_bReady ? "" : " (not ready)");
}

bool SwitchTextureModule::IsReady() const {
  return m_ResourceTypes.Count() > 0 && m_Request.valid && !m_Request.requests.empty() && m_bReady;
}

void SwitchTextureModule::Update(float, float) {
  if (NeedsSwitch()) Switch();
}

bool SwitchTextureModule::IsLowQuality(const ResourceManagement::ResourceRequest& request) {
  return request.param.HasAttribute(CObjectId(kLowQuality));
}

void SwitchTextureModule::SetLowQuality(int index, bool lowQuality) {
  if (index < 0 || index >= static_cast<int>(m_Request.requests.size())) return;
  ResourceManagement::ResourceRequest& request = m_Request.requests[static_cast<size_t>(index)];
  // Leaving early when the state already fits keeps the attribute from being set twice or removed
  // when absent.
  if (IsLowQuality(request) == lowQuality) return;
  if (lowQuality) {
    // Only the presence of the attribute is tested, by IsLowQuality; its value just repeats the
    // name.
    request.param.SetAttribute(CObjectId(kLowQuality), kLowQuality);
  } else {
    request.param.RemoveAttribute(CObjectId(kLowQuality));
  }
}

void SwitchTextureModule::AllIndices(std::vector<int>& out) const {
  out.clear();
  for (size_t i = 0; i < m_Request.requests.size(); ++i) out.push_back(static_cast<int>(i));
}

void SwitchTextureModule::Switch() {
  std::vector<int> low;
  std::vector<int> full;
  // Both lists are collected before any attribute changes, so the subclass judges the request in
  // one consistent state. An index found in both lists would end at full quality, because that
  // list is applied second.
  CollectLowQuality(low);
  CollectFullQuality(full);
  for (int index : low) SetLowQuality(index, true);
  for (int index : full) SetLowQuality(index, false);
  // The attributes are already updated at this point; without a set manager or requests only the
  // applying is left out.
  if (m_pSetManager == nullptr || m_Request.requests.empty()) return;
  if (!m_pSetManager->ApplySetData(m_Request)) {
    SwitchTextureLog().Warning("the switched resources could not be applied to their set");
  }
}

// ---- the camera-target module ----

CameraTargetSwitchTextureModule::CameraTargetSwitchTextureModule(ResourceManagement::ISetManager* setManager,
                                                                 ICameraTarget* target)
    : SwitchTextureModule(setManager),
      m_ParticipantText(ParticipantIdText(CObjectId().ToUInt64())),
      m_LastTargetId(CObjectId().ToUInt64()),
      m_pTarget(target != nullptr ? target : new CameraTarget()) {}

CameraTargetSwitchTextureModule::~CameraTargetSwitchTextureModule() = default;

void CameraTargetSwitchTextureModule::OnNotify(const HandleParams& params) {
  SwitchTextureModule::OnNotify(params);
  // The target gets the race even when it is null; a CameraTarget then answers kNoTarget.
  if (params.m_iCode == kRaceSet) m_pTarget->SetRace(reinterpret_cast<CAbsRace*>(params.m_Argument));
}

// Compares the live target with the one of the last switch, so a steady camera costs one lookup
// per update. The remembered value starts as the default identifier, and the first switch comes
// once the target differs from it.
bool CameraTargetSwitchTextureModule::NeedsSwitch() { return m_pTarget->GetTargetId() != m_LastTargetId; }

void CameraTargetSwitchTextureModule::Switch() {
  // The target and its text must be stored before the base method runs, because that calls the
  // collectors and they compare against m_ParticipantText. Stored afterwards, the resources of the
  // previous target would be kept at full quality.
  m_LastTargetId = m_pTarget->GetTargetId();
  m_ParticipantText = ParticipantIdText(m_LastTargetId);
  SwitchTextureModule::Switch();
  int full = 0;
  for (const ResourceManagement::ResourceRequest& request : m_Request.requests) {
    if (!IsLowQuality(request)) ++full;
  }
  SwitchTextureLog().Info("the camera follows %s: %d of %d resources at full quality, %d with \"LowQuality\"",
                          m_ParticipantText.c_str(), full, static_cast<int>(m_Request.requests.size()),
                          static_cast<int>(m_Request.requests.size()) - full);
}

// The index is not checked here; it must come from AllIndices.
bool CameraTargetSwitchTextureModule::MatchesTarget(int index) const {
  const ResourceManagement::ResourceParam& param = m_Request.requests[static_cast<size_t>(index)].param;
  const CObjectId key(kParticipantId);
  // A resource that names no participant never matches.
  bool present = false;
  for (int i = 0; i < param.GetAttributeCount(); ++i) {
    if (param.GetAttributeAt(i).id == key) present = true;
  }
  // The comparison is exact. A target of 0x1A2B matches the attribute "1A2B", but neither "1a2b"
  // nor "0x1A2B".
  return present && m_ParticipantText == param.GetAttribute(key).c_str();
}

// The exact complement of CollectFullQuality: each index lands in one list only. If of three
// requests only index 1 names the target, this gives 0 and 2 and the other gives 1.
void CameraTargetSwitchTextureModule::CollectLowQuality(std::vector<int>& out) const {
  std::vector<int> all;
  AllIndices(all);
  out.clear();
  for (int index : all) {
    if (!MatchesTarget(index)) out.push_back(index);
  }
}

void CameraTargetSwitchTextureModule::CollectFullQuality(std::vector<int>& out) const {
  std::vector<int> all;
  AllIndices(all);
  out.clear();
  for (int index : all) {
    if (MatchesTarget(index)) out.push_back(index);
  }
}

void CameraTargetSwitchTextureModule::Register() {
  // The set manager is looked up when a module is created, not at registration. Each module owns
  // its own wrapper and target through its unique pointers.
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* {
    return new CameraTargetSwitchTextureModule(
        new ResourceManagement::SetManagerWrapper(ResourceManagement::SetManager::GetInstance()), new CameraTarget());
  });
}

}  // namespace GraphicModule
