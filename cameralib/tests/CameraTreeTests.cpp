// The camera tree as the game runs it: cameras made by the factories from their records, sets that
// switch and keep their history, the manager's frame with its blends and cuts, what it hands the
// engine camera and the render world, its events, listeners and registry entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProbeCameras.h"
#include "cameralib/AfxCategories.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/SharedHelpers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "physics/splines/SplineRangeMapper.h"
#include "renderlib/Base3dWorld.h"

namespace cameratree_tests {

using cameralib::CZL_Camera;
using cameralib::CZL_CameraMng;
using cameralib::CZL_CameraSet;
using probe::ProbeCamera;
using probe::ProbeParams;

// A track of the given length for spline sets.
class TestTrack : public curvelib::AbstractParametricCurve<KIV::GVector3> {
 public:
  explicit TestTrack(float length) : m_fLength(length) {}
  float GetParameter(const KIV::GVector3&) const override { return 0.0f; }
  float GetLength() const override { return m_fLength; }
  float m_fLength;
};

// Lets a test choose the two answers a manager asks its subclass for: the track the spline sets
// measure against, none by default, and whether a change of target blends.
class TestManager : public CZL_CameraMng {
 public:
  TestManager() : CZL_CameraMng("TestCams", 0, nullptr) {}
  const curvelib::AbstractParametricCurve<KIV::GVector3>* GetTrackSpline() const override { return m_pTrack; }
  bool GetTargetSwitchTransition(cameralib::CZL_BaseTarget*, SZL_SmoothTransition& transition) override {
    // The duration is written whichever answer is returned. The return value decides: false leaves
    // the change of target a cut, true makes it a blend of one second.
    transition.m_fDuration = 1.0f;
    return m_bBlendTargets;
  }
  const TestTrack* m_pTrack = nullptr;
  bool m_bBlendTargets = false;
};

// Behaviours of the frame tests, added by hand to a camera: attach the view to a parent object, or
// look back while asked.
struct PlainParams : cameralib::CZL_Behaviour::SZL_Params {};
// Writes the attached flag into the frame's data on each update, so the view counts as attached
// for as long as the behaviour stays on the current camera. DeleteBehaviours ends it.
class AttachBehaviour : public cameralib::CZL_Behaviour {
 public:
  void Update(cameralib::SZL_CameraData& context) override { context.m_bAttached = true; }
};
// Copies m_bLooking into the frame's data in both states, so clearing the member is enough to look
// forward again on the next frame.
class LookBackBehaviour : public cameralib::CZL_Behaviour {
 public:
  void Update(cameralib::SZL_CameraData& context) override { context.m_bLookBack = m_bLooking; }
  bool m_bLooking = false;
};

// Common ground for the tree tests. A test first adds records with AddSetRecord and AddProbe, then
// calls Build once to make the cameras from them, then runs Frame as often as it needs and reads
// the manager, the engine camera or the world.
class CameraTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected numbers further down rest on these values: 1280 by 720 gives the aspect
    // 1.7777778, and a target at (10, 0, 20) with the default probe offset (0, 2, -6) gives an eye
    // at (10, 2, 14).
    engineCamera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    world.Initialize(1);
    manager.GetCameraData().m_pTarget = &target;
    target.Place(10.0f, 0.0f, 20.0f);
  }

  // A set record named name under parent's record (the manager's when parent is null).
  cameralib::CZL_CameraSet::SZL_Params* AddSetRecord(cameralib::CZL_CameraSet::SZL_Params* parent, const char* name,
                                                      cameralib::CZL_CameraSet::SZL_Params* record = nullptr) {
    // Callers that need a timed, spline or reference set pass their own record, which is then
    // named and added in the same way. With null a plain set record is made. Either way the record
    // goes to the parent's record, so the tests never delete it.
    if (record == nullptr) record = MemNew<cameralib::CZL_CameraSet::SZL_Params>();
    record->SetNameId(name);
    (parent != nullptr ? parent : &root)->AddCamera(record);
    return record;
  }
  ProbeParams* AddProbe(cameralib::CZL_CameraSet::SZL_Params* parent, const char* name, const char* category = "",
                        KIV::GVector3 offset = {0.0f, 2.0f, -6.0f}) {
    // The record is returned so that a test can fill in further fields, such as the duration or
    // the start on the track, before Build reads them.
    ProbeParams* record = probe::MakeProbe(name, category, offset);
    (parent != nullptr ? parent : &root)->AddCamera(record);
    return record;
  }
  // The tree made from the records, as the camera loader does.
  void Build() {
    // Records come first: ReloadBehaviours and AttachBehaviours work on the tree that SetParams
    // makes from root, so a record added after Build gets no camera. Fields of an existing record
    // can still be changed later, as the near plane test does between frames.
    manager.SetParams(&root);
    manager.ReloadBehaviours();
    manager.AttachBehaviours(&manager);
  }
  // One frame with the same step on the real and the game clock. Frame(0.0f) runs a complete
  // update without moving time, which the timed set tests use to look at the state reached.
  void Frame(float step = 1.0f / 60.0f) {
    cameralib::SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engineCamera;
    frame.m_fRealTimeStep = step;
    frame.m_fGameTimeStep = step;
    frame.m_pWorld = &world;
    manager.Update(frame);
  }
  // The cast gives null for a camera of another type as well as for a null result, so a test that
  // names the wrong T sees the same as one with a wrong path.
  template <class T = ProbeCamera>
  T* Find(const char* path) {
    return dynamic_cast<T*>(manager.FindByPath(path));
  }
  // A running total for viewport 0. The first frame of a tree may add to it, so tests note the
  // total beforehand and compare the difference.
  int Cuts() { return world.GetViewportRecord(0)->cuts; }

  cameralib::CZL_CameraMng::SZL_Params root;  // outlives the manager
  probe::ScriptedTarget target;
  KIV::CCamera engineCamera{0};
  RenderLib::Base3dWorld world{"CameraTreeWorld"};
  // Declared last and therefore destroyed first, while the target, the world and the root record
  // it has pointers to still exist. Keep it below them when adding members.
  TestManager manager;
};

// ---- factories ----------------------------------------------------------------------------------

TEST(CameraFactories, TheProgramsFactoriesAreTheGamesAndMakeWhatTheRecordsName) {
  // The casts look at the process-wide instances, so they show that the game's factories were
  // installed in place of the library's before any test ran.
  auto* cameras = cameralib::CZL_CameraFactory::Instance();
  ASSERT_NE(dynamic_cast<CZL_GameCameraFactory*>(cameras), nullptr);
  ASSERT_NE(dynamic_cast<CZL_GameCameraBehavFactory*>(cameralib::CZL_BehaviourFactory::Instance()), nullptr);
  ASSERT_NE(dynamic_cast<CZL_GameCameraTargetFactory*>(cameralib::CZL_TargetProviderFactory::Instance()), nullptr);

  // A set record makes a plain set whose children, behaviours and provider exist when Create returns.
  cameralib::CZL_CameraSet::SZL_Params setRecord;
  // Everything hung on setRecord here must be in place before Create, which makes the children,
  // behaviours and provider in that one call.
  ProbeParams* child = probe::MakeProbe("Child");
  auto* lift = MemNew<probe::LiftParams>();
  child->m_oBehaviours.PushBack(lift);
  child->m_poTargetProvider = MemNew<cameralib::CZL_TargetProviderZe::SZL_Params>();
  setRecord.AddCamera(child);
  CZL_Camera* set = cameras->Create(&setRecord);
  ASSERT_NE(set, nullptr);
  // typeid asks for the exact class. A dynamic_cast would also accept the timed, spline or other
  // kinds derived from CZL_CameraSet.
  EXPECT_EQ(typeid(*set), typeid(CZL_CameraSet));
  ASSERT_EQ(static_cast<CZL_CameraSet*>(set)->GetChildCount(), 1);
  CZL_Camera* made = static_cast<CZL_CameraSet*>(set)->GetChild(0);
  EXPECT_NE(dynamic_cast<ProbeCamera*>(made), nullptr);
  ASSERT_EQ(made->GetBehaviourCount(), 1);
  // The behaviour points at the very record in the child's list and not at a copy, so later
  // changes to the record reach it.
  EXPECT_EQ(made->GetBehaviour(0)->GetParams(), lift);
  EXPECT_NE(dynamic_cast<cameralib::CZL_TargetProviderZe*>(made->GetTargetProvider()), nullptr);
  cameras->Destroy(set);

  // Each set kind by its type; an unknown type makes nothing.
  cameralib::CZL_TimedCameraSet::SZL_Params timed;
  cameralib::CZL_SplineCameraSet::SZL_Params spline;
  cameralib::CZL_PlaylistSet::SZL_Params playlist;
  cameralib::CZL_CameraReferenceSet::SZL_Params reference;
  // Its identifier is registered in no table. GetClassID returns a reference, hence the
  // function-local static.
  struct Unknown : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override {
      static const CObjectId s_id("NoSuchCameraType");
      return s_id;
    }
  } unknown;
  // Pairs a record with the exact class expected from it. A null type means that Create must
  // return null, which is the last row.
  const struct {
    CZL_Camera::SZL_Params* record;
    const std::type_info* made;
  } cases[] = {{&timed, &typeid(cameralib::CZL_TimedCameraSet)},
               {&spline, &typeid(cameralib::CZL_SplineCameraSet)},
               {&playlist, &typeid(cameralib::CZL_PlaylistSet)},
               {&reference, &typeid(cameralib::CZL_CameraReferenceSet)},
               {&unknown, nullptr}};
  for (const auto& c : cases) {
    CZL_Camera* camera = cameras->Create(c.record);
    if (c.made == nullptr) {
      EXPECT_EQ(camera, nullptr);
      continue;
    }
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(typeid(*camera), *c.made);
    cameras->Destroy(camera);
  }
  EXPECT_EQ(cameras->Create(nullptr), nullptr);
  // Nothing in the test assigns this name: a spline set's record arrives with the "Track" category
  // already filled in.
  EXPECT_STREQ(spline.m_szAfxVirtualCameraName, "Track");
}

TEST(CameraFactories, TheGamesTypesAreFoundBeforeTheLibrarysAndTheLibraryAloneKnowsOnlyItsOwn) {
  // Static because a member function of a local class cannot use the automatic variables of the
  // function around it.
  static int s_gameMade = 0;
  struct GameSet : CZL_CameraSet {
    GameSet() { ++s_gameMade; }
  };
  const CObjectId id("TestGameOnlyCamera");
  ASSERT_TRUE(CZL_GameCameraFactory::GameTable().Register(id, &cameralib::CreateWithAllocator<CZL_Camera, GameSet>));
  // The table refuses a second registration under the same identifier and reports it by returning
  // false, so callers have to check the result.
  EXPECT_FALSE(CZL_GameCameraFactory::GameTable().Register(id, &cameralib::CreateWithAllocator<CZL_Camera, GameSet>))
      << "an identifier registers once";
  struct GameRecord : CZL_Camera::SZL_Params {
    explicit GameRecord(const CObjectId& i) : type(i) {}
    const CObjectId& GetClassID() const override { return type; }
    CObjectId type;
  } record(id);
  // A plain library factory, made beside the installed instance, is asked for the same record. It
  // fails where the instance succeeds, which shows that the game's table is consulted by the
  // game's factory alone.
  cameralib::CZL_CameraFactory library;
  EXPECT_EQ(library.Create(&record), nullptr) << "the library's factory knows only the library's types";
  CZL_Camera* camera = cameralib::CZL_CameraFactory::Instance()->Create(&record);
  ASSERT_NE(camera, nullptr);
  // Exactly one: neither the two registrations nor the library factory's failed attempt
  // constructed a GameSet.
  EXPECT_EQ(s_gameMade, 1);
  cameralib::CZL_CameraFactory::Instance()->Destroy(camera);
}

// ---- camera base --------------------------------------------------------------------------------

TEST_F(CameraTreeTest, ARecordsNearPlaneReplacesTheFramesOnlyWhenPositive) {
  // Zero and negative values mean that the record has no near plane of its own, and the frame's
  // 1.0 stands. A positive one replaces it whether smaller, as 0.1, or larger, as 2.5.
  const struct {
    float record;
    float expected;
  } cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {0.1f, 0.1f}, {2.5f, 2.5f}};
  ProbeParams* record = AddProbe(nullptr, "Probe");
  Build();
  for (const auto& c : cases) {
    // Changed on the live record without another Build: the value is read again each frame and
    // must not carry over from the case before.
    record->m_fNearPlane = c.record;
    Frame();
    EXPECT_FLOAT_EQ(manager.GetCameraData().m_fNear, c.expected) << c.record;
    EXPECT_FLOAT_EQ(engineCamera.GetPerspective()[2], c.expected) << c.record;
  }
}

TEST_F(CameraTreeTest, BehavioursComeFromTheRecordsTheFactoryMakesAndOnlyEnabledOnesAct) {
  // The probe's own height is 2.0. The enabled lift of 0.5 brings the eye to 2.5, while the
  // disabled lift of 10 would show up as 12.5.
  ProbeParams* record = AddProbe(nullptr, "Probe", "", {0.0f, 2.0f, -6.0f});
  auto* disabled = MemNew<probe::LiftParams>();
  disabled->m_bEnabled = false;
  disabled->m_fLift = 10.0f;
  struct Unmade : cameralib::CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override {
      static const CObjectId s_unknown("NoSuchBehaviour");
      return s_unknown;
    }
  };
  // Placed between two good records on purpose. Removing it has to move the enabled one from index
  // 2 to index 1, and behaviours and records must still match index by index afterwards.
  auto* unknown = MemNew<Unmade>();
  auto* enabled = MemNew<probe::LiftParams>();
  enabled->m_fLift = 0.5f;
  record->m_oBehaviours.PushBack(disabled);
  record->m_oBehaviours.PushBack(unknown);
  record->m_oBehaviours.PushBack(enabled);
  Build();
  ProbeCamera* camera = Find("Probe");
  ASSERT_NE(camera, nullptr);
  // The disabled behaviour counts too: it is made like any other and merely not run, so it can be
  // enabled later without rebuilding the camera.
  ASSERT_EQ(camera->GetBehaviourCount(), 2) << "the record nothing makes is dropped";
  ASSERT_EQ(record->m_oBehaviours.Count(), 2) << "and leaves the record, which stays in step";
  EXPECT_EQ(record->m_oBehaviours[0], disabled);
  EXPECT_EQ(record->m_oBehaviours[1], enabled);
  Frame();
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_vPosition.y, 2.5f) << "only the enabled lift changed the view";
}

TEST(AfxSplineController, KeysAt10And20PairUpAroundTheDistanceAndOnlyTheLookUpSettingsFollow) {
  cameralib::CZL_AfxSplineController controller;
  RenderLib::CZL_AfterEffectsConfig out;
  // With no keys Evaluate returns false, and the caller has to take its settings from elsewhere.
  EXPECT_FALSE(controller.Evaluate(15.0f, out)) << "no keys";
  cameralib::CZL_AfxSplineController::Key* k10 = controller.AddKey(10.0f, 4.0f);
  cameralib::CZL_AfxSplineController::Key* k20 = controller.AddKey(20.0f, 4.0f);
  k10->m_Params.Bloom.CLUT.Exposure = 1.0f;
  k20->m_Params.Bloom.CLUT.Exposure = 3.0f;
  // Before the first key there is no previous one, and beyond the last there is no next one.
  // FindKeys still returns true in both cases, so callers must test each pointer for null.
  const struct {
    float at;
    const cameralib::CZL_AfxSplineController::Key* previous;
    const cameralib::CZL_AfxSplineController::Key* next;
  } pairs[] = {{5.0f, nullptr, k10}, {15.0f, k10, k20}, {25.0f, k20, nullptr}};
  for (const auto& p : pairs) {
    const cameralib::CZL_AfxSplineController::Key* previous = nullptr;
    const cameralib::CZL_AfxSplineController::Key* next = nullptr;
    ASSERT_TRUE(controller.FindKeys(p.at, previous, next));
    EXPECT_EQ(previous, p.previous) << p.at;
    EXPECT_EQ(next, p.next) << p.at;
  }
  // Halfway into the next key's blend length the look-up settings are halfway there.
  ASSERT_TRUE(controller.Evaluate(18.0f, out));
  // The key at 20 has a blend length of 4, so its blend runs from 16 to 20. At 18 it is (18 - 16)
  // / 4 = 0.5 of the way, and 1 + 0.5 * (3 - 1) = 2.
  EXPECT_NEAR(out.Bloom.CLUT.Exposure, 2.0f, 1e-4f);
}

// The category has an exposure of 0.25 and its controller one key at 100 with a blend length of 50
// and an exposure of 0.75. Different values show which of the two sources reached the frame's
// data.
TEST_F(CameraTreeTest, ACameraOfATrackCategoryReadsItsLookUpSettingsAtTheTargetsDistance) {
  AddProbe(nullptr, "Probe");
  // The category name is put on the manager's own record, before Build. The probe itself gives
  // none, so its settings come through the set above it.
  std::snprintf(root.m_szAfxVirtualCameraName, sizeof(root.m_szAfxVirtualCameraName), "%s", "Track");
  Build();
  cameralib::CZL_AfxCategoryMng categories;
  cameralib::CZL_AfxCategory* track = categories.AddCategory("Track");
  track->GetParams().Bloom.CLUT.Exposure = 0.25f;
  auto* spline = MemNew<cameralib::CZL_AfxSplineController>(track);
  spline->AddKey(100.0f, 50.0f)->m_Params.Bloom.CLUT.Exposure = 0.75f;
  track->SetSplineController(spline);
  // Bound after Build because binding walks the cameras that exist by then, and after the
  // controller is in place so that the first frame can already use it.
  manager.BindAfxCategory(categories);
  target.m_bOnTrack = true;
  target.m_fTrackDistance = 100.0f;
  Frame();
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_AfterEffects.Bloom.CLUT.Exposure, 0.75f);
  target.m_fTrackDistance = 500.0f;  // beyond the key's blend: the category's own settings
  Frame();
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_AfterEffects.Bloom.CLUT.Exposure, 0.25f);
  // The world holds a pointer to the manager's settings and not a copy, so the manager's data has
  // to stay in place while the world may read it.
  EXPECT_EQ(world.GetViewportRecord(0)->pendingAfterEffects, &manager.GetCameraData().m_AfterEffects);
}

// ---- sets ---------------------------------------------------------------------------------------

TEST_F(CameraTreeTest, ANewSetShowsItsFirstChildFromTheFirstFrame) {
  // No camera is selected anywhere in the test: the first child is current by default, is
  // activated once, and its siblings are not updated.
  cameralib::CZL_CameraSet::SZL_Params* set = AddSetRecord(nullptr, "Game");
  for (const char* name : {"A", "B", "C"}) AddProbe(set, name);
  Build();
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Game\\A"));
  EXPECT_EQ(Find("Game\\A")->m_iActivations, 1);
  EXPECT_EQ(Find("Game\\A")->m_iUpdates, 1);
  EXPECT_EQ(Find("Game\\B")->m_iUpdates, 0);
  EXPECT_EQ(manager.GetCameraData().m_iCurrentCameraMode, 0);
}

// The history is a stack. Pushing B over A leaves [A], pushing C over B leaves [A, B], and popping
// C makes B current again and leaves [A]. A push does not deactivate the camera it covers, but a
// pop does deactivate the one it removes.
TEST_F(CameraTreeTest, PushPushPopBringsTheSecondCameraBackStillActiveAndKeepsTheFirstInTheHistory) {
  cameralib::CZL_CameraSet::SZL_Params* record = AddSetRecord(nullptr, "Game");
  for (const char* name : {"A", "B", "C"}) AddProbe(record, name);
  Build();
  Frame();
  auto* set = Find<CZL_CameraSet>("Game");
  ProbeCamera* a = Find("Game\\A");
  ProbeCamera* b = Find("Game\\B");
  ProbeCamera* c = Find("Game\\C");
  ASSERT_TRUE(set->PushCamera(b));
  Frame();
  ASSERT_TRUE(set->PushCamera(c));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), c);
  EXPECT_EQ(a->m_iDeactivations, 0) << "a pushed-over camera stays active";
  EXPECT_EQ(b->m_iDeactivations, 0);
  // C is current, so asking to pop A must fail without touching the switch state: the pending
  // index stays at 2, the place of C.
  EXPECT_FALSE(set->PopCamera(a)) << "a camera that is not current pops nothing";
  EXPECT_EQ(set->GetPendingIndex(), 2u);
  ASSERT_TRUE(set->PopCamera(c));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), b);
  EXPECT_EQ(b->m_iActivations, 1) << "the camera came back without a second activation";
  EXPECT_EQ(c->m_iDeactivations, 1);
  EXPECT_EQ(set->GetHistory(0), a);
  EXPECT_EQ(set->GetHistory(1), nullptr) << "the popped entry is cleared";
}

// Names in a path are separated by backslashes and start below the manager. Selecting has to set
// the current child in each set on the way down, here the manager, Main and TV.
TEST_F(CameraTreeTest, PathsSelectAndPushThroughTwoSetsAndAReferenceSetHoldsACameraOfAnotherSet) {
  cameralib::CZL_CameraSet::SZL_Params* outer = AddSetRecord(nullptr, "Main");
  cameralib::CZL_CameraSet::SZL_Params* inner = AddSetRecord(outer, "TV");
  AddProbe(outer, "Chase");
  AddProbe(inner, "Gate");
  AddProbe(inner, "Helicopter");
  auto* refs = MemNew<cameralib::CZL_CameraReferenceSet::SZL_Params>();
  // The first path leads to a camera owned by Main\TV and the second to nothing. References are
  // paths, so they can be resolved only once the other sets have been made.
  refs->m_References.PushBack({KIV::GString("Main\\TV\\Helicopter")});
  refs->m_References.PushBack({KIV::GString("Main\\Nowhere")});
  AddSetRecord(nullptr, "Favourites", refs);
  Build();
  Frame();
  EXPECT_TRUE(manager.SelectCameraByPath("Main\\TV\\Helicopter"));
  // The failing call comes after a good one on purpose: a path that cannot be followed to its end
  // must leave the earlier selection alone, and the next frame still shows the helicopter.
  EXPECT_FALSE(manager.SelectCameraByPath("Main\\Chase\\Nothing")) << "a plain camera has no children";
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Main\\TV\\Helicopter"));

  auto* favourites = Find<cameralib::CZL_CameraReferenceSet>("Favourites");
  ASSERT_EQ(favourites->GetChildCount(), 1) << "the path that leads nowhere is skipped";
  EXPECT_EQ(favourites->GetChild(0), Find("Main\\TV\\Helicopter"));
  EXPECT_EQ(Find("Main\\TV\\Helicopter")->GetParent(), Find<CZL_CameraSet>("Main\\TV")) << "still owned by its set";

  // Pushed over the helicopter in the inner set, so popping by the same path returns to the
  // helicopter and not to the set's first child.
  EXPECT_TRUE(manager.PushCameraByPath("Main\\TV\\Gate"));
  EXPECT_FALSE(manager.PushCameraByPath("Main\\TV\\Nobody"));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Main\\TV\\Gate"));
  EXPECT_TRUE(manager.PopCameraByPath("Main\\TV\\Gate"));
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Main\\TV\\Helicopter"));
  // Works upwards from the camera, selecting it in Main and Main in the manager, and returns the
  // topmost set reached. Main had TV as its current child until then.
  EXPECT_EQ(CZL_CameraSet::SelectInParents(Find("Main\\Chase")), &manager);
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Main\\Chase"));
}

// A set of two children lasting 3 and 2 seconds, 5 in total. The tests move its time forward with
// RunTo and compare the set's elapsed time with the time the current child sees.
class TimedSetTest : public CameraTreeTest {
 protected:
  void BuildTimed(bool repeat) {
    auto* record = MemNew<cameralib::CZL_TimedCameraSet::SZL_Params>();
    // A random start would make the elapsed times below unpredictable, so the set begins with its
    // first child.
    record->m_bStartWithRandomCamera = false;
    record->m_bRepeat = repeat;
    AddSetRecord(nullptr, "Timed", record);
    AddProbe(record, "First")->m_fDuration = 3.0f;
    AddProbe(record, "Second")->m_fDuration = 2.0f;
    Build();
    set = Find<cameralib::CZL_TimedCameraSet>("Timed");
  }
  // Frames of a quarter second until the test's clock reaches t.
  void RunTo(float t) {
    // Stops within half a step of t, so rounding in the sum cannot add or lose a frame. From 0,
    // RunTo(4) runs 16 frames, and RunTo(5) after it runs 4 more. Direct calls of Frame do not
    // move this clock.
    while (clock + 0.125f < t) {
      Frame(0.25f);
      clock += 0.25f;
    }
  }
  cameralib::CZL_TimedCameraSet* set = nullptr;
  float clock = 0.0f;
};

TEST_F(TimedSetTest, WithoutRepeatTheSecondChildTakesOverAndTheEndRaisesEveryFrameOnTheLastChild) {
  // At 4 seconds the first child's 3 are over, so the second is shown and its own time is 4 - 3 =
  // 1.
  BuildTimed(false);
  RunTo(4.0f);
  // A step of zero lets the set and its child settle at 4 seconds without moving the time being
  // checked.
  Frame(0.0f);
  EXPECT_EQ(manager.GetLeafCamera(), Find("Timed\\Second"));
  EXPECT_NEAR(Find("Timed\\Second")->m_fTime, 1.0f, 1e-4f);
  RunTo(5.0f);
  // Reaching 5 seconds may already have raised the event, so the count is taken here and only the
  // difference is compared. Eight more frames are 2 seconds, yet the elapsed time stays held at
  // the total of 5.
  const int before = set->GetEndEventsRaised();
  for (int i = 0; i < 8; ++i) Frame(0.25f);
  EXPECT_EQ(set->GetEndEventsRaised() - before, 8) << "raised on every frame while ended";
  EXPECT_EQ(manager.GetLeafCamera(), Find("Timed\\Second"));
  EXPECT_FLOAT_EQ(set->GetElapsed(), 5.0f);
}

TEST_F(TimedSetTest, WithRepeatSixSecondsShowTheFirstChildAtOneSecondAndAHugeTimeWrapsAtOnce) {
  // Six seconds in a cycle of five are 6 - 5 = 1 second into the second round, so the first child
  // is back at its own time 1.
  BuildTimed(true);
  RunTo(6.0f);
  EXPECT_NEAR(set->GetElapsed(), 1.0f, 1e-4f);
  Frame(0.0f);
  EXPECT_EQ(manager.GetLeafCamera(), Find("Timed\\First"));
  EXPECT_NEAR(Find("Timed\\First")->m_fTime, 1.0f, 1e-4f);
  // 1e30 s would take longer than the universe's age to come down by whole totals in floats.
  Frame(1e30f);
  // Near 1e30 neighbouring floats are far more than 5 apart, so no particular place in the cycle
  // can be expected. What must hold is that the time lands between 0 and the total, both for a
  // huge step and for a huge negative time.
  EXPECT_GE(set->GetElapsed(), 0.0f);
  EXPECT_LE(set->GetElapsed(), 5.0f);
  set->SetTime(-1e30f);
  EXPECT_GE(set->GetElapsed(), 0.0f);
  EXPECT_LE(set->GetElapsed(), 5.0f);
}

// The children start at 900, 100 and 400 in the order added and must end up as 100, 400 and 900 on
// a track of 1000. A stretch reaches to the next child's start, and the last one runs on across
// the end to the first child's start.
TEST_F(CameraTreeTest, ASplineSetGivesEachChildItsStretchAndThePositionInsideIt) {
  TestTrack track(1000.0f);
  // Given before Build, because the order and the lengths of the stretches are checked before any
  // frame has run.
  manager.m_pTrack = &track;
  auto* record = MemNew<cameralib::CZL_SplineCameraSet::SZL_Params>();
  AddSetRecord(nullptr, "Tv", record);
  AddProbe(record, "Far")->m_fStart = 900.0f;
  AddProbe(record, "Start")->m_fStart = 100.0f;
  AddProbe(record, "Middle")->m_fStart = 400.0f;
  Build();
  auto* set = Find<cameralib::CZL_SplineCameraSet>("Tv");
  EXPECT_EQ(set->GetChild(0), Find("Tv\\Start")) << "ordered along the track";
  // Children and records are reordered together, so the same index still means the same camera in
  // both lists.
  EXPECT_EQ(record->m_psCameras[0]->m_szCameraName, CObjectId("Start")) << "the record follows";
  EXPECT_FLOAT_EQ(Find("Tv\\Far")->GetDuration(), 200.0f) << "900 to 1100 across the end";
  target.m_bOnTrack = true;
  target.m_fTrackDistance = 50.0f;
  // Two frames follow each move of the target, so the test does not depend on the new child being
  // shown in the very frame in which the distance changes.
  Frame();
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Tv\\Far"));
  // A distance of 50 lies before the first start, so it counts as 1050 in the last stretch: 1050 -
  // 900 = 150.
  EXPECT_FLOAT_EQ(Find("Tv\\Far")->m_fTime, 150.0f);
  target.m_fTrackDistance = 450.0f;
  Frame();
  Frame();
  EXPECT_EQ(manager.GetLeafCamera(), Find("Tv\\Middle"));
  // Despite the name the value is a distance and not a share between 0 and 1: 450 - 400 = 50 into
  // the middle stretch.
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_fTimedFraction, 50.0f);
}

// Sorted by start, Early is child 0 with 50 to 900, a length of 850, and Late is child 1 with 900
// to 1050, a length of 150 across the end.
TEST_F(CameraTreeTest, TheStretchAcrossTheEndOfTheTrackBelongsToTheLastChild) {
  TestTrack track(1000.0f);
  manager.m_pTrack = &track;
  auto* record = MemNew<cameralib::CZL_SplineCameraSet::SZL_Params>();
  AddSetRecord(nullptr, "Tv", record);
  AddProbe(record, "Late")->m_fStart = 900.0f;
  AddProbe(record, "Early")->m_fStart = 50.0f;
  Build();
  auto* set = Find<cameralib::CZL_SplineCameraSet>("Tv");
  ASSERT_NE(set, nullptr);
  // No frame runs in this test, so the starts are brought up to date by a direct call before
  // FindChildAt and GetChildInterval use them.
  set->UpdateChildStarts();
  ASSERT_EQ(set->GetChild(1), Find("Tv\\Late"));
  // A start belongs to its own child, as 50 and 900 show, and a parameter below the first start,
  // such as 20, belongs to the last child. The hint is just where the search begins: a wrong one,
  // or -1, must not change the answer.
  const struct {
    float parameter;
    int hint;
    int child;
  } finds[] = {{980.0f, 0, 1}, {20.0f, 0, 1}, {20.0f, 1, 1}, {500.0f, 1, 0}, {50.0f, -1, 0}, {900.0f, 0, 1}};
  for (const auto& f : finds) {
    EXPECT_EQ(set->FindChildAt(f.parameter, f.hint), f.child) << f.parameter << " from " << f.hint;
  }

  // Offsets into the stretch: ordinary, across the end on a closed track, and the open track's ends.
  const struct {
    // On the closed track 500 gives 500 - 50 = 450, 980 gives 980 - 900 = 80, and 20 counts as
    // 1020 and gives 120. The open rows expect the limits of the stretch, 150 at 20 and 0 at 990.
    float parameter;
    int child;
    bool closed;
    float offset;
    float length;
  } intervals[] = {{500.0f, 0, true, 450.0f, 850.0f},  {980.0f, 1, true, 80.0f, 150.0f},
                   {20.0f, 1, true, 120.0f, 150.0f},   {20.0f, 1, false, 150.0f, 150.0f},
                   {990.0f, 1, false, 0.0f, 150.0f}};
  for (const auto& c : intervals) {
    // The offset is measured from the set's current parameter, which GetChildInterval does not
    // take as an argument, so it has to be set first.
    set->SetParameter(c.parameter);
    // Neither output can rightly be negative, so -1 shows up if the call returns true without
    // writing them.
    float offset = -1.0f;
    float length = -1.0f;
    ASSERT_TRUE(set->GetChildInterval(c.child, track, c.closed, offset, length));
    EXPECT_FLOAT_EQ(offset, c.offset) << c.parameter << (c.closed ? " closed" : " open");
    EXPECT_FLOAT_EQ(length, c.length) << c.parameter;
  }
  float offset = 0.0f;
  float length = 0.0f;
  EXPECT_FALSE(set->GetChildInterval(2, track, true, offset, length)) << "no third child";
}

// ---- the manager's switches ---------------------------------------------------------------------

struct SwitchCase {
  // One switch from Orbit to Chase and its expected outcome. The last three fields describe the
  // blend and are compared only when blends is true, so rows that cut leave them at 0.
  const char* name;
  const char* fromCategory;
  const char* toCategory;
  const char* noSmoothing;  // given to both cameras
  bool rules;
  bool blends;
  float duration;
  int type;
  int function;
};

class SwitchTest : public CameraTreeTest, public ::testing::WithParamInterface<SwitchCase> {};

// A switch ends in exactly one of two ways: a blend is running and no cut is counted, or no blend
// runs and one cut is counted. Both halves are checked, so a switch that does both, or neither,
// fails.
TEST_P(SwitchTest, BlendsOrCutsAsTheCategoriesAndRulesSay) {
  const SwitchCase& c = GetParam();
  cameralib::CZL_CameraSet::SZL_Params* set = AddSetRecord(nullptr, "Main");
  ProbeParams* from = AddProbe(set, "Orbit", c.fromCategory);
  ProbeParams* to = AddProbe(set, "Chase", c.toCategory, {3.0f, 2.0f, -4.0f});
  from->m_szNoSmoothingCategory = CObjectId(c.noSmoothing);
  to->m_szNoSmoothingCategory = CObjectId(c.noSmoothing);
  // The manager keeps a pointer to this local set, which is why the test takes it away again at
  // the end: the fixture's manager lives longer than the set.
  CZL_CameraMng::SZL_SmoothTransitionRuleSet rules;
  if (c.rules) {
    CZL_CameraMng::SZL_SmoothTransitionRule toChase;
    // Two of the rules match this switch, one by the new camera's name and one by the old
    // camera's, and the third names a camera that does not exist. Their durations of 0.5, 0.75 and
    // 9 seconds tell which one was used.
    toChase.m_ToCamera = CObjectId("Chase");
    toChase.m_TransitionInfo.m_fDuration = 0.5f;
    toChase.m_TransitionInfo.m_eInterpolationType = filters::eLinearInterpolation;
    CZL_CameraMng::SZL_SmoothTransitionRule fromOrbit;  // the later matching rule wins
    fromOrbit.m_FromCamera = CObjectId("Orbit");
    fromOrbit.m_TransitionInfo.m_fDuration = 0.75f;
    fromOrbit.m_TransitionInfo.m_eInterpolationType = filters::eSphericalInterpolation;
    CZL_CameraMng::SZL_SmoothTransitionRule other;
    other.m_ToCamera = CObjectId("Nobody");
    other.m_TransitionInfo.m_fDuration = 9.0f;
    rules.m_oRules.PushBack(toChase);
    rules.m_oRules.PushBack(c.rules ? fromOrbit : toChase);
    rules.m_oRules.PushBack(other);
    manager.SetSmoothTransitionRules(&rules);
  }
  Build();
  Frame();
  const int cutsBefore = Cuts();
  manager.SelectCameraByPath("Main\\Chase");
  Frame();
  // A reference into the manager's live data, so it shows the state after the latest frame.
  const cameralib::SZL_SmoothTransitionState& blend = manager.GetCameraData().m_SmoothTransition;
  EXPECT_EQ(blend.IsRunning(), c.blends) << c.name;
  EXPECT_EQ(Cuts() - cutsBefore, c.blends ? 0 : 1) << c.name;
  if (c.blends) {
    EXPECT_FLOAT_EQ(blend.m_fDuration, c.duration) << c.name;
    EXPECT_EQ(blend.m_iType, c.type) << c.name;
    EXPECT_EQ(blend.m_iFunction, c.function) << c.name;
  }
  manager.SetSmoothTransitionRules(nullptr);
}

// Equal categories, or "*" on the new camera, blend with the default of 2 seconds. "!", differing
// categories, two empty ones, or a no-smoothing category shared by both cameras cut. The rule row
// changes the duration and type while the function stays 2. The name field becomes part of the
// test's name, so it must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Categories, SwitchTest,
    ::testing::Values(SwitchCase{"EqualCategories", "orbit", "orbit", "", false, true, 2.0f, 2, 2},
                      SwitchCase{"AnyCategory", "orbit", "*", "", false, true, 2.0f, 2, 2},
                      SwitchCase{"NoCategory", "orbit", "!", "", false, false, 0, 0, 0},
                      SwitchCase{"DifferentCategories", "orbit", "chase", "", false, false, 0, 0, 0},
                      SwitchCase{"Uncategorised", "", "", "", false, false, 0, 0, 0},
                      SwitchCase{"EqualNoSmoothing", "orbit", "orbit", "tv", false, false, 0, 0, 0},
                      SwitchCase{"LaterRuleWins", "orbit", "orbit", "", true, true, 0.75f, 3, 2}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The target stands at x = 10, so the eyes of A, B and C are at x = 10, 14 and 6. That makes the
// progress of a blend readable from x alone.
TEST_F(CameraTreeTest, ARuleNamingTheNewCameraGivesItsTransitionAndASwitchMidBlendEasesPseudoExponentially) {
  cameralib::CZL_CameraSet::SZL_Params* set = AddSetRecord(nullptr, "Main");
  AddProbe(set, "A", "orbit");
  AddProbe(set, "B", "orbit", {4.0f, 3.0f, 0.0f});
  AddProbe(set, "C", "orbit", {-4.0f, 3.0f, 0.0f});
  CZL_CameraMng::SZL_SmoothTransitionRuleSet rules;
  // Naming just the new camera leaves the old one open, so the rule applies to a switch to B from
  // A. The switch to C later matches no rule and takes the default 2 seconds.
  CZL_CameraMng::SZL_SmoothTransitionRule toB;
  toB.m_ToCamera = CObjectId("B");
  toB.m_TransitionInfo.m_fDuration = 1.25f;
  rules.m_oRules.PushBack(toB);
  manager.SetSmoothTransitionRules(&rules);
  Build();
  Frame();
  manager.SelectCameraByPath("Main\\B");
  Frame();
  const cameralib::SZL_CameraData& data = manager.GetCameraData();
  EXPECT_FLOAT_EQ(data.m_SmoothTransition.m_fDuration, 1.25f);
  EXPECT_EQ(data.m_SmoothTransition.m_iFunction, 2);
  // Part of the way: the eye lies between the two cameras' places.
  for (int i = 0; i < 20; ++i) Frame();
  // By now 21 frames, or 0.35 of the 1.25 seconds, have passed, so the eye has left A's place at
  // 10 and the switch to C below happens in the middle of a blend.
  EXPECT_GT(data.m_vPosition.x, 10.5f);
  EXPECT_LT(data.m_vPosition.x, 16.0f);
  manager.SelectCameraByPath("Main\\C");
  Frame();
  EXPECT_TRUE(data.m_SmoothTransition.IsRunning());
  EXPECT_EQ(data.m_SmoothTransition.m_iFunction, 4) << "a new blend over a running one";
  EXPECT_FLOAT_EQ(data.m_SmoothTransition.m_fDuration, 2.0f);
  // 200 frames are about 3.3 seconds, well past the blend's 2, so the view must have arrived at 10
  // - 4 = 6.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_FALSE(data.m_SmoothTransition.IsRunning());
  EXPECT_NEAR(data.m_vPosition.x, 6.0f, 1e-4f) << "the new camera's view stands after the blend";
  manager.SetSmoothTransitionRules(nullptr);
}

// All three cameras share a category, so a switch between them would normally blend. What prevents
// it is that B was made current but has not been updated, so it has no view to blend from.
TEST_F(CameraTreeTest, ASwitchAwayFromASetNotYetUpdatedSinceItsOwnSwitchIsACut) {
  cameralib::CZL_CameraSet::SZL_Params* first = AddSetRecord(nullptr, "First");
  AddProbe(first, "A", "orbit");
  AddProbe(first, "B", "orbit");
  cameralib::CZL_CameraSet::SZL_Params* second = AddSetRecord(nullptr, "Second");
  AddProbe(second, "C", "orbit");
  Build();
  Frame();
  auto* set = Find<CZL_CameraSet>("First");
  set->SetNextCamera(Find("First\\B"));
  // Applies the switch to B at once instead of in a frame. That is the only way here to reach a
  // set that has switched and not yet been updated.
  set->ApplyPendingCamera(set->GetPendingIndex());
  ASSERT_FALSE(set->HasUpdatedSinceSwitch());
  manager.SetNextCamera(Find<CZL_CameraSet>("Second"));
  const int cuts = Cuts();
  Frame();
  // Two switches have been made since the last frame, one in First and one in the manager, but
  // they show as a single cut.
  EXPECT_EQ(Cuts() - cuts, 1);
  EXPECT_FALSE(manager.GetCameraData().m_SmoothTransition.IsRunning());
}

TEST_F(CameraTreeTest, TheViewTurningBackIsACutUnlessAttachedAndLookingBackToggledIsAlwaysOne) {
  AddProbe(nullptr, "Probe");
  Build();
  // Turning back is judged against the view of an earlier frame, so some frames must run before
  // the target turns.
  Frame();
  Frame();
  const int start = Cuts();
  // The rider turns round: the camera behind him jumps to the other side.
  target.m_Frame.m[0][0] = -1.0f;
  // With both the x and the z axis negated the target has made a half turn about the vertical. The
  // eye, 6 behind it, goes from z = 14 to z = 26 and looks the opposite way.
  target.m_Frame.m[2][2] = -1.0f;
  Frame();
  EXPECT_EQ(Cuts() - start, 1);
  // The flag can still be read after the frame that made the cut, so code that runs after Update
  // can react to it.
  EXPECT_TRUE(manager.IsCutPending());

  ProbeCamera* camera = Find("Probe");
  PlainParams record;
  auto* attach = MemNew<AttachBehaviour>();
  attach->SetParams(&record);
  camera->AddBehaviour(attach);
  // The identity matrix has no translation, so the target has to be put back in its place after
  // being turned round again. The view makes the same half turn as before, this time while
  // attached.
  target.m_Frame = KIV::GMatrix::IDENTITY;
  target.Place(10.0f, 0.0f, 20.0f);
  Frame();
  EXPECT_EQ(Cuts() - start, 1) << "an attached camera turns without a cut";
  const float* local = engineCamera.GetLocalMatrix();
  EXPECT_FLOAT_EQ(local[12], 0.0f) << "attached: identity local matrix";
  EXPECT_FLOAT_EQ(local[0], 1.0f);
  // Ends the attachment, since otherwise the look-back part would run on an attached camera as
  // well.
  camera->DeleteBehaviours();

  PlainParams lookRecord;
  auto* look = MemNew<LookBackBehaviour>();
  look->SetParams(&lookRecord);
  camera->AddBehaviour(look);
  Frame();
  // Counted after one frame with the new behaviour, so a cut caused by ending the attachment is
  // not included.
  const int beforeLook = Cuts();
  look->m_bLooking = true;
  // Two frames are run while looking back: the first cuts and the second, with the flag unchanged,
  // must not. Looking forward again makes the second cut.
  Frame();
  Frame();
  look->m_bLooking = false;
  Frame();
  EXPECT_EQ(Cuts() - beforeLook, 2) << "looking back and forward again";
}

// ---- the manager's frame ------------------------------------------------------------------------

class Recorder : public CZL_CameraMng::Listener {
 public:
  // Direct listener calls and registry events are written to one log, which makes their order
  // relative to each other testable. A name other than B is logged as "?", so a switch reported
  // with the wrong camera fails the comparison.
  void OnCameraChanged(const CZL_CameraMng::CameraSwitchParams& params) override {
    log.push_back(std::string("listener.Changed:") + (params.NewLeafCameraName == CObjectId("B") ? "B" : "?"));
  }
  void OnCut() override { log.push_back("listener.Cut"); }
  void OnInputUsageChanged(unsigned previous, unsigned next) override {
    log.push_back("listener.Input:" + std::to_string(previous) + ">" + std::to_string(next));
  }
  void OnSwitchEvent(CZL_CameraMng::CameraSwitchParams& params) {
    log.push_back(std::string("event.Switch:") + (params.NewCameraName == CObjectId("B") ? "B" : "?"));
  }
  void OnChangedEvent() { log.push_back("event.Changed"); }
  void OnDiscontinuityEvent() { log.push_back("event.Discontinuity"); }
  std::vector<std::string> log;
};

// Writes its usage bits into the frame's data on each update. The manager compares them with the
// previous frame's and reports a difference.
class InputBehaviour : public cameralib::CZL_Behaviour {
 public:
  void Update(cameralib::SZL_CameraData& context) override { context.m_uInputUsage = m_uUsage; }
  unsigned m_uUsage = 0;
};

TEST_F(CameraTreeTest, SwitchesAndCutsReachTheListenersAndTheEventsInOrder) {
  cameralib::CZL_CameraSet::SZL_Params* set = AddSetRecord(nullptr, "Main");
  AddProbe(set, "A", "");
  AddProbe(set, "B", "");
  Recorder recorder;
  // The subscription and the handlers below are declared after the recorder, so they are destroyed
  // before the object they point to.
  SubscriberHelper<CZL_CameraMng::Listener> subscription(&recorder);
  subscription.Subscribe(&manager.GetListeners());
  RegistryMethodHandler<Recorder, CZL_CameraMng::CameraSwitchParams> onSwitch;
  // The middle part of the path is the name given to the manager's constructor, so two managers
  // with different names raise separate events.
  onSwitch.Subscribe("Camera/TestCams/Switch");
  onSwitch.Bind(&recorder, &Recorder::OnSwitchEvent);
  RegistryMethodHandler<Recorder, void> onChanged;
  onChanged.Subscribe("Camera/TestCams/Changed");
  onChanged.Bind(&recorder, &Recorder::OnChangedEvent);
  RegistryMethodHandler<Recorder, void> onCut;
  onCut.Subscribe("Camera/TestCams/Discontinuity");
  onCut.Bind(&recorder, &Recorder::OnDiscontinuityEvent);
  Build();
  Frame();
  // The first frame makes a switch of its own to camera A. Its entries are dropped so that the log
  // holds the switch to B alone.
  recorder.log.clear();
  manager.SelectCameraByPath("Main\\B");
  PlainParams record;
  auto* input = MemNew<InputBehaviour>();
  input->SetParams(&record);
  input->m_uUsage = 2;
  // Added before the frame that switches, so B's usage of 2 takes effect in that same frame and
  // its report comes last, after those of the switch and the cut.
  Find("Main\\B")->AddBehaviour(input);
  Frame();
  const std::vector<std::string> expected = {"listener.Changed:B", "event.Switch:B",  "event.Discontinuity",
                                             "listener.Cut",       "event.Changed",   "listener.Input:0>2"};
  EXPECT_EQ(recorder.log, expected);
  recorder.log.clear();
  Frame();
  // The behaviour wrote 2 again in this frame. Equal to the previous value, it must not be
  // reported a second time.
  EXPECT_TRUE(recorder.log.empty()) << "nothing changed";
}

TEST_F(CameraTreeTest, TheRegistryHoldsTheDataTheCurrentRecordTheWholeTreeAndTheRules) {
  cameralib::CZL_CameraSet::SZL_Params* set = AddSetRecord(nullptr, "Main");
  ProbeParams* a = AddProbe(set, "A");
  CZL_CameraMng::SZL_SmoothTransitionRuleSet rules;
  manager.SetSmoothTransitionRules(&rules);
  Build();
  Frame();
  // Looks the entry up anew on each use, because entries are taken away and replaced while the
  // test runs.
  auto entry = [](const char* name) { return KIV::MetadataRegistry::GetEntry(name); };
  ASSERT_NE(entry("Cameras.TestCams.CameraData"), nullptr);
  EXPECT_EQ(entry("Cameras.TestCams.CameraData")->m_pObject, &manager.GetCameraData());
  ASSERT_NE(entry("Cameras.TestCams.Current"), nullptr);
  // The entry refers to the record of the leaf camera A and not to that of the set above it, and
  // it carries the metadata of the record's own class, so its additional fields can be reached.
  EXPECT_EQ(entry("Cameras.TestCams.Current")->m_pObject, a);
  EXPECT_EQ(entry("Cameras.TestCams.Current")->m_pClass, ProbeParams::GetMetadata());
  ASSERT_NE(entry("Cameras.TestCams.All"), nullptr);
  EXPECT_EQ(entry("Cameras.TestCams.All")->m_pObject, &root);
  ASSERT_NE(entry("Cameras.TestCams.SmoothTransitions"), nullptr);
  EXPECT_EQ(entry("AfterEffects.ReadOnlyCurrent")->m_pObject, &manager.GetCameraData().m_AfterEffects);
  {
    // A manager whose leaf has no record takes ".Current" away.
    CZL_CameraMng bare("Bare", 0, nullptr);
    // The frame has an engine camera and nothing else: no world, no target and no record. The
    // manager must get through its update with that, and it is then its own leaf.
    cameralib::SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engineCamera;
    bare.Update(frame);
    EXPECT_EQ(entry("Cameras.Bare.Current"), nullptr);
    EXPECT_NE(entry("Cameras.Bare.CameraData"), nullptr);
  }
  EXPECT_EQ(entry("Cameras.Bare.CameraData"), nullptr) << "a destroyed manager leaves nothing behind";
  // Taking the rules away also removes their entry, and it keeps the manager from holding a
  // pointer to the local rule set.
  manager.SetSmoothTransitionRules(nullptr);
  EXPECT_EQ(entry("Cameras.TestCams.SmoothTransitions"), nullptr);
}

TEST_F(CameraTreeTest, TheEngineCameraLooksFromTheEyeWithTheFramesProjectionAndPauseStopsTime) {
  AddProbe(nullptr, "Probe", "", {0.0f, 2.0f, -6.0f});
  Build();
  Frame();
  // The matrix is stored by rows: right at 0, up at 4, forward at 8 and the position at 12. Eye to
  // target is (0, -2, 6), which has the direction (0, -1, 3) and the length root 10 once halved.
  const float* m = engineCamera.GetLocalMatrix();
  // Eye (10, 2, 14) looking at (10, 0, 20): forward (0, -1, 3)/|.|, right (1, 0, 0).
  const float n = std::sqrt(10.0f);
  EXPECT_NEAR(m[0], 1.0f, 1e-6f);
  EXPECT_NEAR(m[8], 0.0f, 1e-6f);
  EXPECT_NEAR(m[9], -1.0f / n, 1e-6f);
  EXPECT_NEAR(m[10], 3.0f / n, 1e-6f);
  EXPECT_NEAR(m[5], 3.0f / n, 1e-6f) << "up corrected to the view";
  EXPECT_FLOAT_EQ(m[12], 10.0f);
  EXPECT_FLOAT_EQ(m[13], 2.0f);
  EXPECT_FLOAT_EQ(m[14], 14.0f);
  // In order: field of view, aspect ratio, near plane and far plane. The world must be given the
  // same field of view as the engine camera.
  const float* p = engineCamera.GetPerspective();
  EXPECT_NEAR(p[0], 60.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p[1], 1.7777778f);
  EXPECT_FLOAT_EQ(p[2], 1.0f);
  EXPECT_FLOAT_EQ(p[3], 1000.0f);
  EXPECT_FLOAT_EQ(engineCamera.GetTangent(), 0.46630766f);
  EXPECT_FLOAT_EQ(world.GetFieldOfView(), p[0]);
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_fViewportWidth, 1280.0f);

  // Frame still passes 1/60 on both clocks, but a frozen manager puts 0 into its data. After
  // Unfreeze the step is 1/60 again, so the time spent frozen is not made up.
  manager.Freeze();
  Frame();
  EXPECT_EQ(manager.GetCameraData().m_fTimeStep, 0.0f);
  EXPECT_EQ(manager.GetCameraData().m_fRealTimeStep, 0.0f);
  manager.Unfreeze();
  Frame();
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_fRealTimeStep, 1.0f / 60.0f);
}

TEST_F(CameraTreeTest, FollowingAnObjectMakesItsTargetPendingAndApplyingItTellsTheListeners) {
  struct Rider : cameralib::CZL_CameraTargetOwner {
    cameralib::CZL_BaseTarget* GetCameraTarget() override { return &target; }
    probe::ScriptedTarget target;
  } rider;
  // Links the target back to its rider, which lets the manager report the object being followed
  // when all it holds is the target.
  rider.target.SetOwnerObject(&rider);
  AddProbe(nullptr, "Probe");
  Build();
  Frame();
  struct TargetRecorder : CZL_CameraMng::Listener {
    void OnTargetChanged(cameralib::SZL_CameraData&, cameralib::CZL_BaseTarget* p, cameralib::CZL_BaseTarget* n) override {
      previous = p;
      next = n;
    }
    cameralib::CZL_BaseTarget* previous = nullptr;
    cameralib::CZL_BaseTarget* next = nullptr;
  } listener;
  SubscriberHelper<CZL_CameraMng::Listener> subscription(&listener);
  subscription.Subscribe(&manager.GetListeners());
  // Following is a request: the rider's target becomes pending and the current target stays until
  // ApplyPendingTarget, which passes the old and the new one to the listeners.
  EXPECT_EQ(manager.FollowObject(&rider, true), &rider.target);
  EXPECT_EQ(manager.GetPendingFollowedObject(), &rider);
  manager.ApplyPendingTarget();
  EXPECT_EQ(listener.previous, &target);
  EXPECT_EQ(listener.next, &rider.target);
  EXPECT_EQ(manager.GetFollowedObject(), &rider);
  const int cuts = Cuts();
  Frame();
  EXPECT_EQ(Cuts() - cuts, 1) << "a change of target is a cut in the base manager";
  KIV::GMatrix start = KIV::GMatrix::IDENTITY;
  // The matrix is kept by address, as the lookup below shows, so it has to stay alive for as long
  // as the name can be looked up. An unknown name gives null.
  EXPECT_TRUE(manager.SetCustomTarget(CObjectId("StartLine"), &start));
  EXPECT_EQ(manager.FindCustomTarget(CObjectId("StartLine")), &start);
  EXPECT_EQ(manager.FindCustomTarget(CObjectId("Finish")), nullptr);
}

TEST_F(CameraTreeTest, AManagerThatBlendsTargetChangesCarriesTheViewOverToTheNewRider) {
  manager.m_bBlendTargets = true;
  AddProbe(nullptr, "Probe");
  Build();
  Frame();
  probe::ScriptedTarget other;
  other.Place(30.0f, 0.0f, 20.0f);
  // The pending target is set directly in the data, which does the same job as FollowObject for a
  // target with no owner object.
  manager.GetCameraData().m_pPendingTarget = &other;
  manager.ApplyPendingTarget();
  const int cuts = Cuts();
  // 30 frames are half of the one-second transition, so the eye must lie between the old x of 10
  // and the new x of 30. The 60 frames that follow bring the total to 1.5 seconds, past the end.
  for (int i = 0; i < 30; ++i) Frame();
  const cameralib::SZL_CameraData& data = manager.GetCameraData();
  EXPECT_EQ(Cuts(), cuts) << "a blended change of target is no cut";
  EXPECT_TRUE(data.m_SmoothTransition.IsRunning());
  EXPECT_GT(data.m_vPosition.x, 10.5f) << "on the way from the old rider";
  EXPECT_LT(data.m_vPosition.x, 29.5f) << "to the new one";
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FALSE(data.m_SmoothTransition.IsRunning());
  EXPECT_NEAR(data.m_vPosition.x, 30.0f, 1e-4f);
}

// ---- frame interpolation ------------------------------------------------------------------------

TEST(InterpolateFrames, EachTypeBlendsTheTwoFramesItsWay) {
  // Rows 0 to 2 hold the right, up and forward axes and row 3 the position. The two frames are 2
  // away from the centre and a quarter turn apart, so the ways of blending give clearly different
  // results.
  KIV::GMatrix a = KIV::GMatrix::IDENTITY;
  KIV::GMatrix b = KIV::GMatrix::IDENTITY;
  a.m[3][0] = 2.0f;  // (2, 0, 0), facing +z
  b.m[3][2] = 2.0f;  // (0, 0, 2), facing +x
  b.m[2][0] = 1.0f;
  b.m[2][2] = 0.0f;
  b.m[0][0] = 0.0f;
  b.m[0][2] = -1.0f;
  const KIV::GVector3 centre{0.0f, 0.0f, 0.0f};
  KIV::GMatrix out;
  // Type 1 mixes the positions along the straight line, halfway at (1, 0, 1), which is about 1.41
  // from the centre. Type 2 goes round the centre instead and keeps the distance of 2.
  cameralib::InterpolateFrames(out, a, b, 0.5f, 1, centre);
  EXPECT_FLOAT_EQ(out.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(out.m[3][2], 1.0f);
  cameralib::InterpolateFrames(out, a, b, 0.5f, 2, centre);
  EXPECT_NEAR(std::sqrt(out.m[3][0] * out.m[3][0] + out.m[3][2] * out.m[3][2]), 2.0f, 1e-4f) << "round the centre";
  EXPECT_NEAR(out.m[1][1], 1.0f, 1e-5f) << "up is the vertical";
  // Type 3 moves along the straight line again but turns the axes evenly: halfway between +z and
  // +x the forward axis is (0.7071, 0, 0.7071).
  cameralib::InterpolateFrames(out, a, b, 0.5f, 3, centre);
  EXPECT_FLOAT_EQ(out.m[3][0], 1.0f);
  EXPECT_NEAR(out.m[2][0], std::sqrt(0.5f), 1e-4f) << "the rotation halfway";
  // A type that is not known gives the identity and neither input: a has its position at x = 2,
  // and b has 0 in the first element. It also overwrites what the previous call left in out.
  cameralib::InterpolateFrames(out, a, b, 0.5f, 7, centre);
  EXPECT_FLOAT_EQ(out.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(out.m[0][0], 1.0f);
}

}  // namespace cameratree_tests
