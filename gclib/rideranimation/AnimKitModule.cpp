#include "gclib/rideranimation/AnimKitModule.h"

#include <cmath>
#include <mutex>

#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/MetadataRegistry.h"

namespace GraphicModule {

static_assert(sizeof(MCore::Matrix) == sizeof(KIV::GMatrix), "the joint matrices are read as engine matrices");

AnimKitModule::AnimKitModule() { KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata()); }

AnimKitModule::~AnimKitModule() {
  // A later module may have taken the name over; only this module's own entry goes.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
}

KIV::Metadata::Class* AnimKitModule::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AnimKitModule), nullptr, 0, kRegistryName, nullptr, 0, nullptr, nullptr,
                                      nullptr);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeProperty<GMatrix[kVehicleSlots]>(s_properties[0], "JointWorldMatrix", offsetof(AnimKitModule, JointWorldMatrix),
                                         sizeof(JointWorldMatrix), false);
    MakeProperty<GMatrix[kVehicleSlots]>(s_properties[1], "SecondJointWorldMatrix",
                                         offsetof(AnimKitModule, SecondJointWorldMatrix), sizeof(SecondJointWorldMatrix),
                                         false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

void AnimKitModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new AnimKitModule(); });
}

void AnimKitModule::OnNotify(const HandleParams& params) {
  if (params.m_iCode == kWorldSet) m_pAttached = reinterpret_cast<const void*>(params.m_Argument);
}

void AnimKitModule::Update(float /*time*/, float deltaTime) { Step(deltaTime); }

void AnimKitModule::Step(float timeStep) {
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  if (actors == nullptr) return;
  // A step far below zero is a clock jump and advances nothing; a small negative one is a step back
  // in time that the kit plays forwards.
  m_TimeStep = timeStep < -2.0f ? 0.0f : std::fabs(timeStep);
  if (!std::isfinite(m_TimeStep)) m_TimeStep = 0.0f;
  std::lock_guard<std::recursive_mutex> guard(GCLib::GetAnimationLock());
  actors->UpdateActorInstances(m_TimeStep);
}

}  // namespace GraphicModule
