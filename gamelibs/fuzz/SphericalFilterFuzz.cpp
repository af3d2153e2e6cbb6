// Fuzz target: the input's bytes become filter settings (any floats, also zero, negative or extreme
// steps) and a run of finite targets, velocities and frame times fed to both spherical filters; a
// finite input must give a finite output.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gamelibs/filters/SphericalFilters.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  float Float() {
    float f = 0.0f;
    if (pos + sizeof(f) <= size) std::memcpy(&f, data + pos, sizeof(f));
    pos += sizeof(f);
    return std::isfinite(f) ? f : 0.0f;
  }
  // A finite value of moderate size, for targets, velocities and frame times.
  float Bounded(float limit) {
    const float f = Float();
    return std::fmod(f, limit);
  }
  bool Bool() { return (pos < size ? data[pos++] : 0) & 1; }
  bool More() const { return pos < size; }
};

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  filters::SphericalFirstOrder::Config first;
  first.ErrorHalvingTime = in.Float();
  first.InternalTimeStep = in.Float();
  filters::SphericalSecondOrder::Config second;
  second.TorqueMultiplier = in.Float();
  second.TorqueLinearity = in.Float();
  second.CorrectionMultiplier = in.Float();
  second.CorrectionLinearity = in.Float();
  second.SpeedHalvingTime = in.Float();
  second.InternalTimeStep = in.Float();
  second.PreciseInterstepInterpolation = in.Bool();
  second.Enabled = in.Bool();
  second.AnticipationTime = in.Bounded(10.0f);
  second.MaxAngleDegError = in.Float();
  filters::SphericalFirstOrder f1;
  f1.SetConfig(&first);
  filters::SphericalSecondOrder f2;
  f2.SetConfig(&second);
  for (int i = 0; i < 64 && in.More(); ++i) {
    const KIV::GVector3 target{in.Bounded(1e4f), in.Bounded(1e4f), in.Bounded(1e4f)};
    const KIV::GVector3 velocity{in.Bounded(1e3f), in.Bounded(1e3f), in.Bounded(1e3f)};
    const float dt = in.Bounded(1.0f);
    if (in.Bool()) {
      f1.Reset();
      f2.Reset();
    }
    if (!Finite(f1.Update(target, dt))) std::abort();
    if (!Finite(f2.Update(target, velocity, dt))) std::abort();
  }
  return 0;
}
