// Tyre catalogs and their collection, read from small files.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "kiv/meta/Class.h"
#include "physics/data/TyresCatalog.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace tyres_catalog_tests {

using Physics::TyreProperties;
using Physics::TyresCatalog;
using Physics::TyresCatalogCollection;

// Equal text must give equal ids, because the tests build an id afresh for each lookup instead of
// keeping the one the catalog made.
CObjectId Id(const char* name) { return CObjectId(name); }

// The smallest grip these tests give a terrain record that has no base.
// BadTyresEndTheReadAndEarlierTyresStay expects this 1.2 again after two steps of inheritance, so
// the two must change together.
const char kGrip[] = "<Grip><LongitudinalGrip gripPeak=\"1.2\" slipThreshold=\"0.1\"/></Grip>";

// Fixture that turns a fragment of tyre elements into a whole specification file and has a catalog
// read it. Tests that need a collection, or a file name of their own, call MakeImage directly.
class TyresTest : public xmltest::XmlFolderTest {
 protected:
  // True on failure, as the catalog answers.
  bool ReadCatalog(TyresCatalog& catalog, const std::string& tyres) {
    // The counter gives each read its own file, Data/tyres0.xml and then Data/tyres1.xml, so a
    // test that reads twice can't pick up the text of its earlier read.
    const std::string name = "Data/tyres" + std::to_string(m_files++) + ".xml";
    // Checked here so that a file that could not be made shows up as such, and not just as a
    // failed read, which many tests expect. It is an EXPECT because the ASSERT macros return
    // without a value and can't be used in a function that returns bool.
    EXPECT_TRUE(MakeImage(name, "<TyresSpecification>" + tyres + "</TyresSpecification>"));
    return catalog.Read(name.c_str());
  }
  // GoogleTest builds a new fixture for each test, so the numbering starts again at 0 every time.
  int m_files = 0;
};

// Covers both kinds of inheritance: a tyre from another tyre (overrides) and a terrain record from
// another record of the same tyre (overridesTerrain). Base sets the values, Copy adds nothing, and
// Derived changes a single attribute.
TEST_F(TyresTest, DerivedTyresStartFromTheirBaseAndChangeOnlyWhatTheySet) {
  TyresCatalog catalog;
  EXPECT_FALSE(ReadCatalog(catalog,
                           "<Tyre name=\"Base\"><Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"TRUE\">"
                           "<Grip><LongitudinalGrip gripPeak=\"1.2\" slipThreshold=\"0.1\"/>"
                           "<ColdTyreGripPercentage>150</ColdTyreGripPercentage>"
                           "<WornOutTyreGripPercentage>-20</WornOutTyreGripPercentage><MaxGrip>3</MaxGrip></Grip>"
                           "<Decay fK=\"100\" fTemperature=\"70\"><Linearity>0.5</Linearity></Decay>"
                           "<Dirt><GripPercentage>80</GripPercentage></Dirt></Terrain>"
                           "<Terrain name=\"MUD\" condition=\"Dry\" overridesTerrain=\"DIRT\">"
                           "<Heating><MaxHeating>30</MaxHeating></Heating></Terrain></Tyre>"
                           "<Tyre name=\"Copy\" overrides=\"Base\"/>"
                           "<Tyre name=\"Derived\" overrides=\"Base\"><Terrain name=\"DIRT\" condition=\"Dry\">"
                           "<Grip><LongitudinalGrip gripPeak=\"2\"/></Grip></Terrain></Tyre>"));
  ASSERT_EQ(catalog.GetTyreCount(), 3);
  TyreProperties* base = catalog.FindTyre(Id("Base"));
  TyreProperties* copy = catalog.FindTyre(Id("Copy"));
  TyreProperties* derived = catalog.FindTyre(Id("Derived"));
  ASSERT_TRUE(base && copy && derived);
  // An override with no children is a complete tyre: it keeps its own name and receives both of
  // the base's terrain records.
  EXPECT_EQ(copy->GetName(), Id("Copy"));
  EXPECT_EQ(copy->GetTerrainPropertiesCount(), 2);

  const auto* dirt = base->FindTerrainProperties(Id("DIRT"), Id("Dry"));
  ASSERT_NE(dirt, nullptr);
  // Percentages are stored as fractions and limited to 0 to 1. The file's 150 would be 1.5 and
  // becomes 1, its -20 becomes 0 below, and the 80 of the Dirt element stays 0.8. Out-of-range
  // percentages like these do not fail the read, unlike an out-of-range grip.
  EXPECT_FLOAT_EQ(dirt->m_grip.coldTyreGripPercentage, 1.0f);
  EXPECT_FLOAT_EQ(dirt->m_grip.wornOutTyreGripPercentage, 0.0f);
  EXPECT_FLOAT_EQ(dirt->m_decay.fK, 100.0f);
  EXPECT_FLOAT_EQ(dirt->m_decay.fTemperature, 70.0f);
  EXPECT_FLOAT_EQ(dirt->m_decay.linearity, 0.5f);
  EXPECT_FLOAT_EQ(dirt->m_decay.fB, 6.3f);  // untouched default
  EXPECT_FLOAT_EQ(dirt->m_dirt.gripPercentage, 0.8f);
  const auto* mud = base->FindTerrainProperties(Id("MUD"), Id("Dry"));
  ASSERT_NE(mud, nullptr);
  // The MUD record starts as a copy of DIRT, so its name has to be its own again afterwards. The
  // 1.2 peak below comes from DIRT, and the 30 is MUD's own.
  EXPECT_EQ(mud->m_name, Id("MUD"));
  EXPECT_FLOAT_EQ(mud->m_grip.longitudinalGrip.peakValue, 1.2f);
  EXPECT_FLOAT_EQ(mud->m_heating.maxHeating, 30.0f);
  ASSERT_NE(base->FindDefaultProperties(Id("Dry")), nullptr);
  // Defaults are kept per condition, and asking for a condition without one gives null, not the
  // default of another condition.
  EXPECT_EQ(base->FindDefaultProperties(Id("Wet")), nullptr);

  const auto* changed = derived->FindTerrainProperties(Id("DIRT"), Id("Dry"));
  // Only the peak was given in the derived element, so the threshold beside it and the decay
  // values must still be those of Base. An element that is present must not reset the attributes
  // it leaves out.
  EXPECT_FLOAT_EQ(changed->m_grip.longitudinalGrip.peakValue, 2.0f);
  EXPECT_FLOAT_EQ(changed->m_grip.longitudinalGrip.slipThreshold, 0.1f);
  EXPECT_FLOAT_EQ(changed->m_decay.fK, 100.0f);
  // The derived element repeats no "isDefault": the default stays the inherited record.
  EXPECT_FLOAT_EQ(derived->FindDefaultProperties(Id("Dry"))->m_grip.longitudinalGrip.peakValue, 1.2f);
  // The first tyre is the one with the lowest id value, not the first one in the file, so the
  // expected value is computed from the three ids.
  EXPECT_EQ(catalog.GetFirstTyre()->GetName().ToUInt64(),
            std::min({Id("Base").ToUInt64(), Id("Copy").ToUInt64(), Id("Derived").ToUInt64()}));
}

// A value other than "true" is not an error: the read succeeds and the record exists, but the tyre
// has no default for that condition.
TEST_F(TyresTest, IsDefaultIsTrueInAnyCaseOnly) {
  const struct {
    const char* value;
    bool isDefault;
  } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"yes", false}, {"1", false}, {"", false}};
  for (const auto& c : cases) {
    // A new catalog for each value, so that a default registered by an earlier case can't be found
    // in a later one.
    TyresCatalog catalog;
    EXPECT_FALSE(ReadCatalog(catalog, std::string("<Tyre name=\"T\"><Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"") +
                                          c.value + "\">" + kGrip + "</Terrain></Tyre>"));
    EXPECT_EQ(catalog.FindTyre(Id("T"))->FindDefaultProperties(Id("Dry")) != nullptr, c.isDefault) << c.value;
  }
}

// Each bad entry is read between a good tyre and another good one, which shows what happens to the
// tyres on both sides of the failure.
TEST_F(TyresTest, BadTyresEndTheReadAndEarlierTyresStay) {
  const std::string grip = kGrip;
  const std::string first = "<Tyre name=\"First\"><Terrain name=\"DIRT\" condition=\"Dry\">" + grip + "</Terrain></Tyre>";
  // The entries cover a repeated name, an unknown base, a tyre with neither base nor terrain, a
  // missing name, a record that starts from itself or from an absent terrain, a record with no
  // content, a missing condition, and unknown elements at three depths: in the grip, in the
  // terrain and in place of a tyre.
  const std::string bad[] = {
      first,  // a second tyre of one name
      "<Tyre name=\"X\" overrides=\"Missing\"/>",
      "<Tyre name=\"X\"/>",
      "<Tyre overrides=\"First\"/>",
      "<Tyre name=\"X\"><Terrain name=\"DIRT\" condition=\"Dry\" overridesTerrain=\"DIRT\"/></Tyre>",
      "<Tyre name=\"X\"><Terrain name=\"MUD\" condition=\"Dry\" overridesTerrain=\"NONE\"/></Tyre>",
      "<Tyre name=\"X\"><Terrain name=\"MUD\" condition=\"Dry\"/></Tyre>",
      "<Tyre name=\"X\"><Terrain name=\"MUD\">" + grip + "</Terrain></Tyre>",
      "<Tyre name=\"X\"><Terrain name=\"MUD\" condition=\"Dry\"><Grip><Peak/></Grip></Terrain></Tyre>",
      "<Tyre name=\"X\"><Terrain name=\"MUD\" condition=\"Dry\"><Colour/></Terrain></Tyre>",
      "<Wheel name=\"X\"/>",
  };
  for (const std::string& tyre : bad) {
    TyresCatalog catalog;
    EXPECT_TRUE(ReadCatalog(catalog, first + tyre + "<Tyre name=\"Last\" overrides=\"First\"/>")) << tyre;
    // The count of 1 proves two things: the bad tyre was not added, and the read ended there. Last
    // is valid by itself, so skipping just the bad tyre would give 2.
    EXPECT_EQ(catalog.GetTyreCount(), 1) << tyre;
    EXPECT_NE(catalog.FindTyre(Id("First")), nullptr);
  }
  // A record of another condition of the same terrain may start from the tyre's own record.
  TyresCatalog catalog;
  // Overriding DIRT from DIRT was refused above because the condition was the same too. Here the
  // source is the Dry record and the target the Wet one, so they are different records.
  EXPECT_FALSE(ReadCatalog(catalog, first + "<Tyre name=\"X\" overrides=\"First\"><Terrain name=\"DIRT\" "
                                             "condition=\"Wet\" overridesTerrain=\"DIRT\" overridesCondition=\"Dry\"/></Tyre>"));
  ASSERT_NE(catalog.FindTyre(Id("X")), nullptr);
  // The 1.2 travels from First to X's inherited Dry record, and from there to X's new Wet record.
  EXPECT_FLOAT_EQ(catalog.FindTyre(Id("X"))->FindTerrainProperties(Id("DIRT"), Id("Wet"))->m_grip.longitudinalGrip.peakValue,
                  1.2f);
}

// A number that reads back but is not finite (a grip, a percentage, a heating or decay value) fails
// the read like a bad tyre, naming the tyre, the terrain and the field; the tyre is not added.
// A number that is not finite, or a grip beyond what a tyre can have, fails the read naming the tyre,
// the terrain and the field as the file gives it.
TEST_F(TyresTest, ABadNumberFailsTheReadNamingTheTyreTerrainAndFieldAsTheFileHasIt) {
  const std::string first = std::string("<Tyre name=\"First\"><Terrain name=\"DIRT\" condition=\"Dry\">") + kGrip +
                            "</Terrain></Tyre>";
  // One faulty number and the end of the message it must cause. The start of the message, with the
  // tyre and the terrain, is the same for all cases and is added in the loop.
  struct Case {
    const char* terrain;  // the children of the second tyre's MUD record
    const char* refused;  // after the tyre and terrain
  };
  // Two refusals are told apart: a number that is not finite, and a grip value outside 0 to 10,
  // which is quoted as the file writes it (1e30, -0.5). Attributes are reported with their
  // element, and element values with their path, such as "Decay/Linearity". A percentage that is
  // nan is refused, not limited to the range as 150 is.
  const Case cases[] = {
      {"<Grip><SideGrip gripPeak=\"nan\"/></Grip>", "\"SideGrip\" attribute \"gripPeak\" is not a finite number"},
      {"<Grip><LongitudinalGrip gripReduction=\"inf\"/></Grip>",
       "\"LongitudinalGrip\" attribute \"gripReduction\" is not a finite number"},
      {"<Grip><LongitudinalGrip slipThreshold=\"-inf\"/></Grip>",
       "\"LongitudinalGrip\" attribute \"slipThreshold\" is not a finite number"},
      {"<Grip><SideGrip gripPeak=\"1e30\"/></Grip>", "\"SideGrip\" attribute \"gripPeak\" 1e30 is outside 0 to 10"},
      {"<Grip><LongitudinalGrip gripReduction=\"1e30\"/></Grip>",
       "\"LongitudinalGrip\" attribute \"gripReduction\" 1e30 is outside 0 to 10"},
      {"<Grip><SideGrip gripReduction=\"-0.5\"/></Grip>", "\"SideGrip\" attribute \"gripReduction\" -0.5 is outside 0 to 10"},
      {"<Grip><WornOutTyreGripPercentage>nan</WornOutTyreGripPercentage></Grip>",
       "\"Grip/WornOutTyreGripPercentage\" is not a finite number"},
      {"<Heating><HeatingSpeed>-inf</HeatingSpeed></Heating>", "\"Heating/HeatingSpeed\" is not a finite number"},
      {"<Decay><Linearity>nan</Linearity></Decay>", "\"Decay/Linearity\" is not a finite number"},
      {"<Decay fTemperature=\"inf\"/>", "\"Decay\" attribute \"fTemperature\" is not a finite number"},
      {"<Dirt><DistanceToCover>inf</DistanceToCover></Dirt>", "\"Dirt/DistanceToCover\" is not a finite number"},
      {"<Dirt><GripPercentage>nan</GripPercentage></Dirt>", "\"Dirt/GripPercentage\" is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terrain);
    TyresCatalog catalog;
    EXPECT_TRUE(ReadCatalog(catalog, first + "<Tyre name=\"Soft\"><Terrain name=\"MUD\" condition=\"Wet\">" +
                                         c.terrain + "</Terrain></Tyre>"));
    // The failure stays readable on the catalog after Read has returned, along with the refusal
    // text.
    EXPECT_TRUE(catalog.HasReadFailed());
    // The whole text is compared, so a change to the wording, quoting or order of the message in
    // the catalog must be made here as well.
    EXPECT_EQ(catalog.GetRefusal(), std::string("tyre \"Soft\", terrain \"MUD\" (Wet): ") + c.refused);
    EXPECT_EQ(catalog.GetTyreCount(), 1);
    EXPECT_EQ(catalog.FindTyre(Id("Soft")), nullptr);
  }
  // The grip's bounds are the file's to reach (a reduction of 0: no grip past slip 2); a later sound
  // read clears the refusal.
  TyresCatalog catalog;
  // This read is meant to fail so that the same catalog holds a refusal when the next read starts.
  EXPECT_TRUE(ReadCatalog(catalog, first + "<Tyre name=\"Soft\"><Terrain name=\"MUD\" condition=\"Wet\"><Grip>"
                                           "<SideGrip gripPeak=\"nan\"/></Grip></Terrain></Tyre>"));
  // 10 and 0 are the ends of the accepted range and both belong to it. Soft was refused a moment
  // ago, and that must not keep the name from being added now.
  EXPECT_FALSE(ReadCatalog(catalog, "<Tyre name=\"Soft\"><Terrain name=\"MUD\" condition=\"Wet\"><Grip>"
                                    "<SideGrip gripPeak=\"10\" gripReduction=\"0\"/></Grip></Terrain></Tyre>"));
  EXPECT_EQ(catalog.GetRefusal(), "");
  ASSERT_NE(catalog.FindTyre(Id("Soft")), nullptr);
  const auto* mud = catalog.FindTyre(Id("Soft"))->FindTerrainProperties(Id("MUD"), Id("Wet"));
  ASSERT_NE(mud, nullptr);
  // Exact comparison is right here, since 10 and 0 have exact float values and must arrive
  // unchanged.
  EXPECT_EQ(mud->m_grip.sideGrip.peakValue, 10.0f);
  EXPECT_EQ(mud->m_grip.sideGrip.gripReduction, 0.0f);
}

TEST_F(TyresTest, CollectionListsCatalogsAndChoosesTheDefault) {
  // The second tyre repeats the name A, so reading this file fails after one tyre. That gives a
  // catalog which is partly filled, next to one whose file does not exist.
  MakeImage("Data/a.xml", std::string("<TyresSpecification><Tyre name=\"A\"><Terrain name=\"DIRT\" condition=\"Dry\">") + kGrip +
                     "</Terrain></Tyre><Tyre name=\"A\"/></TyresSpecification>");
  TyresCatalogCollection collection;
  collection.AddCatalog(Id("Road"), "Data/a.xml");
  collection.AddCatalog(Id("Gone"), "Data/missing.xml");
  // A catalog is listed even when its file could not be read, so being in the collection says
  // nothing about its content.
  ASSERT_EQ(collection.GetCatalogCount(), 2);
  TyresCatalog* road = collection.FindCatalog(Id("Road"));
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetTyreCount(), 1);  // the catalog's own failure keeps what it read
  EXPECT_STREQ(road->GetFileName(), "Data/a.xml");
  // Nothing has been selected yet, so the default is the catalog that was added first.
  EXPECT_EQ(collection.GetDefaultCatalog(), road);
  // SelectDefault answers false on success, like the other calls here that return true on failure.
  // It needs just a known id: the catalog of the missing file can be chosen.
  EXPECT_FALSE(collection.SelectDefault(Id("Gone")));
  EXPECT_EQ(collection.GetDefaultCatalog(), collection.FindCatalog(Id("Gone")));
  // An unknown id is refused and leaves the earlier choice in place, as the next line checks.
  EXPECT_TRUE(collection.SelectDefault(Id("None")));
  EXPECT_EQ(collection.GetDefaultCatalog(), collection.FindCatalog(Id("Gone")));
  collection.ResetDefault();
  EXPECT_EQ(collection.GetDefaultCatalog(), road);

  // Four lists that must fail: one with no catalogs, one under the wrong root element, one whose
  // catalog has no file, and one with an unknown child element.
  for (const char* bad : {"<TyresCatalogCollection/>", "<Other><TyresCatalog id=\"A\" file=\"a.xml\"/></Other>",
                          "<TyresCatalogCollection><TyresCatalog id=\"A\"/></TyresCatalogCollection>",
                          "<TyresCatalogCollection><Catalog id=\"A\" file=\"a.xml\"/></TyresCatalogCollection>"}) {
    MakeImage("Data/bad.xml", bad);
    TyresCatalogCollection other;
    EXPECT_TRUE(other.Load("Data/bad.xml")) << bad;
  }
  TyresCatalogCollection none;
  EXPECT_TRUE(none.Load(""));
  EXPECT_TRUE(none.Load("nothing.xml"));
  // Resetting a collection that holds no catalogs must cope with there being no first one, and
  // leaves the default null.
  none.ResetDefault();
  EXPECT_EQ(none.GetDefaultCatalog(), nullptr);
}

// A second load, or a retry after a failed one, reads the listed files again into the catalogs of
// their ids: no catalog doubles, tyres found before keep their blocks and take the new records.
TEST_F(TyresTest, LoadingAgainReadsTheCatalogsInPlace) {
  // Writes a file with a single tyre T whose one record differs only in its peak. Calling it again
  // with the same file name replaces the content, which is how the test changes a file between
  // loads.
  const auto tyres = [&](const char* file, const char* peak) {
    MakeImage(file, std::string("<TyresSpecification><Tyre name=\"T\"><Terrain name=\"DIRT\" condition=\"Dry\">"
                                "<Grip><LongitudinalGrip gripPeak=\"") +
                        peak + "\"/></Grip></Terrain></Tyre></TyresSpecification>");
  };
  // Follows the lookups without null checks, so it may be used only on a catalog known to hold T
  // with its DIRT/Dry record.
  const auto peakOf = [](TyresCatalog* catalog) {
    return catalog->FindTyre(Id("T"))->FindTerrainProperties(Id("DIRT"), Id("Dry"))->m_grip.longitudinalGrip.peakValue;
  };
  tyres("Data/a.xml", "1");
  tyres("Data/b.xml", "2");
  // Entry C has no file, so this load fails, but only after A and B have been taken in. That
  // leaves the half-loaded collection the retry has to start from.
  MakeImage("Data/list.xml", "<TyresCatalogCollection><TyresCatalog id=\"A\" file=\"Data/a.xml\"/>"
                             "<TyresCatalog id=\"B\" file=\"Data/b.xml\"/><TyresCatalog id=\"C\"/>"
                             "</TyresCatalogCollection>");
  TyresCatalogCollection collection;
  EXPECT_TRUE(collection.Load("Data/list.xml"));
  ASSERT_EQ(collection.GetCatalogCount(), 2);
  TyresCatalog* a = collection.FindCatalog(Id("A"));
  TyresCatalog* b = collection.FindCatalog(Id("B"));
  ASSERT_TRUE(a && b);
  // Kept from before the reload, to be compared by address afterwards.
  const TyreProperties* tyre = a->FindTyre(Id("T"));

  // The new peak of 3 tells a real second read from a load that just finds the catalog and leaves
  // it alone. Data/b.xml stays as it was, so B must still give 2.
  tyres("Data/a.xml", "3");
  MakeImage("Data/list.xml", "<TyresCatalogCollection><TyresCatalog id=\"A\" file=\"Data/a.xml\"/>"
                             "<TyresCatalog id=\"B\" file=\"Data/b.xml\"/></TyresCatalogCollection>");
  // The first pass is the retry after the failed load, the second a reload after a successful one.
  // Both must end in the same state.
  for (int load = 0; load < 2; ++load) {
    EXPECT_FALSE(collection.Load("Data/list.xml")) << load;
    ASSERT_EQ(collection.GetCatalogCount(), 2) << load;
    EXPECT_EQ(collection.GetCatalog(0), a);
    EXPECT_EQ(collection.GetCatalog(1), b);
    EXPECT_EQ(collection.GetDefaultCatalog(), a);
    // T is already in the catalog here, and must not be refused as a repeated name the way a
    // second T within one file would be.
    EXPECT_EQ(a->GetTyreCount(), 1);
    EXPECT_EQ(a->FindTyre(Id("T")), tyre);
    EXPECT_FLOAT_EQ(peakOf(a), 3.0f) << load;
    EXPECT_FLOAT_EQ(peakOf(b), 2.0f) << load;
  }
}

TEST(TyreRecords, LerpBlendsEveryFloatAndKeepsTheIdentifiers) {
  TyreProperties::TerrainSpecificProperties a, b, out;
  a.m_grip.longitudinalGrip.peakValue = 1.0f;
  b.m_grip.longitudinalGrip.peakValue = 2.0f;
  // The record a keeps its default of 1 here, so a quarter of the way to 3 gives 1 + 0.25 * 2 =
  // 1.5. The fK below goes the same way, from a default of 45000: 45000 + 0.25 * 10000 = 47500.
  b.m_dirt.distanceToClean = 3.0f;  // the last float
  b.m_decay.fK = 55000.0f;
  out.SetName("DIRT");
  EXPECT_TRUE(out.SetCondition(""));
  out.Lerp(0.25f, a, b);
  // Neither a nor b was given a name, so DIRT can only be what out held before the blend.
  EXPECT_EQ(out.m_name, Id("DIRT"));
  EXPECT_FLOAT_EQ(out.m_grip.longitudinalGrip.peakValue, 1.25f);
  EXPECT_FLOAT_EQ(out.m_dirt.distanceToClean, 1.5f);
  EXPECT_FLOAT_EQ(out.m_decay.fK, 47500.0f);
  EXPECT_FLOAT_EQ(out.m_decay.fB, 6.3f);

  TyreProperties tyre;
  EXPECT_TRUE(tyre.SetName(""));
  // The tyre has no terrain records, so the call reports failure by returning true and must leave
  // no default behind.
  EXPECT_TRUE(tyre.SetDefault(a, Id("Dry")));  // no terrain record to copy
  EXPECT_EQ(tyre.FindDefaultProperties(Id("Dry")), nullptr);
}


// Every member is blended on its own, in double, whatever its place among the others: members
// whose float and double blends differ, and runs of members equal in both records (zeros of either
// sign, infinities, a NaN, a denormal among them), at weights inside, at the ends of and outside
// [0, 1], of either zero and infinite (not NaN: where two NaNs meet, either may come out).
TEST(TyreRecords, LerpBlendsEachMemberInDoubleToTheBit) {
  using Record = TyreProperties::TerrainSpecificProperties;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values for which returning an equal member unchanged would be wrong. Two infinities give inf -
  // inf, a NaN, and not infinity. Two negative zeros at weight 0.3 give -0 + 0 * 0.3, a positive
  // zero, while at -0.75 the sign stays negative.
  const float specials[] = {-0.0f, 0.0f, inf, -inf, nan, std::numeric_limits<float>::denorm_min(), -2.75f, 1e30f};
  const struct {
    const char* what;
    // One flag for each run of four floats. The lookup with i / 4 below stays in range only while
    // kFloatCount is a multiple of four, and the lists of nine flags need at least 36 floats.
    bool equal[Record::kFloatCount / 4];  // the runs of four members both records share
  } cases[] = {
      {"every member differs", {}},
      {"every member equal", {true, true, true, true, true, true, true, true, true}},
      {"only the first run differs", {false, true, true, true, true, true, true, true, true}},
      {"runs alternate", {true, false, true, false, true, false, true, false, true}},
  };
  for (const auto& c : cases) {
    Record a, b, out;
    // The record's floats are walked as one array from its first float member, here and in out.
    // This needs all kFloatCount of them to lie next to each other with no other member between
    // them.
    float* from = &a.m_grip.longitudinalGrip.peakValue;
    float* to = &b.m_grip.longitudinalGrip.peakValue;
    for (int i = 0; i < Record::kFloatCount; ++i) {
      from[i] = 0.1f * float(i) + 1.0f / 3.0f;
      // The signs and sizes are mixed on purpose: member 0 goes to -7.7, member 1 to 123.456 / 2 =
      // 61.728 and member 3 to -7.7 / 4 = -1.925.
      to[i] = (i % 3 == 0 ? -7.7f : 123.456f) / float(i + 1);
      // In an equal run, each member whose index divides by three takes a special value, and the
      // others repeat from[i]. Member 0 gets -0, member 3 gets 0, member 6 infinity and member 12
      // the NaN; at member 24 the list starts over.
      if (c.equal[i / 4]) to[i] = from[i] = (i % 3 == 0 ? specials[(i / 3) % 8] : from[i]);
    }
    // Here the sign of the weight decides the result: towards 61.728, weight 0 gives -0 + 0 = 0,
    // and weight -0 gives -0 + -0 = -0. It is skipped when the first run is equal, because it
    // would make that run differ.
    if (!c.equal[0]) from[1] = -0.0f;  // a differing member that is a negative zero
    for (float t : {0.0f, -0.0f, 0.3f, 1.0f, -0.75f, 1e-8f, 2.5f, inf}) {
      out.Lerp(t, a, b);
      const float* blended = &out.m_grip.longitudinalGrip.peakValue;
      for (int i = 0; i < Record::kFloatCount; ++i) {
        // Both ends are widened before the subtraction and the result is rounded to float once, at
        // the end. Subtracting in float would round earlier and could change the last bit.
        const float expected = static_cast<float>(static_cast<double>(from[i]) +
                                                  (static_cast<double>(to[i]) - static_cast<double>(from[i])) * t);
        // Bytes are compared because == would take 0 and -0 for equal and would never accept a
        // NaN.
        EXPECT_EQ(std::memcmp(&blended[i], &expected, sizeof(float)), 0) << c.what << ": member " << i << " at " << t;
      }
    }
  }
}

// Wheels keep the tyre and the terrain record they found: tyres added on either side of it, well
// past the table's first room, leave both where they were, unchanged.
TEST(TyresCatalogTable, AddingTyresLeavesTheOnesFoundInPlace) {
  TyresCatalog catalog;
  TyreProperties kept;
  ASSERT_FALSE(kept.SetName("Kept"));
  kept.GetOrInsertTerrainProperties(Id("DIRT"), Id("Dry")).m_grip.sideGrip.peakValue = 1.5f;
  ASSERT_FALSE(catalog.AddTyre(kept));
  TyreProperties* found = catalog.FindTyre(Id("Kept"));
  ASSERT_NE(found, nullptr);
  const TyreProperties::TerrainSpecificProperties* record = found->FindTerrainProperties(Id("DIRT"), Id("Dry"));
  // Taken before the other tyres are added. It must not change when they are, since nothing is
  // done to this tyre's own records.
  const uint64_t stamp = found->GetTableStamp();
  bool before = false, after = false;  // the other names land on both sides of the kept one
  // The names run from "0Tyre" to "39Tyre". Where each one lands depends on its id value, not on
  // its text, so the loop records the side instead of assuming it.
  for (int i = 0; i < 40; ++i) {
    TyreProperties other;
    ASSERT_FALSE(other.SetName((std::to_string(i) + "Tyre").c_str()));
    (other.GetName().ToUInt64() < Id("Kept").ToUInt64() ? before : after) = true;
    ASSERT_FALSE(catalog.AddTyre(other));
  }
  EXPECT_TRUE(catalog.AddTyre(kept)) << "a second tyre of the same name is refused";
  // If all the others had landed on one side, the checks below could pass without testing an
  // insertion on the other side of Kept.
  ASSERT_TRUE(before && after);
  // 40 others and Kept itself; the refused second Kept is not counted.
  ASSERT_EQ(catalog.GetTyreCount(), 41);
  ASSERT_EQ(catalog.FindTyre(Id("Kept")), found);
  EXPECT_EQ(found->GetName(), Id("Kept"));
  EXPECT_EQ(found->GetTableStamp(), stamp);
  EXPECT_EQ(found->FindTerrainProperties(Id("DIRT"), Id("Dry")), record);
  EXPECT_FLOAT_EQ(record->m_grip.sideGrip.peakValue, 1.5f);
}

// The tuning tools reach every tyre record through the reflection: collection, catalogs, tyres, the
// per-condition defaults and their nested coefficient records.
TEST_F(TyresTest, RecordsAreReachedThroughTheirMetadata) {
  // Hard sets nothing of its own, so the loop below can expect the same 1.4, 5 and 7 from both
  // tyres and proves at the same time that the default record is inherited.
  MakeImage("Data/mx.xml",
            "<TyresSpecification><Tyre name=\"Soft\"><Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"true\">"
            "<Grip><SideGrip gripPeak=\"1.4\"/></Grip><Decay fKcons=\"5\"/><Dirt><DistanceToClean>7</DistanceToClean>"
            "</Dirt></Terrain></Tyre><Tyre name=\"Hard\" overrides=\"Soft\"/></TyresSpecification>");
  TyresCatalogCollection collection;
  collection.AddCatalog(Id("MX"), "Data/mx.xml");
  // The element of a property of the record at object, or null.
  auto at = [](const KIV::Metadata::Class* cls, void* object, const char* name, int index = 0) -> void* {
    const KIV::Metadata::Property* property = cls->GetProperty(name);
    if (property == nullptr || property->GetAccessor() == nullptr) return nullptr;
    // Each property reached through this helper is also asked to change its size, and must refuse
    // by returning false.
    EXPECT_EQ(property->GetAccessor()->Resize(object, 5), false) << name << ": the tables stay as loaded";
    return property->GetAccessor()->GetPointer(object, index);
  };
  // The elements of this table are pointers to catalogs, so the accessor gives the address of a
  // pointer, which is followed once more below. The tyres further down are reached directly,
  // without that step.
  auto* slot = static_cast<TyresCatalog**>(at(TyresCatalogCollection::GetMetadata(), &collection, "m_tyresCatalogs"));
  ASSERT_NE(slot, nullptr);
  TyresCatalog* catalog = *slot;
  EXPECT_EQ(catalog, collection.FindCatalog(Id("MX")));
  // There is one catalog, so index 1 is past the end and must give null, not an address behind the
  // table.
  EXPECT_EQ(at(TyresCatalogCollection::GetMetadata(), &collection, "m_tyresCatalogs", 1), nullptr);
  EXPECT_EQ(*static_cast<CObjectId*>(at(TyresCatalog::GetMetadata(), catalog, "m_id")), Id("MX"));
  EXPECT_STREQ(static_cast<KIV::TString<char>*>(at(TyresCatalog::GetMetadata(), catalog, "m_filename"))->c_str(),
               "Data/mx.xml");
  const KIV::Metadata::Property* tyres = TyresCatalog::GetMetadata()->GetProperty("m_tyres");
  ASSERT_EQ(tyres->GetAccessor()->GetCount(catalog), 2);
  EXPECT_EQ(tyres->GetClass(), TyreProperties::GetMetadata());
  const bool softFirst = Id("Soft").ToUInt64() < Id("Hard").ToUInt64();  // the table is in key order
  for (int index = 0; index < 2; ++index) {
    // True when the index and the key order agree on Soft. If Hard has the lower key, index 0
    // compares true with false and gives Hard, and index 1 compares false with false and gives
    // Soft.
    const char* name = (index == 0) == softFirst ? "Soft" : "Hard";
    auto* tyre = static_cast<TyreProperties*>(tyres->GetAccessor()->GetPointer(catalog, index));
    ASSERT_EQ(tyre, catalog->FindTyre(Id(name))) << name;
    EXPECT_EQ(*static_cast<CObjectId*>(at(TyreProperties::GetMetadata(), tyre, "m_name")), Id(name));
    auto* record = static_cast<TyreProperties::TerrainSpecificProperties*>(
        at(TyreProperties::GetMetadata(), tyre, "m_defaultProperties"));
    // Dry is the one condition with a default, so element 0 of the table must be the very record
    // the lookup finds, not a copy of it.
    ASSERT_EQ(record, tyre->FindDefaultProperties(Id("Dry")));
    const auto* terrain = TyreProperties::TerrainSpecificProperties::GetMetadata();
    // From here each address found becomes the object for the next class: record, then grip, then
    // side grip, then the float. The class passed to the helper must match the object, because the
    // void pointers carry no type to check.
    auto* grip = static_cast<TyreProperties::GripProperties*>(at(terrain, record, "m_grip"));
    auto* side = at(TyreProperties::GripProperties::GetMetadata(), grip, "sideGrip");
    EXPECT_FLOAT_EQ(*static_cast<float*>(at(TyreProperties::GripProperties::Grip::GetMetadata(), side, "peakValue")),
                    1.4f);
    void* decay = at(terrain, record, "m_decay");
    EXPECT_FLOAT_EQ(*static_cast<float*>(at(TyreProperties::DecayProperties::GetMetadata(), decay, "fKcons")), 5.0f);
    // The file leaves fTemperature out, so 60 is the default, read next to a field that the file
    // did set.
    EXPECT_FLOAT_EQ(*static_cast<float*>(at(TyreProperties::DecayProperties::GetMetadata(), decay, "fTemperature")),
                    60.0f);
    void* dirt = at(terrain, record, "m_dirt");
    EXPECT_FLOAT_EQ(*static_cast<float*>(at(TyreProperties::DirtProperties::GetMetadata(), dirt, "distanceToClean")),
                    7.0f);
  }
}

}  // namespace tyres_catalog_tests
