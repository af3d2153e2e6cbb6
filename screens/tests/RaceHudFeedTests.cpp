// What the race HUD shows of a small race: the player's place and field, the lap never past the
// race's laps, the gaps at the last line to the riders one place ahead and behind, the speed, and
// the messages (hole shot, last lap, finish) handed to the page's queue, which stands still while
// the race is paused and is dropped with the page.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "career/CareerDynamicQueriesModule.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "modules/services/ParticipantsModule.h"
#include "PageTestSupport.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "kiv/tests/LogCapture.h"
#include "widgets/tests/HudTestSupport.h"
#include "screens/race/RaceHudFeed.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "widgets/dataview/IModel.h"
#include "widgets/hud/ValueBehaviours.h"
#include "widgets/racing/FormatTimeGapText.h"
#include "widgets/racing/CompositeSpeed.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Position.h"
#include "widgets/racing/RealTimeGap.h"
#include "widgets/views/View.h"

namespace race_hud_feed_tests {

using pagetest::ValueAt;

constexpr const char* kFeedFields =
    "Position:text,NumRiders:text,CurrentLap:int,NumLaps:int,GapAhead:text,GapBehind:text,Speed:text,"
    "PlayerVehicle:int,PlayerParticipant:id";

// The gap entry the HUD writes: the game's gap text of those seconds, or an empty text.
TextLib::TextEntry GapEntry(float seconds) {
  TextLib::TextEntry entry;
  FormatTimeGapText(entry, seconds, 3, false);
  return entry;
}

TextLib::TextEntry NoGap() {
  TextLib::TextEntry entry;
  entry.SetLiteral(u"");
  return entry;
}

std::string TextOf(const TextLib::TextEntry& entry) { return hudtest::Narrow(entry.GetText(nullptr)); }

std::string TextOf(Widgets::DataView::IModel* view, const char* path) {
  return TextOf(ValueAt<TextLib::TextEntry>(view, path));
}

class RaceHudFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Widgets::DataView::RegisterDataViewConverters();
    m_race = std::make_unique<hudtest::HudRace>(4);  // places follow the vehicle order
    m_race->CurrentFinishLap = 3;
    m_view.reset(pagetest::MakeRecord(kFeedFields));
  }
  void TearDown() override {
    m_view.reset();
    m_race.reset();
  }
  CZL_BaseVehicle* Vehicle(int i) { return m_race->vehicles[static_cast<size_t>(i)]->vehicle.get(); }
  CAbsVehicleResults& Results(int i) { return m_race->Results(i); }
  // The race goes on with the first riders of its field.
  void SetField(int riders) { m_race->GetVehicleManager()->CZL_GenericManager::Init(riders, 0, false, &m_race->list); }
  // The rider closes a lap at that race time.
  void CloseLap(int i, float raceTime) {
    CAbsVehicleResults& r = Results(i);
    r.fRaceTime = raceTime;
    r.EndLap(true, true);
  }
  void Frame(RaceHudFeed& feed, Widgets::View* page = nullptr, float dt = 0.5f) {
    feed.Update(dt, m_race.get(), Vehicle(2), m_view.get(), page);
  }

  std::unique_ptr<hudtest::HudRace> m_race;
  std::unique_ptr<Widgets::DataView::IModel> m_view;
};

TEST_F(RaceHudFeedTest, ThePlayersPlaceFieldAndLapFollowTheRaceAndTheLapStopsAtTheLast) {
  RaceHudFeed feed("RaceHudPage");
  Frame(feed);
  EXPECT_EQ(TextOf(m_view.get(), "Position"), "3");
  EXPECT_EQ(TextOf(m_view.get(), "NumRiders"), "4");
  EXPECT_EQ(ValueAt<int>(m_view.get(), "NumLaps"), 3);
  EXPECT_EQ(ValueAt<int>(m_view.get(), "CurrentLap"), 1) << "on the first lap before any line";
  // The boxes that single the player out bind his vehicle index.
  EXPECT_EQ(ValueAt<int>(m_view.get(), "PlayerVehicle"), 2);
  EXPECT_EQ(ValueAt<CObjectId>(m_view.get(), "PlayerParticipant"), Vehicle(2)->GetParticipantObjId());

  struct Step {
    int lapsClosed;
    int place;
    int shownLap;
  };
  const Step steps[] = {{1, 2, 2}, {2, 1, 3}, {3, 0, 3}};
  float t = 0.0f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.lapsClosed);
    t += 60.0f;
    CloseLap(2, t);
    Results(2).iPos = s.place;
    Frame(feed);
    EXPECT_EQ(ValueAt<int>(m_view.get(), "CurrentLap"), s.shownLap);
    EXPECT_EQ(TextOf(m_view.get(), "Position"), std::to_string(s.place + 1));
  }
}

// The layer may make the shared view again between two frames of an unchanged race (where the old
// one was, as like as not): the new view gets every read-out, not only those that change.
TEST_F(RaceHudFeedTest, AViewMadeAgainGetsEveryReadOutOfAnUnchangedRace) {
  RaceHudFeed feed("RaceHudPage");
  CloseLap(1, 61.25f);
  CloseLap(2, 62.5f);
  Frame(feed);
  Frame(feed);
  m_view.reset();
  m_view.reset(pagetest::MakeRecord(kFeedFields));
  {
    kivtest::LogCapture capture("/UI/RACE/HUD");
    Frame(feed);
    EXPECT_EQ(capture.Take().find("position "), std::string::npos) << "the race did not change: no log line";
  }
  EXPECT_EQ(TextOf(m_view.get(), "Position"), "3");
  EXPECT_EQ(TextOf(m_view.get(), "NumRiders"), "4");
  EXPECT_EQ(ValueAt<int>(m_view.get(), "NumLaps"), 3);
  EXPECT_EQ(ValueAt<int>(m_view.get(), "CurrentLap"), 2);
  EXPECT_EQ(ValueAt<int>(m_view.get(), "PlayerVehicle"), 2);
  EXPECT_EQ(ValueAt<CObjectId>(m_view.get(), "PlayerParticipant"), Vehicle(2)->GetParticipantObjId());
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapAhead") == GapEntry(1.25f));
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapBehind") == NoGap());
  EXPECT_EQ(TextOf(m_view.get(), "Speed"), "0");
}

// A reader bound to one read-out: what the view held when the read-out was delivered.
struct ReadOutReader : IDataRequester {
  ReadOutReader(Widgets::DataView::IModel* view, const char* path) : m_view(view), m_model(view->FindByPath(path)) {
    m_model->AddBinder(this);
    seen.clear();
  }
  ~ReadOutReader() override { m_model->RemoveBinder(this); }
  bool OnModelChanged(Widgets::DataView::IModel*) override {
    seen.push_back({ValueAt<int>(m_view, "CurrentLap"), ValueAt<int>(m_view, "NumLaps"), TextOf(m_view, "Position")});
    return true;
  }
  struct Seen {
    int lap;
    int laps;
    std::string position;
  };
  std::vector<Seen> seen;

 private:
  Widgets::DataView::IModel* m_view;
  Widgets::DataView::IModel* m_model;
};

// Each read-out is delivered again exactly when its own value changes; the lap also when the laps
// change, after them, since its counter clamps the lap to the laps it holds.
TEST_F(RaceHudFeedTest, AReadOutIsDeliveredWhenItsValueOrTheLapsChangeAndNotForAnotherReadOut) {
  RaceHudFeed feed("RaceHudPage");
  Frame(feed);
  ReadOutReader lap(m_view.get(), "CurrentLap");
  ReadOutReader position(m_view.get(), "Position");

  Results(2).iPos = 0;
  Frame(feed);
  ASSERT_EQ(position.seen.size(), 1u);
  EXPECT_EQ(position.seen[0].position, "1");
  EXPECT_TRUE(lap.seen.empty()) << "the lap did not change";

  m_race->CurrentFinishLap = 5;
  Frame(feed);
  ASSERT_EQ(lap.seen.size(), 1u) << "new laps send the lap again";
  EXPECT_EQ(lap.seen[0].laps, 5);
  EXPECT_EQ(lap.seen[0].lap, 1);
  EXPECT_EQ(position.seen.size(), 1u);

  CloseLap(2, 60.0f);
  Frame(feed);
  ASSERT_EQ(lap.seen.size(), 2u);
  EXPECT_EQ(lap.seen[1].lap, 2);
  EXPECT_EQ(position.seen.size(), 1u);
}

// Each of the speed's text, the speedometer's value, the race's share and the field follows its own
// input, whichever others change with it or stay.
TEST_F(RaceHudFeedTest, TheSpeedTheShareAndTheFieldEachFollowTheirOwnChange) {
  m_view.reset(pagetest::MakeRecord(std::string(kFeedFields) + ",PlayerSpeed:float,RaceProgress:float"));
  RaceHudFeed feed("RaceHudPage");
  struct Step {
    float distance;
    float fromEnd;
    int riders;
    const char* speed;  // km/h over the half-second frame
  };
  const Step steps[] = {
      {100.0f, 1000.0f, 4, "0"},
      {105.0f, 995.0f, 4, "36"},
      {110.01f, 990.0f, 4, "36"},  // a little faster: the value changes, not the whole km/h
      {120.01f, 980.0f, 4, "72"},
      {130.01f, 970.0f, 4, "72"},  // the same speed, further on
      {130.01f, 970.0f, 4, "0"},   // standing
      {130.01f, 900.0f, 4, "0"},   // standing, nearer the end: the share alone
      {130.01f, 900.0f, 3, "0"},   // a rider left: the field alone
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.distance << " m run, " << s.fromEnd << " m to go, " << s.riders << " riders");
    Results(2).fDistanceRun = s.distance;
    Results(2).fRealDistanceFromEnd = s.fromEnd;
    SetField(s.riders);
    Frame(feed);
    EXPECT_EQ(TextOf(m_view.get(), "Speed"), s.speed);
    EXPECT_EQ(ValueAt<float>(m_view.get(), "PlayerSpeed"), feed.GetReadout().speed);
    EXPECT_FLOAT_EQ(ValueAt<float>(m_view.get(), "RaceProgress"), s.distance / (s.distance + s.fromEnd));
    EXPECT_EQ(TextOf(m_view.get(), "NumRiders"), std::to_string(s.riders));
  }
}

// A speedometer bound to the view's speed; its unit is set as the options set it, without a redraw.
struct Speedometer : IDataRequester {
  explicit Speedometer(Widgets::DataView::IModel* view) : m_view(view), m_model(view->FindByPath("PlayerSpeed")) {
    EXPECT_TRUE(label.AddChild(reading));
    m_model->AddBinder(this);
  }
  ~Speedometer() override { m_model->RemoveBinder(this); }
  bool OnModelChanged(Widgets::DataView::IModel*) override {
    reading->SetValue(ValueAt<float>(m_view, "PlayerSpeed"));
    return true;
  }
  Widgets::Label label{"HUD_speedometer", nullptr};
  Widgets::SpeedBehaviour* reading = new Widgets::SpeedBehaviour("speed", nullptr);

 private:
  Widgets::DataView::IModel* m_view;
  Widgets::DataView::IModel* m_model;
};

// The speedometer's unit changes alone: the next frame the HUD writes shows it, at the same speed.
TEST_F(RaceHudFeedTest, AUnitChangeShowsOnTheSpeedometerAtTheNextWrittenFrame) {
  m_view.reset(pagetest::MakeRecord(std::string(kFeedFields) + ",PlayerSpeed:float,RaceProgress:float"));
  Speedometer meter(m_view.get());
  RaceHudFeed feed("RaceHudPage");
  Results(2).fRealDistanceFromEnd = 1000.0f;
  Results(2).fDistanceRun = 100.0f;
  Frame(feed);
  Results(2).fDistanceRun = 105.0f;  // 10 m/s
  Frame(feed);
  EXPECT_EQ(TextOf(meter.label.GetText()), "36");
  meter.reading->SetIsKmh(false);
  Results(2).fDistanceRun = 110.0f;  // still 10 m/s, further on
  Frame(feed);
  EXPECT_EQ(feed.GetReadout().speed, 10.0f);
  EXPECT_EQ(TextOf(meter.label.GetText()), "22") << "10 m/s is 22.4 mph";
}

TEST_F(RaceHudFeedTest, TheGapsAreTheRaceTimesAtThePlayersLastLineToTheRidersAheadAndBehind) {
  RaceHudFeed feed("RaceHudPage");
  CloseLap(1, 61.25f);  // one place ahead
  CloseLap(2, 62.5f);   // the player
  Frame(feed);
  EXPECT_TRUE(feed.GetReadout().hasAhead);
  EXPECT_NEAR(feed.GetReadout().gapAhead, 1.25f, 1e-4f);
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapAhead") == GapEntry(1.25f));
  EXPECT_FALSE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapAhead") == GapEntry(-1.25f)) << "behind the rider ahead: plus";
  EXPECT_FALSE(feed.GetReadout().hasBehind) << "the rider behind has not reached the line yet";
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapBehind") == NoGap());

  CloseLap(3, 63.0f);
  Frame(feed);
  EXPECT_TRUE(feed.GetReadout().hasBehind);
  EXPECT_NEAR(feed.GetReadout().gapBehind, 0.5f, 1e-4f);
  EXPECT_TRUE(ValueAt<TextLib::TextEntry>(m_view.get(), "GapBehind") == GapEntry(-0.5f));

  // The leader has nobody ahead; a neighbour past the field is never read.
  Results(2).iPos = 0;
  Results(1).iPos = 1;
  Frame(feed);
  EXPECT_FALSE(feed.GetReadout().hasAhead);
  Results(2).iPos = 3;
  Frame(feed);
  EXPECT_FALSE(feed.GetReadout().hasBehind);
}

TEST_F(RaceHudFeedTest, TheSpeedIsTheDistanceRunOverTheFrameAndHoldsWhilePaused) {
  RaceHudFeed feed("RaceHudPage");
  Results(2).fDistanceRun = 100.0f;
  Frame(feed);
  Results(2).fDistanceRun = 105.0f;  // 5 m in half a second: 36 km/h
  Frame(feed);
  EXPECT_EQ(TextOf(m_view.get(), "Speed"), "36");
  m_race->Pause = true;
  Results(2).fDistanceRun = 200.0f;
  Frame(feed);
  EXPECT_EQ(TextOf(m_view.get(), "Speed"), "36");
  m_race->Pause = false;
  Results(2).fDistanceRun = std::numeric_limits<float>::quiet_NaN();
  Frame(feed);
  EXPECT_EQ(TextOf(m_view.get(), "Speed"), "36") << "a broken distance leaves the read-out";
}

// A bare page, made on the heap or, for a page made again where the old one was, in the room given.
struct TestPage {
  struct Room {
    alignas(Widgets::View) unsigned char bytes[sizeof(Widgets::View)];
  };
  explicit TestPage(Room* room)
      : page(room != nullptr ? new (room) Widgets::View(nullptr, "RaceHudPage", nullptr)
                             : new Widgets::View(nullptr, "RaceHudPage", nullptr)),
        m_placed(room != nullptr) {}
  ~TestPage() {
    if (m_placed) {
      page->~View();
    } else {
      delete page;
    }
  }
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;
  template <class W>
  W* Add(const char* name) {
    auto* widget = new W(name, page);
    page->AddChild(widget);
    return widget;
  }
  Widgets::View* page;

 private:
  bool m_placed;
};

// A page of the two queued message widgets, without a movie: nothing is ever ready to show.
struct MessagePage : TestPage {
  explicit MessagePage(Room* room = nullptr) : TestPage(room) {}
  Widgets::Racing::QueuedGenericEvent* event = Add<Widgets::Racing::QueuedGenericEvent>("HUD_holeshot");
  Widgets::Racing::QueuedGenericNotification* notice = Add<Widgets::Racing::QueuedGenericNotification>("HUD_laps");
};

// A page of the read-out widgets whose texts the feed sets itself, without a movie.
struct ReadOutPage : TestPage {
  explicit ReadOutPage(Room* room = nullptr) : TestPage(room) {}
  static std::string Shown(Widgets::Label& label) { return TextOf(label.GetText()); }
  Widgets::Racing::Position* position = Add<Widgets::Racing::Position>("HUD_position");
  Widgets::Racing::CompositeSpeed* speed = Add<Widgets::Racing::CompositeSpeed>("HUD_speed");
  Widgets::Racing::RealTimeGap* gap = Add<Widgets::Racing::RealTimeGap>("HUD_gap");
};

// Each read-out widget shows what the view holds, frame after frame as one input or another changes,
// and a page made again gets every text at once.
TEST_F(RaceHudFeedTest, TheReadOutWidgetsFollowEachChangeAndANewPageGetsEveryText) {
  RaceHudFeed feed("RaceHudPage");
  auto expectShown = [&](ReadOutPage& p) {
    EXPECT_EQ(ReadOutPage::Shown(p.position->GetYourPosition()), TextOf(m_view.get(), "Position"));
    EXPECT_EQ(ReadOutPage::Shown(p.position->GetPositionOf()), TextOf(m_view.get(), "NumRiders"));
    EXPECT_EQ(ReadOutPage::Shown(p.speed->GetSpeed()), TextOf(m_view.get(), "Speed"));
    EXPECT_TRUE(p.gap->GetBefore().GetText() == ValueAt<TextLib::TextEntry>(m_view.get(), "GapAhead"));
    EXPECT_TRUE(p.gap->GetAfter().GetText() == ValueAt<TextLib::TextEntry>(m_view.get(), "GapBehind"));
  };
  auto first = std::make_unique<ReadOutPage>();
  Frame(feed, first->page);
  expectShown(*first);
  EXPECT_EQ(ReadOutPage::Shown(first->position->GetYourPosition()), "3");

  // Each step moves the player on by its distance over the half-second frame.
  struct Step {
    std::function<void()> change;
    float distance;
    const char* speed;
  };
  const Step steps[] = {
      {[] {}, 10.0f, "72"},
      {[] {}, 15.0f, "36"},
      {[] {}, 20.0f, "36"},
      {[&] {
         CloseLap(1, 61.25f);
         CloseLap(2, 62.5f);
       },
       25.0f, "36"},
      {[&] { CloseLap(3, 63.0f); }, 25.0f, "0"},
      {[&] { Results(2).iPos = 1; }, 25.0f, "0"},
      {[&] { SetField(3); }, 25.0f, "0"},  // the field alone
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].change();
    Results(2).fDistanceRun = steps[i].distance;
    Frame(feed, first->page);
    expectShown(*first);
    EXPECT_EQ(ReadOutPage::Shown(first->speed->GetSpeed()), steps[i].speed);
    if (i == 4) {
      EXPECT_TRUE(first->gap->GetAfter().GetText() == GapEntry(-0.5f));
    }
  }
  EXPECT_EQ(ReadOutPage::Shown(first->position->GetPositionOf()), "3");

  // The layer lets the page go, then makes it again (where it was, as like as not).
  first.reset();
  ReadOutPage second;
  Frame(feed, second.page);
  expectShown(second);
  EXPECT_EQ(ReadOutPage::Shown(second.position->GetYourPosition()), "2");
  EXPECT_EQ(ReadOutPage::Shown(second.position->GetPositionOf()), "3");
  SetField(4);
  Frame(feed, second.page);
  expectShown(second);
  EXPECT_EQ(ReadOutPage::Shown(second.position->GetPositionOf()), "4") << "the field alone, on the new page";
}

TEST_F(RaceHudFeedTest, TheHoleShotTheLastLapAndTheFinishAreQueuedOnceEach) {
  MessagePage page;
  RaceHudFeed feed("RaceHudPage");
  Frame(feed, page.page);
  EXPECT_EQ(page.event->GetQueue(), &feed.GetQueue());
  EXPECT_EQ(page.event->GetCount(), RaceHudFeed::kMessageSlots);
  EXPECT_EQ(page.notice->GetPriority(), 1);

  CAbsRace::VehicleEventParams holeShot(1);
  EventRegistry::GetInstance()->RaiseEvent("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata(), &holeShot);
  Frame(feed, page.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 1);

  CloseLap(2, 60.0f);
  Frame(feed, page.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 1) << "two laps to go: no notice yet";
  CloseLap(2, 120.0f);
  Frame(feed, page.page);
  Frame(feed, page.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 2) << "the last lap, once";

  CloseLap(2, 180.0f);
  Results(2).bFinish = true;
  Frame(feed, page.page);
  Frame(feed, page.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 3) << "the finish, once";
  EXPECT_EQ(TextOf(m_view.get(), "Speed"), "0");
  // The race resets its records before it goes: the HUD keeps the finish.
  Results(2).iLap = 0;
  Results(2).iPos = 0;
  Results(2).bFinish = false;
  Frame(feed, page.page);
  EXPECT_EQ(TextOf(m_view.get(), "Position"), "3");
  EXPECT_EQ(ValueAt<int>(m_view.get(), "CurrentLap"), 3);

  // A replay queues nothing and empties the queue; the slots come free again.
  m_race->Replay = true;
  EventRegistry::GetInstance()->RaiseEvent("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata(), &holeShot);
  Frame(feed, page.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 0);
  EXPECT_EQ(page.event->FindFreeSlot(), 0);
}

TEST_F(RaceHudFeedTest, APageThatGoesFirstIsForgottenAndAFeedThatGoesFirstUnlinksThePage) {
  RaceHudFeed feed("RaceHudPage");
  {
    MessagePage first;
    Frame(feed, first.page);
    CAbsRace::VehicleEventParams holeShot(0);
    EventRegistry::GetInstance()->RaiseEvent("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata(), &holeShot);
    Frame(feed, first.page);
    ASSERT_EQ(feed.GetQueue().GetWaitingCount(), 1);
  }
  Frame(feed, nullptr);  // the layer let the page go
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 0);

  MessagePage second;
  {
    RaceHudFeed other("RaceHudPage");
    Frame(other, second.page);
    EXPECT_EQ(second.notice->GetQueue(), &other.GetQueue());
    other.Unlink(second.page);
  }
  EXPECT_EQ(second.notice->GetQueue(), nullptr);
  EXPECT_EQ(second.event->GetQueue(), nullptr);
}

// Between two races the layer makes the page again where the old one was, the frame between them
// given no page or another page: the new page gets every text of the next race, though it reads as
// the last one did.
TEST_F(RaceHudFeedTest, APageMadeAgainWhereTheOldOneWasBetweenRacesGetsEveryText) {
  ReadOutPage another;
  for (Widgets::View* between : {static_cast<Widgets::View*>(nullptr), another.page}) {
    SCOPED_TRACE(between == nullptr ? "no page between" : "another page between");
    RaceHudFeed feed("RaceHudPage");
    TestPage::Room room;
    std::optional<ReadOutPage> old(std::in_place, &room);
    Frame(feed, old->page);
    ASSERT_EQ(ReadOutPage::Shown(old->position->GetYourPosition()), "3");
    feed.Update(0.5f, nullptr, nullptr, nullptr, between);  // no race
    old.reset();
    ReadOutPage again(&room);
    ASSERT_EQ(again.page, reinterpret_cast<Widgets::View*>(&room));
    Frame(feed, again.page);
    EXPECT_EQ(ReadOutPage::Shown(again.position->GetYourPosition()), "3");
    EXPECT_EQ(ReadOutPage::Shown(again.position->GetPositionOf()), "4");
    EXPECT_EQ(ReadOutPage::Shown(again.speed->GetSpeed()), "0");
  }
}

// The linked page goes unheard by its owner but heard by the feed, which forgets its messages then;
// the owner then unlinks a page made again where it was: the freed widgets are not reached, and the
// new widgets, never linked, are left alone.
TEST_F(RaceHudFeedTest, UnlinkingAPageMadeAgainWhereTheLinkedOneWasReachesNoneOfTheOldWidgets) {
  RaceHudFeed feed("RaceHudPage");
  MessagePage::Room room;
  {
    MessagePage old(&room);
    Frame(feed, old.page);
    CAbsRace::VehicleEventParams holeShot(0);
    EventRegistry::GetInstance()->RaiseEvent("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata(), &holeShot);
    Frame(feed, old.page);
    ASSERT_EQ(feed.GetQueue().GetWaitingCount(), 1);
  }
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 0) << "the page's end unlinked it";
  MessagePage again(&room);
  Widgets::TimedPriorityQueue other;
  again.event->SetQueue(&other);  // the new page's own queue
  feed.Unlink(again.page);
  EXPECT_EQ(feed.GetQueue().GetWaitingCount(), 0);
  EXPECT_EQ(again.event->GetQueue(), &other);
  again.event->SetQueue(nullptr);
}

TEST_F(RaceHudFeedTest, TheQueriesNameARiderThroughTheParticipantsAndTheCareerNamesTheSpecialOpponent) {
  RaceHudQueries queries;
  TextLib::TextEntry name;
  EXPECT_FALSE(queries.GetParticipantName(CObjectId("PIL_0"), &name)) << "no participants module";
  EXPECT_FALSE(queries.IsSpecialOpponent(CObjectId("PIL_0"))) << "outside a career";
  struct Career : public CareerDynamicQueriesModule {
    bool IsSpecialOpponent(const ParticipantId& participant) override { return participant.GetId() == CObjectId("PIL_3"); }
  } career;
  queries.SetCareerQueries(&career);
  EXPECT_TRUE(queries.IsSpecialOpponent(CObjectId("PIL_3")));
  EXPECT_FALSE(queries.IsSpecialOpponent(CObjectId("PIL_0")));
  queries.SetCareerQueries(nullptr);
  float degrees = 7.0f;
  EXPECT_FALSE(queries.GetTrackMapRotation(&degrees)) << "the test track is not in the database";
  EXPECT_FLOAT_EQ(degrees, 7.0f);
}

// In an online race a player is named by the name he plays under, not by his rider's.
TEST_F(RaceHudFeedTest, TheQueriesNameAnOnlinePlayerByHisPlayersName) {
  GameData::ParticipantsList list(2);
  ASSERT_TRUE(list.AttachAddOnKind(&GameData::CreateOLParticipantInfoAddOn));
  GameData::Participant* online = list.AddParticipant(ParticipantId(CObjectId("PIL_1")));
  ASSERT_NE(online, nullptr);
  ONLINE::PlayerDataRef player = ONLINE::MakePlayerData();
  player->Name = u"Olga";
  online->FindAddOn<GameData::OLParticipantInfoAddOn>()->SetPlayerData(player);
  ParticipantsModule participants;
  participants.SetParticipantsList(&list);
  RaceHudQueries queries;
  queries.SetParticipants(&participants);
  TextLib::TextEntry name;
  ASSERT_TRUE(queries.GetParticipantName(CObjectId("PIL_1"), &name));
  EXPECT_EQ(hudtest::Narrow(name.GetOwnText()->c_str()), "Olga");
  // Not in the list: the rider's name, and this rider is in no database.
  EXPECT_FALSE(queries.GetParticipantName(CObjectId("PIL_2"), &name));
}

}  // namespace race_hud_feed_tests
