// The reference node: another node of the same setup evaluated in a nested instance, refused when
// it would evaluate the reference again, and following the referenced node as it comes and goes.
#include <gtest/gtest.h>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupReferenceNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "animation/blend/BlendTreeTransformNodes.h"
#include "support/MotionScene.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;

namespace {

// Root machine: "User" (entry; a tree whose final pose comes from the reference node) and
// "Shared" (a tree that lifts the head by 1 through a Transform node).
struct ReferenceScene {
  // Declared first, so it is destroyed after the instance, the actor and the setup.
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("reference");
  BlendSetupStateMachine* root = nullptr;
  BlendTree* user = nullptr;
  BlendTree* shared = nullptr;
  BlendSetupReferenceNode* ref = nullptr;
  BlendSetupInstance* instance = nullptr;

  ReferenceScene() {
    actor = scene.CreateInstance();
    root = Make<BlendSetupStateMachine>("BlendSetupStateMachine");
    setup->SetRootStateMachine(root);
    user = Tree("User");
    shared = Tree("Shared");
    // With User as the entry state, the Shared tree reaches the output through the reference node
    // alone, so a lifted head shows that the reference worked.
    root->SetEntryState(user);
    ref = Make<BlendSetupReferenceNode>("BlendSetupReferenceNode");
    ref->SetName("Ref");
    user->AddChildNode(ref);
    static_cast<BlendTreeFinalNode*>(user->GetFinalNode())->AddConnection(ref, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
    auto* bind = Make<BlendTreeBindPoseNode>("BlendTreeBindPoseNode");
    shared->AddChildNode(bind);
    auto* lift = Make<BlendTreeTransformNode>("BlendTreeTransformNode");
    shared->AddChildNode(lift);
    static_cast<MCore::AttributeString*>(lift->GetAttribute(BlendTreeTransformNode::ATTRIB_NODE))->SetValue("Head");
    // The translation input of 1.0 set below applies this maximum in full, which raises the head
    // by exactly 1 in y.
    static_cast<MCore::AttributeVector3*>(lift->GetAttribute(BlendTreeTransformNode::ATTRIB_MAXTRANSLATION))
        ->SetValue(MCore::Vector3(0.0f, 1.0f, 0.0f));
    lift->AddConnection(bind, 0, BlendTreeTransformNode::INPUTPORT_POSE);
    auto* one = new TestNode(setup, nullptr);
    shared->AddChildNode(one);
    static_cast<MCore::AttributeFloat*>(one->GetOutputPort(0).value)->SetValue(1.0f);
    lift->AddConnection(one, 0, BlendTreeTransformNode::INPUTPORT_TRANSLATION);
    static_cast<BlendTreeFinalNode*>(shared->GetFinalNode())->AddConnection(lift, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
  }
  ~ReferenceScene() {
    delete instance;
    delete actor;
    delete setup;
  }
  template <typename T>
  T* Make(const char* type) {
    // Creates the node without adding it to a parent; that is left to the caller. The type string
    // must name T, as the cast is unchecked.
    return static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
  }
  // Makes a named tree under the root with its final node already set, so the constructor can
  // connect to GetFinalNode straight away.
  BlendTree* Tree(const char* name) {
    auto* t = Make<BlendTree>("BlendTree");
    t->SetName(name);
    root->AddChildNode(t);
    auto* final = Make<BlendTreeFinalNode>("BlendTreeFinalNode");
    t->AddChildNode(final);
    t->SetFinalNode(final);
    return t;
  }
  // Changes the name and tells the node. On a running instance the tests follow this with
  // UpdateUniqueData or LoadUniqueData, which brings the nested instance in line with the new
  // name.
  void Refer(const char* name) {
    static_cast<MCore::AttributeString*>(ref->GetAttribute(BlendSetupReferenceNode::ATTRIB_REFNODE))->SetValue(name);
    ref->OnUpdateAttributes();
  }
  void Start() { instance = BlendSetupInstance::Create(setup, actor, nullptr); }
  // Runs one frame and returns the head's height above its bind position: 1 when the Shared tree
  // is shown, 0 when the reference falls back to the bind pose.
  float HeadLift() {
    instance->Update(1.0f / 30.0f);
    instance->Evaluate();
    const uint32_t head = scene.Node("Head");
    return instance->GetOutputPose().GetTransform(head).position.y - actor->GetTransformData().GetBindTransforms()[head].position.y;
  }
};

}  // namespace

TEST(BlendReferenceNode, ItOutputsTheReferencedNodesPoseThroughANestedInstance) {
  ReferenceScene s;
  EXPECT_EQ(s.ref->GetType(), 0xA0Au);
  s.Refer("Shared");
  EXPECT_STREQ(s.ref->GetInfo().AsChar(), "Shared");
  s.Start();
  // The nested instance is there as soon as the outer one is created, before the first update. It
  // starts at the Shared tree and points back to the outer instance.
  BlendSetupInstance* nested = s.ref->GetNestedInstance(s.instance);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetStartNode(), s.shared);
  EXPECT_EQ(nested->GetOuterInstance(), s.instance);
  EXPECT_NEAR(s.HeadLift(), 1.0f, 1e-5f);
}

TEST(BlendReferenceNode, AReferenceToANodeContainingItGivesTheBindPoseAndReplacingAValidOneLogs) {
  ReferenceScene s;
  // User contains the reference node, so evaluating it from there would reach the reference again
  // without end.
  s.Refer("User");
  s.Start();
  EXPECT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  EXPECT_NEAR(s.HeadLift(), 0.0f, 1e-6f);
  EXPECT_EQ(s.scene.kit.CountContaining("infinite recursion"), 0u);  // no valid reference was replaced

  s.Refer("Shared");
  // The refused reference has to recover: once the name is valid, updating the record builds the
  // nested instance.
  s.ref->UpdateUniqueData(s.instance);
  EXPECT_NEAR(s.HeadLift(), 1.0f, 1e-5f);
  // This time a working reference is replaced by a refused one, so one message is logged, the
  // nested instance goes away and the head returns to its bind height.
  s.Refer("Root");
  s.ref->UpdateUniqueData(s.instance);
  EXPECT_EQ(s.scene.kit.CountContaining("The source node 'Root' that is set in Reference node 'Ref' isn't safe"), 1u);
  EXPECT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  EXPECT_NEAR(s.HeadLift(), 0.0f, 1e-6f);
}

TEST(BlendReferenceNode, ANewNodeWithTheNameIsPickedUpAndRemovingItLeavesNoNestedInstance) {
  ReferenceScene s;
  // No node has this name yet, so the instance starts without a nested one.
  s.Refer("Later");
  s.Start();
  EXPECT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  s.shared->SetName("Later");  // a rename alone changes nothing
  EXPECT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  // The test sends the creation notice itself, and that is what makes the reference look for its
  // name again.
  s.root->OnCreatedNode(s.setup, s.shared);
  ASSERT_NE(s.ref->GetNestedInstance(s.instance), nullptr);
  EXPECT_NEAR(s.HeadLift(), 1.0f, 1e-5f);
  // Counted while the nested instance exists. One fewer after the removal shows that it was
  // destroyed and not just dropped by the reference node.
  const uint32_t instances = GetBlendSetupManager()->GetNumInstances();
  s.root->OnRemoveNode(s.setup, s.shared);
  EXPECT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  EXPECT_EQ(GetBlendSetupManager()->GetNumInstances(), instances - 1);
  EXPECT_NEAR(s.HeadLift(), 0.0f, 1e-6f);
}

TEST(BlendReferenceNode, ASavedRecordLoadedAfterItsNestedInstanceWentBuildsANewOne) {
  ReferenceScene s;
  s.Refer("Shared");
  s.Start();
  // Called with a null buffer it just returns the size needed; the second call writes the record
  // into a buffer of that size.
  const uint32_t size = s.ref->SaveUniqueData(s.instance, nullptr);
  std::vector<uint8_t> saved(size);
  s.ref->SaveUniqueData(s.instance, saved.data());
  // No node has this name, so the update below leaves the reference without a nested instance
  // while the saved record still dates from when it had one.
  s.Refer("Nothing");
  s.ref->UpdateUniqueData(s.instance);  // the nested instance is destroyed
  ASSERT_EQ(s.ref->GetNestedInstance(s.instance), nullptr);
  s.Refer("Shared");
  // UpdateUniqueData is left out on purpose of the sequence here: loading has to cope with a
  // record whose nested instance is gone, and it must read exactly as many bytes as were saved.
  ASSERT_EQ(s.ref->LoadUniqueData(s.instance, saved.data()), size);
  EXPECT_NEAR(s.HeadLift(), 1.0f, 1e-5f);
  ASSERT_NE(s.ref->GetNestedInstance(s.instance), nullptr);

  // The setup going first takes the nested instance with it; the outer one stays safe to delete.
  delete s.setup;
  // Cleared so that the scene's destructor does not delete the setup a second time; the instance
  // below is cleared for the same reason.
  s.setup = nullptr;
  delete s.instance;
  s.instance = nullptr;
}
