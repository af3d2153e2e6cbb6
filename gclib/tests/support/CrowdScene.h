#pragma once
// A small trackside scene for the crowd and marshal tests: a straight track spline along +x (one
// sample a metre, the spline's end at x = length) and groups of instanced figures, each an animated
// model (its skeleton's bones named), the group's animator (its second target one of those bones,
// an idle animation blended in and the group's other animations out) and an instancing model that
// draws the model's mesh at the instances.
#include <memory>
#include <string>
#include <vector>

#include "gamelibs/tests/ObjectTestSupport.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "physics/splines/SampledSpline.h"

namespace crowdtest {

struct Group {
  KIV::CLODModel3d* skinned = nullptr;
  KIV::CInstancingLODModel3d* instances = nullptr;
  KIV::CAnimator* animator = nullptr;
  KIV::CObject3d* bone = nullptr;
};

class CrowdScene {
 public:
  explicit CrowdScene(int length = 200) {
    spline.Setup("Main", static_cast<float>(length), false);
    spline.Allocate(length + 1);
    spline.Length = static_cast<float>(length);
    for (int i = 0; i <= length; ++i) {
      spline.Sample[i].Point = KIV::GVector3{static_cast<float>(i), 0.0f, 0.0f};
      spline.Sample[i].EndDistance = static_cast<float>(length - i);
    }
    spline.ComputeFrames();
    world = KIV::NewObject<KIV::CWorld>("Crowd");
    component.reset(static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
    component->SetModelWorld(world);
  }
  ~CrowdScene() {
    component.reset();
    KIV::SafeRelease(world);
  }
  CrowdScene(const CrowdScene&) = delete;
  CrowdScene& operator=(const CrowdScene&) = delete;

  // A group of the category whose animator holds "Idle" (blended in) and the named animations (out,
  // each `duration` seconds long); its instances stand at the positions (x, y, z each). The skeleton
  // has the bones named (one of the group's own name without), the animator's second target is the
  // first of them.
  Group AddGroup(const char* category, const std::vector<std::string>& animations, const std::vector<KIV::GVector3>& positions,
                 float duration = 3.0f, std::vector<std::string> bones = {}) {
    Group group;
    const std::string name = category + std::to_string(++m_groups);
    // Every group's skeleton has bones of its own names unless they are given.
    if (bones.empty()) bones.push_back(name + "_Spine");
    objtest::Ref<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>((name + "Mesh").c_str(), 8u));
    group.skinned = KIV::NewObject<KIV::CLODModel3d>((name + "Skinned").c_str());
    group.skinned->AddLevel(0.0f, mesh);
    objtest::SetString(group.skinned, "PhyType", category);
    auto* skin = KIV::NewObject<KIV::SkinController>();
    std::vector<float> rest(bones.size() * 3, 0.0f);
    skin->SetSkeleton(0, rest.data(), static_cast<int>(bones.size()));
    for (size_t b = 0; b < bones.size(); ++b) skin->GetSkeleton(0)->SetJointNameId(static_cast<int>(b), KIV::Hash64(bones[b].c_str()));
    group.skinned->SetController(skin);
    skin->Release();
    world->GetObjects().Add(group.skinned);
    group.skinned->Release();

    group.instances = KIV::NewObject<KIV::CInstancingLODModel3d>((name + "Instances").c_str());
    group.instances->AddLevel(0.0f, mesh);
    objtest::SetString(group.instances, "PhyType", category);
    // The mesh's instances: positions with a uniform scale.
    objtest::Ref<KIV::IVertexBuffer> buffer(KIV::InstanceBufferMaker::Create(nullptr, 0x800u, static_cast<KIV::uint32>(positions.size())));
    for (size_t i = 0; i < positions.size(); ++i) {
      const float at[4] = {positions[i].x, positions[i].y, positions[i].z, 1.0f};
      KIV::InstanceBufferMaker::SetTranslationAndMaxScale(buffer, static_cast<int>(i), at);
    }
    mesh->SetInstanceBuffer(buffer);
    world->GetObjects().Add(group.instances);
    group.instances->Release();

    group.animator = KIV::NewObject<KIV::CAnimator>((name + "Animator").c_str());
    group.bone = KIV::NewObject<KIV::CObject3d>(bones[0].c_str());
    m_targets.push_back(std::unique_ptr<KIV::CObject3d, void (*)(KIV::CObject3d*)>(group.bone, Drop));
    group.animator->AddTarget(group.skinned);
    group.animator->AddTarget(group.bone);
    group.animator->AddTarget(group.instances);
    objtest::Ref<KIV::CAnimation> idle(KIV::NewObject<KIV::CAnimation>("Idle", 1000.0f));
    group.animator->SetAnimation(idle);
    group.animator->AddBlendedAnimation(idle);
    for (const std::string& a : animations) {
      objtest::Ref<KIV::CAnimation> animation(KIV::NewObject<KIV::CAnimation>(a.c_str(), duration));
      group.animator->AddBlendedAnimation(animation);
      group.animator->SetAnimBlendingFactor(group.animator->GetAnimationsNumber() - 1, 0.0f);
    }
    group.animator->Play(true);
    world->GetAnimators().Add(group.animator);
    group.animator->Release();
    return group;
  }

  KIV::Particle::Emitter* AddEmitter(const char* name, float rate, float spread) {
    auto* emitter = KIV::NewObject<KIV::Particle::Emitter>(name);
    emitter->SetParameter(KIV::Particle::EmitterParam{rate, spread});
    emitter->SetEmissionRate(rate, spread);
    world->GetObjects().Add(emitter);
    emitter->Release();
    return emitter;
  }

  // Every animator's timeline advances (what the world's frame does).
  void Advance(float dt) {
    for (int i = 0; i < world->GetAnimators().GetSize(); ++i) world->GetAnimators().GetAt(i)->Update(dt);
  }

  CZL_SampledSpline spline;
  KIV::CWorld* world = nullptr;
  std::unique_ptr<GCLib::GraphicComponent> component;

 private:
  static void Drop(KIV::CObject3d* object) { object->Release(); }
  std::vector<std::unique_ptr<KIV::CObject3d, void (*)(KIV::CObject3d*)>> m_targets;
  int m_groups = 0;
};

}  // namespace crowdtest
