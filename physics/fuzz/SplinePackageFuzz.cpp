// Spline packages and track map settings from arbitrary bytes: the package reader with lookups on
// whatever it loaded, and the "TrackMap" section of an INI written from the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SplineRangeMapper.h"
#include "physics/splines/TrackMapConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    return true;
  }();
  (void)ready;
  // The first byte chooses the capacity; the rest is the package.
  const int capacity = size > 0 ? data[0] % 6 : 0;
  CZL_SampledSpline splines[5];
  CZL_SampledSpline* slots[5] = {&splines[0], &splines[1], &splines[2], &splines[3], &splines[4]};
  CZL_SplineLinkTable links;
  const int loaded = CZL_SampledSpline::LoadPackageFromBuffer(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0,
                                                              slots, capacity, &links);
  for (int i = 0; i < loaded && i < capacity; ++i) {
    CZL_SampledSpline& s = splines[i];
    const KIV::GVector3 p{1.0f, 2.0f, 3.0f};
    s.FindNearestSample(p);
    s.GetSampleIndexAtDistance(s.Length * 0.5f);
    links.FindLink(&s, 0, 10);
    links.FindLinkToSpline(s.Id, &s, s.SampleCount / 2, 3);
    CZL_CurveFollower follower;
    follower.Attach(&s, &links, p);
    for (int k = 0; k < 4 && s.SampleCount > 0; ++k) follower.Update(s.Sample[(k * 7) % s.SampleCount].Point);
    follower.GetAdjacentCrossSpline(2.5f, nullptr, nullptr, nullptr);
    // Enough ranges to go through the merges, their end points drawn from the input's bytes (any
    // float, NaN and infinities too) and from the samples.
    curvelib::SplineRangeMapper mapper;
    mapper.m_oRanges.PushBack(new curvelib::SplineRangeMapper::Range);
    for (size_t k = 0; k < 40 && k * 24 + 24 <= size; ++k) {
      auto* range = new curvelib::SplineRangeMapper::Range;
      float words[6];
      std::memcpy(words, data + k * 24, sizeof(words));
      range->vStartPoint = {words[0], words[1], words[2]};
      range->vEndPoint = k % 3 == 0 && s.SampleCount > 0 ? s.Sample[k % s.SampleCount].Point
                                                         : KIV::GVector3{words[3], words[4], words[5]};
      mapper.m_oRanges.PushBack(range);
    }
    mapper.SetSpline(&s);
    mapper.FindRange(1.0f, 1);
  }
  // The same bytes as the "TrackMap" section's body.
  const std::string name = "/tmp/zeph_trackmap_fuzz_" + std::to_string(getpid()) + ".ini";
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fputs("[TrackMap]\n", f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    TrackMapConfig config;
    config.LoadIni(name.c_str());
    std::remove(name.c_str());
  }
  return 0;
}
