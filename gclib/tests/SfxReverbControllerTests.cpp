// Track reverb zones: the followed vehicle's zone along the track picks the mixer line's reverb.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gclib/vehiclebehaviours/SfxReverbController.h"
#include "kiv/audio/AudioDevice.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// A controller whose vehicle stands where the test puts it.
class PlacedReverbController : public SfxReverbController {
 public:
  float position = 0.0f;

 protected:
  // The argument is left unread, which is what lets the fixture pass a pointer that is not a real
  // play component.
  float TrackPositionOf(const CZL_PlayComponent&) const override { return position; }
};

// The two presets differ in all three values, so checking any one of them tells which preset is on
// the line.
constexpr const char* kPresets =
    "<ReverbConfig>"
    "<ReverbPreset><Id>Stadium</Id><RoomGain>-6</RoomGain><DecayTime>2.5</DecayTime><WetDryMix>40</WetDryMix></ReverbPreset>"
    "<ReverbPreset><Id>Forest</Id><RoomGain>-14</RoomGain><DecayTime>0.8</DecayTime><WetDryMix>20</WetDryMix></ReverbPreset>"
    "</ReverbConfig>";

class SfxReverbControllerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("Media/Audio/rodezoRiziroRurire.qdl", kPresets);
    controller.SetReverbLine(&line);
  }
  // Zones at 0, 500 and 900: the stadium, the forest, the stadium again.
  void LoadThreeZones() {
    Write("reverb.xml",
          "<SfxReverb><Reverb type=\"Stadium\" distance=\"0\"/><Reverb type=\"Forest\" distance=\"500\"/>"
          "<Reverb type=\"Stadium\" distance=\"900\"/></SfxReverb>");
    // A failed ASSERT in this helper leaves only the helper, not the calling test, which would go
    // on without zones.
    ASSERT_EQ(controller.Load("reverb.xml"), 1);
    // Setting the vehicle goes to the first zone and applies its preset without waiting for an
    // update.
    controller.SetVehicle(kVehicle);
  }
  // Answers null when the line has no reverb effect, which the tests take to mean a dry line.
  const KIV::CDSPReverb* Reverb() const { return dynamic_cast<const KIV::CDSPReverb*>(line.FindEffect("Reverb")); }

  // Any non-null play component: the controller asks the test for its position.
  const CZL_PlayComponent* const kVehicle = reinterpret_cast<const CZL_PlayComponent*>(this);
  // Declared before the controller, so it is destroyed after it and the controller's pointer to
  // the line holds for its whole life.
  KIV::IDSPLine line;
  PlacedReverbController controller;
};

TEST_F(SfxReverbControllerTest, AVehicleEnteringTheNextZoneTakesItsPresetOnce) {
  LoadThreeZones();
  ASSERT_NE(Reverb(), nullptr) << "the first zone's preset at once";
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fDecayTime, 2.5f);
  controller.position = 450.0f;  // 550 with the offset: past the forest's start
  EXPECT_EQ(controller.Update(), 1);
  ASSERT_NE(Reverb(), nullptr);
  EXPECT_TRUE(Reverb()->m_bEnabled);
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fRoomGain, -14.0f);
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fWetDryMix, 20.0f);
  // The preset's room gain is -14, so if the next update applied the zone again, this 3 would be
  // overwritten.
  const_cast<KIV::CDSPReverb*>(Reverb())->m_params.m_fRoomGain = 3.0f;  // marks the applied record
  EXPECT_EQ(controller.Update(), 1);
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fRoomGain, 3.0f) << "the same zone applies nothing again";
}

TEST_F(SfxReverbControllerTest, AJumpAlongTheTrackMovesOneZoneAnUpdateBothWays) {
  LoadThreeZones();
  // Position 2000 lies past the last zone at 900, yet each update moves one zone: 0 to 1, then 1
  // to 2, where the third call stays because no zone follows.
  controller.position = 2000.0f;
  EXPECT_EQ(controller.Update(), 1);
  EXPECT_EQ(controller.Update(), 2);
  EXPECT_EQ(controller.Update(), 2);
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fDecayTime, 2.5f);
  // With the offset this is 100, before the forest's 500, so the way back also takes two updates:
  // 2 to 1, then 1 to 0.
  controller.position = 0.0f;
  EXPECT_EQ(controller.Update(), 1);
  EXPECT_EQ(controller.Update(), 0);
  controller.SetVehicle(kVehicle);  // a teleport starts from the first zone again
  EXPECT_EQ(controller.GetCurrentPoint(), 0);
}

TEST_F(SfxReverbControllerTest, AZoneOfAnUnknownPresetIsDry) {
  Write("reverb.xml", "<SfxReverb><reverb type=\"Stadium\" distance=\"0\"/><REVERB type=\"Cave\" distance=\"200\"/></SfxReverb>");
  ASSERT_EQ(controller.Load("reverb.xml"), 1);
  ASSERT_EQ(controller.GetPoints().size(), 2u) << "the zone tag in any case";
  controller.SetVehicle(kVehicle);
  ASSERT_NE(Reverb(), nullptr);
  // 150 plus the offset of 100 is 250, past the start of the unknown zone at 200. Position 0 below
  // gives 100, which is before it again.
  controller.position = 150.0f;
  EXPECT_EQ(controller.Update(), 1);
  EXPECT_EQ(Reverb(), nullptr) << "the effect leaves the line";
  controller.position = 0.0f;
  EXPECT_EQ(controller.Update(), 0);
  ASSERT_NE(Reverb(), nullptr) << "and comes back with a known preset";
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fRoomGain, -6.0f);
}

// A track without zones, or whose file is missing or broken, leaves the line as the mixer set it.
TEST_F(SfxReverbControllerTest, ATrackWithoutUsableZonesStaysSilent) {
  // A well-formed file whose children have another tag loads with result 1 but yields no zones, so
  // a result of 1 alone does not mean the controller is loaded.
  Write("empty.xml", "<SfxReverb><Zone type=\"Stadium\" distance=\"0\"/></SfxReverb>");
  Write("broken.xml", "<SfxReverb><Reverb type=\"Stadium\" distance=");
  struct Case {
    const char* path;
    int result;
  };
  for (const Case& c : {Case{nullptr, 0}, Case{"", 1}, Case{"missing.xml", 0}, Case{"empty.xml", 1}, Case{"broken.xml", 0}}) {
    // A new controller for each row keeps one row's state out of the next, though all of them
    // share the fixture's line.
    PlacedReverbController silent;
    silent.SetReverbLine(&line);
    EXPECT_EQ(silent.Load(c.path), c.result) << (c.path != nullptr ? c.path : "null");
    EXPECT_FALSE(silent.IsLoaded());
    silent.SetVehicle(kVehicle);
    silent.position = 5000.0f;
    EXPECT_EQ(silent.Update(), 0);
    EXPECT_EQ(Reverb(), nullptr);
  }
}

TEST_F(SfxReverbControllerTest, TheFileIsReadThroughItsFirstHundredAndOneChildren) {
  std::string zones = "<SfxReverb>";
  // Zone i starts at i * 10. Reading stops after children 0 to 100, so the last zone kept starts
  // at 1000 and the 19 after it are dropped.
  for (int i = 0; i < 120; ++i) zones += "<Reverb type=\"Forest\" distance=\"" + std::to_string(i * 10) + "\"/>";
  Write("long.xml", zones + "</SfxReverb>");
  ASSERT_EQ(controller.Load("long.xml"), 1);
  ASSERT_EQ(controller.GetPoints().size(), 101u) << "past the 100 reserved";
  EXPECT_FLOAT_EQ(controller.GetPoints().back().distance, 1000.0f);
  EXPECT_EQ(controller.GetPoints().front().preset, CObjectId("Forest").ToUInt64());
}

TEST_F(SfxReverbControllerTest, WithoutThePresetsFileThePresetsStay) {
  LoadThreeZones();
  ASSERT_EQ(controller.GetPresets().size(), 2u);
  // With the file gone, the second Load replaces the zones but has no presets to read. The
  // forest's gain of -14 at the end shows that the earlier presets are still in use.
  std::remove("Media/Audio/rodezoRiziroRurire.qdl");
  Write("reverb.xml", "<SfxReverb><Reverb type=\"Forest\" distance=\"0\"/></SfxReverb>");
  ASSERT_EQ(controller.Load("reverb.xml"), 1);
  EXPECT_EQ(controller.GetPresets().size(), 2u);
  controller.SetVehicle(kVehicle);
  ASSERT_NE(Reverb(), nullptr);
  EXPECT_FLOAT_EQ(Reverb()->m_params.m_fRoomGain, -14.0f);
}

}  // namespace
