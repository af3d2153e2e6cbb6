// The 3D animation behaviour: leaves and sequences played on a widget's 3D placement, triggers and
// stop triggers, two animations on one widget, definitions read from a file and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/math/CameraMath.h"
#include "widgets/behaviours/Animation3DBehaviour.h"
#include "widgets/core/Widget.h"
#include "xmllib/ZL_XmlDoc.h"

namespace anim3d_tests {

using Widgets::Animation3DBehaviour;
using Widgets::Widget;

// The actions the target's behaviours hear.
class Anim3DRecorder : public Widgets::TBehaviour<Widgets::FastWidget> {
 public:
  explicit Anim3DRecorder(std::vector<CObjectId>* log) : TBehaviour("recorder", nullptr), m_log(log) {}
  // Returns false to let the action go on, so recording does not change what other behaviours
  // receive.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    m_log->push_back(action);
    return false;
  }

 private:
  std::vector<CObjectId>* m_log;
};

KIV::GVector3 V(float x, float y, float z) { return KIV::GVector3{x, y, z}; }

// Builds the parameter list AddTargetedAnim takes. The tests pass four texts in a fixed order:
// start trigger, stop trigger (empty for none), definition name, name of the target widget.
Widgets::DataView::StringArray<256> Items(std::initializer_list<const char*> texts) {
  Widgets::DataView::StringArray<256> items;
  for (const char* text : texts) items.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(text));
  return items;
}

// Stage for the tests: a podium with two child widgets, the animation behaviour and a recorder
// beside it. The children are handed to the podium and not deleted here. Definitions and targeted
// animations are added by each test before it triggers.
class Anim3DTest : public ::testing::Test {
 protected:
  // The file system must exist and the folder device be chosen before a test loads a file.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // The files here are text: read them as such, not as built images.
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    // Adds the text flag to the options already set. The manager is a singleton shared with other
    // tests, so the old value is kept and put back in TearDown.
    CZL_XmlMng::GetInstance()->SetOptions(m_options | CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override { CZL_XmlMng::GetInstance()->SetOptions(m_options); }
  KIV::uint32 m_options = 0;
  Anim3DTest() : podium("MDL_podium", nullptr) {
    bike = new Widget("MDL_bike", nullptr);
    trophy = new Widget("MDL_trophy", nullptr);
    podium.AddChild(bike);
    podium.AddChild(trophy);
    anim = new Animation3DBehaviour("anim3d", nullptr);
    podium.AddChild(anim);
    podium.AddChild(new Anim3DRecorder(&heard));
  }
  // A leaf by descriptor keys.
  void Leaf(const char* name, float duration, KIV::GVector3 endPos, const char* action = nullptr, bool loop = false) {
    // The setters between Start and End act on the definition opened by Start, so the two calls
    // must enclose them and carry the same name. A leaf made here sets no start position; its
    // tests see it begin at the origin.
    anim->Start3DAnimDefinition(CObjectId(name));
    anim->SetDuration(duration);
    anim->SetEndPos(endPos);
    anim->SetLoop(loop);
    if (action != nullptr) anim->SetActionAtStart(CObjectId(action));
    anim->End3DAnimDefinition(CObjectId(name));
  }
  static KIV::GVector3 Position(Widget* w) {
    // The translation sits in the fourth row of the matrix; rows 0 to 2 hold the axes.
    const KIV::GMatrix& m = w->GetCurrent3DMatrix();
    return V(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  // Counts what the podium's behaviours were sent. A direct call of Trigger or HandleAction on the
  // animation does not pass the recorder and is not counted.
  int Heard(const char* action) const {
    int n = 0;
    for (const CObjectId& id : heard) n += id == CObjectId(action) ? 1 : 0;
    return n;
  }
  void Frames(int n, float dt) {
    // Advances the animation behaviour alone, in equal steps, so the time a test has played is n x
    // dt.
    for (int i = 0; i < n; ++i) anim->Update(dt);
  }
  std::string WriteFile(const char* name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when its path is returned.
    std::ofstream(path) << text;
    return path;
  }

  // Declared before the podium, hence built before it and destroyed after it: the recorder
  // attached to the podium keeps this vector's address.
  std::vector<CObjectId> heard;
  Widget podium;
  Widget* bike;
  Widget* trophy;
  Animation3DBehaviour* anim;
};

// A duration of 0 must neither divide by zero nor leave the widget at its start. One frame of any
// length brings both leaves to their end; only looping decides whether they stay in the running
// count.
TEST_F(Anim3DTest, ZeroLengthLeafReachesItsEndInItsFirstFrame) {
  Leaf("Snap", 0.0f, V(10, 0, 0));
  Leaf("SnapLoop", 0.0f, V(0, 5, 0), nullptr, true);
  anim->AddTargetedAnim(Items({"GO", "STOP", "Snap", "MDL_bike"}));
  anim->AddTargetedAnim(Items({"GO_LOOP", "STOP", "SnapLoop", "MDL_trophy"}));
  anim->Trigger(CObjectId("GO"));
  anim->Trigger(CObjectId("GO_LOOP"));
  EXPECT_EQ(anim->GetRunningCount(), 2);
  Frames(1, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f);
  EXPECT_FLOAT_EQ(Position(trophy).y, 5.0f);
  EXPECT_EQ(anim->GetRunningCount(), 1) << "the plain leaf ended, the looping one goes on";
  Frames(3, 1.0f / 60.0f);
  EXPECT_EQ(anim->GetRunningCount(), 1);
  // The loop has no later end of its own to wait for, so the frame after the stop trigger finishes
  // it, with the widget left at its end position.
  anim->Trigger(CObjectId("STOP"));
  Frames(1, 1.0f / 60.0f);
  EXPECT_EQ(anim->GetRunningCount(), 0) << "a looping leaf stops on its stop trigger";
  EXPECT_FLOAT_EQ(Position(trophy).y, 5.0f);
}

TEST_F(Anim3DTest, SequencePlaysItsLeavesInTurnAndDropsTheTimeLeftOver) {
  Leaf("A", 1.0f, V(10, 0, 0), "A_STARTS");
  anim->Start3DAnimDefinition(CObjectId("B"));
  anim->SetDuration(2.0f);
  // B begins where A ended. Its start has to be given, since a leaf plays between its own
  // keyframes and does not take over the position of the leaf before it.
  anim->SetStartPos(V(10, 0, 0));
  anim->SetEndPos(V(10, 20, 0));
  anim->SetActionAtStart(CObjectId("B_STARTS"));
  anim->End3DAnimDefinition(CObjectId("B"));
  anim->Start3DAnimDefinition(CObjectId("AB"));
  anim->PushSubAnim(CObjectId("A"));
  anim->PushSubAnim(CObjectId("B"));
  // An unknown name adds no child and does not spoil the definition: the sequence keeps its two
  // leaves.
  anim->PushSubAnim(CObjectId("Undefined"));  // nothing
  anim->End3DAnimDefinition(CObjectId("AB"));
  ASSERT_EQ(anim->FindDefinition(CObjectId("AB"))->children.size(), 2u);
  anim->AddTargetedAnim(Items({"GO", "", "AB", "MDL_bike"}));
  anim->Trigger(CObjectId("GO"));
  // The step does not divide A's 1 s evenly (3 x 0.3 = 0.9, 4 x 0.3 = 1.2), which is what makes a
  // remainder to drop.
  const float dt = 0.3f;
  Frames(3, dt);  // 0.9 s of A
  EXPECT_NEAR(Position(bike).x, 9.0f, 1e-4f);
  EXPECT_EQ(Heard("A_STARTS"), 1);
  Frames(1, dt);  // 1.2 s: A ends at its end, the 0.2 s over are dropped
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f);
  EXPECT_EQ(Heard("B_STARTS"), 0);
  Frames(1, dt);  // B from its start
  // One step into B's 2 s: 20 x 0.3 / 2 = 3. Had the 0.2 s left over been carried into B, y would
  // be 5.
  EXPECT_NEAR(Position(bike).y, 20.0f * dt / 2.0f, 1e-4f);
  EXPECT_EQ(Heard("B_STARTS"), 1);
  // With the step above this makes six, 6 x 0.3 = 1.8 s, still short of B's 2 s; the next step
  // passes the end and finishes the whole sequence.
  Frames(5, dt);  // 1.8 s of B
  EXPECT_EQ(anim->GetRunningCount(), 1);
  Frames(1, dt);
  EXPECT_EQ(anim->GetRunningCount(), 0);
  EXPECT_FLOAT_EQ(Position(bike).y, 20.0f);
  EXPECT_EQ(Heard("A_STARTS"), 1);
}

TEST_F(Anim3DTest, TriggerWhileRunningJumpsToTheEndAndPlaysAgain) {
  Leaf("Slide", 1.0f, V(10, 0, 0), "SLIDE_STARTS");
  anim->AddTargetedAnim(Items({"GO", "", "Slide", "MDL_bike"}));
  anim->Trigger(CObjectId("GO"));
  // 2 x 0.25 s of a 1 s slide to 10 gives x = 5, so the second trigger arrives halfway.
  Frames(2, 0.25f);
  EXPECT_NEAR(Position(bike).x, 5.0f, 1e-4f);
  // The jump to the end happens inside Trigger, before a further frame. The next frame then plays
  // the new run from the start: 0.25 s gives x = 2.5, and the start action has been raised once
  // for each run.
  anim->Trigger(CObjectId("GO"));
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f) << "played to its end at once";
  Frames(1, 0.25f);
  EXPECT_NEAR(Position(bike).x, 2.5f, 1e-4f);
  EXPECT_EQ(Heard("SLIDE_STARTS"), 2);
  EXPECT_EQ(anim->GetRunningCount(), 1);
}

TEST_F(Anim3DTest, ASecondAnimationOnTheTargetStopsTheFirstAtItsEnd) {
  Leaf("SlideX", 1.0f, V(10, 0, 0));
  Leaf("SlideY", 1.0f, V(0, 8, 0));
  anim->AddTargetedAnim(Items({"GO_X", "", "SlideX", "MDL_bike"}));
  anim->AddTargetedAnim(Items({"GO_Y", "", "SlideY", "MDL_bike"}));
  // The same definition on another widget. It shows that the exclusion goes by target and that two
  // targeted animations sharing a definition keep separate times.
  anim->AddTargetedAnim(Items({"GO_T", "", "SlideY", "MDL_trophy"}));
  anim->Trigger(CObjectId("GO_X"));
  anim->Trigger(CObjectId("GO_T"));
  Frames(1, 0.25f);
  // Starting on the bike first brings the running GO_X to its end state, x = 10, and then
  // deactivates it. Only after that does SlideY write its own positions.
  anim->Trigger(CObjectId("GO_Y"));
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f) << "the first ended at its end state";
  Frames(1, 0.25f);
  // The two that run are GO_Y on the bike and GO_T on the trophy, both playing SlideY.
  EXPECT_EQ(anim->GetRunningCount(), 2) << "the trophy's animation goes on";
  EXPECT_FALSE(anim->FindTargetedAnim(CObjectId("GO_X"))->active);
  EXPECT_TRUE(anim->FindTargetedAnim(CObjectId("GO_Y"))->active);
  // 0.25 s of a 1 s slide to 8 gives y = 2.
  EXPECT_NEAR(Position(bike).y, 2.0f, 1e-4f);
}

TEST_F(Anim3DTest, LeafFromCurrentStartsAtTheWidgetsPresentAngles) {
  // The widget stands turned and moved.
  KIV::GMatrix turned;
  // Converts degrees to radians: the definitions take their angles in degrees, EulerToMatrix in
  // radians.
  const float k = 0.01745329238474369f;
  EulerToMatrix(turned, 30.0f * k, 20.0f * k, 10.0f * k);
  bike->Set3DXAxis(V(turned.m[0][0], turned.m[0][1], turned.m[0][2]));
  bike->Set3DYAxis(V(turned.m[1][0], turned.m[1][1], turned.m[1][2]));
  bike->Set3DZAxis(V(turned.m[2][0], turned.m[2][1], turned.m[2][2]));
  bike->Set3DPosition(V(1, 2, 3));
  // A copy, not a reference, because the animation is about to change the widget's own matrix.
  const KIV::GMatrix before = bike->GetCurrent3DMatrix();
  anim->Start3DAnimDefinition(CObjectId("Turn"));
  anim->SetDuration(1.0f);
  anim->SetStartFromCurrentPos(true);
  // Deliberately differs from the widget's angles. With the start taken from the current placement
  // these zeros must not be used, or the widget would snap upright in the first frame.
  anim->SetStartRot(V(0, 0, 0));
  anim->SetEndRot(V(120, 20, 10));
  anim->End3DAnimDefinition(CObjectId("Turn"));
  anim->AddTargetedAnim(Items({"GO", "", "Turn", "MDL_bike"}));
  anim->Trigger(CObjectId("GO"));
  // A frame of length 0 applies the start keyframe without advancing, so the matrix can be
  // compared with the one before. The comparison covers the three axes and the position.
  Frames(1, 0.0f);
  const KIV::GMatrix& now = bike->GetCurrent3DMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(now.m[r][c], before.m[r][c], 1e-4f) << r << "," << c;
  // The full duration in one step, so the turn has reached its end angles 120, 20, 10.
  Frames(1, 1.0f);
  KIV::GMatrix end;
  EulerToMatrix(end, 120.0f * k, 20.0f * k, 10.0f * k);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(bike->GetCurrent3DMatrix().m[0][c], end.m[0][c], 1e-4f);
}

TEST(Anim3DEuler, AnglesComeBackFromTheirMatrix) {
  const float cases[][3] = {{0, 0, 0}, {0.5f, 0.2f, -0.3f}, {-2.0f, 1.0f, 2.5f}, {3.0f, -1.2f, 0.1f}};
  for (const auto& c : cases) {
    KIV::GMatrix m;
    EulerToMatrix(m, c[0], c[1], c[2]);
    // Different angles can describe the same rotation, so the angles returned are not compared
    // with the input. They are turned into a matrix again, and the two matrices must agree.
    const KIV::GVector3 back = Widgets::Anim3DEulerOfMatrix(m);
    KIV::GMatrix again;
    EulerToMatrix(again, back.x, back.y, back.z);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(again.m[r][k], m.m[r][k], 1e-5f) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST_F(Anim3DTest, StoppingALoopingSequenceEndsWithItsPass) {
  Leaf("Up", 0.5f, V(0, 4, 0));
  Leaf("Across", 0.5f, V(6, 0, 0));
  anim->Start3DAnimDefinition(CObjectId("Show"));
  anim->SetLoop(true);
  anim->PushSubAnim(CObjectId("Up"));
  anim->PushSubAnim(CObjectId("Across"));
  anim->End3DAnimDefinition(CObjectId("Show"));
  anim->AddTargetedAnim(Items({"GO", "HALT", "Show", "MDL_trophy"}));
  anim->Trigger(CObjectId("GO"));
  // Each leaf of 0.5 s takes three steps of 0.2 s because the remainder is dropped. The first pass
  // thus takes six steps, and the seventh is inside the second pass.
  Frames(7, 0.2f);  // past the first pass, inside the second
  EXPECT_EQ(anim->GetRunningCount(), 1) << "a looping sequence goes on by itself";
  // Stopping does not freeze the widget midway: the next frame puts it at the end of the pass,
  // although "Up" had only just begun again.
  anim->Trigger(CObjectId("HALT"));
  Frames(1, 0.2f);
  EXPECT_EQ(anim->GetRunningCount(), 0);
  EXPECT_FLOAT_EQ(Position(trophy).x, 6.0f) << "at the end of the pass: the last leaf's end";
  // A time of -1 marks an animation that is not playing.
  EXPECT_EQ(anim->FindTargetedAnim(CObjectId("GO"))->time, -1.0f);
}

TEST_F(Anim3DTest, FileDefinitionsSkipNamesDefinedLaterAndCutLongLists) {
  // Grows to 305 characters, 51 names, to exceed the length the list is cut to.
  std::string longList = "Early";
  while (longList.size() < 300) longList += ",Early";
  const std::string path = WriteFile("anim3d_later.xml",
                                     "<Anims>"
                                     "<AnimInfo Name=\"Early\"><Info Duration=\"1\"/><EndPos X=\"3\"/></AnimInfo>"
                                     "<AnimInfo Name=\"Seq\"><SubAnim NameList=\"Early,Late\"/></AnimInfo>"
                                     "<AnimInfo Name=\"Long\"><SubAnim NameList=\"" +
                                         longList +
                                         "\"/></AnimInfo>"
                                         "<AnimInfo Name=\"Late\"><Info Duration=\"2\"/></AnimInfo>"
                                         "</Anims>");
  anim->SetXmlData(path.c_str());
  const Animation3DBehaviour::AnimDefinition* seq = anim->FindDefinition(CObjectId("Seq"));
  ASSERT_NE(seq, nullptr);
  // Names are looked up while the file is being read: "Early" is known when "Seq" is met, "Late"
  // is not yet. The duration is the sum over the children kept, here 1 s from "Early" alone.
  EXPECT_EQ(seq->children.size(), 1u);
  EXPECT_FLOAT_EQ(seq->duration, 1.0f);
  ASSERT_NE(anim->FindDefinition(CObjectId("Late")), nullptr);
  const Animation3DBehaviour::AnimDefinition* cut = anim->FindDefinition(CObjectId("Long"));
  ASSERT_NE(cut, nullptr);
  // 255 characters hold 42 whole names of six ("Early," ) and a 43rd cut to "Ear".
  EXPECT_EQ(cut->children.size(), (Animation3DBehaviour::kNameListLength + 1) / 6);
  std::remove(path.c_str());
}

TEST_F(Anim3DTest, BrokenFileChangesNothing) {
  Leaf("Kept", 1.0f, V(1, 0, 0));
  const std::string path = WriteFile("anim3d_broken.xml", "<Anims><AnimInfo Name=\"X\"");
  // The file breaks off inside the element "X". A failed load reports false, keeps the definitions
  // made earlier and adds nothing of what was begun.
  EXPECT_FALSE(anim->LoadXml(path.c_str()));
  EXPECT_FALSE(anim->LoadXml("/no/such/anim3d.xml"));
  EXPECT_NE(anim->FindDefinition(CObjectId("Kept")), nullptr);
  EXPECT_EQ(anim->FindDefinition(CObjectId("X")), nullptr);
  std::remove(path.c_str());
}

// A leaf whose start action is its own animation's trigger: its start restarts the running
// animation (to its end, then from the start), whose fast-forward raises it again: a few restarts a
// frame, then the cycle ends.
TEST_F(Anim3DTest, AStartActionThatRetriggersItsOwnAnimationEnds) {
  const std::string path = WriteFile("anim3d_self.xml",
                                     "<Anims><AnimInfo Name=\"Rise\"><Info Duration=\"1\"/><EndPos Y=\"4\"/>"
                                     "<Action Start=\"GO\"/></AnimInfo>"
                                     "<TargetAnim><Target Path=\"MDL_trophy\"/><Actions Start=\"GO\"/>"
                                     "<Anim Name=\"Rise\"/></TargetAnim></Anims>");
  anim->SetXmlData(path.c_str());
  ASSERT_NE(anim->FindTargetedAnim(CObjectId("GO")), nullptr);
  // Called on the behaviour itself, so the recorder does not hear this GO; those counted below are
  // raised by the animation's own start action.
  anim->HandleAction(CObjectId("GO"), KIV::GVariant(), CObjectId(""));
  Frames(3, 0.25f);
  EXPECT_EQ(anim->GetRunningCount(), 1);
  // At least one for each of the three frames, at most eight a frame. The exact number is left
  // open.
  EXPECT_GE(Heard("GO"), 3);
  EXPECT_LE(Heard("GO"), 3 * 8) << "a bounded number of restarts a frame";
  EXPECT_TRUE(std::isfinite(Position(trophy).y));
  std::remove(path.c_str());
}

// Started and at once stopped by one action: the element jumps to the end keyframes, the start
// action is raised.
TEST_F(Anim3DTest, TheSameActionStartingAndStoppingPlaysToTheEndAtOnce) {
  Leaf("Slide", 1.0f, V(10, 0, 0), "SLIDE_STARTS");
  anim->AddTargetedAnim(Items({"GO", "GO", "Slide", "MDL_bike"}));
  anim->Trigger(CObjectId("GO"));
  // No frame has run yet: Trigger alone starts the animation, raises its start action and puts the
  // bike at the end. The frame that follows finds nothing left to run and must not move it.
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f);
  EXPECT_EQ(Heard("SLIDE_STARTS"), 1);
  Frames(1, 0.25f);
  EXPECT_EQ(anim->GetRunningCount(), 0);
  EXPECT_FLOAT_EQ(Position(bike).x, 10.0f);
}

// Two animations on one target whose starts trigger each other: each start stops the other at its
// end, whose jump raises its start again; the cycle ends within the frame.
TEST_F(Anim3DTest, AnimationsWhoseStartsTriggerEachOtherEndTheirCycle) {
  // "Left" raises GO_RIGHT as it starts and "Right" raises GO_LEFT, both on the bike, so either
  // start stops the other animation and calls for it again.
  Leaf("Left", 1.0f, V(-5, 0, 0), "GO_RIGHT");
  Leaf("Right", 1.0f, V(5, 0, 0), "GO_LEFT");
  anim->AddTargetedAnim(Items({"GO_LEFT", "", "Left", "MDL_bike"}));
  anim->AddTargetedAnim(Items({"GO_RIGHT", "", "Right", "MDL_bike"}));
  anim->Trigger(CObjectId("GO_LEFT"));
  Frames(3, 0.25f);
  // Only bounds are checked, since which of the two survives is not fixed here. What matters is
  // that Frames returns and the position is still a finite number.
  EXPECT_LE(anim->GetRunningCount(), 2);
  EXPECT_GE(Heard("GO_RIGHT"), 1);
  EXPECT_TRUE(std::isfinite(Position(bike).x));
}

// Sub-animations are copies, so lists of lists grow by their product: a definition keeps at most
// 1024 nodes and skips the sub-animations past that.
TEST_F(Anim3DTest, NestedSubAnimationListsStopAtTheirNodeBound) {
  // One list for each level: sixteen times "A" for definition B, sixteen times "B" for C, sixteen
  // times "C" for D.
  std::string sixteen[3];
  for (int n = 0; n < 16; ++n)
    for (int level = 0; level < 3; ++level) sixteen[level] += std::string(n > 0 ? "," : "") + "ABC"[level];
  const std::string path =
      WriteFile("anim3d_nested.xml", "<Anims><AnimInfo Name=\"A\"><Info Duration=\"1\"/></AnimInfo>"
                                     "<AnimInfo Name=\"B\"><SubAnim NameList=\"" + sixteen[0] + "\"/></AnimInfo>"
                                     "<AnimInfo Name=\"C\"><SubAnim NameList=\"" + sixteen[1] + "\"/></AnimInfo>"
                                     "<AnimInfo Name=\"D\"><SubAnim NameList=\"" + sixteen[2] + "\"/></AnimInfo></Anims>");
  anim->SetXmlData(path.c_str());
  const Animation3DBehaviour::AnimDefinition* c = anim->FindDefinition(CObjectId("C"));
  const Animation3DBehaviour::AnimDefinition* d = anim->FindDefinition(CObjectId("D"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  // Nodes are counted with the definition itself: B has 1 + 16 = 17, C has 1 + 16 x 17 = 273,
  // which is within the bound, so C keeps its sixteen children. A fourth C in D would make 820 +
  // 273 = 1093.
  EXPECT_EQ(c->children.size(), 16u);
  EXPECT_EQ(d->children.size(), 3u) << "3 copies of C's 273 nodes and D itself make 820, a fourth would pass 1024";
  // Each C lasts 16 x 16 = 256 s, so the three kept make 768 s: the duration counts just the
  // children that were added.
  EXPECT_FLOAT_EQ(d->duration, 3.0f * 16.0f * 16.0f);
  std::remove(path.c_str());
}

// Values longer than the file's 127-character fields are cut there: the definition and its action
// are known under the first 127 characters of their names.
TEST_F(Anim3DTest, FileValuesLongerThanTheirFieldAreCut) {
  const std::string name(200, 'N');
  const std::string action = std::string(150, 'A');
  // Cut to 127 characters this is still a 2 with 126 zeros, far beyond what a float can hold, so
  // the value has to be limited as it is read.
  const std::string number = "2" + std::string(140, '0');
  const std::string path = WriteFile("anim3d_long.xml", "<Anims><AnimInfo Name=\"" + name + "\"><Info Duration=\"" +
                                                            number + "\"/><Action Start=\"" + action +
                                                            "\"/></AnimInfo></Anims>");
  anim->SetXmlData(path.c_str());
  const size_t field = Animation3DBehaviour::kFileValueLength;
  // The long name is not kept beside the cut one, so code that looks up a definition must use its
  // first 127 characters.
  EXPECT_EQ(anim->FindDefinition(CObjectId(name.c_str())), nullptr);
  const Animation3DBehaviour::AnimDefinition* cut = anim->FindDefinition(CObjectId(name.substr(0, field).c_str()));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->actionAtStart, CObjectId(action.substr(0, field).c_str()));
  EXPECT_TRUE(std::isfinite(cut->duration));
  EXPECT_LE(cut->duration, 1.0e7f) << "a huge number is held within the file's range";
  std::remove(path.c_str());
}

// A reload whose file can no longer be read keeps the definitions and the running animation.
TEST_F(Anim3DTest, ReloadOfAnUnreadableFileChangesNothing) {
  const std::string path = WriteFile("anim3d_gone.xml",
                                     "<Anims><AnimInfo Name=\"Rise\"><Info Duration=\"2\"/><EndPos Y=\"5\"/></AnimInfo>"
                                     "<TargetAnim><Actions Start=\"GO\"/><Anim Name=\"Rise\"/></TargetAnim></Anims>");
  anim->SetXmlData(path.c_str());
  anim->HandleAction(CObjectId("GO"), KIV::GVariant(), CObjectId(""));
  Frames(1, 0.5f);
  ASSERT_EQ(anim->GetRunningCount(), 1);
  // Replaces the good file by one that cannot be parsed, while the animation read from it is
  // running.
  WriteFile("anim3d_gone.xml", "<Anims><AnimInfo");
  // The event names the file without folder or extension and passes the address of the char
  // pointer, not the text itself.
  const char* name = "anim3d_gone";
  EventRegistry::GetInstance()->RaiseEvent("UIXmlReload", nullptr, &name);
  EXPECT_EQ(anim->GetRunningCount(), 1);
  EXPECT_NE(anim->FindDefinition(CObjectId("Rise")), nullptr);
  EXPECT_NE(anim->FindTargetedAnim(CObjectId("GO")), nullptr);
  std::remove(path.c_str());
}

TEST_F(Anim3DTest, SampleFileAnimatesTheTrophyOnItsFrameLabelAndReloads) {
  // Works on a copy in the temporary folder, because the test rewrites the file further down and
  // the sample data must stay as it is.
  const std::string path = WriteFile("anim3d_podium.xml", [] {
    std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/Podium3DAnims.xml");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  anim->SetXmlData(path.c_str());
  ASSERT_NE(anim->FindTargetedAnim(CObjectId("VIEW_DISPLAYED")), nullptr);
  EXPECT_FLOAT_EQ(anim->FindDefinition(CObjectId("TrophyShow"))->duration, 1.0f);
  // The behaviour starts the animation but returns false, so other behaviours can still react to
  // the same action.
  EXPECT_FALSE(anim->HandleAction(CObjectId("VIEW_DISPLAYED"), KIV::GVariant(), CObjectId("")));
  Frames(1, 0.25f);
  EXPECT_NEAR(Position(&podium).y, -20.0f, 1e-4f);
  EXPECT_EQ(Heard("TROPHY_RISING"), 1);

  // The file changes on disk; a reload naming it reads it again and stops what ran.
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the same path is opened for writing.
  in.close();
  // The text replaced is 7 characters long. If the sample no longer held it, find would return
  // npos and replace would throw, so a change to the sample's start height must be followed here.
  text.replace(text.find("Y=\"-40\""), 7, "Y=\"-80\"");
  WriteFile("anim3d_podium.xml", text);
  // A reload for another name comes first, to show that the file name is compared before anything
  // is stopped or read.
  const char* other = "no_such_file";
  EventRegistry::GetInstance()->RaiseEvent("UIXmlReload", nullptr, &other);
  EXPECT_EQ(anim->GetRunningCount(), 1) << "a reload of another file changes nothing";
  const char* name = "anim3d_podium";
  EventRegistry::GetInstance()->RaiseEvent("UIXmlReload", nullptr, &name);
  EXPECT_EQ(anim->GetRunningCount(), 0);
  // The frame label starts the animation just as the action did. The zero-length frame then shows
  // the start keyframe, and -80 proves that the definitions come from the rewritten file.
  anim->OnFrameLabel("VIEW_DISPLAYED");
  Frames(1, 0.0f);
  EXPECT_NEAR(Position(&podium).y, -80.0f, 1e-4f);
  std::remove(path.c_str());
}

}  // namespace anim3d_tests
