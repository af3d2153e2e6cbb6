#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/CodriverDamagesController.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// A damage component read from a settings file with one part per group; the report list is what the
// co-driver component would take, newest first.
class CodriverDamagesTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    std::string parts;
    for (const char* group : {"Engine", "Cooling", "Brakes", "Steering", "Suspension", "Gearbox"}) {
      parts += std::string("<DamageablePart key=\"") + group + "\" area=\"" + group + "\" weigth=\"0.1\"/>";
    }
    ASSERT_TRUE(MakeImage("data/DamageComponentSettings.xml",
                          "<?xml version=\"1.0\"?>\n<DamageComponentSettings><DamageablePartList>" + parts +
                              "</DamageablePartList></DamageComponentSettings>"));
    m_damage.Init();
    ASSERT_NE(m_damage.FindPart(CObjectId("Gearbox")), nullptr);
  }
  void Set(const char* group, float value) { m_damage.SetPartDamage(CObjectId(group), value, false); }
  // "type/severity" of every waiting report, in the order they are taken.
  std::vector<std::string> Take(CodriverDamagesController& controller) {
    std::vector<std::string> taken;
    while (controller.HasNotification()) {
      const auto* note = static_cast<const CodriverDamagesNotification*>(controller.TakeNotification());
      taken.push_back(std::to_string(note->GetDamageKind()) + "/" + std::to_string(note->GetLevel()));
    }
    EXPECT_EQ(controller.TakeNotification(), nullptr);
    return taken;
  }

  DamageComponent m_damage;
};

using Reports = std::vector<std::string>;

TEST_F(CodriverDamagesTest, EachGroupReportsTheHighestThresholdItCrossesOnce) {
  CodriverDamagesController controller(&m_damage);
  Set("Engine", 0.4f);
  EXPECT_EQ(Take(controller), Reports{});
  Set("Engine", 0.95f);  // past both thresholds in one step: one severe report
  EXPECT_EQ(Take(controller), Reports{"1/2"});
  Set("Engine", 0.96f);
  EXPECT_EQ(Take(controller), Reports{});
  Set("Brakes", 0.6f);
  EXPECT_EQ(Take(controller), Reports{"3/1"});
  // Falling and rising again reports again.
  Set("Brakes", 0.1f);
  Set("Brakes", 0.5f);
  EXPECT_EQ(Take(controller), Reports{"3/1"});
}

TEST_F(CodriverDamagesTest, TheOverallReportComesWhenTheAverageRisesPastHalfAndTheNewestIsTakenFirst) {
  CodriverDamagesController controller(&m_damage);
  KIV::CGrowableArray<DamageComponent::PartDamage> all;
  for (const char* group : {"Engine", "Cooling", "Brakes", "Steering", "Suspension", "Gearbox"}) {
    all.PushBack({CObjectId(group), 0.55f});
  }
  m_damage.SetPartsDamage(all, false);
  EXPECT_EQ(Take(controller), (Reports{"7/2", "6/1", "5/1", "4/1", "3/1", "2/1", "1/1"}));
  Set("Engine", 0.6f);  // the average stays past half: no second overall report
  EXPECT_EQ(Take(controller), Reports{});
  for (auto& entry : all) entry.value = 0.0f;
  m_damage.SetPartsDamage(all, false);
  for (auto& entry : all) entry.value = 0.95f;
  m_damage.SetPartsDamage(all, false);
  // Seven reports wait (six severe, one overall); newest first.
  EXPECT_EQ(Take(controller), (Reports{"7/2", "6/2", "5/2", "4/2", "3/2", "2/2", "1/2"}));

  // A full queue drops what comes next; a reset empties it and forgets what was seen, so every group
  // still damaged reports again.
  for (int i = 0; i < 9; ++i) controller.PostNotification(CodriverDamagesNotification(1 + i % 6, 1));
  EXPECT_EQ(Take(controller).size(), 8u);
  controller.Reset();
  Set("Cooling", 0.96f);
  EXPECT_EQ(Take(controller), (Reports{"7/2", "6/2", "5/2", "4/2", "3/2", "2/2", "1/2"}));
}

TEST(CodriverDamagesWithoutComponentTest, NothingIsReported) {
  CodriverDamagesController controller(nullptr);
  controller.CheckDamage();
  EXPECT_FALSE(controller.HasNotification());
}

}  // namespace

#include "challenges/CodriverComponent.h"
#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// A controller that says what it was given to say on its next update.
struct ScriptedController : CodriverSingleNotificationController<CodriverSplitTimeNotification> {
  explicit ScriptedController(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
  void Update() override {
    log.push_back(std::string(name) + ".update");
    if (next != nullptr) PostNotification(CodriverSplitTimeNotification(CObjectId(next)));
    next = nullptr;
  }
  void Reset() override { log.push_back(std::string(name) + ".reset"); }
  std::vector<std::string>& log;
  const char* name;
  const char* next = nullptr;
};

struct HeardListener : CodriverListener {
  void OnNotification(const CodriverNotification& notification) override {
    heard.push_back(notification.GetKind() == CodriverNotification::kSplitTime
                        ? static_cast<const CodriverSplitTimeNotification&>(notification).GetMessage()
                        : CObjectId("other"));
  }
  std::vector<CObjectId> heard;
};

TEST(CodriverComponentTest, ControllersRunInOrderAndOnlyListenersAlreadySubscribedHearWhatTheySay) {
  std::vector<std::string> log;
  CodriverComponent codriver;
  auto* first = new ScriptedController(log, "first");
  auto* second = new ScriptedController(log, "second");
  ASSERT_TRUE(codriver.AddController(first));
  ASSERT_TRUE(codriver.AddController(second));
  EXPECT_EQ(CodriverComponent::GetStaticClassID(), KIV::Hash64("Codriver"));

  HeardListener early, late;
  SubscriberHelper<CodriverListener> earlySubscription(&early), lateSubscription(&late);
  codriver.Subscribe(earlySubscription);
  first->next = "Split_Ahead";
  second->next = "Split_Behind";
  codriver.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"first.update", "second.update"}));
  EXPECT_EQ(early.heard, (std::vector<CObjectId>{CObjectId("Split_Ahead"), CObjectId("Split_Behind")}));

  codriver.Subscribe(lateSubscription);
  codriver.Update();  // nothing new to say: the late listener hears nothing of the earlier frame
  EXPECT_TRUE(late.heard.empty());
  first->next = "Split_Lead";
  codriver.Update();
  EXPECT_EQ(late.heard, (std::vector<CObjectId>{CObjectId("Split_Lead")}));
  EXPECT_EQ(early.heard.size(), 3u);

  log.clear();
  codriver.Reset();
  EXPECT_EQ(log, (std::vector<std::string>{"first.reset", "second.reset"}));
}

TEST(CodriverComponentTest, CreateControllersMakesTheDamageReportsOnlyForAVehicleWithDamageAndOnlyOnce) {
  CZL_BaseVehicle vehicle;
  CodriverComponent bare;
  bare.SetOwner(&vehicle);
  bare.CreateControllers();
  EXPECT_TRUE(bare.m_bInitialized);
  // Split time, race, then the pace notes (silent without a list).
  ASSERT_EQ(bare.GetControllerCount(), 3);
  EXPECT_NE(dynamic_cast<CodriverSplitTimeController*>(bare.m_Controllers[0]), nullptr);
  EXPECT_NE(dynamic_cast<CodriverRaceController*>(bare.m_Controllers[1]), nullptr);
  EXPECT_EQ(bare.m_Controllers[2], bare.GetPacenotesController());

  DamageComponent damage;
  vehicle.SetDamageComponent(&damage);
  CodriverComponent codriver;
  codriver.SetOwner(&vehicle);
  codriver.CreateControllers();
  codriver.CreateControllers();
  ASSERT_EQ(codriver.GetControllerCount(), 4);
  EXPECT_NE(dynamic_cast<CodriverDamagesController*>(codriver.m_Controllers[0]), nullptr);
  EXPECT_EQ(codriver.m_Controllers[3], codriver.GetPacenotesController());
  vehicle.SetDamageComponent(nullptr);
}

}  // namespace
