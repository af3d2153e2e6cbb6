// Drawing the display tree: invisible and refused subtrees, masks and their ranges, 3D runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "movieplayer/display/IZL_ZInterfaceD.h"

namespace {

using Words = std::vector<std::string>;

// A 10 x 10 solid square (six vertices) as character 1, a sprite holding it as character 2.
const char* const kPrelude =
    "movie 0 0 1280 720 fps 30\n"
    "shape 1 0 0 10 10\n  fill solid FF0000FF\n  style move 0 0 fill0 1\n"
    "  edge 10 0\n  edge 0 10\n  edge -10 0\n  edge 0 -10\nend\n"
    "sprite 2\nplace 1 1\nshow\nendsprite\n";

class DrawTreeTest : public movietest::DrawTest {
 protected:
  CZL_ZFlashFile* Play(const std::string& placements) {
    CZL_ZFlashFile* file = Open(std::string(kPrelude) + placements + "show\n");
    // A null result covers both a movie that didn't open and a failed first update, so the tests
    // assert on it before using the file.
    if (file == nullptr || !file->Update(0.0f)) return nullptr;
    file->GetDisplayList()->PostFramePlacedObjects();
    return file;
  }
  void Draw(CZL_ZFlashFile* file) {
    // The frame is left open on purpose: Commands and Positions read the list being written, and
    // TearDown closes the frame.
    BeginFrame();
    file->GetDisplayList()->DrawPlacedObjects(0.0f, false, KIV::GMatrix::IDENTITY);
  }
};

struct RecordingDraw : IZL_ZInterfaceD {
  bool answer = true;
  int pre = 0, post = 0;
  bool PreDraw(float) override {
    ++pre;
    return answer;
  }
  void PostDraw(float) override { ++post; }
};

TEST_F(DrawTreeTest, AnInvisibleSubtreeIsSkippedAndItsSiblingsDrawn) {
  CZL_ZFlashFile* file = Play("place 1 2 at 100 0\nplace 2 2 at 200 0\nplace 3 1 at 300 0\n");
  ASSERT_NE(file, nullptr);
  RootAt(file, 1)->SetVisible(false);
  Draw(file);
  // The hidden sprite's square would have been drawn at 100. Skipping that subtree must not end
  // the walk over the siblings.
  EXPECT_EQ(Positions(), (std::vector<float>{200, 300}));
  EXPECT_TRUE(file->GetDisplayList()->WasDrawn());
}

TEST_F(DrawTreeTest, AnObjectDrawsAsTheCharacterItWasLastGiven) {
  CZL_ZFlashFile* file = Play("place 1 1 at 100 0\nplace 2 2 at 200 0\n");
  ASSERT_NE(file, nullptr);
  Draw(file);
  EXPECT_EQ(Positions(), (std::vector<float>{100, 200}));
  // The square's object now holds the sprite and the sprite's object the square, over its child.
  CZL_ZPlacedObj* square = RootAt(file, 1);
  CZL_ZPlacedObj* sprite = RootAt(file, 2);
  CZL_ZCharacter* shape = square->GetCharacter();
  square->SetCharacter(sprite->GetCharacter());
  sprite->SetCharacter(shape);
  Draw(file);
  // The object at 100 holds the sprite now but has no children, so it draws nothing. The object at
  // 200 draws the square as its own character and then its old child, also at 200.
  EXPECT_EQ(Positions(), (std::vector<float>{200, 200}));
}

TEST_F(DrawTreeTest, ARefusingDrawHookHidesItsSubtreeAndStillHearsTheEnd) {
  CZL_ZFlashFile* file = Play("place 1 2 at 100 0\nplace 2 1 at 200 0\n");
  ASSERT_NE(file, nullptr);
  RecordingDraw refusing, child;
  refusing.answer = false;
  RootAt(file, 1)->SetDrawInterface(&refusing);
  RootAt(file, 2)->SetDrawInterface(&child);
  Draw(file);
  EXPECT_EQ(Positions(), (std::vector<float>{200}));
  EXPECT_EQ(refusing.pre, 1);
  // PostDraw is called even after PreDraw answered false, so a hook may rely on the two coming in
  // pairs.
  EXPECT_EQ(refusing.post, 1);
  EXPECT_EQ(child.post, 1);
}

TEST_F(DrawTreeTest, AMaskLimitsTheDepthsOfItsRangeAndIsErasedBeforeTheNext) {
  CZL_ZFlashFile* file =
      Play("place 5 1 at 500 0 clip 10\nplace 6 1 at 600 0\nplace 9 1 at 900 0\nplace 10 1 at 1000 0\n");
  ASSERT_NE(file, nullptr);
  Draw(file);
  // Clip 10 on depth 5 covers depths 6 to 9; depth 10 is already outside and is drawn after the
  // mask has ended. The mask's own shape is drawn twice, once to write it and once to erase it,
  // which is why 500 appears twice in the positions.
  EXPECT_EQ(Commands(), (Words{"write", "list 6", "use", "list 6", "list 6", "erase", "list 6", "end", "list 6"}));
  EXPECT_EQ(Positions(), (std::vector<float>{500, 600, 900, 500, 1000}));
}

TEST_F(DrawTreeTest, AMaskWithNothingAfterItIsNotDrawn) {
  CZL_ZFlashFile* file = Play("place 1 1 at 100 0\nplace 2 2 at 200 0 clip 5\n");
  ASSERT_NE(file, nullptr);
  Draw(file);
  // No object follows the mask at depth 2, so neither its shape nor any mask command is recorded,
  // and the one list is the square at 100.
  EXPECT_EQ(Commands(), (Words{"list 6"}));
}

TEST_F(DrawTreeTest, ADepthOneChildInsideAClipTakesItsParentsDepth) {
  // The sprite's square sits at depth 1 of the sprite: it is tested as depth 6, inside 5..9.
  CZL_ZFlashFile* file = Play("place 5 1 at 500 0 clip 10\nplace 6 2 at 600 0\n");
  ASSERT_NE(file, nullptr);
  Draw(file);
  EXPECT_EQ(Commands(), (Words{"write", "list 6", "use", "list 6", "erase", "list 6", "end"}));
  // The child is drawn at 600 between the write and the erase of the mask at 500.
  EXPECT_EQ(Positions(), (std::vector<float>{500, 600, 500}));
}

TEST_F(DrawTreeTest, AMaskInsideAClipLimitsItsSiblingsSubtreesAndNothingOutside) {
  // Sprite 3: a mask over depths 1 and 2, and at depth 2 sprite 4, whose square sits at depth 7.
  CZL_ZFlashFile* file = Open(std::string(kPrelude) +
                              "sprite 4\nplace 7 1 at 5 0\nshow\nendsprite\n"
                              "sprite 3\nplace 1 1 clip 3\nplace 2 4 at 20 0\nshow\nendsprite\n"
                              "place 1 3 at 100 0\nplace 2 1 at 300 0\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  file->GetDisplayList()->PostFramePlacedObjects();
  Draw(file);
  EXPECT_EQ(Commands(), (Words{"write", "list 6", "use", "list 6", "erase", "list 6", "end", "list 6"}));
  // The nested square lands at 100 + 20 + 5 = 125. Its depth 7 is beyond the clip of 3, but it is
  // masked because it hangs below depth 2 of sprite 3. The root object at depth 2 is drawn plain
  // at 300: depths are compared within the mask's own sprite.
  EXPECT_EQ(Positions(), (std::vector<float>{100, 125, 100, 300}));
}

TEST_F(DrawTreeTest, NestedMasksBeyondTheStackDrawPlainWithTheirRangeUnmasked) {
  std::string places;
  // Each mask reaches to depth 100, so none of them ends before the last object and all 21 would
  // be nested. The x position equals the depth, which lets the positions tell the objects apart.
  for (int d = 1; d <= 21; ++d) places += "place " + std::to_string(d) + " 1 at " + std::to_string(d) + " 0 clip 100\n";
  places += "place 22 1 at 22 0\n";
  CZL_ZFlashFile* file = Play(places);
  ASSERT_NE(file, nullptr);
  Draw(file);
  const Words words = Commands();
  EXPECT_EQ(std::count(words.begin(), words.end(), "write"), 19);
  EXPECT_EQ(std::count(words.begin(), words.end(), "use"), 19);
  EXPECT_EQ(std::count(words.begin(), words.end(), "erase"), 19);
  EXPECT_EQ(std::count(words.begin(), words.end(), "end"), 19);
  // The twentieth and twenty-first masks and the square under them draw once each, masked by the
  // nineteen; then the nineteen are erased innermost first.
  const std::vector<float> at = Positions();
  ASSERT_GE(at.size(), 22u);
  // The nineteen mask shapes written first take the indexes 0 to 18, so the three plain draws
  // follow at 19 to 21 and the first erase comes at 22.
  EXPECT_EQ((std::vector<float>(at.begin() + 19, at.begin() + 22)), (std::vector<float>{20, 21, 22}));
  EXPECT_EQ(at[22], 19);
}

TEST_F(DrawTreeTest, ARunOfThreeDObjectsIsDrawnUnderOnePushOfTheViewMatrix) {
  CZL_ZFlashFile* file = Play("place 1 1 at 100 0\nplace 2 1 at 200 0\nplace 3 1 at 300 0\nplace 4 1 at 400 0\n");
  ASSERT_NE(file, nullptr);
  KIV::GMatrix view = KIV::GMatrix::IDENTITY;
  // A translation far outside the stage marks what was drawn under the view matrix: 200 becomes
  // 5200, while the 2D objects on either side keep 100 and 400.
  view.m[3][0] = 5000.0f;
  file->GetDisplayList()->Set3DViewMatrix(view);
  RootAt(file, 2)->Set3D(true);
  RootAt(file, 3)->Set3D(true);
  BeginFrame();
  const int depth = List().GetMatrixDepth();
  file->GetDisplayList()->DrawPlacedObjects(0.0f, false, KIV::GMatrix::IDENTITY);
  EXPECT_EQ(Positions(), (std::vector<float>{100, 5200, 5300, 400}));
  // The matrix stack and the 3D counter must be back where they were, or whatever is drawn after
  // the run would still be under the view matrix.
  EXPECT_EQ(List().GetMatrixDepth(), depth);
  EXPECT_EQ(m_manager->Get3DCounter(), 0);
}

TEST_F(DrawTreeTest, RenderDrawsIntoTheRenderTargetWithTheBackgroundWhenAskedFor) {
  CZL_ZFlashFile* file = Open(std::string(kPrelude) + "background 102030FF\nplace 1 1 at 100 0\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  file->GetDisplayList()->PostFramePlacedObjects();
  KIV::ITexture* target = m_manager->AcquireRenderTarget(128, 128, "Page", KIV::CObjectId());
  ASSERT_NE(target, nullptr);
  file->GetDisplayList()->SetRenderTarget(0, target);
  // Both flags are needed here: one lets the world draw at all, the other adds the background.
  m_manager->SetWorldFlags(CZL_Z2dManager::kFlagDrawing | CZL_Z2dManager::kFlagBackgrounds);
  BeginFrame();
  file->GetDisplayList()->Render(0.0f, KIV::GMatrix::IDENTITY);
  // The strip of four vertices is the background and the list of six the square. The "other" words
  // are kinds for which Commands has no name; they enclose the drawing when a render target is set
  // and are absent without one.
  EXPECT_EQ(Commands(), (Words{"other 6", "strip 4", "list 6", "other 7"}));
  EXPECT_EQ(List().GetCommand(0).camera, m_manager->GetRenderTargetCamera(target));
  // Paused, the stage is drawn and the tree is not.
  file->GetDisplayList()->SetRenderTarget(0, nullptr);
  file->GetDisplayList()->SetPaused(true);
  // The frame is closed and a new one opened, so that the commands read next belong to the paused
  // drawing alone.
  EndFrame();
  BeginFrame();
  file->GetDisplayList()->Render(0.0f, KIV::GMatrix::IDENTITY);
  EXPECT_EQ(Commands(), (Words{"strip 4"}));
  // The display list let go of the target further up, so nothing in this test draws into it any
  // more when it is released.
  m_manager->ReleaseRenderTarget(target);
}

TEST_F(DrawTreeTest, NothingIsDrawnWhileTheWorldDoesNotDraw) {
  CZL_ZFlashFile* file = Play("place 1 1 at 100 0\n");
  ASSERT_NE(file, nullptr);
  // Cleared after Play, so the movie is loaded and updated as usual and the drawing alone is held
  // back.
  m_manager->SetWorldFlags(0);
  Draw(file);
  EXPECT_TRUE(Commands().empty());
}

}  // namespace
