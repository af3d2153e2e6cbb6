// The scene target manager: elements from named objects, corners and spans, the common ancestor,
// selection events and its registry entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamelibs/data/SceneTargetManager.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Records the events it receives: how many there were and which element the last one named.
struct Counter {
  int calls = 0;
  CObjectId last;
  void OnChanged(const SceneTargetManager::Element& e) {
    ++calls;
    last = e.Id;
  }
};

// The caller owns the returned reference and has to Release it.
KIV::CObject3d* MakeObject(const char* name, float x, float y, float z) {
  KIV::CObject3d* o = KIV::NewObject<KIV::CObject3d>(name);
  // The translation sits in the last row, elements 12 to 14, which is why the tests read it from
  // m[3][0] to m[3][2].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  o->SetLocalMatrix(m);
  return o;
}

// Builds a whole configuration. The id becomes the last part of the manager's registry name, and
// the event name is the one the selection test subscribes to.
std::string Config(const std::string& elements, const char* id = "Test") {
  return std::string("<CutSceneManagerConfig><Id>") + id + "</Id>" + elements +
         "<CurrentElementChangedEventName>Test/TargetChanged</CurrentElementChangedEventName></CutSceneManagerConfig>";
}
// The extra text goes in as it is, so it must be complete XML elements.
std::string Element(const char* object, const char* id, const char* extra = "") {
  return std::string("<Elements><Object3dName>") + object + "</Object3dName><Id>" + id + "</Id>" + extra + "</Elements>";
}

// Root (at 10, 0, 0) holds Left (1, 0, 0) and Box (0, 2, 0, with a bounding box); Lone has no parent.
class SceneTargetManagerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Set after the base SetUp and on the shared XML manager, before any configuration is loaded.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_root = MakeObject("Root", 10, 0, 0);
    m_left = MakeObject("Left", 1, 0, 0);
    m_box = MakeObject("Box", 0, 2, 0);
    m_lone = MakeObject("Lone", 0, 0, 5);
    // The corners give sizes of 2, 4 and 4, and neither is at the origin, so upper and lower
    // corners give different results.
    const float lo[3] = {-1, 0, -2}, hi[3] = {1, 4, 2};
    m_box->SetLocalBoundingBox(lo, hi);
    // Left and Box now move with the root: their world positions are (11, 0, 0) and (10, 2, 0).
    m_root->AddChild(m_left);
    m_root->AddChild(m_box);
    m_objects = {m_left, m_box, m_root, m_lone};
  }
  // The children leave the root before any reference is dropped, so the order of the releases does
  // not depend on the hierarchy.
  void TearDown() override {
    m_left->Detach();
    m_box->Detach();
    for (KIV::CObject3d* o : m_objects) o->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  // Overwrites the same file on each call, so a test can load one configuration after another into
  // the same manager. The objects remain the fixture's.
  void Load(SceneTargetManager& manager, const std::string& xml) {
    Write("Targets.xml", xml);
    manager.Load("Targets.xml", m_objects.data(), static_cast<int>(m_objects.size()));
  }
  // Keeps the manager's order, which the tests compare as well as the ids.
  static std::vector<CObjectId> Ids(const SceneTargetManager& manager) {
    std::vector<CObjectId> ids;
    for (const SceneTargetManager::Element& e : manager.GetElements()) ids.push_back(e.Id);
    return ids;
  }

  KIV::CObject3d *m_root, *m_left, *m_box, *m_lone;
  // The same four pointers in the form Load takes. TearDown releases through this list, so an
  // object must be in it exactly once.
  std::vector<KIV::CObject3d*> m_objects;
};

// The manager adds this element itself, so its id is built from the name's hash and not read from
// a configuration.
const CObjectId kAncestor = CObjectId::FromUInt64(KIV::Hash64("CommonAncestor"));

TEST_F(SceneTargetManagerTest, CommonAncestorComesLastOnlyWhenShared) {
  SceneTargetManager manager;
  // Missing names no object and is left out without stopping the load, so Box and Left remain, and
  // they share Root.
  Load(manager, Config(Element("Box", "B") + Element("Missing", "M") + Element("Left", "L")));
  ASSERT_EQ(Ids(manager), (std::vector<CObjectId>{CObjectId("B"), CObjectId("L"), kAncestor}));
  EXPECT_EQ(manager.GetCommonAncestor(), m_root);
  const SceneTargetManager::Element& last = manager.GetElements()[2];
  // The added element stands at Root's own position, x = 10.
  EXPECT_FLOAT_EQ(last.Transformation.m[3][0], 10.0f);
  // World transformations include the parent's.
  EXPECT_FLOAT_EQ(manager.GetElements()[1].Transformation.m[3][0], 11.0f);
  // After a load the first element is the current one.
  EXPECT_EQ(manager.GetCurrentElement().Id, CObjectId("B"));

  // Loading again replaces the earlier elements. Lone has no parent, so nothing is shared with
  // Left and no ancestor is added.
  Load(manager, Config(Element("Left", "L") + Element("Lone", "X")));
  EXPECT_EQ(Ids(manager), (std::vector<CObjectId>{CObjectId("L"), CObjectId("X")}));
  // With no object found there are no elements at all, not even an ancestor.
  Load(manager, Config(Element("Missing", "M")));
  EXPECT_TRUE(manager.GetElements().Count() == 0);
}

TEST_F(SceneTargetManagerTest, UpperCornerWithScalingAndLowerFlip) {
  SceneTargetManager manager;
  Load(manager, Config(Element("Box", "Up", "<CenterKind>BoundingBoxUpper</CenterKind><ScaleByBoundingBox>true</ScaleByBoundingBox>") +
                       Element("Box", "Flip", "<CenterKind>BoundingBoxLowerFlipY</CenterKind>")));
  // Checks for at least two because an ancestor element may follow the configured ones.
  ASSERT_GE(manager.GetElements().Count(), 2);
  const KIV::GMatrix& up = manager.GetElements()[0].Transformation;
  // Box at (10, 2, 0) in the world, maximum corner (1, 4, 2): translation (11, 6, 2); sizes 2, 4, 4.
  EXPECT_FLOAT_EQ(up.m[3][0], 11.0f);
  // Box stands at y = 2 and its upper corner is at 4, which gives 6.
  EXPECT_FLOAT_EQ(up.m[3][1], 6.0f);
  EXPECT_FLOAT_EQ(up.m[3][2], 2.0f);
  // Scaling multiplies each axis by the box size along it: 1 - (-1) = 2 for X, 4 - 0 = 4 for Y and
  // 2 - (-2) = 4 for Z.
  EXPECT_FLOAT_EQ(up.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(up.m[1][1], 4.0f);
  EXPECT_FLOAT_EQ(up.m[2][2], 4.0f);
  const KIV::GMatrix& flip = manager.GetElements()[1].Transformation;
  // Minimum corner (9, 2, -2), moved by the Y axis, which is then negated.
  EXPECT_FLOAT_EQ(flip.m[3][0], 9.0f);
  // The corner's y of 2 plus the unit Y axis gives 3. The move comes before the negation; the
  // other way round it would be 1.
  EXPECT_FLOAT_EQ(flip.m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(flip.m[3][2], -2.0f);
  EXPECT_FLOAT_EQ(flip.m[1][1], -1.0f);
}

TEST_F(SceneTargetManagerTest, SpanBetweenTwoObjectsAndSkippedWhenOneIsMissing) {
  SceneTargetManager manager;
  // A comma joins two object names into one span. Nowhere does not exist, so the whole second
  // element is dropped even though Left was found.
  Load(manager, Config(Element("Left,Box", "Span") + Element("Left,Nowhere", "Gone")));
  ASSERT_EQ(Ids(manager), (std::vector<CObjectId>{CObjectId("Span"), kAncestor}));
  const KIV::GMatrix& m = manager.GetElements()[0].Transformation;
  // D = (-1, 2, 0): X = (1,0,0)(X.D) = (-1, 0, 0); Y = (0,-1,0)(Y.D) = (0, 2, 0); translation Left's.
  EXPECT_FLOAT_EQ(m.m[0][0], -1.0f);
  EXPECT_FLOAT_EQ(m.m[1][1], 2.0f);
  // Z takes no part in the span and stays a unit axis.
  EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][0], 11.0f);
}

TEST_F(SceneTargetManagerTest, SelectingRaisesOneEventOnlyForAnotherElement) {
  Counter counter;
  RegistryMethodHandler<Counter, SceneTargetManager::Element> handler;
  // The name must equal the event name in the configuration, otherwise the handler hears nothing.
  handler.Subscribe("Test/TargetChanged");
  handler.Bind(&counter, &Counter::OnChanged);
  SceneTargetManager manager;
  Load(manager, Config(Element("Left", "L") + Element("Box", "B")));
  // Setting the id is just a request; SelectElement carries it out. L is already current as the
  // first element, so no event is raised.
  manager.SetElementToSelect(CObjectId("L"));
  manager.SelectElement();
  EXPECT_EQ(counter.calls, 0);
  // An id that matches no element leaves the current one in place and raises nothing.
  manager.SetElementToSelect(CObjectId("Unknown"));
  manager.SelectElement();
  EXPECT_EQ(counter.calls, 0);
  EXPECT_EQ(manager.GetCurrentElement().Id, CObjectId("L"));
  manager.SetElementToSelect(CObjectId("B"));
  manager.SelectElement();
  // B is current by now, so the repeated call does not raise a second event.
  manager.SelectElement();
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.last, CObjectId("B"));
  EXPECT_EQ(manager.GetCurrentElement().Id, CObjectId("B"));
}

TEST_F(SceneTargetManagerTest, RegistryEntryFollowsTheConfigurationAndMissingFileGivesNone) {
  // A fixed prefix followed by the configuration's Id, which is Test by default.
  const char* name = "SceneStateList.CameraTargetManager.Test";
  {
    SceneTargetManager manager;
    Load(manager, Config(Element("Left", "L")));
    const auto* entry = KIV::MetadataRegistry::GetEntry(name);
    ASSERT_NE(entry, nullptr);
    // A failed load takes the old registry entry and the elements away, but leaves an empty
    // configuration, so GetConfig still returns an object with an empty Id.
    manager.Load("NoSuchFile.xml", m_objects.data(), static_cast<int>(m_objects.size()));
    EXPECT_EQ(KIV::MetadataRegistry::GetEntry(name), nullptr);
    ASSERT_NE(manager.GetConfig(), nullptr);
    EXPECT_TRUE(manager.GetConfig()->Id.IsEmpty());
    EXPECT_EQ(manager.GetElements().Count(), 0);
    // The same manager can be loaded again after a failure and is registered anew.
    Load(manager, Config(Element("Left", "L")));
    EXPECT_NE(KIV::MetadataRegistry::GetEntry(name), nullptr);
  }
  // The manager was destroyed at the end of the block, which has to remove its entry; otherwise
  // the registry would point at a dead object.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(name), nullptr);
}

// The menu's sample configuration against the objects of the menu scene.
TEST_F(SceneTargetManagerTest, SampleMenuTargetsSelectThroughTheRegistry) {
  const char* testData = std::getenv("ZEPH_TEST_DATA");
  ASSERT_NE(testData, nullptr);
  // Climbs three folders from the test data to the root, then goes down to the menu's sample file.
  const auto file = std::filesystem::absolute(testData) / ".." / ".." / ".." / "data" / "Data" / "Menu" /
                    "MenuCameraTargets.xml";
  Write("Data/Menu/MenuCameraTargets.xml", ReadHost(file.lexically_normal().string()));
  // These names must match the object names in the sample file, or the elements that use them
  // would be skipped.
  KIV::CObject3d* menuRoot = MakeObject("MenuRoot", 0, 0, 0);
  KIV::CObject3d* backdrop = MakeObject("Backdrop", 0, 2, -8);
  KIV::CObject3d* stage = MakeObject("Stage", 0, -1, 0);
  KIV::CObject3d* target = MakeObject("CameraTarget", 0, 1, 3);
  const float lo[3] = {-4, 0, -4}, hi[3] = {4, 0.5f, 4};
  stage->SetLocalBoundingBox(lo, hi);
  // All three hang below MenuRoot, which makes it the common ancestor expected as the last
  // element.
  for (KIV::CObject3d* o : {backdrop, stage, target}) menuRoot->AddChild(o);
  KIV::CObject3d* scene[] = {menuRoot, backdrop, stage, target};

  Counter counter;
  RegistryMethodHandler<Counter, SceneTargetManager::Element> handler;
  handler.Subscribe("Menu/Camera/TargetChanged");
  handler.Bind(&counter, &Counter::OnChanged);
  {
    // The block ends the manager's life before the scene objects below are detached and released.
    SceneTargetManager manager;
    manager.Load("Data\\Menu\\MenuCameraTargets.xml", scene, 4);
    EXPECT_EQ(Ids(manager), (std::vector<CObjectId>{CObjectId("Target"), CObjectId("StageTop"), CObjectId("BackdropFoot"),
                                                  CObjectId("StageToTarget"), kAncestor}));
    EXPECT_TRUE(manager.GetElements()[0].IsCameraTarget());
    EXPECT_FALSE(manager.GetElements()[1].IsCameraTarget());

    void* object = nullptr;
    const KIV::Metadata::Class* cls = nullptr;
    ASSERT_TRUE(KIV::MetadataRegistry::s_oSingleton.FindEntry(
        KIV::Hash64("SceneStateList.CameraTargetManager.MenuCameraTargets"), &object, &cls));
    // The registry holds the address of the manager itself, so a write through the entry changes
    // the live object.
    ASSERT_EQ(object, &manager);
    ASSERT_EQ(cls, SceneTargetManager::GetMetadata());
    // The id is written through this property's accessor, straight into the manager. That has the
    // same effect as SetElementToSelect, and SelectElement then acts on it.
    const KIV::Metadata::Property* property = cls->GetProperty("ElementToSelectId");
    ASSERT_NE(property, nullptr);
    *static_cast<CObjectId*>(property->GetAccessor()->GetPointer(object, 0)) = CObjectId("StageToTarget");
    manager.SelectElement();
    EXPECT_EQ(manager.GetCurrentElement().Id, CObjectId("StageToTarget"));
    // Target was current as the first element, so choosing StageToTarget is one real change and
    // raises one event.
    EXPECT_EQ(counter.calls, 1);
  }
  // As in TearDown, the children are detached before the references from MakeObject are given
  // back.
  for (KIV::CObject3d* o : {backdrop, stage, target}) o->Detach();
  for (KIV::CObject3d* o : scene) o->Release();
}

}  // namespace
