// Fuzz target: blend setup files through the importer, either the raw input or a well-formed setup
// (a state machine with a blend tree of every value, logic and blend node, motion, pass-through and
// exit states, transitions with every condition, groups and a preset) written in either byte order
// and then mutated at input-chosen places; a setup that loads is evaluated for 30 frames on the
// sample rider with parameter values taken from the input.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFootPlantIKNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "animation/fuzz/KitFileFuzzSupport.h"
#include "animation/importer/BlendSetupWriter.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/motion/MotionSet.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/SampleMotions.h"

namespace {

using namespace AnimKit;

// Builds one object by its type string. The settings are applied first. Only an object whose base
// type is node then gets a name and a place in the hierarchy, so transitions and conditions pass
// null for both and are attached by their own helpers. The result is null when the factory returns
// null, and callers use it untested, so each type string has to be one the factory knows.
BlendSetupObject* Make(BlendSetup* setup, const char* type, BlendSetupNode* parent, const char* name,
                       const char* settings = nullptr) {
  BlendSetupObject* o = GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type);
  if (o && settings) {
    o->InitAttributesFromCommandLine(settings);
  }
  if (o && o->GetBaseType() == BlendSetupObject::BASETYPE_NODE) {
    auto* n = static_cast<BlendSetupNode*>(o);
    n->SetName(name);
    if (parent) {
      parent->AddChildNode(n);
    } else {
      // A node without a parent becomes the root of the setup. Only "Root" is made this way, and
      // it has to come first because the states name it as their parent.
      setup->SetRootStateMachine(n);
    }
  }
  return o;
}

// Adds one parameter whose minimum, maximum and default all hold the same value, so "Speed" gets
// the range 0 to 0. The two clones give each slot an attribute object of its own, and the object
// passed in becomes the default.
void Parameter(BlendSetup* setup, const char* name, uint32_t interfaceType, MCore::Attribute* value) {
  auto* p = new MCore::AttributeSettings();
  p->SetName(name);
  p->SetInternalName(name);
  p->SetInterfaceType(interfaceType);
  p->SetMinValue(value->Clone());
  p->SetMaxValue(value->Clone());
  p->SetDefaultValue(value);
  setup->AddParameter(p);
}

// Links two states of the machine and returns the transition so that conditions can be added to
// it. A null source makes it a wildcard transition, one not tied to a single source state; the
// target is always given.
BlendSetupDefaultTransition* Transition(BlendSetup* setup, BlendSetupStateMachine* machine, BlendSetupNode* from,
                                        BlendSetupNode* to, const char* settings) {
  auto* t = static_cast<BlendSetupDefaultTransition*>(Make(setup, "BlendSetupDefaultTransition", nullptr, nullptr, settings));
  t->SetWildcard(from == nullptr);
  t->SetSourceState(from);
  t->SetTargetState(to);
  machine->AddTransition(t);
  return t;
}

// Conditions are not nodes, so Make ignores the null parent and name, and the condition is
// attached to the transition here.
void Condition(BlendSetup* setup, BlendSetupDefaultTransition* t, const char* type, const char* settings) {
  t->AddCondition(static_cast<BlendSetupTransitionCondition*>(Make(setup, type, nullptr, nullptr, settings)));
}

// Builds the setup in memory, writes it out and returns the bytes. The signature has to match
// kitfuzz::WellFormedFile, because Input calls this through a pointer. A first input byte of 7
// gives big = true and variant = 7 >> 2 = 1.
std::vector<uint8_t> WellFormed(bool big, uint32_t variant) {
  auto* setup = new BlendSetup("Fuzz");
  // The order of these five calls fixes the parameter indices: Speed 0, Lean 1, Flying 2, Fall 3,
  // Goal 4. The connections from "Params" below use these numbers as output ports, so a parameter
  // inserted in between would rewire the tree.
  Parameter(setup, "Speed", 0, MCore::CreateAttributeFloat(0.0f));
  Parameter(setup, "Lean", 0, MCore::CreateAttributeFloat(0.0f));
  Parameter(setup, "Flying", 5, MCore::CreateAttributeBool(false));
  Parameter(setup, "Fall", 2, MCore::CreateAttributeInt32(0));
  Parameter(setup, "Goal", 7, MCore::CreateAttributeVector3(0.3f, 1.2f, 0.4f));
  auto* root = static_cast<BlendSetupStateMachine*>(Make(setup, "BlendSetupStateMachine", nullptr, "Root"));
  auto* idle = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeMotionNode", root, "Idle", "-motionID Ride"));
  auto* tree = static_cast<BlendTree*>(Make(setup, "BlendTree", root, "Tree"));
  auto* exit = static_cast<BlendSetupNode*>(Make(setup, "BlendSetupExitNode", root, "Exit"));
  auto* final = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFinalNode", tree, "Out"));
  // Being a child is not enough: the tree is told separately which node delivers its result.
  // "Again" does the same below.
  tree->SetFinalNode(final);
  auto* params = static_cast<BlendSetupNode*>(Make(setup, "BlendSetupParameterNode", tree, "Params"));
  // Called once all five parameters are in the setup and before any connection uses this node's
  // output ports.
  params->OnParametersChanged();
  auto* ride = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeMotionNode", tree, "Ride", "-motionID Ride"));
  auto* lean = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeMotionNode", tree, "Lean", "-motionID Lean -mirror 1"));
  auto* pass = static_cast<BlendSetupNode*>(Make(setup, "BlendTreePassThroughNode", tree, "Pass"));
  auto* remap = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeRangeRemapperNode", tree, "Remap"));
  auto* smooth = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeSmoothingNode", tree, "Smooth"));
  auto* direction = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeDirectionToWeightNode", tree, "Direction"));
  auto* logic = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeBoolLogicNode", tree, "Logic"));
  auto* fswitch = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFloatSwitchNode", tree, "Switch"));
  auto* fcond = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFloatConditionNode", tree, "Condition"));
  auto* blendN = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeBlendNNode", tree, "BlendN"));
  auto* blend2 = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeBlend2Node", tree, "Blend2", "-additive 1"));
  // The call is made on the receiving node, with the source node, its output port and then the
  // input port. Here output 1 of "Params", the Lean value, goes to input 0 of "Remap".
  remap->AddConnection(params, 1, 0);
  smooth->AddConnection(remap, 0, 0);
  direction->AddConnection(params, 0, 0);
  direction->AddConnection(params, 1, 1);
  logic->AddConnection(params, 2, 0);
  fswitch->AddConnection(params, 3, 5);
  fswitch->AddConnection(smooth, 0, 1);
  fcond->AddConnection(direction, 0, 0);
  fcond->AddConnection(fswitch, 0, 1);
  blendN->AddConnection(ride, 0, 0);
  blendN->AddConnection(lean, 0, 1);
  blendN->AddConnection(pass, 0, 2);
  // The 10 is an identifier, not an index; FindInputPortIndex turns it into the index that
  // AddConnection takes. The neighbouring calls pass the index directly.
  blendN->AddConnection(smooth, 0, blendN->FindInputPortIndex(10));
  blend2->AddConnection(blendN, 0, 0);
  // "Ride" feeds "BlendN", "Blend2" and, through output 1, "Frame", so one node's result is read
  // by several consumers in the same evaluation.
  blend2->AddConnection(ride, 0, 1);
  blend2->AddConnection(fcond, 0, 2);
  // Every other node type, chained after the blends: pose routing, bone changes, IK and math.
  auto* abs = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFloatMath1Node", tree, "Abs", "-mathFunction 5"));
  auto* math2 = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFloatMath2Node", tree, "Math2", "-mathFunction 6 -staticValue 3"));
  auto* norm = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeVector3Math1Node", tree, "Norm", "-mathFunction 2"));
  auto* add = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeVector3Math2Node", tree, "Add", "-mathFunction 2"));
  auto* frame = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeMotionFrameNode", tree, "Frame"));
  auto* bind = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeBindPoseNode", tree, "Bind"));
  auto* mask = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeMaskNode", tree, "Mask", "-mask1 \"Head;1\""));
  auto* pswitch = static_cast<BlendSetupNode*>(Make(setup, "BlendTreePoseSwitchNode", tree, "PoseSwitch"));
  auto* move = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeTransformNode", tree, "Move", "-node Head -maxTranslation 0,0.2,0"));
  auto* accum = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeAccumTransformNode", tree, "Accum", "-node Spine -rotateAxis 1"));
  auto* ik = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeTwoLinkIKNode", tree, "IK", "-endNode L_Hand -rotationEnabled 1 -alignNode \"Head;0\""));
  auto* look = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeLookAtNode", tree, "Look", "-node Head -enableConstraints 1"));
  auto* plant = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFootPlantIKNode", tree, "Plant", "-leftFootNode L_Foot -rightFootNode R_Foot -leftEndEffectorNode L_Toe -pelvisNode Pelvis"));
  abs->AddConnection(params, 0, 0);
  // Closes the path Speed, "Abs", "Ride", which makes the motion node a receiver as well as a
  // source.
  ride->AddConnection(abs, 0, 0);
  math2->AddConnection(params, 1, 1);
  norm->AddConnection(params, 4, 0);
  // Goal reaches "Add" twice, through "Norm" on input 0 and unchanged on input 1. The sum then
  // serves both "IK" and "Look" on their input 1.
  add->AddConnection(norm, 0, 0);
  add->AddConnection(params, 4, 1);
  frame->AddConnection(ride, 1, 0);
  frame->AddConnection(remap, 0, 1);
  mask->AddConnection(bind, 0, 0);
  mask->AddConnection(frame, 0, 1);
  // From here the main pose path is a single chain: "Blend2", "PoseSwitch", "Move", "Accum", "IK",
  // "Look", "Plant", "Out". A node left out of it would cut everything before it off from the
  // final pose. The other inputs of these nodes take the side values.
  pswitch->AddConnection(blend2, 0, 0);
  pswitch->AddConnection(mask, 0, 1);
  pswitch->AddConnection(math2, 0, BlendTreePoseSwitchNode::INPUTPORT_DECISION);
  move->AddConnection(pswitch, 0, 0);
  move->AddConnection(smooth, 0, 1);
  move->AddConnection(remap, 0, 2);
  accum->AddConnection(move, 0, 0);
  accum->AddConnection(smooth, 0, 2);
  accum->AddConnection(remap, 0, 1);
  ik->AddConnection(accum, 0, 0);
  ik->AddConnection(add, 0, 1);
  ik->AddConnection(remap, 0, 4);
  look->AddConnection(ik, 0, 0);
  look->AddConnection(add, 0, 1);
  look->AddConnection(smooth, 0, 2);
  plant->AddConnection(look, 0, 0);
  plant->AddConnection(remap, 0, BlendTreeFootPlantIKNode::INPUTPORT_FOOTOFFSET);
  final->AddConnection(plant, 0, 0);
  // A state that shows "Tree" again through a reference node.
  auto* again = static_cast<BlendTree*>(Make(setup, "BlendTree", root, "Again"));
  auto* againOut = static_cast<BlendSetupNode*>(Make(setup, "BlendTreeFinalNode", again, "AgainOut"));
  again->SetFinalNode(againOut);
  auto* ref = static_cast<BlendSetupNode*>(Make(setup, "BlendSetupReferenceNode", again, "Ref", "-refNodeID Tree"));
  // The reference was given only as the name "Tree" in the settings, so the attribute update is
  // run by hand before the node is used as a source.
  ref->OnUpdateAttributes();
  againOut->AddConnection(ref, 0, 0);
  BlendSetupDefaultTransition* toAgain = Transition(setup, root, tree, again, "-blendTime 0.1");
  Condition(setup, toAgain, "BlendSetupParameterCondition", "-parameter Flying -testValue 0.5");
  BlendSetupDefaultTransition* back = Transition(setup, root, again, tree, "-blendTime 0.1");
  // Both directions between "Tree" and "Again" test Flying against 0.5, a value between false and
  // true taken as 0 and 1; only this one sets a test function.
  Condition(setup, back, "BlendSetupParameterCondition", "-parameter Flying -testValue 0.5 -testFunction 2");
  root->SetEntryState(idle);
  BlendSetupDefaultTransition* t = Transition(setup, root, idle, tree, "-blendTime 0.2 -interpolation 1");
  Condition(setup, t, "BlendSetupParameterCondition", "-parameter Speed -testValue 0.5");
  Condition(setup, t, "BlendSetupTimeCondition", "-countDownTime 0.1 -randomization 1");
  // The variable can be reused because Transition has already added the previous one to the
  // machine.
  t = Transition(setup, root, tree, idle, "-blendTime 0.3 -sync 2 -canBeInterrupted 1");
  Condition(setup, t, "BlendSetupMotionCondition", "-motionID Ride -testFunction 3 -playtime 0.2");
  Condition(setup, t, "BlendSetupPlayTimeCondition", "-nodeID Idle -mode 2");
  // The null source makes this the only wildcard transition, so "Exit" is entered without a link
  // from each state. The next transition leads from "Exit" back to "Idle".
  t = Transition(setup, root, nullptr, exit, "-blendTime 0.1 -priority 3 -canInterruptOthers 1");
  Condition(setup, t, "BlendSetupParameterCondition", "-parameter Fall -testFunction 4");
  t = Transition(setup, root, exit, idle, "-blendTime 0");
  Condition(setup, t, "BlendSetupStateCondition", "-stateID Root -testFunction 0");
  auto* group = new BlendSetupNodeGroup("G");
  // The group stores name ids rather than node pointers, so both nodes must have their names by
  // now.
  group->AddNode(tree->GetNameId());
  group->AddNode(idle->GetNameId());
  setup->AddNodeGroup(group);
  KitFileWriter w(big);
  // Only the lowest bit of the variant counts: even values pass 2, odd values pass 1.
  WriteBlendSetupFile(*setup, w, variant % 2 == 0 ? 2 : 1);
  // The bytes are held by the writer, so the setup can go before they are returned.
  delete setup;
  return w.Data();
}

// An empty input or an even first byte passes through unchanged. An odd one selects the built
// setup, overwritten by groups of three bytes: position low, position high, value. The groups 10
// 01 FF in hexadecimal put FF at offset 272, modulo the file size. If the second byte is 128 or
// more, the end is also cut off by that many bytes modulo the size, which leaves at least one
// byte.
std::vector<uint8_t> Input(const uint8_t* data, size_t size) { return kitfuzz::Input(data, size, &WellFormed); }

// The actor, its instance and the motions, shared by all inputs and kept until the process ends.
struct Scene {
  Actor* rider = nullptr;
  ActorInstance* actor = nullptr;
  MotionSet* motions = nullptr;
};

// Builds the scene on the first call and returns the same one afterwards. The managers it uses
// must already be running, so kitfuzz::Start has to come first. The rider is registered before an
// instance of it is created.
Scene& TheScene() {
  static Scene scene;
  if (!scene.rider) {
    scene.rider = AnimKitSamples::BuildSampleRider();
    GetActorManager()->RegisterActor(scene.rider, 0);
    scene.actor = GetActorManager()->CreateInstance(scene.rider, 25, true);
    scene.motions = AnimKitSamples::BuildSampleRiderMotionSet(AnimKitSamples::BuildSampleRiderMotions(scene.rider));
  }
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kitfuzz::Start();
  // An input of exactly 65536 bytes is still accepted.
  if (size > (1 << 16)) {
    return 0;
  }
  Scene& scene = TheScene();
  const std::vector<uint8_t> file = Input(data, size);
  // An empty vector may return any pointer from data(), so null is passed explicitly. A null
  // result is an ordinary outcome for a damaged file and skips straight to the file-type probe.
  BlendSetup* setup =
      GetImporter()->LoadBlendSetupFromMemory(file.empty() ? nullptr : file.data(), static_cast<uint32_t>(file.size()));
  if (setup) {
    if (BlendSetupInstance* instance = BlendSetupInstance::Create(setup, scene.actor, scene.motions)) {
      for (int frame = 0; frame < 30; ++frame) {
        // Parameter values from the input bytes, including values no rider would send.
        for (uint32_t p = 0; p < instance->GetNumParameterValues(); ++p) {
          MCore::Attribute* v = instance->GetParameterValue(p);
          // The step of 7 per frame shifts the bytes the parameters see: with 10 input bytes,
          // frame 2 and parameter 3 read byte 17 % 10 = 7. The size test avoids a modulo by zero.
          const uint8_t b = size > 0 ? data[(static_cast<size_t>(frame) * 7 + p) % size] : 0;
          if (v && v->GetType() == MCore::AttributeFloat::TYPE_ID_VALUE) {
            const float values[] = {0.0f, 1.0f, -1.0f, 5.0f, 1e30f, -1e30f, __builtin_nanf(""), __builtin_inff()};
            // A byte of 14 picks entry 6, the NaN.
            static_cast<MCore::AttributeFloat*>(v)->SetValue(values[b % 8]);
          } else if (v && v->GetType() == MCore::AttributeInt32::TYPE_ID_VALUE) {
            // The signed cast gives -128 to 127, so byte 254 becomes -2.
            static_cast<MCore::AttributeInt32*>(v)->SetValue(static_cast<int8_t>(b));
          } else if (v && v->GetType() == MCore::AttributeBool::TYPE_ID_VALUE) {
            static_cast<MCore::AttributeBool*>(v)->SetValue((b & 1) != 0);
          } else if (v && v->GetType() == MCore::AttributeVector3::TYPE_ID_VALUE) {
            const float values[] = {0.0f, 0.5f, -2.0f, 1e6f, -1e30f, __builtin_nanf(""), __builtin_inff(), 1.0f};
            // One byte picks all three components, and bit 5 counts in both y and z. Byte 233
            // picks entries 1, 5 and 7, which gives (0.5, NaN, 1).
            static_cast<MCore::AttributeVector3*>(v)->SetValue(
                MCore::Vector3(values[b % 8], values[(b >> 3) % 8], values[(b >> 5) % 8]));
          }
        }
        // Thirty steps make one second of playback, long enough for the blend times of 0.1 to 0.3
        // seconds to run out. The time step comes before the evaluation in each frame.
        instance->Update(1.0f / 30.0f);
        instance->Evaluate();
      }
      // The instance goes before the setup it was created from.
      delete instance;
    }
    delete setup;
  }
  // Runs whether or not the file loaded. It writes the bytes to the working directory, probes the
  // type by path and removes the file again.
  kitfuzz::CheckFileType(file, "blend_setup_fuzz.bin");
  return 0;
}
