// Attribute settings, settings sets and attribute sets: merging, copying and their stored forms.
#include <gtest/gtest.h>

#include <vector>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/Stream.h"
#include "animation/tests/support/SampleActors.h"

using namespace MCore;
using AnimKitSamples::KitScope;

namespace {

// Tests attribute settings, sets of settings and attribute sets by building them in memory,
// merging or copying them, and passing them through a memory stream. MakeSettings supplies named
// settings with a default value, which may be null; the default passes to the settings and the
// settings to the set they are added to, so the tests delete neither. Copies are checked by
// pointer as well as by content, because sharing a value between two owners would delete it twice.
// Before a written stream is read back it is rewound, and the byte order used for writing is given
// to Read as 1 for big endian and 0 for little.
AttributeSettings* MakeSettings(const char* name, Attribute* def) {
  auto* s = new AttributeSettings(name);
  s->SetDefaultValue(def);
  return s;
}

}  // namespace

TEST(AttributeSettingsTest, InitFromKeepsAClashingDefaultAndClearsFlagsWhileCloneKeepsThem) {
  KitScope kit;
  AttributeSettings a("speed");
  a.SetDefaultValue(CreateAttributeFloat(1.0f));
  a.SetFlag(0, true);
  // The caller's flag number is shifted within the stored word: flag 0 appears as 0x100, which is
  // bit 8.
  EXPECT_EQ(a.GetFlags(), 0x100);
  EXPECT_TRUE(a.GetFlag(0));
  AttributeSettings* clone = a.Clone();
  EXPECT_TRUE(clone->GetFlag(0));
  EXPECT_NE(clone->GetDefaultValue(), a.GetDefaultValue());
  delete clone;

  AttributeSettings b("mode");
  b.SetName("Mode");
  b.SetDescription("how it moves");
  b.SetDefaultValue(CreateAttributeInt32(3));
  b.SetMaxValue(CreateAttributeFloat(9.0f));
  b.AddComboValue("walk");
  // Here a has a Float default while b brings an Int32, so that default stays and a message is
  // logged. The message already calls a 'mode', so the internal name is taken over before the
  // values are compared. The maximum has no such clash because a has none yet.
  a.InitFrom(&b);
  EXPECT_EQ(a.GetDefaultValue()->GetType(), AttributeFloat::TYPE_ID_VALUE);
  EXPECT_EQ(kit.Count("AttributeSettings::InitFrom() - Trying to init default attribute value 'mode' (type=Float) "
                      "from an attribute 'mode' (type=Int32) who has another type. The types are incompatible."),
            1u);
  EXPECT_STREQ(a.GetInternalName(), "mode");
  EXPECT_STREQ(a.GetName(), "Mode");
  EXPECT_STREQ(a.GetDescription(), "how it moves");
  EXPECT_STREQ(a.GetComboValue(0), "walk");
  EXPECT_EQ(a.GetFlags(), 0);
  ASSERT_NE(a.GetMaxValue(), nullptr);  // a missing value takes a clone
  EXPECT_EQ(static_cast<AttributeFloat*>(a.GetMaxValue())->GetValue(), 9.0f);
}

TEST(AttributeSettingsTest, StoredSizeMatchesTheWrittenBytesAndReadsBack) {
  KitScope kit;
  AttributeSettings empty;
  MemoryStream s;
  ASSERT_TRUE(empty.Write(s, false));
  // The predicted size has to equal the bytes really written, even for settings with nothing
  // filled in.
  EXPECT_EQ(s.GetFileSize(), empty.CalcStreamSize());
  const std::vector<uint8_t> tail(s.GetData() + s.GetFileSize() - 24, s.GetData() + s.GetFileSize());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

  AttributeSettings full("lean");
  full.SetDescription("side lean");
  full.SetInterfaceType(4);
  full.AddComboValue("left");
  full.AddComboValue("right");
  full.SetDefaultValue(CreateAttributeInt32(1));
  full.SetMinValue(CreateAttributeInt32(0));
  // The size calculation takes no byte order, so one figure must fit both forms.
  for (const bool big : {false, true}) {
    MemoryStream out;
    ASSERT_TRUE(full.Write(out, big));
    EXPECT_EQ(out.GetFileSize(), full.CalcStreamSize());
    out.Seek(0);
    AttributeSettings back;
    ASSERT_TRUE(back.Read(out, big ? 1 : 0));
    EXPECT_STREQ(back.GetInternalName(), "lean");
    EXPECT_EQ(back.GetInterfaceType(), 4u);
    EXPECT_STREQ(back.GetComboValue(1), "right");
    EXPECT_EQ(static_cast<AttributeInt32*>(back.GetDefaultValue())->GetValue(), 1);
    // No maximum was set, and its absence must survive the round trip as null, not turn into some
    // default value.
    EXPECT_EQ(back.GetMaxValue(), nullptr);
  }
}

TEST(AttributeSettingsSetTest, LookupsMergeCopyAndStoredForm) {
  KitScope kit;
  AttributeSettingsSet set;
  set.Add(MakeSettings("Loop", CreateAttributeBool(false)));
  set.Add(MakeSettings("speed", CreateAttributeFloat(1.0f)));
  EXPECT_EQ(set.FindIndexByInternalName("speed"), 1);
  EXPECT_EQ(set.FindIndexByInternalName("loop"), -1);  // letter case matters here

  AttributeSettingsSet other;
  other.Add(MakeSettings("speed", CreateAttributeFloat(5.0f)));
  other.Add(MakeSettings("weight", CreateAttributeFloat(0.5f)));
  // Without overwriting, "speed" keeps its 1.0 and only the missing "weight" is added, which gives
  // three entries. The second merge overwrites, so "speed" becomes 5.0 and the count stays at 3.
  set.Merge(other, false);
  ASSERT_EQ(set.GetNumSettings(), 3u);
  EXPECT_EQ(static_cast<AttributeFloat*>(set.GetSettings(1)->GetDefaultValue())->GetValue(), 1.0f);
  EXPECT_STREQ(set.GetSettings(2)->GetInternalName(), "weight");
  set.Merge(other, true);
  EXPECT_EQ(set.GetNumSettings(), 3u);
  EXPECT_EQ(static_cast<AttributeFloat*>(set.GetSettings(1)->GetDefaultValue())->GetValue(), 5.0f);

  EXPECT_TRUE(set.RemoveByInternalName("Loop", true));
  EXPECT_FALSE(set.RemoveByName("nothing", true));
  MemoryStream s;
  ASSERT_TRUE(set.Write(s, true));
  EXPECT_EQ(s.GetFileSize(), set.CalcStreamSize());
  s.Seek(0);
  AttributeSettingsSet back;
  // Reading replaces what the set held. If this entry survived, the count below would be 3 instead
  // of 2.
  back.Add(MakeSettings("stale", nullptr));
  ASSERT_TRUE(back.Read(s, 1));
  ASSERT_EQ(back.GetNumSettings(), 2u);
  EXPECT_STREQ(back.GetSettings(1)->GetInternalName(), "weight");

  AttributeSettingsSet copy;
  copy.CopyFrom(back);
  EXPECT_NE(copy.GetSettings(0), back.GetSettings(0));
  EXPECT_EQ(copy.GetSettings(0)->GetInternalNameID(), back.GetSettings(0)->GetInternalNameID());

  // A count far beyond the bytes left fails before anything is allocated.
  uint8_t huge[] = {1, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0};
  MemoryStream bad(huge, sizeof(huge));
  EXPECT_FALSE(back.Read(bad, 0));
  // The set held two entries before this read, and they are gone even though the read failed.
  EXPECT_EQ(back.GetNumSettings(), 0u);
}

TEST(AttributeSetTest, SettersKeepTheirTypeAndGettersFallBack) {
  KitScope kit;
  AttributeSet set;
  EXPECT_TRUE(set.SetBoolAttribute("littleEndian", true));
  // Setting an existing name changes its value in place, so the count stays at 1.
  EXPECT_TRUE(set.SetBoolAttribute("littleEndian", false));
  EXPECT_EQ(set.GetNumAttributes(), 1u);
  EXPECT_FALSE(set.GetBoolAttribute("littleEndian", true));
  // An attribute keeps the type it was created with. Setting it as a string fails with a message,
  // and reading it as a float gives the caller's fallback of 5.0.
  EXPECT_FALSE(set.SetStringAttribute("littleEndian", "x"));
  EXPECT_EQ(kit.Count("MCore::AttributeSet::SetStringAttribute() - The existing attribute 'littleEndian' is not of the "
                      "right type."),
            1u);
  EXPECT_EQ(set.GetFloatAttribute("littleEndian", 5.0f), 5.0f);
  // The last argument forbids creating the attribute, so a missing name makes the call fail and
  // adds nothing.
  EXPECT_FALSE(set.SetFloatAttribute("missing", 1.0f, false));
  EXPECT_EQ(set.GetNumAttributes(), 1u);
  EXPECT_STREQ(set.GetSettings(0)->GetName(), "littleEndian");
  ASSERT_NE(set.GetSettings(0)->GetDefaultValue(), nullptr);
  // The settings hold a default value of their own, separate from the current value, so changing
  // one cannot alter the other.
  EXPECT_NE(set.GetSettings(0)->GetDefaultValue(), set.GetValue(0));

  const DateTime when{1, 2, 2014, 3, 4, 5};
  EXPECT_TRUE(set.SetTimeAttribute("exportDate", when));
  EXPECT_EQ(set.GetTimeAttribute("exportDate", DateTime()), when);
  EXPECT_TRUE(set.SetVector3Attribute("offset", Vector3(1, 2, 3)));
  EXPECT_EQ(set.GetVector3Attribute("offset", Vector3()), Vector3(1, 2, 3));
  EXPECT_EQ(set.GetColorAttribute("offset", Color(1, 1, 1, 1)), Color(1, 1, 1, 1));
}

TEST(AttributeSetTest, MergeWithSameTypeOnlyLeavesAClashAlone) {
  KitScope kit;
  AttributeSet mine;
  mine.SetInt32Attribute("gear", 2);
  mine.SetFloatAttribute("rpm", 1.0f);
  AttributeSet other;
  other.SetFloatAttribute("gear", 3.5f);
  other.SetFloatAttribute("rpm", 7.0f);
  other.SetStringAttribute("rider", "Ann");
  // All three outcomes appear in one merge. "gear" is Int32 here and Float there, so it stays at
  // 2; "rpm" has the same type and goes from 1 to 7; "rider" is missing and gets added.
  mine.Merge(other, true, true);
  EXPECT_EQ(mine.GetInt32Attribute("gear", 0), 2);
  EXPECT_EQ(mine.GetFloatAttribute("rpm", 0.0f), 7.0f);
  EXPECT_STREQ(mine.GetStringAttribute("rider", ""), "Ann");
  AttributeSet copy(mine);
  EXPECT_EQ(copy.GetNumAttributes(), 3u);
  // The copy constructor clones each value, since both sets delete their own.
  EXPECT_NE(copy.GetValue(0), mine.GetValue(0));
}

TEST(AttributeSetTest, StoredFormRoundTripsAndACutEntryKeepsTheCompleteOnes) {
  KitScope kit;
  AttributeSet set;
  set.SetStringAttribute("sourceApplication", "builder");
  set.SetBoolAttribute("littleEndian", true);
  for (const bool big : {false, true}) {
    MemoryStream s;
    ASSERT_TRUE(set.Write(s, big));
    EXPECT_EQ(s.GetFileSize(), set.CalcStreamSize());
    s.Seek(0);
    AttributeSet back;
    ASSERT_TRUE(back.Read(s, big ? 1 : 0));
    EXPECT_STREQ(back.GetStringAttribute("sourceApplication", ""), "builder");
    EXPECT_TRUE(back.GetBoolAttribute("littleEndian", false));
  }
  MemoryStream s;
  set.Write(s, false);
  // A set with just the first entry has the same size as the start of the full stream up to the
  // end of that entry. This gives the place to cut without spelling out the stored layout.
  AttributeSet one;
  one.SetStringAttribute("sourceApplication", "builder");
  const uint32_t firstEnd = one.CalcStreamSize();
  MemoryStream cut(const_cast<uint8_t*>(s.GetData()), firstEnd + 10);  // into the second entry's settings
  AttributeSet back;
  // The call reports failure, yet the entry read completely before the cut is kept, and the
  // half-read second one is not added.
  EXPECT_FALSE(back.Read(cut, 0));
  ASSERT_EQ(back.GetNumAttributes(), 1u);
  EXPECT_STREQ(back.GetStringAttribute("sourceApplication", ""), "builder");
  EXPECT_EQ(back.FindAttributeIndexByInternalName("littleEndian"), -1);
}
