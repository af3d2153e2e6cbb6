// Camera sets: finding cameras by identifier and path, choosing the pending child, the camera
// history, and the race's third-person preview.
#include <gtest/gtest.h>

#include <string>

#include "CameraTreeSupport.h"
#include "cameralib/RaceCameraOperations.h"
#include "gamelib/AbsRace/Race.h"

namespace cameraset_tests {

using cameralib::CZL_CameraSet;
using cameratree::Log;
// The index of a set with no current child. Stepping back from it gives one less, which is still
// far beyond any real child, so the tests below expect kNone - 1 there.
constexpr unsigned kNone = CZL_CameraSet::kNoChild;

// Holds one manager with a builder that hangs sets and cameras under it. Selecting only marks a
// pending index; ApplyPendingCamera turns it into the current one, so tests state which of the two
// they read.
class CameraSetTest : public ::testing::Test {
 protected:
  // The log is shared by all recording cameras and outlives a test, so entries of an earlier test
  // would otherwise show up in this one.
  void SetUp() override { Log().clear(); }

  // A set of three cameras "A", "B", "C" under the manager.
  CZL_CameraSet& ThreeCameras() {
    CZL_CameraSet& set = tree.AddSet(manager, "Set");
    for (const char* name : {"A", "B", "C"}) tree.AddCamera(set, name);
    return set;
  }
  // The set's current child becomes index (through a selection and the switch).
  void MakeCurrent(CZL_CameraSet& set, unsigned index) {
    // SetNextCamera alone leaves the current index unchanged; the switch on the next line is what
    // moves it.
    set.SetNextCamera(set.GetChild(index));
    set.ApplyPendingCamera(context);
    // A failed assertion here leaves this helper only, and the calling test runs on.
    ASSERT_EQ(set.GetCurrentIndex(), index);
  }

  // Declaration order matters: the builder and the context reference are both initialised from the
  // manager, so it has to come first.
  cameralib::CZL_CameraMng manager;
  cameratree::TreeBuilder tree{manager};
  cameralib::SZL_CameraData& context = manager.GetCameraData();
};

// Stepping forward asks each child whether it is selectable and goes round at most to where it
// started; stepping back takes the neighbour without asking. From child 0 with child 1 barred,
// next gives 2, while from child 2 previous still gives 1.
TEST_F(CameraSetTest, NextAndPreviousChildWrapAroundAndPassOverUnselectableCameras) {
  struct Case {
    const char* what;
    int current;  // -1: none
    // Each character is the index of a child to bar, so "12" bars the second and third cameras.
    const char* unselectable;
    bool next;
    unsigned expected;
  };
  const Case cases[] = {
      {"a new set: next is the first", -1, "", true, 0},
      {"a new set: previous is past the end", -1, "", false, kNone - 1},
      {"next after the last wraps", 2, "", true, 0},
      {"previous before the first wraps", 0, "", false, 2},
      {"next passes over an unselectable camera", 0, "1", true, 2},
      {"previous ignores selectability", 2, "1", false, 1},
      {"the only selectable one is current: nothing changes", 0, "12", true, 0},
  };
  for (const Case& c : cases) {
    // Every case builds its own manager and tree, since both the current child and the selectable
    // flags would carry over.
    cameralib::CZL_CameraMng m;
    cameratree::TreeBuilder t(m);
    CZL_CameraSet& set = t.AddSet(m, "Set");
    for (const char* name : {"A", "B", "C"}) t.AddCamera(set, name);
    if (c.current >= 0) {
      set.SetNextCamera(set.GetChild(static_cast<unsigned>(c.current)));
      set.ApplyPendingCamera(m.GetCameraData());
    }
    // The flags change only after the switch above, so the starting child is in place before any
    // camera is barred. The digit becomes an index by subtracting '0'.
    for (const char* u = c.unselectable; *u != '\0'; ++u) set.GetChild(static_cast<unsigned>(*u - '0'))->GetParams()->m_bSelectable = false;
    if (c.next) {
      set.SelectNextChild();
    } else {
      set.SelectPreviousChild();
    }
    // The pending index is read because nothing has been switched yet.
    EXPECT_EQ(set.GetPendingIndex(), c.expected) << c.what;
  }
}

// With no children the pending index can be 0 and still name nothing. The leaf lookups must then
// stop at the set itself, not follow a missing child.
TEST_F(CameraSetTest, AnEmptySetSelectsNothingAndIsItsOwnLeaf) {
  CZL_CameraSet& empty = tree.AddSet(manager, "Empty");
  empty.SelectNextChild();
  EXPECT_EQ(empty.GetPendingIndex(), 0u);
  EXPECT_EQ(empty.GetLeafCamera(), &empty);
  EXPECT_EQ(empty.GetPendingLeafCamera(), &empty);
  empty.SelectPreviousChild();
  EXPECT_EQ(empty.GetPendingIndex(), kNone - 1) << "from no current child";
  CZL_CameraSet bare;  // current index 0 only through a switch; an empty set never has one
  bare.SelectPreviousChild();
  EXPECT_EQ(bare.GetPendingIndex(), kNone - 1);
}

TEST_F(CameraSetTest, ASetWithoutCameraRecordsStepsThroughItsChildren) {
  // No record at all; the switches need the manager above the set.
  cameralib::CZL_CameraMng owner;
  // Made with MemNew because the owner destroys its children; a stack object added this way would
  // be destroyed twice.
  CZL_CameraSet& bare = *MemNew<CZL_CameraSet>();
  owner.AddChild(&bare);
  cameratree::RecordingCamera* a = MemNew<cameratree::RecordingCamera>("a");
  cameratree::RecordingCamera* b = MemNew<cameratree::RecordingCamera>("b");
  bare.AddChild(a);
  bare.AddChild(b);
  EXPECT_EQ(a->GetParent(), &bare);
  bare.SelectNextChild();
  EXPECT_EQ(bare.GetPendingIndex(), 0u);
  // The switch makes the first child current, so the next step starts from index 0 and gives 1.
  bare.ApplyPendingCamera(context);
  bare.SelectNextChild();
  EXPECT_EQ(bare.GetPendingIndex(), 1u);
}

// A lookup that fails still changes the selection: the pending index becomes the child count, here
// 3. Callers that want to keep the old choice must check before selecting.
TEST_F(CameraSetTest, SelectionByIdentifierOrPointerAndAMissingChild) {
  CZL_CameraSet& set = ThreeCameras();
  // A push is left pending on purpose, to show that a plain selection replaces it together with
  // its flags.
  ASSERT_TRUE(set.PushCamera(set.GetChild(1), &context));
  ASSERT_TRUE(set.IsPushPending());
  EXPECT_TRUE(set.SetNextCameraById(CObjectId("C")));
  EXPECT_FALSE(set.IsPushPending()) << "a selection clears the history flags";
  EXPECT_EQ(set.GetPendingIndex(), 2u);
  EXPECT_EQ(set.GetPendingLeafCamera(), set.GetChild(2));
  EXPECT_FALSE(set.SetNextCameraById(CObjectId("Z")));
  EXPECT_EQ(set.GetPendingIndex(), 3u) << "the child count: no pending child";
  // Index 3 is past the last child, so the set stands in as its own pending leaf.
  EXPECT_EQ(set.GetPendingLeafCamera(), &set);
  cameratree::RecordingCamera stranger("stranger");
  EXPECT_FALSE(set.SetNextCamera(&stranger));
  EXPECT_EQ(set.GetPendingIndex(), 3u);
  // Applying the missing child is allowed. The index is taken over as it is, and the child lookup
  // checks the range and returns null.
  set.ApplyPendingCamera(context);
  EXPECT_EQ(set.GetCurrentIndex(), 3u);
  EXPECT_EQ(set.GetCurrentChild(), nullptr) << "the switch has no child to show";
}

// Components are parted by a single backslash and each is looked up among the children of the
// camera found so far. A trailing separator leaves an empty last component, which matches nothing.
TEST_F(CameraSetTest, PathsResolveThroughSetsAndStopAtPlainCameras) {
  CZL_CameraSet& gameplay = tree.AddSet(manager, "GameplayCameras");
  cameratree::RecordingCamera& third = tree.AddCamera(gameplay, "CAM_3RD_PERS");
  cameratree::RecordingCamera& crash = tree.AddCamera(manager, "CrashCamera");
  EXPECT_EQ(manager.FindByPath("GameplayCameras\\CAM_3RD_PERS"), &third);
  EXPECT_EQ(manager.FindByPath("CrashCamera"), &crash);
  EXPECT_EQ(manager.FindByPath("GameplayCameras"), &gameplay);
  EXPECT_EQ(manager.FindByPath("CrashCamera\\CAM_3RD_PERS"), nullptr) << "a plain camera holds nothing";
  EXPECT_EQ(manager.FindByPath("GameplayCameras\\"), nullptr);
  EXPECT_EQ(manager.FindByPath(""), nullptr);
  EXPECT_EQ(manager.FindByPath(nullptr), nullptr);
  EXPECT_EQ(crash.FindByPath("anything"), nullptr);
  EXPECT_EQ(manager.FindChildById(CObjectId("CrashCamera")), &crash);
  // The records form a tree beside the cameras, so the same name leads to the record that the
  // camera itself holds.
  EXPECT_EQ(tree.RootRecord().FindCamera(CObjectId("CrashCamera")), crash.GetParams());
  EXPECT_EQ(tree.RootRecord().FindCamera(CObjectId("Nope")), nullptr);
}

// A set with the cut name exists beside the long one. If the lookup shortened the component to
// 1,023 characters, the path without a camera would return that set instead of null.
TEST_F(CameraSetTest, APathComponentLongerThanItsBufferFindsNothing) {
  const std::string longName(1500, 'x');
  CZL_CameraSet& gameplay = tree.AddSet(manager, longName.c_str());
  tree.AddCamera(gameplay, "CAM");
  // The first 1,023 characters name no camera either; nothing is cut and matched.
  tree.AddSet(manager, longName.substr(0, 1023).c_str());
  EXPECT_EQ(manager.FindByPath((longName + "\\CAM").c_str()), nullptr);
  EXPECT_EQ(manager.FindByPath(longName.c_str()), nullptr);
  EXPECT_FALSE(manager.SelectByPath((longName + "\\CAM").c_str()));
}

// Selecting a nested camera takes a choice in both sets: the manager must point at the inner set
// and the inner set at the camera, or the pending leaf would end elsewhere.
TEST_F(CameraSetTest, SelectionByPathMakesEveryComponentPendingInItsSet) {
  CZL_CameraSet& gameplay = tree.AddSet(manager, "GameplayCameras");
  tree.AddCamera(gameplay, "CAM_1ST_PERS");
  cameratree::RecordingCamera& third = tree.AddCamera(gameplay, "CAM_3RD_PERS");
  cameratree::RecordingCamera& crash = tree.AddCamera(manager, "CrashCamera");
  EXPECT_TRUE(manager.SelectByPath("GameplayCameras\\CAM_3RD_PERS"));
  EXPECT_EQ(manager.GetPendingLeafCamera(), &third);
  EXPECT_TRUE(manager.SelectByPath("CrashCamera"));
  EXPECT_EQ(manager.GetPendingLeafCamera(), &crash);
  EXPECT_FALSE(manager.SelectByPath("CrashCamera\\CAM_3RD_PERS")) << "a plain camera is no set";
  EXPECT_FALSE(manager.SelectByPath("GameplayCameras\\CAM_NONE"));
  // CrashCamera is child 1 and was selected last. Had the failed path marked its first component
  // before checking the second, this would read 0.
  EXPECT_EQ(manager.GetPendingIndex(), 1u) << "a failed path leaves the outer set's choice";
}

// A push stores the camera being left and makes the new one pending; a pop takes the newest entry
// back. Seven pushes overflow the six places, so c0 drops out and c1 to c6 remain at indexes 0 to
// 5.
TEST_F(CameraSetTest, TheHistoryKeepsTheSixMostRecentCamerasAndPopsOnlyFromTheCurrentOne) {
  CZL_CameraSet& set = tree.AddSet(manager, "Set");
  for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}) tree.AddCamera(set, name);
  MakeCurrent(set, 0);
  // No switch is applied between the pushes, so each one records the pending camera it replaces,
  // not the current c0.
  for (unsigned i = 1; i <= 7; ++i) ASSERT_TRUE(set.PushCamera(set.GetChild(i), &context));
  // c0 .. c6 were pushed away; the oldest went.
  for (int i = 0; i < CZL_CameraSet::kHistorySize; ++i) EXPECT_EQ(set.GetHistory(i), set.GetChild(static_cast<unsigned>(i + 1)));
  EXPECT_TRUE(set.IsPushPending());
  // Naming a camera makes the pop conditional on that camera being current. Until the switch
  // below, the current one is still c0.
  EXPECT_FALSE(set.PopCamera(set.GetChild(7))) << "c7 is pending, not current";
  Log().clear();
  set.ApplyPendingCamera(context);
  // The first entry is the activation of c7, so no deactivation came before it.
  EXPECT_EQ(Log().front(), "c7.CameraActivate") << "a push keeps the old camera active";
  EXPECT_TRUE(set.PopCamera(set.GetChild(7)));
  EXPECT_EQ(set.GetPendingIndex(), 6u);
  EXPECT_EQ(set.GetHistory(5), nullptr);
  // Null skips the check for the current camera, so this pop succeeds although c7 is still current
  // and c6 pending.
  EXPECT_TRUE(set.PopCamera(nullptr));
  EXPECT_EQ(set.GetPendingIndex(), 5u);
  // A camera taken out of the middle of the history: the later ones close up, no pop comes back to it.
  EXPECT_TRUE(set.DropFromHistory(set.GetChild(2)));
  EXPECT_FALSE(set.DropFromHistory(set.GetChild(2)));
  EXPECT_FALSE(set.DropFromHistory(nullptr));
  const cameralib::CZL_Camera* left[] = {set.GetChild(1), set.GetChild(3), set.GetChild(4), nullptr, nullptr, nullptr};
  for (int i = 0; i < CZL_CameraSet::kHistorySize; ++i) EXPECT_EQ(set.GetHistory(i), left[i]) << i;
  // After c2 was dropped the newest entry is c4, so this pop makes index 4 pending and leaves c1
  // and c3.
  EXPECT_TRUE(set.PopCamera(nullptr));
  EXPECT_EQ(set.GetPendingIndex(), 4u);
  cameratree::RecordingCamera stranger("stranger");
  EXPECT_FALSE(set.PushCamera(&stranger, &context));
  // Two entries are still stored at this point, so the failing pop below is due to the clearing.
  set.ClearHistory();
  EXPECT_FALSE(set.PopCamera(nullptr));
}

// The reference set lists cameras by path and borrows them. A borrowed camera keeps its owner as
// parent, so name lookups and destruction still go through the owning set.
TEST_F(CameraSetTest, AReferenceSetShowsCamerasOwnedElsewhereAndDestroysNone) {
  CZL_CameraSet& gameplay = tree.AddSet(manager, "GameplayCameras");
  cameratree::RecordingCamera& third = tree.AddCamera(gameplay, "CAM_3RD_PERS");
  auto* record = MemNew<cameralib::CZL_CameraReferenceSet::SZL_Params>();
  record->SetNameId("TvCameras");
  // One good path, one that names nothing and one that names the reference set itself, which would
  // make the tree contain a loop if it were added.
  for (const char* path : {"GameplayCameras\\CAM_3RD_PERS", "Nowhere", "TvCameras"}) {
    cameralib::CZL_CameraReferenceSet::SZL_Reference reference;
    reference.szCameraPath = path;
    record->m_References.PushBack(reference);
  }
  tree.RootRecord().AddCamera(record);
  auto* references = MemNew<cameralib::CZL_CameraReferenceSet>();
  references->SetParams(record);
  manager.AddChild(references);
  // The paths are resolved here, when the whole tree stands; the cameras they name must have been
  // added before.
  manager.AttachBehaviours(&manager);
  manager.AttachBehaviours(&manager);  // attaching again does not add the cameras twice
  ASSERT_EQ(references->GetChildCount(), 1) << "paths naming nothing (or the set itself) are skipped";
  EXPECT_EQ(references->GetChild(0), &third);
  EXPECT_EQ(third.GetParent(), &gameplay) << "the camera stays its owner's";
  EXPECT_EQ(manager.FindByPath("TvCameras\\CAM_3RD_PERS"), &third);
  // Destroying the manager destroys the reference set first, the referenced camera with its owner.
}

// ---- the third-person preview of the camera options ---------------------------------------------

class ThirdPersonPreviewTest : public CameraSetTest {
 protected:
  // The preview functions take no manager and reach it through the current race, so the race must
  // be current and hold this manager before a test calls them.
  void SetUp() override {
    CameraSetTest::SetUp();
    gameplay = &tree.AddSet(manager, "GameplayCameras");
    first = &tree.AddCamera(*gameplay, "CAM_1ST_PERS");
    third = &tree.AddCamera(*gameplay, "CAM_3RD_PERS");
    // The order of adding gives the behaviour indexes used below: 0 is the shake, 1 and 2 are the
    // two smoothing behaviours.
    tree.AddBehaviour(*third, "shake", cameralib::ECameraType::BehavShake);
    tree.AddBehaviour(*third, "smorzer", cameralib::ECameraType::BehavSmorzer);
    tree.AddBehaviour(*third, "smorzer2", cameralib::ECameraType::BehavSmorzer);
    crash = &tree.AddCamera(manager, "CrashCamera");
    race.MakeCurrent();
    race.SetRaceCameraManager(&manager);
    manager.SetManager(&manager, &manager);
    manager.AttachBehaviours(&manager);
  }
  // The race is destroyed before the manager, which belongs to the base fixture, so the link
  // between them is cut first.
  void TearDown() override { race.SetRaceCameraManager(nullptr); }

  // The manager's switch down the chain, as a frame of the race cameras does.
  void Frame() {
    context.BeginFrame();
    // Run applies the pending children on its way down, so a selection becomes visible only after
    // a call to Frame.
    cameralib::CZL_Camera::Run(&manager, context);
  }
  // Reads the flag in the camera's record, which is where the preview switches smoothing off and
  // on.
  bool SmoothingEnabled(int index) const { return third->GetParams()->m_oBehaviours[index]->m_bEnabled; }

  CRace race;
  CZL_CameraSet* gameplay = nullptr;
  cameratree::RecordingCamera* first = nullptr;
  cameratree::RecordingCamera* third = nullptr;
  cameratree::RecordingCamera* crash = nullptr;
};

// Opening pushes the shown camera into the history and turns off one smoothing behaviour; closing
// has to undo both, or the race would go on with an unsmoothed camera.
TEST_F(ThirdPersonPreviewTest, OpeningTheOptionsShowsTheThirdPersonCameraWithoutSmoothingAndClosingThemGoesBack) {
  ASSERT_TRUE(manager.SelectByPath("CrashCamera"));
  Frame();
  ASSERT_EQ(manager.GetLeafCamera(), crash);

  ASSERT_TRUE(cameralib::PushThirdPersonCamera());
  EXPECT_EQ(manager.GetPendingLeafCamera(), third);
  EXPECT_FALSE(SmoothingEnabled(1)) << "the first smoothing behaviour is off";
  EXPECT_TRUE(SmoothingEnabled(2)) << "only the first";
  EXPECT_TRUE(SmoothingEnabled(0));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), third);
  // The frame above also logged the switch. Clearing the log leaves a steady frame, in which
  // "smorzer" is missing and "smorzer2" still runs.
  Log().clear();
  Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"CAM_3RD_PERS.Camera", "shake.Update", "smorzer2.Update"}))
      << "the player sees the third-person camera unsmoothed";

  cameralib::PopThirdPersonCamera();
  EXPECT_TRUE(SmoothingEnabled(1));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), crash) << "back to the camera shown before";
}

// Pushing while the camera is already shown would store it as its own predecessor, so the call
// refuses and leaves the history and the smoothing untouched.
TEST_F(ThirdPersonPreviewTest, NothingIsPushedWhenTheThirdPersonCameraIsShownAndNothingPopsUnlessItIs) {
  ASSERT_TRUE(cameralib::SelectCameraByPath("GameplayCameras\\CAM_3RD_PERS"));
  Frame();
  ASSERT_EQ(manager.GetLeafCamera(), third);
  EXPECT_FALSE(cameralib::PushThirdPersonCamera());
  EXPECT_TRUE(SmoothingEnabled(1));
  EXPECT_EQ(manager.GetHistory(0), nullptr);

  ASSERT_TRUE(cameralib::SelectCameraByPath("CrashCamera"));
  Frame();
  // Switched off by hand as a marker: a pop that did any work would turn it on again.
  third->GetParams()->m_oBehaviours[1]->m_bEnabled = false;
  cameralib::PopThirdPersonCamera();  // the crash camera is shown: nothing happens
  EXPECT_FALSE(SmoothingEnabled(1));
  EXPECT_FALSE(manager.IsPopPending());
}

// The manager is taken away first and then the race, as each is a separate null on the way to the
// cameras.
TEST_F(ThirdPersonPreviewTest, WithoutARaceOrWithoutItsCamerasNothingHappens) {
  race.SetRaceCameraManager(nullptr);
  EXPECT_FALSE(cameralib::PushThirdPersonCamera());
  EXPECT_FALSE(cameralib::SelectCameraByPath("CrashCamera"));
  cameralib::PopThirdPersonCamera();
  SetCurrentRace(nullptr);
  EXPECT_FALSE(cameralib::SelectCameraByPath("CrashCamera"));
  // Made current again so that the teardown finds the state the setup left.
  race.MakeCurrent();
}

}  // namespace cameraset_tests
