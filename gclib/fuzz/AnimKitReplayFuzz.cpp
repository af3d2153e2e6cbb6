// Fuzz target: any bytes as replay frames of the riders' animation. The first byte picks the options;
// the rest is split in two frames read by ReadRaw and by ReadInterpolated, over a kit holding rider
// instances of a small actor. Nothing read from a frame may crash, hang or leave a node non-finite
// beyond the quantised ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "gclib/rideranimation/AnimKitReplay.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "net/BitStream.h"

namespace {
AnimKit::Actor* g_actor = nullptr;
AnimKit::ActorInstance* g_instances[3] = {};
GCLib::RiderAnimCallBack g_callbacks[3];
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!GCLib::InitAnimationKit(4 * 1024 * 1024)) std::abort();
  g_actor = new AnimKit::Actor("FuzzRider");
  for (int n = 0; n < 4; ++n) {
    auto* node = new AnimKit::Node(n == 0 ? "Root" : "Bone", g_actor);
    node->SetParentIndex(n - 1);
    g_actor->AddNode(node);
  }
  g_actor->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(g_actor, 0);
  for (int i = 0; i < 3; ++i) {
    g_instances[i] = AnimKit::GetActorManager()->CreateInstance(g_actor, 0, false);
    g_instances[i]->SetCustomCallBack(&g_callbacks[i]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Replay::AnimKitReplay replay;
  replay.TransformationOnly = (data[0] & 1) != 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const size_t half = length / 2;
  NET::BitStream whole = NET::BitStream::BitStreamOnBuffer(body, static_cast<KIV::uint32>(length));
  replay.ReadRaw(whole, false);
  NET::BitStream a = NET::BitStream::BitStreamOnBuffer(body, static_cast<KIV::uint32>(half));
  NET::BitStream b = NET::BitStream::BitStreamOnBuffer(body + half, static_cast<KIV::uint32>(length - half));
  const float t = static_cast<float>(data[0] >> 2) / 63.0f;
  replay.ReadInterpolated(a, b, t);
  // A frame written from the instances reads back whole.
  NET::BitStream written = NET::BitStream::BitStreamSized(64 * 1024);
  replay.WriteRaw(written);
  written.SetPosition(0);
  replay.ReadRaw(written, false);
  if (written.HasFailed()) std::abort();
  for (AnimKit::ActorInstance* instance : g_instances) {
    for (KIV::uint32 n = 0; n < instance->GetTransformData().GetNumNodes(); ++n) {
      const auto& p = instance->GetLocalTransform(n).position;
      if (!std::isfinite(p.x) || std::fabs(p.x) > 5.0f || std::fabs(p.y) > 5.0f || std::fabs(p.z) > 5.0f) {
        // Positions only ever come from 16-bit steps over [-5, 5] (or the actor's rest pose, 0).
        std::abort();
      }
    }
  }
  return 0;
}
