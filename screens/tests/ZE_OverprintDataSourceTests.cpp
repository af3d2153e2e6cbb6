// The game's overprint data source: published in the registry for its life, its near riders read by
// page queries (the indicator's distance), and its two wrapping phases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "screens/race/ZE_OverprintDataSource.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/Query.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace ze_overprint_data_source_tests {

constexpr const char* kFirstDistance = "OverprintDataSource/NearVehicles[0]/DistFromHuman";

// Three riders on a line along +z in standings order (0 leads); the camera and the player on rider 2,
// looking ahead; rider 1 `gap` metres ahead of him.
class ThreeRiders : public OverprintDataSource::IRaceContext {
 public:
  CZL_BaseVehicle* GetCameraVehicle() override { return &riders[2]; }
  bool GetCameraView(KIV::GVector3& eye, KIV::GVector3& target) override {
    eye = {0.0f, 2.0f, -5.0f};
    target = {0.0f, 1.0f, 5.0f};
    return true;
  }
  unsigned GetCameraFlags() override { return 0; }
  bool IsReverseView() override { return false; }
  int GetRaceState() override { return state; }
  CZL_BaseVehicle* WalkVehicle(CZL_BaseVehicle* from, bool ahead, unsigned) override {
    const int index = static_cast<int>(from - riders) + (ahead ? -1 : 1);
    return index >= 0 && index < 3 ? &riders[index] : nullptr;
  }
  int GetVehicleCount() override { return 3; }
  CZL_BaseVehicle* GetVehicle(int index) override { return &riders[index]; }
  CZL_BaseVehicle* GetHumanVehicle() override { return &riders[2]; }
  bool GetVehicleFrame(CZL_BaseVehicle* vehicle, KIV::GVector3& position, KIV::GVector3& forward) override {
    const int index = static_cast<int>(vehicle - riders);
    position = {0.0f, 0.0f, index == 2 ? 0.0f : index == 1 ? gap : gap + 20.0f};
    forward = {0.0f, 0.0f, 1.0f};
    return true;
  }

  CZL_BaseVehicle riders[3];
  float gap = 12.0f;
  int state = OverprintDataSource::kRaceRunning;
};

TEST(ZE_OverprintDataSource, PublishedForItsLifeAndAnEarlierSourceLeavesALaterOnesEntry) {
  ASSERT_FALSE(KIV::MetadataRegistry::RemoveEntry(ZE_OverprintDataSource::kEntry)) << "left over by another test";
  ZE_OverprintDataSource* earlier = new ZE_OverprintDataSource;
  EXPECT_TRUE(earlier->IsPublished());
  {
    ZE_OverprintDataSource later;
    EXPECT_TRUE(later.IsPublished()) << "the later source takes the entry over";
    EXPECT_FALSE(earlier->IsPublished());
    delete earlier;
    EXPECT_TRUE(later.IsPublished()) << "the earlier source's end does not take the later one's entry away";
  }
  EXPECT_FALSE(KIV::MetadataRegistry::RemoveEntry(ZE_OverprintDataSource::kEntry)) << "gone with its source";
}

TEST(ZE_OverprintDataSource, ReflectedAsTheGameSourceWithItsGateSelectionRecord) {
  const KIV::Metadata::Class* cls = ZE_OverprintDataSource::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "ZE_OverprintDataSource");
  EXPECT_TRUE(cls->IsA(OverprintDataSource::GetMetadata()));
  for (const char* name : {"ExultationPageVisibility", "ExultationPreparation", "ExultationButtonVisibility",
                           "ScrubPageVisibility", "GateSelectionData", "NearVehicles", "ClassID"}) {
    EXPECT_NE(cls->GetProperty(name), nullptr) << name;
  }
  const KIV::Metadata::Class* gate = ZE_OverprintDataSource::GateSelectionData::GetMetadata();
  ASSERT_NE(gate, nullptr);
  EXPECT_STREQ(gate->GetName(), "GateSelectionData");
  for (const char* name : {"CurrentlySelecttedGate", "SelectableGateFactor", "UnselectableGateFactor"}) {
    EXPECT_NE(gate->GetProperty(name), nullptr) << name;
  }
  const ZE_OverprintDataSource source;
  EXPECT_FLOAT_EQ(source.ExultationPageVisibility, 1.0f);
  EXPECT_FLOAT_EQ(source.ScrubPageVisibility, 1.0f);
  EXPECT_FLOAT_EQ(source.ExultationPreparation, 0.0f);
  EXPECT_EQ(source.GateSelection.CurrentlySelecttedGate, 0);
}

TEST(ZE_OverprintDataSource, PhasesWrapByWholeUnitsAndExactlyOneStays) {
  struct Case {
    float phase, step, expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0.9f, 0.3f, 0.2f},  // past 1: one unit off
      {0.5f, 0.5f, 1.0f},  // exactly 1 is not wrapped to 0
      {0.0f, 2.0f, 1.0f},  // 2 comes down to 1, not to 0
      {0.25f, 3.5f, 0.75f},  // several units at once
      {0.4f, 0.0f, 0.4f},
      {0.4f, inf, 0.4f},  // a step that is not a number leaves the phase (no endless wrapping)
      {0.4f, std::numeric_limits<float>::quiet_NaN(), 0.4f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ZE_OverprintDataSource::AdvancePhase(c.phase, c.step), c.expected, 1e-5f) << c.phase << " + " << c.step;
  }

  ZE_OverprintDataSource source;  // no race: the base finds nothing, the phases still run
  source.ExultationPreparation = 0.9f;
  source.ExultationButtonVisibility = 0.9f;
  EXPECT_EQ(source.Update(0.3f), nullptr);
  EXPECT_NEAR(source.ExultationPreparation, 0.2f, 1e-5f);
  EXPECT_NEAR(source.ExultationButtonVisibility, 0.35f, 1e-5f) << "the button's phase runs at 1.5 times the time";
}

TEST(ZE_OverprintDataSource, TheIndicatorReadsThePlayersDistanceToTheFirstNearRider) {
  ThreeRiders race;
  ZE_OverprintDataSource source;
  source.SetRaceContext(&race);
  OverprintIndicatorBehaviour indicator;
  indicator.DistanceQuery.SetText(kFirstDistance);
  indicator.NearTolerance = 5.0f;
  indicator.PulseColor2 = KIV::GColor(255, 255, 255, 255);
  indicator.NearTexture = CObjectId("Near");
  indicator.FarTexture = CObjectId("Far");
  UI::BitmapWidget bitmap;
  indicator.Attach(&bitmap);

  // Before the race runs nothing is listed: the query finds no record and is tried again next frame.
  race.state = 2;
  source.Update(0.1f);
  UI::Query query;
  query.SetText(kFirstDistance);
  KIV::MetadataQueryResult result;
  EXPECT_FALSE(query.Execute(result, KIV::MetadataRegistry::GetInstance()) && !result.IsEmpty());
  indicator.Update(0.1f);
  EXPECT_EQ(bitmap.Bitmap, CObjectId()) << "nothing to show yet";

  race.state = OverprintDataSource::kRaceRunning;
  source.Update(0.1f);
  ASSERT_EQ(source.GetNearVehicles().Count(), 2);
  EXPECT_EQ(source.GetNearVehicles()[0].Vehicle, &race.riders[1]);
  indicator.Update(0.1f);
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Far")) << "rider 1 is 12 m ahead";

  // The kept value is the first record's: it follows the rider as he comes within reach.
  race.gap = 3.0f;
  source.Update(0.1f);
  EXPECT_FLOAT_EQ(source.GetNearVehicles()[0].DistFromHuman, 3.0f);
  indicator.Update(0.1f);
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Near"));
}

}  // namespace ze_overprint_data_source_tests
