#pragma once
// The per-frame inputs of a vehicle's two graphic sub-components, filled by the graphic modules from
// the simulation: GCLib::BehaviourInputVehicle for the bike ("Vehicle": body matrix, visibility, speed
// and steering, one record per wheel, colours and world values) and GCLib::RiderBehaviourInput for the
// rider ("Driver"). Behaviours read them; they never read the simulation themselves.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GCLib {

// The bike filler fills these records in place, frame after frame: a new field must be written or
// reset there, or it keeps the previous frame's value.
struct VehicleWheelInput {
  float m_SuspensionOffset[3] = {0, 0, 0};
  float m_Position[3] = {0, 0, 0};
  float m_Hub[3] = {0, 0, 0};
  float m_Direction[3] = {0, 0, 1};
  float m_Up[3] = {0, 1, 0};
  float m_ContactPosition[3] = {0, 0, 0};
  float m_ContactNormal[3] = {0, 1, 0};
  KIV::GMatrix m_SuspensionMatrix = KIV::GMatrix::IDENTITY;
  float m_fConstant = 0.1f;
  float m_fRotationAngle = 0.0f;
  float m_fRadius = 0.5f;
  float m_fGraphicWheelValue = 0.5f;
  float m_GraphicWheelPair[2] = {0, 0};
  float m_fRotationSpeed = 0.0f;
  float m_fBrakeGlow = 0.0f;
  float m_fSlipRatio = 0.0f;
  bool m_bOnGround = false;
  KIV::uint64 m_uiSurfaceId = KIV::kEmptyNameHash64;
  float m_fWetness = 0.0f;
  float m_fSurfaceValue = 0.0f;
  // The identifier of the wheel's graphic item in the vehicle component's wheel list (the empty
  // name's when the wheel has none); the per-wheel behaviours find their items with it.
  KIV::uint64 m_uiGraphicItemId = KIV::kEmptyNameHash64;
};

class BehaviourInputVehicle : public BehaviourInput {
 public:
  static constexpr KIV::uint64 kClassId = 0x4EB9F4EBE2DFD795ull;
  using BehaviourInput::BehaviourInput;
  ~BehaviourInputVehicle() override;
  KIV::uint64 GetClassId() const override { return kClassId; }

  KIV::GMatrix m_Spare[2] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY};
  KIV::GMatrix m_ExternalMatrix = KIV::GMatrix::IDENTITY;
  float m_Ambient[4] = {1, 1, 1, 1};
  float m_Diffuse[4] = {1, 1, 1, 1};
  float m_Specular[4] = {1, 1, 1, 1};
  float m_WorldColour[4] = {1, 1, 1, 1};
  float m_fReflectivity = 1.0f;
  float m_fSpeed = 0.0f;
  float m_fSteeringWheelAngle = 0.0f;
  float m_fMaxSteeringWheelAngle = 0.0f;
  float m_WiperAngles[2] = {0, 0};
  KIV::CGrowableArray<VehicleWheelInput> m_Wheels;
  KIV::int32 m_iStatus = 1;
  KIV::int32 m_iSpare = 0;
  const void* m_pWorldEnvironment = nullptr;
  float m_fFadingRatio = 0.0f;
  float m_FadingColour[4] = {1, 1, 1, 1};
  KIV::int32 m_iChangeCounter = 0;
  float m_fSpare = 1.0f;
  KIV::int32 m_iWorldCounter = 0;
  // The headlights' switch (the corner lights of the views that show the vehicle); no race of the
  // sample game switches it on.
  bool m_bLightsOn = false;
};

class RiderBehaviourInput : public BehaviourInput {
 public:
  static constexpr KIV::uint64 kClassId = 0xCAAE59851D2513B6ull;
  using BehaviourInput::BehaviourInput;
  KIV::uint64 GetClassId() const override { return kClassId; }

  KIV::int32 m_iLod = 0;
  float m_fBikeSpeed = -1.0f;
  float m_fSteerInput = -1.0f;
  float m_fLean = 0.0f;
  float m_fRiderPosition = 0.0f;
  float m_fRiderWeight = 0.0f;
  float m_fTuck = 0.0f;
  float m_fWheelRaise = -1.0f;
  float m_fRearBrake = -1.0f;
  KIV::int32 m_iGear = -1;
  float m_fClutch = 0.0f;
  KIV::uint8 m_uiFlag = 0;
  float m_fFrontBrake = -1.0f;
  float m_fThrottle = -1.0f;
  float m_fSlideAngle = 0.0f;
  float m_fLegOut = 0.0f;
  float m_fFootOut = 0.0f;
  float m_fFallTime = 3.4028235e38f;
  bool m_bFallen = false;
  bool m_bFallOver = false;
  float m_Velocity[3] = {0, 0, 0};
  bool m_bBurnout = false;
  bool m_bPushedBack = false;
  KIV::uint8 m_uiSpareByte = 0;
  bool m_bNearGround = false;
  bool m_bLookBack = false;
  bool m_bEndOfGrid = false;
  bool m_bEndRaceGood = false;
  bool m_bEndRaceBad = false;
  KIV::uint64 m_uiSpareId = KIV::kEmptyNameHash64;
  KIV::uint64 m_uiFallKind = KIV::kEmptyNameHash64;
  KIV::int32 m_iOnTrack = 0;
  KIV::int32 m_iWobbleType = 0;
  KIV::int32 m_iBadEventType = 0;
  bool m_bAirborne = false;
  bool m_bSet = false;
  KIV::int32 m_iTrickRequest = 0;
  float m_fSpareFloat = 0.0f;
  KIV::int32 m_iSpecialAnimation = 0;
  KIV::int32 m_iCounter = 100;
  KIV::int32 m_iSpareIndex = -1;
  float m_Ambient[4] = {1, 1, 1, 1};
  float m_Diffuse[4] = {1, 1, 1, 1};
  float m_Specular[4] = {1, 1, 1, 1};
  float m_FadingColour[4] = {1, 1, 1, 1};
  float m_fReflectivity = 1.0f;
  float m_fFadingRatio = 0.0f;
  KIV::int32 m_iChangeCounter = 0;
  const void* m_pWorldEnvironment = nullptr;
  KIV::int32 m_iFinishPlace = 0;
  KIV::int32 m_iForcedViewIndex = -1;
  KIV::int32 m_iWorldCounter = 0;
};

// Registers both inputs with the behaviour-input registry (done at start-up; safe to call again).
void RegisterVehicleInputs();

}  // namespace GCLib
