// Characters: reference counts and the deferred-release list, sprite timelines, geometry helpers.
#include <gtest/gtest.h>

#include <vector>

#include "MovieTestSupport.h"
#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"

namespace {

// The deferred-release list of the manager, head first.
std::vector<CZL_ZGarbage*> Listed(CZL_ZCharacterMng& m) {
  // Follows the forward links until null, so the result fixes the order as well as the membership.
  // It doesn't look at the backward links; a test that cares about those has to check GetPrevious
  // itself.
  std::vector<CZL_ZGarbage*> out;
  for (CZL_ZGarbage* g = m.GetFirstReleased(); g != nullptr; g = g->GetNext()) out.push_back(g);
  return out;
}

TEST(DeferredRelease, ReleasedCharactersWaitInOrderAndComeBackWithAddRef) {
  CZL_ZCharacterMng manager(nullptr);
  auto* a = new CZL_ZBitmap(&manager, 1);
  auto* b = new CZL_ZBitmap(&manager, 2);
  auto* c = new CZL_ZBitmap(&manager, 3);
  for (CZL_ZCharacter* x : {static_cast<CZL_ZCharacter*>(a), static_cast<CZL_ZCharacter*>(b), static_cast<CZL_ZCharacter*>(c)}) {
    // One reference each, so the single Release further down brings every count from 1 to 0.
    x->AddRef();
    EXPECT_TRUE(x->IsInitialised());
  }
  // Reaching 0 appends the object to the tail of the list and leaves it initialised, which is why
  // a can still be asked about its state after its release.
  a->Release();
  b->Release();
  c->Release();
  EXPECT_EQ(Listed(manager), (std::vector<CZL_ZGarbage*>{a, b, c}));
  EXPECT_TRUE(a->IsInitialised());

  // Taken back: off the list, still initialised; released again it goes to the tail.
  a->AddRef();
  EXPECT_FALSE(a->IsListed());
  EXPECT_TRUE(a->IsInitialised());
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(Listed(manager), (std::vector<CZL_ZGarbage*>{b, c}));
  a->Release();
  EXPECT_EQ(Listed(manager), (std::vector<CZL_ZGarbage*>{b, c, a}));

  // A count that does not reach 0 lists nothing.
  b->AddRef();
  // b is on the list with a count of 0 here. The count runs 0, 1, 2 and back to 1: the first
  // AddRef takes b off the list, and the Release stops short of 0, so b is not put back.
  b->AddRef();
  b->Release();
  EXPECT_FALSE(b->IsListed());

  // Clear uninitialises the listed characters and destroys them all.
  manager.Clear();
  // At this point c and a were listed and b still had a count of 1, yet no entry is left: a held
  // reference doesn't keep a character past Clear. The three pointers are dangling from here on,
  // so the checks go through the manager alone.
  EXPECT_EQ(manager.GetFirstReleased(), nullptr);
  EXPECT_EQ(manager.GetCharacter(1), nullptr);
  EXPECT_EQ(manager.GetEntryCount(), 0);
}

TEST(DeferredRelease, UnlinkKeepsTheListWhole) {
  struct Case {
    const char* name;
    int unlink;  // index of the object taken off a list of three (or of one for "only")
    int size;
    // Indexes of the objects expected to stay, in list order.
    std::vector<int> left;
  };
  const Case cases[] = {
      {"only", 0, 1, {}}, {"head", 0, 3, {1, 2}}, {"middle", 1, 3, {0, 2}}, {"tail", 2, 3, {0, 1}},
  };
  for (const Case& c : cases) {
    // A new manager for each case lets the ids start at 1 again and keeps one case's list out of
    // the next.
    CZL_ZCharacterMng manager(nullptr);
    std::vector<CZL_ZBitmap*> all;
    for (int i = 0; i < c.size; ++i) {
      all.push_back(new CZL_ZBitmap(&manager, static_cast<KIV::uint32>(i + 1)));
      all.back()->AddRef();
    }
    // Released in creation order, so an object's index in the vector is also its place in the
    // list. The unlink and left columns depend on that.
    for (CZL_ZBitmap* x : all) x->Release();
    // The qualified name calls the base class's own Unlink without virtual dispatch, so the links
    // change while the reference count is left out of it.
    all[c.unlink]->CZL_ZGarbage::Unlink();
    std::vector<CZL_ZGarbage*> expected;
    for (int i : c.left) expected.push_back(all[i]);
    EXPECT_EQ(Listed(manager), expected) << c.name;
    // The walk in Listed proves the forward links; this proves the backward ones. For "middle" the
    // list is objects 0 and 2, so object 2 must point back to object 0. Writing i + 1 < size
    // avoids size - 1, which would wrap around for the empty list of "only".
    for (size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(expected[i + 1]->GetPrevious(), expected[i]) << c.name;
    if (!expected.empty()) {
      EXPECT_EQ(expected.front()->GetPrevious(), nullptr) << c.name;
    }
    // A second unlink changes nothing.
    all[c.unlink]->CZL_ZGarbage::Unlink();
    EXPECT_EQ(Listed(manager), expected) << c.name;
  }
}

TEST(CharacterGeometry, SolveEquation2) {
  struct Case {
    float a, b, c;
    bool solved;
    float r1, r2;
  };
  // x² - 3x + 2 has discriminant 9 - 8 = 1 and roots (3 ± 1) / 2, the larger one first. With a = 0
  // the equation is linear, 2x = 4, and both outputs get 2. A negative discriminant, or a and b
  // both 0, gives no solution. A double root is written twice.
  const Case cases[] = {
      {1, -3, 2, true, 2, 1}, {0, 2, -4, true, 2, 2}, {1, 0, 1, false, 0, 0}, {0, 0, 5, false, 0, 0}, {1, 2, 1, true, -1, -1},
  };
  for (const Case& c : cases) {
    // 99 is a root of none of the cases, so an output left unwritten by a solved case fails the
    // comparison.
    float r1 = 99, r2 = 99;
    EXPECT_EQ(CZL_ZCharacter::SolveEquation2(c.a, c.b, c.c, &r1, &r2), c.solved) << c.a << " " << c.b << " " << c.c;
    if (!c.solved) continue;
    EXPECT_FLOAT_EQ(r1, c.r1);
    EXPECT_FLOAT_EQ(r2, c.r2);
  }
}

TEST(CharacterGeometry, PointsAgainstPolygonsAndProjectedRectangles) {
  // A concave "L": the notch is outside.
  const KIV::GVector2 l[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  // The first two points lie in the upright arm and in the foot of the L. (3, 3) is within the
  // 0..4 bounding box but in the notch, so a plain box test would get it wrong.
  EXPECT_TRUE(PointInPolygon(l, 6, 0.5f, 3.0f));
  EXPECT_TRUE(PointInPolygon(l, 6, 3.0f, 0.5f));
  EXPECT_FALSE(PointInPolygon(l, 6, 3.0f, 3.0f));
  EXPECT_FALSE(PointInPolygon(l, 6, -1.0f, 0.5f));

  // With the 2D camera at identity, x maps to (x + 1) W / 2 and y to (1 - y) H / 2.
  ZScreenMetrics::g_fReferenceWidth = 2.0f;
  ZScreenMetrics::g_fReferenceHeight = 2.0f;
  // With W = H = 2 the mapping becomes x + 1 and 1 - y, so this unit square covers x 1..2 and y
  // 0..1 on the screen. (1.5, 0.5) hits it and (0.5, 0.5) misses.
  const ZRect rect{0.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_TRUE(CZL_ZCharacter::IsPointInProjectedRect(KIV::GMatrix::IDENTITY, {1.5f, 0.5f}, rect));
  EXPECT_FALSE(CZL_ZCharacter::IsPointInProjectedRect(KIV::GMatrix::IDENTITY, {0.5f, 0.5f}, rect));
  KIV::GMatrix moved = KIV::GMatrix::IDENTITY;
  // Row 3 holds the translation. Moved by -1 the square covers screen x 0..1, and the point that
  // missed before now hits.
  moved.m[3][0] = -1.0f;
  EXPECT_TRUE(CZL_ZCharacter::IsPointInProjectedRect(moved, {0.5f, 0.5f}, rect));
  // The reference size is static and outlives the test, so it is put back for the tests that
  // follow.
  ZScreenMetrics::Reset();
}

TEST(CharacterGeometry, RectUnion) {
  const ZRect empty;
  const ZRect a{0, 0, 2, 2}, b{1, -1, 3, 1};
  const ZRect u = RectUnion(a, b);
  EXPECT_EQ(u.x0, 0);
  EXPECT_EQ(u.y0, -1);
  EXPECT_EQ(u.x1, 3);
  EXPECT_EQ(u.y1, 2);
  // An empty operand is skipped, not merged as the point (0, 0); otherwise x0 would come out as 0
  // instead of 1.
  const ZRect only = RectUnion(empty, b);
  EXPECT_EQ(only.x0, 1);
  EXPECT_EQ(only.y1, 1);
  // A rectangle without area counts as empty wherever it lies: the result is the zero rectangle,
  // not one at 5.
  const ZRect none = RectUnion(empty, ZRect{5, 5, 5, 5});
  EXPECT_EQ(none.x0, 0);
  EXPECT_EQ(none.x1, 0);
}

class SpriteTest : public movietest::MovieFolderTest {};

TEST_F(SpriteTest, TimelinesStepOneFramePerUpdateAndLoop) {
  ASSERT_TRUE(MakeMovie("Menu/Clips.kzf",
                        "movie 0 0 100 100 fps 30\n"
                        "sprite 1\nshow\nshow\nendsprite\n"
                        "sprite 2\nshow\nendsprite\n"
                        "show\n"));
  CZL_ZFlashFile file(m_player, 1);
  ASSERT_TRUE(file.Open("Menu\\Clips.kzf"));
  ASSERT_TRUE(file.Update(0.0f));
  // The variables are named after the number of frames, not the id: character 1 has two frames and
  // character 2 has one.
  auto* two = static_cast<CZL_ZSprite*>(file.GetCharacterManager()->GetCharacter(1));
  auto* one = static_cast<CZL_ZSprite*>(file.GetCharacterManager()->GetCharacter(2));
  ASSERT_NE(two, nullptr);
  ASSERT_NE(one, nullptr);

  // 0.1 s is three frames at 30 fps; one is played per update.
  SpritePlayback s;
  s.definition = two->GetSpriteDefinition();
  // After a rewind the next step plays frame 0, which is why the expected sequence starts there
  // and not at 1.
  s.Rewind();
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    two->StepPlayback(s, 0.1f);
    frames.push_back(s.currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(s.stopped, 0);

  // A timer that has not run out plays nothing.
  s.timer = 0.5f;
  two->StepPlayback(s, 0.1f);
  // 0.5 - 0.1 leaves 0.4 s on the timer, so the frame stays at 1.
  EXPECT_EQ(s.currentFrame, 1);
  EXPECT_FLOAT_EQ(s.timer, 0.4f);

  SpritePlayback single;
  single.definition = one->GetSpriteDefinition();
  single.Rewind();
  one->StepPlayback(single, 0.1f);
  EXPECT_EQ(single.currentFrame, 0);
  // A sprite with a single frame stops itself after playing it, where the two-frame sprite above
  // keeps looping.
  EXPECT_EQ(single.stopped, 1);
  const float timer = single.timer;
  one->StepPlayback(single, 0.1f);
  // A stopped playback is not counted down either. Nothing may be subtracted, hence the exact
  // comparison.
  EXPECT_EQ(single.timer, timer);
}

}  // namespace
