// Evolving variables, located-event records, collection handlers and the profiler record.
#include <gtest/gtest.h>

#include "gamelibs/data/CollectionHandler.h"
#include "gamelibs/data/EvolvingVariable.h"
#include "gamelibs/data/LocatedEventParams.h"
#include "gamelibs/data/MetaProfiler.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace data_record_tests {

// Reads the config as six consecutive floats starting at Min, so it depends on Min being the first
// of six adjacent float fields. A field inserted or moved between them shifts the comparison.
void ExpectDefaults(const EvolvingVariable::Config& config) {
  const float* fields = &config.Min;
  // In declaration order. The first four values are the ones the default table test uses as
  // bounds: values from 0 to 1, time steps from 0.2 to 0.4.
  const float expected[] = {0.0f, 1.0f, 0.2f, 0.4f, 0.4f, 0.1f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(fields[i], expected[i]) << "field " << i;
}

TEST(EvolvingVariableTest, ConfigDefaultsAndProperties) {
  ExpectDefaults(EvolvingVariable::Config());
  const KIV::Metadata::Class* cls = EvolvingVariable::Config::GetMetadata();
  // The array is made through metadata, as untyped memory, so the loop checks that each element
  // was really constructed and not just the first.
  auto* array = static_cast<EvolvingVariable::Config*>(cls->GetInstancer()->CreateArray(3));
  ASSERT_NE(array, nullptr);
  for (int i = 0; i < 3; ++i) ExpectDefaults(array[i]);
  // The array came from the instancer and has to go back through it, not through delete[].
  cls->GetInstancer()->DestroyArray(array);
  ASSERT_EQ(cls->GetTotalProperties(), 6);
  // Properties are looked up by position here, so their registration order is part of what is
  // checked.
  EXPECT_STREQ(cls->GetPropertyByIndex(4)->GetName(), "MinChange");
  EXPECT_STREQ(cls->GetPropertyByIndex(5)->GetName(), "MaxChange");
}

TEST(EvolvingVariableTest, DefaultTableStaysInRangeWithBoundedSteps) {
  EvolvingVariable variable;
  variable.Generate(EvolvingVariable::Config(), 0.0f, 1.0f, 0);
  // Fatal, because the reads below index back from the end and need at least two samples.
  ASSERT_GE(variable.GetSampleCount(), 3);
  // The table runs one sample past the duration. A time up to 1.0 therefore has a sample on either
  // side to interpolate between.
  EXPECT_GT(variable.GetSample(variable.GetSampleCount() - 1).time, 1.0f);
  EXPECT_LE(variable.GetSample(variable.GetSampleCount() - 2).time, 1.0f);
  for (int i = 1; i < variable.GetSampleCount(); ++i) {
    const float step = variable.GetSample(i).time - variable.GetSample(i - 1).time;
    // The step is recovered by subtracting two float times, so it may miss the configured bounds
    // by a rounding error.
    EXPECT_GE(step, 0.2f - 1e-5f);
    EXPECT_LE(step, 0.4f + 1e-5f);
    EXPECT_GE(variable.GetSample(i).value, 0.0f);
    EXPECT_LE(variable.GetSample(i).value, 1.0f);
  }
  EvolvingVariable again;
  // Equal arguments must give an identical table. The times and values are compared exactly, with
  // no tolerance.
  again.Generate(EvolvingVariable::Config(), 0.0f, 1.0f, 0);
  ASSERT_EQ(again.GetSampleCount(), variable.GetSampleCount());
  for (int i = 0; i < again.GetSampleCount(); ++i) {
    EXPECT_EQ(again.GetSample(i).time, variable.GetSample(i).time);
    EXPECT_EQ(again.GetSample(i).value, variable.GetSample(i).value);
  }
}

TEST(EvolvingVariableTest, ShortPeriodsAndNegativeDuration) {
  EvolvingVariable::Config config;
  config.ChangeMinPeriod = 0.0f;
  config.ChangeMaxPeriod = 0.0f;
  EvolvingVariable variable;
  variable.Generate(config, 0.5f, 1.0f, 7);
  // Zero periods can't be taken literally, or time would never advance. Sample 101 lies near 1.01,
  // so the steps come to about 0.01 each: 101 steps plus the starting sample make 102.
  EXPECT_EQ(variable.GetSampleCount(), 102);
  EXPECT_NEAR(variable.GetSample(101).time, 1.01f, 1e-4f);
  // A negative duration leaves just the starting sample, and none of the 102 earlier ones survive.
  // Reads on either side of it return the start value 3.0.
  variable.Generate(config, 3.0f, -1.0f, 7);
  ASSERT_EQ(variable.GetSampleCount(), 1);
  EXPECT_FLOAT_EQ(variable.GetValue(-5.0f), 3.0f);
  EXPECT_FLOAT_EQ(variable.GetValue(5.0f), 3.0f);
}

TEST(EvolvingVariableTest, ReadsClampAndFollowTheTimeBothWays) {
  EvolvingVariable variable;
  variable.Generate(EvolvingVariable::Config(), 0.25f, 1.0f, 3);
  const int last = variable.GetSampleCount() - 1;
  EXPECT_FLOAT_EQ(variable.GetValue(-1.0f), 0.25f);
  const float atEnd = variable.GetValue(1.0f);
  // Late times are clamped to the duration, not to the last sample, which lies beyond it.
  EXPECT_FLOAT_EQ(variable.GetValue(9.0f), atEnd);
  // The value at the duration lies between the two samples around it.
  const EvolvingVariable::Sample& a = variable.GetSample(last - 1);
  const EvolvingVariable::Sample& b = variable.GetSample(last);
  EXPECT_GE(atEnd, std::min(a.value, b.value) - 1e-6f);
  EXPECT_LE(atEnd, std::max(a.value, b.value) + 1e-6f);
  // Decreasing times walk the cached segment back to each sample exactly.
  for (int i = last - 1; i >= 0; --i) {
    EXPECT_FLOAT_EQ(variable.GetValue(variable.GetSample(i).time), variable.GetSample(i).value) << i;
    // A time that falls exactly on sample i must select the segment starting there, not the one
    // ending there.
    EXPECT_EQ(variable.GetCachedIndex(), static_cast<KIV::uint32>(i));
  }
  // A new, shorter table starts reading from its first segment.
  variable.GetValue(1.0f);
  // The read just before moves the cached index off 0, where the loop had left it. Without that
  // read the check below would pass even if Generate kept the old index.
  variable.Generate(EvolvingVariable::Config(), 0.5f, -1.0f, 3);
  EXPECT_EQ(variable.GetCachedIndex(), 0u);
}

TEST(LocatedEventParamsTest, PropertiesAndFamily) {
  const KIV::Metadata::Class* tunable = TunableLocatedEventParams::GetMetadata();
  ASSERT_EQ(tunable->GetTotalProperties(), 4);
  EXPECT_STREQ(tunable->GetPropertyByIndex(0)->GetName(), "Intensity");
  EXPECT_STREQ(tunable->GetPropertyByIndex(3)->GetName(), "Transform");
  EXPECT_EQ(tunable->GetParent(), LocatedEventParams::GetMetadata());
  // The key is the hash of a string that differs from the C++ class name, so deriving it from the
  // class name would fail here.
  EXPECT_EQ(tunable->GetTypeKey(), KIV::Hash64("RewardRaceElementConfig"));
  // With no instancer, the base class can't be created through its metadata.
  EXPECT_EQ(LocatedEventParams::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_EQ(LocatedEventRemoveParams::GetMetadata()->GetTotalProperties(), 2);
}

class CountingHandler : public KIVUtilities::CollectionHandler {
 public:
  explicit CountingHandler(int count) : m_count(count) {}
  int GetCount(const void*) const override { return m_count; }
  // The outputs are written only on success. For a count of 2, indices 0 and 1 succeed, while -1
  // and 2 return false and leave both outputs as they were.
  bool GetElement(void*, int index, const KIV::Metadata::Class** outClass, void** outObject) const override {
    if (index < 0 || index >= m_count) return false;
    *outClass = GetElementClass();
    *outObject = nullptr;
    return true;
  }
  const KIV::Metadata::Class* GetElementClass() const override { return MetaProfiler::ProfileItem::GetMetadata(); }
  bool InsertElement(void*, int, const KIV::Metadata::Class*) const override { return false; }
  bool RemoveElement(void*, int) const override { return false; }

 private:
  int m_count;
};

TEST(CollectionHandlerRegistryTest, TheLaterHandlerOfAPropertyWins) {
  KIVUtilities::CollectionHandlerRegistry* registry = KIVUtilities::CollectionHandlerRegistry::GetInstance();
  ASSERT_NE(registry, nullptr);
  // Static, because the registry is shared and nothing here unregisters: the addresses handed to
  // it must stay valid after the test ends.
  static const KIV::Metadata::Property s_first("First", KIV::Metadata::kXmlInt);
  static const KIV::Metadata::Property s_second("Second", KIV::Metadata::kXmlInt);
  static const CountingHandler s_one(1);
  static const CountingHandler s_two(2);
  // Other code may have registered handlers already, so the count is compared with its earlier
  // value. Three calls add two entries, since the third replaces the handler of s_first.
  const int before = registry->GetCount();
  registry->Register(&s_first, &s_one);
  registry->Register(&s_second, &s_one);
  registry->Register(&s_first, &s_two);
  EXPECT_EQ(registry->GetCount(), before + 2);
  EXPECT_EQ(registry->Find(&s_first), &s_two);
  EXPECT_EQ(registry->Find(&s_second), &s_one);
  const KIV::Metadata::Class* cls = nullptr;
  // A non-null starting value, so that an output left alone can be told from one set to null.
  void* object = &cls;
  EXPECT_FALSE(s_two.GetElement(nullptr, 2, &cls, &object));
  EXPECT_EQ(cls, nullptr);
  EXPECT_EQ(object, &cls);
}

TEST(MetaProfilerTest, ItemsAreReachedThroughTheirProperty) {
  MetaProfiler profiler;
  // The identifier is given twice: once as the key and once inside the item.
  profiler.Items.InsertOrAssign(CObjectId("Load"), {CObjectId("Load"), 12});
  const KIV::Metadata::Property* items = MetaProfiler::GetMetadata()->GetProperty("Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->GetClass(), MetaProfiler::ProfileItem::GetMetadata());
  ASSERT_EQ(items->GetCount(&profiler), 1);
  EXPECT_EQ(static_cast<MetaProfiler::ProfileItem*>(items->GetDataPtr(&profiler, 0))->Time, 12);
  // Index 1 equals the count, so it is the first one out of range, and it gives null.
  EXPECT_EQ(items->GetDataPtr(&profiler, 1), nullptr);
}

}  // namespace data_record_tests
