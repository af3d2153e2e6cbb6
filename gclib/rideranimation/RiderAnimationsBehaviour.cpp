#include "gclib/rideranimation/RiderAnimationsBehaviour.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "gamelib/AbsRace/AbsRace.h"
#include "animation/actor/ActorInstance.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupReferenceNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/mcore/Core.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/SetManager.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/rideranimation/RagdollController.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/RowProduct.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/Terrain.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(GraphicModule::AnimKitModule::kVehicleSlots >= CAbsRace::kMaxVehicles, "a joint slot for every vehicle of a race");

namespace GCLib {

namespace {

bool RaceIsReplaying() {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->Replay;
}

ResourceManagement::GraphicResourceManagerBase* g_resourceManager = nullptr;
bool (*g_replayQuery)() = nullptr;
KIV::int32 g_createdBehaviours = 0;

constexpr KIV::uint32 kBoundsReferenceClass = 0x1C27D012u;
constexpr float kRadiansToDegrees = 57.2957763671875f;

KIV::uint64 ParamId(const char* name) { return KIV::Hash64(name); }

const KIV::LogContext& RiderLog() {
  static const KIV::LogContext log("/GAME3D/ANIMATION/RIDER");
  return log;
}

MCore::Matrix ToKit(const KIV::GMatrix& m) {
  MCore::Matrix r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}
KIV::GMatrix FromKit(const MCore::Matrix& m) {
  KIV::GMatrix r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

MCore::Matrix ToKit(const float* m) {
  MCore::Matrix r;
  std::memcpy(r.m, m, sizeof r.m);
  return r;
}

MCore::Matrix WorldOf(const KIV::CObject3d* object) {
  KIV::GMatrix world = KIV::GMatrix::IDENTITY;
  if (object != nullptr) ComputeWorldMatrix(world, object);
  return ToKit(world);
}

// An object's matrix relative to the root of its tree (the bike's chassis for a bike node).
MCore::Matrix InBikeFrame(const KIV::CObject3d* object) {
  MCore::Matrix local;
  for (const KIV::CObject3d* o = object; o != nullptr && o->GetParent() != nullptr; o = o->GetParent()) {
    local = local * ToKit(o->GetLocalMatrix());
  }
  return local;
}

MCore::Matrix AnimBehaviourRigidInverse(const MCore::Matrix& m) {
  MCore::Matrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  }
  for (int j = 0; j < 3; ++j) r.m[3][j] = -(m.m[3][0] * r.m[0][j] + m.m[3][1] * r.m[1][j] + m.m[3][2] * r.m[2][j]);
  return r;
}

// Euler angles (x, y, z) of a unit quaternion, degrees.
KIV::GVector3 EulerDegrees(const MCore::Quaternion& q) {
  const float sinr = 2.0f * (q.w * q.x + q.y * q.z);
  const float cosr = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float sinp = 2.0f * (q.w * q.y - q.z * q.x);
  sinp = std::clamp(sinp, -1.0f, 1.0f);
  const float siny = 2.0f * (q.w * q.z + q.x * q.y);
  const float cosy = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  return {std::atan2(sinr, cosr) * kRadiansToDegrees, std::asin(sinp) * kRadiansToDegrees,
          std::atan2(siny, cosy) * kRadiansToDegrees};
}

// A grip's turn as the IK record holds it: the aim's rotation, turned onto the hand's axes, in degrees.
KIV::GVector3 GripTurn(const MCore::Matrix& aim) { return EulerDegrees(aim.GetRotation() * MCore::Quaternion(0.5f, 0.5f, 0.5f, 0.5f)); }

float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// ---- the records' reflection: property names are the blend setup's parameter names

KIV::Metadata::Class* RiderComponentEFxInput::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(RiderComponentEFxInput), nullptr, 0,
                                      "RiderAnimationsBehaviour::RiderComponentEFxInput", nullptr, 0, nullptr, nullptr,
                                      nullptr);
  static KIV::Metadata::Property s_p[56];
  if (build.First()) {
    using R = RiderComponentEFxInput;
    int i = 0;
#define ZEPH_FLOAT(name) MakeProperty<GReal>(s_p[i++], #name, offsetof(R, name), sizeof(GReal), false)
#define ZEPH_INT(name) MakeProperty<GInt>(s_p[i++], #name, offsetof(R, name), sizeof(GInt), false)
#define ZEPH_BOOL(name) MakeProperty<GBool>(s_p[i++], #name, offsetof(R, name), sizeof(GBool), false)
    ZEPH_FLOAT(Speed); ZEPH_FLOAT(BikeSpeed); ZEPH_FLOAT(Lean); ZEPH_FLOAT(BikeLean); ZEPH_FLOAT(RiderElevation);
    ZEPH_FLOAT(RiderWeight); ZEPH_FLOAT(TuckedIn); ZEPH_FLOAT(BikeElevation); ZEPH_FLOAT(Accelerator);
    ZEPH_FLOAT(EFXValueForaGamba); ZEPH_BOOL(BrakeRear); ZEPH_FLOAT(BrakeFront); ZEPH_FLOAT(Clutch);
    ZEPH_FLOAT(ChangeGear); ZEPH_FLOAT(PreTurnLegOut); ZEPH_FLOAT(FootOut); ZEPH_BOOL(ActivateJump);
    ZEPH_BOOL(ActivateBurnout); ZEPH_BOOL(ActivateReverse); ZEPH_BOOL(ActivateLookBack); ZEPH_BOOL(ActivateFall);
    ZEPH_INT(PoseBeforeStart); ZEPH_BOOL(ActivatePoseBeforeStart); ZEPH_BOOL(ActivateEndRace);
    ZEPH_BOOL(ActivateEndStartingGrid); ZEPH_BOOL(ActivateEndRaceGood); ZEPH_BOOL(ActivateEndRaceBad);
    ZEPH_BOOL(ActivateIdle); ZEPH_INT(TypeTurn); ZEPH_INT(TypeWin); ZEPH_INT(TypeLose); ZEPH_INT(ForceAnim);
    ZEPH_FLOAT(EstimateFallImpactTime); ZEPH_BOOL(FallTrackCollision);
    MakeProperty<GVector3>(s_p[i++], "InitialSpeedVec", offsetof(R, InitialSpeedVec), sizeof(GVector3), false);
    ZEPH_INT(TypeAnimFall); ZEPH_INT(TypeTerrain); ZEPH_INT(TypeAnimWobble); ZEPH_INT(TypeAnimBadEvents);
    ZEPH_FLOAT(SkidLeft); ZEPH_FLOAT(SkidRight); ZEPH_INT(TrickAnim); ZEPH_INT(SpecialAnim); ZEPH_FLOAT(TrickAnimTime);
    ZEPH_INT(TypeSGrid); ZEPH_INT(LOD); ZEPH_INT(TypeAnimLineCross); ZEPH_BOOL(IsFlying); ZEPH_INT(RandomValue);
#undef ZEPH_FLOAT
#undef ZEPH_INT
#undef ZEPH_BOOL
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}

KIV::Metadata::Class* RiderComponentEFxIK::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(RiderComponentEFxIK), nullptr, 0,
                                      "RiderAnimationsBehaviour::RiderComponentEFxIK", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[10];
  if (build.First()) {
    using R = RiderComponentEFxIK;
    int i = 0;
#define ZEPH_VEC(name) MakeProperty<GVector3>(s_p[i++], #name, offsetof(R, name), sizeof(GVector3), false)
    ZEPH_VEC(LeftHandlePosition); ZEPH_VEC(RightHandlePosition); ZEPH_VEC(LeftHandleRotation);
    ZEPH_VEC(RightHandleRotation); ZEPH_VEC(LeftFootPosition); ZEPH_VEC(RightFootPosition);
    ZEPH_VEC(LeftHandlePositionOffset); ZEPH_VEC(RightHandlePositionOffset); ZEPH_VEC(LeftFootPositionOffset);
    ZEPH_VEC(RightFootPositionOffset);
#undef ZEPH_VEC
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}

// ---- parameter binding

void AKITParameterBinding::Build(void* record, const KIV::Metadata::Class* cls, AnimKit::BlendSetupInstance* instance) {
  Clear();
  if (record == nullptr || cls == nullptr || instance == nullptr) return;
  const AnimKit::BlendSetup* setup = instance->GetBlendSetup();
  for (uint32_t i = 0; i < setup->GetNumParameters() && i < instance->GetNumParameterValues(); ++i) {
    MCore::Attribute* attribute = instance->GetParameterValue(i);
    const KIV::Metadata::Property* property = cls->GetProperty(setup->GetParameter(i)->GetName());
    if (attribute == nullptr || property == nullptr) continue;
    // A member of another value type would be read as the parameter's type: such pairs are left out.
    int list = -1;
    KIV::Metadata::XmlType wanted = KIV::Metadata::kXmlReal;
    switch (attribute->GetType()) {
      case MCore::AttributeFloat::TYPE_ID_VALUE: list = 0; wanted = KIV::Metadata::kXmlReal; break;
      case MCore::AttributeInt32::TYPE_ID_VALUE: list = 1; wanted = KIV::Metadata::kXmlInt; break;
      case MCore::AttributeBool::TYPE_ID_VALUE: list = 2; wanted = KIV::Metadata::kXmlBool; break;
      case MCore::AttributeVector2::TYPE_ID_VALUE: list = 3; wanted = KIV::Metadata::kXmlVector2; break;
      case MCore::AttributeVector3::TYPE_ID_VALUE: list = 4; wanted = KIV::Metadata::kXmlVector3; break;
      case MCore::AttributeVector4::TYPE_ID_VALUE: list = 5; wanted = KIV::Metadata::kXmlVector4; break;
      default: break;
    }
    if (list < 0 || property->GetXmlType() != wanted) continue;
    m_pairs[list].push_back({attribute, property->GetDataPtr(static_cast<const void*>(record), 0)});
  }
}

void AKITParameterBinding::Apply() const {
  for (const Pair& p : m_pairs[1]) static_cast<MCore::AttributeInt32*>(p.attribute)->SetValue(*static_cast<const KIV::int32*>(p.source));
  for (const Pair& p : m_pairs[0]) static_cast<MCore::AttributeFloat*>(p.attribute)->SetValue(*static_cast<const float*>(p.source));
  for (const Pair& p : m_pairs[2]) static_cast<MCore::AttributeBool*>(p.attribute)->SetValue(*static_cast<const bool*>(p.source));
  for (const Pair& p : m_pairs[3]) {
    const float* v = static_cast<const float*>(p.source);
    static_cast<MCore::AttributeVector2*>(p.attribute)->SetValue(MCore::Vector2(v[0], v[1]));
  }
  for (const Pair& p : m_pairs[4]) {
    const float* v = static_cast<const float*>(p.source);
    static_cast<MCore::AttributeVector3*>(p.attribute)->SetValue(MCore::Vector3(v[0], v[1], v[2]));
  }
  for (const Pair& p : m_pairs[5]) {
    const float* v = static_cast<const float*>(p.source);
    static_cast<MCore::AttributeVector4*>(p.attribute)->SetValue(MCore::Vector4(v[0], v[1], v[2], v[3]));
  }
}

void AKITParameterBinding::Clear() {
  for (auto& list : m_pairs) list.clear();
}

bool AKITParameterBinding::Reads(const void* member) const {
  for (const auto& list : m_pairs) {
    for (const Pair& p : list) {
      if (p.source == member) return true;
    }
  }
  return false;
}

int AKITParameterBinding::GetPairCount() const {
  int count = 0;
  for (const auto& list : m_pairs) count += static_cast<int>(list.size());
  return count;
}

// ---- the behaviour

void RiderAnimationsBehaviour::SetResourceManager(ResourceManagement::GraphicResourceManagerBase* manager) {
  g_resourceManager = manager;
}

void RiderAnimationsBehaviour::SetReplayPlaybackQuery(bool (*query)()) { g_replayQuery = query; }

RiderAnimationsBehaviour::RiderAnimationsBehaviour(KIV::uint64 behaviourModelId, std::vector<KIV::uint64> modelIds)
    : m_ModelIds(std::move(modelIds)), m_uiBehaviourModelId(behaviourModelId) {
  // Seeded by creation order, so that two runs of one race draw the same variants.
  m_iRandomState = ++g_createdBehaviours;
  m_pBoundsReference = KIV::NewObject<KIV::CObject3d>("", kBoundsReferenceClass);
  m_CallBack.SetOwner(this);
  m_GateBegin.Bind(this, &RiderAnimationsBehaviour::OnGateSelectionBegin);
  m_GateEnd.Bind(this, &RiderAnimationsBehaviour::OnGateSelectionEnd);
}

RiderAnimationsBehaviour::~RiderAnimationsBehaviour() {
  {
    std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
    if (m_pRiderModel != nullptr) {
      if (auto* skin = static_cast<KIV::SkinController*>(m_pRiderModel->GetController(KIV::SkinController::kClassId))) {
        skin->SetBoundingVolumeReference(nullptr);
      }
    }
    if (m_Actor.GetActorInstance() != nullptr) m_Actor.GetActorInstance()->SetCustomCallBack(nullptr);
    AnimationHandOver::Forget(this);
    m_Actor.DestroyInstance();
    KIV::SafeRelease(m_pBoundsReference);
  }
  m_GateBegin.Leave();
  m_GateEnd.Leave();
  m_Models.clear();
  m_Actor.Clear();
}

AKITProject* RiderAnimationsBehaviour::FindProject(KIV::uint64 typeId, KIV::uint64 labelId) const {
  ResourceManagement::GraphicResourceManagerBase* manager = g_resourceManager;
  if (manager == nullptr) manager = ResourceManagement::SetManager::GetInstance()->GetResourceManager();
  if (manager == nullptr) return nullptr;
  KIV::CGrowableArray<ResourceManagement::Resource*> resources;
  manager->CollectResourcesOfType(CObjectId::FromUInt64(typeId), resources);
  for (ResourceManagement::Resource* resource : resources) {
    if (resource->GetClassID() != ResourceManagement::ResourceImpl<AKITEntry>::kClassId) continue;
    const AKITEntry* entry = static_cast<ResourceManagement::ResourceImpl<AKITEntry>*>(resource)->GetObject();
    if (entry == nullptr) continue;
    if (AKITProject* project = entry->FindProject(labelId)) return project;
  }
  return nullptr;
}

const KIV::CSkeleton* RiderAnimationsBehaviour::RiderSkeleton(const KIV::CObject3d* model) {
  if (model == nullptr) return nullptr;
  const auto* skin = static_cast<const KIV::SkinController*>(model->GetController(KIV::SkinController::kClassId));
  if (skin == nullptr) return nullptr;
  return skin->GetSkeleton(1) != nullptr ? skin->GetSkeleton(1) : skin->GetSkeleton(0);
}

bool RiderAnimationsBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  AnimationParams& params = AnimationParams::Get();
  params.Load();
  // The rider's model: the named object of the first item (its first object when none is named).
  if (GraphicItem* item = GetGraphicItem(0)) {
    m_pRiderModel = m_uiBehaviourModelId != 0 ? item->FindObject3dById(m_uiBehaviourModelId) : item->GetObject(0);
  }
  // The race hands the behaviours their vehicle before it attaches them: the joints are found again
  // on the model.
  FindJointIndices();
  m_bReplayPlayback = false;
  m_bAnimate = m_bSkinned = false;
  m_bPlayer = component->GetCustomFlag();
  const bool ragdoll = strcasecmp(GetParameter(ParamId("RagdollSupported")).c_str(), "true") == 0;
  auto idOf = [this](const char* key) { return CObjectId(GetParameter(ParamId(key)).c_str()).ToUInt64(); };
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  AKITProject* project = FindProject(idOf("AnimKitResourceType"), idOf("AnimKitFileLabel"));
  if (project == nullptr || !m_Actor.CreateFromProject(*project, "Start", ragdoll)) {
    m_bAttached = false;
    return false;
  }
  // Name ids belong to the kit's string pool, made again when the kit starts again.
  m_iWatchedStateName = -1;
  m_bWatchedStateRides = false;
  m_EnteredStates.clear();
  // A vehicle handed over before the actor existed gets its ragdoll now.
  if (m_pRagdollWorld != nullptr) m_Actor.SetRagdoll(m_pRagdollWorld);
  static const char* const kReachNodeNames[4] = {"Base HumanLHand", "Base HumanRHand", "Base HumanLFoot", "Base HumanRFoot"};
  for (int k = 0; k < 4; ++k) m_Actor.FindNodeByName(kReachNodeNames[k], &m_ReachNodes[k]);
  auto* riderSkin = m_pRiderModel != nullptr
                        ? static_cast<KIV::SkinController*>(m_pRiderModel->GetController(KIV::SkinController::kClassId))
                        : nullptr;
  if (riderSkin != nullptr) riderSkin->SetBoundingVolumeReference(m_pBoundsReference);

  std::vector<std::string> boxes;
  {
    std::string list = GetParameter(ParamId("BBoxes")).c_str();
    size_t start = 0;
    while (start <= list.size()) {
      const size_t comma = list.find(',', start);
      std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!name.empty()) boxes.push_back(name);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  std::vector<KIV::uint64> ids = m_ModelIds;
  if (ids.empty() && m_pRiderModel != nullptr) ids.push_back(m_pRiderModel->GetNameId());
  m_Models.clear();
  for (KIV::uint64 id : ids) {
    KIV::CObject3d* object = component->FindObject3d(id);
    if (object == nullptr && m_pRiderModel != nullptr && m_pRiderModel->GetNameId() == id) object = m_pRiderModel;
    if (object == nullptr) continue;
    auto* skin = static_cast<KIV::SkinController*>(object->GetController(KIV::SkinController::kClassId));
    const KIV::CSkeleton* skeleton = RiderSkeleton(object);
    if (skin == nullptr || skeleton == nullptr) continue;
    skin->SetCompilesPaletteAtRender(false);
    BoundModel model;
    model.object = object;
    model.palette.Resize(skeleton->GetJointCount());
    for (KIV::GMatrix& m : model.palette) m = KIV::GMatrix::IDENTITY;
    m_Models.push_back(std::move(model));
    BoundModel& kept = m_Models.back();
    kept.row = m_Actor.BindModel(*skeleton, kept.palette.IsEmpty() ? nullptr : &kept.palette[0].m[0][0], boxes);
  }

  m_Actor.ActivateStateByName("Start");
  if (AnimKit::ActorInstance* instance = m_Actor.GetActorInstance()) {
    instance->SetCustomCallBack(&m_CallBack);
    m_Actor.Place(WorldOf(m_pRiderModel));
  }
  m_InputBinding.Build(&m_Input, RiderComponentEFxInput::GetMetadata(), m_Actor.GetBlendSetupInstance());
  m_IKBinding.Build(&m_IK, RiderComponentEFxIK::GetMetadata(), m_Actor.GetBlendSetupInstance());
  m_GripTurnRead[0] = m_IKBinding.Reads(&m_IK.LeftHandleRotation);
  m_GripTurnRead[1] = m_IKBinding.Reads(&m_IK.RightHandleRotation);
  // A turn that this setup reads takes the last aim kept under the one before, even when the grip
  // is missing now and ComputeIK leaves the turn as it is.
  MakePendingGripTurns();

  m_Input.TypeWin = m_Input.TypeLose = m_Input.TypeSGrid = 0;
  if (params.AKIT_TotalWinAnimTypes != 0) {
    m_Input.TypeWin = static_cast<KIV::int32>(static_cast<KIV::uint32>(Ran0Random::NextInt(m_iRandomState)) %
                                              static_cast<KIV::uint32>(std::abs(params.AKIT_TotalWinAnimTypes)));
  }
  if (params.AKIT_TotalLoseAnimTypes != 0) {
    m_Input.TypeLose = static_cast<KIV::int32>(static_cast<KIV::uint32>(Ran0Random::NextInt(m_iRandomState)) %
                                               static_cast<KIV::uint32>(std::abs(params.AKIT_TotalLoseAnimTypes)));
  }
  m_Input.SkidLeft = m_Input.SkidRight = 0.0f;
  m_Input.BikeElevation = 0.5f;
  m_Input.ActivateBurnout = m_Input.ActivateReverse = m_Input.ActivateEndRaceGood = m_Input.ActivateEndRaceBad = false;
  m_InputBinding.Apply();

  m_fAngleMin = GetFloatParam(ParamId("AngleMin"), m_fAngleMin);
  m_fAngleMax = GetFloatParam(ParamId("AngleMax"), m_fAngleMax);
  m_fSpeedNormalizer = GetFloatParam(ParamId("SpeedNormalizer"), m_fSpeedNormalizer);
  float x = 0, y = 0, z = 0;
  if (std::sscanf(GetParameter(ParamId("StandardPoseOffset")).c_str(), "%g,%g,%g", &x, &y, &z) == 3) {
    m_StandardPoseOffset = {x, y, z};
  }
  m_StandardPose = MCore::Matrix();
  m_StandardPose.SetTranslation({-m_StandardPoseOffset.x, -m_StandardPoseOffset.y, -m_StandardPoseOffset.z});
  if (m_pRiderPos != nullptr) {
    // Taken in the bike's own frame: the bike may already stand on the grid when the rider attaches,
    // and the placement multiplies in the rider-position's world matrix again every frame.
    const MCore::Vector3 t = InBikeFrame(m_pRiderPos).GetTranslation();
    m_RiderFrame.SetTranslation({t.x - m_StandardPoseOffset.x, t.y - m_StandardPoseOffset.y, t.z - m_StandardPoseOffset.z});
  }
  ComputeIK();
  m_GateBegin.Subscribe("/Race/StartSequence/GateSelection/Begin");
  m_GateEnd.Subscribe("/Race/StartSequence/GateSelection/End");
  return true;
}

void RiderAnimationsBehaviour::OnGateSelectionBegin() {
  AnimationHandOver::NoteWhileAhead("the gate selection begins");
  m_CallBack.SetOwner(nullptr);
}
void RiderAnimationsBehaviour::OnGateSelectionEnd() {
  AnimationHandOver::NoteWhileAhead("the gate selection ends");
  m_CallBack.SetOwner(this);
}

void RiderAnimationsBehaviour::Reset() {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  m_Actor.ResetToStand();
}

void RiderAnimationsBehaviour::LinkBike(GraphicComponentInterface* bike) {
  std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
  auto find = [bike](const char* name) -> KIV::CObject3d* {
    GraphicItem* item = bike != nullptr ? bike->FindGraphicItem(KIV::Hash64(name)) : nullptr;
    if (item == nullptr && bike != nullptr) return bike->FindObject3d(KIV::Hash64(name));
    return item != nullptr ? item->GetObject(0) : nullptr;
  };
  m_pRightFoot = find("RightFootPos");
  m_pLeftFoot = find("LeftFootPos");
  m_pRightHandle = find("RightHandlePos");
  m_pLeftHandle = find("LeftHandlePos");
  m_pHandleBone = find("BONE_HANDLE");
  m_pRiderPos = find("RIDERPOS");
  m_Placement = m_pRiderPos != nullptr ? WorldOf(m_pRiderPos) : MCore::Matrix();
  if (m_pRiderModel != nullptr) UpdateObjectBufferController(m_Placement, m_pRiderModel);
}

int RiderAnimationsBehaviour::LinkRiderToBike(GraphicComponentInterface* rider, GraphicComponentInterface* bike) {
  int linked = 0;
  for (int b = 0; rider != nullptr && b < rider->GetBehaviourCount(); ++b) {
    GraphicBehaviourInterface* behaviour = rider->GetBehaviourAt(b);
    if (behaviour == nullptr || behaviour->GetClassId() != kClassId) continue;
    static_cast<RiderAnimationsBehaviour*>(behaviour)->LinkBike(bike);
    ++linked;
  }
  return linked;
}

bool RiderAnimationsBehaviour::ReachesBike(const GraphicComponentInterface* rider) {
  for (int b = 0; rider != nullptr && b < rider->GetBehaviourCount(); ++b) {
    const GraphicBehaviourInterface* behaviour = rider->GetBehaviourAt(b);
    if (behaviour == nullptr || behaviour->GetClassId() != kClassId) continue;
    const auto* animation = static_cast<const RiderAnimationsBehaviour*>(behaviour);
    if (animation->m_pLeftHandle != nullptr && animation->m_pRightHandle != nullptr && animation->m_pLeftFoot != nullptr &&
        animation->m_pRightFoot != nullptr && animation->m_pHandleBone != nullptr) {
      return true;
    }
  }
  return false;
}

bool RiderAnimationsBehaviour::IsSeatedOnBike(const GraphicComponentInterface* rider) {
  for (int b = 0; rider != nullptr && b < rider->GetBehaviourCount(); ++b) {
    const GraphicBehaviourInterface* behaviour = rider->GetBehaviourAt(b);
    if (behaviour != nullptr && behaviour->GetClassId() == kClassId &&
        static_cast<const RiderAnimationsBehaviour*>(behaviour)->GetRiderPosition() != nullptr) {
      return true;
    }
  }
  return false;
}

void RiderAnimationsBehaviour::SetGameObject(void* gameObject) {
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  m_pRagdollWorld = physics != nullptr ? physics->GetWorld() : nullptr;
  m_iVehicleIndex = vehicle != nullptr ? vehicle->GetIndex() : -1;
  {
    std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
    m_Actor.SetRagdoll(m_pRagdollWorld);
  }
  m_pPhysics = physics;
  m_pPhysicsRider = physics != nullptr ? physics->Rider : nullptr;
  const int slot = vehicle != nullptr ? vehicle->GetIndex() : -1;
  const char* paths[2] = {GetParameter(ParamId("JointMetadataPath")).c_str(),
                          GetParameter(ParamId("SecondJointMetadataPath")).c_str()};
  for (int k = 0; k < 2; ++k) {
    m_JointDest[k] = &m_Dummy;
    if (paths[k][0] != '\0' && slot >= 0 && slot < kVehicleSlots) {
      // The arrays hold one matrix per vehicle slot; a vehicle beyond them writes the dummy.
      KIV::MetadataQuery query(paths[k], nullptr);
      KIV::MetadataQueryResult result;
      if (query.Execute(result) && result.GetNumOfResults() > slot) {
        m_JointDest[k] = static_cast<KIV::GMatrix*>(result.GetResult(slot));
      }
    }
  }
  FindJointIndices();
}

void RiderAnimationsBehaviour::FindJointIndices() {
  const char* joints[2] = {GetParameter(ParamId("JointWorldMatrixName")).c_str(),
                           GetParameter(ParamId("SecondJointWorldMatrixName")).c_str()};
  const KIV::CSkeleton* skeleton = RiderSkeleton(m_pRiderModel);
  for (int k = 0; k < 2; ++k) {
    m_JointIndex[k] = 0;
    const KIV::uint64 id = KIV::Hash64(AKITActorObject::MakeJointKey(joints[k]).c_str());
    for (int j = 0; skeleton != nullptr && j < skeleton->GetJointCount(); ++j) {
      if (skeleton->GetJointNameId(j) == id) {
        m_JointIndex[k] = j;
        break;
      }
    }
  }
}

void RiderAnimationsBehaviour::ClearGameObject() {
  {
    std::lock_guard<std::recursive_mutex> guard(GetAnimationLock());
    m_Actor.SetRagdoll(nullptr);
  }
  m_pRagdollWorld = nullptr;
  if (m_pPhysics != nullptr && m_pPhysics->Rider != nullptr) m_pPhysics->Rider->m_ragdollDriven = false;
  m_pPhysicsRider = nullptr;
  m_pPhysics = nullptr;
  m_JointDest[0] = m_JointDest[1] = &m_Dummy;
  m_JointIndex[0] = m_JointIndex[1] = 0;
}

const rideranim::AnimRiderParams& RiderAnimationsBehaviour::RiderParams() const {
  return m_bPlayer ? AnimationParams::Get().Player : AnimationParams::Get().AI;
}

float RiderAnimationsBehaviour::LeanAverage(float* window, int& next, int size, float value) {
  size = std::clamp(size, 0, kLeanWindow);
  if (size == 0) return value;
  window[next % size] = value;
  next = (next + 1) % size;
  float sum = 0.0f;
  for (int i = 0; i < size; ++i) sum += window[i];
  return sum / static_cast<float>(size);
}

void RiderAnimationsBehaviour::MakePendingGripTurns() {
  KIV::GVector3* turns[2] = {&m_IK.LeftHandleRotation, &m_IK.RightHandleRotation};
  for (int k = 0; k < 2; ++k) {
    if (m_GripTurnPending[k]) {
      const GripAimFactors& aim = m_GripAim[k];
      *turns[k] = GripTurn(aim.local * aim.handle * aim.reference);
      m_GripTurnPending[k] = false;
    }
  }
}

const RiderComponentEFxIK& RiderAnimationsBehaviour::GetIKRecord() {
  MakePendingGripTurns();
  return m_IK;
}

void RiderAnimationsBehaviour::ComputeIK() {
  const MCore::Matrix reference = AnimBehaviourRigidInverse(m_RiderFrame);
  // The handlebar bone in the bike's own frame, as the rider frame and the foot rests are: its world
  // matrix put the grips wherever the bike stood on the track, metres away from the rider's hands.
  const MCore::Matrix handle = InBikeFrame(m_pHandleBone);
  // Each grip's aim is made on every call from its local matrix, offset, the handlebar and the rider
  // frame; its turn only when a parameter reads it, else its factors are kept for GetIKRecord and the
  // position is the aim's translation row alone, made as the two products make it.
  auto hand = [&](int k, KIV::CObject3d* object, const KIV::GVector3& offset, KIV::GVector3& position, KIV::GVector3& rotation) {
    if (object == nullptr) return;
    MCore::Matrix m = ToKit(object->GetLocalMatrix());
    m.SetTranslation(m.GetTranslation() + MCore::Vector3(offset.x, offset.y, offset.z));
    if (m_GripTurnRead[k]) {
      m = m * handle * reference;
      const MCore::Vector3 t = m.GetTranslation();
      position = {t.x, t.y, t.z};
      rotation = GripTurn(m);
    } else {
      float t[4];
      KIV::RowProduct4x4Rows(&m.m[3][0], &handle.m[0][0], t, 1);
      KIV::RowProduct4x4Rows(t, &reference.m[0][0], t, 1);
      position = {t[0], t[1], t[2]};
      m_GripAim[k] = {m, handle, reference};
      m_GripTurnPending[k] = true;
    }
  };
  hand(0, m_pLeftHandle, m_IK.LeftHandlePositionOffset, m_IK.LeftHandlePosition, m_IK.LeftHandleRotation);
  hand(1, m_pRightHandle, m_IK.RightHandlePositionOffset, m_IK.RightHandlePosition, m_IK.RightHandleRotation);
  // A foot rest's place is the translation row of local x reference, made alone as the product makes it.
  auto foot = [&](KIV::CObject3d* object, const KIV::GVector3& offset, KIV::GVector3& position) {
    if (object == nullptr) return;
    float t[4];
    KIV::RowProduct4x4Rows(object->GetLocalMatrix() + 12, &reference.m[0][0], t, 1);
    position = {t[0] + offset.x, t[1] + offset.y, t[2] + offset.z};
  };
  foot(m_pLeftFoot, m_IK.LeftFootPositionOffset, m_IK.LeftFootPosition);
  foot(m_pRightFoot, m_IK.RightFootPositionOffset, m_IK.RightFootPosition);
  m_IKBinding.Apply();
  if (!m_bReachLogged && m_pLeftHandle != nullptr && m_pRightHandle != nullptr && m_pLeftFoot != nullptr &&
      m_pRightFoot != nullptr && m_pHandleBone != nullptr) {
    m_bReachLogged = true;
    const RiderComponentEFxIK& k = m_IK;
    RiderLog().Info("rider of vehicle %d reaches for his handles at (%.2f, %.2f, %.2f) and (%.2f, %.2f, %.2f), his foot rests at "
                    "(%.2f, %.2f, %.2f) and (%.2f, %.2f, %.2f)",
                    m_iVehicleIndex, k.LeftHandlePosition.x, k.LeftHandlePosition.y, k.LeftHandlePosition.z, k.RightHandlePosition.x,
                    k.RightHandlePosition.y, k.RightHandlePosition.z, k.LeftFootPosition.x, k.LeftFootPosition.y, k.LeftFootPosition.z,
                    k.RightFootPosition.x, k.RightFootPosition.y, k.RightFootPosition.z);
  }
}

void RiderAnimationsBehaviour::MapInputs(const RiderBehaviourInput& input) {
  const AnimationParams& params = AnimationParams::Get();
  const float dt = input.m_fTimeStep;
  RiderComponentEFxInput& r = m_Input;
  r.Speed = Length3(input.m_Velocity) * 3.6f * m_fSpeedNormalizer;
  if (r.ActivateReverse) r.Speed = -r.Speed;
  r.IsFlying = input.m_bAirborne;
  r.BikeSpeed = input.m_fBikeSpeed * 3.6f;
  const KIV::uint64 fallKind = input.m_uiFallKind;
  if (input.m_bFallen) {
    r.TypeAnimFall = AnimationParams::LookupAnimType(params.AKIT_Fallypes, fallKind, 0);
    r.EstimateFallImpactTime = input.m_fFallTime;
    r.FallTrackCollision = input.m_iOnTrack != 0;
    r.TypeTerrain = input.m_iOnTrack;
    m_bParamsDirty = true;
  } else if (r.TypeAnimFall == 0 && r.LOD > params.AKIT_MaxLodIndexWithSkinning) {
    // Too far to be seen riding: nothing but the random value.
  } else {
    m_bParamsDirty = true;
    const float bikeLean = m_bPlayer ? LeanAverage(m_BikeLeanWindow, m_iBikeLeanNext, params.Player.Bike_Lean_Anim_Damper, input.m_fLean)
                                     : input.m_fLean;
    r.BikeLean = m_fAngleMin + (m_fAngleMax - m_fAngleMin) * (bikeLean + 1.0f) * 0.5f;
    r.Lean = m_bPlayer ? LeanAverage(m_LeanWindow, m_iLeanNext, params.Player.Lean_Anim_Damper, input.m_fSteerInput)
                       : input.m_fSteerInput;
    r.RiderElevation = input.m_fRiderPosition;
    r.RiderWeight = input.m_fRiderWeight;
    const float target = input.m_fTuck;
    if (target > r.TuckedIn) {
      m_fTuckPressTimer += dt;
      if (m_fTuckPressTimer > params.TuckInPressTime) {
        m_fTuckPressTimer = params.TuckInPressTime;
        r.TuckedIn = std::min(1.0f, r.TuckedIn + params.TuckInPressSpeed * dt);
      }
    } else {
      m_fTuckPressTimer = 0.0f;
    }
    if (target < r.TuckedIn) {
      m_fTuckReleaseTimer += dt;
      if (m_fTuckReleaseTimer > params.TuckInReleaseTime) {
        m_fTuckReleaseTimer = params.TuckInReleaseTime;
        r.TuckedIn = std::max(0.0f, r.TuckedIn - params.TuckInReleaseSpeed * dt);
      }
    } else {
      m_fTuckReleaseTimer = 0.0f;
    }
    r.SkidLeft = r.SkidRight = 0.0f;
    if (m_bPlayer) {
      if (input.m_fBikeSpeed > 1.0f && params.Skid_Limit_Angle != 0.0f) {
        const float s = std::clamp(input.m_fSlideAngle / params.Skid_Limit_Angle, -1.0f, 1.0f);
        r.SkidLeft = std::max(-s, 0.0f);
        r.SkidRight = std::max(s, 0.0f);
      }
      r.BikeElevation = input.m_fWheelRaise;
      r.ActivateBurnout = input.m_bBurnout;
      r.ActivateReverse = input.m_bPushedBack;
    }
    if (r.LOD != 0) {
      r.PreTurnLegOut = r.FootOut = 0.0f;
    } else {
      r.BrakeRear = input.m_fRearBrake > 0.1f;
      r.BrakeFront = input.m_fFrontBrake;
      if (input.m_fClutch <= 0.01f) {
        r.Clutch = input.m_fClutch;
      } else {
        const float k = RiderParams().ChangeGear_Damper * dt;
        r.Clutch = k > 1.0f ? 0.0f : (1.0f - k) * r.Clutch + k * input.m_fClutch;
      }
      r.Accelerator = input.m_fThrottle;
      r.ChangeGear = 0.0f;
      r.PreTurnLegOut = input.m_fLegOut;
      r.FootOut = input.m_fFootOut;
    }
    r.ActivateLookBack = input.m_bLookBack;
    r.TypeAnimFall = AnimationParams::LookupAnimType(params.AKIT_Fallypes, fallKind, 0);
    r.ActivateEndStartingGrid = input.m_bEndOfGrid;
    r.ActivateEndRaceGood = input.m_bEndRaceGood;
    r.ActivateEndRaceBad = input.m_bEndRaceBad;
    r.TypeAnimWobble = input.m_iWobbleType;
    r.TypeAnimBadEvents = r.TypeAnimFall != 0 ? 0 : input.m_iBadEventType;
    if (m_bAnimate && r.LOD <= params.AKIT_MaxLodIndexWithIK) ComputeIK();
    r.SpecialAnim = input.m_iSpecialAnimation;
    r.TrickAnim = input.m_iTrickRequest;
    r.TypeAnimLineCross = input.m_iFinishPlace;
  }
  r.RandomValue = static_cast<KIV::int32>(MCore::GetRandom() % 10u);
}

void RiderAnimationsBehaviour::Update(BehaviourInput* base) {
  // Not const: while the ragdoll drives, the placement goes back into the input for the rider filler.
  RiderBehaviourInput* input =
      base != nullptr && base->GetClassId() == RiderBehaviourInput::kClassId ? static_cast<RiderBehaviourInput*>(base) : nullptr;
  if (input == nullptr) return;
  const AnimationParams& params = AnimationParams::Get();
  // The pose belongs to the race, not to the picture: the physics rider takes his body's box from it
  // and the replay records it, so every rider is posed in full (level 0, IK included) whether he is
  // seen or not. The level the slots hand out (the input's) chooses what is drawn: whether his body
  // is skinned with this frame's pose.
  m_iDrawnLevel = input->m_iLod;
  m_Input.LOD = 0;
  m_bFallen = input->m_bFallen;
  bool inView = false;
  for (int i = 0; i < input->m_iViewCount && i < BehaviourInput::kMaxViews; ++i) inView = inView || input->m_bInView[i];
  m_bAnimate = true;
  // Drawn animated: seen in a view and not hidden in all, at a level still skinned (at the last one
  // only while nearly still), or shown in a forced view (-1: none; compared as the signed numbers
  // they are, every rider counted as forced into a view).
  const bool shown = !input->IsHiddenInAllViews();
  const bool forcedView = static_cast<KIV::uint32>(input->m_iForcedViewIndex) < static_cast<KIV::uint32>(input->m_iViewCount);
  const KIV::int32 skinnedUpTo = params.AKIT_MaxLodIndexWithSkinning;
  const bool drawnAnimated = shown && inView && m_iDrawnLevel <= skinnedUpTo && !(m_iDrawnLevel == skinnedUpTo && m_Input.Speed > 0.4f);
  // The local player's rider is always drawn with his pose: the race camera rides with him, too close
  // for his body to count as in its view, and his arms are on the screen.
  const bool localPlayer = GetComponent() != nullptr && GetComponent()->GetCustomFlag();
  m_bSkinned = drawnAnimated || forcedView || localPlayer;
  // The vehicle rebuilds its elements when its control changes hands (the pad taking the bike back from
  // the AI): its rider element is taken afresh each frame, never kept from an earlier one.
  if (m_pPhysics != nullptr) m_pPhysicsRider = m_pPhysics->Rider;
  m_bReplayPlayback = g_replayQuery != nullptr && g_replayQuery();
  AnimKit::ActorInstance* instance = m_Actor.GetActorInstance();
  RagdollController* ragdoll = m_Actor.GetRagdollController();
  if (m_bAnimate && instance != nullptr) {
    MapInputs(*input);
    m_InputBinding.Apply();
    // The instance's level is the drawn one: it picks the body's geometry level (the far riders'
    // coarse mesh). His nodes are in every skeletal level, so the pose stays the full one.
    instance->SetLODLevel(static_cast<uint32_t>(std::clamp(m_iDrawnLevel, 0, 31)));
    instance->SetMotionLODDistance(0.0f);
    instance->SetMotionLODFactor(0.0f);
    if (ragdoll != nullptr) {
      // The ragdoll starts once, when the rider is down and the release flag is clear; it restarted
      // every frame of the activation delay when the start did not look at that flag.
      if (!input->m_bFallen || input->m_bFallOver) {
        if (ragdoll->IsActive()) {
          const MCore::Vector3 at = m_Placement.GetTranslation();
          MCore::Vector3 velocity(0.0f, 0.0f, 0.0f);
          ragdoll->GetPelvisVelocity(velocity);
          float height = 0.0f;
          char ground[96] = ", no ground under it";
          // What he lies on: the terrain, or the bale or plank the ragdoll came to rest on.
          if (ragdoll->GetPelvisClearance(height) || PelvisAboveGround(at, height)) {
            std::snprintf(ground, sizeof ground, ", %.2f m above the ground at %.2f m/s", height, velocity.Length());
          }
          // Whether he lies on the ground at all: a rider still falling over when he is put back
          // has his pelvis up on his legs, yet a limb down.
          char lowest[64] = "";
          float low = 0.0f;
          if (ragdoll->GetLowestClearance(low)) std::snprintf(lowest, sizeof lowest, "; its lowest body %.2f m above it", low);
          RiderLog().Info("rider of vehicle %d back from his ragdoll after %d frame(s), its pelvis at (%.2f, %.2f, %.2f)%s%s",
                          m_iVehicleIndex, m_iRagdollFrames, at.x, at.y, at.z, ground, lowest);
          ragdoll->Stop(0.0f);
        }
      } else if (!ragdoll->IsActive() && !RaceIsReplaying()) {
        // In a replay the recorded poses show the fall: no live ragdoll takes the rider.
        // The bodies start where the limbs are drawn: the actor's pose (placed as the last frame placed
        // it) on the model's placement of that frame. The rider frame and the standard pose only
        // relate the actor to the bike while riding; multiplied in again here they put the pose two
        // offsets (2 m along the rider's up) under the body the player saw.
        ragdoll->SetStart(MCore::Vector3(input->m_Velocity[0], input->m_Velocity[1], input->m_Velocity[2]), &m_Placement);
        ragdoll->Start(0.0f);
        m_iRagdollFrames = 0;
        const MCore::Vector3 at = m_Placement.GetTranslation();
        // The slope he fell on: the ground his fall's follower stands on.
        const CollisionLib::TerrainFollower* ground = m_pPhysicsRider != nullptr ? m_pPhysicsRider->GetTerrainFollower() : nullptr;
        char slope[64] = "";
        if (ground != nullptr && ground->IsOnTerrain()) {
          const KIV::GVector3 n = ground->GetNormal();
          const float up = std::clamp(n.y / std::max(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1e-6f), -1.0f, 1.0f);
          std::snprintf(slope, sizeof slope, " on ground sloping %.1f degree(s)", std::acos(up) * 57.2957795f);
        }
        const MCore::Vector3 start(input->m_Velocity[0], input->m_Velocity[1], input->m_Velocity[2]);
        RiderLog().Info("rider of vehicle %d handed to his ragdoll at (%.2f, %.2f, %.2f) at %.2f m/s (%.2f m/s up)%s%s",
                        m_iVehicleIndex, at.x, at.y, at.z, start.Length(), start.y, slope,
                        ragdoll->IsActive() ? "" : ", which does not run");
      }
    }
    m_bParamsDirty = false;
  }
  PlaceAndRagdoll(*input);
  if (m_pPhysicsRider != nullptr) m_pPhysicsRider->m_ragdollDriven = ragdoll != nullptr && ragdoll->IsActive();
  if (!m_bPlayer && instance != nullptr) {
    instance->SetMotionLODDistance(0.0f);
    instance->SetMotionLODFactor(input->m_bFallen ? 0.0f : (m_Input.LOD == 0 ? 0.75f : 1.0f));
  }
}

void RiderAnimationsBehaviour::PlaceAndRagdoll(RiderBehaviourInput& input) {
  RagdollController* ragdoll = m_Actor.GetRagdollController();
  if (ragdoll != nullptr && ragdoll->IsActive()) {
    // The pelvis body places the rider; the skinned model only moves with it (its bones carry
    // the bodies' turns). Without a pelvis body the placement stays where the ragdoll started.
    MCore::Matrix pelvis;
    ++m_iRagdollFrames;
    if (ragdoll->GetPelvisMatrix(pelvis)) {
      m_Placement = pelvis;
      // The bodies drive the nodes in the world, measured through the actor's last placement.
      m_BoxToBody = AnimBehaviourRigidInverse(pelvis * m_Actor.GetInversePlacement());
      m_bBoxOnOrigin = false;
      // The physics rider follows the body: the filler copies the input's matrix into it, and
      // its position and speed go with it so that a fall going on without the ragdoll starts here.
      input.SetPhysicsMatrix(FromKit(pelvis), 0);
      MCore::Vector3 velocity(0.0f, 0.0f, 0.0f);
      ragdoll->GetPelvisVelocity(velocity);
      if (m_pPhysicsRider != nullptr) {
        m_pPhysicsRider->FollowRagdoll(FromKit(pelvis), KIV::GVector3{velocity.x, velocity.y, velocity.z});
      }
    }
    MCore::Matrix model;
    model.SetTranslation(m_Placement.GetTranslation());
    if (m_pRiderModel != nullptr) UpdateObjectBufferController(model, m_pRiderModel);
    m_bDrawnRiding = false;
    return;
  }
  if (input.m_bFallen) {
    // The fall poses stand on the actor's origin as the riding pose does: the origin goes under the
    // fallen rider, on the ground once he is down. The rider's matrix is his body's, about the
    // standard-pose offset above that origin: placed there the drawn rider sprang up by it as he fell.
    m_Placement = ToKit(input.m_PhysicsMatrix);
    const float body = m_Placement.m[3][1];
    // The body turned over (on his back, or tumbling off a jump) has its up axis downwards: the
    // pose stood on that frame hangs under the origin, into the ground. The pose stands upright on
    // it, turned half a turn about the body's length.
    if (m_Placement.m[1][1] < 0.0f) {
      for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 3; ++c) m_Placement.m[row][c] = -m_Placement.m[row][c];
      }
    }
    // The origin stands under the body by the height the standard pose's offset has in the pose's
    // frame: what it stood under him as he rode when he falls (in the air off a jump he is drawn
    // where he rode and comes down with his body), the upright body's 1 m once he is upright.
    const KIV::GVector3& offset = m_StandardPoseOffset;
    const float over =
        std::max(0.0f, offset.x * m_Placement.m[0][1] + offset.y * m_Placement.m[1][1] + offset.z * m_Placement.m[2][1]);
    m_Placement.m[3][1] = body - over;
    // His fall tests the ground with the pose standing there: the pose's origin and lowest limb,
    // not his body 1 m above them, meet the ground (tested at the body, the fall found the ground
    // 1 m late and handed the pose to the ragdoll moving fast into it).
    m_BoxToBody = m_Placement * AnimBehaviourRigidInverse(ToKit(input.m_PhysicsMatrix));
    m_bBoxOnOrigin = true;
    // Never drawn under the ground under him.
    m_Placement.m[3][1] = m_pPhysicsRider != nullptr ? std::max(m_pPhysicsRider->GetGroundHeight(), m_Placement.m[3][1]) : body;
    if (m_pRiderModel != nullptr) UpdateObjectBufferController(m_Placement, m_pRiderModel);
    m_Actor.Place(MCore::Matrix());
    const MCore::Vector3 origin = m_Placement.GetTranslation();
    if (m_bDrawnRiding) {
      const MCore::Vector3 moved = origin - m_DrawnOrigin;
      // Where the pose now stands against the ground under it: on it, or where he rode in the air.
      char ground[64] = "";
      if (m_pPhysicsRider != nullptr) {
        std::snprintf(ground, sizeof ground, ", %.2f m over the ground under him", origin.y - m_pPhysicsRider->GetGroundHeight());
      }
      RiderLog().Info("rider of vehicle %d falls: his drawn pose moves %.2f m (%.2f m up) from where he rode%s", m_iVehicleIndex,
                      moved.Length(), moved.y, ground);
    }
    m_DrawnOrigin = origin;
    m_bDrawnRiding = false;
    return;
  }
  m_Placement = m_pRiderPos != nullptr ? m_RiderFrame * WorldOf(m_pRiderPos) : m_RiderFrame;
  if (m_pRiderModel != nullptr) UpdateObjectBufferController(m_Placement, m_pRiderModel);
  const MCore::Matrix posed = m_StandardPose * ToKit(input.m_PhysicsMatrix);
  m_Actor.Place(posed * m_Placement.Inversed());
  m_BoxToBody = m_StandardPose;  // the actor's frame stands the offset under the body's
  m_bBoxOnOrigin = true;
  // The pose's origin as drawn: the actor's placement times the model's.
  m_DrawnOrigin = posed.GetTranslation();
  m_bDrawnRiding = true;
}

void RiderAnimationsBehaviour::PostUpdate() {
  // The pose's rows only; where they go (the model's buffers, the physics rider's body, the joints)
  // is handed over once the kit's advance is over, which may run beside the race's step. A skinned
  // palette is copied here, on the advance's thread, for the buffers to take whole at the hand-over:
  // the frame itself then copies none.
  const MCore::Matrix& view = m_Actor.GetInversePlacement();
  for (BoundModel& model : m_Models) {
    // The drawn body only takes the pose when it is drawn animated; its row (the box) is the race's.
    if (!m_bSkinned) {
      // Its palette then goes nowhere: only the joint matrices below read it, the first model's
      // entries of the two joints. The others are all written again before a palette is stored.
      const float* read[2];
      int reads = 0;
      for (int k = 0; k < 2 && &model == &m_Models.front(); ++k) {
        const int joint = m_JointIndex[k];
        if (joint >= 0 && joint < model.palette.Count()) read[reads++] = &model.palette[joint].m[0][0];
      }
      m_Actor.UpdateRowEntries(model.row, &m_Box, view, read, reads);
      model.isStaged = false;
      continue;
    }
    m_Actor.UpdateRow(model.row, &m_Box, view);
    const float* first = model.palette.IsEmpty() ? nullptr : &model.palette[0].m[0][0];
    model.staged.assign(first, first + static_cast<size_t>(model.palette.Count()) * 16);
    model.isStaged = true;
  }
  AnimationHandOver::Defer([](void* owner, const char*) { static_cast<RiderAnimationsBehaviour*>(owner)->HandOverPose(); }, this);
}

void RiderAnimationsBehaviour::HandOverPose() {
  // The logic step between the update and this one may have rebuilt the vehicle's elements (the pad
  // taking the bike back): the rider element is taken afresh here too.
  if (m_pPhysics != nullptr) m_pPhysicsRider = m_pPhysics->Rider;
  for (BoundModel& model : m_Models) {
    // Staged for this very palette (nothing wrote it since), else copied from it as it stands.
    const bool staged = model.isStaged && model.staged.size() == static_cast<size_t>(model.palette.Count()) * 16;
    model.isStaged = false;
    if (!m_bSkinned) continue;
    BufferController* controller = GetOrCreateBufferController(model.object);
    if (controller == nullptr) continue;
    if (staged) TakeSkinPalette(controller, model.staged);
    else StoreSkinPalette(controller, model.palette);
  }
  for (const auto& attached : m_Attached) UpdateObjectBufferController(attached.first, attached.second);
  // A rider without a skinned model bounds nothing: his fallen body keeps its own box, as an empty
  // one put the body's lowest corner at minus infinity and its height at NaN.
  if (m_pPhysicsRider != nullptr && !m_Box.IsEmpty()) {
    // In the physics rider's frame, reaching down to the pose's origin, which the poses stand on
    // (legs bent as on the bike stand over it).
    KIV::CAABoundingBox body = m_Box;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    if (m_bBoxOnOrigin) body.AddPoint(origin);
    m_pPhysicsRider->m_bodyBox = body.Transformed(&m_BoxToBody.m[0][0]);
  }
  WatchStates();
  WatchReach();
  const KIV::CSkeleton* skeleton = RiderSkeleton(m_pRiderModel);
  if (skeleton == nullptr || m_Models.empty()) return;
  const MCore::Matrix modelWorld = WorldOf(m_pRiderModel);
  for (int k = 0; k < 2; ++k) {
    const int joint = m_JointIndex[k];
    const float* bind = skeleton->GetBindMatrix(joint);
    const BoundModel& first = m_Models.front();
    if (bind == nullptr || joint >= first.palette.Count()) continue;
    if (!m_JointBindKnown[k] || std::memcmp(m_JointBind[k], bind, sizeof m_JointBind[k]) != 0) {
      std::memcpy(m_JointBind[k], bind, sizeof m_JointBind[k]);
      m_JointBindInverse[k] = ToKit(bind).Inversed();
      m_JointBindKnown[k] = true;
    }
    const MCore::Matrix world = m_JointBindInverse[k] * ToKit(first.palette[joint]) * modelWorld;
    std::memcpy(m_JointDest[k]->m, world.m, sizeof world.m);
  }
}

bool RiderAnimationsBehaviour::MeasureReach(float& hands, float& feet) const {
  if (m_pLeftHandle == nullptr || m_pRightHandle == nullptr || m_pLeftFoot == nullptr || m_pRightFoot == nullptr) return false;
  // The limbs as drawn: the actor's pose times the model's placement (the palette's own product).
  // Only the translation row of each product is read: it is made alone, as the whole product makes it.
  auto distance = [this](int index, const KIV::CObject3d* target, float& worst) {
    if (index < 0) return false;
    const MCore::Matrix node = m_Actor.GetNodeMatrix(index, false);
    float posedRow[4], aimRow[4];
    KIV::RowProduct4x4Rows(&node.m[3][0], &m_Placement.m[0][0], posedRow, 1);
    ComputeWorldRows(aimRow, target, 3, 1);
    const MCore::Vector3 posed(posedRow[0], posedRow[1], posedRow[2]);
    const MCore::Vector3 aim(aimRow[0], aimRow[1], aimRow[2]);
    worst = std::max(worst, (posed - aim).Length());
    return true;
  };
  hands = feet = 0.0f;
  return distance(m_ReachNodes[0], m_pLeftHandle, hands) && distance(m_ReachNodes[1], m_pRightHandle, hands) &&
         distance(m_ReachNodes[2], m_pLeftFoot, feet) && distance(m_ReachNodes[3], m_pRightFoot, feet);
}

bool RiderAnimationsBehaviour::PoseIsFinite() const {
  const AnimKit::ActorInstance* instance = m_Actor.GetActorInstance();
  if (instance == nullptr) return false;
  for (uint32_t i = 0; i < instance->GetActor()->GetNumNodes(); ++i) {
    const AnimKit::Transform& t = instance->GetLocalTransform(i);
    const float values[7] = {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w, t.position.x, t.position.y, t.position.z};
    for (float v : values) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

void RiderAnimationsBehaviour::WatchStates() {
  // Each state of the rider's animation is told the first time he starts entering it, with the
  // pose it starts from: which of the blend setup's states the race reaches, and that it poses him
  // soundly. The states of a state machine being entered (the fall's own) are told by their own
  // names. Only told, so nothing is watched while the log is off (a state lookup a rider a frame).
  if (!RiderLog().IsEnabled()) return;
  AnimKit::BlendSetupInstance* blend = m_Actor.GetBlendSetupInstance();
  const AnimKit::ActorInstance* instance = m_Actor.GetActorInstance();
  if (blend == nullptr || instance == nullptr) return;
  auto tell = [&](const AnimKit::BlendSetupNode* state) {
    if (state == nullptr ||
        std::find(m_EnteredStates.begin(), m_EnteredStates.end(), state->GetNameId()) != m_EnteredStates.end()) {
      return;
    }
    m_EnteredStates.push_back(state->GetNameId());
    RiderLog().Info("rider of vehicle %d's animation enters \"%s\" (geometry level %u of %u, the pose %s)", m_iVehicleIndex,
                    state->GetName(), instance->GetLODLevel(), instance->GetActor()->GetNumLODLevels(),
                    PoseIsFinite() ? "finite" : "NOT FINITE");
    if (state->GetType() == AnimKit::BlendSetupReferenceNode::TYPE_ID) {
      // A state shown through a reference: what it shows (the bind pose when it has nothing to show).
      const AnimKit::BlendSetupInstance* nested =
          static_cast<const AnimKit::BlendSetupReferenceNode*>(state)->GetNestedInstance(blend);
      const AnimKit::BlendSetupNode* shown = nested != nullptr ? nested->GetStartNode() : nullptr;
      if (shown != nullptr) {
        RiderLog().Info("rider of vehicle %d's \"%s\" shows \"%s\" through a blend setup instance of its own", m_iVehicleIndex,
                        state->GetName(), shown->GetName());
      } else {
        RiderLog().Info("rider of vehicle %d's \"%s\" shows the bind pose: it has no node to show", m_iVehicleIndex,
                        state->GetName());
      }
    }
  };
  auto* machine = static_cast<AnimKit::BlendSetupStateMachine*>(blend->GetBlendSetup()->GetRootStateMachine());
  for (int depth = 0; machine != nullptr && depth < 4; ++depth) {
    AnimKit::BlendSetupNode* current = nullptr;
    AnimKit::BlendSetupNode* target = nullptr;
    machine->GetCurrentState(blend);  // a machine not evaluated yet starts in its entry state
    machine->GetActiveStates(blend, &current, &target);
    tell(current);
    tell(target);
    AnimKit::BlendSetupNode* shown = target != nullptr ? target : current;
    machine = shown != nullptr && shown->GetType() == AnimKit::BlendSetupStateMachine::TYPE_ID
                  ? static_cast<AnimKit::BlendSetupStateMachine*>(shown)
                  : nullptr;
  }
}

void RiderAnimationsBehaviour::WatchReach() {
  constexpr int kReportAfter = 300;  // five seconds of riding
  if (m_iSteadyRideFrames > kReportAfter || m_bFallen) return;
  const RagdollController* ragdoll = m_Actor.GetRagdollController();
  AnimKit::BlendSetupInstance* blend = m_Actor.GetBlendSetupInstance();
  if ((ragdoll != nullptr && ragdoll->IsActive()) || blend == nullptr) return;
  auto* machine = static_cast<AnimKit::BlendSetupStateMachine*>(blend->GetBlendSetup()->GetRootStateMachine());
  const AnimKit::BlendSetupNode* state = machine != nullptr ? machine->GetCurrentState(blend) : nullptr;
  // Only the riding pose holds the bike; the blends into and out of it are half another pose. The
  // state's name is read (under the string pool's lock) only when its id is not the one read last:
  // an id names one text.
  if (state != nullptr && state->GetNameId() != m_iWatchedStateName) {
    m_iWatchedStateName = state->GetNameId();
    m_bWatchedStateRides = std::strcmp(state->GetName(), "Ride") == 0;
  }
  if (state == nullptr || !m_bWatchedStateRides || machine->IsTransitioning(blend)) return;
  float hands = 0.0f, feet = 0.0f;
  if (!MeasureReach(hands, feet)) return;
  constexpr float kHeld = 0.02f;  // closer than this, the limb is on its grip or rest
  m_fWorstHandReach = std::max(m_fWorstHandReach, hands);
  m_fWorstFootReach = std::max(m_fWorstFootReach, feet);
  m_iHandsHeldFrames += hands < kHeld ? 1 : 0;
  m_iFeetHeldFrames += feet < kHeld ? 1 : 0;
  if (const AnimKit::ActorInstance* instance = m_Actor.GetActorInstance()) {
    ++m_iGeometryLevelFrames[std::min<uint32_t>(instance->GetLODLevel(), kGeometryLevelsTold - 1)];
  }
  m_iFinitePoseFrames += PoseIsFinite() ? 1 : 0;
  if (m_bSkinned) {
    // What the player saw of him: the frames his body was drawn with the pose.
    ++m_iSkinnedFrames;
    m_iFullFrames += m_iDrawnLevel == 0 ? 1 : 0;
    m_iSkinnedHandsHeldFrames += hands < kHeld ? 1 : 0;
    m_fWorstSkinnedHandReach = std::max(m_fWorstSkinnedHandReach, hands);
  }
  if (++m_iSteadyRideFrames == kReportAfter) {
    RiderLog().Info("rider of vehicle %d rode %d frame(s): his hands on the grips in %d (at most %.3f m off), his feet on the "
                    "foot rests in %d (at most %.3f m off)",
                    m_iVehicleIndex, kReportAfter, m_iHandsHeldFrames, m_fWorstHandReach, m_iFeetHeldFrames, m_fWorstFootReach);
    RiderLog().Info("rider of vehicle %d drawn animated in %d of those frame(s), %d at animation level 0: his drawn hands on the "
                    "grips in %d (at most %.3f m off)",
                    m_iVehicleIndex, m_iSkinnedFrames, m_iFullFrames, m_iSkinnedHandsHeldFrames, m_fWorstSkinnedHandReach);
    RiderLog().Info("rider of vehicle %d posed by the kit at geometry level 0 in %d of those frame(s), level 1 in %d, "
                    "further in %d; the pose finite in %d",
                    m_iVehicleIndex, m_iGeometryLevelFrames[0], m_iGeometryLevelFrames[1], m_iGeometryLevelFrames[2],
                    m_iFinitePoseFrames);
    ++m_iSteadyRideFrames;
  }
}

bool RiderAnimationsBehaviour::PelvisAboveGround(const MCore::Vector3& pelvis, float& height) const {
  // The terrain only, for a ragdoll world that cannot tell what its pelvis lies on, through a
  // follower of our own: the fallen rider's follower is his fall's state.
  const CollisionLib::TerrainFollower* own = m_pPhysicsRider != nullptr ? m_pPhysicsRider->GetTerrainFollower() : nullptr;
  CollisionLib::TerrainFollower* probe = own != nullptr ? own->Clone() : nullptr;
  if (probe == nullptr) return false;
  const bool found = probe->Locate(KIV::GVector3{pelvis.x, pelvis.y, pelvis.z});
  height = pelvis.y - probe->GetPosition().y;
  delete probe;
  return found && std::isfinite(height);
}

// ---- the rider callback's frame

void RiderAnimCallBack::OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  if (m_owner != nullptr) {
    if (!m_owner->IsAnimatedThisFrame()) {
      if (m_owner->IsReplayPlayback()) {
        UpdateActorTransformsOnly(instance, timeStep);
      } else {
        instance->UpdateTransformations(timeStep, false);
      }
      instance->SetIsEnabled(false);
    } else {
      instance->SetIsEnabled(true);
    }
  }
  ClearRenderFlag(instance);
}

void RiderAnimCallBack::OnUpdate(AnimKit::ActorInstance* instance, float timeStep) {
  if (instance == nullptr || m_owner == nullptr) return;
  if (m_owner->IsReplayPlayback()) {
    UpdateActorTransformsOnly(instance, timeStep);
  } else {
    instance->UpdateTransformations(timeStep, true);
  }
  m_owner->PostUpdate();
}

void RegisterRiderAnimationsBehaviour() {
  GraphicBehaviourRegistry::Instance().Register(RiderAnimationsBehaviour::kClassId,
                                                []() -> GraphicBehaviourInterface* { return new RiderAnimationsBehaviour(); });
}

namespace {
const bool g_riderAnimationsRegistered = [] {
  RegisterRiderAnimationsBehaviour();
  return true;
}();
}  // namespace

}  // namespace GCLib

// Start-up objects: the rider animation's records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedRiderAnimationClasses[];
const KIV::Metadata::Class* const g_forcedRiderAnimationClasses[] = {
    GCLib::RiderComponentEFxInput::GetMetadata(),
    GCLib::RiderComponentEFxIK::GetMetadata(),
    GCLib::rideranim::AnimRiderComponentSpeedSetup::GetMetadata(),
    GCLib::rideranim::AnimRiderComponentSpeedSetupContainer::GetMetadata(),
    GCLib::rideranim::AnimRiderParams::GetMetadata(),
    GCLib::rideranim::AKITAnimType::GetMetadata(),
    GCLib::rideranim::AnimationParams::GetMetadata()};
