// The controller options mapped onto an input filter's axes through the axis ranges, and the ranges
// read from an axis-configuration document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/InputFilterConfigurator.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// When the range contains 1, the option 0.5 means exactly 1 and each half is interpolated by
// itself: 0.25 gives 0.1 + 0.5 * 0.9 = 0.55, and 0.75 gives 1 + 0.5 * 9 = 5.5. A range wholly
// above or below 1 is one straight line: 2 + 0.5 * 2 = 3, and 0.2 + 0.25 * 0.4 = 0.3.
TEST(InputFilterConfiguratorTest, OptionsMapOntoTheAxes) {
  struct Case {
    float minLinearity;
    float maxLinearity;
    float option;
    float linearity;
  };
  const Case cases[] = {
      {0.1f, 10.0f, 0.0f, 0.1f},  {0.1f, 10.0f, 0.25f, 0.55f}, {0.1f, 10.0f, 0.5f, 1.0f},
      {0.1f, 10.0f, 0.75f, 5.5f}, {0.1f, 10.0f, 1.0f, 10.0f},  {2.0f, 4.0f, 0.5f, 3.0f},  // both above 1
      {0.2f, 0.6f, 0.25f, 0.3f},                                                         // both below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    InputFilterConfigurator::Properties::AxisProperties range;
    range.minLinearity = c.minLinearity;
    range.maxLinearity = c.maxLinearity;
    // The dead-zone option scales this maximum: 0.5 * 0.4 = 0.2.
    range.maxDeadZone = 0.4f;
    InputFilter::AxisFilterProperties out;
    // An unusual starting value, so that a write to the upper dead zone would be noticed.
    out.HighDeadZone = 0.9f;
    InputFilterConfigurator::ApplyAxis({0.5f, c.option}, range, out);
    EXPECT_FLOAT_EQ(out.Linearity, c.linearity);
    EXPECT_FLOAT_EQ(out.LowDeadZone, 0.2f);
    EXPECT_FLOAT_EQ(out.HighDeadZone, 0.9f) << "left alone";
  }
}

// Options are clamped to the range 0 to 1 when they are set, and Apply then runs the clamped
// values through the default ranges: a dead zone of up to 1 and a linearity from 0.1 to 10.
TEST(InputFilterConfiguratorTest, SettersClampAndApplyWritesThreeAxes) {
  InputFilterConfigurator configurator;
  configurator.SetAcceleratorDeadZone(1.5f);
  configurator.SetAcceleratorSensitivity(-0.2f);
  configurator.SetBrakeDeadZone(0.25f);
  configurator.SetBrakeSensitivity(1.0f);
  configurator.SetSteerDeadZone(-3.0f);
  configurator.SetSteerLinearity(0.5f);
  EXPECT_FLOAT_EQ(configurator.GetAccelerator().deadZone, 1.0f);
  EXPECT_FLOAT_EQ(configurator.GetAccelerator().linearity, 0.0f);
  EXPECT_FLOAT_EQ(configurator.GetSteer().deadZone, 0.0f);

  InputFilter::Properties filter;
  configurator.Apply(filter.AxesProperties);
  EXPECT_FLOAT_EQ(filter.AxesProperties[InputFilter::kThrottle].LowDeadZone, 1.0f);
  // The sensitivity of -0.2 was clamped to 0 and therefore lands on the lower end of the range;
  // the brake's 1.0 lands on the upper end, and the steering's 0.5 on the neutral 1.
  EXPECT_FLOAT_EQ(filter.AxesProperties[InputFilter::kThrottle].Linearity, 0.1f);
  EXPECT_FLOAT_EQ(filter.AxesProperties[InputFilter::kMainBrake].LowDeadZone, 0.25f);
  EXPECT_FLOAT_EQ(filter.AxesProperties[InputFilter::kMainBrake].Linearity, 10.0f);
  EXPECT_FLOAT_EQ(filter.AxesProperties[InputFilter::kSteer].Linearity, 1.0f);
  // Apply has options for throttle, main brake and steering, so the remaining axes must keep the
  // values they were constructed with.
  for (int axis : {InputFilter::kHandBrake, InputFilter::kControl7, InputFilter::kControl8}) {
    EXPECT_FLOAT_EQ(filter.AxesProperties[axis].LowDeadZone, 0.0f) << axis;
    EXPECT_FLOAT_EQ(filter.AxesProperties[axis].Linearity, 1.0f) << axis;
  }
  // Apply receives the axes alone, and the rate limits beside them stay as they were.
  EXPECT_FLOAT_EQ(filter.ThrottleMaxDeltaPerSecondUp, 1000.0f);
}

// Adds nothing of its own; it gives the document test the folder fixture's Parse under a fitting
// name.
class AxisConfigurationTest : public xmltest::XmlFolderTest {};

TEST_F(AxisConfigurationTest, RangesFromTheDocument) {
  // Mixes the two accepted spellings, attributes on Accelerator and a child element under Steer.
  // Brake is absent and keeps its defaults, and the unknown element is passed over without making
  // the read fail.
  CZL_XmlDoc* doc = Parse("axes.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<SteeringWheelAxisConfiguration><Accelerator maxDeadZone="0.5" maxLinearity="4"/>
  <Steer><minLinearity>0.3</minLinearity></Steer><Unknown maxDeadZone="7"/></SteeringWheelAxisConfiguration>
)");
  ASSERT_NE(doc, nullptr);
  InputFilterConfigurator configurator;
  ASSERT_TRUE(configurator.ReadRanges(doc->GetRoot()));
  const InputFilterConfigurator::Properties& ranges = configurator.GetRanges();
  EXPECT_FLOAT_EQ(ranges.Accelerator.maxDeadZone, 0.5f);
  EXPECT_FLOAT_EQ(ranges.Accelerator.minLinearity, 0.1f) << "absent: the default";
  EXPECT_FLOAT_EQ(ranges.Accelerator.maxLinearity, 4.0f);
  EXPECT_FLOAT_EQ(ranges.Brake.maxDeadZone, 1.0f);
  EXPECT_FLOAT_EQ(ranges.Steer.minLinearity, 0.3f);

  InputFilterConfigurator missing;
  EXPECT_FALSE(missing.ReadRanges("no_such_file.xml"));
  // The cast picks the overload that takes an element, since a bare nullptr could also match the
  // one that takes a file name.
  EXPECT_FALSE(missing.ReadRanges(static_cast<CZL_XmlElement*>(nullptr)));
  // After two failed reads the default ranges are still in place, so the configurator remains
  // usable.
  EXPECT_FLOAT_EQ(missing.GetRanges().Steer.maxLinearity, 10.0f);
}

// The property names are the keys under which these records are read and written, so renaming,
// adding or reordering a reflected member shows up here.
TEST(InputFilterConfiguratorTest, ReflectedRecordsAndTheirKeys) {
  // Lists the names in index order, which makes the comparisons below depend on the order of
  // registration too.
  auto names = [](const KIV::Metadata::Class* cls) {
    std::vector<std::string> out;
    for (int i = 0; i < cls->GetPropertyCount(); ++i) out.push_back(cls->GetPropertyAt(i)->GetName());
    return out;
  };
  const KIV::Metadata::Class* filter = InputFilter::Properties::GetMetadata();
  EXPECT_STREQ(filter->GetName(), "InputFilter::Properties");
  const std::vector<std::string> keys = names(filter);
  ASSERT_EQ(keys.size(), 18u) << "the countersteer threshold is not reflected";
  EXPECT_EQ(keys.front(), "AxesProperties");
  EXPECT_EQ(keys[11], "CountersteerSpeedMultiplier");
  EXPECT_EQ(keys[12], "ThrottleMaxDeltaPerSecondUp");
  // The axes are one property with six elements, not six properties, which is why they count once
  // among the eighteen.
  EXPECT_EQ(filter->GetPropertyAt(0)->GetCount(), 6);
  EXPECT_EQ(names(InputFilter::AxisFilterProperties::GetMetadata()),
            (std::vector<std::string>{"LowDeadZone", "HighDeadZone", "Linearity"}));
  EXPECT_EQ(names(InputFilterConfigurator::Properties::GetMetadata()),
            (std::vector<std::string>{"Accelerator", "Brake", "Steer"}));
  EXPECT_EQ(names(InputFilterConfigurator::Properties::AxisProperties::GetMetadata()),
            (std::vector<std::string>{"maxDeadZone", "minLinearity", "maxLinearity"}));
}

}  // namespace
