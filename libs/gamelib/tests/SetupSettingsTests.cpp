// The set-up catalogue, the runtime set-up with its presets and the appliers that scale a tuning
// record's parameters.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingApplier.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "genericlib/meta/MakeProperty.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// A small tuning record: the appliers bind to its properties by name.
struct TuningRecord {
  float Grip = 2.0f;
  float Steer = 0.5f;
  bool TCS = true;
  int Gears = 6;
  // The class, its property array and the action container are function statics, so the returned
  // pointer stays valid for the whole run and is shared by the tests. The guard's First() lets the
  // first call fill the array; later calls go straight to the return.
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<TuningRecord> s_actions;
    static KIV::Metadata::Class s_class(sizeof(TuningRecord), nullptr, 0, "TestTuningRecord", nullptr, 0, nullptr,
                                        nullptr, &s_actions);
    static KIV::Metadata::Property s_p[4];
    if (build.First()) {
      MakeProperty<GReal>(s_p[0], "Grip", offsetof(TuningRecord, Grip), sizeof(GReal), false);
      // Steer carries an angle unit but is stored as a plain GReal, which lets a test check that
      // the unit does not stop a float property from binding.
      MakeUnitProperty<GReal>(s_p[1], "Steer", offsetof(TuningRecord, Steer), sizeof(GReal), KIV::Metadata::kXmlAngle,
                              false);
      MakeProperty<GBool>(s_p[2], "TCS", offsetof(TuningRecord, TCS), sizeof(GBool), false);
      MakeProperty<GInt>(s_p[3], "Gears", offsetof(TuningRecord, Gears), sizeof(GInt), false);
      // The count must match the size of s_p and the entries filled above. A property added to the
      // record needs both numbers raised.
      s_class.SetProperties(s_p, 4);
    }
    return &s_class;
  }
};

// The id "Shared" also occurs in the skill file with a different setting inside, so the setting
// found tells which file answered a lookup. The preset names TCS and leaves out Suspension on
// purpose: the preset test needs one setting of each kind.
const char* const kBoxFile = R"(<?xml version="1.0"?>
<Settings>
  <Settings id="BIKE_A" Dynamic="true">
    <Setting id="TCS" numValues="5">
      <PhysicsParameter id="Grip" leftMultiplier="0.8" rightMultiplier="1.2"/>
    </Setting>
    <Setting id="Suspension" numValues="4" backupable="true"/>
    <Preset id="Wet">
      <Setting id="TCS" value="4"/>
    </Preset>
  </Settings>
  <Settings id="Shared"><Setting id="FromBox" numValues="1"/></Settings>
</Settings>
)";
const char* const kSkillFile = R"(<?xml version="1.0"?>
<Settings>
  <Settings id="Shared"><Setting id="FromSkill" numValues="1"/></Settings>
  <Settings id="Realism"><Setting id="TechnicalProblem" numValues="1"/></Settings>
</Settings>
)";

class SetupCatalogTest : public xmltest::XmlFolderTest {
 public:
  // The files are only made here; the catalogue starts empty, because each test adds the files it
  // needs in the order it wants to check.
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Box.xml", kBoxFile));
    ASSERT_TRUE(MakeImage("Skill.xml", kSkillFile));
  }
  SettingsPropertiesCatalog m_catalog;
};

TEST_F(SetupCatalogTest, GroupsAreFoundInTheOrderTheFilesWereAdded) {
  // A failed add must not count: after this call and two good ones the file count is 2.
  EXPECT_FALSE(m_catalog.AddSettingsFile("Missing.xml"));
  ASSERT_TRUE(m_catalog.AddSettingsFile("Box.xml"));
  ASSERT_TRUE(m_catalog.AddSettingsFile("Skill.xml"));
  EXPECT_EQ(m_catalog.GetFileCount(), 2);
  const BoxSettings::Properties* shared = m_catalog.FindProperties(CObjectId("Shared"));
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->m_Settings.Count(), 1);
  EXPECT_EQ(shared->m_Settings[0]->id, CObjectId("FromBox"));
  // "Realism" exists only in the second file, so finding it proves that the search goes on past
  // the first.
  EXPECT_NE(m_catalog.FindProperties(CObjectId("Realism")), nullptr);
  EXPECT_EQ(m_catalog.FindProperties(CObjectId("Nothing")), nullptr);

  const BoxSettings::Properties* bike = m_catalog.FindProperties(CObjectId("BIKE_A"));
  ASSERT_NE(bike, nullptr);
  EXPECT_TRUE(bike->Dynamic);
  ASSERT_EQ(bike->m_Settings.Count(), 2);
  EXPECT_EQ(bike->m_Settings[0]->numValues, 5);
  ASSERT_EQ(bike->m_Settings[0]->m_PhysicsParameters.Count(), 1);
  EXPECT_STREQ(bike->m_Settings[0]->m_PhysicsParameters[0]->id.c_str(), "Grip");
  EXPECT_FLOAT_EQ(bike->m_Settings[0]->m_PhysicsParameters[0]->rightMultiplier, 1.2f);
  EXPECT_TRUE(bike->m_Settings[1]->backupable);
  EXPECT_EQ(bike->m_Settings[1]->m_PhysicsParameters.Count(), 0);
  EXPECT_EQ(shared->m_Presets.Count(), 0);
}

// A multiplier that is not a number refuses its file, named by its field: nothing of it is kept, and
// the files before it stay.
TEST_F(SetupCatalogTest, AFileWithANumberThatIsNotFiniteIsRefusedNamingTheField) {
  // The last case guards the other side of the rule: zero is finite, so a multiplier of 0 is
  // accepted.
  const struct {
    const char* shipped;
    const char* patched;
    const char* field;  // "" for a sound file
  } cases[] = {
      {"rightMultiplier=\"1.2\"", "rightMultiplier=\"inf\"",
       "\"Settings[0]/Setting[0]/PhysicsParameter/rightMultiplier\" is not a finite number"},
      {"leftMultiplier=\"0.8\"", "leftMultiplier=\"nan\"",
       "\"Settings[0]/Setting[0]/PhysicsParameter/leftMultiplier\" is not a finite number"},
      {"leftMultiplier=\"0.8\"", "leftMultiplier=\"0\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patched);
    std::string box = kBoxFile;
    // The searched text must stay in kBoxFile character for character. If it were missing, find
    // would return npos and replace would throw std::out_of_range.
    box.replace(box.find(c.shipped), std::string(c.shipped).size(), c.patched);
    ASSERT_TRUE(MakeImage("Patched.xml", box));
    // A new catalogue per case keeps the counts independent: Skill.xml gives 1, and the patched
    // file makes it 2 only when it is accepted.
    SettingsPropertiesCatalog catalog;
    ASSERT_TRUE(catalog.AddSettingsFile("Skill.xml"));
    EXPECT_EQ(catalog.AddSettingsFile("Patched.xml"), c.field[0] == '\0');
    EXPECT_EQ(catalog.GetRefusal(),
              c.field[0] == '\0' ? std::string() : std::string("the set-up settings \"Patched.xml\" are refused: ") + c.field);
    EXPECT_EQ(catalog.GetFileCount(), c.field[0] == '\0' ? 2 : 1);
    EXPECT_EQ(catalog.FindProperties(CObjectId("BIKE_A")) != nullptr, c.field[0] == '\0');
    EXPECT_NE(catalog.FindProperties(CObjectId("Realism")), nullptr);
    // Clearing drops the refusal text too, so an old message cannot be taken for one about a later
    // file.
    catalog.Clear();
    EXPECT_EQ(catalog.GetRefusal(), "");
  }
}

TEST_F(SetupCatalogTest, ValuesAndPresetsOfTheRuntimeSetUp) {
  ASSERT_TRUE(m_catalog.AddSettingsFile("Box.xml"));
  BoxSettings box(m_catalog.FindProperties(CObjectId("BIKE_A")));
  ASSERT_EQ(box.GetSettingCount(), 2);
  BoxSettings::Setting* tcs = box.FindSetting(CObjectId("TCS"));
  ASSERT_NE(tcs, nullptr);
  EXPECT_EQ(tcs->GetValue(), 0);
  // The positions run up to numValues, here 5, so 7 ends at 5; after -1 the position is 5 as well,
  // not 0. SetValue returns the number of values, not the position it stored, hence the constant 5
  // in the loop.
  const struct {
    int value;
    int position;
  } kClamps[] = {{7, 5}, {3, 3}, {5, 5}, {-1, 5}};
  for (const auto& c : kClamps) {
    EXPECT_EQ(tcs->SetValue(c.value), 5);
    EXPECT_EQ(tcs->GetValue(), c.position) << c.value;
  }
  EXPECT_EQ(box.FindSetting(CObjectId("None")), nullptr);

  // Suspension is moved off zero first, otherwise its return to 0 through the preset could not be
  // seen.
  box.FindSetting(CObjectId("Suspension"))->SetValue(2);
  EXPECT_TRUE(box.ApplyPreset(CObjectId("Wet")));
  EXPECT_EQ(tcs->GetValue(), 4);
  EXPECT_EQ(box.FindSetting(CObjectId("Suspension"))->GetValue(), 0);  // not listed by the preset
  // 1 differs both from the preset's 4 and from the reset value 0, so it shows that an unknown
  // preset changes nothing.
  tcs->SetValue(1);
  EXPECT_FALSE(box.ApplyPreset(CObjectId("Dry")));
  EXPECT_EQ(tcs->GetValue(), 1);
}

// A setting of its own (not from a file) with the parameters given.
struct OneSetting {
  OneSetting(int numValues, std::initializer_list<BoxSettings::Setting::PhysicsProperty> parameters) {
    described.numValues = numValues;
    // The list holds raw pointers, so each parameter is copied to the heap here and this struct
    // owns the copies until its destructor deletes them.
    for (const auto& parameter : parameters) described.m_PhysicsParameters.PushBack(new BoxSettings::Setting::PhysicsProperty(parameter));
  }
  ~OneSetting() {
    for (auto* parameter : described.m_PhysicsParameters) delete parameter;
    // Emptying the list after the deletes leaves no dangling pointers in it when the member itself
    // is destroyed.
    described.m_PhysicsParameters.Clear();
  }
  BoxSettings::Setting::Properties described;
};

TEST(SettingApplierTest, PositionsScaleFloatsAndGateFlags) {
  // The multiplier runs linearly from left to right: position 1 of 4 between 0.8 and 1.2 gives 0.8
  // + 0.4 * 1/4 = 0.9, so Grip becomes 1.8. For the flag, 0 to 1 gives 0.25, 0.5, 0.75 and 1, and
  // it stays on only above one half, so position 2 turns it off. With no values at all the record
  // keeps what it had.
  const struct {
    int numValues;
    int position;
    float grip;
    bool tcs;
  } kCases[] = {{4, 1, 2.0f * 0.9f, false}, {4, 4, 2.0f * 1.2f, true}, {4, 2, 2.0f, false},
                {4, 3, 2.0f * 1.1f, true},  {0, 0, 2.0f, true}};
  for (const auto& c : kCases) {
    // The trace number joins both inputs: 4 values at position 1 shows as 41.
    SCOPED_TRACE(c.numValues * 10 + c.position);
    OneSetting one(c.numValues, {{KIV::TString<char>("Grip"), 0.8f, 1.2f}, {KIV::TString<char>("TCS"), 0.0f, 1.0f}});
    BoxSettings::Setting setting(&one.described);
    setting.SetValue(c.position);
    TuningRecord record;
    SettingEntry entry(&setting);
    ASSERT_TRUE(entry.Bind(&record, TuningRecord::GetMetadata()));
    entry.Apply();
    EXPECT_FLOAT_EQ(record.Grip, c.grip);
    EXPECT_EQ(record.TCS, c.tcs);
    // The comparison after the reset is exact, so the original value itself must come back;
    // dividing the scaled value by its multiplier could leave a rounding error.
    entry.Reset();
    EXPECT_EQ(record.Grip, 2.0f);
    EXPECT_TRUE(record.TCS);
  }
}

TEST(SettingApplierTest, OnlyFloatAndFlagPropertiesBind) {
  // Equal left and right multipliers make the factor 2 at any position, so the test need not set
  // one.
  OneSetting one(2, {{KIV::TString<char>("Steer"), 2.0f, 2.0f},
                     {KIV::TString<char>("Gears"), 2.0f, 2.0f},
                     {KIV::TString<char>("NoSuchValue"), 2.0f, 2.0f}});
  BoxSettings::Setting setting(&one.described);
  TuningRecord record;
  SettingEntry entry(&setting);
  // Bind reports false as soon as some parameter finds no usable property, yet it keeps a target
  // for each of the three, in parameter order, and the one that did bind still works in Apply.
  EXPECT_FALSE(entry.Bind(&record, TuningRecord::GetMetadata()));
  ASSERT_EQ(entry.GetTargetCount(), 3);
  EXPECT_TRUE(entry.GetTarget(0).IsBound());  // an angle is a float
  EXPECT_FALSE(entry.GetTarget(1).IsBound());
  EXPECT_FALSE(entry.GetTarget(2).IsBound());
  entry.Apply();
  EXPECT_FLOAT_EQ(record.Steer, 1.0f);
  EXPECT_EQ(record.Gears, 6);  // an unbound target writes nothing
  EXPECT_EQ(record.Grip, 2.0f);
}

}  // namespace
