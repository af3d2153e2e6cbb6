/*
 * Checks an antenna's tuning and steps the damped springs that swing it. The order is KeepSound,
 * then Set, then SpringStep at each update: Set takes stiffness, friction and bound unchecked, and
 * SpringStep's clamp needs a bound that is not negative. GetMetadata describes the tuning fields
 * by name and offset for the metadata system.
 */
#include "gclib/behaviours/AntennaPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/LogContext.h"

namespace GCLib {

namespace {

const KIV::LogContext& AntennaLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Antenna");
  return log;
}

bool KeepIfUnsound(float& value, float previous, bool positive, const char* name) {
  const bool sound = std::isfinite(value) && (positive ? value > 0.0f : value >= 0.0f);
  if (sound) return true;
  AntennaLog().Warning("\"%s\" %g cannot drive the antenna: %g kept", name, static_cast<double>(value),
                       static_cast<double>(previous));
  value = previous;
  return false;
}

}  // namespace

bool AntennaPhysicData::KeepSound(const AntennaPhysicData& previous) {
  // &= evaluates its right side even when kept is already false, so one bad field does not stop
  // the later ones from being checked and replaced.
  bool kept = true;
  kept &= KeepIfUnsound(LongitudinalBounds, previous.LongitudinalBounds, false, "LongitudinalBounds");
  kept &= KeepIfUnsound(LongitudinalStiffness, previous.LongitudinalStiffness, false, "LongitudinalStiffness");
  kept &= KeepIfUnsound(LongitudinalFriction, previous.LongitudinalFriction, false, "LongitudinalFriction");
  kept &= KeepIfUnsound(LateralBounds, previous.LateralBounds, false, "LateralBounds");
  kept &= KeepIfUnsound(LateralStiffness, previous.LateralStiffness, false, "LateralStiffness");
  kept &= KeepIfUnsound(LateralFriction, previous.LateralFriction, false, "LateralFriction");
  kept &= KeepIfUnsound(Mass, previous.Mass, true, "Mass");
  return kept;
}

KIV::Metadata::Class* AntennaPhysicData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(AntennaPhysicData), nullptr, 0, "GCLib::AntennaPhysicData", nullptr, 0,
                                      nullptr, nullptr, nullptr);
  // The array needs one slot for each MakeProperty call below; a new tuning field needs a larger
  // array and its own check in KeepSound.
  static KIV::Metadata::Property s_p[7];
  if (build.First()) {
    using R = AntennaPhysicData;
    int i = 0;
    MakeProperty<GReal>(s_p[i++], "LongitudinalBounds", offsetof(R, LongitudinalBounds), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "LongitudinalStiffness", offsetof(R, LongitudinalStiffness), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "LongitudinalFriction", offsetof(R, LongitudinalFriction), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "LateralBounds", offsetof(R, LateralBounds), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "LateralStiffness", offsetof(R, LateralStiffness), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "LateralFriction", offsetof(R, LateralFriction), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[i++], "Mass", offsetof(R, Mass), sizeof(GReal), false);
    s_class.SetProperties(s_p, i);
  }
  return &s_class;
}

void AntennaSpring::Set(float mass, float stiffness, float friction, float bound) {
  if (std::isfinite(mass) && mass > 0.0f) m = mass;
  k = stiffness;
  c = friction;
  b = bound;
  // This has to come after the mass is set, as it divides by it. Stiffness 50 and mass 0.5 give
  // sqrt(100) * 0.159, about 1.59; stiffness 0 gives 0, and SpringStep then takes steps of no
  // length.
  f = k > 0.0f && std::isfinite(k) ? std::sqrt(k / m) * 0.15915494f : 0.0f;
}

void SpringStep(AntennaSpring& s, float u, float t) {
  // The clamp limits the pull, so a sudden large move pulls no harder than one at the bound. With
  // x and v at 0, u 0.05, stiffness 50, mass 0.5, bound 0.1 and t 0.02, r is -0.05, a is 5, v
  // becomes 0.1 and x 0.002.
  const float r = std::clamp(s.x - u, -s.b, s.b);
  s.a = (-s.k * r - s.c * s.v) / s.m;
  const float h = std::clamp(t, -s.f, s.f);
  s.v += s.a * h;
  s.x += s.v * h;
  // A stiffness or friction far beyond the mass makes the explicit step diverge: the antenna comes to
  // rest instead of bending by an infinite angle.
  if (!std::isfinite(s.x) || !std::isfinite(s.v) || !std::isfinite(s.a)) s.Restart();
}

}  // namespace GCLib
