#pragma once
// Play fixtures that need the test spline writer: spline packages built from points and a play
// manager with vehicles of one play component class on them.
#include <memory>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "SplineWriter.h"
#include "gamelib/play/PlayManager.h"

namespace playtest {

// The spline record of a package through the points (EndDistance from the point distances).
inline trackmake::SplineOut SplineRecord(const char* name, const std::vector<V3>& points, bool closed, float half = 5.0f) {
  CZL_SampledSpline spline;
  BuildSpline(spline, points, closed, name);
  trackmake::SplineOut out;
  out.name = name;
  out.length = spline.Length;
  out.closed = closed;
  for (int i = 0; i < spline.SampleCount; ++i) {
    trackmake::SplineSampleOut s;
    s.point[0] = points[i].x;
    s.point[1] = points[i].y;
    s.point[2] = points[i].z;
    s.endDistance = spline.Sample[i].EndDistance;
    s.left = s.right = half;
    out.samples.push_back(s);
  }
  return out;
}

// A spline package of one spline through the points.
inline std::string Package(const char* name, const std::vector<V3>& points, bool closed, float half = 5.0f) {
  return trackmake::WriteSplinePackage({SplineRecord(name, points, closed, half)}, {});
}

// n vehicles with play components of class C on the manager, all of the given flags.
template <class C = CZL_PlayComponent>
struct Field {
  explicit Field(int n, const std::string& package, KIV::uint16 flags = 0) {
    manager.LoadSplinesFromBuffer(package.data(), package.size());
    for (int i = 0; i < n; ++i) {
      vehicles.push_back(std::make_unique<PlayVehicle<C>>(i, flags));
      list.PushBack(vehicles.back()->vehicle.get());
    }
    manager.Init(n, 0, false, &list);
  }
  ~Field() { list.Free(); }
  C& Play(int i) { return *vehicles[i]->play; }

  CZL_PlayManager manager;
  std::vector<std::unique_ptr<PlayVehicle<C>>> vehicles;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
};

}  // namespace playtest
