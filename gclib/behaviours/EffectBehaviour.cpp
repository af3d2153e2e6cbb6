/*
 * Decides for every wheel whether its rolling track and its sliding mark go on, end or begin, and
 * passes the points to the trail effect of the surface below. Update works out the ribbon's edges
 * and whether each ribbon may hold, then StepRibbon applies that to the state kept in m_Blocks. A
 * ribbon remembers its last laid point rather than the last frame's, so short moves add up until a
 * segment is due. Nothing is laid until BindEffects has supplied a table.
 */
#include "gclib/behaviours/EffectBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gclib/behaviours/VehicleInputs.h"

namespace GCLib {

namespace {

float Distance(const float a[3], const float b[3]) {
  const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

void Copy(float out[3], const float in[3]) { std::memcpy(out, in, 3 * sizeof(float)); }

void StorePoints(EffectBehaviour::Ribbon& ribbon, const TrailEdges& edges) {
  Copy(ribbon.m_Centre, edges.m_Centre);
  Copy(ribbon.m_Left, edges.m_Left);
  Copy(ribbon.m_Right, edges.m_Right);
}

// Rebuilds the last laid point, so that a closing cap sits where the ribbon stopped and not where
// the wheel is now, which may be far away after a jump.
TrailEdges LastEdges(const EffectBehaviour::Ribbon& ribbon) {
  TrailEdges edges;
  Copy(edges.m_Centre, ribbon.m_Centre);
  Copy(edges.m_Left, ribbon.m_Left);
  Copy(edges.m_Right, ribbon.m_Right);
  Copy(edges.m_Direction, ribbon.m_Direction);
  return edges;
}

}  // namespace

void WheelContactEdges(const VehicleWheelInput& wheel, TrailEdges& edges, float widthFactor) {
  const float* contact = wheel.m_ContactPosition;
  // With the contact at x 2.0 and the wheel at x 2.4 the centre lies at 2.14. The height comes
  // from the contact alone.
  edges.m_Centre[0] = contact[0] + 0.35f * (wheel.m_Position[0] - contact[0]);
  edges.m_Centre[1] = contact[1] + 0.01f;
  edges.m_Centre[2] = contact[2] + 0.35f * (wheel.m_Position[2] - contact[2]);
  const float* f = wheel.m_Direction;
  const float* u = wheel.m_Up;
  // Forward (0, 0, 1) and up (0, 1, 0) give (-1, 0, 0), so the left edge then lies towards
  // negative x. Parallel or zero axes give a zero vector, handled below.
  float side[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
  const float length = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
  if (length > 0.0f) {
    for (float& c : side) c /= length;
  } else {
    side[0] = 1.0f;  // a degenerate frame still gives a ribbon of the right width
    side[1] = side[2] = 0.0f;
  }
  // The offset is applied to both sides, so the ribbon is 2 * w wide.
  const float w = wheel.m_fConstant * widthFactor;
  for (int i = 0; i < 3; ++i) {
    edges.m_Left[i] = edges.m_Centre[i] + w * side[i];
    edges.m_Right[i] = edges.m_Centre[i] - w * side[i];
  }
  Copy(edges.m_Direction, f);
}

float EffectBehaviour::SlipThreshold(float speed) {
  // Speed 15 gives k = 0.5 and a threshold of 0.35 + 0.15 = 0.5. The cap keeps the threshold at
  // 0.3 above 30.
  const float k = std::min(speed / 30.0f, 1.0f);
  return (1.0f - k) * 0.7f + k * 0.3f;
}

TrailEffect* EffectBehaviour::FindEffect(KIV::uint64 surface) const {
  if (m_pEffects == nullptr) return nullptr;
  // The first entry with the surface wins if several share it; null entries are passed over.
  for (TrailEffect* effect : *m_pEffects) {
    if (effect != nullptr && effect->m_uiSurfaceId == surface) return effect;
  }
  return nullptr;
}

void EffectBehaviour::BindEffects(const TrailEffectTable* table, int stripCount) {
  m_pEffects = table;
  if (table == nullptr || stripCount > kMaxWheels) return;
  // Fresh blocks are inactive, so a ribbon begun under a former table is not continued with an
  // effect of the new one.
  for (int i = 0; i < stripCount; ++i) m_Blocks[i] = WheelBlock();
}

void EffectBehaviour::Reset() {
  if (m_pEffects != nullptr) {
    for (TrailEffect* effect : *m_pEffects) {
      if (effect != nullptr) effect->Reset();
    }
  }
  for (WheelBlock& block : m_Blocks) {
    // Clearing the flag is enough: StepRibbon tests it first and overwrites the stored points when
    // a ribbon starts again. The statistics are kept.
    block.m_Roll.m_iActive = 0;
    block.m_Slide.m_iActive = 0;
  }
}

void EffectBehaviour::ClearGameObject() { m_pEffects = nullptr; }

void EffectBehaviour::StepRibbon(Ribbon& ribbon, int wheel, bool holds, bool sliding, KIV::uint64 surface,
                                 TrailEffect* effect, const TrailEdges& edges, float gap, float dt, float time) {
  // A change of surface breaks the ribbon even if the wheel still holds; the code below then
  // closes the old one and can start the new one in the same call. Continuing implies a non-null
  // effect, because Update lets a ribbon hold only after finding one.
  const bool continues = ribbon.m_iActive != 0 && ribbon.m_uiSurface == surface && holds &&
                         (!sliding || dt <= ribbon.m_fExpiry);
  if (continues) {
    float move[3] = {edges.m_Centre[0] - ribbon.m_Centre[0], edges.m_Centre[1] - ribbon.m_Centre[1],
                     edges.m_Centre[2] - ribbon.m_Centre[2]};
    const float length = std::sqrt(move[0] * move[0] + move[1] * move[1] + move[2] * move[2]);
    // Stays 1 when the wheel has not moved, so standing still is not taken for a sharp turn.
    float d = 1.0f;
    if (length > 0.0f) {
      for (float& c : move) c /= length;
      d = move[0] * ribbon.m_Direction[0] + move[1] * ribbon.m_Direction[1] + move[2] * ribbon.m_Direction[2];
      Copy(ribbon.m_Direction, move);
    }
    // A segment is due after 0.2 of distance, or earlier when the direction bends by more than
    // about 37 degrees (cosine 0.8). A bend after 0.05 gives a weight of 0.25.
    if (gap > kSegmentLength || d < kDirectionDot) {
      const float weight = std::clamp(gap / kSegmentLength, 0.0f, 1.0f);
      ribbon.m_fDistance += gap * effect->m_fLengthFactor;
      // A frame without a time step hands out no segment, yet the point and distance still move
      // on, so the next gap is measured from here.
      if (dt > 0.0f) {
        TrailEdges segment = edges;
        Copy(segment.m_Direction, ribbon.m_Direction);
        effect->AddSegment(wheel, segment, weight, ribbon.m_fDistance, time);
      }
      StorePoints(ribbon, edges);
      // Keeps the running distance bounded: 600.5 becomes 100.5.
      if (ribbon.m_fDistance > kDistanceWrap) ribbon.m_fDistance -= kDistanceStep;
    }
    return;
  }
  // Only a ribbon that was laid has an end to close: an idle wheel closes nothing frame after frame.
  if (ribbon.m_iActive != 0 && ribbon.m_uiSurface != KIV::kEmptyNameHash64) {
    // Looked up by the ribbon's own surface, since the effect passed in belongs to whatever the
    // wheel touches now.
    if (TrailEffect* old = FindEffect(ribbon.m_uiSurface)) {
      old->EmitCap(wheel, LastEdges(ribbon), ribbon.m_fDistance + old->m_fLengthFactor * 0.5f, time);
      old->EndWheel(wheel);
    }
  }
  ribbon.m_iActive = 0;
  ribbon.m_uiSurface = surface;
  // A paused frame lays nothing: the ribbon starts with the next frame that runs.
  if (!holds || dt <= 0.0f || effect == nullptr) return;
  ribbon.m_iActive = 1;
  ribbon.m_fDistance = 0.0f;
  StorePoints(ribbon, edges);
  Copy(ribbon.m_Direction, edges.m_Direction);
  if (sliding) ribbon.m_fExpiry = dt + 1.0f;
  effect->EmitCap(wheel, edges, 0.0f, time);
}

void EffectBehaviour::Update(BehaviourInput* input) {
  WheelsBehaviourInterface::Update(input);
  if (m_pEffects == nullptr || m_pEffects->Count() == 0) return;
  if (input == nullptr || input->GetClassId() != BehaviourInputVehicle::kClassId) return;
  const auto& vehicle = static_cast<const BehaviourInputVehicle&>(*input);
  const float dt = vehicle.m_fTimeStep;
  const float time = vehicle.m_fTime;
  const float speed = vehicle.m_fSpeed;
  const float travel = std::fabs(speed * dt) * 2.0f;
  // m_Blocks has room for four wheels; further ones get no tracks.
  const int wheels = std::min(vehicle.m_Wheels.Count(), kMaxWheels);
  for (int i = 0; i < wheels; ++i) {
    const VehicleWheelInput& wheel = vehicle.m_Wheels[i];
    // In the air the surface becomes the empty id, which differs from the one a ribbon was laid on
    // and so ends it in StepRibbon.
    const KIV::uint64 surface = wheel.m_bOnGround ? wheel.m_uiSurfaceId : KIV::kEmptyNameHash64;
    TrailEffect* effect = FindEffect(surface);
    bool roll = false, slide = false;
    float widthFactor = 1.0f;
    if (effect != nullptr) {
      widthFactor = effect->m_fWidthFactor;
      // An effect draws either sliding marks or rolling tracks, so at most one of the two flags is
      // set for a wheel.
      if (effect->m_bSlide) {
        // The input carries no air time: a wheel on a surface counts as grounded.
        const float airTime = 0.0f;
        const float needed = SlipThreshold(speed);
        slide = std::fabs(wheel.m_fSlipRatio) > needed && !(airTime > 0.0f);
        m_Stats.SeeSlip(std::fabs(wheel.m_fSlipRatio), needed);
      } else {
        roll = true;
      }
    }
    TrailEdges edges;
    WheelContactEdges(wheel, edges, widthFactor);
    WheelBlock& block = m_Blocks[i];
    // Both gaps are taken before StepRibbon moves the stored points. For an inactive ribbon the
    // gap refers to an old point, hence the checks of m_iActive below.
    const float gapRoll = Distance(edges.m_Centre, block.m_Roll.m_Centre);
    const float gapSlide = Distance(edges.m_Centre, block.m_Slide.m_Centre);
    // A wheel that lands further away than the bike can travel in the frame jumped: its tracks end.
    // The gap runs from the last laid point, which trails the wheel by up to a segment: a wheel
    // rolling on between 0.1 and 0.2 m a frame would otherwise break its track every few frames.
    const bool rolling = block.m_Roll.m_iActive != 0;
    // At speed 30 and a step of 0.02, travel is 1.2 and reach 1.4, so a track whose last point is
    // more than 1.4 away ends. With a travel of 0.2 or less the test is skipped.
    if (travel > kSegmentLength) {
      const float reach = travel + kSegmentLength;
      if (rolling && reach < gapRoll) {
        if (roll) ++m_Stats.m_iEndedByLanding;
        roll = false;
      }
      if (block.m_Slide.m_iActive != 0 && reach < gapSlide) slide = false;
    }
    if (rolling && !wheel.m_bOnGround) ++m_Stats.m_iEndedInAir;
    const float penetration = 0.0f;  // not in the input: the tyre is taken as resting on the ground
    roll = roll && std::fabs(penetration) <= kGroundPenetration;
    // Remembered before the step, so that a mark going from idle to active can be counted as
    // started afterwards.
    const bool sliding = block.m_Slide.m_iActive != 0;
    StepRibbon(block.m_Roll, i, roll, false, surface, effect, edges, gapRoll, dt, time);
    StepRibbon(block.m_Slide, i, slide, true, surface, effect, edges, gapSlide, dt, time);
    if (!sliding && block.m_Slide.m_iActive != 0) ++m_Stats.m_iSlidesStarted;
  }
  // Reaches every effect in the table, including those no wheel is touching, since their older
  // marks may also have to go.
  if (dt <= 0.0f) {
    for (TrailEffect* e : *m_pEffects) {
      if (e != nullptr) e->Refresh(time);
    }
  }
}

}  // namespace GCLib
