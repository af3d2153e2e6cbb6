// The race's resource requests: the track and its event sounds always, one bike-and-rider pair and
// one rider with textures per participant, the bike's occlusion components, the weather's tyres and
// the night switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using ResourceManagement::ResourceParam;

// Copies the attribute's text into a std::string, so the comparisons below go by content and not
// by pointer.
std::string Attr(const ResourceParam& param, const char* key) { return param.GetAttribute(CObjectId(key)).c_str(); }

// Owned by the race settings once listed.
CVehicleCfg* MakeParticipant(KIV::uint64 key) {
  auto* participant = MemNew<CVehicleCfg>();
  // The key is what the results are checked against later: 0xA1 appears as "A1" in the
  // ParticipantId attribute, upper-case hexadecimal without a prefix, and as the number 0xA1 in
  // the participants map.
  participant->ParticipantHash = ParticipantId(key);
  return participant;
}

// Each test gets its own settings, as constructed and without participants, and a manager set up
// from a small resource list. Tests change the settings first and call Build afterwards.
class RaceRequestsTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    // BikeAndRider is listed with ParticipantId as its parameter, so the ids of two pairs differ
    // when their participants do. The test of the participants map depends on this entry.
    ASSERT_TRUE(MakeImage("Data/List.xml", R"(<Resources MaxFilesNumber="8">
  <Resource Type="Track" Params="TrackName"/>
  <Resource Type="BikeAndRider" Params="ParticipantId"/>
</Resources>)"));
    // A fatal failure in SetUp keeps the test body from running, so no test works with a manager
    // that failed to initialise.
    ASSERT_TRUE(manager.Init("Data/List.xml", &engine));
  }
  // Starts from an empty result on each call, so nothing carries over when a test builds several
  // times from the same settings.
  Ze_LoadingStep::RaceRequests Build(int eventType) {
    Ze_LoadingStep::RaceRequests out;
    Ze_LoadingStep::BuildRaceRequests(settings, eventType, manager, out);
    return out;
  }
  // Declared before the manager, which is given its address in SetUp: members are destroyed in
  // reverse order, so the engine outlives the manager.
  KIV::CEngine engine;
  CAbsRaceSettings settings;
  ResourceManagement::GraphicResourceManagerBase manager;
};

TEST_F(RaceRequestsTest, ARaceWithoutParticipantsStillAsksForTheTrackAndItsSounds) {
  const Ze_LoadingStep::RaceRequests out = Build(0);
  // Fatal on purpose: the lines below index the list, which a shorter result would not allow.
  ASSERT_EQ(out.requests.size(), 2u);
  EXPECT_EQ(out.requests[0].typeId, CObjectId("Track"));
  // The settings still have their default weather, "Clear", and the track's request words it as
  // "sun".
  EXPECT_EQ(Attr(out.requests[0].param, "Weather"), "sun");
  // The cast gives null both for no custom parameter and for one of another type, so this one
  // check covers presence and type.
  EXPECT_NE(dynamic_cast<const ResourceManagement::TrackConfigParam*>(out.requests[0].param.GetCustom()), nullptr);
  EXPECT_EQ(out.requests[1].typeId, CObjectId("EventSounds"));
  EXPECT_TRUE(out.participants.empty());
}

TEST_F(RaceRequestsTest, OnlyEventTypeFourIsAChallenge) {
  // 3 and 5 are the direct neighbours of 4, and -1 stands for the negative values, so a range test
  // in place of an exact comparison would fail here. The expected text is compared letter by
  // letter and has to stay spelled as the builder writes it.
  const struct {
    int type;
    const char* expected;
  } cases[] = {{4, "Challange"}, {0, "OtherRace"}, {3, "OtherRace"}, {5, "OtherRace"}, {-1, "OtherRace"}};
  for (const auto& c : cases) {
    const Ze_LoadingStep::RaceRequests out = Build(c.type);
    ASSERT_EQ(out.requests.size(), 2u);
    EXPECT_EQ(Attr(out.requests[1].param, "EventTypeId"), c.expected) << c.type;
  }
}

TEST_F(RaceRequestsTest, EachParticipantGetsAPairARiderAndABikeWithTexturesAndTheFirstIdOfAKeyStays) {
  settings.Partecipant.PushBack(MakeParticipant(0xA1));
  settings.Partecipant.PushBack(MakeParticipant(0xB2));
  settings.Partecipant.PushBack(MakeParticipant(0xA1));  // listed twice
  const Ze_LoadingStep::RaceRequests out = Build(0);
  // Two fixed requests and three for each of the three entries make 11. The repeated 0xA1 gets its
  // own three as well: the list of requests keeps duplicates, while the participants map further
  // down does not.
  ASSERT_EQ(out.requests.size(), 2u + 3u * 3u);
  // The requests of entry i start at 2 + 3 * i, in the order pair, rider with textures, bike with
  // textures. The first entry therefore has 2, 3 and 4, and the second one's pair is at 5.
  const ResourceManagement::ResourceRequest& pair = out.requests[2];
  EXPECT_EQ(pair.typeId, CObjectId("BikeAndRider"));
  EXPECT_EQ(Attr(pair.param, "ParticipantId"), "A1");
  ASSERT_EQ(pair.param.GetComponentCount(), 3);
  EXPECT_EQ(pair.param.GetComponentAt(0).typeId, CObjectId("Bike"));
  EXPECT_EQ(pair.param.GetComponentAt(1).typeId, CObjectId("Rider"));
  // The rider's hands are built over the pair's own bike.
  EXPECT_EQ(pair.param.GetComponentAt(2).typeId, CObjectId("BikeCockpit"));
  const ResourceParam& cockpit = *pair.param.GetComponentAt(2).param;
  // The bike's own request with that bike added.
  const ResourceParam& ownParam = *pair.param.GetComponentAt(0).param;
  // One component more than the bike's own request. The extra one is the last, so a component
  // added to the bike shifts its position, and the index is worked out from the count.
  ASSERT_EQ(cockpit.GetComponentCount(), ownParam.GetComponentCount() + 1);
  const int last = cockpit.GetComponentCount() - 1;
  EXPECT_EQ(cockpit.GetComponentAt(last).typeId, CObjectId("Bike"));
  EXPECT_EQ(Attr(cockpit, "BikeModel"), Attr(ownParam, "BikeModel"));
  // MakeResourceId is handed a pointer to a modifiable parameter while the result is const, so the
  // ids are made from local copies.
  ResourceParam cockpitBike = *cockpit.GetComponentAt(last).param;
  ResourceParam ownBike = *pair.param.GetComponentAt(0).param;
  EXPECT_EQ(manager.MakeResourceId(CObjectId("Bike"), &cockpitBike, 0), manager.MakeResourceId(CObjectId("Bike"), &ownBike, 0));
  EXPECT_NE(dynamic_cast<const ResourceManagement::VehicleConfigParam*>(pair.param.GetCustom()), nullptr);
  EXPECT_EQ(out.requests[3].typeId, CObjectId("RiderWithTextures"));
  ASSERT_EQ(out.requests[3].param.GetComponentCount(), 1);
  EXPECT_EQ(out.requests[3].param.GetComponentAt(0).typeId, CObjectId("Rider"));
  // The bike's texture set names its rider and holds the pair's bike, the only sub-resource.
  const ResourceManagement::ResourceRequest& bikeTextures = out.requests[4];
  EXPECT_EQ(bikeTextures.typeId, CObjectId("BikeWithTextures"));
  EXPECT_EQ(Attr(bikeTextures.param, "ParticipantId"), "A1");
  ASSERT_EQ(bikeTextures.param.GetComponentCount(), 1);
  EXPECT_EQ(bikeTextures.param.GetComponentAt(0).typeId, CObjectId("Bike"));
  ResourceParam pairBike = *pair.param.GetComponentAt(0).param;
  ResourceParam setBike = *bikeTextures.param.GetComponentAt(0).param;
  EXPECT_EQ(manager.MakeResourceId(CObjectId("Bike"), &setBike, 0), manager.MakeResourceId(CObjectId("Bike"), &pairBike, 0))
      << "the same bike as the pair's";
  // Unknown riders and bikes fall back to the default look.
  const ResourceParam& bike = *pair.param.GetComponentAt(0).param;
  EXPECT_EQ(Attr(bike, "BikeModel"), "000");
  EXPECT_EQ(Attr(bike, "CategoryId"), "MX1");
  EXPECT_EQ(Attr(out.requests[3].param, "SuitTextureId"), "000");

  // Three entries but two different keys, so the map holds two.
  ASSERT_EQ(out.participants.size(), 2u);
  ResourceParam firstPair = out.requests[2].param;
  ResourceParam secondPair = out.requests[5].param;
  const CObjectId firstId = manager.MakeResourceId(CObjectId("BikeAndRider"), &firstPair, 0);
  // Rules out that the comparison below passes merely because both ids are empty.
  EXPECT_NE(firstId, CObjectId());
  EXPECT_EQ(out.participants.at(0xA1), firstId);
  // Request 5 is the pair of the second entry, by the same 2 + 3 * i.
  EXPECT_EQ(out.participants.at(0xB2), manager.MakeResourceId(CObjectId("BikeAndRider"), &secondPair, 0));
  EXPECT_NE(out.participants.at(0xA1), out.participants.at(0xB2));
}

TEST(RaceBikeParam, EveryBikeHasTwoOcclusionComponentsTheSecondWithTheChassis) {
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId(static_cast<KIV::uint64>(0x1F));
  CTrackGfxKiv day;
  CTrackGfxKiv night;
  night.m_bNight = true;
  // Day and night run through the same checks, so the number of components and their order are
  // shown not to depend on the night switch.
  for (const CTrackGfxKiv* track : {&day, &night}) {
    ResourceParam bike;
    Ze_LoadingStep::BuildBikeParam(participant, track, CObjectId(), bike);
    ASSERT_EQ(bike.GetComponentCount(), 2);
    const ResourceParam& first = *bike.GetComponentAt(0).param;
    const ResourceParam& second = *bike.GetComponentAt(1).param;
    EXPECT_EQ(bike.GetComponentAt(0).typeId, CObjectId("BikeOcclusion"));
    EXPECT_EQ(bike.GetComponentAt(1).typeId, CObjectId("BikeOcclusion"));
    EXPECT_EQ(Attr(first, "ParticipantId"), "1F");
    // Asks for the attribute's presence, not its value: the first component must not carry it at
    // all, and this is what tells the two components apart.
    EXPECT_FALSE(first.HasAttribute(CObjectId("Chassis")));
    EXPECT_EQ(Attr(second, "Chassis"), "Chassis");
    // By day the attribute reads as empty text in both components, by night as "Night".
    const std::string expected = track->m_bNight ? "Night" : "";
    EXPECT_EQ(Attr(first, "Night"), expected);
    EXPECT_EQ(Attr(second, "Night"), expected);
  }
}

TEST(RaceBikeParam, RainLightRainAndWetRideOnRainTyres) {
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId(static_cast<KIV::uint64>(7));
  const struct {
    const char* weather;
    bool wet;
  } cases[] = {{"Rain", true}, {"LightRain", true}, {"Wet", true}, {"Sunny", false}, {"", false}};
  for (const auto& c : cases) {
    ResourceParam bike;
    // The builder is called without a track here, so the tyres follow from the weather argument
    // alone. The row with the empty name passes a default-made id, meaning no weather, and ends on
    // the dry tyres.
    Ze_LoadingStep::BuildBikeParam(participant, nullptr, c.weather[0] != '\0' ? CObjectId(c.weather) : CObjectId(),
                                   bike);
    // Two attributes have to agree: TyreCondition is written in both cases, as "rain" or "sun",
    // whereas "Wet" is present just on rain tyres.
    EXPECT_EQ(Attr(bike, "TyreCondition"), c.wet ? "rain" : "sun") << c.weather;
    EXPECT_EQ(bike.HasAttribute(CObjectId("Wet")), c.wet) << c.weather;
  }
}

TEST(RaceRiderParam, OnlyALocalPlayersCustomRiderCarriesItsDesign) {
  // The first row meets all the conditions. Each of the others breaks one: a remote human, an AI
  // rider, and a local human whose rider is not custom.
  const struct {
    bool custom;
    KIV::uint8 flags;
    KIV::int32 design;
  } cases[] = {{true, CVehicleCfg::kFlagHuman, 9},
               {true, CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote, 0},
               {true, CVehicleCfg::kFlagAI, 0},
               {false, CVehicleCfg::kFlagHuman, 0}};
  for (const auto& c : cases) {
    CVehicleCfg participant;
    participant.ParticipantHash = ParticipantId(static_cast<KIV::uint64>(3));
    participant.Flags = c.flags;
    participant.m_CustomRider.m_bCustom = c.custom;
    // The same in all rows, so a design of 0 shows that the value was held back and not that there
    // was none to copy.
    participant.m_CustomRider.m_RidingStyleValue = 9;
    ResourceParam rider;
    Ze_LoadingStep::BuildRiderParam(participant, rider);
    const auto* pilot = dynamic_cast<const ResourceManagement::PilotConfigParam*>(rider.GetCustom());
    ASSERT_NE(pilot, nullptr);
    // The flags are an 8-bit type, which a stream would print as a character, hence the conversion
    // to int.
    EXPECT_EQ(pilot->m_iDesign, c.design) << int(c.flags) << c.custom;
    // Follows the custom setting alone: the remote and the AI row have it set although their
    // design is 0.
    EXPECT_EQ(pilot->m_Record.m_bCustomRider, c.custom);
  }
}

// A player-made rider's attributes come from its configuration and its team's graphic entry.
TEST_F(RaceRequestsTest, ACustomRiderIsDescribedByItsTeamEntryAndNoEntryDescribesNothing) {
  ASSERT_TRUE(MakeImage("Data/Teams.xml", R"(<GfxKivTeams><Entities>
      <Team key="GFX_TEAM_ORSK" id="Orsk"><Category>MX2</Category></Team></Entities></GfxKivTeams>)"));
  ZE_GfxKivTeamXml& teams = *ZE_GfxKivTeamXml::GetInstance();
  ASSERT_TRUE(teams.Load("Data/Teams.xml"));
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId(static_cast<KIV::uint64>(0x2A));
  // The team is looked up by the entry's key. The TeamId attribute expected below is the entry's
  // id, "Orsk", and the category comes from the same entry.
  participant.GfxTeam = CObjectId("GFX_TEAM_ORSK");
  CVehicleCfg::CustomRiderDetails& custom = participant.m_CustomRider;
  custom.m_bCustom = true;
  custom.m_RaceNumber = 77;
  // Each channel becomes two hexadecimal digits, red first: FF, 80 and 0A give "FF800A". The blue
  // value is below 0x10 so that a lost leading zero would show.
  custom.m_Red = 0xFF;
  custom.m_Green = 0x80;
  custom.m_Blue = 0x0A;
  custom.m_Font = CObjectId("CustomFont002");
  const char16_t nick[] = u"Kai\u00E9\u4E2D";
  // std::end lies behind the terminating zero of the literal, so six units are copied and the name
  // is ended properly.
  std::copy(std::begin(nick), std::end(nick), custom.m_NickName);

  ResourceParam param;
  ASSERT_TRUE(Ze_LoadingStep::BuildCustomRiderParam(participant, &param, true));
  // U+00E9 fits into one byte and becomes E9, while U+4E2D is above FF and turns into '?'.
  EXPECT_EQ(Attr(param, "Nickname"), "Kai\xE9?") << "Latin-1, the rest as '?'";
  EXPECT_EQ(Attr(param, "Number"), "77");
  EXPECT_EQ(Attr(param, "TeamCategoryId"), "MX2");
  EXPECT_EQ(Attr(param, "TeamId"), "Orsk");
  EXPECT_EQ(Attr(param, "Color"), "FF800A");
  // The single font id yields two font names, one for the Font attribute and another for
  // NumberFont.
  EXPECT_EQ(Attr(param, "Font"), "Octin_College_Free26");
  EXPECT_EQ(Attr(param, "NumberFont"), "Octin_College_Free350");
  const auto* record = dynamic_cast<const ResourceManagement::VehicleConfigParam*>(param.GetCustom());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Record.m_iNumber, 77);

  // The rider with textures carries the same attributes, without the custom parameter's record.
  ResourceParam textures;
  Ze_LoadingStep::BuildRiderTexturesParam(participant, textures);
  EXPECT_EQ(Attr(textures, "TeamId"), "Orsk");
  EXPECT_EQ(Attr(textures, "Color"), "FF800A");
  EXPECT_NE(dynamic_cast<const ResourceManagement::PilotConfigParam*>(textures.GetCustom()), nullptr);

  // No target, an official rider, or a team the list lacks: nothing.
  EXPECT_FALSE(Ze_LoadingStep::BuildCustomRiderParam(participant, nullptr, true));
  // Each pass fails for one reason only: first an official rider whose team is in the list, then a
  // custom rider whose team is not.
  for (const bool official : {true, false}) {
    ResourceParam none;
    // "custom" refers into the participant, so this changes the record that is passed to the
    // builder.
    custom.m_bCustom = !official;
    participant.GfxTeam = official ? CObjectId("GFX_TEAM_ORSK") : CObjectId("GFX_TEAM_NONE");
    EXPECT_FALSE(Ze_LoadingStep::BuildCustomRiderParam(participant, &none, true)) << official;
    // Returning false is not enough: the target must be left without attributes and without a
    // custom parameter.
    EXPECT_FALSE(none.HasAttribute(CObjectId("TeamId"))) << official;
    EXPECT_EQ(none.GetCustom(), nullptr) << official;
  }
  // The team list is a shared instance that outlives the test, so it is emptied for whatever runs
  // after it in the same process.
  teams.Clear();
}

}  // namespace
