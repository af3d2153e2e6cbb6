// Fuzz target: any bytes as the rider animation's tuning document ("Data\AnimationParams.xml"),
// served from the RAM drive as its binary image or (bit 3 of the first byte) its XML text. The
// document is read into the shared tuning, whose fall kinds are looked up, and a player's and an AI
// rider's inputs are mapped with it for a few frames.
#include <cstdint>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"

using GCLib::rideranim::AnimationParams;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    AnimationParams& params = AnimationParams::Get();
    params = AnimationParams();
    params.LoadFrom("Fuzz.xml");
    for (const char* kind : {"ZL_FORCE_HI_SIDE", "ZL_FORCE_COLLISION", "ZL_FORCE_LO_SIDE", "ZL_FORCE_WHEELIE", ""}) {
      AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64(kind), 0);
    }
    GCLib::RiderAnimationsBehaviour player;
    player.SetPlayer(true);
    GCLib::RiderAnimationsBehaviour other;
    GCLib::RiderBehaviourInput input(1);
    input.m_fTimeStep = 1.0f / 30.0f;
    input.m_fBikeSpeed = 12.0f;
    input.m_Velocity[2] = 12.0f;
    input.m_fTuck = 1.0f;
    input.m_fClutch = 0.5f;
    input.m_iLod = static_cast<KIV::int32>(data[0] & 3);
    for (int frame = 0; frame < 40; ++frame) {
      input.m_fLean = frame % 2 != 0 ? 1.0f : -1.0f;
      input.m_fSteerInput = input.m_fLean;
      input.m_fSlideAngle = 0.05f * static_cast<float>(frame - 20);
      input.m_bFallen = frame > 30;
      input.m_uiFallKind = KIV::Hash64("ZL_FORCE_HI_SIDE");
      player.MapInputs(input);
      other.MapInputs(input);
    }
    params = AnimationParams();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
