// The smoothing behaviours' records as the camera files fill them, and the behaviour enumerations.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "cameralib/BehaviourEnums.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/SmoothingBehaviours.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace smoothingrecords_tests {

using namespace cameralib;
using KIV::Metadata::Class;

// Reads behaviour records from XML through their class metadata and checks the values, the
// defaults, and the names and order the metadata publishes. RecordClass links the class name
// written in a file to its metadata; ReadAll uses that to build one record for each element, and
// the fixture keeps them until TearDown destroys them. The parameterised tests inspect the same
// classes without any XML, and the remaining ones cover the filter aliases, the enumerations and
// the manager's record. Names, order and counts are fixed here because data files and readers
// depend on them.
std::string Fixture(const char* name) {
  // A file that cannot be opened gives an empty text and no error here; it shows up later as a
  // wrong number of records.
  std::ifstream in(std::string(CAMERALIB_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The record classes the fixtures name.
const Class* RecordClass(const std::string& name) {
  // The table is built on the first call and kept for the whole run, so a name gives the same
  // class pointer each time.
  static const std::map<std::string, const Class*> classes{
      {"cameralib::CZL_BehavSmorzerSZL_Params", CZL_BehavSmorzer::SZL_Params::GetMetadata()},
      {"cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params", CZL_BehavScreenSpaceSmorzer::SZL_Params::GetMetadata()},
      {"cameralib::CZL_BehavAngularSmorzerSZL_Params", CZL_BehavAngularSmorzer::SZL_Params::GetMetadata()},
      {"cameralib::CZL_BehavLinearSmorzerSZL_Params", CZL_BehavLinearSmorzer::SZL_Params::GetMetadata()},
      {"cameralib::CZL_BehavInterestSmorzerSZL_Params", CZL_BehavInterestSmorzer::SZL_Params::GetMetadata()},
      {"cameralib::CZL_BehavAnticipationSZL_Params", CZL_BehavAnticipation::SZL_Params::GetMetadata()},
      {"cameralib::CZL_RealTvBehaviourSZL_Params", CZL_RealTvBehaviour::SZL_Params::GetMetadata()},
  };
  auto it = classes.find(name);
  // An unknown name gives null, which callers have to check before using the class.
  return it != classes.end() ? it->second : nullptr;
}

// A missing attribute arrives as a null pointer, from which a std::string must not be built.
std::string Narrow(const char16_t* text) { return text != nullptr ? xmltest::ToUtf8(text) : std::string(); }

// Owns the records it reads: a test gets plain pointers that hold until TearDown and must not
// delete them.
class SmoothingRecordFile : public xmltest::XmlFolderTest {
 protected:
  // Each "Behaviour" element read into a new record of the class its "Record" attribute names.
  std::map<std::string, CZL_Behaviour::SZL_Params*> ReadAll(const std::string& text) {
    std::map<std::string, CZL_Behaviour::SZL_Params*> records;
    CZL_XmlDoc* doc = Parse("Data/Cameras/Behaviours.xml", text);
    // A text that does not parse gives an empty map, so tests check the size before they look up a
    // record.
    if (doc == nullptr) return records;
    int unnamed = 0;
    for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
      // Text or comments between the elements are children too, and carry no record.
      if (!e->IsElement()) continue;
      const Class* cls = RecordClass(Narrow(e->GetAttributeW(u"Record")));
      if (cls == nullptr) {
        // Reports the name and goes on, so one bad entry does not hide the results of the others.
        ADD_FAILURE() << "unknown record " << Narrow(e->GetAttributeW(u"Record"));
        continue;
      }
      XmlMetadataReader reader;
      auto* record = static_cast<CZL_Behaviour::SZL_Params*>(reader.ReadElement(e, nullptr, cls));
      if (record == nullptr) continue;
      // Elements without a name are numbered among themselves: the first is "unnamed0" wherever it
      // stands in the file. This key belongs to the map and is not the name inside the record.
      std::string name = e->HasAttribute(u"m_szName") ? Narrow(e->GetAttributeW(u"m_szName"))
                                                      : "unnamed" + std::to_string(unnamed++);
      // Of two elements with one name the later takes the place in the map; the earlier is still
      // listed in m_made and gets destroyed.
      records[name] = record;
      m_made.push_back({record, cls});
    }
    return records;
  }
  void TearDown() override {
    // Each record goes back to the instancer of the class it was read as, since a void pointer
    // does not tell its type. This comes before the base class takes down its own part.
    for (auto& [record, cls] : m_made) cls->GetInstancer()->Destroy(record);
    XmlFolderTest::TearDown();
  }
  std::vector<std::pair<void*, const Class*>> m_made;
};

TEST_F(SmoothingRecordFile, EveryRecordReadsItsValuesAndKeepsTheDefaultsOfWhatItDoesNotName) {
  auto records = ReadAll(Fixture("SmoothingBehaviours.xml"));
  // Looking up a missing name with [] would add a null entry, which the casts below would then
  // follow, so a wrong count ends the test here.
  ASSERT_EQ(records.size(), 8u);

  const auto* smorzer = static_cast<CZL_BehavSmorzer::SZL_Params*>(records["Smorzer"]);
  EXPECT_EQ(smorzer->m_szName, CObjectId("Smorzer"));
  EXPECT_FLOAT_EQ(smorzer->m_fNaturalFrequency, 2.5f);
  EXPECT_TRUE(smorzer->m_bApplyOnTarget);
  EXPECT_FLOAT_EQ(smorzer->m_vLocalPositionClamping.z, 3.0f);
  EXPECT_FLOAT_EQ(smorzer->m_fCorrectionFactor, 0.6f);
  EXPECT_FLOAT_EQ(smorzer->m_fMinDistFromInterest, -1.0f);
  EXPECT_TRUE(smorzer->m_bApplyOnUp);

  // Naming only the roll filter keeps the position and distance filters at their defaults.
  const auto* screen = static_cast<CZL_BehavScreenSpaceSmorzer::SZL_Params*>(records["ScreenSpace"]);
  EXPECT_FLOAT_EQ(screen->m_RollFilter.m_fNaturalFrequency, 3.0f);
  EXPECT_FLOAT_EQ(screen->m_RollFilter.m_fCorrectionFactor, 0.8f);
  EXPECT_FLOAT_EQ(screen->m_RollFilter.m_fViscousFrictionFactor, 0.1f);
  // The two filters not named in the file must not pick up the 3.0, 0.8 and 0.1 of the roll
  // filter.
  for (const filters::SecondOrderFilterConfig* f : {&screen->m_PositionFilter, &screen->m_DistFilter}) {
    EXPECT_FLOAT_EQ(f->m_fNaturalFrequency, 1.0f);
    EXPECT_FLOAT_EQ(f->m_fCorrectionFactor, 0.6f);
    EXPECT_FLOAT_EQ(f->m_fViscousFrictionFactor, 0.0f);
  }
  EXPECT_TRUE(screen->m_bFilterRoll);
  EXPECT_FLOAT_EQ(screen->m_fDistance, 5.0f);

  // The alias writes only the torque multiplier inside the filter record.
  const auto* angular = static_cast<CZL_BehavAngularSmorzer::SZL_Params*>(records["Angular"]);
  // A freshly built record supplies the expected defaults, so most members compare against the
  // code and only the multiplier, 60 in the file and 120 by default, is pinned on both sides.
  CZL_BehavAngularSmorzer::SZL_Params defaults;
  const filters::SphericalSecondOrder::Config& a = angular->m_FilterParams;
  const filters::SphericalSecondOrder::Config& d = defaults.m_FilterParams;
  EXPECT_EQ(a.TorqueMultiplier, 60.0f);
  EXPECT_EQ(d.TorqueMultiplier, 120.0f);
  EXPECT_EQ(a.TorqueLinearity, d.TorqueLinearity);
  EXPECT_EQ(a.CorrectionMultiplier, 2.0f);
  EXPECT_EQ(a.CorrectionLinearity, d.CorrectionLinearity);
  EXPECT_EQ(a.SpeedHalvingTime, 0.1f);
  EXPECT_EQ(a.ZeroVelocityOnReset, false);
  EXPECT_EQ(a.InternalTimeStep, 0.001f);
  EXPECT_EQ(a.PreciseInterstepInterpolation, true);
  EXPECT_EQ(a.Enabled, true);
  EXPECT_EQ(a.AnticipationTime, 0.2f);
  EXPECT_EQ(a.MaxAngleDegError, -1.0f);

  const auto* linear = static_cast<CZL_BehavLinearSmorzer::SZL_Params*>(records["Linear"]);
  EXPECT_FLOAT_EQ(linear->m_fStartInterestHeight, 2.0f);
  // The position height is not in the file and keeps the marker for unset, with which the
  // behaviour centres its band on the height at activation.
  EXPECT_EQ(linear->m_fStartPositionHeight, CZL_BehavLinearSmorzer::kUnsetHeight);

  const auto* interest = static_cast<CZL_BehavInterestSmorzer::SZL_Params*>(records["Interest"]);
  EXPECT_FLOAT_EQ(interest->m_fXFactor, 0.3f);
  EXPECT_FLOAT_EQ(interest->m_fYFactor, 0.5f);

  // No focal limits in the file: both stay -1.
  const auto* tv = static_cast<CZL_RealTvBehaviour::SZL_Params*>(records["RealTv"]);
  EXPECT_EQ(tv->m_fMinDegFocal, -1.0f);
  EXPECT_EQ(tv->m_fMaxDegFocal, -1.0f);
  EXPECT_TRUE(tv->m_bComputeDof);
  EXPECT_FLOAT_EQ(tv->m_fDofMargin, 4.0f);
  EXPECT_FLOAT_EQ(tv->m_RotationalFilter.TorqueMultiplier, 30.0f);
  // Only the torque multiplier is named for this filter, so the time step must equal that of an
  // untouched configuration.
  EXPECT_EQ(tv->m_RotationalFilter.InternalTimeStep, filters::SphericalSecondOrder::Config{}.InternalTimeStep);

  // An entry that sets nothing: the table's defaults, a numbered name and enabled.
  const auto* bare = static_cast<CZL_BehavAnticipation::SZL_Params*>(records["unnamed0"]);
  EXPECT_FLOAT_EQ(bare->m_fMultMax, 15.0f);
  EXPECT_FLOAT_EQ(bare->m_fMultInit, 7.0f);
  EXPECT_TRUE(bare->m_bEnabled);
  // The entry has no name in the file, so the one it was given must not clash with that of the
  // named record of the same class.
  EXPECT_NE(bare->m_szName, records["Anticipation"]->m_szName);
  // The identifier comes from the record's class, not from the file.
  EXPECT_EQ(bare->GetClassID(), GetCameraTypeId(ECameraType::BehavAnticipation));
}

TEST_F(SmoothingRecordFile, TheAliasAndTheNestedRecordWriteOneMemberAndTheLastValueReadWins) {
  // The nested record is read first (it is registered first), the alias after it.
  auto records = ReadAll(
      "<Behaviours><Behaviour Record=\"cameralib::CZL_BehavAngularSmorzerSZL_Params\" m_szName=\"A\" "
      "TorqueMultiplier=\"60\"><m_FilterParams TorqueMultiplier=\"10\" TorqueLinearity=\"3\"/></Behaviour>"
      "</Behaviours>");
  ASSERT_EQ(records.size(), 1u);
  const auto* angular = static_cast<CZL_BehavAngularSmorzer::SZL_Params*>(records["A"]);
  // The alias gives 60 and the nested record 10. Properties are read in the order they were
  // registered, so the alias comes second and its value stays.
  EXPECT_FLOAT_EQ(angular->m_FilterParams.TorqueMultiplier, 60.0f);
  // No alias is given for this one in the text, so the 3 from the nested record survives: the
  // alias overwrites a single member and not the whole filter.
  EXPECT_FLOAT_EQ(angular->m_FilterParams.TorqueLinearity, 3.0f);
}

// One row of expectations for a record class. ownProperties counts what the class adds itself,
// without those of the base record, such as m_bEnabled.
struct RecordCase {
  const char* name;
  ECameraType type;
  int ownProperties;
  const char* firstProperty;
  const char* lastProperty;
};

class SmoothingRecordClasses : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SmoothingRecordClasses, AreRegisteredUnderTheBaseRecordWithTheirIdentifierAndPropertyOrder) {
  const RecordCase& c = GetParam();
  const Class* cls = RecordClass(c.name);
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), c.name);
  EXPECT_EQ(cls->GetParent(), CZL_Behaviour::SZL_Params::GetMetadata());
  // The type key is the 64-bit form of the behaviour's identifier, which ties the metadata to the
  // camera type.
  EXPECT_EQ(cls->GetTypeKey(), GetCameraTypeId(c.type).ToUInt64());
  // A wrong count ends the test, because the index of the last property below is taken from it.
  ASSERT_EQ(cls->GetPropertyCount(), c.ownProperties);
  EXPECT_STREQ(cls->GetPropertyAt(0)->GetName(), c.firstProperty);
  EXPECT_STREQ(cls->GetPropertyAt(c.ownProperties - 1)->GetName(), c.lastProperty);
  EXPECT_EQ(RecordClass(c.name), cls) << "built once";

  // A record made by the class's instancer reads its behaviour's identifier through "m_uiClassId",
  // which cannot be written.
  void* record = cls->GetInstancer()->Create();
  ASSERT_NE(record, nullptr);
  // The property is looked up on the base class, where it is declared, and then used on a record
  // of the derived class.
  const KIV::Metadata::Property* id = CZL_Behaviour::SZL_Params::GetMetadata()->GetProperty("m_uiClassId");
  // The accessor returns the address of the value inside this record, so the number read is what
  // the new object holds and not a constant of the metadata.
  EXPECT_EQ(*static_cast<const KIV::uint64*>(id->GetAccessor()->GetPointer(record, 0)),
            GetCameraTypeId(c.type).ToUInt64());
  EXPECT_TRUE(id->GetAccessor()->IsReadOnly());
  EXPECT_TRUE(static_cast<CZL_Behaviour::SZL_Params*>(record)->m_bEnabled);
  // Memory from an instancer is given back to the same instancer and not deleted directly.
  cls->GetInstancer()->Destroy(record);
}

// Runs the test once for each record class. The first and last property names together with the
// count catch an entry that was added, dropped or moved at either end; the 11 of the angular
// record are its nested filter record and ten aliases.
INSTANTIATE_TEST_SUITE_P(
    Records, SmoothingRecordClasses,
    ::testing::Values(
        RecordCase{"cameralib::CZL_BehavSmorzerSZL_Params", ECameraType::BehavSmorzer, 22, "m_fNaturalFrequency",
                   "m_sDependency"},
        RecordCase{"cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params", ECameraType::BehavScreenSpaceSmorzer, 12,
                   "m_PositionFilter", "m_bWorkOnNegativeTime"},
        RecordCase{"cameralib::CZL_BehavAngularSmorzerSZL_Params", ECameraType::BehavAngularSmorzer, 11,
                   "m_FilterParams", "PreciseInterstepInterpolation"},
        RecordCase{"cameralib::CZL_BehavLinearSmorzerSZL_Params", ECameraType::BehavLinearSmorzer, 8,
                   "m_fVerticalFactor", "m_fStartInterestHeight"},
        RecordCase{"cameralib::CZL_BehavInterestSmorzerSZL_Params", ECameraType::BehavInterestSmorzer, 2, "m_fXFactor",
                   "m_fYFactor"},
        RecordCase{"cameralib::CZL_BehavAnticipationSZL_Params", ECameraType::BehavAnticipation, 2, "m_fMultMax",
                   "m_fMultInit"},
        RecordCase{"cameralib::CZL_RealTvBehaviourSZL_Params", ECameraType::RealTvCamBehaviour, 20,
                   "m_bComputeInterest", "m_fFocalChangeThereshold"}));

TEST(SmoothingRecordAliases, TheTenFilterMembersArePublishedFlatWithFlag8) {
  const Class* cls = CZL_BehavAngularSmorzer::SZL_Params::GetMetadata();
  // The nested filter comes first, ahead of its aliases, and this is why an alias is read later
  // and wins over it.
  EXPECT_EQ(cls->GetPropertyAt(0)->GetClass(), filters::SphericalSecondOrder::Config::GetMetadata());
  EXPECT_FALSE(cls->GetPropertyAt(0)->HasFlag(KIV::Metadata::kPropertyOwned));
  // Indices 1 to 10 are the aliases; index 0 is the nested record and is left out.
  for (int i = 1; i < 11; ++i) EXPECT_TRUE(cls->GetPropertyAt(i)->HasFlag(8u)) << cls->GetPropertyAt(i)->GetName();
  // The lookup gives null for a name that is not published, so a file cannot set this member
  // through an alias.
  EXPECT_EQ(cls->GetProperty("Enabled"), nullptr) << "the filter's switch is not published";

  const Class* info = CZL_RealTvBehaviour::TargetInfo::GetMetadata();
  EXPECT_STREQ(info->GetName(), "RealTvBehaviourTargetInfo");
  EXPECT_EQ(info->GetParent(), nullptr);
  // Without an instancer no object can be created through the metadata, so code that handles
  // classes in general has to check for null before calling Create.
  EXPECT_EQ(info->GetInstancer(), nullptr);
  ASSERT_EQ(info->GetPropertyCount(), 3);
  EXPECT_STREQ(info->GetPropertyAt(0)->GetName(), "m_fTeleportTimer");
  EXPECT_STREQ(info->GetPropertyAt(2)->GetName(), "m_PrevVelocity");
}

// The items are pairs of published name and value, in the order the metadata must list them.
struct EnumCase {
  const KIV::Metadata::Enum* metadata;
  const char* name;
  std::vector<std::pair<const char*, int>> items;
};

TEST(BehaviourEnumerations, HoldTheirItemsInOrderUnderTheHashOfTheirName) {
  // The empty value passed to GetEnumMetadata serves only to choose the overload by its type. The
  // order of a list is not that of its values: MODE_COCKPIT (5) stands before MODE_INSIDE (4), and
  // MODE_COUNT is 9 although there are eight items.
  const EnumCase cases[] = {
      {GetEnumMetadata(EZL_ProximityShakeType{}), "cameralib::CZL_BehavProximityShaker::ShakeType",
       {{"Vibrate", 0}, {"Roll", 1}}},
      {GetEnumMetadata(EZL_VibrationType{}), "cameralib::EZL_VibrationType",
       {{"eSawTooth", 1}, {"eTriangular", 2}, {"eWave", 3}, {"ePerlinNoise", 4}, {"eWhiteNoise", 5}}},
      {GetEnumMetadata(EZL_ComibineOperation{}), "cameralib::EZL_ComibineOperation",
       {{"eAdditive", 1}, {"eMultiplicative", 2}, {"eDirectEffect", 3}}},
      {filters::GetEnumMetadata(filters::EInterpolationType{}), "filters::EInterpolationType",
       {{"eLinearInterpolation", 1}, {"eCylindricalInterpolation", 2}, {"eSphericalInterpolation", 3}}},
      {GetEnumMetadata(EZL_Mode{}), "cameralib::EZL_Mode",
       {{"MODE_NONE", 0}, {"MODE_TV", 1}, {"MODE_REAR_NEAR", 2}, {"MODE_REAR_FAR", 3}, {"MODE_COCKPIT", 5},
        {"MODE_INSIDE", 4}, {"MODE_RIDER_FELL", 6}, {"MODE_COUNT", 9}}},
  };
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The identifier follows from the full name, so renaming an enumeration or its scope changes
    // it.
    EXPECT_EQ(c.metadata->GetId(), KIV::Hash64(c.name));
    // The sizes have to agree before the loop, which indexes the metadata's items by the length of
    // the expected list.
    ASSERT_EQ(c.metadata->GetItemCount(), static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_STREQ(c.metadata->GetItems()[i].name, c.items[i].first);
      EXPECT_EQ(c.metadata->GetItems()[i].value, c.items[i].second);
    }
  }
}

TEST(BehaviourManagerParams, IsARecordOfItsOwnWithOneFlagAndNoInstancer) {
  const Class* cls = CZL_BehaviourManagerParams::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "CZL_BehaviourManagerParams");
  EXPECT_EQ(cls->GetParent(), nullptr);
  // Unlike the behaviour records above, this class has no camera type behind it, and its key is
  // zero.
  EXPECT_EQ(cls->GetTypeKey(), 0u);
  EXPECT_EQ(cls->GetInstancer(), nullptr);
  ASSERT_EQ(cls->GetPropertyCount(), 1);
  EXPECT_STREQ(cls->GetPropertyAt(0)->GetName(), "m_bUselessBoolean");
}

}  // namespace smoothingrecords_tests
