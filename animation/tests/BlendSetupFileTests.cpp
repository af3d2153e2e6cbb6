// Blend setup files through the importer: nodes by index (an unknown type keeps its place),
// transitions and their conditions, connections by port id, parameters, groups and presets, in
// either byte order; damaged counts and unknown interface types end the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupConditions.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTree.h"
#include "animation/importer/BlendSetupWriter.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/mcore/Stream.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;

namespace {

// A blend setup file written field by field; attribute records come from objects the factory
// makes with default values (adjusted by the caller).
struct SetupFile {
  KitFileWriter w;
  explicit SetupFile(bool big) : w(big) {}

  static std::vector<uint8_t> Attributes(const BlendSetupObject* o, bool big) {
    MCore::MemoryStream s;
    EXPECT_TRUE(o->WriteAttributes(s, big));
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetFileSize());
  }
  static BlendSetupObject* Defaults(uint32_t type) {
    return GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeID(nullptr, type);
  }
  void Node(uint32_t version, uint32_t type, int32_t parent, const std::string& name, const BlendSetupObject* attrs,
            const std::vector<uint8_t>& custom = {}, uint8_t flags = 0) {
    const std::vector<uint8_t> a = attrs ? Attributes(attrs, w.IsBigEndian()) : std::vector<uint8_t>();
    w.BeginChunk(400, version);
    KitFileWriter::BlendObjectRecord r;
    r.typeId = type;
    r.parent = parent;
    r.customDataSize = static_cast<uint32_t>(custom.size());
    r.numAttributes = attrs ? attrs->GetNumAttributeValues() : 0;
    r.flags = flags;
    r.withColor = version == 2;
    r.color = 0x00FF8000u;
    w.BlendObject(r);
    w.String(name);
    w.Bytes(a.data(), static_cast<uint32_t>(a.size()));
    w.Bytes(custom.data(), static_cast<uint32_t>(custom.size()));
    w.EndChunk();
  }
  void Object(uint32_t type, const BlendSetupObject* attrs) {
    const std::vector<uint8_t> a = attrs ? Attributes(attrs, w.IsBigEndian()) : std::vector<uint8_t>();
    KitFileWriter::BlendObjectRecord r;
    r.typeId = type;
    r.numAttributes = attrs ? attrs->GetNumAttributeValues() : 0;
    w.BlendObject(r);
    w.Bytes(a.data(), static_cast<uint32_t>(a.size()));
  }
  std::vector<uint8_t> Int32(int32_t v) const {
    KitFileWriter x(w.IsBigEndian());
    x.I32(v);
    return x.Data();
  }
  BlendSetup* Load() { return GetImporter()->LoadBlendSetupFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size())); }
};

// Parameters come first: a Parameters node makes its ports from them as it loads.
void WriteParameters(SetupFile& f) {
  const bool big = f.w.IsBigEndian();
  f.w.BeginChunk(403, 1);
  f.w.U32(2);
  for (const char* name : {"Speed", "Lean"}) {
    f.w.U32(name[0] == 'L' ? 2 : 0);  // value names
    f.w.U32(0);                       // interface type 0: float
    f.w.String(name);
    f.w.String(name[0] == 'L' ? "" : "speed");
    f.w.String("desc");
    for (const float v : {-1.0f, 1.0f, 0.25f}) {
      MCore::MemoryStream s;
      MCore::AttributeFloat(v).Write(s, big);
      f.w.Bytes(s.GetData(), s.GetFileSize());
    }
    if (name[0] == 'L') {
      f.w.String("left");
      f.w.String("right");
    }
  }
  f.w.EndChunk();

}

// Root machine (entry "Ride"), an unregistered node, the "Ride" tree with its final node fed by a
// pass-through, a Parameters node (version 2 record); a wildcard transition into "Ride" on
// "Speed" > 0.01 and one into the unregistered node; parameters, groups and a preset.
void WriteRider(SetupFile& f) {
  f.w.BlendSetupHeader("Rider", 5, 2, 2, 2, "the rider");
  WriteParameters(f);
  f.Node(1, BlendSetupStateMachine::TYPE_ID, -1, "Root", nullptr, f.Int32(0));  // child 0: "Ride"
  BlendSetupObject* tree = SetupFile::Defaults(BlendTree::TYPE_ID);
  f.Node(1, 0xDEAD, 0, "Unknown", tree, {1, 2, 3, 4, 5});
  f.Node(1, BlendTree::TYPE_ID, 0, "Ride", tree);
  delete tree;
  f.Node(1, 1, 2, "Final", nullptr);
  f.Node(1, 0x38020071, 2, "Pass", nullptr);
  f.Node(2, 7, 2, "Parameters", nullptr);

  f.w.BeginChunk(401, 1);
  f.w.U32(2);
  f.w.U32(0);
  BlendSetupObject* t = SetupFile::Defaults(BlendSetupDefaultTransition::TYPE_ID);
  static_cast<MCore::AttributeFloat*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_BLENDTIME))->SetValue(0.4f);
  BlendSetupObject* c = SetupFile::Defaults(BlendSetupParameterCondition::TYPE_ID);
  static_cast<MCore::AttributeString*>(c->GetAttribute(BlendSetupParameterCondition::ATTRIB_PARAMETER))->SetValue("Speed");
  static_cast<MCore::AttributeFloat*>(c->GetAttribute(BlendSetupParameterCondition::ATTRIB_TESTVALUE))->SetValue(0.01f);
  for (const int32_t target : {2, 1}) {
    f.w.I32(-1);
    f.w.I32(target);
    for (int32_t v : {10, 20, 30, 40}) f.w.I32(v);
    f.w.U32(2);
    f.Object(BlendSetupDefaultTransition::TYPE_ID, t);
    f.Object(BlendSetupParameterCondition::TYPE_ID, c);
    f.Object(0xBEEF, c);  // an unregistered condition type
  }
  delete t;
  delete c;
  f.w.EndChunk();

  f.w.BeginChunk(402, 1);
  f.w.U32(2);
  f.w.U32(4);  // Pass (output id 0) into Final (input id 0)
  f.w.U32(3);
  f.w.U16(0);
  f.w.U16(0);
  f.w.U32(4);  // a port id the pass-through lacks
  f.w.U32(3);
  f.w.U16(9);
  f.w.U16(0);
  f.w.EndChunk();

  f.w.BeginChunk(404, 1);
  f.w.U32(1);
  for (float v : {0.5f, 0.25f, 1.0f, 1.0f}) f.w.F32(v);
  f.w.U8(1);
  f.w.Zeros(3);
  f.w.U32(3);
  f.w.String("Riding");
  f.w.U32(2);
  f.w.U32(0xFFFFFFFFu);
  f.w.U32(1);  // the unregistered node's entry
  f.w.EndChunk();

  f.w.BeginChunk(405, 1);
  f.w.U32(1);
  f.w.U32(2);
  f.w.U32(0);
  f.w.String("Bike");
  f.w.U32(1);
  f.w.U32(0xFFFFFFFFu);
  f.w.EndChunk();

  f.w.BeginChunk(406, 1);
  f.w.U32(0);
  f.w.U32(1);
  f.w.U32(1);
  f.w.U32(1);
  f.w.String("Pad");
  f.w.U8(3);
  f.w.U8(1);
  f.w.U8(1);
  f.w.String("Lean");
  f.w.U8(5);
  f.w.U8(2);
  f.w.String("jump");
  f.w.EndChunk();
}

// Any node of the setup, also one outside the tree.
BlendSetupNode* AnyNode(BlendSetup* s, const char* name) {
  for (uint32_t i = 0; i < s->GetNumNodeObjects(); ++i) {
    if (std::string(s->GetNode(i)->GetName()) == name) {
      return s->GetNode(i);
    }
  }
  return nullptr;
}

// What a loaded setup shows, in one text, for comparing both byte orders.
std::string Describe(BlendSetup* s) {
  std::string out = std::string(s->GetName()) + "|" + s->GetDescription() + "|";
  for (uint32_t i = 0; i < s->GetNumNodeObjects(); ++i) {
    BlendSetupNode* n = s->GetNode(i);
    out += std::string(n->GetName()) + ":" + std::to_string(n->GetType()) + "<" +
           (n->GetParentNode() ? n->GetParentNode()->GetName() : "-") + "#" + std::to_string(n->GetNumConnections()) + ";";
  }
  for (uint32_t i = 0; i < s->GetNumParameters(); ++i) {
    out += std::string(s->GetParameter(i)->GetName()) + "/" + s->GetParameter(i)->GetInternalName() + ";";
  }
  out += s->GetRootStateMachine() ? std::string(s->GetRootStateMachine()->GetName()) : "";
  return out;
}

}  // namespace

TEST(BlendSetupFiles, ARiderFileLoadsItsNodesTransitionsConnectionsAndGroups) {
  KitScope kit;
  SetupFile f(false);
  WriteRider(f);
  BlendSetup* setup = f.Load();
  ASSERT_NE(setup, nullptr);
  EXPECT_STREQ(setup->GetName(), "Rider");
  EXPECT_STREQ(setup->GetDescription(), "the rider");
  EXPECT_EQ(kit.Count("Cannot load and instantiate blend setup node with id '57005' as the id is unknown. Blend setup "
                      "node will be skipped."),
            1u);
  ASSERT_EQ(setup->GetNumNodeObjects(), 5u);
  auto* root = static_cast<BlendSetupStateMachine*>(setup->GetRootStateMachine());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetType(), BlendSetupStateMachine::TYPE_ID);
  // Index 2 of the file is "Ride": the unregistered node kept its place as entry 1.
  ASSERT_NE(root->GetEntryState(), nullptr);
  auto* ride = static_cast<BlendTree*>(setup->FindNodeByName("Ride"));
  ASSERT_NE(ride, nullptr);
  EXPECT_EQ(ride->GetParentNode(), root);
  EXPECT_EQ(ride->GetFinalNode(), setup->FindNodeByName("Final"));
  EXPECT_EQ(setup->FindNodeByName("Parameters")->GetNumOutputPorts(), 2u);  // one per parameter (version 2 node)

  // The wildcard into "Ride" with its condition; the one into the skipped node is gone, and so
  // is the condition of an unknown type.
  ASSERT_EQ(root->GetNumTransitions(), 1u);
  BlendSetupDefaultTransition* t = root->GetStateTransition(0);
  EXPECT_TRUE(t->GetIsWildcard());
  EXPECT_EQ(t->GetSourceState(), nullptr);
  EXPECT_EQ(t->GetTargetState(), ride);
  EXPECT_FLOAT_EQ(t->GetBlendTime(), 0.4f);
  EXPECT_EQ(t->GetLayout()[3], 40);
  ASSERT_EQ(t->GetNumConditions(), 1u);
  auto* speed = static_cast<BlendSetupParameterCondition*>(t->GetCondition(0));
  EXPECT_EQ(speed->GetParameterIndex(), 0);  // resolved after the load
  EXPECT_EQ(kit.Count("Cannot load and instantiate state transition. State transition from -1 to 1 will be skipped."), 1u);

  // Connections by port id.
  EXPECT_EQ(setup->FindNodeByName("Final")->GetNumConnections(), 1u);
  EXPECT_EQ(kit.Count("AnimKit::ChunkProcessorXBSNodeConnections() - Connection cannot be created because the source or "
                      "target port doesn't exist! (sourcePortID=9 targetPortID=0 sourceNode='Pass' targetNode=Final')"),
            1u);

  // Parameters: an empty internal name takes the display name; value names are kept.
  ASSERT_EQ(setup->GetNumParameters(), 2u);
  EXPECT_STREQ(setup->GetParameter(0)->GetInternalName(), "speed");
  EXPECT_STREQ(setup->GetParameter(1)->GetInternalName(), "Lean");
  EXPECT_EQ(setup->GetParameter(1)->GetNumComboValues(), 2u);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(setup->GetParameter(1)->GetDefaultValue())->GetValue(), 0.25f);

  // Groups: -1 and the empty entry store -1.
  ASSERT_EQ(setup->GetNumNodeGroups(), 1u);
  const BlendSetupNodeGroup* group = setup->GetNodeGroup(0);
  ASSERT_EQ(group->GetNumNodes(), 3u);
  EXPECT_EQ(group->GetNode(0), ride->GetNameId());
  EXPECT_EQ(group->GetNode(1), -1);
  EXPECT_EQ(group->GetNode(2), -1);
  ASSERT_EQ(setup->GetNumParameterGroups(), 1u);
  EXPECT_EQ(setup->GetParameterGroup(0)->GetParameter(1), 0xFFFFFFFFu);
  GameControllerSettings& pad = setup->GetGameControllerSettings();
  ASSERT_EQ(pad.GetNumPresets(), 1u);
  EXPECT_EQ(pad.GetActivePresetIndex(), 0);
  ASSERT_EQ(pad.GetPreset(0)->GetParameterInfos().GetLength(), 1u);
  EXPECT_EQ(pad.GetPreset(0)->GetParameterInfos()[0]->axis, 3);
  EXPECT_STREQ(pad.GetPreset(0)->GetButtonInfos()[0]->text.AsChar(), "jump");

  // The big-endian twin loads the same setup.
  SetupFile b(true);
  WriteRider(b);
  BlendSetup* twin = b.Load();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(Describe(twin), Describe(setup));
  EXPECT_EQ(static_cast<BlendSetupStateMachine*>(twin->GetRootStateMachine())->GetEntryState(), twin->FindNodeByName("Ride"));
  delete twin;
  delete setup;
}

TEST(BlendSetupFiles, DamagedFilesEndWhereTheDamageIs) {
  KitScope kit;
  {
    // An interface type without attribute type ends the file: the group after it is not read.
    SetupFile f(false);
    f.w.BlendSetupHeader("Bad", 1, 0, 0, 1);
    f.Node(1, BlendSetupStateMachine::TYPE_ID, -1, "Root", nullptr, f.Int32(-1));
    f.w.BeginChunk(403, 1);
    f.w.U32(1);
    f.w.U32(0);
    f.w.U32(20);
    f.w.String("Pose");
    f.w.String("");
    f.w.String("");
    f.w.EndChunk();
    f.w.BeginChunk(404, 1);
    f.w.U32(0);
    f.w.EndChunk();
    BlendSetup* setup = f.Load();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(kit.Count("AnimKit::ChunkProcessorXBSParameters::Process() - Failed to convert interface type 20 to an "
                        "attribute type."),
              1u);
    EXPECT_EQ(setup->GetNumParameters(), 1u);  // kept as far as it was read
    EXPECT_NE(setup->GetRootStateMachine(), nullptr);
    delete setup;
  }
  {
    // Counts beyond the bytes left end the file before anything is made for them.
    for (const uint32_t chunk : {401u, 402u, 403u, 404u, 405u, 406u}) {
      SetupFile f(false);
      f.w.BlendSetupHeader("Huge", 0xFFFFFFFFu, 0, 0, 0);
      f.Node(1, BlendSetupStateMachine::TYPE_ID, -1, "Root", nullptr, f.Int32(-1));
      f.w.BeginChunk(chunk, 1);
      if (chunk == 406) {
        f.w.U32(0);
      }
      f.w.U32(0x7FFFFFFFu);
      f.w.U32(0);
      f.w.EndChunk();
      kit.messages.clear();
      BlendSetup* setup = f.Load();
      ASSERT_NE(setup, nullptr) << chunk;
      EXPECT_EQ(kit.CountContaining("more than the"), 1u) << chunk;
      delete setup;
    }
  }
  {
    // A second root and a parent that names a later node both stay without parent.
    SetupFile f(false);
    f.w.BlendSetupHeader("Roots", 3, 0, 0, 0);
    f.Node(1, BlendSetupStateMachine::TYPE_ID, -1, "Root", nullptr, f.Int32(-1));
    f.Node(1, BlendSetupStateMachine::TYPE_ID, -1, "Second", nullptr, f.Int32(-1));
    f.Node(1, 1, 3, "Ahead", nullptr);  // names a later node
    BlendSetup* setup = f.Load();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(kit.Count("Blend setup already contains a root state machine. Skipping additional root state machines."), 2u);
    // Owned by nothing, they are not kept.
    EXPECT_EQ(AnyNode(setup, "Second"), nullptr);
    EXPECT_EQ(AnyNode(setup, "Ahead"), nullptr);
    EXPECT_EQ(setup->GetNumNodeObjects(), 1u);
    delete setup;
  }
  {
    SetupFile f(false);
    f.w.Bytes("XBSX", 4);
    f.w.Zeros(24);
    EXPECT_EQ(f.Load(), nullptr);
    EXPECT_EQ(kit.Count("The blend setup file is not a valid blend setup file."), 1u);
  }
}

TEST(BlendSetupFiles, EveryNodeTypeWritesAndLoadsBackWithItsAttributesInEitherByteOrder) {
  KitScope kit;
  struct Row {
    const char* type;
    const char* settings;
  };
  const Row rows[] = {
      {"BlendTreeFloatMath1Node", "-mathFunction 21"},
      {"BlendTreeFloatMath2Node", "-mathFunction 9 -staticValue -2.5"},
      {"BlendTreeVector3Math1Node", "-mathFunction 10"},
      {"BlendTreeVector3Math2Node", "-mathFunction 6 -staticValue 1,-2,3"},
      {"BlendTreePoseSwitchNode", nullptr},
      {"BlendTreeMaskNode", "-mask2 \"Head;1;Neck;0.5\" -events3 0"},
      {"BlendTreeBindPoseNode", nullptr},
      {"BlendTreeMotionFrameNode", "-timeValue 0.25"},
      {"BlendSetupReferenceNode", "-refNodeID Math1"},
      {"BlendTreeTwoLinkIKNode", "-endNode L_Hand -alignNode \"Head;1\" -rotationEnabled 1 -relativeBendDir 0"},
      {"BlendTreeLookAtNode", "-node Head -limitAngles 30,20,10 -speed 0.5 -enableConstraints 1"},
      {"BlendTreeFootPlantIKNode", "-leftFootNode L_Foot -rightFootNode R_Foot -pelvisNode Pelvis -displacePelvis 0"},
      {"BlendTreeTransformNode", "-node Head -maxTranslation 0,1,0 -minRotation 10,20,30"},
      {"BlendTreeAccumTransformNode", "-node Spine -rotateAxis 2 -rotateSpeed 50 -invertTranslate 1"},
  };
  BlendSetup setup("every");
  BlendSetupObjectFactory* factory = GetBlendSetupManager()->GetObjectFactory();
  auto* tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(&setup, "BlendTree"));
  setup.SetRootStateMachine(tree);
  std::vector<std::string> expected;
  for (const Row& r : rows) {
    auto* n = static_cast<BlendSetupNode*>(factory->CreateObjectByTypeString(&setup, r.type));
    ASSERT_NE(n, nullptr) << r.type;
    n->SetName(std::string(r.type).substr(9).c_str());
    if (r.settings) {
      n->InitAttributesFromCommandLine(r.settings);
    }
    tree->AddChildNode(n);
    expected.push_back(n->CreateParameterString().AsChar());
  }
  for (bool big : {false, true}) {
    KitFileWriter w(big);
    ASSERT_TRUE(WriteBlendSetupFile(setup, w, 2));
    BlendSetup* loaded = GetImporter()->LoadBlendSetupFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()));
    ASSERT_NE(loaded, nullptr);
    for (size_t i = 0; i < std::size(rows); ++i) {
      const BlendSetupNode* n = loaded->FindNodeByName(std::string(rows[i].type).substr(9).c_str());
      ASSERT_NE(n, nullptr) << rows[i].type;
      EXPECT_STREQ(n->GetTypeString(), rows[i].type);
      EXPECT_EQ(n->CreateParameterString().AsChar(), expected[i]) << rows[i].type;
    }
    delete loaded;
  }
}
