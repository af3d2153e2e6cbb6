// The AI tuning records, their defaults and the layered parameter files of AIConfig.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/AIConfig.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Every float property of a record, read through the reflected class.
template <class T>
void ExpectEveryFloat(T& record, float expected) {
  // Works for each record type whose static GetMetadata gives its reflected class, so a float
  // property added to a record is checked without a change here.
  const KIV::Metadata::Class* cls = T::GetMetadata();
  for (int i = 0; i < cls->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* p = cls->GetPropertyAt(i);
    // Properties of another XML type are passed over without a check, and that includes floats
    // reflected as angles or speeds. This filter also makes the cast below valid, since it reads
    // the storage as a float.
    if (p->GetXmlType() != KIV::Metadata::kXmlReal) continue;
    const float* value = static_cast<const float*>(p->GetAccessor()->GetPointer(&record, 0));
    EXPECT_FLOAT_EQ(*value, expected) << cls->GetName() << "." << p->GetName();
  }
}

// Builds the set directly, with no AIConfig and no file, so what it sees are the constructors'
// values. The file tests below count on these same defaults for whatever a file leaves out.
TEST(AIParametersTest, NewSetHoldsTheDefaults) {
  AI_Parameters p;
  ExpectEveryFloat(p.AIBrakeHelp, -1.0f);
  ExpectEveryFloat(p.PlayerBrakeHelp, -1.0f);
  ExpectEveryFloat(p.CounterSteer, -1.0f);
  ExpectEveryFloat(p.RoadAlignmentHelp, -1.0f);
  EXPECT_FLOAT_EQ(p.TrelmoNewParams.AngleDiffMax, 0.7853982f);
  EXPECT_FLOAT_EQ(p.TrelmoNewParams.PitchRangeMaxAngle, 0.19634955f);
  EXPECT_FLOAT_EQ(p.TrelmoNewParams.ScrubMaxAngle, 3.14f);
  EXPECT_TRUE(p.TrelmoNewParams.EnableScrub);
  EXPECT_FLOAT_EQ(p.MinVerticalSpeed, 13.888889f);
  EXPECT_FLOAT_EQ(p.AutoBrake_HandBrakeMinInvRadius, 0.07f);
  EXPECT_EQ(p.AvoidanceSafeMode.SafetyDistance1, 20.0f);
  EXPECT_EQ(p.QualifyingBehaviour.MaxLapsPerTry, 6);
  // A file may name a few entries of this table and leave the rest, so an untouched entry has to
  // be neutral: with every multiplier at 1 there is no other factor to blend towards.
  for (const AIRubberbandPars& r : p.Rubberband) {
    EXPECT_EQ(r.MinGap, 0.0f);
    EXPECT_EQ(r.MaxGap, 0.0f);
    EXPECT_EQ(r.MinGap_SpeedMult, 1.0f);
    EXPECT_EQ(r.MaxGap_SpeedMult, 1.0f);
    EXPECT_EQ(r.StraightSpeedMult, 1.0f);
  }
  // The set makes its own track record when it is built. The check is fatal because the lines
  // after it read through the pointer.
  ASSERT_NE(p.TrackAIConfig, nullptr);
  EXPECT_EQ(p.TrackAIConfig->m_iLinePasses, 8);
  EXPECT_FLOAT_EQ(p.TrackAIConfig->m_fLineStraightInvRadius, 0.008f);
  // The value moves away from its default of 1 first, so a lookup that ignored the field could not
  // pass. The argument 3 selects the wet value.
  p.TrackAIConfig->TireGripBoostWet = 1.5f;
  EXPECT_EQ(p.TrackAIConfig->GetTireGripBoost(3), 1.5f);
}

TEST(AIParametersTest, ReflectedNamesAndOrder) {
  const KIV::Metadata::Class* cls = AI_Parameters::GetMetadata();
  // Fatal, because the lookups below use fixed positions up to 162, the last of 163. A property
  // added, removed or moved ahead of one of those positions shifts the names and fails here, so
  // the numbers must change with the record.
  ASSERT_EQ(cls->GetPropertyCount(), 163);
  EXPECT_STREQ(cls->GetPropertyAt(0)->GetName(), "FollowerNOfNodes");
  EXPECT_STREQ(cls->GetPropertyAt(125)->GetName(), "TrackAIConfig");
  EXPECT_STREQ(cls->GetPropertyAt(162)->GetName(), "AutoBrake_HandBrakeMinInvRadius");
  // The reflected name need not be the C++ type name: here the two differ.
  EXPECT_STREQ(CZL_AI_CollParameters::GetMetadata()->GetName(), "CollisionParameters");
  EXPECT_STREQ(FallEventsLowSideEntry::GetMetadata()->GetName(), "LowSideEntry");
  const KIV::Metadata::Property* angle = TrelmoNewParams::GetMetadata()->GetProperty("AngleDiffMax");
  ASSERT_NE(angle, nullptr);
  // Angles and speeds have XML types of their own, which is why ExpectEveryFloat does not see them
  // and the defaults test checks such fields by name.
  EXPECT_EQ(angle->GetXmlType(), KIV::Metadata::kXmlAngle);
  EXPECT_EQ(TrelmoNewParams::GetMetadata()->GetProperty("ScrubMinSpeed")->GetXmlType(), KIV::Metadata::kXmlSpeed);
  EXPECT_EQ(Driver_AIConfig::GetMetadata()->GetPropertyCount(), 16);
  EXPECT_EQ(Track_AIConfig::GetMetadata()->GetPropertyCount(), 22);
  EXPECT_TRUE(BikeAIDebugInfo::GetMetadata()->IsA(AIDebugInfo::GetMetadata()));
}

// Each test writes its XML files into the test folder, loads them through the AIConfig singleton
// and drops that singleton at the end, so no test starts with another's records.
class AIConfigTest : public xmltest::XmlFolderTest {
 public:
  // Order matters: the registry entries point at the parameter set and its track record, so they
  // are removed before the configuration holding those objects is destroyed. The base class's own
  // clean-up comes last.
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
    KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
    AIConfig::DestroyInstance();
    XmlFolderTest::TearDown();
  }
  // Adds the XML declaration, so callers pass the root element alone. A failed ASSERT in a helper
  // leaves the helper but not the test, which then runs on without the file. Names use forward
  // slashes here, while the loads below are given backslashes.
  void File(const std::string& name, const std::string& body) {
    ASSERT_TRUE(MakeImage(name, "<?xml version=\"1.0\"?>\n" + body)) << name;
  }
  // Asks for the instance on each call instead of keeping a pointer, so it stays right after a
  // test destroys the instance and goes on with a new one.
  AIConfig* Config() { return AIConfig::Instance(); }
};

// The base layer shared by several tests. Its values differ from the defaults, such as 3 for
// MinSpeedBlocked where a new set has 2, so a value that was not read shows up.
constexpr const char* kBase =
    "<AIParams><MinSpeedBlocked>3</MinSpeedBlocked><SteerBorderLimit>0.75</SteerBorderLimit>"
    "<Avoidance><MinOvertakeLateralDistance>1.5</MinOvertakeLateralDistance>"
    "<MaxOvertakeLateralDistance>6</MaxOvertakeLateralDistance></Avoidance>"
    "<Rubberband><MinGap>5</MinGap></Rubberband><Rubberband><MinGap>6</MinGap></Rubberband>"
    "<FallEvents><EnableRandomFalls>true</EnableRandomFalls>"
    "<LowSideEntry><MaxRadius>20</MaxRadius><Probability>0.1</Probability></LowSideEntry>"
    "<LowSideEntry><MaxRadius>40</MaxRadius><Probability>0.2</Probability></LowSideEntry></FallEvents>"
    "<TrackAIConfig><TireGripBoostWet>0.9</TireGripBoostWet></TrackAIConfig></AIParams>";

TEST_F(AIConfigTest, RecordsTheFileLeavesOutOrOnlyTouchesKeepTheirDefaults) {
  File("DATA/AIParams.xml",
       "<AIParams><QualifyingBehaviour><MinWaitInPit>3</MinWaitInPit></QualifyingBehaviour>"
       "<RoadAlignmentHelp><SteeringSpeed>2</SteeringSpeed></RoadAlignmentHelp></AIParams>");
  // Passing true starts from a fresh set of defaults before the file is read.
  Config()->LoadParams("DATA\\", true);
  AI_Parameters* p = Config()->GetParams();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->QualifyingBehaviour.MinWaitInPit, 3.0f);
  EXPECT_EQ(p->QualifyingBehaviour.MinTimeOnTrackToGenerateTime, 1.0f);
  EXPECT_EQ(p->QualifyingBehaviour.MaxTimeOnTrackToGenerateTime, 0.0f) << "nothing orders the two times";
  ExpectEveryFloat(p->CounterSteer, -1.0f);
  EXPECT_EQ(p->RoadAlignmentHelp.SteeringSpeed, 2.0f);
  // Puts the one value the file gave back to -1, so the helper can hold the whole record to a
  // single number and prove that its neighbours were not touched.
  p->RoadAlignmentHelp.SteeringSpeed = -1.0f;
  ExpectEveryFloat(p->RoadAlignmentHelp, -1.0f);
}

TEST_F(AIConfigTest, RubberbandElementsChangeOnlyTheirEntries) {
  File("DATA/AIParams.xml", kBase);
  Config()->LoadParams("DATA\\", true);
  const AI_Parameters* p = Config()->GetParams();
  ASSERT_NE(p, nullptr);
  // Rubberband elements are matched to the fixed table by position: the first element fills entry
  // 0 and the second entry 1. Entries 2 to 9 have no element and keep their defaults.
  EXPECT_EQ(p->Rubberband[0].MinGap, 5.0f);
  EXPECT_EQ(p->Rubberband[1].MinGap, 6.0f);
  for (int i = 2; i < 10; ++i) EXPECT_EQ(p->Rubberband[i].MinGap, 0.0f) << i;
  // Entry 0 was named with a MinGap alone, so its other fields stay as built.
  EXPECT_EQ(p->Rubberband[0].StraightSpeedMult, 1.0f);
  EXPECT_EQ(p->MinSpeedBlocked, 3.0f);
  // Unlike the fixed rubberband table, this is a list whose length follows the number of elements
  // in the file.
  EXPECT_EQ(p->FallEvents.LowSideEntry.Count(), 2);
}

// Traces values through the layers. For MX2, MinSpeedBlocked goes from 3 to 4 by the DATA class
// file, SteerBorderLimit from 0.75 to 0.25 by the track's class file, and
// MinOvertakeLateralDistance from 1.5 to 2.5 by the track file.
TEST_F(AIConfigTest, RaceLayersFollowTheClassAndTheTrack) {
  File("DATA/AIParams.xml", kBase);
  File("DATA/AIParams_MX2.xml", "<P><MinSpeedBlocked>4</MinSpeedBlocked><FallEvents><LeanLimitThreshold>0.5</LeanLimitThreshold></FallEvents></P>");
  // The 9 marks this file: if it turned up for MX2 or Enduro, the wrong class file would have been
  // read.
  File("DATA/AIParams_MX1.xml", "<P><MinSpeedBlocked>9</MinSpeedBlocked><ThrottleOpenSpeed>2</ThrottleOpenSpeed></P>");
  File("Tracks/T1/AIParams.xml", "<P><Avoidance><MinOvertakeLateralDistance>2.5</MinOvertakeLateralDistance></Avoidance></P>");
  // There is no such file for MX1 and no class file at all for Enduro, so these cases also show
  // that an absent layer is skipped and the values below it stay.
  File("Tracks/T1/AIParams_MX2.xml", "<P><SteerBorderLimit>0.25</SteerBorderLimit></P>");

  struct Case {
    const char* raceClass;
    float minSpeedBlocked;
    float steerBorderLimit;
    int lowSideEntries;
  };
  // MX2: every layer (its FallEvents element names no entries: the list empties); MX1: its DATA class
  // file only; any other class: the two AIParams.xml layers.
  const Case cases[] = {{"MX2", 4.0f, 0.25f, 0}, {"MX1", 9.0f, 0.75f, 2}, {"Enduro", 3.0f, 0.75f, 2}};
  // The cases share one AIConfig on purpose, and their order matters. MX1 must see two low-side
  // entries again after MX2 emptied the list, and Enduro must return to 3 after MX1's 9, so each
  // race load has to start afresh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raceClass);
    Config()->LoadRaceParams("Tracks\\T1\\", CObjectId(c.raceClass));
    const AI_Parameters* p = Config()->GetParams();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->MinSpeedBlocked, c.minSpeedBlocked);
    EXPECT_EQ(p->SteerBorderLimit, c.steerBorderLimit);
    EXPECT_EQ(p->FallEvents.LowSideEntry.Count(), c.lowSideEntries);
    EXPECT_TRUE(p->FallEvents.EnableRandomFalls);  // a nested record is merged value by value
    // The track file named one Avoidance value: the other stays from the DATA layer.
    EXPECT_EQ(p->Avoidance.MinOvertakeLateralDistance, 2.5f);
    EXPECT_EQ(p->Avoidance.MaxOvertakeLateralDistance, 6.0f);
    // No layer names this value, so the default comes through all of them.
    EXPECT_EQ(p->Avoidance.WidthMultiplier, 1.0f);
    ASSERT_NE(Config()->GetTrackConfig(), nullptr);
    // Just the base layer names the track record, so no later layer replaces it and its 0.9
    // survives.
    EXPECT_FLOAT_EQ(Config()->GetTrackConfig()->TireGripBoostWet, 0.9f);
    const auto* entry = KIV::MetadataRegistry::GetEntry("Race.AIConfig");
    ASSERT_NE(entry, nullptr);
    // Each race load makes the set anew, so the entry must be moved to the current one. Comparing
    // it with this turn's pointer catches an entry left on the previous race's set.
    EXPECT_EQ(entry->m_pObject, p);
    EXPECT_EQ(entry->m_pClass, AI_Parameters::GetMetadata());
    const auto* track = KIV::MetadataRegistry::GetEntry("Race.Track.AIConfig");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->m_pObject, p->TrackAIConfig);
  }
}

// The track record is held through a pointer, and a layer naming it puts a new record in its
// place. That differs from nested records such as Avoidance, which are merged value by value.
TEST_F(AIConfigTest, TrackRecordIsReplacedWholeWhenALayerNamesIt) {
  File("DATA/AIParams.xml",
       "<P><TrackAIConfig><TireGripBoostWet>0.9</TireGripBoostWet><SafeZoneStart>3</SafeZoneStart>"
       "<PerfModifiers><SplineId>Main</SplineId><PerfModifier><StartDistance>10</StartDistance>"
       "<EndDistance>20</EndDistance><GripModifier>0.8</GripModifier><IsJump>false</IsJump></PerfModifier>"
       "</PerfModifiers></TrackAIConfig></P>");
  File("T/AIParams.xml", "<P><TrackAIConfig><SafeZoneEnd>7</SafeZoneEnd></TrackAIConfig></P>");
  Config()->LoadParams("DATA\\", true);
  const Track_AIConfig* track = Config()->GetTrackConfig();
  ASSERT_NE(track, nullptr);
  // The checks after the first load show that the nested lists really were read. Without them, the
  // empty list expected at the end would prove nothing.
  ASSERT_EQ(track->PerfModifiers.Count(), 1);
  EXPECT_EQ(track->PerfModifiers[0]->SplineId, CObjectId("Main"));
  ASSERT_EQ(track->PerfModifiers[0]->PerfModifier.Count(), 1);
  EXPECT_EQ(track->PerfModifiers[0]->PerfModifier[0]->GripModifier, 0.8f);
  Config()->LoadParams("T\\", false);
  // The pointer must be fetched again, because the second load has replaced the record it pointed
  // to.
  track = Config()->GetTrackConfig();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->SafeZoneEnd, 7.0f);
  // The first file gave 3 here and the second is silent, so the value falls back to the default of
  // -1 instead of carrying over. The grip boost likewise goes from 0.9 to 1, and the modifier list
  // from one set to none.
  EXPECT_EQ(track->SafeZoneStart, -1.0f);
  EXPECT_EQ(track->TireGripBoostWet, 1.0f);
  EXPECT_EQ(track->PerfModifiers.Count(), 0);
}

// A spline's performance-modifier set is found by its identifier, or made once and kept.
TEST_F(AIConfigTest, APerfModifierSetIsFoundOrMadeOnceForItsSpline) {
  File("DATA/AIParams.xml",
       "<P><TrackAIConfig><PerfModifiers><SplineId>Main</SplineId><PerfModifier><StartDistance>10</StartDistance>"
       "</PerfModifier></PerfModifiers></TrackAIConfig></P>");
  Config()->LoadParams("DATA\\", true);
  Track_AIConfig* track = Config()->GetTrackConfig();
  ASSERT_NE(track, nullptr);
  CAIPerformanceModifiersSet* main = track->GetPerfModifiersSet(CObjectId("Main"));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->PerfModifier.Count(), 1) << "the set the file gave";
  // Asking for an unknown spline is not a pure read: it appends an empty set carrying that
  // identifier, so the count goes from 1 to 2. The repeated request below must return the same set
  // and add nothing.
  CAIPerformanceModifiersSet* pit = track->GetPerfModifiersSet(CObjectId("Pit"));
  ASSERT_NE(pit, nullptr);
  EXPECT_EQ(pit->SplineId, CObjectId("Pit"));
  EXPECT_EQ(pit->PerfModifier.Count(), 0);
  EXPECT_EQ(track->GetPerfModifiersSet(CObjectId("Pit")), pit);
  EXPECT_EQ(track->PerfModifiers.Count(), 2);
  // Many new splines: the list grows and keeps every set (the track record frees them).
  for (int i = 0; i < 40; ++i) ASSERT_NE(track->GetPerfModifiersSet(CObjectId(std::to_string(i).c_str())), nullptr);
  // Main and Pit plus the forty new names "0" to "39" make 42.
  EXPECT_EQ(track->PerfModifiers.Count(), 42);
  // The list holds pointers to the sets, so its growth must not move a set: the address taken
  // before the forty additions still has to be the one found.
  EXPECT_EQ(track->GetPerfModifiersSet(CObjectId("Main")), main);
}

// The jump tables are a map: read in file order, then sorted by key with the later of two equal keys
// kept (the dropped record is freed: the sanitizer run checks it).
TEST_F(AIConfigTest, JumpSpeedInfoMapIsSortedAndKeepsTheLaterOfEqualKeys) {
  const CObjectId a("JUMP_A");
  const CObjectId b("JUMP_B");
  // Identifiers sort by CObjectIdLess, which need not follow the alphabet. The test therefore asks
  // the comparison which key is lower instead of assuming that JUMP_A comes first.
  const bool aFirst = CObjectIdLess()(a, b);
  const char* low = aFirst ? "JUMP_A" : "JUMP_B";
  const char* high = aFirst ? "JUMP_B" : "JUMP_A";
  // The elements come as high, low, high: out of order and with one key twice, so both the sorting
  // and the removal of the duplicate have work to do.
  File("DATA/AIParams.xml", std::string("<P><TrackAIConfig>") + "<JumpSpeedInfo><Key>" + high +
                                "</Key><Value/></JumpSpeedInfo><JumpSpeedInfo><Key>" + low +
                                "</Key><Value/></JumpSpeedInfo><JumpSpeedInfo><Key>" + high +
                                "</Key><Value/></JumpSpeedInfo></TrackAIConfig></P>");
  Config()->LoadParams("DATA\\", true);
  const Track_AIConfig* track = Config()->GetTrackConfig();
  ASSERT_NE(track, nullptr);
  // Three elements become two: sorted they are low, high, high, and the equal pair shrinks to one.
  ASSERT_EQ(track->JumpSpeedInfo.Count(), 2);
  EXPECT_EQ(track->JumpSpeedInfo[0].key, CObjectId(low));
  EXPECT_EQ(track->JumpSpeedInfo[1].key, CObjectId(high));
  // Find gives a pointer to the stored value, which is itself a pointer, so both levels are
  // checked. The second check shows that even an empty Value element produces a record.
  const auto* found = track->JumpSpeedInfo.Find(a);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(*found, nullptr);
  EXPECT_NE(track->JumpSpeedInfo[0].value, track->JumpSpeedInfo[1].value);
  // Position 21 is the last of the class's 22 properties.
  EXPECT_STREQ(Track_AIConfig::GetMetadata()->GetPropertyAt(21)->GetName(), "JumpSpeedInfo");
}

TEST_F(AIConfigTest, MissingFilesLeaveDefaultsAndNoSetMeansNoTrackRecord) {
  // Before any load there is no parameter set, rider list or level, and the lookups must answer
  // null in that state.
  EXPECT_EQ(Config()->GetTrackConfig(), nullptr);
  EXPECT_EQ(Config()->FindDriver(CObjectId("Anyone")), nullptr);
  EXPECT_EQ(Config()->GetDifficulty(0), nullptr);
  // None of the files exists here. The call still leaves a parameter set of defaults, while the
  // rider list stays null and the levels stay empty.
  Config()->LoadDriversAndDifficulties();
  ASSERT_NE(Config()->GetParams(), nullptr);
  EXPECT_EQ(Config()->GetParams()->MinSpeedBlocked, 2.0f);
  EXPECT_EQ(Config()->GetDriverSkillList(), nullptr);
  EXPECT_EQ(Config()->GetDifficultyCount(), 0);
}

TEST_F(AIConfigTest, DriversAreFoundFirstInFileOrderElseDefaultSkills) {
  // Rider_A is listed twice with different values, 0.3 and 0.7, to show which one a search
  // returns. Rider_B gives nothing but its identifier.
  File("DATA/AI_Drivers.xml",
       "<Skills><DefaultSkills><RacePerformance>0.9</RacePerformance></DefaultSkills>"
       "<Driver><DriverId>Rider_A</DriverId><Aggressivity>0.3</Aggressivity>"
       "<FavouriteTracks><TrackId>Track1</TrackId><RacePerformance>1.2</RacePerformance>"
       "<TimeGenerationMin>0.9</TimeGenerationMin><TimeGenerationMax>1.1</TimeGenerationMax></FavouriteTracks></Driver>"
       "<Driver><DriverId>Rider_A</DriverId><Aggressivity>0.7</Aggressivity></Driver>"
       "<Driver><DriverId>Rider_B</DriverId></Driver></Skills>");
  Config()->LoadDrivers("DATA\\AI_Drivers.xml");
  const Driver_AIConfig* a = Config()->FindDriver(CObjectId("Rider_A"));
  ASSERT_NE(a, nullptr);
  // The first match in file order wins, the opposite of the jump map, where the later of two equal
  // keys is kept.
  EXPECT_FLOAT_EQ(a->Aggressivity, 0.3f);
  ASSERT_NE(a->FindFavouriteTrack(CObjectId("Track1")), nullptr);
  EXPECT_FLOAT_EQ(a->FindFavouriteTrack(CObjectId("Track1"))->RacePerformance, 1.2f);
  EXPECT_EQ(a->FindFavouriteTrack(CObjectId("Track2")), nullptr);
  const Driver_AIConfig* b = Config()->FindDriver(CObjectId("Rider_B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->FavouriteTracks.Count(), 0);
  // Rider_B gets the built-in 1, not the 0.9 of DefaultSkills: that record stands in for riders
  // who are not listed and does not fill the gaps of those who are.
  EXPECT_EQ(b->RacePerformance, 1.0f);
  const Driver_AIConfig* unknown = Config()->FindDriver(CObjectId("Nobody"));
  // The address is compared, not the contents: an unknown rider gets the list's own record, which
  // lasts no longer than the list.
  EXPECT_EQ(unknown, &Config()->GetDriverSkillList()->DefaultSkills);
  EXPECT_FLOAT_EQ(unknown->RacePerformance, 0.9f);
  // A second load frees the first list and keeps the new one.
  Config()->LoadDrivers("DATA\\Missing.xml");
  // A missing file leaves no list rather than the old one. The rider pointers taken above belong
  // to the freed list and must not be used from here on.
  EXPECT_EQ(Config()->GetDriverSkillList(), nullptr);
}

TEST_F(AIConfigTest, DifficultyLevelsAreReadByHand) {
  // Each child element of the root is one level, whatever its name, and the XML comment between
  // them does not count. The misspelt racePerformanceModifier and the text "oops" are there to be
  // ignored.
  File("DATA/AI_Difficulties.xml",
       "<Levels><Level><TimeGenerationModifier>1.25</TimeGenerationModifier></Level>"
       "<!-- note --><Whatever><RacePerformanceModifier>0.8</RacePerformanceModifier>"
       "<racePerformanceModifier>0.1</racePerformanceModifier><ScrubProbModifier>0.5</ScrubProbModifier>"
       "<ScrubSuccessModifier>0.6</ScrubSuccessModifier><BStartProbModifier>oops</BStartProbModifier></Whatever></Levels>");
  Config()->LoadDifficulties("DATA\\AI_Difficulties.xml");
  ASSERT_EQ(Config()->GetDifficultyCount(), 2);
  const AIDifficultyModifiers* first = Config()->GetDifficulty(0);
  EXPECT_EQ(first->TimeGenerationModifier, 1.25f);
  EXPECT_EQ(first->RacePerformanceModifier, 1.0f);
  EXPECT_EQ(first->ScrubProbModifier, 1.0f);
  EXPECT_EQ(first->ScrubSuccessModifier, 1.0f);
  EXPECT_EQ(first->BStartProbModifier, 1.0f);
  const AIDifficultyModifiers* second = Config()->GetDifficulty(1);
  // Value names are case-sensitive: the lower-case element's 0.1 must not overwrite the 0.8.
  EXPECT_FLOAT_EQ(second->RacePerformanceModifier, 0.8f);
  EXPECT_FLOAT_EQ(second->ScrubProbModifier, 0.5f);
  EXPECT_FLOAT_EQ(second->ScrubSuccessModifier, 0.6f);
  // Text that does not read as a number leaves the default of 1.
  EXPECT_EQ(second->BStartProbModifier, 1.0f);
  EXPECT_EQ(Config()->GetDifficulty(-1), nullptr);
  EXPECT_EQ(Config()->GetDifficulty(2), nullptr);
  // Loading levels adds to those already held, so the same file read twice gives 2 + 2 = 4.
  // Loading riders, in contrast, replaces the list.
  Config()->LoadDifficulties("DATA\\AI_Difficulties.xml");
  EXPECT_EQ(Config()->GetDifficultyCount(), 4);
}

// A number that reads back but is not finite: the race's layers name the first layer that left one in
// the set (the next race starts afresh); the start's files refuse the rider skills or the levels.
TEST_F(AIConfigTest, ALayerOrStartFileGivingANumberThatIsNotFiniteIsRefusedNamingTheValue) {
  struct Case {
    const char* what;
    const char* file;
    const char* body;
    const char* refusedFile;  // of the race's layers, "" when none
    const char* refusal;
  };
  const Case cases[] = {
      {"a start delay of the base layer", "DATA/AIParams.xml", "<P><StartingMaxDelay>nan</StartingMaxDelay></P>",
       "DATA\\AIParams.xml", "\"StartingMaxDelay\" is not a finite number"},
      {"a rubberband entry of the class layer", "DATA/AIParams_MX1.xml",
       "<P><Rubberband><MinGap>1</MinGap></Rubberband><Rubberband><MaxGap>-inf</MaxGap></Rubberband></P>",
       "DATA\\AIParams_MX1.xml", "\"Rubberband[1]/MaxGap\" is not a finite number"},
      {"the track record of the track layer", "Tracks/T1/AIParams.xml",
       "<P><TrackAIConfig><TireGripBoostWet>inf</TireGripBoostWet></TrackAIConfig></P>", "Tracks\\T1\\AIParams.xml",
       "\"TrackAIConfig/TireGripBoostWet\" is not a finite number"},
      {"huge but finite", "DATA/AIParams_MX1.xml", "<P><StartingMaxDelay>1e30</StartingMaxDelay></P>", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sound layers are written again on each turn, which wipes out the file the previous case
    // spoiled. The case's own file has to be written last, or these lines would overwrite it.
    File("DATA/AIParams.xml", kBase);
    File("DATA/AIParams_MX1.xml", "<P><MinSpeedBlocked>9</MinSpeedBlocked></P>");
    File("Tracks/T1/AIParams.xml", "<P/>");
    File(c.file, c.body);
    Config()->LoadRaceParams("Tracks\\T1\\", CObjectId("MX1"));
    EXPECT_STREQ(Config()->GetRefusedFile(), c.refusedFile);
    EXPECT_EQ(Config()->GetRefusal(), c.refusal);
  }
  // The next race's sound layers clear the refusal.
  File("DATA/AIParams_MX1.xml", "<P/>");
  Config()->LoadRaceParams("Tracks\\T1\\", CObjectId("MX1"));
  EXPECT_STREQ(Config()->GetRefusedFile(), "");

  // In the expected texts a repeated element carries a zero-based index: Driver[1] is the second
  // rider, and level 1 the second level. The sole Driver of the favourite-track case is named
  // without one.
  const struct StartCase {
    const char* what;
    const char* drivers;
    const char* levels;
    const char* refusal;  // "" when none
  } starts[] = {
      {"sound files", "<S><Driver><DriverId>A</DriverId><Braking>0.9</Braking></Driver></S>",
       "<L><Level><RacePerformanceModifier>0.9</RacePerformanceModifier></Level></L>", ""},
      {"a rider's skill", "<S><Driver><DriverId>A</DriverId></Driver><Driver><DriverId>B</DriverId><Braking>nan</Braking></Driver></S>",
       "<L/>", "\"DATA\\AI_Drivers.xml\" \"Driver[1]/Braking\" is not a finite number"},
      {"a favourite track's performance",
       "<S><Driver><DriverId>A</DriverId><FavouriteTracks><TrackId>T</TrackId><RacePerformance>inf</RacePerformance>"
       "</FavouriteTracks></Driver></S>",
       "<L/>", "\"DATA\\AI_Drivers.xml\" \"Driver/FavouriteTracks/RacePerformance\" is not a finite number"},
      {"a level's modifier", "<S/>",
       "<L><Level/><Level><ScrubProbModifier>-inf</ScrubProbModifier></Level><Level/></L>",
       "\"DATA\\AI_Difficulties.xml\" level 1 \"ScrubProbModifier\" is not a finite number"},
  };
  for (const StartCase& c : starts) {
    SCOPED_TRACE(c.what);
    File("DATA/AI_Drivers.xml", c.drivers);
    File("DATA/AI_Difficulties.xml", c.levels);
    // Each case needs a new instance, because levels add up from load to load and would spoil the
    // count checked below.
    AIConfig::DestroyInstance();
    Config()->LoadDriversAndDifficulties();
    EXPECT_EQ(Config()->GetStartRefusal(), c.refusal);
    // Refused skills are not kept; the levels stop before the refused one.
    const bool refused = c.refusal[0] != '\0';
    // The expected text decides which of the checks below apply, so a new case must keep the file
    // name or the level number in its refusal.
    if (std::string(c.refusal).find("AI_Drivers") != std::string::npos) {
      EXPECT_EQ(Config()->GetDriverSkillList(), nullptr);
    }
    if (std::string(c.refusal).find("level 1") != std::string::npos) {
      // Level 0 was sound and is kept, level 1 is refused, and the sound level after it is not
      // added, which leaves one.
      EXPECT_EQ(Config()->GetDifficultyCount(), 1);
    }
    if (!refused) {
      EXPECT_NE(Config()->GetDriverSkillList(), nullptr);
    }
  }
}

}  // namespace
