// Rider animation frame: 22 riders, each a rider animations behaviour on the staged sample project
// (through the animation resource of the staged descriptors), updated from a moving rider input and
// then advanced by the AnimKit module's step (kit update, palettes, boxes, joint matrices), for
// 3,000 frames at 60 Hz. Against the work of bench/blend_setup_eval: the same 22 blend setup
// instances updated and evaluated alone. Prints the mean and the 99th percentile per frame of both,
// their ratio and the riders' share of the 16.7 ms frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/rideranimation/AKITActorObject.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"

namespace {

constexpr int kRiders = 22;
constexpr int kFrames = 3000;
constexpr float kStep = 1.0f / 60.0f;
// The rounded frame time, used only for the printed percentages.
constexpr double kBudgetMs = 16.7;

struct Figures {
  double mean = 0.0;
  double p99 = 0.0;
};

// Sorts the caller's vector in place, so the frame order is lost afterwards. It needs at least one
// sample, since the mean divides by the size and the index uses size minus one. For 3,000 samples
// the index is 2,969 (2,969.01 cut down), which leaves 30 slower frames above it.
Figures Summarise(std::vector<double>& ms) {
  Figures f;
  for (double v : ms) f.mean += v;
  f.mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  f.p99 = ms[static_cast<size_t>(static_cast<double>(ms.size() - 1) * 0.99)];
  return f;
}

double Milliseconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A rider model whose skeleton carries the actor's fifteen joints (blanks as underscores).
KIV::CObject3d* RiderModel(int i) {
  // The count of 15 recurs in the rest array, the SetSkeleton call and the loop, so a change to
  // this list must be made in all of them.
  static const char* const kJoints[] = {"Base HumanPelvis", "Base HumanSpine",  "Base HumanHead",   "Base HumanLUpperArm",
                                        "Base HumanLForearm", "Base HumanLHand", "Base HumanRUpperArm", "Base HumanRForearm",
                                        "Base HumanRHand",  "Base HumanLThigh", "Base HumanLCalf",   "Base HumanLFoot",
                                        "Base HumanRThigh", "Base HumanRCalf",  "Base HumanRFoot"};
  KIV::CObject3d* model = KIV::NewObject<KIV::CObject3d>(("Rider" + std::to_string(i)).c_str());
  auto* skin = static_cast<KIV::SkinController*>(KIV::ControllerManager::Create(KIV::SkinController::kClassId));
  const float rest[15 * 3] = {};
  // The skeleton has to be set before the loop fetches it to name its joints.
  skin->SetSkeleton(0, rest, 15);
  for (int j = 0; j < 15; ++j) {
    // The name goes through the actor class's own key function before hashing, so the joint ids
    // follow the same spelling rule as the actor's.
    skin->GetSkeleton(0)->SetJointNameId(j, KIV::Hash64(GCLib::AKITActorObject::MakeJointKey(kJoints[j]).c_str()));
  }
  model->SetController(skin);
  // Drops the creation reference now that the controller has been handed to the model. The model
  // itself is returned with its reference, which main releases at the end.
  skin->Release();
  return model;
}

}  // namespace

int main() {
  // Must come first, because the data paths below are relative to the stage folder.
  std::filesystem::current_path(ZEPH_STAGE_DIR);
  if (CMixerFileSystem::Create() == nullptr) {
    std::fprintf(stderr, "rider_animation_frame: no file system\n");
    return 1;
  }
  SetDefaultFileDevice(kFileDeviceFolders);
  static KIV::CEngine* engine = new KIV::CEngine();
  ResourceManagement::GraphicResourceManagerBase manager;
  if (!manager.Init("Data\\ResourceDescriptors.xml", engine)) {
    std::fprintf(stderr, "rider_animation_frame: the staged descriptors did not load from %s\n", ZEPH_STAGE_DIR);
    return 1;
  }
  // Registration comes before the creation below, which asks for the resource type by its id.
  GCLib::RegisterAnimKitResources(&manager);
  ResourceManagement::Resource* resource =
      manager.CreateResourceOfType(CObjectId("AnimKitResource"), CObjectId("AnimKitResource"), ResourceManagement::ResourceParam());
  if (resource == nullptr) {
    std::fprintf(stderr, "rider_animation_frame: the animation resource did not build\n");
    return 1;
  }
  // This setting is static and points at a local of main, so it is set before any rider attaches
  // and cleared again during tear-down.
  GCLib::RiderAnimationsBehaviour::SetResourceManager(&manager);
  GCLib::rideranim::AnimationParams::Get().LoadFrom("Data\\AnimationParams.xml");

  // Declared ahead of the riders and components, so it is still alive when they are destroyed, on
  // the early return as well.
  GraphicModule::AnimKitModule module;
  std::vector<std::unique_ptr<GCLib::GraphicComponent>> components;
  std::vector<KIV::CObject3d*> models;
  std::vector<std::unique_ptr<GCLib::RiderAnimationsBehaviour>> riders;
  std::vector<std::unique_ptr<GCLib::RiderBehaviourInput>> inputs;
  for (int i = 0; i < kRiders; ++i) {
    components.emplace_back(static_cast<GCLib::GraphicComponent*>(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0)));
    models.push_back(RiderModel(i));
    // The same name is used to add the model and to describe the graphic item, which ties the two
    // together. The description holds only a pointer to this string's text, valid until the end of
    // this pass.
    const std::string name = "Rider" + std::to_string(i);
    components.back()->AddObject3d(models.back(), name.c_str());
    const GCLib::GraphicItemObjectDesc desc[] = {{name.c_str(), "RIDER", nullptr, 0}};
    components.back()->CreateGraphicItem("Rider", desc, 1, "", GCLib::GraphicItem::kClassId);
    // Held by pointer so that each behaviour keeps its address while the vector grows.
    riders.push_back(std::make_unique<GCLib::RiderAnimationsBehaviour>());
    GCLib::RiderAnimationsBehaviour& rider = *riders.back();
    // All the parameters and the graphic item are given before Attach, whose failure ends the run.
    rider.AddParameter(KIV::Hash64("AnimKitResourceType"), "AnimKitResource");
    rider.AddParameter(KIV::Hash64("AnimKitFileLabel"), "Rider");
    rider.AddParameter(KIV::Hash64("BBoxes"), "Base HumanHead,Base HumanPelvis");
    rider.AddParameter(KIV::Hash64("JointWorldMatrixName"), "Base HumanHead");
    rider.AddGraphicItem(components.back()->FindGraphicItem(KIV::Hash64("Rider")));
    if (!rider.Attach(components.back().get())) {
      std::fprintf(stderr, "rider_animation_frame: rider %d did not attach\n", i);
      return 1;
    }
    // Only rider 0 is marked as the player.
    rider.SetPlayer(i == 0);
    inputs.push_back(std::make_unique<GCLib::RiderBehaviourInput>(1));
    GCLib::RiderBehaviourInput& input = *inputs.back();
    input.m_fTimeStep = kStep;
    input.m_iViewCount = 1;
    // The speed matches the velocity set below, 15 along the third axis, and neither changes
    // during the run.
    input.m_fBikeSpeed = 15.0f;
    input.m_Velocity[2] = 15.0f;
  }
  // Updates every rider first and then steps the module once for all of them. The phase offset by
  // rider index keeps the riders out of step with one another. Lean and steer swing between -1 and
  // 1 and tuck between 0 and 1: rider 0 starts at lean 0 and tuck 0.5. A full lean cycle takes
  // about 628 frames, some ten seconds, so the 3,000 frames cover nearly five.
  auto frame = [&](int f) {
    for (int i = 0; i < kRiders; ++i) {
      GCLib::RiderBehaviourInput& input = *inputs[static_cast<size_t>(i)];
      input.m_fLean = std::sin(0.01f * static_cast<float>(f) + 0.3f * static_cast<float>(i));
      input.m_fSteerInput = input.m_fLean;
      input.m_fTuck = 0.5f + 0.5f * std::sin(0.013f * static_cast<float>(f) + static_cast<float>(i));
      riders[static_cast<size_t>(i)]->Update(&input);
    }
    module.Step(kStep);
  };
  // Runs one second of race time. The measured loop then starts again from frame 0, so the input
  // jumps back while the animation state carries on.
  for (int f = 0; f < 60; ++f) frame(f);  // into "Ride" before the clock starts

  std::vector<double> riderMs;
  riderMs.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    frame(f);
    riderMs.push_back(Milliseconds(start, std::chrono::steady_clock::now()));
    // Runs after the sample is stored, so its cost is not in the figures; it happens at frames 0,
    // 64, 128 and so on, 47 times in all.
    if (f % 64 == 0) GCLib::BufferControllersManager::GetInstance()->Synchronise();
  }

  // The blend setups alone (the work of bench/blend_setup_eval), on the same instances.
  std::vector<double> setupMs;
  // This part follows the rider measurement, so the instances start from the state that run left
  // behind.
  setupMs.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRiders; ++i) {
      AnimKit::BlendSetupInstance* b = riders[static_cast<size_t>(i)]->GetActorObject().GetBlendSetupInstance();
      // All 22 instances get the same lean here, with no offset by rider. The cast is unchecked,
      // so the setup must have a float parameter called "Lean". The lookup by name is inside the
      // timed span.
      static_cast<MCore::AttributeFloat*>(b->FindParameterValue("Lean"))->SetValue(std::sin(0.01f * static_cast<float>(f)));
      // Update advances the instance by one step and Evaluate follows it, so the evaluation
      // belongs to the new time.
      b->Update(kStep);
      b->Evaluate();
    }
    setupMs.push_back(Milliseconds(start, std::chrono::steady_clock::now()));
  }

  const Figures r = Summarise(riderMs);
  const Figures s = Summarise(setupMs);
  std::printf("rider_animation_frame: %d riders, %d frames\n", kRiders, kFrames);
  std::printf("  riders (behaviour + kit step)  mean %.3f ms  p99 %.3f ms  (%.1f%% / %.1f%% of %.1f ms)\n", r.mean, r.p99,
              100.0 * r.mean / kBudgetMs, 100.0 * r.p99 / kBudgetMs, kBudgetMs);
  std::printf("  blend setups alone             mean %.3f ms  p99 %.3f ms\n", s.mean, s.p99);
  // A zero denominator prints 0 rather than infinity or NaN.
  std::printf("  ratio riders / blend setups    mean %.2f  p99 %.2f\n", s.mean > 0 ? r.mean / s.mean : 0.0,
              s.p99 > 0 ? r.p99 / s.p99 : 0.0);

  // The riders go before the components they are attached to, and the models' own references are
  // released after both.
  riders.clear();
  components.clear();
  for (KIV::CObject3d* m : models) m->Release();
  GCLib::RiderAnimationsBehaviour::SetResourceManager(nullptr);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  // The id is copied first because the resource may no longer exist after Release, and the manager
  // still needs it for the call below.
  const CObjectId id = resource->GetId();
  resource->Release();
  manager.ReleaseResource(id);
  return 0;
}
