// The race HUD page of the sample data, built by the page factory after the game's start-up: every
// page of the shipped descriptor list builds with all its widgets, and on the HUD page the queued
// hole-shot event, the laps-left notice, the lap counter, the start lights and the gap to the rider ahead reach the
// movie's clips.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "sound/library/ZL_AudioManager.h"
#include "widgets/descriptors/PageDescriptors.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/controls/Label.h"
#include "widgets/core/FastWidget.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/ValueBehaviours.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "genericlib/events/EventRegistry.h"
#include "widgets/racing/FormatTimeGapText.h"
#include "widgets/racing/CompositeSpeed.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Position.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/racing/RealTimeGap.h"
#include "widgets/racing/TimedPriorityQueue.h"
#include "widgets/views/View.h"
#include "widgets/tests/HudTestSupport.h"
#include "screens/race/RaceHudFeed.h"

#ifdef ZEPH_GAME_DIR

namespace race_hud_page_tests {

namespace fs = std::filesystem;
using apptest::ScriptedGame;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

class RaceHudPage : public apptest::GameFolderTest {};

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

// What the clip's text field shows: the entry the label gave it, through the movie's dictionaries.
std::string ClipText(Widgets::Label& label) {
  CZL_ZPlacedObj* object = label.GetPlacedObject();
  if (object == nullptr) return "(no clip)";
  CZL_ZEditText* edit = label.GetEditText();
  if (edit == nullptr) return "(no text field)";
  return Narrow(edit->ResolveText(object));
}

TEST_F(RaceHudPage, EveryShippedPageBuildsWithAllItsWidgets) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer();
  ASSERT_NE(player, nullptr);
  const DescriptorSet& set = factory->GetDescriptorSet();
  int pages = 0;
  bool hud = false;
  for (int i = 0; i < set.GetCount(); ++i) {
    const CObjectId& key = set.GetEntry(i).key;
    const Descriptor* descriptor = factory->FindViewDescriptor(key);
    if (descriptor == nullptr) continue;
    SCOPED_TRACE(descriptor->GetName().c_str());
    View* view = factory->CreateViewById(key);
    ASSERT_NE(view, nullptr);
    ++pages;
    for (int c = 0; c < descriptor->GetChildCount(); ++c) {
      const Descriptor* child = descriptor->GetChild(c);
      if (child->GetFactoryId() != Widgets::Descriptors::WidgetKindId()) continue;
      EXPECT_NE(view->FindChild(child->GetName().c_str(), false), nullptr) << child->GetName().c_str();
    }
    hud = hud || std::strcmp(descriptor->GetName().c_str(), "RaceHudPage") == 0;
    if (view->GetFlashFile() != nullptr) player->CloseFlashFile(view->GetFlashFile()->GetFileNumber());
    game.Frames(1);
  }
  EXPECT_GE(pages, 20);
  EXPECT_TRUE(hud) << "the race HUD page is in the shipped list";
}

TEST_F(RaceHudPage, QueuedMessagesAndTheGapReachTheClips) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  View* page = factory->CreateViewById(CObjectId("RaceHudPage"));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetFlashFile(), nullptr);
  EXPECT_STREQ(page->GetFlashFile()->GetName(), "Menu\\RaceHud.kzf");
  auto* holeshot = dynamic_cast<Widgets::Racing::QueuedGenericEvent*>(page->FindChild("HUD_holeshot", false));
  auto* laps = dynamic_cast<Widgets::Racing::QueuedGenericNotification*>(page->FindChild("HUD_laps", false));
  auto* gap = dynamic_cast<Widgets::Racing::RealTimeGap*>(page->FindChild("HUD_gap", false));
  ASSERT_NE(holeshot, nullptr);
  ASSERT_NE(laps, nullptr);
  ASSERT_NE(gap, nullptr);
  for (int frame = 0; frame < 30 && (holeshot->GetPlacedObject() == nullptr || laps->GetPlacedObject() == nullptr); ++frame) {
    game.Frame();
  }
  game.Frames(3);
  ASSERT_NE(holeshot->GetNameLabel().GetPlacedObject(), nullptr);
  ASSERT_NE(laps->GetTextLabel().GetPlacedObject(), nullptr);
  ASSERT_NE(gap->GetLabel(0)->GetPlacedObject(), nullptr);
  EXPECT_EQ(ClipText(laps->GetTextLabel()), "Laps left") << "the notice's own text before any message";

  // The race's side, which links its HUD messages to one queue: a pool of two messages each, the
  // event first.
  Widgets::TimedPriorityQueue queue;
  holeshot->SetQueue(&queue);
  holeshot->SetPriority(10);
  holeshot->SetDuration(0.1f);
  holeshot->Init(2);
  laps->SetQueue(&queue);
  laps->SetPriority(1);
  laps->SetDuration(0.1f);
  laps->Init(2);

  Widgets::Racing::GenericNotification::GenericNotificationInfo lapsLeft;
  lapsLeft.text.SetLiteral(u"2 laps left");
  laps->ShowInfo(&lapsLeft);
  Widgets::Racing::GenericEvent::GenericEventInfo event;
  event.title.SetKeyName("HUD_HOLESHOT", 0);
  event.name.SetLiteral(u"R. VANCE");
  holeshot->ShowInfo(&event);
  EXPECT_EQ(queue.GetWaitingCount(), 2);
  EXPECT_NE(ClipText(holeshot->GetNameLabel()), "R. VANCE") << "queued, not shown yet";

  std::vector<std::string> order;
  for (int frame = 0; frame < 40 && order.size() < 2; ++frame) {
    queue.Update(1.0f / 60.0f);
    if (queue.GetShown() != nullptr) {
      const std::string shown = queue.GetShown() == holeshot->GetElement(0) ? "holeshot" : "laps";
      if (order.empty() || order.back() != shown) order.push_back(shown);
      if (shown == "holeshot") {
        EXPECT_EQ(ClipText(holeshot->GetTitleLabel()), "Holeshot");
        EXPECT_EQ(ClipText(holeshot->GetNameLabel()), "R. VANCE");
      } else {
        EXPECT_EQ(ClipText(laps->GetTextLabel()), "2 laps left");
      }
    }
    game.Frame();
    if (!order.empty() && order.back() == "holeshot" && frame < 3) {
      EXPECT_EQ(holeshot->GetClip()->stopped, 0) << "the event's clip plays its message";
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"holeshot", "laps"}));

  // The lap counter the page gives its lap label: the rider's lap, never past the race's three.
  auto* lapLabel = dynamic_cast<Widgets::Label*>(page->FindChild("HUD_lap", false));
  ASSERT_NE(lapLabel, nullptr);
  ASSERT_NE(lapLabel->GetEditText(), nullptr) << "the lap label sits on the movie's lap field";
  Widgets::CheckLapBehaviour* lapCount = nullptr;
  for (int i = 0; i < lapLabel->GetBehaviourCount() && lapCount == nullptr; ++i) {
    lapCount = dynamic_cast<Widgets::CheckLapBehaviour*>(lapLabel->GetBehaviourEntry(i).behaviour);
  }
  ASSERT_NE(lapCount, nullptr) << "the page's lap counter targets its lap label";
  {
    // The race's laps reach the counter through the player's HUD data view.
    Widgets::DataView::IModel* model = page->GetModel();
    ASSERT_NE(model, nullptr);
    const int laps = 3;
    Widgets::DataView::ModelCommitGuard commit(model);
    model->SetValueAt<int>("NumLaps", &laps);
  }
  EXPECT_EQ(lapCount->GetMaxNumLap(), 3);
  for (const auto& [lap, shown] : std::vector<std::pair<int, std::string>>{{1, "1"}, {3, "3"}, {4, "3"}}) {
    lapCount->SetCurrentLap(lap);
    game.Frame();
    EXPECT_EQ(ClipText(*lapLabel), shown) << "lap " << lap;
  }

  // The start lights follow the semaphore's phases: one red light, two, then none at the go.
  auto* lights = dynamic_cast<Widgets::FastWidget*>(page->FindChild("HUD_lights", false));
  ASSERT_NE(lights, nullptr);
  ASSERT_NE(lights->GetPlacedObject(), nullptr);
  EXPECT_EQ(lights->GetPlacedObject()->CountChildren(), 0) << "no light before the first phase";
  for (const auto& [phase, lit] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 0}}) {
    SemaphoreRaceState::SemaphoreEventParams params;
    params.m_iSemaphorePhase = phase;
    EventRegistry::GetInstance()->RaiseEvent("Race/Semaphore/Phases", SemaphoreRaceState::SemaphoreEventParams::GetMetadata(),
                                             &params);
    game.Frames(2);
    EXPECT_EQ(lights->GetPlacedObject()->CountChildren(), lit) << "phase " << phase;
  }

  // The gap to the rider ahead: through the game's gap text.
  FormatTimeGapText(gap->GetLabel(0)->GetText(), -1.237f, 3, false);
  gap->GetLabel(0)->Refresh();
  game.Frame();
  EXPECT_EQ(ClipText(*gap->GetLabel(0)), "-1.237");

  if (CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer()) player->CloseFlashFile(page->GetFlashFile()->GetFileNumber());
  game.Frames(2);
}

// The page's read-outs as the race's HUD feed sets them over a small race: the place and the field,
// the lap (through the page's data view, never past the race's laps), the gap to the rider ahead
// at the last line, the speed on both speed read-outs, the race bar and the player's flag; the
// position block goes with its option.
TEST_F(RaceHudPage, TheReadOutsShowWhatTheHudFeedReadsOfTheRace) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  View* page = factory->CreateViewById(CObjectId("RaceHudPage"));
  ASSERT_NE(page, nullptr);
  auto* position = dynamic_cast<Widgets::Racing::Position*>(page->FindChild("HUD_position", false));
  auto* gap = dynamic_cast<Widgets::Racing::RealTimeGap*>(page->FindChild("HUD_gap", false));
  auto* speed = dynamic_cast<Widgets::Racing::CompositeSpeed*>(page->FindChild("HUD_speed", false));
  auto* lap = dynamic_cast<Widgets::Label*>(page->FindChild("HUD_lap", false));
  ASSERT_TRUE(position != nullptr && gap != nullptr && speed != nullptr && lap != nullptr);
  auto* meter = dynamic_cast<Widgets::Label*>(page->FindChild("HUD_speedometer", false));
  Widgets::BarPointerBehaviour* bar = nullptr;
  auto* holder = dynamic_cast<Widgets::Widget*>(page->FindChild("HUD_race_bar", false));
  if (holder != nullptr) {
    for (int i = 0; i < holder->GetBehaviourCount() && bar == nullptr; ++i) {
      bar = dynamic_cast<Widgets::BarPointerBehaviour*>(holder->GetBehaviourEntry(i).behaviour);
    }
  }
  auto* flag = dynamic_cast<Widgets::FastWidget*>(page->FindChild("HUD_flags", false));
  for (int frame = 0; frame < 30 && position->GetYourPosition().GetPlacedObject() == nullptr; ++frame) game.Frame();
  game.Frames(2);
  Widgets::DataView::IModel* view = page->GetModel();
  ASSERT_NE(view, nullptr) << "the page carries the player's HUD data view";

  hudtest::HudRace race(4);  // places follow the vehicle order; the player rides third
  race.CurrentFinishLap = 2;
  CZL_BaseVehicle* player = race.vehicles[2]->vehicle.get();
  RaceHudFeed feed("RaceHudPage");
  auto frame = [&] {
    feed.Update(0.5f, &race, player, view, page);
    game.Frames(2);
  };
  race.Results(2).fDistanceRun = 10.0f;
  frame();
  EXPECT_EQ(ClipText(position->GetYourPosition()), "3");
  EXPECT_EQ(ClipText(position->GetPositionOf()), "4");
  EXPECT_EQ(ClipText(*lap), "1");

  // The player closes his first lap 1.25 s after the rider ahead, 5 m further on in the frame.
  for (int i : {1, 2}) {
    race.Results(i).fRaceTime = i == 1 ? 61.25f : 62.5f;
    race.Results(i).EndLap(true, true);
  }
  race.Results(2).fDistanceRun = 15.0f;
  frame();
  EXPECT_EQ(ClipText(*lap), "2");
  EXPECT_EQ(ClipText(gap->GetBefore()), "+1.250");
  EXPECT_EQ(ClipText(speed->GetSpeed()), "36");
  // The speedometer shows the same 10 m/s through its binding, and in miles an hour once the
  // player's unit changes (the unit shows with the next speed).
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(ClipText(*meter), "36");
  const bool miles = false;
  {
    Widgets::DataView::ModelCommitGuard commit(view);
    view->SetValueAt<bool>("IsKmh", &miles);
  }
  race.Results(2).fDistanceRun = 21.0f;  // 12 m/s
  frame();
  EXPECT_EQ(ClipText(*meter), "26") << "12 m/s is 26.8 mph, truncated";
  // The race bar: measured once its area is drawn, 200 wide over the race's 0..1.
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsMeasured());
  // Once measured its pointer goes to each new value at once.
  auto* pointer = dynamic_cast<Widgets::Widget*>(Widgets::FindByDottedPath(holder, "Gauge.Pointer"));
  ASSERT_NE(pointer, nullptr);
  for (float value : {0.25f, 0.75f}) {
    bar->pointerValue.Set(value);
    EXPECT_FLOAT_EQ(pointer->GetPosition().x, value * 200.0f) << value;
  }
  // The player's flag clip: nothing until his flag, then the chequered flag at his finish; another
  // rider's finish does not touch it.
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(flag->GetPlacedObject(), nullptr);
  EXPECT_EQ(flag->GetPlacedObject()->CountChildren(), 0);
  for (int rider : {1, 2}) {
    CAbsRace::VehicleEventParams finished(rider, race.vehicles[rider]->vehicle->GetParticipantObjId());
    EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata(), &finished);
    game.Frames(2);
    EXPECT_EQ(flag->GetPlacedObject()->CountChildren(), rider == 2 ? 1 : 0) << "rider " << rider;
  }

  // He passes the rider ahead and finishes: second, the lap stays the race's last.
  race.Results(2).iPos = 1;
  race.Results(1).iPos = 2;
  race.Results(2).fRaceTime = 120.0f;
  race.Results(2).EndLap(true, true);
  frame();
  EXPECT_EQ(ClipText(position->GetYourPosition()), "2");
  EXPECT_EQ(ClipText(*lap), "2");

  const bool off = false;
  {
    Widgets::DataView::ModelCommitGuard commit(view);
    view->SetValueAt<bool>("PositionEnabled", &off);
  }
  game.Frames(1);
  EXPECT_FALSE(position->IsVisible()) << "the position option off hides the block";

  feed.Unlink(page);
  if (CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer()) player->CloseFlashFile(page->GetFlashFile()->GetFileNumber());
  game.Frames(2);
}

// The overprint before the start: what its controller writes into the data view shows in the
// shipped movie's fields.
TEST_F(RaceHudPage, TheOverprintShowsItsRiderAndWeatherValues) {
  ScriptedGame game;
  ASSERT_TRUE(game.IsReady());
  game.Frames(4);
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  View* page = factory->CreateViewById(CObjectId("PreRaceOverprintPage"));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetFlashFile(), nullptr);
  const char* const names[] = {"TXT_PlayerName", "TXT_AirTemp", "TXT_TrackTemp", "TXT_WindSpeed", "TXT_WindDirection"};
  std::vector<Widgets::Label*> labels;
  for (const char* name : names) {
    labels.push_back(dynamic_cast<Widgets::Label*>(page->FindChild(name, false)));
    ASSERT_NE(labels.back(), nullptr) << name;
  }
  for (int frame = 0; frame < 30 && labels[0]->GetPlacedObject() == nullptr; ++frame) game.Frame();
  Widgets::DataView::IModel* view = page->GetModel();
  ASSERT_NE(view, nullptr) << "the page carries the overprint's data view";
  auto literal = [](const char16_t* text) {
    TextLib::TextEntry entry;
    entry.SetLiteral(text);
    return entry;
  };
  {
    Widgets::DataView::ModelCommitGuard commit(view);
    const TextLib::TextEntry rider = literal(u"Rider Two");
    const TextLib::TextEntry wind = literal(u"2.8");
    const TextLib::TextEntry direction = literal(u"East");
    const int air = 68, ground = -3;
    view->SetValueAt<TextLib::TextEntry>("PlayerName", &rider);
    view->SetValueAt<int>("AirTempValue", &air);
    view->SetValueAt<int>("TrackTempValue", &ground);
    view->SetValueAt<TextLib::TextEntry>("WindSpeedText", &wind);
    view->SetValueAt<TextLib::TextEntry>("Direction", &direction);
  }
  game.Frames(2);
  const std::vector<std::string> shown = {ClipText(*labels[0]), ClipText(*labels[1]), ClipText(*labels[2]),
                                          ClipText(*labels[3]), ClipText(*labels[4])};
  EXPECT_EQ(shown, (std::vector<std::string>{"Rider Two", "68", "-3", "2.8", "East"}));
  if (CZL_ZPlayer* player = CZL_App::GetApp()->GetPlayer()) player->CloseFlashFile(page->GetFlashFile()->GetFileNumber());
  // The page's texture set is let go over the frames after the close: the game ends once it has gone,
  // so that nothing of it is left to the next test's game (the sanitizer saw that game's pages leak).
  game.Frames(30);
}

}  // namespace race_hud_page_tests

#endif
