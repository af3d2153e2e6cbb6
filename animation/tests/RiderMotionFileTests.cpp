// The sample rider's motions and motion set written by the kit file tool below a media root, loaded
// through the importer's motion-set loader and played on the sample rider skeleton.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/NodeMap.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Mesh.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/SkeletalMotion.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

namespace {

// The names serve both as file names and as the ids looked up in the motion set. "Fall" is handled
// separately because its own length is checked; with it the set has seven motions.
const char* const kRidingMotions[] = {"Stand", "RideCenter", "RideLeft", "RideRight", "Tuck", "Air"};

// Runs the tool through the shell with stdout and stderr sent to a file, then returns that text,
// prefixed with "failed: " on a non-zero exit code. A silent success therefore returns an empty
// string, which is what Make compares with. The scratch path must end in a slash, as the file name
// is simply appended.
std::string RunAkitmake(const std::string& args, const std::string& scratch) {
  const std::string out = scratch + "akitmake_out.txt";
  // The quotes keep a path with spaces in one piece; callers quote the paths inside args
  // themselves.
  const std::string cmd = std::string("\"") + ZEPH_AKITMAKE + "\" " + args + " > \"" + out + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(out.c_str());
  return rc == 0 ? s.str() : "failed: " + s.str();
}

// The sample files made into <temp>/<pid>_media/Data/Animation/Rider/, as the data build stages them.
class RiderMotionFiles : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running side by side out of each
  // other's files. A failed assertion in Make leaves Make alone, so the remaining files are still
  // tried, but gtest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    root = ::testing::TempDir() + std::to_string(getpid()) + "_media/";
    folder = root + "Data/Animation/Rider/";
    std::filesystem::create_directories(folder);
    const std::string source = std::string(ZEPH_DATA_DIR) + "/Data/Animation/Rider/";
    for (const char* m : kRidingMotions) Make(source + m + ".xsm.akit", folder + m + ".xsm");
    Make(source + "Fall.xsm.akit", folder + "Fall.xsm");
    Make(source + "Rider.mos.akit", folder + "Rider.mos");
    Make(source + "Rider.akit", folder + "Rider.xac");
  }
  // Also runs after a failed SetUp or test, so the staged files don't pile up in the temp folder.
  void TearDown() override { std::filesystem::remove_all(root); }
  void Make(const std::string& from, const std::string& to) {
    ASSERT_EQ(RunAkitmake("\"" + from + "\" \"" + to + "\"", root), "") << from;
  }
  // Both end in a slash, because the tests append file names directly.
  std::string root, folder;
};

TEST_F(RiderMotionFiles, TheSetLoadsItsMotionsOnDemandById) {
  // Declared in the test body, so the kit scope ends before TearDown deletes the files it loaded
  // from.
  AnimKitSamples::KitScope kit;
  // The media root is the rider's own folder here, because the set names its files without a path,
  // as in 'Fall.xsm'.
  AnimKit::GetAnimKitManager()->SetMediaRootFolder(folder.c_str());
  AnimKit::Importer* importer = AnimKit::GetImporter();
  EXPECT_EQ(importer->DetermineFileType((folder + "Stand.xsm").c_str()), AnimKit::Importer::FILETYPE_SKELETALMOTION);
  // The jumps' motion ships wavelet-compressed.
  EXPECT_EQ(importer->DetermineFileType((folder + "Air.xsm").c_str()), AnimKit::Importer::FILETYPE_WAVELETSKELETALMOTION);
  AnimKit::MotionSet* set = importer->LoadMotionSetFromFile((folder + "Rider.mos").c_str());
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName(), "RiderMotions");
  EXPECT_EQ(set->GetNumChildSets(), 0u);
  EXPECT_EQ(set->GetNumMotionEntries(), 7u);
  EXPECT_EQ(AnimKit::GetMotionManager()->GetNumMotions(), 0u);  // nothing loads before it is asked for

  for (const char* id : kRidingMotions) {
    // The true argument asks for the motion to be loaded if it isn't yet; the motion count, zero
    // before this loop, rises with these lookups.
    AnimKit::Motion* m = set->FindMotionByID(id, true);
    ASSERT_NE(m, nullptr) << id;
    // These are the motion's type numbers, not the file's: a plain skeletal motion is type 1 here
    // but file type 2 in the tool's dump, while the wavelet one is 3 in both.
    ASSERT_EQ(m->GetType(), std::string(id) == "Air" ? 3u : 1u) << id;
    EXPECT_FLOAT_EQ(m->GetFPS(), 30.0f) << id;
    const auto* s = static_cast<const AnimKit::SkeletalMotion*>(m);
    EXPECT_GE(s->GetNumSubMotions(), 2u) << id;
    EXPECT_GT(m->GetMaxTime(), 0.0f) << id;
    const AnimKit::MotionEventTrack* sync = m->GetEventTable().GetSyncTrack();
    ASSERT_NE(sync, nullptr) << id;
    // rfind with position 0 tests for a prefix: RideCenter, RideLeft and RideRight need two sync
    // events. Stand, Tuck and Air need none, yet their sync track must still exist.
    EXPECT_EQ(sync->GetNumEvents(), std::string(id).rfind("Ride", 0) == 0 ? 2u : 0u) << id;
  }
  // The fall is in the riders' set itself: a set's lookups never go down to child sets.
  AnimKit::Motion* fall = set->FindMotionByID("Fall", true);
  ASSERT_NE(fall, nullptr);
  EXPECT_FLOAT_EQ(fall->GetMaxTime(), 1.5f);
  // Six motions from the loop and the fall: a lookup adds its own motion and nothing more.
  EXPECT_EQ(AnimKit::GetMotionManager()->GetNumMotions(), 7u);

  // No loading is requested, as the loop above has already brought "Stand" in.
  AnimKit::Motion* stand = set->FindMotionByID("Stand", false);
  const AnimKit::MotionEventTrack* events = stand->GetEventTable().FindTrackByName("Events");
  ASSERT_NE(events, nullptr);
  ASSERT_EQ(events->GetNumEvents(), 1u);
  EXPECT_STREQ(events->GetEvent(0).GetEventTypeString(), "FootDown");
  // The event stores an index, and the text itself is kept by the track, so the lookup has to go
  // through the same track.
  EXPECT_STREQ(events->GetParameter(events->GetEvent(0).GetParameterIndex()), "Rider/Animation/FootDown");

  // Played on the rider's skeleton, "Stand" shifts the pelvis 2 cm sideways at 1 s.
  AnimKit::Actor* rider = importer->LoadActorFromFile((folder + "Rider.xac").c_str());
  ASSERT_NE(rider, nullptr);
  AnimKit::GetActorManager()->RegisterActor(rider, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  AnimKit::PlayBackInfo info;
  AnimKit::MotionInstance* playing = instance->GetMotionSystem()->PlayMotion(stand, &info);
  ASSERT_NE(playing, nullptr);
  AnimKit::Transform t;
  const int32_t pelvis = rider->FindNodeIndexByName("Base HumanPelvis");
  // Checked while still signed; a negative index cast to uint32_t would become a huge node number.
  ASSERT_GE(pelvis, 0);
  // The time is passed in explicitly, so the pose at 1 s can be read without advancing the playing
  // instance.
  stand->CalcNodeTransform(playing, t, rider, static_cast<uint32_t>(pelvis), 1.0f, false);
  EXPECT_NEAR(t.position.x, 0.02f, 1e-5f);
  EXPECT_NEAR(t.position.y, 0.95f, 1e-5f);
  // By 2 s the sideways shift has gone back to zero, so the first sample was not just a constant
  // offset.
  stand->CalcNodeTransform(playing, t, rider, static_cast<uint32_t>(pelvis), 2.0f, false);
  EXPECT_NEAR(t.position.x, 0.0f, 1e-5f);

  // The rider's skinned low mesh follows its bones: after 1 s the pelvis, 2 cm sideways, carries its
  // box along, as the renderer places the mesh by its node.
  const AnimKit::Mesh* mesh = rider->GetNode(static_cast<uint32_t>(pelvis))->GetLOD(0).mesh.Get<AnimKit::Mesh>();
  ASSERT_NE(mesh, nullptr);
  const auto* now = static_cast<const MCore::Vector3*>(mesh->FindVertexData(0));
  const auto* rest = static_cast<const MCore::Vector3*>(mesh->FindOriginalVertexData(0));
  // The two pointers must differ: if skinning wrote over the rest positions, the comparison below
  // would measure the result against itself.
  ASSERT_TRUE(now && rest && now != rest);
  // The bones have to move before the deformers run, since skinning reads their matrices. One step
  // of 1 s brings "Stand" to the time sampled above, and the vertices behind the pointer taken
  // earlier are rewritten in place.
  instance->UpdateTransformations(1.0f, true);
  instance->UpdateMeshDeformers(1.0f);
  const MCore::Matrix& placed = instance->GetGlobalMatrix(static_cast<uint32_t>(pelvis));
  EXPECT_NEAR(placed.GetTranslation().x, 0.02f, 1e-5f);
  // The rest vertices in the pelvis's own frame: its bind pose (its x axis runs up the body) undone.
  const MCore::Matrix unbind = rider->GetBindPose()[static_cast<uint32_t>(pelvis)].ToMatrix().Inversed();
  for (uint32_t v = 0; v < 24; ++v) {
    const MCore::Vector3 seen = placed.TransformPoint(now[v]);
    // The expected position: a rest vertex is taken into the pelvis's frame by the inverse bind
    // pose, then placed by the pelvis's present matrix.
    const MCore::Vector3 carried = placed.TransformPoint(unbind.TransformPoint(rest[v]));
    EXPECT_NEAR((seen - carried).Length(), 0.0f, 1e-5f) << v;
    // A second check that doesn't use the inverse bind matrix: a rigid move keeps a vertex's
    // distance from the pelvis, which rests at (0, 0.95, 0).
    EXPECT_NEAR((seen - placed.GetTranslation()).Length(), (rest[v] - MCore::Vector3(0.0f, 0.95f, 0.0f)).Length(), 1e-5f);
  }
}

TEST_F(RiderMotionFiles, TheToolPrintsEachFile) {
  for (const char* m : kRidingMotions) {
    const std::string out = RunAkitmake("--dump \"" + folder + m + ".xsm\"", root);
    const bool wavelet = std::string(m) == "Air";
    // The newline belongs to the match, so that "file type 2" can't also match a longer number
    // such as 20.
    EXPECT_NE(out.find(wavelet ? "file type 3\n" : "file type 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find(wavelet ? "\nmotion WaveletSkeletalMotion fps 30 " : "\nmotion SkeletalMotion fps 30 "), std::string::npos)
        << out;
    EXPECT_NE(out.find("submotion 0 'Base HumanPelvis'"), std::string::npos) << m;
  }
  const std::string fall = RunAkitmake("--dump \"" + folder + "Fall.xsm\"", root);
  EXPECT_NE(fall.find("length 1.5"), std::string::npos) << fall;
  const std::string set = RunAkitmake("--dump \"" + folder + "Rider.mos\"", root);
  EXPECT_NE(set.find("motion set 'RiderMotions' entries 7 children 0"), std::string::npos) << set;
  EXPECT_NE(set.find("entry 'Fall' file 'Fall.xsm'"), std::string::npos) << set;
  const std::string stand = RunAkitmake("--dump \"" + folder + "Stand.xsm\"", root);
  EXPECT_NE(stand.find("event 1 1 'FootDown' 'Rider/Animation/FootDown'"), std::string::npos) << stand;
}

TEST_F(RiderMotionFiles, WaveletMotionsAndNodeMapsComeOutOfTheToolInBothByteOrders) {
  const std::string source = std::string(ZEPH_DATA_DIR) + "/Data/Animation/Rider/RideLeft.xsm.akit";
  std::ifstream in(source);
  std::stringstream text;
  text << in.rdbuf();
  std::string description = text.str();
  // 14 is the length of "skeletalmotion", so just the keyword is swapped and the keys of RideLeft
  // stay as they are. If the keyword isn't found, or the source couldn't be read, replace throws
  // std::out_of_range and the test fails here.
  description.replace(description.find("skeletalmotion"), 14, "waveletmotion\nwavelet 2 8 15");
  const std::string wavelet = root + "RideLeftWavelet.xsm.akit";
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // tool reads it.
  std::ofstream(wavelet) << description;
  // The $(MEDIAROOT) prefix is written as plain text and comes back unchanged in the dump; it is
  // resolved when the map is loaded.
  std::ofstream(root + "Map.nmp.akit") << "nodemap\nsource \"$(MEDIAROOT)Data\\Animation\\Rider\\Rider.xac\"\n"
                                          "map \"Base HumanLHand\" \"Base HumanRHand\"\n";
  // Both rounds write the same output names and expect the same dumps, so byte order must not show
  // in what is read back. The big-endian round comes last, which makes the map loaded after the
  // loop the big-endian one.
  for (const char* order : {"", "--big-endian "}) {
    ASSERT_EQ(RunAkitmake(std::string(order) + "\"" + wavelet + "\" \"" + root + "w.xsm\"", root), "");
    const std::string w = RunAkitmake("--dump \"" + root + "w.xsm\"", root);
    EXPECT_NE(w.find("file type 3\n"), std::string::npos) << w;
    EXPECT_NE(w.find("\nmotion WaveletSkeletalMotion fps 30 length 1 submotions 2 tracks 1\n"), std::string::npos) << w;
    EXPECT_NE(w.find("wavelet type 2 chunks 2 samples per chunk 8"), std::string::npos) << w;
    ASSERT_EQ(RunAkitmake(std::string(order) + "\"" + root + "Map.nmp.akit\" \"" + root + "m.nmp\"", root), "");
    const std::string m = RunAkitmake("--dump \"" + root + "m.nmp\"", root);
    EXPECT_NE(m.find("node map source '$(MEDIAROOT)Data\\Animation\\Rider\\Rider.xac' entries 1\n"
                     "  'Base HumanLHand' -> 'Base HumanRHand'"),
              std::string::npos)
        << m;
  }

  // The map's source actor loads below the media root.
  AnimKitSamples::KitScope kit;
  // Here the media root is the folder above Data, unlike in the loading test, because the map's
  // path itself starts with Data.
  AnimKit::GetAnimKitManager()->SetMediaRootFolder(root.c_str());
  // The test owns the map. Being declared after the kit scope, it is destroyed first, while the
  // kit is still up.
  std::unique_ptr<AnimKit::NodeMap> map(AnimKit::GetImporter()->LoadNodeMapFromFile((root + "m.nmp").c_str()));
  ASSERT_TRUE(map);
  ASSERT_NE(map->GetSourceActor(), nullptr);
  // The node count shows that the source actor was really loaded, not just its name kept.
  EXPECT_EQ(map->GetSourceActor()->GetNumNodes(), 16u);
}

}  // namespace

#endif
