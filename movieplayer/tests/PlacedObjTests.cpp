// Placed objects: tree order, layers, cached matrices and colour transforms, enable rules and name
// lookup.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "movieplayer/display/ZL_ZBinDisplayList.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"

namespace {

// Checks the state that placed objects keep for themselves and pass down their tree, on objects
// built straight into the display list of a small opened movie. Set-up opens the movie, runs one
// update and fetches bitmap character 1, which Make then gives to each object it creates. Make
// also numbers the objects, so Order can read a sibling list back as plain numbers. Tests change
// an object through its setters, run PostFrame where they need the cached matrices and colours
// brought up to date, and then read the results from the object or its children.
class PlacedObjTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // The main timeline places nothing, so the tests work with the objects they make themselves.
    m_file = Open(
        "movie 0 0 100 100 fps 30\n"
        "bitmap 1 \"A\" 10 10\n"
        "sprite 2\nplace 1 1\nshow\nendsprite\n"
        "show\n");
    // A fatal failure in SetUp makes the test framework skip the test body, so tests can use
    // m_file and m_bitmap without checking them.
    ASSERT_NE(m_file, nullptr);
    ASSERT_TRUE(m_file->Update(0.0f));
    m_bitmap = m_file->GetCharacterManager()->GetCharacter(1);
    ASSERT_NE(m_bitmap, nullptr);
  }
  // Without a parent the object becomes a root of the movie's display list. The layer is set after
  // linking, so the object is already among its siblings when SetLayer runs.
  CZL_ZPlacedObj* Make(int depth, CZL_ZPlacedObj* parent = nullptr, int layer = 0) {
    CZL_ZPlacedObj* o = CZL_ZPlacedObj::Create(static_cast<KIV::uint16>(depth), parent, m_file->GetDisplayList());
    o->SetCharacter(m_bitmap);
    o->SetLayer(static_cast<KIV::int16>(layer));
    // Numbers start at 0 because C++17 evaluates the right side of an assignment first: size() is
    // read before the new key is inserted.
    m_order[o] = static_cast<int>(m_order.size());
    return o;
  }
  std::vector<int> Order(CZL_ZPlacedObj* first) {
    std::vector<int> ids;
    // Looking up an object that Make did not create would insert it with number 0, the same as the
    // first object made.
    for (CZL_ZPlacedObj* o = first; o != nullptr; o = o->GetNextSibling()) ids.push_back(m_order[o]);
    return ids;
  }

  CZL_ZFlashFile* m_file = nullptr;
  CZL_ZCharacter* m_bitmap = nullptr;
  std::map<CZL_ZPlacedObj*, int> m_order;
};

TEST_F(PlacedObjTest, SiblingsStayInDepthOrderThenLayerOrder) {
  CZL_ZPlacedObj* parent = Make(1);
  Make(5, parent);  // 1
  Make(3, parent);  // 2
  Make(5, parent);  // 3: equal depths keep their arrival order
  Make(4, parent);  // 4
  // The parent took number 0. The children's depths now read 3, 4, 5, 5.
  EXPECT_EQ(Order(parent->GetFirstChild()), (std::vector<int>{2, 4, 1, 3}));
  // A lower layer moves before the higher ones; equal layers keep their order.
  CZL_ZPlacedObj* layered = Make(2);
  // The layered root is number 5, so the variable names six, seven and nine match the numbers that
  // Order returns.
  CZL_ZPlacedObj* six = Make(1, layered);
  CZL_ZPlacedObj* seven = Make(2, layered);
  Make(3, layered);  // 8
  CZL_ZPlacedObj* nine = Make(4, layered);
  six->SetLayer(1);  // 7 8 9 6
  seven->SetLayer(1);  // 8 9 7 6: 7 moves behind the lower layers, before 6 of its own
  nine->SetLayer(1);  // already in layer order: nothing moves
  // The layers are now 0, 1, 1, 1 while the depths read 3, 4, 2, 1: changing a layer sorts by
  // layer alone and does not restore depth order.
  EXPECT_EQ(Order(layered->GetFirstChild()), (std::vector<int>{8, 9, 7, 6}));
  // A walk visits children before the next sibling.
  EXPECT_EQ(parent->GetNext(true)->GetOwnDepth(), 3);
  EXPECT_EQ(parent->GetFirstChild()->GetNext(false)->GetOwnDepth(), 4);
  CZL_ZPlacedObj* last = parent->GetFirstChild();
  while (last->GetNextSibling() != nullptr) last = last->GetNextSibling();
  // The last child has neither children nor a next sibling, so the walk climbs to the parent and
  // continues with the root after it.
  EXPECT_EQ(last->GetNext(true), layered);
}

TEST_F(PlacedObjTest, MatricesAndColoursAreCachedBehindMarks) {
  CZL_ZPlacedObj* parent = Make(1);
  CZL_ZPlacedObj* child = Make(1, parent);
  KIV::GMatrix move = KIV::GMatrix::IDENTITY;
  move.m[3][0] = 10.0f;
  move.m[3][1] = 20.0f;
  parent->SetMatrix(move);
  parent->PostFrame();
  // PostFrame ran on the parent only, yet the child's marks are clear: the call works its way down
  // the subtree.
  EXPECT_EQ(child->GetFlags1() & (CZL_ZPlacedObj::kWorldDirty | CZL_ZPlacedObj::kRenderDirty), 0);
  EXPECT_EQ(child->GetWorldMatrix().m[3][0], 10.0f);
  // The same matrix again marks nothing.
  parent->SetMatrix(move);
  EXPECT_EQ(child->GetFlags1() & CZL_ZPlacedObj::kWorldDirty, 0);
  EXPECT_EQ(parent->GetFlags1() & CZL_ZPlacedObj::kWorldDirty, 0);

  // An extra matrix is applied before the local one: a scale of 2 about the object's own origin.
  KIV::GMatrix local = KIV::GMatrix::IDENTITY;
  local.m[3][0] = 5.0f;
  child->SetMatrix(local);
  KIV::GMatrix twice = KIV::GMatrix::IDENTITY;
  twice.m[0][0] = twice.m[1][1] = 2.0f;
  child->SetExtraMatrix(&twice);
  // Setting the extra matrix only marks the world matrix as out of date; the PostFrame below
  // computes it.
  EXPECT_NE(child->GetFlags1() & CZL_ZPlacedObj::kWorldDirty, 0);
  parent->PostFrame();
  const KIV::GMatrix& w = child->GetWorldMatrix();
  EXPECT_EQ(w.m[0][0], 2.0f);
  // Scaling first gives 0 * 2 + 5 + 10 = 15. Applying the scale after the local move would give 5
  // * 2 + 10 = 20.
  EXPECT_EQ(w.m[3][0], 15.0f);  // the origin stays at 5 + 10
  EXPECT_EQ(child->GetRenderMatrix().m[3][0], 15.0f);
  KIV::GMatrix fresh;
  child->GetMatrix(&fresh);
  EXPECT_EQ(fresh.m[1][1], 2.0f);

  // Colours: the own transform, then the parent's; the same transform again marks nothing.
  ColorTransform half;
  // Multipliers count in 256ths, so 128 halves a channel, while the add values are plain channel
  // steps.
  half.multRed = 128;
  half.addRed = 100;
  ColorTransform parentCx;
  parentCx.multRed = 128;
  parentCx.addRed = 10;
  child->SetColorTransform(half);
  parent->SetColorTransform(parentCx);
  parent->PostFrame();
  EXPECT_EQ(child->GetEffectiveColorTransform().multRed, 64);
  // The child's own 100 is halved by the parent and then raised: 100 * 128 / 256 + 10 = 60. The
  // opposite order would give 10 / 2 + 100 = 105.
  EXPECT_EQ(child->GetEffectiveColorTransform().addRed, 60);
  EXPECT_NE(child->GetFlags1() & CZL_ZPlacedObj::kColorNotIdentity, 0);
  parent->SetColorTransform(parentCx);
  EXPECT_EQ(child->GetFlags2() & CZL_ZPlacedObj::kColorDirty, 0);
}

TEST(ColorTransformTest, ConcatAppliesTheFirstThenTheSecond) {
  ColorTransform a, b;
  a.multRed = 128;
  a.addRed = 100;
  b.multRed = 128;
  b.addRed = 10;
  // The result is written into the first argument; b keeps its values, which the Differs check
  // below relies on.
  ColorTransform::Concat(a, b);
  EXPECT_EQ(a.multRed, 64);
  EXPECT_EQ(a.addRed, 60);
  EXPECT_EQ(a.multGreen, 256);
  EXPECT_FALSE(ColorTransform::Differs(a, a));
  EXPECT_TRUE(ColorTransform::Differs(a, b));
  // Applying clamps each channel; the chain itself is not clamped.
  ColorTransform strong;
  strong.multRed = 512;
  strong.addBlue = -300;
  // Red sits in bits 16 to 23 and blue in the lowest byte. Red 128 doubles to 256 and is cut to
  // 255, blue 255 - 300 falls below zero and becomes 0, and green and alpha pass unchanged.
  EXPECT_EQ(strong.Apply(0xFF8080FFu), 0xFFFF8000u);
}

TEST_F(PlacedObjTest, NamedObjectsNoProgramObjectBindsAreDisabled) {
  struct Case {
    const char* full;
    bool enabled;
  };
  const Case cases[] = {
      {"", true},             // unnamed: not affected
      {"Bar", false},         // named, unbound
      {"I_Deco", true},       // decorative
      {"n_Plain", false},     // n_ enables, but a program object is still expected
      {"QA_Debug", false},    // stays disabled outside QA mode
      {"I_QA_Debug", false},
  };
  // The setting is static and outlives each object and test, so it is set explicitly here and
  // switched off again at the end.
  CZL_ZPlacedObj::SetQAObjectsEnabled(false);
  int depth = 10;
  for (const Case& c : cases) {
    CZL_ZPlacedObj* o = Make(depth++);
    // Fresh options for each case keep the prefixes of one name from carrying over to the next.
    ZPlaceOptions options;
    CZL_ZBinDisplayList::ParsePlaceOptions(c.full, &options);
    o->ApplyPlaceOptions(options);
    // Options must be applied before Init, which settles the enabled state from them.
    o->Init();
    EXPECT_EQ(o->IsOwnEnabled(), c.enabled) << c.full;
  }
  // In QA mode with its setting on, QA objects stay.
  CZL_ZPlacedObj::SetQAObjectsEnabled(true);
  CZL_ZPlacedObj* qa = Make(depth++);
  ZPlaceOptions options;
  // The I_ prefix rules out the missing program object as a reason to disable, leaving only the QA
  // setting to decide.
  CZL_ZBinDisplayList::ParsePlaceOptions("I_QA_Debug", &options);
  qa->ApplyPlaceOptions(options);
  qa->Init();
  EXPECT_TRUE(qa->IsOwnEnabled());
  CZL_ZPlacedObj::SetQAObjectsEnabled(false);
}

TEST_F(PlacedObjTest, EnableAndVisibilityFollowTheParent) {
  CZL_ZPlacedObj* parent = Make(1);
  CZL_ZPlacedObj* child = Make(1, parent);
  parent->SetEnable(false);
  // An object's own flag is kept apart from the effective one, so disabling a parent leaves the
  // child's own choice intact.
  EXPECT_TRUE(child->IsOwnEnabled());
  EXPECT_FALSE(child->IsEnabled());
  CZL_ZPlacedObj* late = Make(2, parent);  // linked under a disabled parent
  EXPECT_FALSE(late->IsEnabled());
  parent->SetEnable(true);
  // The late child was never disabled itself, so enabling the parent is enough to bring it back.
  EXPECT_TRUE(late->IsEnabled());
  parent->SetVisible(false);
  EXPECT_FALSE(child->IsVisible());
  EXPECT_TRUE(child->IsOwnVisible());
  parent->Set3D(true);
  EXPECT_TRUE(child->Is3D());
}

TEST_F(PlacedObjTest, FindByNameSearchesBreadthFirstFromTheObjectItself) {
  CZL_ZPlacedObj* a = Make(1);
  a->SetName("menu");
  EXPECT_EQ(a->FindByName("menu"), a);
  CZL_ZPlacedObj* box = Make(2);
  box->SetName("box");
  CZL_ZPlacedObj* deep = Make(1, box);
  deep->SetName("item");
  CZL_ZPlacedObj* deeper = Make(1, deep);
  deeper->SetName("target");
  CZL_ZPlacedObj* near = Make(2, box);
  CZL_ZPlacedObj* nearChild = Make(1, near);
  nearChild->SetName("target");
  (void)deeper;
  EXPECT_EQ(box->FindByName("target"), deeper);  // both two levels down: the first in list order
  EXPECT_EQ(box->FindByName("Target"), nullptr);  // names compare exactly
  EXPECT_EQ(m_file->GetDisplayList()->FindByName("item"), deep);

  ZPlacedObjTarget byName;
  std::snprintf(byName.name, sizeof byName.name, "ITEM");
  // Target matching ignores case, unlike FindByName: "ITEM" matches the object named "item".
  EXPECT_TRUE(MatchesPlacedObj(byName, deep));
  ZPlacedObjTarget byPointer;
  byPointer.object = near;
  EXPECT_FALSE(MatchesPlacedObj(byPointer, deep));
  int index = 0;
  EXPECT_TRUE(ParseIndexedName("Slot12", "slot", 4, &index));
  // The prefix is compared without regard to case over 4 characters, and the number after it
  // counts from 1: "Slot12" gives 12 - 1 = 11.
  EXPECT_EQ(index, 11);
  // A name shorter than the prefix is refused.
  EXPECT_FALSE(ParseIndexedName("Sl", "slot", 4, &index));
}

TEST_F(PlacedObjTest, EnablingAStoppedOneFrameSpriteShowsItsFrame) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "bitmap 1 \"A\" 10 10\n"
      "sprite 2\nplace 1 1\nshow\nendsprite\n"
      "place 1 2 name \"I_clip\"\n"
      "show\n",
      "Menu/OneFrame.kzf");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  // The I_ prefix is stripped from the stored name, so the lookup uses "clip". It also keeps the
  // clip enabled with no program object bound.
  CZL_ZPlacedObj* clip = Find(file, "clip");
  ASSERT_NE(clip, nullptr);
  ASSERT_NE(clip->GetFirstChild(), nullptr);
  EXPECT_EQ(clip->GetPlayback()->stopped, 1);  // a one-frame sprite stops after its frame
  // Rewinding empties the clip, which gives the enable step something to restore.
  clip->Rewind();
  ASSERT_EQ(clip->GetFirstChild(), nullptr);
  clip->SetEnable(false);
  // No Update follows, so the children can only come back through SetEnable itself.
  clip->SetEnable(true);
  EXPECT_NE(clip->GetFirstChild(), nullptr);
  EXPECT_EQ(clip->GetPlayback()->currentFrame, 0);
}

TEST_F(PlacedObjTest, ClearingAnObjectReturnsItsSubtreeAndForgetsIt) {
  CZL_ZPlacedObj* parent = Make(1);
  Make(1, parent);
  Make(2, parent);
  // Comparing with a count taken beforehand keeps the check independent of what else the list
  // holds.
  const int before = m_file->GetDisplayList()->GetObjectCount();
  m_file->GetValueStack()->Push(ZValue::Object(parent));
  CZL_ZPlacedObj::Destroy(parent);
  EXPECT_EQ(m_file->GetDisplayList()->GetObjectCount(), before - 3);
  // The stack entry stays in place and only its pointer is cleared, so the stack depth does not
  // change under running actions.
  ASSERT_EQ(m_file->GetValueStack()->Count(), 1);
  EXPECT_EQ(m_file->GetValueStack()->Top().value.object, nullptr);
}

}  // namespace
