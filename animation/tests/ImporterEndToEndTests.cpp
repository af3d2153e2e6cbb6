// The sample rider skeleton written by the kit file tool, little- and big-endian, loaded by the
// importer; the ragdoll's bodies name its nodes.
#include <gtest/gtest.h>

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
#include "animation/mesh/Material.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

namespace {

struct RiderActorDeleter {
  void operator()(AnimKit::Actor* a) const { delete a; }
};
using RiderActorPtr = std::unique_ptr<AnimKit::Actor, RiderActorDeleter>;

// A file of this process in the temporary folder: these tests may run side by side in other
// processes (test shards, other builds) that write files of the same names.
std::string TempPath(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "_" + name; }

std::string RunTool(const std::string& args) {
  const std::string out = TempPath("akitmake_out.txt");
  const std::string cmd = std::string("\"") + ZEPH_AKITMAKE + "\" " + args + " > \"" + out + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream s;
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
  for (AnimKit::Actor* actor : {a.get(), b.get()}) {
    ASSERT_EQ(actor->GetNumMaterials(0), 1u);
    const auto* m = static_cast<const AnimKit::StandardMaterial*>(actor->GetMaterial(0, 0));
    EXPECT_STREQ(m->GetName(), "RiderSuit");
    ASSERT_EQ(m->GetNumLayers(), 1u);
    EXPECT_STREQ(m->GetLayer(0).GetTextureName(), "Rider_Suit.dds");
    EXPECT_EQ(m->GetLayer(0).mapType, AnimKit::StandardMaterialLayer::LAYERTYPE_DIFFUSE);
    const AnimKit::Node* head = actor->FindNodeByName("Base HumanHead");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetNumNodeAttributes(), 1u);
    const auto* limit = static_cast<const AnimKit::NodeLimitAttribute*>(head->GetNodeAttribute(0));
    EXPECT_FLOAT_EQ(limit->rotationMax.y, 1.2f);
    ASSERT_EQ(actor->GetNumNodeGroups(), 1u);
    EXPECT_STREQ(actor->GetNodeGroup(0)->GetName(), "UpperBody");
    EXPECT_EQ(actor->GetNodeGroup(0)->GetNumNodes(), 8u);
  }

  const std::string dump = RunTool("--dump \"" + little + "\"");
  EXPECT_NE(dump.find("file type 1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("node 0 'Base HumanPelvis' parent -1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("material 0 'RiderSuit' StandardMaterial layer Diffuse 'Rider_Suit.dds'"), std::string::npos);
  EXPECT_NE(RunTool("--dump \"" + big + "\"").find("nodes 16"), std::string::npos);

  // Every body and joint end of the shipped ragdoll names a node of the skeleton.
  std::ifstream xml(std::string(ZEPH_DATA_DIR) + "/Data/Physics/RagdollConfig.xml");
  std::stringstream text;
  text << xml.rdbuf();
  const std::string config = text.str();
  const std::regex body("BodyName[AB]?=\"([^\"]+)\"");
  int names = 0;
  for (auto it = std::sregex_iterator(config.begin(), config.end(), body); it != std::sregex_iterator(); ++it) {
    ++names;
    EXPECT_NE(a->FindNodeByName((*it)[1].str().c_str()), nullptr) << (*it)[1].str();
  }
  EXPECT_EQ(names, 31);
  std::remove(little.c_str());
  std::remove(big.c_str());
}

TEST(RiderActorFile, ToolRejectsBadDescriptionsNamingFileAndLine) {
  const std::string path = TempPath("bad.akit");
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"actor\nnode A -\nnode B Missing\n", "bad.akit:3: parent 'Missing' is not an earlier node"},
      {"node A - pos 1 x 3\n", "bad.akit:1: 'x' is not a number"},
      {"node A -\nnode A -\n", "bad.akit:2: node 'A' is named twice"},
      {"layer M 2 t.dds\n", "bad.akit:1: material 'M' is not described before"},
      {"wobble\n", "bad.akit:1: unknown statement 'wobble'"},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    const std::string out = RunTool("\"" + path + "\" \"" + path + ".xac\"");
    EXPECT_NE(out.find("failed:"), std::string::npos) << c.text;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  std::remove(path.c_str());
}

}  // namespace

#endif
