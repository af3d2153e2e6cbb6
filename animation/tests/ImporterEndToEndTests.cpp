// The sample rider skeleton written by the kit file tool, little- and big-endian, loaded by the
// importer; the ragdoll's bodies name its nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeGroup.h"
#include "animation/importer/ActorChunks.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/PMorphMotion.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

namespace {

// Gives a loaded actor back with delete. The tests declare their KitScope before these pointers,
// so the actors are destroyed while the kit still exists.
struct RiderActorDeleter {
  void operator()(AnimKit::Actor* a) const { delete a; }
};
using RiderActorPtr = std::unique_ptr<AnimKit::Actor, RiderActorDeleter>;

// A file of this process in the temporary folder: these tests may run side by side in other
// processes (test shards, other builds) that write files of the same names.
std::string TempPath(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "_" + name; }

// Runs the file tool through the shell and returns its output, stdout and stderr together. A
// silent success gives an empty string, which is what the callers compare with; a non-zero status
// puts "failed: " in front, so the tool's message shows up in the test report. Callers quote the
// paths in args themselves. Calls in one process share one output file, so they must not overlap.
std::string RunTool(const std::string& args) {
  const std::string out = TempPath("akitmake_out.txt");
  const std::string cmd = std::string("\"") + ZEPH_AKITMAKE + "\" " + args + " > \"" + out + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream s;
  // The whole output is in memory after this, so the file can be removed before the text is
  // returned.
  s << in.rdbuf();
  std::remove(out.c_str());
  return rc == 0 ? s.str() : "failed: " + s.str();
}

TEST(RiderActorFile, ToolWritesBothByteOrdersAndTheyLoadAlike) {
  AnimKitSamples::KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  const std::string source = std::string(ZEPH_DATA_DIR) + "/Data/Animation/Rider/Rider.akit";
  const std::string little = TempPath("Rider.xac");
  const std::string big = TempPath("RiderBig.xac");
  // Comparing with an empty string checks both the exit status and that the tool printed no
  // warning.
  ASSERT_EQ(RunTool("\"" + source + "\" \"" + little + "\""), "");
  ASSERT_EQ(RunTool("--big-endian \"" + source + "\" \"" + big + "\""), "");

  AnimKit::Importer* importer = AnimKit::GetImporter();
  EXPECT_EQ(importer->DetermineFileType(little.c_str()), AnimKit::Importer::FILETYPE_ACTOR);
  RiderActorPtr a(importer->LoadActorFromFile(little.c_str()));
  RiderActorPtr b(importer->LoadActorFromFile(big.c_str()));
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  ASSERT_EQ(a->GetNumNodes(), 16u);
  ASSERT_EQ(b->GetNumNodes(), 16u);
  EXPECT_STREQ(a->GetNode(0)->GetName(), "Base HumanPelvis");
  EXPECT_STREQ(a->GetNode(15)->GetName(), "AKIT_Trajectory");
  EXPECT_EQ(a->GetRootNodeIndex(0), 0u);
  // Both files come from one description and differ in byte order, so the values must match
  // exactly and no tolerance is used. A swap missed in a single field would show here as a wildly
  // different number.
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_STREQ(a->GetNode(i)->GetName(), b->GetNode(i)->GetName());
    EXPECT_EQ(a->GetNode(i)->GetParentIndex(), b->GetNode(i)->GetParentIndex());
    const AnimKit::Transform& x = a->GetBindPose()[i];
    const AnimKit::Transform& y = b->GetBindPose()[i];
    EXPECT_EQ(x.position.x, y.position.x);
    EXPECT_EQ(x.position.y, y.position.y);
    EXPECT_EQ(x.position.z, y.position.z);
    EXPECT_EQ(x.rotation.z, y.rotation.z);
    EXPECT_EQ(x.rotation.w, y.rotation.w);
  }
  EXPECT_FLOAT_EQ(a->GetBindPose()[0].position.y, 0.95f);
  // The content checks run on both actors, because comparing them with each other would not notice
  // a mistake common to both.
  for (AnimKit::Actor* actor : {a.get(), b.get()}) {
    ASSERT_EQ(actor->GetNumMaterials(0), 2u);
    const auto* m = static_cast<const AnimKit::StandardMaterial*>(actor->GetMaterial(0, 0));
    EXPECT_STREQ(m->GetName(), "RiderSuit");
    ASSERT_EQ(m->GetNumLayers(), 1u);
    EXPECT_STREQ(m->GetLayer(0).GetTextureName(), "Rider_Suit.dds");
    EXPECT_EQ(m->GetLayer(0).mapType, AnimKit::StandardMaterialLayer::LAYERTYPE_DIFFUSE);
    const AnimKit::Node* head = actor->FindNodeByName("Base HumanHead");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetNumNodeAttributes(), 1u);
    const auto* limit = static_cast<const AnimKit::NodeLimitAttribute*>(head->GetNodeAttribute(0));
    EXPECT_FLOAT_EQ(limit->rotationMax.x, 1.2f);  // the head turns about its x axis, up the neck
    ASSERT_EQ(actor->GetNumNodeGroups(), 1u);
    EXPECT_STREQ(actor->GetNodeGroup(0)->GetName(), "UpperBody");
    EXPECT_EQ(actor->GetNodeGroup(0)->GetNumNodes(), 8u);

    // The helmet's effect material with its bitmap.
    ASSERT_EQ(actor->GetMaterial(0, 1)->GetType(), 2u);
    // The type check just above is what makes this static_cast valid: type 2 is the effect
    // material, with a different layout from the standard material in slot 0.
    const auto* helmet = static_cast<const AnimKit::FXMaterial*>(actor->GetMaterial(0, 1));
    EXPECT_STREQ(helmet->GetName(), "RiderHelmet");
    EXPECT_STREQ(helmet->GetShaderTechnique(), "Gloss");
    ASSERT_EQ(helmet->GetStringParameters().GetLength(), 1u);
    EXPECT_STREQ(helmet->GetStringParameters()[0].GetName(), "DiffuseMap");
    EXPECT_STREQ(helmet->GetStringParameters()[0].value.AsChar(), "Rider_Helmet.dds");
    EXPECT_EQ(helmet->GetColorParameters()[0].value.r, 0.9f);

    // The low mesh on the pelvis: a box per bone, skinned, with generated tangents.
    const AnimKit::Node::LODSlot& slot = actor->GetNode(0)->GetLOD(0);
    const auto* mesh = slot.mesh.Get<AnimKit::Mesh>();
    ASSERT_NE(mesh, nullptr);
    // A box has 24 vertices, four for each of six faces, and 12 triangles. Fifteen boxes give 360
    // and 180, the figures the dump must print further down.
    EXPECT_EQ(mesh->GetNumVertices(), 15u * 24u);
    EXPECT_EQ(mesh->GetNumTriangles(), 15u * 12u);
    ASSERT_EQ(mesh->GetNumSubMeshes(), 15u);
    EXPECT_EQ(mesh->GetSubMesh(2)->GetMaterial(), 1u);  // the head's box wears the helmet
    // A submesh's bone list holds node numbers, so the head's box lists node 2.
    EXPECT_EQ(mesh->GetSubMesh(2)->GetBones()[0], 2u);
    EXPECT_EQ(mesh->CalcNumAttributeLayers(AnimKit::VertexAttributeLayerAbstractData::TYPE_TANGENTS), 1u);
    EXPECT_EQ(mesh->CalcNumUVLayers(), 1u);
    ASSERT_NE(mesh->GetSkinningLayer(), nullptr);
    // Vertices are stored box after box, so 2 * 24 = 48 is the first vertex of the third box, the
    // head's.
    EXPECT_EQ(mesh->GetSkinningLayer()->GetInfluence(2 * 24, 0).nodeNr, 2u);
    const auto* stack = slot.meshDeformerStack.Get<AnimKit::MeshDeformerStack>();
    ASSERT_NE(stack, nullptr);
    // The face's blink target deforms the rest mesh before the skinning carries it.
    ASSERT_EQ(stack->GetNumDeformers(), 2u);
    // Type 2 is the morph deformer and type 1 the skinning. The order matters because morph deltas
    // are given for the rest mesh; applied after skinning they would not turn with the bones.
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), 2u);
    EXPECT_EQ(stack->GetDeformer(1)->GetType(), 1u);
    // The head's box sits around the head's bind position (pelvis 0.95 + spine 0.18 + head 0.42).
    AnimKit::Node* head2 = actor->GetNode(2);
    // The box is worked out on demand and stored in the node, which is why this node pointer is
    // not const. The checks below are meaningful after this call.
    head2->CalcOBB(0, MCore::Matrix());
    ASSERT_TRUE(head2->GetOBB().IsValid());
    EXPECT_TRUE(head2->GetOBB().Contains(MCore::Vector3(0.0f, 1.55f, 0.02f), 1e-4f));
    // The sum of the extents does not depend on which axis carries which size, so the check holds
    // however the box is oriented.
    EXPECT_NEAR(head2->GetOBB().extents.x + head2->GetOBB().extents.y + head2->GetOBB().extents.z, 0.36f, 1e-4f);
  }
  const AnimKit::Mesh* littleMesh = a->GetNode(0)->GetLOD(0).mesh.Get<AnimKit::Mesh>();
  const AnimKit::Mesh* bigMesh = b->GetNode(0)->GetLOD(0).mesh.Get<AnimKit::Mesh>();
  const auto* lp = static_cast<const float*>(littleMesh->FindVertexData(0));
  const auto* bp = static_cast<const float*>(bigMesh->FindVertexData(0));
  // Positions are three floats per vertex, 1080 in all. std::equal takes the second range's length
  // on trust, so this relies on both meshes having the 360 vertices expected in the loop above.
  EXPECT_TRUE(std::equal(lp, lp + 3 * littleMesh->GetNumVertices(), bp));
  EXPECT_TRUE(std::equal(littleMesh->GetIndices(), littleMesh->GetIndices() + littleMesh->GetNumIndices(),
                         bigMesh->GetIndices()));

  const std::string dump = RunTool("--dump \"" + little + "\"");
  EXPECT_NE(dump.find("file type 1"), std::string::npos) << dump;
  // The dump prints a root's missing parent as -1.
  EXPECT_NE(dump.find("node 0 'Base HumanPelvis' parent -1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("material 0 'RiderSuit' StandardMaterial layer Diffuse 'Rider_Suit.dds'"), std::string::npos);
  EXPECT_NE(dump.find("bitmap 'DiffuseMap' 'Rider_Helmet.dds'"), std::string::npos) << dump;
  EXPECT_NE(dump.find("mesh of 'Base HumanPelvis' lod 0 vertices 360 triangles 180"), std::string::npos) << dump;
  // The newline is part of the match, so a count such as 10 or 12 would not pass.
  EXPECT_NE(dump.find("    deformers 1\n"), std::string::npos) << dump;
  EXPECT_NE(RunTool("--dump \"" + big + "\"").find("nodes 16"), std::string::npos);

  // Every body and joint end of the shipped ragdoll names a node of the skeleton.
  std::ifstream xml(std::string(ZEPH_DATA_DIR) + "/Data/Physics/RagdollConfig.xml");
  std::stringstream text;
  text << xml.rdbuf();
  const std::string config = text.str();
  // Matches BodyName, BodyNameA and BodyNameB, and captures the name between the quotes.
  const std::regex body("BodyName[AB]?=\"([^\"]+)\"");
  int names = 0;
  // A default-constructed iterator marks the end. The iterator refers to config and body without
  // copying them, so both must outlive the loop.
  for (auto it = std::sregex_iterator(config.begin(), config.end(), body); it != std::sregex_iterator(); ++it) {
    ++names;
    EXPECT_NE(a->FindNodeByName((*it)[1].str().c_str()), nullptr) << (*it)[1].str();
  }
  // Without this count an unreadable configuration would pass, since the loop would then find no
  // name to check.
  EXPECT_EQ(names, 31);
  std::remove(little.c_str());
  std::remove(big.c_str());
}

TEST(MorphKitFiles, TheToolWritesMorphTargetsAndMorphMotionsTheImporterReads) {
  AnimKitSamples::KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  const std::string face = TempPath("Face.akit");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // tool opens the file.
  std::ofstream(face) << "actor\n"
                         "node Head - pos 0 1 0\n"
                         "node Jaw Head pos 0 -0.1 0.05\n"
                         "material Skin\n"
                         "mesh Face Head skin 2\n"
                         "vertex Face pos 0 0 0 normal 0 0 1 uv 0 0\n"
                         "vertex Face pos 1 0 0 normal 0 0 1 uv 1 0\n"
                         "vertex Face pos 0 1 0 normal 0 0 1 uv 0 1\n"
                         "submesh Face Skin 3 bones Head Jaw indices 0 1 2\n"
                         "skin Face 0 Head 1\nskin Face 1 Head 1\nskin Face 2 Jaw 0.5 Head 0.5\n"
                         "morphtarget Smile range 0 1 phonemes 2\n"
                         "morphdeform Smile Head -0.5 0.5\n"
                         "morphvertex Smile 1 0 0.25 0\n"
                         "morphtransform Smile Jaw pos 0 -0.02 0\n"
                         "morphtarget Frown\n"
                         "morphdeform Frown Head -1 1\n"
                         "morphvertex Frown 2 0 -0.5 0 normal 0 1 0\n";
  AnimKit::Importer* importer = AnimKit::GetImporter();
  // Two runs cover both morph chunk versions and both byte orders. The expectations are the same
  // for each, so the choice of chunk must not show in the loaded actor.
  for (const char* options : {"--morph-chunk 9", "--morph-chunk 12 --big-endian"}) {
    const std::string xac = TempPath("Face.xac");
    ASSERT_EQ(RunTool(std::string(options) + " \"" + face + "\" \"" + xac + "\""), "") << options;
    RiderActorPtr a(importer->LoadActorFromFile(xac.c_str()));
    ASSERT_TRUE(a) << options;
    const AnimKit::MorphSetup* setup = a->GetMorphSetup(0);
    ASSERT_NE(setup, nullptr);
    // Targets keep the order of the description: Smile is 0 and Frown is 1.
    ASSERT_EQ(setup->GetNumMorphTargets(), 2u);
    const auto* smile = static_cast<const AnimKit::PMorphTargetStandard*>(setup->GetMorphTarget(0));
    EXPECT_STREQ(smile->GetName(), "Smile");
    EXPECT_EQ(smile->GetPhonemeSets(), 2u);
    ASSERT_EQ(smile->GetNumDeformDatas(), 1u);
    const AnimKit::DeformData* d = smile->GetDeformData(0);
    EXPECT_EQ(d->deltas[0].vertexNumber, 1u);
    // The delta is stored encoded within the -0.5 to 0.5 range given by morphdeform, so it is
    // decoded first and compared with a small tolerance.
    EXPECT_NEAR(d->DecodePosition(d->deltas[0]).y, 0.25f, 1e-4f);
    EXPECT_EQ(smile->GetNumTransformations(), 1u);
    const auto* frown = static_cast<const AnimKit::PMorphTargetStandard*>(setup->GetMorphTarget(1));
    // Normals are stored encoded too: a y component of 1 comes out as 254, not 255.
    EXPECT_EQ(frown->GetDeformData(0)->deltas[0].normal[1], 254u);
    const auto* stack = a->GetNode(0)->GetLOD(0).meshDeformerStack.Get<AnimKit::MeshDeformerStack>();
    ASSERT_NE(stack, nullptr);
    // Smile and Frown both deform the mesh on Head, yet they share one morph deformer, so the
    // stack holds two entries and not three.
    ASSERT_EQ(stack->GetNumDeformers(), 2u);
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), 2u);  // the morph first, then the skin
    EXPECT_EQ(stack->GetDeformer(1)->GetType(), 1u);
    // Vertex 2 is skinned half to Jaw and half to Head; the other two vertices follow Head alone.
    EXPECT_EQ(a->GetNode(0)->GetLOD(0).mesh.Get<AnimKit::Mesh>()->GetSkinningLayer()->GetNumInfluences(2), 2u);
    std::remove(xac.c_str());
  }

  const std::string talk = TempPath("Talk.xpm.akit");
  // Smile's keys start at 0.5 and Frown's single key is at 0, so the loaded times below show how
  // submotions with different starts and lengths are brought into line.
  std::ofstream(talk) << "morphmotion\n"
                         "motioninfo 30 akitmake Face.max \"Dec 20 2026\" Talk\n"
                         "morphsub Smile phonemes 2 range 0 1\n"
                         "weightkey Smile 0.5 0\nweightkey Smile 1.5 1\n"
                         "morphsub Frown range -1 1\n"
                         "weightkey Frown 0 0.5\n";
  // As with the actor, two runs cover both submotion chunk versions and both byte orders against
  // one set of expected keys.
  for (const char* options : {"--morph-submotion-chunk 100", "--morph-submotion-chunk 102 --big-endian"}) {
    const std::string xpm = TempPath("Talk.xpm");
    ASSERT_EQ(RunTool(std::string(options) + " \"" + talk + "\" \"" + xpm + "\""), "") << options;
    EXPECT_EQ(importer->DetermineFileType(xpm.c_str()), AnimKit::Importer::FILETYPE_PMORPHMOTION);
    AnimKit::ProgressiveMorphMotionSettings settings;
    settings.forceLoading = true;
    std::unique_ptr<AnimKit::PMorphMotion> m(importer->LoadProgressiveMorphMotionFromFile(xpm.c_str(), &settings));
    ASSERT_TRUE(m) << options;
    EXPECT_EQ(m->GetFPS(), 30.0f);
    ASSERT_EQ(m->GetNumSubMotions(), 2u);
    const AnimKit::PMorphSubMotion* s = m->GetSubMotion(0);
    ASSERT_EQ(s->GetNumKeys(), 2u);
    // Keys written at 0.5 and 1.5 load as 0 and 1: the submotion is moved so that its first key
    // lies at zero, keeping the spacing.
    EXPECT_EQ(s->GetKey(0).time, 0.0f);
    EXPECT_EQ(s->GetKey(1).time, 1.0f);
    // A loaded weight spans 0 to 65535, so a full Smile is at the top, give or take one step of
    // rounding.
    EXPECT_NEAR(s->GetKey(1).value, 65535, 1);
    const AnimKit::PMorphSubMotion* frown = m->GetSubMotion(1);
    ASSERT_EQ(frown->GetNumKeys(), 2u);  // extended to the smile's end
    EXPECT_EQ(frown->GetKey(1).time, 1.0f);
    // 0.5 over -1..1 in chunk 100 is three quarters; chunk 102 keeps weights over 0..1.
    EXPECT_NEAR(frown->GetKey(0).value, 32767, 2);
    EXPECT_EQ(m->GetMaxTime(), 1.0f);
    EXPECT_NE(RunTool("--dump \"" + xpm + "\"").find("submotion 0 'Smile' keys 2 phonemes 2"), std::string::npos);
    std::remove(xpm.c_str());
  }
  std::remove(face.c_str());
  std::remove(talk.c_str());
}

TEST(RiderActorFile, ToolRejectsBadDescriptionsNamingFileAndLine) {
  const std::string path = TempPath("bad.akit");
  // A faulty description and the message it must produce.
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages start at the bare file name, because the real path has a folder and a process number
  // in front. Line numbers count from 1 and include the opening actor or morphmotion line where
  // there is one. In the index case the submesh has 3 vertices, so 0 to 2 are valid and 3 is the
  // first value out of range.
  const Case cases[] = {
      {"actor\nnode A -\nnode B Missing\n", "bad.akit:3: parent 'Missing' is not an earlier node"},
      {"node A - pos 1 x 3\n", "bad.akit:1: 'x' is not a number"},
      {"node A -\nnode A -\n", "bad.akit:2: node 'A' is named twice"},
      {"layer M 2 t.dds\n", "bad.akit:1: material 'M' is not described before"},
      {"wobble\n", "bad.akit:1: unknown statement 'wobble'"},
      {"node A -\nmesh M A\nvertex M normal 0 0 1\n", "bad.akit:3: a vertex wants its pos"},
      {"node A -\nmesh M A\nvertex M pos 0 0 0\nvertex M pos 1 0 0 uv 0 0\n",
       "bad.akit:4: every vertex of mesh 'M' names the same layers"},
      {"node A -\nmaterial S\nmesh M A\nsubmesh M S 3 indices 0 1 3\n",
       "bad.akit:4: index 3 is not one of the submesh's vertices"},
      {"node A -\nmesh M A lod 1 version 1\n", "bad.akit:2: a version 1 mesh is always at LOD 0"},
      {"node A -\nmorphtarget T\nmorphvertex T 0 0 0 0\n", "bad.akit:3: morphvertex follows a morphdeform of its target"},
      {"morphmotion\nmorphsub S\nweightkey S 0 1.5\n", "bad.akit:3: a weight lies outside its morphsub's range"},
  };
  for (const Case& c : cases) {
    // Opening for output truncates, so nothing of the previous case remains, and the file is
    // closed before the tool runs.
    std::ofstream(path) << c.text;
    const std::string out = RunTool("\"" + path + "\" \"" + path + ".xac\"");
    // The prefix comes from RunTool and shows a non-zero exit status; a tool that printed the
    // message but reported success would fail here.
    EXPECT_NE(out.find("failed:"), std::string::npos) << c.text;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  std::remove(path.c_str());
}

}  // namespace

#endif
