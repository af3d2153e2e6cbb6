/*
 * Maps the stored option fractions onto the ranges in m_Ranges and writes the results into a
 * filter's axis records. ReadRanges fills m_Ranges by way of the field descriptions at the end,
 * and Apply uses whatever it holds at that moment, so newly read ranges or changed options reach a
 * filter only at the next Apply.
 */
#include "challenges/InputFilterConfigurator.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"

void InputFilterConfigurator::ApplyAxis(const OptionPair& options, const Properties::AxisProperties& range,
                                        InputFilter::AxisFilterProperties& out) {
  out.LowDeadZone = range.maxDeadZone * options.deadZone;
  const float a = range.minLinearity;
  const float b = range.maxLinearity;
  const float l = options.linearity;
  // A range wholly on one side of 1 is mapped with one straight line: 2 to 4 with l = 0.5 gives 3.
  // A range across 1 needs two lines that meet at 1, because a single line from 0.1 to 10 would
  // give 5.05 at the middle setting.
  if ((a >= 1.0f && b >= 1.0f) || (a <= 1.0f && b <= 1.0f)) {
    out.Linearity = a + (b - a) * l;
  } else if (l <= 0.5f) {
    // For 0.1 to 10, l = 0.25 gives 0.1 + 0.9 x 0.5 = 0.55, and in the upper half l = 0.75 gives 1
    // + 9 x 0.5 = 5.5.
    out.Linearity = a + (1.0f - a) * (2.0f * l);
  } else {
    out.Linearity = 1.0f + (b - 1.0f) * (2.0f * l - 1.0f);
  }
}

void InputFilterConfigurator::Apply(InputFilter::AxisFilterProperties (&out)[InputFilter::kAxisCount]) const {
  ApplyAxis(m_Accelerator, m_Ranges.Accelerator, out[InputFilter::kThrottle]);
  ApplyAxis(m_Brake, m_Ranges.Brake, out[InputFilter::kMainBrake]);
  ApplyAxis(m_Steer, m_Ranges.Steer, out[InputFilter::kSteer]);
}

bool InputFilterConfigurator::ReadRanges(const char* path) {
  XmlMetadataReader reader;
  return reader.ReadFile(path, &m_Ranges, Properties::GetMetadata()) != nullptr;
}

bool InputFilterConfigurator::ReadRanges(CZL_XmlElement* root) {
  if (root == nullptr) return false;
  XmlMetadataReader reader;
  return reader.ReadElement(root, &m_Ranges, Properties::GetMetadata()) != nullptr;
}

KIV::Metadata::Class* InputFilterConfigurator::Properties::AxisProperties::GetMetadata() {
  using T = AxisProperties;
  return DescribeClass<T, 3>({"InputFilterConfigurator::Properties::AxisProperties"}, [](ClassProperties& p) {
    p.Add<GReal>("maxDeadZone", offsetof(T, maxDeadZone), sizeof(GReal));
    p.Add<GReal>("minLinearity", offsetof(T, minLinearity), sizeof(GReal));
    p.Add<GReal>("maxLinearity", offsetof(T, maxLinearity), sizeof(GReal));
  });
}

KIV::Metadata::Class* InputFilterConfigurator::Properties::GetMetadata() {
  using T = Properties;
  return DescribeClass<T, 3>({"InputFilterConfigurator::Properties"}, [](ClassProperties& p) {
    p.Add<AxisProperties>("Accelerator", offsetof(T, Accelerator), sizeof(AxisProperties));
    p.Add<AxisProperties>("Brake", offsetof(T, Brake), sizeof(AxisProperties));
    p.Add<AxisProperties>("Steer", offsetof(T, Steer), sizeof(AxisProperties));
  });
}

namespace {
// Runs both GetMetadata functions during static initialisation; the array itself is not read here.
[[maybe_unused]] const KIV::Metadata::Class* const g_ConfiguratorClasses[] = {
    InputFilterConfigurator::Properties::AxisProperties::GetMetadata(),
    InputFilterConfigurator::Properties::GetMetadata(),
};
}  // namespace
