// The race HUD's messages and read-outs: the slot pool of the queued messages, the HUD queue that
// shows them one at a time, and the member texts the HUD widgets bind in their clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/racing/CompositeSpeed.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Item.h"
#include "widgets/racing/LastLap.h"
#include "widgets/racing/Position.h"
#include "widgets/racing/RealTimeGap.h"
#include "widgets/racing/TimedPriorityQueue.h"
#include "widgets/racing/WrongWay.h"

namespace racing_hud_tests {

using namespace Widgets;
using namespace Widgets::Racing;

// Keeps one char per UTF-16 unit, which is enough for the ASCII texts used here; other characters
// would be cut down. A null pointer gives an empty string.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

std::string TextOf(const TextLib::TextEntry& entry) { return Narrow(entry.GetText(nullptr)); }

// Keeps what it was handed and calls nothing back.
struct RecordingQueue : ITimedPriorityQueue {
  // Stores the bare pointer. The elements belong to the widget's pool, so a slot that is used
  // again shows up here as the same pointer a second time.
  void Push(TimedPriorityQueueElement* element) override { pushed.push_back(element); }
  std::vector<TimedPriorityQueueElement*> pushed;
};

GenericNotification::GenericNotificationInfo NotificationOf(const char16_t* text) {
  GenericNotification::GenericNotificationInfo info;
  info.text.SetLiteral(text);
  return info;
}

// Without Init there are no slots, so ShowInfo has nothing to push. The -1 from FindFreeSlot means
// that no slot is free.
TEST(QueuedMessagePool, AnUninitialisedPoolDropsEveryPush) {
  QueuedGenericNotification widget("HUD_laps", nullptr);
  RecordingQueue queue;
  widget.SetQueue(&queue);
  const auto info = NotificationOf(u"2 LAPS");
  for (int i = 0; i < 5; ++i) widget.ShowInfo(&info);
  EXPECT_EQ(widget.GetCount(), -1);
  EXPECT_TRUE(queue.pushed.empty());
  EXPECT_EQ(widget.FindFreeSlot(), -1);
}

TEST(QueuedMessagePool, LowestFreeSlotFirstAndDropsWhenFull) {
  QueuedGenericNotification widget("HUD_laps", nullptr);
  RecordingQueue queue;
  widget.SetQueue(&queue);
  // Both values are copied into the element that ShowInfo fills, which is where the queue can read
  // them.
  widget.SetPriority(4);
  widget.SetDuration(1.5f);
  widget.Init(2);
  const auto first = NotificationOf(u"FIRST");
  const auto second = NotificationOf(u"SECOND");
  const auto third = NotificationOf(u"THIRD");
  widget.ShowInfo(&first);
  widget.ShowInfo(&second);
  // Both slots are taken, so this message is dropped: nothing is pushed and the two waiting
  // elements stay as they were.
  widget.ShowInfo(&third);
  ASSERT_EQ(queue.pushed.size(), 2u) << "the third message finds no slot";
  EXPECT_EQ(queue.pushed[0], widget.GetElement(0));
  EXPECT_EQ(queue.pushed[1], widget.GetElement(1));
  EXPECT_EQ(widget.GetElement(0)->m_priority, 4);
  EXPECT_FLOAT_EQ(widget.GetElement(0)->m_duration, 1.5f);
  EXPECT_EQ(TextOf(widget.GetElement(1)->text), "SECOND");

  // The recording queue never calls back, so the test releases the element itself, as a queue
  // would once it is done with it.
  queue.pushed[0]->Release();
  EXPECT_TRUE(widget.IsSlotFree(0));
  queue.pushed[0]->Release();  // released twice: nothing more happens
  EXPECT_FALSE(widget.IsSlotFree(1));
  // Slot 1 is still held by "SECOND". The search starts from the lowest index and gives slot 0,
  // whose old text is overwritten.
  widget.ShowInfo(&third);
  ASSERT_EQ(queue.pushed.size(), 3u);
  EXPECT_EQ(queue.pushed[2], widget.GetElement(0)) << "slot 0 is taken again";
  EXPECT_EQ(TextOf(widget.GetElement(0)->text), "THIRD");
}

// The single slot is kept busy throughout, so a release that reached it by mistake would show up
// as a free slot.
TEST(QueuedMessagePool, ReleaseOfASlotOutsideThePoolChangesNothing) {
  QueuedGenericEvent widget("HUD_holeshot", nullptr);
  widget.Init(1);
  GenericEvent::GenericEventInfo info;
  widget.ShowInfo(&info);
  ASSERT_FALSE(widget.IsSlotFree(0));
  // The pool has only index 0. The values stand for just below the range, just past its end and
  // far outside it.
  for (int slot : {-1, 1, 1000}) {
    QueuedGenericEvent::Element stray;
    stray.m_slot = slot;
    // With a real owner the call does reach the widget, so it is the slot number that has to be
    // turned down there.
    stray.m_owner = &widget;
    stray.Release();
    EXPECT_FALSE(widget.IsSlotFree(0)) << slot;
  }
  widget.Release(nullptr);
  EXPECT_FALSE(widget.IsSlotFree(0));
  // A default element has no owner. It is never ready, and Show and Release must return without
  // reaching for a widget.
  QueuedGenericEvent::Element ownerless;
  EXPECT_FALSE(ownerless.IsReady());
  ownerless.Show();
  ownerless.Release();
}

// ---- in a movie

// A HUD clip "clip" whose own timeline stops on its second frame and runs two frames on when played,
// holding the named text fields (and one shape that is no text).
std::string HudMovie(const std::vector<std::string>& fields, const char* clip = "HUD_clip") {
  std::string movie = "movie 0 0 1280 720 fps 30\n";
  int id = 1;
  // Field i gets the character id i + 1 and is placed below at depth i + 1. The shape uses id 50
  // and depth 40 and the clip id 60, so a list has to stay under 40 fields to avoid a clash.
  for (size_t i = 0; i < fields.size(); ++i) movie += "edittext " + std::to_string(id++) + " 0 0 200 40\n";
  movie += "shape 50 0 0 4 4\n  fill solid FFFFFFFF\n  style move 0 0 fill0 1\n  edge 4 0\n  edge 0 4\n  edge -4 0\n  edge 0 -4\nend\n";
  movie += "sprite 60\n";
  for (size_t i = 0; i < fields.size(); ++i) {
    movie += "place " + std::to_string(i + 1) + " " + std::to_string(i + 1) + " name \"" + fields[i] + "\"\n";
  }
  // Four frames in all: the stop runs on the second, and the last two are what the clip has left
  // to play once a message starts it.
  movie += "place 40 50 name \"IMG_other\"\nshow\ndo stop\nshow\nshow\nshow\nendsprite\n";
  movie += std::string("place 1 60 name \"") + clip + "\" at 100 100\nshow\ndo stop\nshow\n";
  return movie;
}

// Offers the placed objects to one widget before the usual binding. It keeps a bare pointer, so
// the widget is not owned by the view.
class HudView : public CZL_ZView {
 public:
  HudView(CZL_ZFlashFile* file, FastWidget* widget) : CZL_ZView(file), m_widget(widget) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    // The first test keeps a widget that has its clip from being linked again. Objects the widget
    // does not take, and those that come after it is bound, go on to the base view.
    if (m_widget->GetPlacedObject() == nullptr && m_widget->LinkPlacedObj(object)) return true;
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  FastWidget* m_widget;
};

class RacingHudMovieTest : public movietest::PlayTest {
 public:
  // Opens the HUD movie with a HudView for this widget and runs the first update, after which the
  // tests look for bound labels. The view is set before that update. Null means that the movie did
  // not open or that its first update failed.
  CZL_ZFlashFile* OpenHud(FastWidget& widget, const std::vector<std::string>& fields) {
    m_withView = false;
    CZL_ZFlashFile* file = Open(HudMovie(fields), "Menu/Hud.kzf");
    if (file == nullptr) return nullptr;
    file->SetView(new HudView(file, &widget));
    if (!file->Update(0.0f)) return nullptr;
    return file;
  }
  // Frames until the clip stands on its stop frame.
  static bool RunUntilStopped(CZL_ZFlashFile* file, FastWidget& widget) {
    // The limit of ten frames makes a clip that never stops fail the test instead of hanging it.
    for (int i = 0; i < 10; ++i) {
      if (widget.GetClip() != nullptr && widget.GetClip()->stopped != 0) return true;
      file->Update(1.0f / 30.0f);
    }
    // The loop looks before each update, so the state after the tenth one is seen only here.
    return widget.GetClip() != nullptr && widget.GetClip()->stopped != 0;
  }
};

TEST_F(RacingHudMovieTest, AnEventWithoutANameFieldStillShowsItsTitleAndPlays) {
  GenericEvent widget("HUD_clip", nullptr);
  CZL_ZFlashFile* file = OpenHud(widget, {"TXT_holeshot_title"});
  ASSERT_NE(file, nullptr);
  ASSERT_NE(widget.GetTitleLabel().GetPlacedObject(), nullptr);
  EXPECT_EQ(widget.GetNameLabel().GetPlacedObject(), nullptr);
  // The clip must stand still first; otherwise it could be found playing at the end without
  // ShowInfo having started it.
  ASSERT_TRUE(RunUntilStopped(file, widget));

  GenericEvent::GenericEventInfo info;
  info.title.SetLiteral(u"HOLESHOT");
  info.name.SetLiteral(u"R. VANCE");
  widget.ShowInfo(&info);
  EXPECT_EQ(TextOf(widget.GetTitleLabel().GetText()), "HOLESHOT");
  EXPECT_EQ(TextOf(widget.GetNameLabel().GetText()), "R. VANCE") << "the unbound label keeps the name";
  file->Update(1.0f / 30.0f);
  EXPECT_EQ(widget.GetClip()->stopped, 0) << "the event clip plays";
}

// No movie is open, so the widget itself has no clip and ShowInfo leaves even the title empty. In
// the test above the widget was bound and only one label was not, and that label did take its
// text.
TEST_F(RacingHudMovieTest, AnUnboundEventShowsNothing) {
  GenericEvent widget("HUD_elsewhere", nullptr);
  GenericEvent::GenericEventInfo info;
  info.title.SetLiteral(u"HOLESHOT");
  widget.ShowInfo(&info);
  EXPECT_EQ(TextOf(widget.GetTitleLabel().GetText()), "");
}

TEST_F(RacingHudMovieTest, QueuedNotificationsShowThroughTheQueueOneAtATimeByPriority) {
  QueuedGenericNotification widget("HUD_clip", nullptr);
  CZL_ZFlashFile* file = OpenHud(widget, {"TXT_last_laps"});
  ASSERT_NE(file, nullptr);
  ASSERT_NE(widget.GetTextLabel().GetPlacedObject(), nullptr);
  TimedPriorityQueue queue;
  widget.SetQueue(&queue);
  widget.SetDuration(0.1f);
  widget.Init(4);

  const auto low = NotificationOf(u"LOW");
  const auto high = NotificationOf(u"HIGH");
  const auto lowToo = NotificationOf(u"LOW TOO");
  // The priority is taken over at each ShowInfo, so changing it between calls gives every message
  // its own and leaves those already queued alone.
  widget.SetPriority(1);
  widget.ShowInfo(&low);
  widget.SetPriority(5);
  widget.ShowInfo(&high);
  widget.SetPriority(1);
  widget.ShowInfo(&lowToo);
  EXPECT_EQ(TextOf(widget.GetTextLabel().GetText()), "") << "a queued message is not shown at once";
  EXPECT_EQ(queue.GetWaitingCount(), 3);

  std::vector<std::string> shown;
  // Sixty frames are ample for three messages of 0.1 seconds, about three frames each, and they
  // end the loop if one never shows.
  for (int frame = 0; frame < 60 && shown.size() < 3; ++frame) {
    queue.Update(1.0f / 30.0f);
    if (queue.GetShown() != nullptr) {
      const std::string text = TextOf(widget.GetTextLabel().GetText());
      // A message stays up for several frames, so its text is noted only when it differs from the
      // last one.
      if (shown.empty() || shown.back() != text) shown.push_back(text);
      // Waiting, showing and finished messages must add up to three. With HIGH up that is 2 + 1 +
      // 0, with LOW 1 + 1 + 1, and with LOW TOO 0 + 1 + 2.
      EXPECT_EQ(queue.GetWaitingCount() + 1 + static_cast<int>(shown.size()) - 1, 3) << "one shown at a time";
    }
    // The movie has to advance along with the queue, because an element is ready only while the
    // clip stands on its stop frame.
    file->Update(1.0f / 30.0f);
  }
  // HIGH has priority 5 and overtakes LOW, which was pushed before it. The two messages of
  // priority 1 keep the order they were pushed in.
  EXPECT_EQ(shown, (std::vector<std::string>{"HIGH", "LOW", "LOW TOO"}));
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(widget.IsSlotFree(slot)) << slot;
}

// The test plays the queue's part step by step: it asks whether the element is ready, shows it and
// releases it. Showing must fill the clip directly, since a way back through the queue would push
// the same message again.
TEST_F(RacingHudMovieTest, ShowingFreesTheSlotAndNeverQueuesAgain) {
  QueuedGenericEvent widget("HUD_clip", nullptr);
  CZL_ZFlashFile* file = OpenHud(widget, {"TXT_holeshot_title", "TXT_holeshot_name"});
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(RunUntilStopped(file, widget));
  RecordingQueue queue;
  widget.SetQueue(&queue);
  widget.Init(1);
  GenericEvent::GenericEventInfo info;
  info.title.SetLiteral(u"HOLESHOT");
  info.name.SetLiteral(u"R. VANCE");
  widget.ShowInfo(&info);
  ASSERT_EQ(queue.pushed.size(), 1u);
  EXPECT_TRUE(queue.pushed[0]->IsReady()) << "the clip stands on its stop frame";

  queue.pushed[0]->Show();
  EXPECT_EQ(queue.pushed.size(), 1u) << "showing does not push again";
  EXPECT_TRUE(widget.IsSlotFree(0)) << "the slot is free before the queue releases the element";
  EXPECT_EQ(TextOf(widget.GetNameLabel().GetText()), "R. VANCE");
  file->Update(1.0f / 30.0f);
  EXPECT_FALSE(queue.pushed[0]->IsReady()) << "the clip plays the message";
  // The slot was given back by Show already, so this later release finds it free and must leave it
  // so.
  queue.pushed[0]->Release();
  EXPECT_TRUE(widget.IsSlotFree(0));
}

TEST_F(RacingHudMovieTest, ReadOutsBindTheirTextsByName) {
  {
    CompositeSpeed speed("HUD_clip", nullptr);
    ASSERT_NE(OpenHud(speed, {"TXT_unit"}), nullptr);
    EXPECT_NE(speed.GetUnit().GetPlacedObject(), nullptr) << "the unit binds while the speed is unbound";
    EXPECT_EQ(speed.GetSpeed().GetPlacedObject(), nullptr);
    EXPECT_EQ(speed.GetSpeed().GetGlyphMode(), 1);
    EXPECT_STREQ(speed.GetSpeed().GetGlyphSet().c_str(), "0123456789 ");
    // The shape is a child of the clip but not one of the texts this widget looks for, so it is
    // refused.
    EXPECT_FALSE(speed.OfferChild(Find(m_files.back().get(), "IMG_other")));
    // The movie is let go while the widget its view points to is still in scope.
    m_files.clear();
  }
  {
    Position position("HUD_clip", nullptr);
    // The fields are placed in the opposite order to the labels checked below, so a match has to
    // come from the name and not from the position.
    ASSERT_NE(OpenHud(position, {"TXT_position_of", "TXT_your_position"}), nullptr);
    for (Label* label : {&position.GetYourPosition(), &position.GetPositionOf()}) {
      ASSERT_NE(label->GetPlacedObject(), nullptr) << label->GetName();
      EXPECT_EQ(label->GetPlacedObject()->GetTextMode(), 1) << "the digits are prepared";
    }
    m_files.clear();
  }
  {
    RealTimeGap gap("HUD_clip", nullptr);
    ASSERT_NE(OpenHud(gap, {"TXT_AI_time_before", "TXT_AI_time_after"}), nullptr);
    EXPECT_STREQ(gap.GetLabel(0)->GetName(), "TXT_AI_time_before");
    EXPECT_NE(gap.GetLabel(0)->GetPlacedObject(), nullptr);
    EXPECT_NE(gap.GetLabel(1)->GetPlacedObject(), nullptr);
    // Index 2 is one past the two labels and gives null.
    EXPECT_EQ(gap.GetLabel(2), nullptr);
    m_files.clear();
  }
  {
    LastLap laps("HUD_clip", nullptr);
    // The key is there from construction on; this widget is never bound to a movie here.
    EXPECT_EQ(laps.GetLabel().GetText().GetKey(), CObjectId("LAPS_LEFT"));
    WrongWay wrongWay("HUD_clip", nullptr);
    // With no fields the clip holds only the shape "IMG_other". The widget finds its clip, but its
    // image must stay unbound.
    ASSERT_NE(OpenHud(wrongWay, {}), nullptr);
    EXPECT_EQ(wrongWay.GetImage().GetPlacedObject(), nullptr) << "the shape is not the warning";
  }
}

TEST(RacingItem, ShowsNoIconUntilItGetsAnImage) {
  Item item("HUD_item", nullptr);
  EXPECT_FALSE(item.GetItemBitmap().IsVisible());
  // Rules out that the icon was there from the start, so the match at the end can be credited to
  // SetItemImage.
  EXPECT_NE(item.GetItemBitmap().GetTextureId(), CObjectId("ICON_boost"));
  EXPECT_EQ(item.GetClassID().GetId(), CObjectId("Item"));
  // One call does both: it sets the texture, whose id is made from this name, and makes the bitmap
  // visible.
  item.SetItemImage("ICON_boost");
  EXPECT_TRUE(item.GetItemBitmap().IsVisible());
  EXPECT_EQ(item.GetItemBitmap().GetTextureId(), CObjectId("ICON_boost"));
}

}  // namespace racing_hud_tests
