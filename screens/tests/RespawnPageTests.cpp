// The respawn view and its fill bar: the shipped page and movie make the bar over "MOV_Respawn" with
// its ten notches, and a rider's real respawn element fills it while he holds the button, empties
// it when he lets go or is put back, and no more than the ten notches ever show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gamelib/playelements/Respawn.h"
#include "gamelib/tests/PlayElementTestSupport.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "screens/race/RespawnFillbarController.h"
#include "screens/race/RespawnView.h"
#include "widgets/core/Widget.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "xmllib/ZL_XmlDoc.h"

namespace respawn_page_tests {

using Widgets::Descriptors::CPageFactory;

std::string RespawnShipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/../" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bar's widget with its notches, `missing` left out.
struct Bar {
  explicit Bar(int missing = -1) : clip("MOV_Respawn", nullptr) {
    for (int i = 0; i < RespawnFillbarController::kNotches; ++i) {
      if (i == missing) continue;
      char name[16];
      std::snprintf(name, sizeof name, "MOV_tacca_%02d", i);
      clip.AddChild(new Widgets::Widget(name, nullptr));
    }
  }
  int Shown(const RespawnFillbarController& bar) const {
    int n = 0;
    for (int i = 0; i < RespawnFillbarController::kNotches; ++i) {
      const Widgets::Widget* notch = bar.GetNotch(i);
      n += notch != nullptr && notch->IsVisible() ? 1 : 0;
    }
    return n;
  }
  Widgets::Widget clip;
};

// A human rider of a started race with a manual respawn of 1.25 s held (0.125 s steps: one notch a
// step), slow enough to count.
struct HeldRespawn {
  HeldRespawn() {
    race.Enter("Game");
    params.EnableManualRespawn = true;
    params.PressingTime = 1.25f;
    params.SpeedMax = 2.0f;
    element = rider.Make<Respawn>(params, &ai);
    element->Reset();
    rider.bike.play->RaceTime = 10.0f;
    rider.bike.physics->m_fSpeed = 0.5f;
  }
  // One frame: the element reads the button, then the bar moves on.
  void Frame(RespawnFillbarController& bar, bool button, float dt = 0.125f) {
    rider.bike.physics->m_sInput.bRespawn = button ? 1 : 0;
    element->Update(dt, nullptr, 0);
    rider.bike.play->RaceTime += dt;
    bar.Update(dt);
  }
  elementtest::ElementRace race;
  elementtest::ElementRider<> rider;
  Respawn::Params params;
  aitest::TestAIComponent ai;
  Respawn* element = nullptr;
};

TEST(RespawnFillbar, HoldingTheButtonLightsANotchATenthOfTheHoldAndThePutBackEmptiesTheBar) {
  HeldRespawn t;
  Bar bar;
  RespawnFillbarController fill;
  fill.SetWidget(&bar.clip);
  fill.SetTarget(t.rider.bike.vehicle.get());
  EXPECT_EQ(bar.Shown(fill), 0) << "the notches start hidden";

  std::vector<int> shown;
  for (int frame = 0; frame < 12 && t.ai.requests.empty(); ++frame) {
    t.Frame(fill, true);
    shown.push_back(bar.Shown(fill));
  }
  // One notch a step until the hold passes the pressing time; the put-back then empties the bar.
  ASSERT_EQ(t.ai.requests.size(), 1u) << "the rider was put back";
  ASSERT_GE(shown.size(), 10u);
  for (size_t i = 0; i + 1 < shown.size(); ++i) {
    EXPECT_EQ(shown[i], std::min(static_cast<int>(i) + 1, RespawnFillbarController::kNotches)) << "frame " << i;
  }
  EXPECT_EQ(shown.back(), 0);
  EXPECT_FALSE(fill.IsFilling());

  // A short press let go empties it too.
  t.Frame(fill, false);
  for (int frame = 0; frame < 4; ++frame) t.Frame(fill, true);
  EXPECT_EQ(bar.Shown(fill), 4);
  t.Frame(fill, false);
  EXPECT_EQ(bar.Shown(fill), 0);
  EXPECT_FLOAT_EQ(fill.GetElapsed(), 0.0f);
}

TEST(RespawnFillbar, ADisabledBarStandsStillAndAnotherRidersCountdownIsNotItsOwn) {
  HeldRespawn t;
  Bar bar(3);
  RespawnFillbarController fill;
  fill.SetWidget(&bar.clip);
  EXPECT_EQ(fill.GetNotch(3), nullptr) << "a missing notch";
  fill.SetTarget(t.rider.bike.vehicle.get());
  fill.SetEnabled(false);
  EXPECT_FALSE(bar.clip.IsVisible());
  for (int frame = 0; frame < 4; ++frame) t.Frame(fill, true);
  EXPECT_FLOAT_EQ(fill.GetElapsed(), 0.0f);
  EXPECT_EQ(bar.Shown(fill), 0);
  fill.SetEnabled(true);
  t.Frame(fill, true);
  EXPECT_GT(fill.GetElapsed(), 0.0f);

  // Without its rider holding the button, a countdown heard from the race starts nothing.
  RespawnFillbarController other;
  other.SetWidget(&bar.clip);
  other.SetTarget(t.rider.bike.vehicle.get());
  t.Frame(fill, false);
  t.race.Notify(Respawn::kNotifyCountdownStarted, 0);
  EXPECT_FALSE(other.IsFilling());
}

TEST(RespawnFillbar, TheCountStopsAtTheBarWhateverTheHold) {
  struct Case {
    float elapsed;
    float pressing;
    int notches;
  } const cases[] = {{0.0f, 1.0f, 0},  {0.05f, 1.0f, 0}, {0.35f, 1.0f, 3}, {1.0f, 1.0f, 10},
                     {7.0f, 1.0f, 10}, {0.1f, 0.0f, 10}, {0.1f, -2.0f, 10}, {1e30f, 1e-30f, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(RespawnFillbarController::NotchCount(c.elapsed, c.pressing), c.notches) << c.elapsed << " of " << c.pressing;
  }
}

// The shipped respawn page on its shipped movie: its binding makes the bar over the clip.
class RespawnPageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/RaceRespawn.kzf", RespawnShipped("Menu/RaceRespawn.kzf.txt")));
    std::ofstream("RacePages.xml") << RespawnShipped("Data/UI/RacePages.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"RacePages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    m_factory->BeginPropertyClasses();
    RegisterRaceScreenViews(m_factory);
    m_factory->EndPropertyClasses();
    m_factory->SetPlayer(m_player);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    Frames(3);
    m_factory->SetPlayer(nullptr);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  CPageFactory* m_factory = nullptr;
  RespawnView* m_view = nullptr;
};

TEST_F(RespawnPageTest, TheShippedPageMakesTheBarOverItsClipWithTenHiddenNotches) {
  elementtest::ElementRace race;
  m_view = dynamic_cast<RespawnView*>(m_factory->CreateViewByName("RaceRespawnPage"));
  ASSERT_NE(m_view, nullptr) << "the descriptor's view class";
  for (int frame = 0; frame < 60 && m_view->GetFillbar() == nullptr; ++frame) Frames(1);
  RespawnFillbarController* bar = m_view->GetFillbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetWidget(), nullptr);
  EXPECT_STREQ(bar->GetWidget()->GetName(), RespawnView::kClipName);
  for (int i = 0; i < RespawnFillbarController::kNotches; ++i) {
    ASSERT_NE(bar->GetNotch(i), nullptr) << i;
    EXPECT_FALSE(bar->GetNotch(i)->IsVisible()) << i;
    EXPECT_NE(bar->GetNotch(i)->GetPlacedObject(), nullptr) << "notch " << i << " holds its clip";
  }
  EXPECT_EQ(m_view->GetTargetVehicle(), nullptr) << "a race without riders gives the bar none";
  EXPECT_EQ(race.GetObserverCount(), 2) << "the race's recorder and the bar";
}

}  // namespace respawn_page_tests
