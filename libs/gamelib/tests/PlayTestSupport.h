#pragma once
// Play-side fixtures: sampled splines built in code (a closed loop, an open line) and race vehicles
// that carry a physics component and a play component of a chosen class, with a recorder of the
// codes the play component sends to the vehicle's listeners.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/IObject.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace playtest {

using V3 = KIV::GVector3;

// A spline through the points; EndDistance from the point-to-point lengths (a closed spline also
// counts the way back to its first point). Borders 5 units either side.
inline void BuildSpline(CZL_SampledSpline& spline, const std::vector<V3>& points, bool closed, const char* name) {
  spline.Allocate(int(points.size()));
  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) {
    along[i] = along[i - 1] + V3{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y,
                                 points[i].z - points[i - 1].z}.Length();
  }
  float length = along.back();
  if (closed) length += V3{points[0].x - points.back().x, 0.0f, points[0].z - points.back().z}.Length();
  for (size_t i = 0; i < points.size(); ++i) {
    spline.Sample[i].Point = points[i];
    spline.Sample[i].EndDistance = length - along[i];
    spline.Sample[i].LeftDistance = 5.0f;
    spline.Sample[i].RightDistance = 5.0f;
  }
  spline.Closed = closed;
  spline.ComputeFrames();
  spline.Setup(name, length, closed);
}

// A circle of n samples and the given length, driven anticlockwise seen from above.
inline std::vector<V3> LoopPoints(int n, float length) {
  const float radius = length / (2.0f * 3.14159265f);
  std::vector<V3> points;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * 3.14159265f * float(i) / float(n);
    points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
  }
  return points;
}

inline std::vector<V3> LinePoints(int n, float step, V3 origin = {}) {
  std::vector<V3> points;
  for (int i = 0; i < n; ++i) points.push_back({origin.x, origin.y, origin.z + step * float(i)});
  return points;
}

// A square loop of 1000 units in n samples (a multiple of 4), from (0, 0, 0) along x; the nearest-
// sample walk wants samples about 1 unit apart.
inline std::vector<V3> Square(int n = 100) {
  std::vector<V3> points;
  const float spacing = 1000.0f / float(n);
  for (int i = 0; i < n; ++i) {
    const int side = i / (n / 4);
    const float t = float(i % (n / 4)) * spacing;
    const V3 corner[4] = {{0, 0, 0}, {250, 0, 0}, {250, 0, 250}, {0, 0, 250}};
    const V3 dir[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    points.push_back({corner[side].x + dir[side].x * t, 0.0f, corner[side].z + dir[side].z * t});
  }
  return points;
}

// The codes sent to a vehicle's listeners, with their values.
class CodeRecorder : public IObject {
 public:
  void OnNotify(IObject*, int code, int value) override { codes.push_back({code, value}); }
  void OnNotifyPointer(IObject*, int code, const void* value) override {
    const auto* words = static_cast<const KIV::int32*>(value);
    codes.push_back({code, words != nullptr ? words[0] : 0, words != nullptr ? words[1] : 0});
  }
  struct Code {
    int code;
    int value;
    int decreased = 0;
  };
  int Count(int code) const {
    int n = 0;
    for (const Code& c : codes) n += c.code == code ? 1 : 0;
    return n;
  }
  std::vector<Code> codes;
};

// A race vehicle with its physics component (the vehicle's own) and a play component of class C.
template <class C = CZL_PlayComponent>
struct PlayVehicle {
  explicit PlayVehicle(int index, KIV::uint16 flags = 0) {
    vehicle = std::make_unique<CZL_BaseVehicle>();
    vehicle->SetIndex(index);
    vehicle->UniqueName = ("Vehicle_" + std::to_string(index)).c_str();
    vehicle->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
    physics = vehicle->GetPhysicsComponent();
    physics->m_uiFlags = flags;
    physics->Index = index;
    play = std::make_unique<C>();
    play->SetOwner(vehicle.get());
    vehicle->m_poPlayComponent = play.get();
    play->Init(vehicle.get(), &results, physics);
    physics->AddObserver(&codes);
  }
  ~PlayVehicle() {
    physics->RemoveObserver(&codes);
    vehicle->m_poPlayComponent = nullptr;
    play.reset();
    vehicle.reset();
  }
  PlayVehicle(const PlayVehicle&) = delete;
  PlayVehicle& operator=(const PlayVehicle&) = delete;

  void MoveTo(const V3& p) { physics->m_reference.m_position = p; }

  CAbsVehicleResults results;
  CodeRecorder codes;
  CZL_PhysicsComponent* physics = nullptr;  // the vehicle's
  std::unique_ptr<CZL_BaseVehicle> vehicle;
  std::unique_ptr<C> play;
};

}  // namespace playtest
