#include "vehicle/InputFilter.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* InputFilter::AxisFilterProperties::GetMetadata() {
  using T = AxisFilterProperties;
  return DescribeClass<T, 3>({"InputFilter::AxisFilterProperties"}, [](ClassProperties& p) {
    p.Add<GReal>("LowDeadZone", offsetof(T, LowDeadZone), sizeof(GReal));
    p.Add<GReal>("HighDeadZone", offsetof(T, HighDeadZone), sizeof(GReal));
    p.Add<GReal>("Linearity", offsetof(T, Linearity), sizeof(GReal));
  });
}

KIV::Metadata::Class* InputFilter::Properties::GetMetadata() {
  using T = Properties;
  return DescribeClass<T, 18>({"InputFilter::Properties"}, [](ClassProperties& p) {
    p.Add<AxisFilterProperties>("AxesProperties", offsetof(T, AxesProperties), sizeof(T::AxesProperties));
#define ZEPH_FILTER_REAL(name) p.Add<GReal>(#name, offsetof(T, name), sizeof(GReal))
    ZEPH_FILTER_REAL(SteerK);
    ZEPH_FILTER_REAL(SteerDamp);
    ZEPH_FILTER_REAL(SteerLinearity);
    ZEPH_FILTER_REAL(SteerSpeedResponseFactor);
    ZEPH_FILTER_REAL(SteerSpeedMultiplier);
    ZEPH_FILTER_REAL(SteerMultiplier);
    ZEPH_FILTER_REAL(ExtraSteerAngle);
    ZEPH_FILTER_REAL(OverSteerMultiplier);
    ZEPH_FILTER_REAL(RealigningOverSteerMultiplier);
    ZEPH_FILTER_REAL(SteerBrakeMultiplier);
    ZEPH_FILTER_REAL(CountersteerSpeedMultiplier);
    ZEPH_FILTER_REAL(ThrottleMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(ThrottleMaxDeltaPerSecondDown);
    ZEPH_FILTER_REAL(BrakeMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(BrakeMaxDeltaPerSecondDown);
    ZEPH_FILTER_REAL(HandBrakeMaxDeltaPerSecondUp);
    ZEPH_FILTER_REAL(HandBrakeMaxDeltaPerSecondDown);
#undef ZEPH_FILTER_REAL
  });
}

void InputFilter::SetDeviceProperties(const Properties (&blocks)[kDeviceCount]) {
  for (int device = 0; device < kDeviceCount; ++device) m_deviceProperties[device] = blocks[device];
}

namespace {
[[maybe_unused]] const KIV::Metadata::Class* const g_InputFilterClasses[] = {
    InputFilter::AxisFilterProperties::GetMetadata(),
    InputFilter::Properties::GetMetadata(),
};
}  // namespace
