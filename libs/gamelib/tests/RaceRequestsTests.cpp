// The race's resource requests: the track and its event sounds always, one bike-and-rider pair and
// one rider with textures per participant, the bike's occlusion components, the weather's tyres and
// the night switch.
#include <gtest/gtest.h>

#include <string>

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using ResourceManagement::ResourceParam;

std::string Attr(const ResourceParam& param, const char* key) { return param.GetAttribute(CObjectId(key)).c_str(); }

// Owned by the race settings once listed.
CVehicleCfg* MakeParticipant(KIV::uint64 key) {
  auto* participant = MemNew<CVehicleCfg>();
  participant->ParticipantHash = ParticipantId(key);
  return participant;
}

class RaceRequestsTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/List.xml", R"(<Resources MaxFilesNumber="8">
  <Resource Type="Track" Params="TrackName"/>
  <Resource Type="BikeAndRider" Params="ParticipantId"/>
</Resources>)"));
    ASSERT_TRUE(manager.Init("Data/List.xml", &engine));
  }
  Ze_LoadingStep::RaceRequests Build(int eventType) {
    Ze_LoadingStep::RaceRequests out;
    Ze_LoadingStep::BuildRaceRequests(settings, eventType, manager, out);
    return out;
  }
  KIV::CEngine engine;
  CAbsRaceSettings settings;
  ResourceManagement::GraphicResourceManagerBase manager;
};

TEST_F(RaceRequestsTest, ARaceWithoutParticipantsStillAsksForTheTrackAndItsSounds) {
  const Ze_LoadingStep::RaceRequests out = Build(0);
  ASSERT_EQ(out.requests.size(), 2u);
  EXPECT_EQ(out.requests[0].typeId, CObjectId("Track"));
  EXPECT_EQ(Attr(out.requests[0].param, "Weather"), "sun");
  EXPECT_NE(dynamic_cast<const ResourceManagement::TrackConfigParam*>(out.requests[0].param.GetCustom()), nullptr);
  EXPECT_EQ(out.requests[1].typeId, CObjectId("EventSounds"));
  EXPECT_TRUE(out.participants.empty());
}

TEST_F(RaceRequestsTest, OnlyEventTypeFourIsAChallenge) {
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

TEST_F(RaceRequestsTest, EachParticipantGetsAPairAndARiderWithTexturesAndTheFirstIdOfAKeyStays) {
  settings.Partecipant.PushBack(MakeParticipant(0xA1));
  settings.Partecipant.PushBack(MakeParticipant(0xB2));
  settings.Partecipant.PushBack(MakeParticipant(0xA1));  // listed twice
  const Ze_LoadingStep::RaceRequests out = Build(0);
  ASSERT_EQ(out.requests.size(), 2u + 3u * 2u);
  const ResourceManagement::ResourceRequest& pair = out.requests[2];
  EXPECT_EQ(pair.typeId, CObjectId("BikeAndRider"));
  EXPECT_EQ(Attr(pair.param, "ParticipantId"), "A1");
  ASSERT_EQ(pair.param.GetComponentCount(), 2);
  EXPECT_EQ(pair.param.GetComponentAt(0).typeId, CObjectId("Bike"));
  EXPECT_EQ(pair.param.GetComponentAt(1).typeId, CObjectId("Rider"));
  EXPECT_NE(dynamic_cast<const ResourceManagement::VehicleConfigParam*>(pair.param.GetCustom()), nullptr);
  EXPECT_EQ(out.requests[3].typeId, CObjectId("RiderWithTextures"));
  ASSERT_EQ(out.requests[3].param.GetComponentCount(), 1);
  EXPECT_EQ(out.requests[3].param.GetComponentAt(0).typeId, CObjectId("Rider"));
  // Unknown riders and bikes fall back to the default look.
  const ResourceParam& bike = *pair.param.GetComponentAt(0).param;
  EXPECT_EQ(Attr(bike, "BikeModel"), "000");
  EXPECT_EQ(Attr(bike, "CategoryId"), "MX1");
  EXPECT_EQ(Attr(out.requests[3].param, "SuitTextureId"), "000");

  ASSERT_EQ(out.participants.size(), 2u);
  ResourceParam firstPair = out.requests[2].param;
  ResourceParam secondPair = out.requests[4].param;
  const CObjectId firstId = manager.MakeResourceId(CObjectId("BikeAndRider"), &firstPair, 0);
  EXPECT_NE(firstId, CObjectId());
  EXPECT_EQ(out.participants.at(0xA1), firstId);
  EXPECT_EQ(out.participants.at(0xB2), manager.MakeResourceId(CObjectId("BikeAndRider"), &secondPair, 0));
  EXPECT_NE(out.participants.at(0xA1), out.participants.at(0xB2));
}

TEST(RaceBikeParam, EveryBikeHasTwoOcclusionComponentsTheSecondWithTheChassis) {
  CVehicleCfg participant;
  participant.ParticipantHash = ParticipantId(static_cast<KIV::uint64>(0x1F));
  CTrackGfxKiv day;
  CTrackGfxKiv night;
  night.m_bNight = true;
  for (const CTrackGfxKiv* track : {&day, &night}) {
    ResourceParam bike;
    Ze_LoadingStep::BuildBikeParam(participant, track, CObjectId(), bike);
    ASSERT_EQ(bike.GetComponentCount(), 2);
    const ResourceParam& first = *bike.GetComponentAt(0).param;
    const ResourceParam& second = *bike.GetComponentAt(1).param;
    EXPECT_EQ(bike.GetComponentAt(0).typeId, CObjectId("BikeOcclusion"));
    EXPECT_EQ(bike.GetComponentAt(1).typeId, CObjectId("BikeOcclusion"));
    EXPECT_EQ(Attr(first, "ParticipantId"), "1F");
    EXPECT_FALSE(first.HasAttribute(CObjectId("Chassis")));
    EXPECT_EQ(Attr(second, "Chassis"), "Chassis");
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
    Ze_LoadingStep::BuildBikeParam(participant, nullptr, c.weather[0] != '\0' ? CObjectId(c.weather) : CObjectId(),
                                   bike);
    EXPECT_EQ(Attr(bike, "TyreCondition"), c.wet ? "rain" : "sun") << c.weather;
    EXPECT_EQ(bike.HasAttribute(CObjectId("Wet")), c.wet) << c.weather;
  }
}

TEST(RaceRiderParam, OnlyALocalPlayersCustomRiderCarriesItsDesign) {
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
    participant.m_CustomRider.m_RidingStyleValue = 9;
    ResourceParam rider;
    Ze_LoadingStep::BuildRiderParam(participant, rider);
    const auto* pilot = dynamic_cast<const ResourceManagement::PilotConfigParam*>(rider.GetCustom());
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->m_iDesign, c.design) << int(c.flags) << c.custom;
    EXPECT_EQ(pilot->m_Record.m_bCustomRider, c.custom);
  }
}

}  // namespace
