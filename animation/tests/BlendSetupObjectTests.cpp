// Settings of blend setup objects through a test object type: declarations, stored records with
// renamed or retyped keys, parameter strings and command lines; parameter groups and presets.
#include <gtest/gtest.h>

#include <vector>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Stream.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/TestBlendObject.h"

using namespace MCore;
using AnimKit::BlendSetupObject;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestObject;

namespace {

// Writes one stored attribute record in the order the reader expects: type id, byte size of the
// value, length-prefixed name, then the value itself. The size lets a reader step over a type it
// cannot build. Passing false throughout gives the little-endian form, the same layout as the byte
// tables further down.
void WriteRecord(MemoryStream& s, const char* name, const Attribute& a) {
  WriteU32(s, a.GetType(), false);
  WriteU32(s, a.GetStreamSize(), false);
  WriteText(s, name, static_cast<uint32_t>(std::string(name).size()), false);
  a.Write(s, false);
}

// The kit is a member, so it is up before the constructor body registers the blend types with the
// attribute factory, and it goes down only after the destructor body has emptied the settings
// registry.
struct RegistryScope {
  KitScope kit;
  RegistryScope() { AnimKit::RegisterBlendAttributeTypes(*GetAttributeFactory()); }
  ~RegistryScope() { BlendSetupObject::ClearAttributeRegistry(); }
};

}  // namespace

TEST(BlendSetupObjectAttributes, DeclarationsAndDefaults) {
  RegistryScope scope;
  TestObject o;
  ASSERT_EQ(o.GetNumAttributes(), 5u);
  // Object attributes are found without regard to letter case, unlike ports, nodes' type strings
  // and setup parameters, which need the exact case.
  EXPECT_EQ(o.FindAttributeIndex("LOOP"), 0);
  EXPECT_EQ(o.FindAttributeIndex("nothing"), -1);
  const AttributeSettings* sync = o.GetAttributeSettings(1);
  EXPECT_STREQ(sync->GetName(), "Sync Mode");
  EXPECT_STREQ(sync->GetComboValue(2), "Full Clip Based");
  EXPECT_EQ(BlendSetupObject::GetAttributeAsFloat(o.GetAttribute(1)), 1.0f);
  EXPECT_EQ(BlendSetupObject::GetAttributeAsFloat(o.GetAttribute(2)), 3.0f);
  EXPECT_FLOAT_EQ(BlendSetupObject::GetAttributeAsFloat(o.GetAttribute(3)), 0.3f);
  EXPECT_EQ(BlendSetupObject::GetAttributeAsFloat(o.GetAttribute(0)), 0.0f);
  EXPECT_EQ(BlendSetupObject::GetAttributeAsFloat(o.GetAttribute(4)), 0.0f);
  // The object holds a value of its own and not the declaration's default. If the two were shared,
  // setting a value on one object would change the default for the next.
  EXPECT_NE(o.GetAttribute(3), o.GetAttributeSettings(3)->GetDefaultValue());
  EXPECT_EQ(BlendSetupObject::GetAttributeTypeForInterfaceType(21), 0x201005u);
  EXPECT_EQ(BlendSetupObject::GetAttributeTypeForInterfaceType(22), 0u);
  EXPECT_EQ(scope.kit.Count("Unknown data type for interface type 22."), 1u);
  // Unregistering removes the declarations while the object still holds its values. The count is
  // taken from the declarations, so it drops to 0.
  o.UnregisterAttributes();
  EXPECT_FALSE(o.HasAttributeInfo());
  EXPECT_EQ(o.GetNumAttributes(), 0u);
  // Values outliving their declarations neither print nor store.
  EXPECT_EQ(o.GetAttributeSettings(0), nullptr);
  MemoryStream s;
  EXPECT_FALSE(o.WriteAttributes(s, false));
  // The result is not looked at: the call only has to return when values have no declarations to
  // describe them.
  o.CreateParameterString();
}

TEST(BlendSetupObjectAttributes, WrittenRecordsReadBackInBothByteOrders) {
  RegistryScope scope;
  TestObject a;
  static_cast<AttributeBool*>(a.GetAttribute(0))->SetValue(true);
  static_cast<AttributeFloat*>(a.GetAttribute(3))->SetValue(1.25f);
  a.GetAttribute(4)->InitFromString("hip;0.5");
  // The flag picks the byte order for writing and must be handed to the reader in its own form, 1
  // for big-endian and 0 for little-endian.
  for (const bool big : {false, true}) {
    MemoryStream s;
    ASSERT_TRUE(a.WriteAttributes(s, big));
    s.Seek(0);
    TestObject b;
    ASSERT_TRUE(b.ReadAttributes(s, a.GetNumAttributes(), 1, big ? 1 : 0));
    EXPECT_TRUE(s.IsEOF());
    // Comparing the two parameter strings compares all five values at once, those left at their
    // defaults included.
    EXPECT_EQ(b.CreateParameterString(), a.CreateParameterString().AsChar());
    s.Seek(0);
    TestObject c;
    // Skipping has to consume exactly the bytes that reading does, or whatever follows the
    // attributes in a stream would be read from the wrong place. The end-of-stream test proves it.
    EXPECT_TRUE(c.SkipAttributes(s, a.GetNumAttributes(), 1, big ? 1 : 0));
    EXPECT_TRUE(s.IsEOF());
  }
}

TEST(BlendSetupObjectAttributes, RenamedRetypedAndUnknownRecordsAreSkippedOrConverted) {
  RegistryScope scope;
  MemoryStream s;
  WriteRecord(s, "Loop", AttributeBool(true));                  // letter case ignored
  WriteRecord(s, "loop", AttributeTime(DateTime{1, 1, 2000}));  // no prototype: skipped by size
  WriteRecord(s, "syncMotions", AttributeBool(false));          // renamed key, converted
  WriteRecord(s, "blendTime", AttributeInt32(2));               // retyped, not converted
  WriteRecord(s, "gone", AttributeFloat(1.0f));                 // unknown name
  WriteRecord(s, "blendTime", AttributeFloat(0.75f));           // a second record applies too
  s.Seek(0);
  TestObject o;
  // Skipped records do not make the read fail. True means that all six were stepped over or
  // applied and that the stream is still in step.
  ASSERT_TRUE(o.ReadAttributes(s, 6, 1, 0));
  EXPECT_TRUE(s.IsEOF());
  EXPECT_TRUE(static_cast<AttributeBool*>(o.GetAttribute(0))->GetValue());
  // The default here is 1, so the 0 can only come from the old bool false having been converted.
  EXPECT_EQ(static_cast<AttributeInt32*>(o.GetAttribute(1))->GetValue(), 0);
  // The failed conversion from an int32 must leave the float slot with its own type, or the cast
  // on the next line would be wrong.
  EXPECT_EQ(o.GetAttribute(3)->GetType(), AttributeFloat::TYPE_ID_VALUE);
  EXPECT_EQ(static_cast<AttributeFloat*>(o.GetAttribute(3))->GetValue(), 0.75f);
  // These are the names handed to the object for conversion. The second "loop" is missing because
  // a type without a prototype cannot be built, so there is no value to convert.
  EXPECT_EQ(o.converted, (std::vector<std::string>{"syncMotions", "blendTime", "gone"}));
  const KitScope& kit = scope.kit;
  // The file's type prints as the bare number 13 because no prototype exists to give its name.
  EXPECT_EQ(kit.CountContaining("Skipping attribute 'loop' as the attribute type changed (fileAttribType=13, "
                                "nodeAttribType=4 (Bool), objectType=TestNode). We also cannot convert"),
            1u);
  EXPECT_EQ(kit.CountContaining("Successfully converted attribute 'syncMotions' from which the key name changed "
                                "(fileAttribType=Bool, objectType=TestNode)."),
            1u);
  EXPECT_EQ(kit.CountContaining("Skipping attribute 'blendTime' as the attribute type changed (fileAttribType=Int32, "
                                "nodeAttribType=Float, objectType=TestNode). The conversion failed."),
            1u);
  EXPECT_EQ(kit.CountContaining("Skipping attribute 'gone' as it doesn't exist in the object"), 1u);
  EXPECT_TRUE(o.ReadAttributes(s, 0, 1, 0));
}

TEST(BlendSetupObjectAttributes, RecordsThatDoNotFillTheirSizeOrRunPastTheEndFail) {
  RegistryScope scope;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each table is type, size, name length, name and value bytes. In "skip past the end" the size
  // asks for 255 bytes and one is left; in "name past the end" the length is 65535 with one
  // character present; "cut header" stops after 5 of the 8 bytes that type and size take.
  const std::vector<Case> cases = {
      {"size larger than the data", {1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 'x', 1, 0, 0, 0, 0, 7, 7, 7, 7}},
      {"size of a known slot too small", {4, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 'l', 'o', 'o', 'p', 1, 1, 9}},
      {"skip past the end", {13, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"name past the end", {1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'a'}},
      {"cut header", {1, 0, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    MemoryStream s(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TestObject o;
    EXPECT_FALSE(o.ReadAttributes(s, 1, 1, 0)) << c.what;
  }
}

TEST(BlendSetupObjectAttributes, ParameterStringRestoresEveryValueThroughTheCommandLine) {
  RegistryScope scope;
  TestObject a;
  static_cast<AttributeBool*>(a.GetAttribute(0))->SetValue(true);
  static_cast<AttributeInt32*>(a.GetAttribute(2))->SetValue(0);
  static_cast<AttributeFloat*>(a.GetAttribute(3))->SetValue(-2.5f);
  a.GetAttribute(4)->InitFromString("hip;0.5;left knee;1");
  const String text = a.CreateParameterString();
  // The keys are the internal names in declaration order, each value is quoted, and floats print
  // with eight decimals. The quotes keep "left knee" together when the text is parsed again.
  EXPECT_EQ(text, "-loop \"1\" -sync \"1\" -eventMode \"0\" -blendTime \"-2.50000000\" "
                  "-mask \"hip;0.50000000;left knee;1.00000000\"");
  TestObject b;
  b.InitAttributesFromCommandLine(text.AsChar());
  EXPECT_EQ(b.CreateParameterString(), text.AsChar());

  // A bad entry is reported and passed over without ending the parse: after an unknown name and a
  // value that is no bool, -sync 2 still applies.
  b.InitAttributesFromCommandLine("-nothing 1 -loop maybe -sync 2");
  EXPECT_EQ(scope.kit.CountContaining("Failed to find internal attribute with name 'nothing' for object type 'TestNode'"),
            1u);
  EXPECT_EQ(scope.kit.CountContaining("Failed to convert the value string 'maybe' for attribute 'loop'"), 1u);
  EXPECT_EQ(static_cast<AttributeInt32*>(b.GetAttribute(1))->GetValue(), 2);

  TestObject withPose(true);
  const String posed = withPose.CreateParameterString();
  EXPECT_EQ(posed.GetLastChar(), '"');
  EXPECT_EQ(posed[0], ' ');  // the first value cannot print
  EXPECT_EQ(scope.kit.CountContaining("failed to convert the value for attribute 'pose'"), 1u);
  // The summary is the type name, a colon and a space, then the same parameter string, its leading
  // blank included.
  EXPECT_EQ(withPose.GetSummary(), String("TestNode: ").Append(posed.AsChar()).AsChar());
}

TEST(ParameterGroups, IndicesStaySortedAndRemovalOfAnAbsentIndexKeepsTheOrder) {
  KitScope kit;
  AnimKit::ParameterGroup group("Steering");
  // Adding 5, 2, 9 and 5 leaves 2, 5, 9: each index goes to its sorted place and the second 5 is
  // dropped.
  for (uint32_t i : {5u, 2u, 9u, 5u}) {
    group.AddParameter(i);
  }
  ASSERT_EQ(group.GetNumParameters(), 3u);
  EXPECT_EQ(group.GetParameter(0), 2u);
  EXPECT_EQ(group.GetParameter(2), 9u);
  AnimKit::ParameterGroup stored;
  // Setting by position stores the values as given, so a group can hold the unsorted 7, 1, 4.
  stored.SetNumParameters(3);
  stored.SetParameter(0, 7);
  stored.SetParameter(1, 1);
  stored.SetParameter(2, 4);
  stored.RemoveParameter(3);
  EXPECT_EQ(stored.GetParameter(0), 7u);
  // Removing 4, which is present, leaves the rest sorted as 1, 7. Removing the absent 3 above had
  // to leave 7 in front.
  stored.RemoveParameter(4);
  EXPECT_EQ(stored.GetParameter(0), 1u);
  EXPECT_STREQ(AnimKit::ParameterGroup(nullptr).GetName(), "");
}

TEST(GameControllerPresets, ActivePresetAndLookups) {
  KitScope kit;
  AnimKit::GameControllerSettings settings;
  settings.SetNumPresets(2);
  auto* pad = new AnimKit::GameControllerSettings::Preset("Pad");
  pad->GetParameterInfos().Add(new AnimKit::ParameterInfo());
  pad->GetButtonInfos().Add(new AnimKit::ButtonInfo());
  settings.SetPreset(0, pad);
  settings.SetPreset(1, new AnimKit::GameControllerSettings::Preset("Wheel"));
  EXPECT_EQ(settings.GetActivePresetIndex(), -1);
  settings.SetActivePreset(pad);
  EXPECT_EQ(settings.GetActivePreset(), pad);
  // The name is the same but the object is not one of the presets. The active preset is matched by
  // pointer, so the index falls back to -1.
  AnimKit::GameControllerSettings::Preset foreign("Pad");
  settings.SetActivePreset(&foreign);
  EXPECT_EQ(settings.GetActivePresetIndex(), -1);
  EXPECT_EQ(settings.FindPresetIndex("Wheel"), 1);
  EXPECT_EQ(settings.FindPresetIndex("wheel"), -1);
  settings.SetActivePreset(settings.GetPreset(1));
  // The active index was 1, and with one preset left only index 0 exists, so no preset counts as
  // active.
  settings.SetNumPresets(1);
  EXPECT_EQ(settings.GetActivePresetIndex(), -1);  // beyond the presets left
}
