// Behaviours on their camera: the per-frame order, the two run conditions, the owner and category
// bindings, default names, game camera modes and state variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CameraTreeSupport.h"
#include "cameralib/AfxCategories.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/BehaviourCollection.h"
#include "cameralib/SharedHelpers.h"
#include "kiv/meta/Property.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace camerabase_tests {

using cameralib::CZL_Behaviour;
using cameralib::ECameraType;
using cameratree::Log;

CObjectId Named(const char* text) { return CObjectId(text); }

// The fixture gives the test the folder that MakeImage writes its XML into, so the file read below
// never depends on the working tree.
class DefaultNamesTest : public xmltest::XmlFolderTest {};

// What a fresh process makes of its first records (true when all holds).
bool FirstRecordsAreNumberedFromOne(xmltest::XmlFolderTest& folder) {
  // The numbers follow construction order, so these three must be the first behaviour records made
  // in the process; a record built earlier would shift them all.
  CZL_Behaviour::SZL_Params a, b, c;
  bool ok = a.m_szName == Named("Unnamed Behaviour 1") && b.m_szName == Named("Unnamed Behaviour 2") &&
            c.m_szName == Named("Unnamed Behaviour 3") && a.m_bEnabled;
  // Each step is chained with "ok &&", so after a first failure nothing more is read and the
  // result stays false. The function returns a bool because the child process can report no more
  // than an exit code.
  ok = ok && folder.MakeImage("Behaviour.xml", R"(<?xml version="1.0"?>
<Behaviour m_szName="LookAhead" m_bEnabled="false"/>
)");
  XmlMetadataReader reader;
  // The read goes into c, which already carries "Unnamed Behaviour 3" and is enabled, so both
  // attributes are seen to overwrite a value that was set before.
  ok = ok && reader.ReadFile("Behaviour.xml", &c, CZL_Behaviour::SZL_Params::GetMetadata()) != nullptr;
  ok = ok && c.m_szName == Named("LookAhead") && !c.m_bEnabled;
  // Number 4 shows that renaming c through the XML neither gave its number back nor used up
  // another one.
  CZL_Behaviour::SZL_Params d;
  ok = ok && d.m_szName == Named("Unnamed Behaviour 4");
  // Cameras count apart from behaviours: the first camera record is number 1 although four
  // behaviour records exist by now.
  cameralib::CZL_Camera::SZL_Params camera1, camera2;
  ok = ok && camera1.m_szCameraName == Named("Unnamed Camera 1") && camera2.m_szCameraName == Named("Unnamed Camera 2");
  // A null name is accepted and gives the same id as an empty text; the call returns the id that
  // results.
  ok = ok && camera2.SetNameId(nullptr) == CObjectId("") && camera2.SetNameId("CAM") == Named("CAM");
  return ok;
}

// The counters are process-wide: the test runs alone in a fresh copy of the program.
TEST_F(DefaultNamesTest, RecordsOfAFreshProcessAreNumberedFromOneAndAnXmlNameReplacesTheDefault) {
  // In this style the death test starts the program again and runs just this test in it. The
  // default style may fork the running process, whose counters other tests have already moved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The copy ends without its tear-down: it removes its own folder first.
  const auto firstRecords = [this] {
    // The result is kept in a variable so that the folder goes away whether the check passed or
    // failed, and not before the XML in it has been read.
    const bool ok = FirstRecordsAreNumberedFromOne(*this);
    LeaveTempFolder();
    return ok;
  };
  // The parent never runs this statement itself, it only looks at the exit code: 0 when every
  // check held, 1 otherwise. _Exit skips destructors and the fixture's tear-down, which is why the
  // lambda cleans up.
  EXPECT_EXIT(std::_Exit(firstRecords() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The manager is declared first because the tree builder and the context reference are initialised
// from it; members are built in declaration order.
class CameraBaseTest : public ::testing::Test {
 protected:
  // The log is shared by the tests, and they compare it as a whole list, so entries left by an
  // earlier test would make them fail.
  void SetUp() override { Log().clear(); }
  cameralib::CZL_CameraMng manager;
  cameratree::TreeBuilder tree{manager};
  cameralib::SZL_CameraData& context = manager.GetCameraData();
};

// The recording classes append "name.Call" to the log, so comparing the whole list checks the
// order and also that nothing else was called.
TEST_F(CameraBaseTest, ACameraRunsItsProviderThenItselfThenItsBehavioursInListOrder) {
  cameratree::RecordingCamera& camera = tree.AddCamera(manager, "CAM");
  tree.AddBehaviour(camera, "b1");
  tree.AddBehaviour(camera, "b2");
  camera.SetTargetProvider(MemNew<cameratree::RecordingProvider>("provider"));
  cameralib::CZL_Camera::Run(&camera, context);
  EXPECT_EQ(Log(), (std::vector<std::string>{"provider.Update", "CAM.Camera", "b1.Update", "b2.Update"}));

  Log().clear();
  camera.Activate(context);
  camera.Deactivate(context);
  // The provider changes its place here: it updates before the camera but is activated last, after
  // the behaviours, and is deactivated before them. Behaviours are deactivated in list order, not
  // in reverse.
  EXPECT_EQ(Log(), (std::vector<std::string>{"CAM.CameraActivate", "b1.Activate", "b2.Activate", "provider.Activate",
                                             "CAM.CameraDeactivate", "provider.Deactivate", "b1.Deactivate",
                                             "b2.Deactivate"}));
  // Running no camera is allowed; the test passes if the call simply returns.
  cameralib::CZL_Camera::Run(nullptr, context);
}

// Three behaviours cover both conditions: "off" has a disabled record, "idle" a cleared object
// flag, "on" has neither. Activate, Update and Deactivate need both conditions to hold, while
// owner, category and position calls reach all three.
TEST_F(CameraBaseTest, ADisabledRecordOrAClearedFlagStopsTheBehaviourButNotItsBindings) {
  cameratree::RecordingCamera& camera = tree.AddCamera(manager, "CAM");
  cameratree::RecordingBehaviour& off = tree.AddBehaviour(camera, "off");
  cameratree::RecordingBehaviour& idle = tree.AddBehaviour(camera, "idle");
  cameratree::RecordingBehaviour& on = tree.AddBehaviour(camera, "on");
  // The record's list runs parallel to the behaviours: index 0 is "off", the first one added, and
  // index 1 is "idle".
  camera.GetParams()->m_oBehaviours[0]->m_bEnabled = false;
  idle.SetActive(false);

  cameralib::CZL_AfxCategoryMng categories;
  KIV::GVector3 position;
  camera.ActivateBehaviours(context);
  camera.UpdateBehaviours(context);
  camera.DeactivateBehaviours(context);
  camera.AttachBehaviours(&manager);
  camera.BindAfxCategory(categories);
  // No behaviour answers yet, so the query asks each in turn and then fails, which puts three
  // QueryPosition entries in the log.
  EXPECT_FALSE(camera.QueryBehaviourPosition(context, position, 0));
  EXPECT_EQ(Log(), (std::vector<std::string>{"on.Activate", "on.Update", "on.Deactivate", "off.SetOwner",
                                             "idle.SetOwner", "on.SetOwner", "off.BindAfxCategory",
                                             "idle.BindAfxCategory", "on.BindAfxCategory", "off.QueryPosition",
                                             "idle.QueryPosition", "on.QueryPosition"}));
  EXPECT_EQ(off.GetOwner(), &camera);
  EXPECT_TRUE(camera.GetParams()->m_oBehaviours[1]->m_bEnabled) << "the active flag is the object's, not data";

  // Set again, the behaviour resumes without an activation.
  Log().clear();
  idle.SetActive(true);
  camera.UpdateBehaviours(context);
  EXPECT_EQ(Log(), (std::vector<std::string>{"idle.Update", "on.Update"}));

  // The first behaviour that answers places the camera, disabled or not.
  Log().clear();
  off.m_answers = true;
  on.m_answers = true;
  // Both "off" and "on" would answer now, but the search ends at the first true, so "on" is not
  // asked.
  EXPECT_TRUE(camera.QueryBehaviourPosition(context, position, 0));
  EXPECT_EQ(Log(), (std::vector<std::string>{"off.QueryPosition"}));
  EXPECT_EQ(position.z, 3.0f);

  camera.DeleteBehaviours();
  EXPECT_EQ(camera.GetBehaviourCount(), 0);
}

// The camera gets no virtual name here, so the name "Chase" has to come from its parent set. The
// full name is put together as prefix, "_AFX", name, suffix.
TEST_F(CameraBaseTest, TheCategoryComesFromTheFirstNamedCameraUpTheChainWithPrefixAndSuffixFirst) {
  cameralib::CZL_CameraSet& set = tree.AddSet(manager, "GameplayCameras");
  cameratree::RecordingCamera& camera = tree.AddCamera(set, "CAM_3RD_PERS");
  std::snprintf(set.GetParams()->m_szAfxVirtualCameraName, 64, "%s", "Chase");

  cameralib::CZL_AfxCategoryMng categories;
  categories.SetNamePrefix("SampleTrack");  // "SampleTrack_AFX"
  categories.SetNameSuffix("_Rain");
  cameralib::CZL_AfxCategory* plain = categories.AddCategory("Chase");
  // The plain category is passed as the parent of the prefixed one. Only the plain one gets a
  // variant, so finding it from the prefixed category proves the walk up the parents.
  cameralib::CZL_AfxCategory* prefixed = categories.AddCategory("SampleTrack_AFXChase", plain);
  // The pointer is stored and compared but must never be dereferenced, since no variant set lives
  // at that address.
  auto* variant = reinterpret_cast<cameralib::CZL_VariantParamsSet*>(&categories);  // any address stands for one
  plain->SetVariant(variant);

  struct Case {
    bool withSuffixed;
    bool withPrefixed;
    const char* expected;
  };
  // Each case takes away the most specific category left, so the expected name moves one step
  // down: with prefix and suffix, with the prefix alone, then the plain name.
  for (const Case& c : {Case{true, true, "SampleTrack_AFXChase_Rain"}, Case{false, true, "SampleTrack_AFXChase"},
                        Case{false, false, "Chase"}}) {
    // A fresh manager per case keeps the categories of one case out of the next. It ends with the
    // pass, so the camera's parameters have to be compared inside the loop.
    cameralib::CZL_AfxCategoryMng tried;
    tried.SetNamePrefix("SampleTrack");
    tried.SetNameSuffix("_Rain");
    if (c.withSuffixed) tried.AddCategory("SampleTrack_AFXChase_Rain");
    if (c.withPrefixed) tried.AddCategory("SampleTrack_AFXChase");
    tried.AddCategory("Chase");
    camera.BindAfxCategory(tried);
    EXPECT_EQ(camera.GetAfxParams(), &tried.FindCategory(c.expected)->GetParams()) << c.expected;
  }

  // No category with the "_Rain" suffix was added to this manager, so the prefixed one is the best
  // match.
  camera.BindAfxCategory(categories);
  EXPECT_EQ(camera.GetAfxParams(), &prefixed->GetParams());
  EXPECT_EQ(camera.GetAfxVariant(), variant) << "the nearest ancestor's variant";

  // Nothing matches: no parameters, the variant stays.
  std::snprintf(set.GetParams()->m_szAfxVirtualCameraName, 64, "%s", "Helicopter");
  // The new name takes effect because the record is read again on each bind; changing the record
  // without binding would leave the old parameters in place.
  camera.BindAfxCategory(categories);
  EXPECT_EQ(camera.GetAfxParams(), nullptr);
  EXPECT_EQ(camera.GetAfxVariant(), variant);
}

TEST_F(CameraBaseTest, AJoinedCategoryNameThatDoesNotFitMatchesNothing) {
  cameratree::RecordingCamera& camera = tree.AddCamera(manager, "CAM");
  std::snprintf(camera.GetParams()->m_szAfxVirtualCameraName, 64, "%s", "Chase");
  cameralib::CZL_AfxCategoryMng categories;
  // 1100 characters of prefix, 4 of "_AFX" and 5 of "Chase" make 1109, more than the 1023 that the
  // decoy category below is cut to.
  const std::string longPrefix(1100, 'P');
  categories.SetNamePrefix(longPrefix.c_str());
  // Cut at 1023 the name is all P, since the prefix alone is longer. A join that truncated
  // silently would match this category instead of falling back to "Chase".
  categories.AddCategory((longPrefix + "_AFX").substr(0, 1023).c_str());  // what a cut-short join would find
  cameralib::CZL_AfxCategory* plain = categories.AddCategory("Chase");
  camera.BindAfxCategory(categories);
  EXPECT_EQ(camera.GetAfxParams(), &plain->GetParams());
}

TEST_F(CameraBaseTest, AGameCamerasModeIsItsRecordsAndASetAnswersForItsCurrentChild) {
  cameralib::CZL_CameraSet& set = tree.AddSet(manager, "GameplayCameras");
  cameratree::RecordingCamera& rear = tree.AddCamera(set, "CAM_3RD_PERS");
  cameratree::RecordingCamera& inside = tree.AddCamera(set, "CAM_1ST_PERS");
  // GetParams gives the base record type; the cast holds as long as AddCamera gives its cameras a
  // game camera record.
  static_cast<cameralib::CZL_GameCamera::SZL_Params*>(inside.GetParams())->m_eMode = cameralib::MODE_INSIDE;
  EXPECT_EQ(rear.GetMode(), cameralib::MODE_REAR_NEAR);
  EXPECT_EQ(inside.GetMode(), cameralib::MODE_INSIDE);
  cameralib::CZL_Camera plain;
  EXPECT_EQ(plain.GetMode(), cameralib::MODE_NONE);
  EXPECT_EQ(set.GetMode(), cameralib::MODE_NONE) << "no current child yet";
  // This call merely names the next child. The set's answer follows the current child, which
  // changes when ApplyPendingCamera runs.
  set.SetNextCamera(&inside);
  set.ApplyPendingCamera(context);
  EXPECT_EQ(set.GetMode(), cameralib::MODE_INSIDE);
}

TEST_F(CameraBaseTest, TheLookBackCameraIsFoundByItsPathWhenTheTreeIsAttached) {
  cameralib::CZL_CameraSet& set = tree.AddSet(manager, "GameplayCameras");
  cameratree::RecordingCamera& front = tree.AddCamera(set, "CAM_3RD_PERS");
  cameratree::RecordingCamera& back = tree.AddCamera(set, "CAM_REAR");
  cameratree::RecordingCamera& lost = tree.AddCamera(set, "CAM_LOST");
  // The path gives the set's name, then the camera's, joined by one backslash (doubled here by the
  // C++ escape).
  static_cast<cameralib::CZL_GameCamera::SZL_Params*>(front.GetParams())->m_LookBackCamera = "GameplayCameras\\CAM_REAR";
  static_cast<cameralib::CZL_GameCamera::SZL_Params*>(lost.GetParams())->m_LookBackCamera = "GameplayCameras\\NOPE";
  // Paths are resolved in this call, so the cameras have to be in the tree and the paths in their
  // records beforehand.
  manager.AttachBehaviours(&manager);
  EXPECT_EQ(front.GetLookBackCamera(), &back);
  EXPECT_EQ(back.GetLookBackCamera(), nullptr) << "no path";
  EXPECT_EQ(lost.GetLookBackCamera(), nullptr) << "a path naming nothing";
}

TEST(FunctionalDependencySource, TheFirstOfTwoVariablesSharingAnIdentifierIsFound) {
  cameralib::CZL_BaseTarget target;
  // The target keeps the addresses of these variables and returns them from FindStateVar, so they
  // stay owned by the test. "Speed" goes in first so that the wanted entry is not simply the head
  // of the list.
  cameralib::BaseStateVar speed(CObjectId("Speed")), first(CObjectId("RacePause")), second(CObjectId("RacePause"));
  target.AddStateVar(&speed);
  target.AddStateVar(&first);
  target.AddStateVar(&second);
  EXPECT_EQ(target.FindStateVar(CObjectId("RacePause")), &first);
  EXPECT_EQ(target.FindStateVar(CObjectId("Speed")), &speed);
  EXPECT_EQ(target.FindStateVar(CObjectId("Altitude")), nullptr);
  // Only both halves together identify: the same low half alone is no match.
  EXPECT_EQ(target.FindStateVar(CObjectId::FromUInt64(CObjectId("Speed").ToUInt64() & 0xFFFFFFFFu)), nullptr);
}

TEST(CameraManager, ListenersFlagFreezeAndNeighbourTargets) {
  cameralib::CZL_CameraMng manager;
  cameratree::RecordingCamera a("a"), b("b");
  EXPECT_FALSE(manager.IsFlagRaised());
  manager.RaiseFlag(12345);
  EXPECT_TRUE(manager.IsFlagRaised());
  manager.AddLateCamera(&a);
  manager.AddLateCamera(&b);
  // The camera a is added a second time with b in between. Two removals are enough to clear it, so
  // the count of 1 at the end is b.
  manager.AddLateCamera(&a);
  manager.RemoveLateCamera(&a);
  manager.RemoveLateCamera(&a);
  manager.RemoveLateCamera(&a);  // no longer there: unchanged
  EXPECT_EQ(manager.GetLateCameraCount(), 1);
  EXPECT_FALSE(manager.IsFrozen());
  // Freezes are counted: two Freeze calls and one Unfreeze leave one outstanding, and the manager
  // thaws with the second Unfreeze.
  manager.Freeze();
  manager.Freeze();
  manager.Unfreeze();
  EXPECT_TRUE(manager.IsFrozen());
  manager.Unfreeze();
  EXPECT_FALSE(manager.IsFrozen());
  EXPECT_FALSE(manager.SelectNeighbourTarget(0)) << "the base manager knows no neighbour";
}

TEST(BehaviourCollection, TheHandlerListsInsertsAndRemovesWithoutDestroying) {
  using Handler = cameralib::CGrowableArrayCollectionHandler<CZL_Behaviour::SZL_Params>;
  const Handler& handler = Handler::Instance();
  cameralib::CZL_Camera::SZL_Params camera;
  // The handler sees the list as an untyped pointer, so it must be given the address of the array
  // itself, not of the record that holds it.
  void* list = &camera.m_oBehaviours;
  EXPECT_EQ(handler.GetElementClass(), CZL_Behaviour::SZL_Params::GetMetadata());
  EXPECT_EQ(handler.GetCount(list), 0);
  // A null class asks for the list's own element class, as the GetElement check below confirms.
  ASSERT_TRUE(handler.InsertElement(list, 0, nullptr));
  ASSERT_TRUE(handler.InsertElement(list, 0, nullptr));
  // With two elements, index 5 lies past the end and the insert is refused; the count checked
  // afterwards is still 2.
  EXPECT_FALSE(handler.InsertElement(list, 5, nullptr));
  EXPECT_FALSE(handler.InsertElement(list, 0, cameralib::CZL_CameraReferenceSet::SZL_Reference::GetMetadata()))
      << "no other record joins a behaviour list";
  EXPECT_EQ(handler.GetCount(list), 2);
  const KIV::Metadata::Class* cls = nullptr;
  void* element = nullptr;
  // Valid indices are 0 and 1; an index equal to the count is already out of range.
  EXPECT_FALSE(handler.GetElement(list, 2, &cls, &element));
  ASSERT_TRUE(handler.GetElement(list, 1, &cls, &element));
  EXPECT_EQ(cls, CZL_Behaviour::SZL_Params::GetMetadata());
  EXPECT_EQ(element, camera.m_oBehaviours[1]);
  // The pointer is taken before the removal, because afterwards the list no longer leads to the
  // record and the caller has to free it.
  CZL_Behaviour::SZL_Params* kept = camera.m_oBehaviours[0];
  ASSERT_TRUE(handler.RemoveElement(list, 0));
  EXPECT_EQ(handler.GetCount(list), 1);
  EXPECT_TRUE(kept->m_bEnabled) << "removing leaves the record alive";
  DeleteWithAllocator(kept, nullptr, "", 0, "");

  KIV::Metadata::Property property;
  cameralib::RegisterBehaviourListHandler(&property);
  // The lookup goes by the property's address and returns the same shared handler instance that
  // was used above.
  EXPECT_EQ(KIVUtilities::CollectionHandlerRegistry::GetInstance()->Find(&property), &handler);
}

}  // namespace camerabase_tests
