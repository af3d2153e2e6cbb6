/*
 * Runs a vehicle's control step: raw input becomes a normalised actions record, a situation record
 * is judged from it, and the gearbox, clutch, throttle, brake and steering stages rewrite the
 * actions before they reach the engine and wheels. ProcessInput fixes the order, and later stages
 * rely on what earlier ones left in the two records. Reset must come before the first step, as it
 * creates the records and builds the shift speed table used by the automatic gear choice. Timers,
 * the queued gear and the button latch last from step to step and travel over the net; the actions
 * are rebuilt from input.
 */
#include "physics/input/InputHandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(InputHandler, "InputHandler")
PHYSICS_STATIC_CLASS_ID(InputHandler::Properties, "InputHandler::Properties")
PHYSICS_STATIC_CLASS_ID(InputHandler::DriverActions, "DriverActions")
PHYSICS_STATIC_CLASS_ID(InputHandler::DrivingSituation, "DrivingSituation")

namespace {

// 10 rad/s steps: far more than any engine's range from idle to limiter.
constexpr int kMaxShiftSearchSteps = 100000;

// m_input points at this empty input outside ProcessInput, so it neither is null nor keeps a
// pointer to the caller's input after the step.
const Vehicle::Input& NoHandlerInput() {
  static const Vehicle::Input s_none{};
  return s_none;
}

// A value from the stream, or the old one when the stream ran short.
void ReadHandlerReal(NET::BitStream& stream, float& value) {
  const float read = stream.ReadFloat();
  if (!stream.HasFailed()) value = read;
}

}  // namespace

// ---- Records of a step

void InputHandler::DriverActions::ReadInput(const Vehicle::Input& input) {
  // A raw 127 becomes 1. The 0.1 thresholds of the situation thus lie between raw 12, which gives
  // 0.094, and raw 13, which gives 0.102.
  Throttle = static_cast<float>(input.cThrottle / 127.0);
  MainBrake = static_cast<float>(input.cFrontBrake / 127.0);
  SecondaryBrake = static_cast<float>(input.cRearBrake / 127.0);
  Steer = static_cast<float>(input.cSteer / 127.0);
  Clutch = static_cast<float>(input.cClutch / 127.0);
  tuck = input.bAssisted;
  // The game data is split into its low and high byte: 0x1234 is stored as 0x34 and 0x12.
  gameData[0] = static_cast<KIV::uint8>(input.uiGameData & 0xFF);
  gameData[1] = static_cast<KIV::uint8>(input.uiGameData >> 8);
  DesiredGear = 0;
  // The request lasts for a single step; HandleReverse has to raise it again in each step in which
  // reverse is wanted.
  InReverse = false;
}

bool InputHandler::DrivingSituation::Evaluate(const Vehicle& vehicle, const DriverActions& actions) {
  // Demands up to 0.1 count as a pedal at rest. The burnout test further down uses the first two
  // flags, so they have to be set before it.
  IsAccelerating = actions.Throttle > 0.1f;
  IsBraking = actions.MainBrake > 0.1f;
  IsUsingSecondaryBrake = actions.SecondaryBrake > 0.1f;
  IsAtLowSpeed = vehicle.m_fSpeed < 1.0f;
  IsGoingBackwards = Dot(vehicle.m_reference.m_linearVelocity, vehicle.m_reference.GetAxis(2)) < -0.1f;
  IsDoingBurnout = vehicle.m_fSpeed < 3.0f && IsAccelerating && IsBraking;
  return IsDoingBurnout;
}

// ---- The element

InputHandler::~InputHandler() {
  // The handler owns both records. They come from MemNew in the factory methods, so they go back
  // through MemDelete.
  m_shiftSpeeds.Free();
  if (m_actions != nullptr) MemDelete(m_actions);
  if (m_situation != nullptr) MemDelete(m_situation);
}

void InputHandler::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // A record of another class gives null here, and ProcessInput then does nothing.
  m_handlerProperties = dynamic_cast<Properties*>(properties);
  m_input = &NoHandlerInput();
}

void InputHandler::Reset() {
  BuildShiftSpeeds();
  // The records are made once and kept through later resets; their contents are refreshed at the
  // start of a step.
  if (m_actions == nullptr) m_actions = CreateDriverActions();
  if (m_situation == nullptr) m_situation = CreateDrivingSituation();
  m_canChange = true;
  m_desiredGear = 0;
  m_gearChangeTimer = m_clutchSlipTime = m_overLimitTime = m_timeSinceLastChange = 0.0f;
}

void InputHandler::PreUpdate() {
  if (m_vehicle == nullptr) return;
  ProcessInput(m_vehicle->m_sInput, m_vehicle->GetStepTime());
}

void InputHandler::ProcessInput(const Vehicle::Input& input, float stepTime) {
  // Without its tuning or its records (never reset) the handler drives nothing.
  if (m_vehicle == nullptr || m_handlerProperties == nullptr || m_actions == nullptr || m_situation == nullptr) return;
  m_input = &input;
  m_actions->ReadInput(input);
  // The situation is judged from the pedals as pressed. The later stages change throttle and
  // brakes, but the flags keep describing the driver's own demand.
  m_situation->Evaluate(*m_vehicle, *m_actions);
  MeasureVehicle();
  ShapeRiderDemand();
  // The gearbox goes first because it settles InReverse and Clutch, which the throttle and brake
  // stages read.
  UpdateGearbox(stepTime);
  UpdateThrottle();
  UpdateBrakes(stepTime);
  UpdateSteering();
  ApplyToVehicle();
  m_input = &NoHandlerInput();
}

void InputHandler::GetFlags(KIV::uint8& flags) const {
  // Bit 0 belongs to the handler and the others pass through unchanged: 0xF0 becomes 0xF1 when a
  // change is allowed.
  flags = static_cast<KIV::uint8>((flags & ~1u) | (m_canChange ? 1u : 0u));
}

void InputHandler::SetFlags(KIV::uint8 flags) { m_canChange = (flags & 1u) != 0; }

InputHandler::DriverActions* InputHandler::CreateDriverActions() { return MemNew<DriverActions>(); }

InputHandler::DrivingSituation* InputHandler::CreateDrivingSituation() { return MemNew<DrivingSituation>(); }

bool InputHandler::IsAutomatic() const {
  return m_forcedAutomatic || (m_handlerProperties != nullptr && m_handlerProperties->AutomaticTransmission);
}

float InputHandler::SpeedEstimate() const {
  const CIReference& body = m_vehicle->m_reference;
  // Averages the forward speed with the vehicle's speed value, so a slide lowers the estimate
  // without hiding the motion: 10 forwards at a speed of 20 gives 15.
  return (std::fabs(Dot(body.m_linearVelocity, body.GetAxis(2))) + m_vehicle->m_fSpeed) * 0.5f;
}

// ---- Shift speeds

const InputHandler::ShiftSpeed* InputHandler::GetShiftSpeed(int gear) const {
  // Reverse and gears beyond the table give null. The two getters below turn that into 0, while
  // the gear selection has its own fallback.
  return gear >= 0 && gear < m_shiftSpeeds.Count() ? &m_shiftSpeeds[gear] : nullptr;
}

float InputHandler::GetUpShiftSpeed(int gear) const {
  const ShiftSpeed* entry = GetShiftSpeed(gear);
  return entry != nullptr ? entry->up : 0.0f;
}

float InputHandler::GetDownShiftSpeed(int gear) const {
  const ShiftSpeed* entry = GetShiftSpeed(gear);
  return entry != nullptr ? entry->down : 0.0f;
}

float InputHandler::FindUpShiftRps(int gear) const {
  const Engine& engine = GetEngine();
  const float* ratios = engine.m_psProperties->afGearRatios;
  // The ratio of a gear sits at index gear + 1, as reverse and neutral take the first two places.
  // gear + 2 must exist, so the top gear may not be passed in.
  const float e = ratios[gear + 2] / ratios[gear + 1];
  // Counted, so that a huge or broken speed range cannot make the walk endless.
  for (int i = 0; i < kMaxShiftSearchSteps; ++i) {
    const float s = engine.m_rpsIdle + 10.0f * static_cast<float>(i);
    if (!(s < engine.m_rpsLimiter)) break;
    // After the change the engine would turn at s * e, and the wheels would get e times its torque
    // there. With ratios 2.0 and 1.5, e is 0.75: at 1000 the change pays if 0.75 times the torque
    // at 750 beats the torque at 1000. The first such point is taken, and the limiter if there is
    // none.
    if (s * e > engine.m_rpsIdle && e * engine.GetMaxTorque(s * e) > engine.GetMaxTorque(s)) return s;
  }
  return engine.m_rpsLimiter;
}

float InputHandler::FindDownShiftRps(int gear) const {
  const Engine& engine = GetEngine();
  const float* ratios = engine.m_psProperties->afGearRatios;
  // Here e compares the next lower gear with the present one. The walk goes from the limiter down,
  // so it finds the highest revs at which the lower gear pulls harder.
  const float e = ratios[gear] / ratios[gear + 1];
  for (int i = 0; i < kMaxShiftSearchSteps; ++i) {
    const float s = engine.m_rpsLimiter - 10.0f * static_cast<float>(i);
    if (!(s > engine.m_rpsIdle)) break;
    if (s * e > engine.m_rpsIdle && e * engine.GetMaxTorque(s * e) > engine.GetMaxTorque(s)) return s;
  }
  return engine.m_rpsLimiter;
}

void InputHandler::BuildShiftSpeeds() {
  if (m_vehicle == nullptr) return;
  const Engine& engine = GetEngine();
  const Engine::Properties* p = engine.m_psProperties;
  const int n = p != nullptr ? engine.GetNumGears() : 0;
  // Sized by the present gear count: a re-tuning with more gears must not write past the table.
  if (m_shiftSpeeds.Count() != n + 1 && !m_shiftSpeeds.Resize(n + 1)) {
    m_shiftSpeeds.Clear();
    return;
  }
  // Entries that are not filled below must not keep speeds from an earlier tuning.
  for (ShiftSpeed& entry : m_shiftSpeeds) entry = ShiftSpeed{};
  if (p == nullptr) return;
  float radius = -1.0f;
  for (KIV::uint32 i = 0; i < m_vehicle->GetNumWheels(); ++i) {
    const Wheel& wheel = *m_vehicle->GetWheel(i);
    if (wheel.m_poProperties != nullptr && wheel.m_poProperties->bTractive) {
      // The first driven wheel's radius stands for them all.
      radius = wheel.m_fWheelRadius;
      break;
    }
  }
  const float limiter = engine.m_rpsLimiter;
  for (int g = 1; g < n; ++g) {
    const float overall = p->afGearRatios[g + 1] * p->fFinalRatio;
    // A zero ratio gives no speed for the gear: its entries stay 0.
    const float k = overall != 0.0f ? radius / overall : 0.0f;
    ShiftSpeed& lower = m_shiftSpeeds[g];
    ShiftSpeed& upper = m_shiftSpeeds[g + 1];
    const float upPoint = p->changeUpPoints[g];  // change up to gear g + 1
    // A point from the tuning is a fraction of the limiter and takes precedence; 0 asks for the
    // search over the torque curve. With the limiter at 50 in this gear, a point of 0.9 changes up
    // at 45.
    lower.up = upPoint != 0.0f ? k * limiter * upPoint : k * FindUpShiftRps(g);
    const float downPoint = p->changeDownPoints[g];  // change down into gear g
    upper.down = downPoint != 0.0f ? k * limiter * downPoint : k * FindDownShiftRps(g + 1);
    const float throttlePoint = p->changeDownPointsWithThrottle[g];
    upper.downWithThrottle = throttlePoint != 0.0f ? k * limiter * throttlePoint : upper.down;
  }
  // The ends of the table have no neighbour to change to. First gear gets a fixed drop speed of 5
  // and, under throttle, 0, which a car at rest does not fall below; the top gear's up speed is
  // out of practical reach.
  if (n >= 1) {
    m_shiftSpeeds[1].down = 5.0f;
    m_shiftSpeeds[1].downWithThrottle = 0.0f;
    m_shiftSpeeds[n].up = 10000.0f;
  }
}

// ---- Controls

void InputHandler::UpdateThrottle() {
  DriverActions& a = *m_actions;
  const Engine& engine = GetEngine();
  const int gear = engine.GetGear();
  if (m_vehicle->m_isBroken) {
    a.Throttle = 0.0f;
    return;
  }
  // In automatic reverse the brake pedal is the drive request, so the engine gets full throttle
  // however far the pedal is pressed.
  if (a.InReverse) {
    a.Throttle = 1.0f;
    return;
  }
  // Still in reverse gear without the request: the throttle waits at 0 until another gear is in,
  // so that pressing the accelerator does not drive the car further backwards.
  if (IsAutomaticIdle() && gear == -1) {
    a.Throttle = 0.0f;
    return;
  }
  if (engine.m_sData.fShiftTime == 0.0f && a.Clutch == 0.0f) return;
  // With the clutch fully open or in neutral the demand stays as it is, which leaves the lift
  // below to a partly open clutch.
  if (a.Clutch == 1.0f || gear == 0) return;
  const float rps = engine.m_sData.fRps;
  const float floor = m_handlerProperties->ChangeDownThrottle;
  // The lift holds off near idle and near the limiter, so it neither races an idling engine nor
  // drives it into the limiter.
  if (floor > a.Throttle && gear != -1 && rps > 1.05f * engine.m_rpsIdle && rps < 0.95f * engine.m_rpsLimiter) {
    a.Throttle = floor;
  }
}

void InputHandler::UpdateBrakes(float) {
  DriverActions& a = *m_actions;
  const DrivingSituation& s = *m_situation;
  const Properties& p = *m_handlerProperties;
  // The stronger demand feeds both brakes: 0.4 and 0.8 with modifiers 0.7 and 0.5 give 0.56 and
  // 0.4. A burnout needs separate brakes and so suspends JoinedBrakes, though two demands above
  // 0.95 are joined even then.
  if ((p.JoinedBrakes && !s.IsDoingBurnout) || (a.MainBrake > 0.95f && a.SecondaryBrake > 0.95f)) {
    const float m = std::max(a.MainBrake, a.SecondaryBrake);
    a.MainBrake = m * p.JoinedBrakesFrontModifier;
    a.SecondaryBrake = m * p.JoinedBrakesRearModifier;
  }
  // The pedal that would brake is driving the car backwards, so both brakes are released.
  if (a.InReverse) {
    a.MainBrake = a.SecondaryBrake = 0.0f;
    return;
  }
  // From here on the brakes hold a slow vehicle whose main brake is not pressed. In reverse gear a
  // driver who accelerates with manual selection is let go; in neutral the hold applies below a
  // speed of 3; forward gears are not held.
  if (!(s.IsGoingBackwards || s.IsAtLowSpeed) || s.IsBraking) return;
  const int gear = GetEngine().GetGear();
  if (gear == -1) {
    if (!(s.IsAccelerating && !IsAutomaticIdle())) a.MainBrake = a.SecondaryBrake = 1.0f;
  } else if (gear == 0 && m_vehicle->m_fSpeed < 3.0f) {
    a.MainBrake = a.SecondaryBrake = 1.0f;
  }
}

void InputHandler::UpdateGearbox(float dt) {
  Engine& engine = GetEngine();
  const Engine::Properties* ep = engine.m_psProperties;
  if (ep == nullptr) return;
  const DrivingSituation& s = *m_situation;
  const Vehicle::Input& input = RawInput();
  const Wheel* rear = m_vehicle->GetWheel(1);
  if (engine.m_sData.fRps > ep->overRevChangeRpmThreshold * Engine::kRpmToRps && !s.IsUsingSecondaryBrake &&
      rear != nullptr && rear->m_bOnGround && m_vehicle->m_fSpeed > m_handlerProperties->OverLimitChangeSpeed) {
    // Counts unbroken time above the over-rev threshold: one step in which a condition fails
    // starts it again from 0.
    m_overLimitTime += dt;
  } else {
    m_overLimitTime = 0.0f;
  }
  m_timeSinceLastChange += dt;
  // A gear queued by ApplyToVehicle has priority, and the normal selection rests until that
  // request has been dealt with.
  if (m_desiredGear != 0) {
    m_actions->DesiredGear = m_desiredGear;
  } else {
    // A shift button in automatic mode suspends the automatic selection for a while.
    if (IsAutomatic() && (input.bShiftUp != 0 || (input.bShiftDown != 0 && engine.GetGear() > 0))) {
      m_gearChangeTimer = ep->automaticGearOverrideTime;
    }
    // Goes before the selection because SelectGearAutomatically acts on the reverse request. The
    // present gear is then the starting demand, so a selector that does nothing means no change.
    HandleReverse(dt);
    m_actions->DesiredGear = engine.GetGear();
    if (IsAutomaticIdle()) {
      SelectGearAutomatically();
    } else {
      SelectGearManually();
    }
  }
  if (m_gearChangeTimer > 0.0f) m_gearChangeTimer = std::max(0.0f, m_gearChangeTimer - dt);
  UpdateClutch(dt);
}

bool InputHandler::SelectGearManually() {
  const Vehicle::Input& input = RawInput();
  if (m_canChange) {
    const Engine& engine = GetEngine();
    // Both buttons together cancel out, and the demand stays between reverse and the top gear.
    const int delta = (input.bShiftUp != 0 ? 1 : 0) - (input.bShiftDown != 0 ? 1 : 0);
    int demanded = std::clamp(engine.GetGear() + delta, -1, engine.GetNumGears());
    const float v = SpeedEstimate();
    const Properties& p = *m_handlerProperties;
    // Only a shift down from first arrives here with 0 and a delta of -1; above the allowed speed
    // it stays in first.
    if (demanded == 0 && delta == -1 && p.EnableNeutralGearBlock && v > p.NeutralGearMaxSpeed) {
      demanded = 1;
    } else if (demanded == -1) {
      if (!engine.m_psProperties->hasReverse) demanded = 0;
      const ShiftSpeed* first = GetShiftSpeed(1);
      // At speed a new shift into reverse stops at neutral. The delta test leaves a vehicle that
      // is already in reverse alone, however fast it rolls.
      if (delta == -1 && v > (first != nullptr ? first->down : 5.0f)) demanded = 0;
    }
    m_actions->DesiredGear = demanded;
  }
  // One change per press: the buttons must be let go before the next.
  m_canChange = input.bShiftUp == 0 && input.bShiftDown == 0;
  // True means that the next press will count, not that a gear was changed.
  return m_canChange;
}

void InputHandler::SelectGearAutomatically() {
  DriverActions& a = *m_actions;
  const DrivingSituation& s = *m_situation;
  const Properties& p = *m_handlerProperties;
  const Engine& engine = GetEngine();
  const int gear = engine.GetGear();
  // While the car is still too fast for reverse, neither branch returns, and the normal selection
  // below goes on changing down.
  if (a.InReverse && gear != -1) {
    if (s.IsAtLowSpeed) {
      a.DesiredGear = -1;
      return;
    }
  } else if (gear == -1) {
    if (a.InReverse) return;
    if (s.IsAccelerating) {
      a.DesiredGear = 1;
    } else if (m_vehicle->m_fSpeed < 3.0f) {
      a.DesiredGear = 0;
    }
    return;
  }
  // In neutral the secondary brake keeps first gear out even with the throttle pressed.
  if (gear == 0 && s.IsUsingSecondaryBrake) return;
  const ShiftSpeed* entry = GetShiftSpeed(gear);
  if (entry == nullptr) return;
  const float v = SpeedEstimate();
  // Under throttle the change down comes later: a table speed of 30 less a threshold of 8 gives
  // 22. That keeps the gearbox from dropping a gear right after changing up.
  const float down = s.IsAccelerating ? entry->downWithThrottle - p.ChangeDownSpeedThreshold : entry->down;
  if (down > v) {
    // First gear drops to neutral only without throttle.
    if (a.DesiredGear > 1 || RawInput().cThrottle < 20) --a.DesiredGear;
    return;
  }
  if (gear >= engine.GetNumGears()) return;
  // The factor brings the change forward: an up speed of 45 with 0.9 changes at 40.5. Neutral's
  // table entry is 0, so accelerating there selects first gear at once.
  if (s.IsAccelerating && v >= entry->up * p.ChangeUpSpeedFactor) {
    ++a.DesiredGear;
    return;
  }
  // Reached when the speed has not got to the up point but the engine has been over its limit long
  // enough; revs then decide instead of speed.
  if (p.GearChangeOverLimit && s.IsAccelerating && !s.IsDoingBurnout && m_timeSinceLastChange > p.ChangeTimeThreshold &&
      engine.m_bIsRpsOverLimiter && m_overLimitTime > p.OverLimitChangeTime) {
    ++a.DesiredGear;
    m_gearChangeTimer = engine.m_psProperties->overRevChangeOverrideTime;
  }
}

void InputHandler::UpdateClutch(float dt) {
  DriverActions& a = *m_actions;
  // The driver's own clutch is left as it is.
  if (a.Clutch != 0.0f) return;
  const Engine& engine = GetEngine();
  const Engine::Properties& ep = *engine.m_psProperties;
  const int gear = engine.GetGear();
  // The clutch value that the engine holds from the step before: 1 is fully open, 0 fully closed.
  const float c = engine.m_sData.clutch;
  const float span = ep.fRpmLimiter - ep.fRpmIdle;
  const float f = span != 0.0f ? std::clamp((engine.m_sData.fRps * Engine::kRpsToRpm - ep.fRpmIdle) / span, 0.0f, 1.0f) : 0.0f;
  float result = 0.0f;
  if (gear == 0) {
    m_clutchSlipTime = 0.0f;
  } else if (engine.m_sData.fShiftTime > 0.0f) {
    result = 1.0f;
    // With manual selection, no throttle and revs in the lowest tenth of the range, the clutch
    // opens so that the wheels do not drag the engine below idle.
    m_clutchSlipTime = 0.0f;
  } else if (!m_situation->IsAccelerating && f < 0.1f && !IsAutomaticIdle()) {
    result = 1.0f;
    m_clutchSlipTime = 0.0f;
  } else if (c > 0.0f) {
    const ShiftSpeed* entry = GetShiftSpeed(gear);
    // Pulling away means first gear, reverse, or a gear too high for the present speed. The slip
    // time is advanced after the calculation, so the first step of a launch sees 0.
    const bool starting =
        gear == 1 || gear == -1 ||
        (entry != nullptr && entry->downWithThrottle - m_handlerProperties->ChangeDownSpeedThreshold > m_vehicle->m_fSpeed);
    result = m_situation->IsAccelerating && starting ? ComputeLaunchClutch(dt) : ComputeDrivingClutch(dt);
    m_clutchSlipTime += dt;
  } else {
    m_clutchSlipTime = 0.0f;
  }
  a.Clutch = std::clamp(result, 0.0f, 1.0f);
}

float InputHandler::ComputeLaunchClutch(float) {
  Engine& engine = GetEngine();
  float& rps = engine.m_sData.fRps;
  // Writes to the engine's own revs through the reference. With an idle of 100, revs of 500 and a
  // clamp of 0.5 the launch starts at 300; a clamp of 1 changes nothing.
  if (engine.m_sData.clutch == 1.0f) rps = engine.m_rpsIdle + (rps - engine.m_rpsIdle) * m_handlerProperties->StartRpmClamp;
  const float t = std::min(m_actions->Throttle * engine.m_fClutchSlip, 0.95f);
  // The clutch closes as the revs rise, and throttle slows that down. With t = 0.5 at half the
  // limiter it is 0.75 open, and after 0.4 seconds of slipping the line below cuts that to 0.6.
  const float c = engine.m_rpsLimiter > 0.0f ? 1.0f - (1.0f - t) * (rps / engine.m_rpsLimiter) : 0.0f;
  // Closes completely within one second of slipping.
  return std::max(0.0f, std::min(c, 1.0f - m_clutchSlipTime));
}

float InputHandler::ComputeDrivingClutch(float dt) {
  const Engine& engine = GetEngine();
  const float c = engine.m_sData.clutch;
  int driven = 0;
  float sum = 0.0f;
  for (KIV::uint32 i = 0; i < m_vehicle->GetNumWheels(); ++i) {
    const Wheel& wheel = *m_vehicle->GetWheel(i);
    if (wheel.m_poProperties == nullptr || !wheel.m_poProperties->bTractive) continue;
    // Driven wheels in the air are counted but add no speed, so they pull the average down.
    ++driven;
    if (wheel.m_bOnGround) sum += wheel.m_sData.fRotSpeed;
  }
  // No driven wheel gives no speed to follow: the clutch stays as it is.
  if (driven == 0) return c;
  const float w = sum * engine.m_fGearRatio / static_cast<float>(driven);
  // An engine that already turns as fast as the wheels demand is joined at once; a slower one is
  // brought up gradually below.
  if (!(engine.m_sData.fRps < w)) return 0.0f;
  const Properties& p = *m_handlerProperties;
  const float rate = c >= 0.2f ? p.HighClutchReductionRate : p.LowClutchReductionRate;
  const float x = std::clamp(static_cast<float>(engine.GetGear()) * rate * dt, 0.0f, 1.0f);
  // The aim lies below zero, so the clutch reaches 0 instead of creeping towards it. In third gear
  // with a rate of 10 and a dt of 0.01, x is 0.3; at a change speed of 8 a clutch of 0.5 then goes
  // to 0.436.
  return std::clamp(c + (-x - c) * dt * p.ClutchChangeSpeed, 0.0f, 1.0f);
}

void InputHandler::ApplyToVehicle() {
  DriverActions& a = *m_actions;
  Vehicle& v = *m_vehicle;
  v.m_fThrottle = a.Throttle;
  v.m_fFrontBrake = a.MainBrake;
  v.m_fRearBrake = a.SecondaryBrake;
  // Steering damage adds a share of the full angle, and the sum is limited again: 0.58 plus a
  // tenth of a full 0.6 is 0.64 and becomes 0.6.
  const float angle = std::clamp(a.Steer + v.m_fMaxSteer * v.m_sData.steerDamage, -std::fabs(v.m_fMaxSteer),
                                 std::fabs(v.m_fMaxSteer));
  for (int i = 0; i < v.GetNumSteeringWheels(); ++i) v.GetSteeringWheel(i)->SetSteer(angle);
  for (KIV::uint32 i = v.GetNumWheels(); i-- > 0;) v.GetWheel(i)->m_brake.Apply(a.MainBrake, a.SecondaryBrake);

  Engine& engine = GetEngine();
  const int from = engine.GetGear();
  // No gear is asked for while a shift is under way, so a queued gear waits for it to end.
  if (a.DesiredGear != from && engine.m_sData.fShiftTime == 0.0f) {
    const bool started = engine.RequestGear(a.DesiredGear, false);
    const int broken = engine.GetBrokenGear();
    if (!started && broken != 0 && a.DesiredGear == broken && m_desiredGear == 0) {
      // The broken gear is skipped: the next one in the same direction is asked for once the
      // gearbox has come out of neutral.
      m_desiredGear = a.DesiredGear > from ? a.DesiredGear + 1 : a.DesiredGear - 1;
    } else {
      // The clutch opens for the change, and the queue is cleared whether or not the request was
      // accepted.
      a.Clutch = 1.0f;
      m_desiredGear = 0;
      m_timeSinceLastChange = 0.0f;
    }
  }
  // Written last, because the gear request above may have opened the clutch. The next UpdateClutch
  // starts from this value.
  engine.m_sData.clutch = a.Clutch;
}

// ---- State

void InputHandler::WriteNetState(NET::BitStream& stream) {
  // ReadNetState reads in this same order: one bit, eight bits of gear, four reals. A gear of -1
  // travels as 0xFF.
  stream.WriteBit(m_canChange);
  // The gear's eight bits are its byte.
  stream.WriteUInt8(static_cast<KIV::uint8>(static_cast<KIV::int8>(m_desiredGear)));
  NET::FieldRun<4> run(stream);
  run.Reals({m_gearChangeTimer, m_clutchSlipTime, m_overLimitTime, m_timeSinceLastChange});
}

void InputHandler::WriteNetFields(NET::BitRun& run) const {
  run.Bit(m_canChange);
  // The gear's eight bits are its byte.
  run.UInt8(static_cast<KIV::uint8>(static_cast<KIV::int8>(m_desiredGear)));
  run.Reals({m_gearChangeTimer, m_clutchSlipTime, m_overLimitTime, m_timeSinceLastChange});
}

void InputHandler::ReadNetState(NET::BitStream& stream) {
  const bool canChange = stream.ReadBit();
  const KIV::int8 gear = stream.ReadInt8Bits(8);
  // Both values are read before either is stored, so a stream that runs short leaves the old pair
  // in place.
  if (!stream.HasFailed()) {
    m_canChange = canChange;
    // A gear outside the gearbox from the wire queues nothing.
    const int gears = GetEngine().GetNumGears();
    // With six gears a received 9 becomes 0, which means that nothing is queued.
    m_desiredGear = gear >= -1 && gear <= gears ? gear : 0;
  }
  ReadHandlerReal(stream, m_gearChangeTimer);
  ReadHandlerReal(stream, m_clutchSlipTime);
  ReadHandlerReal(stream, m_overLimitTime);
  ReadHandlerReal(stream, m_timeSinceLastChange);
}

// The short form carries the button latch alone; the queued gear and the timers keep their local
// values on the receiving side.
void InputHandler::WriteCompactNetState(NET::BitStream& stream) { stream.WriteBit(m_canChange); }

void InputHandler::ReadCompactNetState(NET::BitStream& stream) {
  const bool canChange = stream.ReadBit();
  if (!stream.HasFailed()) m_canChange = canChange;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* InputHandler::DriverActions::GetMetadata() {
  using A = DriverActions;
  return DescribeClass<A, 8>(
      {"Physics::InputHandler::DriverActions", nullptr, 0, "ClassID"}, [](ClassProperties& c) {
        MakeClassIdProperty<A>(c.Next(), "ClassID");
        c.Add<GReal>("Throttle", PHYSICS_MEMBER(A, Throttle));
        c.Add<GReal>("MainBrake", PHYSICS_MEMBER(A, MainBrake));
        c.Add<GReal>("SecondaryBrake", PHYSICS_MEMBER(A, SecondaryBrake));
        c.Add<GReal>("Steer", PHYSICS_MEMBER(A, Steer));
        c.Add<GReal>("Clutch", PHYSICS_MEMBER(A, Clutch));
        c.Add<GInt>("DesiredGear", PHYSICS_MEMBER(A, DesiredGear));
        c.Add<GBool>("InReverse", PHYSICS_MEMBER(A, InReverse));
      });
}

KIV::Metadata::Class* InputHandler::DrivingSituation::GetMetadata() {
  using S = DrivingSituation;
  return DescribeClass<S, 7, kNotCreatable>(
      {"Physics::InputHandler::DrivingSituation", nullptr, 0, "ClassID"}, [](ClassProperties& c) {
        MakeClassIdProperty<S>(c.Next(), "ClassID");
        c.Add<GBool>("IsAccelerating", PHYSICS_MEMBER(S, IsAccelerating));
        c.Add<GBool>("IsBraking", PHYSICS_MEMBER(S, IsBraking));
        c.Add<GBool>("IsUsingSecondaryBrake", PHYSICS_MEMBER(S, IsUsingSecondaryBrake));
        c.Add<GBool>("IsAtLowSpeed", PHYSICS_MEMBER(S, IsAtLowSpeed));
        c.Add<GBool>("IsGoingBackwards", PHYSICS_MEMBER(S, IsGoingBackwards));
        c.Add<GBool>("IsDoingBurnout", PHYSICS_MEMBER(S, IsDoingBurnout));
      });
}

KIV::Metadata::Class* InputHandler::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 18, kNotCreatable>(
      {"Physics::InputHandler::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("AutomaticTransmission", PHYSICS_MEMBER(P, AutomaticTransmission));
        c.Add<GBool>("JoinedBrakes", PHYSICS_MEMBER(P, JoinedBrakes));
        c.Add<GReal>("JoinedBrakesFrontModifier", PHYSICS_MEMBER(P, JoinedBrakesFrontModifier));
        c.Add<GReal>("JoinedBrakesRearModifier", PHYSICS_MEMBER(P, JoinedBrakesRearModifier));
        c.Add<GReal>("HighClutchReductionRate", PHYSICS_MEMBER(P, HighClutchReductionRate));
        c.Add<GReal>("LowClutchReductionRate", PHYSICS_MEMBER(P, LowClutchReductionRate));
        c.Add<GReal>("ErrorAmplification", PHYSICS_MEMBER(P, ErrorAmplification));
        c.Add<GReal>("ClutchChangeSpeed", PHYSICS_MEMBER(P, ClutchChangeSpeed));
        c.Add<GReal>("ChangeDownSpeedThreshold", PHYSICS_MEMBER(P, ChangeDownSpeedThreshold));
        c.Add<GReal>("ChangeUpSpeedFactor", PHYSICS_MEMBER(P, ChangeUpSpeedFactor));
        c.Add<GReal>("StartRpmClamp", PHYSICS_MEMBER(P, StartRpmClamp));
        c.Add<GReal>("ChangeDownThrottle", PHYSICS_MEMBER(P, ChangeDownThrottle));
        c.Add<GBool>("GearChangeOverLimit", PHYSICS_MEMBER(P, GearChangeOverLimit));
        c.Add<GReal>("OverLimitChangeTime", PHYSICS_MEMBER(P, OverLimitChangeTime));
        MakeSpeedProperty(c.Next(), "OverLimitChangeSpeed", PHYSICS_MEMBER(P, OverLimitChangeSpeed));
        c.Add<GReal>("ChangeTimeThreshold", PHYSICS_MEMBER(P, ChangeTimeThreshold));
        c.Add<GBool>("EnableNeutralGearBlock", PHYSICS_MEMBER(P, EnableNeutralGearBlock));
        MakeSpeedProperty(c.Next(), "NeutralGearMaxSpeed", PHYSICS_MEMBER(P, NeutralGearMaxSpeed));
      });
}

KIV::Metadata::Class* InputHandler::GetMetadata() {
  using H = InputHandler;
  // The clutch slip time is part of the net state but is not among these eight properties.
  return DescribeClass<H, 8, kNotCreatable>(
      {"Physics::InputHandler", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GBool>("CanChange", PHYSICS_MEMBER(H, m_canChange));
        c.Add<GBool>("Sequential", PHYSICS_MEMBER(H, m_sequential));
        c.Add<GInt>("DesiredGear", PHYSICS_MEMBER(H, m_desiredGear));
        c.Add<DriverActions*>("Actions", PHYSICS_MEMBER(H, m_actions));
        c.Add<DrivingSituation*>("Situation", PHYSICS_MEMBER(H, m_situation));
        c.Add<GReal>("GearChangeTimer", PHYSICS_MEMBER(H, m_gearChangeTimer));
        c.Add<GReal>("OverLimitTime", PHYSICS_MEMBER(H, m_overLimitTime));
        c.Add<GReal>("TimeSinceLastChange", PHYSICS_MEMBER(H, m_timeSinceLastChange));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
