// Movies playing: the frame step and its timing, seeks of the main timeline and of sprites, frame
// labels with a meaning, instance names, and the display-list tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "movieplayer/display/ZL_ZBinDisplayList.h"

namespace {

using movietest::PlayTest;

// At 30 fps each of these empty frames lasts 1/30 s, and Frames(n) has the frames 0 to n - 1.
std::string Frames(int count) {
  std::string s = "movie 0 0 100 100 fps 30\n";
  for (int i = 0; i < count; ++i) s += "show\n";
  return s;
}

TEST_F(PlayTest, UpdatesPlayTheFramesTheirTimeMakesDue) {
  struct Step {
    float dt;
    int frame;  // the main timeline's frame after the update
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // At 30 fps, 0.05 s is one and a half frames. After frame 0 the first such update plays frame 1
  // and keeps half a frame; the second has two whole frames due and ends on 3. A pause of 1 s
  // counts as 0.2 s, which is six frames, 0 to 6. A first update of 0.05 s plays its one due frame
  // plus the extra one, ending on 1.
  const Case cases[] = {
      // The first update plays one frame more than its time; 0.05 s keeps 0.0167 s for the next.
      {"first, then 0.05 s twice", {{0.0f, 0}, {0.05f, 1}, {0.05f, 3}}},
      {"a long pause is clamped to 0.2 s", {{0.0f, 0}, {1.0f, 6}}},
      {"a first update of 0.05 s", {{0.05f, 1}}},
  };
  for (const Case& c : cases) {
    // Every case needs a movie that has not been updated yet, because the first update differs
    // from the later ones. Forty frames keep the end out of reach.
    CZL_ZFlashFile* file = Open(Frames(40));
    ASSERT_NE(file, nullptr);
    for (const Step& s : c.steps) {
      ASSERT_TRUE(file->Update(s.dt)) << c.name;
      EXPECT_EQ(file->GetParser()->GetCurrentFrame(), s.frame) << c.name << " after " << s.dt;
    }
  }
  CZL_ZFlashFile* file = Open(Frames(40));
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(0.05f));
  // 0.05 s less one frame of 0.0333 s is what must be carried over.
  EXPECT_NEAR(file->GetAccumulator(), 0.0167, 0.0001);
}

// Sprite 2 has frames 0 to 4, with a child at depth 1 from frame 0 and another at depth 2 from
// frame 2. On the main timeline, frame 2 holds a placement, a label and a stop, the three things a
// seek across it treats differently.
const char kSeekMovie[] =
    "movie 0 0 100 100 fps 30\n"
    "bitmap 1 \"A\" 10 10\n"
    "sprite 2\n"
    "place 1 1\n"
    "show\n"
    "show\n"
    "place 2 1\n"
    "show\n"
    "show\n"
    "show\n"
    "endsprite\n"
    "place 1 1 name \"I_first\"\n"
    "place 3 2 name \"I_clip\"\n"
    "show\n"         // 0
    "show\n"         // 1
    "place 2 1 name \"I_second\"\n"
    "label \"L2\"\n"
    "do stop\n"
    "show\n"         // 2
    "show\n"         // 3
    "show\n"         // 4
    "show\n";        // 5

TEST_F(PlayTest, MainTimelineSeeksRewindOnlyBackwards) {
  struct Case {
    int from, to;
    bool rewinds;
    int next;  // the frame the step after the seek plays
  };
  // Going forward plays the target next. Going back from 3 to 1 starts over and then plays 1.
  // Seeking the frame that is already current does nothing, so the step after it plays 4, and so
  // does a target beyond the last frame, 5.
  const Case cases[] = {{1, 3, false, 3}, {1, 2, false, 2}, {3, 1, true, 1}, {3, 3, false, 4}, {3, 99, false, 4}};
  for (const Case& c : cases) {
    CZL_ZFlashFile* file = Open(kSeekMovie);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    CZL_ZBinParser* parser = file->GetParser();
    while (parser->GetCurrentFrame() < c.from) parser->Parse(nullptr);
    // Stepping to the start frame may have reported "L2" already; clearing leaves just what the
    // seek and the step after it report.
    if (m_view != nullptr) m_view->labels.clear();
    // Compared with the count after the seek instead of with 0, since the frames played so far may
    // have left actions waiting.
    const int pending = file->CountPendingActions();
    // A mark on the first object shows whether it survived.
    RootAt(file, 1)->Set3DSlot(5);
    parser->GoToFrame(c.to, nullptr);
    ASSERT_NE(RootAt(file, 1), nullptr);
    // An object placed anew by a rewind doesn't carry the mark, so a slot other than 5 means that
    // the old object is gone.
    EXPECT_EQ(RootAt(file, 1)->Get3DSlot() != 5, c.rewinds) << c.from << " -> " << c.to;
    EXPECT_EQ(parser->Parse(nullptr), c.next) << c.from << " -> " << c.to;
    if (c.from == 1 && c.to == 3) {
      // Frame 2 was passed over: its placement happened, its label and its stop did not.
      ASSERT_NE(Find(file, "second"), nullptr);
      EXPECT_TRUE(Find(file, "second")->IsInitialised());
      EXPECT_EQ(Labels(), std::vector<std::string>{});
      EXPECT_EQ(file->CountPendingActions(), pending);
      EXPECT_FALSE(parser->IsStopped());
    }
  }
}

TEST_F(PlayTest, SpriteSeeksRewindAtTheirOwnFrameAndKeepChildrenOfTheFirstFrame) {
  CZL_ZFlashFile* file = Open(kSeekMovie);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* clip = Find(file, "clip");
  ASSERT_NE(clip, nullptr);
  SpritePlayback* s = clip->GetPlayback();
  ASSERT_NE(s, nullptr);
  CZL_ZBinParser* parser = file->GetParser();
  // Its first frame played when it was placed, the second in the frame pass of the same update.
  EXPECT_EQ(s->currentFrame, 1);
  // Two steps take the sprite from frame 1 to 3, across frame 2 where its second child is placed.
  parser->Parse(s);
  parser->Parse(s);
  ASSERT_EQ(s->currentFrame, 3);
  ASSERT_NE(ChildAt(clip, 2), nullptr);
  // Both children are marked, so that after the seek a kept object can be told from a new one at
  // the same depth.
  ChildAt(clip, 1)->Set3DSlot(5);
  ChildAt(clip, 2)->Set3DSlot(5);
  // Frame 3 is the current frame. The main timeline ignores such a seek; a sprite rewinds and runs
  // up to the frame again.
  parser->GoToFrame(3, s);
  // The child of the first frame stayed (kept, then placed again), the later one was placed anew.
  ASSERT_NE(ChildAt(clip, 1), nullptr);
  ASSERT_NE(ChildAt(clip, 2), nullptr);
  EXPECT_EQ(ChildAt(clip, 1)->Get3DSlot(), 5);
  // -1 is the slot of an object that has been given none, so this child is a new one.
  EXPECT_EQ(ChildAt(clip, 2)->Get3DSlot(), -1);
  // The rewind leaves frame 3 still to be played, where a seek that did nothing would give 4.
  EXPECT_EQ(parser->Parse(s), 3);
}

TEST_F(PlayTest, RemoveObject2SparesAChildKeptByARewind) {
  // The sprite's frame 0 removes depth 1 before it places it. On the first play there is nothing
  // to remove; after a rewind the tag meets the child that the rewind kept.
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "bitmap 1 \"A\" 10 10\n"
      "sprite 2\nremove 1\nplace 1 1\nshow\nshow\nendsprite\n"
      "place 1 2 name \"I_clip\"\n"
      "show\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* clip = Find(file, "clip");
  SpritePlayback* s = clip->GetPlayback();
  file->GetParser()->Parse(s);
  ChildAt(clip, 1)->Set3DSlot(4);
  file->GetParser()->GoToFrame(0, s);
  // The rewind flags the child as kept and doesn't destroy it; the flag lasts until frame 0 is
  // played again.
  ASSERT_TRUE(ChildAt(clip, 1)->IsKept());
  file->GetParser()->Parse(s);
  ASSERT_NE(ChildAt(clip, 1), nullptr);
  // The mark is still there, so the remove tag passed over the kept child and the place tag took
  // the same object back, clearing its flag.
  EXPECT_EQ(ChildAt(clip, 1)->Get3DSlot(), 4);
  EXPECT_FALSE(ChildAt(clip, 1)->IsKept());
}

TEST_F(PlayTest, NavigationLabels) {
  struct Case {
    const char* label;
    bool view;
    int number;
    std::vector<std::string> navigation;
    bool stops;
  };
  // "FRM_NAV_EN2" with a view depends on the number: 2 switches navigation on and stops the
  // timeline, 3 does neither. Without a view the number doesn't matter: navigation goes on and the
  // movie keeps playing. "FRM_NAV_EN" switches it on without a stop, and the lower-case row shows
  // that case is ignored.
  const Case cases[] = {
      {"FRM_NAV_EN2", true, 2, {"on"}, true},
      {"FRM_NAV_EN2", true, 3, {}, false},
      {"FRM_NAV_EN2", false, 3, {"on"}, false},
      {"FRM_NAV_EN", true, 3, {"on"}, false},
      {"frm_nav_dis", true, 3, {"off"}, false},
  };
  for (const Case& c : cases) {
    // The host, the view and the number are set before the movie is opened. A new host also drops
    // the navigation calls of the previous case.
    m_host = movietest::RecordingHost();
    m_withView = c.view;
    m_navigationNumber = c.number;
    CZL_ZFlashFile* file = Open(std::string("movie 0 0 100 100 fps 30\nlabel \"") + c.label + "\"\nshow\nshow\n");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    EXPECT_EQ(m_host.navigation, c.navigation) << c.label << " " << c.number;
    EXPECT_EQ(file->GetParser()->IsStopped(), c.stops) << c.label << " " << c.number;
    // The view hears of the label in its original spelling, whether or not the label had an
    // effect.
    EXPECT_EQ(Labels(), c.view ? std::vector<std::string>{c.label} : std::vector<std::string>{});
  }
}

TEST_F(PlayTest, TheLastFrameAnnouncesItselfBeforeTheEnd) {
  CZL_ZFlashFile* file = Open(Frames(3));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(Labels(), std::vector<std::string>{});
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 2);
  // The movie has no such label; the player reports it when the last of the frames 0 to 2 is
  // played, one step before the end.
  EXPECT_EQ(Labels(), std::vector<std::string>{"FRM_LAST_FRAME"});
  // The next step meets the End: the movie asks to be closed.
  EXPECT_FALSE(file->Update(1.0f / 30.0f));
}

TEST_F(PlayTest, ExitEndJumpsToTheExitPartOnlyWhenItIsATagOfTheMainTimeline) {
  // The tag after the label (2 bytes of actions), a ShowFrame and the End make the exit part.
  CZL_ZFlashFile* jump = Open(
      "movie 0 0 100 100 fps 30\n"
      "label \"FRM_EXIT_end\"\ndo stop\nshow\n"
      "show\n"
      "do play\nshow\n",
      "Menu/Jump.kzf");
  ASSERT_NE(jump, nullptr);
  ASSERT_TRUE(jump->Update(0.0f));
  // "do play" is as long as the "do stop" after the label, and with its show it closes the movie,
  // so it is the exit part. Playback lands in frame 2 within the first update and never shows
  // frame 1.
  EXPECT_EQ(jump->GetParser()->GetCurrentFrame(), 2);
  EXPECT_FALSE(jump->GetParser()->IsStopped());

  // Here the same place holds no tag: no jump, the frame plays on.
  CZL_ZFlashFile* damaged = Open(
      "movie 0 0 100 100 fps 30\n"
      "label \"FRM_EXIT_end\"\ndo stop\nshow\n"
      "show\nshow\n",
      "Menu/Damaged.kzf");
  ASSERT_NE(damaged, nullptr);
  ASSERT_TRUE(damaged->Update(0.0f));
  EXPECT_EQ(damaged->GetParser()->GetCurrentFrame(), 0);
  // Frame 0 is finished in the normal way, so its own stop takes effect.
  EXPECT_TRUE(damaged->GetParser()->IsStopped());
}

TEST(PlaceOptions, InstanceNamePrefixes) {
  struct Case {
    const char* full;
    const char* name;
    int vertical, horizontal, platform, enable, unbound, visible;
  };
  // "TR_PC_n_Bar" is read prefix by prefix: T sets the vertical anchor 1, R the horizontal 2, PC
  // the platform mask 0x01, n the enable flag, and "Bar" is left. i sets enable and unbound
  // together, and H hides the object. A prefix that isn't known, or is empty as in "_x", stays
  // part of the name.
  const Case cases[] = {
      {"TR_PC_n_Bar", "Bar", 1, 2, 0x01, 1, 0, 1},
      {"T_B_x", "x", 2, 0, 0xFF, 0, 0, 1},      // the second pass overrides the first
      {"rb_i_Logo", "Logo", 2, 2, 0xFF, 1, 1, 1},
      {"H_X360_menu", "menu", 0, 0, 0x04, 0, 0, 0},
      {"TT_x", "TT_x", 0, 0, 0xFF, 0, 0, 1},    // a repeated class is no anchor
      {"_x", "_x", 0, 0, 0xFF, 0, 0, 1},
      {"QA_Debug", "QA_Debug", 0, 0, 0xFF, 0, 0, 1},
      {"I_I_deep", "deep", 0, 0, 0xFF, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ZPlaceOptions o;
    CZL_ZBinDisplayList::ParsePlaceOptions(c.full, &o);
    EXPECT_STREQ(o.name, c.name) << c.full;
    // A value is read only when its flag says the name set it; otherwise the default stands in, so
    // the table can list the effective value for each row.
    EXPECT_EQ(o.hasVerticalAnchor ? o.verticalAnchor : 0, c.vertical) << c.full;
    EXPECT_EQ(o.hasHorizontalAnchor ? o.horizontalAnchor : 0, c.horizontal) << c.full;
    EXPECT_EQ(o.hasPlatformMask ? o.platformMask : 0xFF, c.platform) << c.full;
    EXPECT_EQ(o.enable, c.enable) << c.full;
    EXPECT_EQ(o.enableUnbound, c.unbound) << c.full;
    EXPECT_EQ(o.hasVisibility ? o.visible : 1, c.visible) << c.full;
  }
}

TEST_F(PlayTest, PlacedNamesCarryTheirOptionsAnd3DSlots) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "bitmap 1 \"A\" 10 10\n"
      "place 1 1 name \"TR_PC_n_Bar\"\n"
      "place 2 1 name \"i_Car_MOV_3D03\"\n"
      "place 3 1 name \"I_MOV_3D09\"\n"
      "place 4 1 name \"X360_n_Pad\"\n"
      "show\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* bar = RootAt(file, 1);
  EXPECT_STREQ(bar->GetName(), "Bar");
  EXPECT_EQ(bar->GetVerticalAnchor(), 1);
  EXPECT_EQ(bar->GetHorizontalAnchor(), 2);
  EXPECT_EQ(bar->GetPlatformMask(), 0x01);
  CZL_ZPlacedObj* car = RootAt(file, 2);
  // The number in the name counts from 1 and the slot from 0, so "3D03" gives slot 2.
  EXPECT_EQ(car->Get3DSlot(), 2);
  EXPECT_TRUE(car->Is3D());
  EXPECT_TRUE(car->IsOwnEnabled());
  CZL_ZPlacedObj* off = RootAt(file, 3);
  // 09 gives no slot: the object keeps -1 and is not treated as 3D.
  EXPECT_EQ(off->Get3DSlot(), -1);
  EXPECT_FALSE(off->Is3D());
  // Another platform's object cannot be enabled on this one.
  EXPECT_FALSE(RootAt(file, 4)->IsOwnEnabled());
}

TEST_F(PlayTest, PlaceTagsMoveReplaceAndModifyObjects) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "background 10203040\n"
      "bitmap 1 \"A\" 10 10\n"
      "bitmap 2 \"B\" 20 20\n"
      "place 1 1 name \"I_a\" at 5 6 cx 128 256 256 256 0 0 0 0\n"
      "place1 1 4 at 1 1\n"
      "place1 1 5 scale 2 2 skew 0 0 at 3 3\n"  // 29 bytes: the full matrix, no colour transform
      "show\n"
      "move 1 at 7 8\n"
      "move 9 at 1 1\n"            // nothing at depth 9: ignored
      "show\n"
      "move 1 char 2\n"            // replaced: the new object keeps the matrix and colours
      "place1 2 4 at 2 2\n"        // another character at depth 4: replaced too
      "show\n"
      "remove 1\nremove1 2 4\n"
      "show\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  // The movie text gives red, green, blue, alpha; the packed colour has alpha in the top byte, so
  // 10203040 becomes 0x40102030.
  EXPECT_EQ(file->GetDisplayList()->GetBackgroundColor(), 0x40102030u);
  EXPECT_EQ(file->GetDisplayList()->GetCornerColor(3), 0x40102030u);
  EXPECT_EQ(file->GetDisplayList()->GetStageWidth(), 100.0f);
  CZL_ZPlacedObj* a = RootAt(file, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetLocalMatrix().m[3][0], 5.0f);
  EXPECT_EQ(a->GetOwnColorTransform().multRed, 128);
  EXPECT_EQ(a->GetFramePlaced(), 0);
  ASSERT_NE(RootAt(file, 4), nullptr);
  ASSERT_NE(RootAt(file, 5), nullptr);
  EXPECT_EQ(RootAt(file, 5)->GetLocalMatrix().m[0][0], 2.0f);
  // The longer tag is taken up entirely by its matrix and must not be read as if it also held a
  // colour transform.
  EXPECT_FALSE(RootAt(file, 5)->HasOwnColorTransform());
  file->GetParser()->Parse(nullptr);
  // The same pointer as before: a move changes the object in place.
  EXPECT_EQ(RootAt(file, 1), a);
  EXPECT_EQ(a->GetLocalMatrix().m[3][1], 8.0f);
  EXPECT_EQ(RootAt(file, 9), nullptr);
  file->GetParser()->Parse(nullptr);
  // The replacing tag names neither a matrix nor colours, so the new object takes x = 7 from the
  // earlier move and the multiplier 128 from the first placement.
  CZL_ZPlacedObj* b = RootAt(file, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetCharacterId(), 2);
  EXPECT_EQ(b->GetLocalMatrix().m[3][0], 7.0f);
  EXPECT_EQ(b->GetOwnColorTransform().multRed, 128);
  EXPECT_EQ(RootAt(file, 4)->GetCharacterId(), 2);
  file->GetParser()->Parse(nullptr);
  // The two removals leave depth 5 as the one object, and therefore as the first root.
  EXPECT_EQ(file->GetDisplayList()->GetFirstRoot(), RootAt(file, 5));
  EXPECT_EQ(file->GetDisplayList()->GetObjectCount(), 1);
}

TEST_F(PlayTest, LabelsAreFoundInTheirTimelineWithoutRegardToCase) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "sprite 1\nshow\nlabel \"intro\"\nshow\nendsprite\n"
      "place 1 1 name \"I_clip\"\n"
      "show\nlabel \"FRM_EXIT\"\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  CZL_ZBinParser* parser = file->GetParser();
  // The label stands after the first show, so it belongs to frame 1. It is found before any frame
  // has been played.
  EXPECT_EQ(parser->FindFrameLabel("frm_exit", nullptr), 1);
  // "intro" belongs to the sprite. A null playback searches the main timeline alone, and a
  // sprite's playback likewise doesn't see the main labels.
  EXPECT_EQ(parser->FindFrameLabel("intro", nullptr), -1);
  ASSERT_TRUE(file->Update(0.0f));
  SpritePlayback* s = Find(file, "clip")->GetPlayback();
  EXPECT_EQ(parser->FindFrameLabel("INTRO", s), 1);
  EXPECT_EQ(parser->FindFrameLabel("FRM_EXIT", s), -1);
}

}  // namespace
