// Motion sets: file names of entries, loading by extension through the kit's importer, ids
// found up the tree, failed loads, the set tree in the motion manager and the sample rider's set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>
#include <vector>

#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "kiv/files/FileSystem.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::Motion;
using AnimKit::MotionSet;
using AnimKit::MotionSetEntry;

// The process id in the name keeps test processes that run at the same time from writing over each
// other's files.
std::string SetTempPath(const std::string& name) { return ::testing::TempDir() + std::to_string(getpid()) + "_" + name; }

// Loaded motions report their names with backslashes, so paths from the temporary folder are
// converted before they are compared.
std::string SetBackslashed(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

class MotionSetTest : public ::testing::Test {
 protected:
  // The kit member is constructed before this body runs, so the kit is already up when the default
  // file system is mounted.
  MotionSetTest() { KIV::IFileSystem::MountDefaultFileSystem(); }
  MotionSetEntry* Add(MotionSet* set, const char* file, const char* id) {
    MotionSetEntry* e = new MotionSetEntry(file, id);
    set->AddMotionEntry(e);
    return e;
  }
  AnimKitSamples::KitScope kit;
};

TEST_F(MotionSetTest, EntryFileNamesAreAbsoluteBelowTheMediaRootOrBesideTheRootSetsFile) {
  MotionSet* root = new MotionSet("Rider", nullptr);
  root->SetFileName("E:\\Anims\\Rider.mos");
  MotionSet* child = new MotionSet("Arms", root);
  root->AddChildSet(child);
  // Without a media root the folder comes from the file name of the root set: E:\Anims\Rider.mos
  // gives E:\Anims\. The fallback is logged.
  EXPECT_EQ(root->ConstructMotionFilename(Add(child, "Walk.xsm", "walk")), "E:\\Anims\\Walk.xsm");
  EXPECT_EQ(kit.Count("Media root folder is not set. Trying to automatically locate and load file for motion entry 'Walk.xsm'."), 1u);
  // The child set has no file name of its own. It reaches the same folder by climbing to the root
  // of its tree.
  EXPECT_EQ(child->ConstructMotionFilename(Add(child, "Walk.xsm", "walk2")), "E:\\Anims\\Walk.xsm");
  // A drive letter or a leading slash makes a name absolute, and it is then returned exactly as
  // written, slashes and letter case included.
  EXPECT_EQ(child->ConstructMotionFilename(Add(child, "D:/Run.XSM", "run")), "D:/Run.XSM");
  EXPECT_EQ(child->ConstructMotionFilename(Add(child, "/abs/Jump.xsm", "jump")), "/abs/Jump.xsm");
  AnimKit::GetAnimKitManager()->SetMediaRootFolder("C:/Media");
  // Once a media root is set it wins over the folder of the root set. Its slash is turned into a
  // backslash and the missing separator is added.
  EXPECT_EQ(child->ConstructMotionFilename(Add(child, "Walk.xsm", "walk3")), "C:\\Media\\Walk.xsm");
}

TEST_F(MotionSetTest, MotionsLoadThroughTheImporterByTheirExtensionAndUnknownOnesFailWithTheMessage) {
  AnimKit::KitFileWriter w;
  w.MotionHeader(false);
  AnimKit::KitSubMotion hips;
  hips.name = "Hips";
  AnimKit::WriteSubMotionsChunk(w, 2, {hips});
  const std::string run = SetTempPath("Run.xsm");
  {
    std::ofstream out(run, std::ios::binary);
    out.write(reinterpret_cast<const char*>(w.Data().data()), static_cast<std::streamsize>(w.Data().size()));
  }
  AnimKit::KitFileWriter morph;
  morph.MorphMotionHeader();
  AnimKit::KitMorphSubMotion lids;
  lids.name = "Lids";
  // The last key lies at 0.5 s, which is the maximum time expected from the loaded motion further
  // down.
  lids.keys = {{0.0f, 0}, {0.5f, 65535}};
  AnimKit::WriteMorphSubMotionsChunk(morph, {lids});
  const std::string blink = SetTempPath("Blink.xpm");
  {
    std::ofstream out(blink, std::ios::binary);
    out.write(reinterpret_cast<const char*>(morph.Data().data()), static_cast<std::streamsize>(morph.Data().size()));
  }
  MotionSet* set = new MotionSet("Rider", nullptr);
  // The two files written above have absolute paths and so bypass this folder. The other entries
  // resolve below it, where nothing can be loaded.
  AnimKit::GetAnimKitManager()->SetMediaRootFolder("M:\\");
  Add(set, run.c_str(), "Run");
  Add(set, blink.c_str(), "Blink");
  Add(set, "Walk.fbx", "Walk");
  // The only dot is in the folder name. It must not be taken for the start of an extension, so
  // this entry fails like one of unknown type.
  Add(set, "anims.set\\walk", "Odd");
  Add(set, "Missing.xsm", "Missing");
  // Ids are compared without regard to case: the entry was added as Run.
  Motion* motion = set->FindMotionByID("run", true);
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->GetType(), 1u);
  EXPECT_STREQ(motion->GetName(), SetBackslashed(run).c_str());
  EXPECT_EQ(motion->GetFileName(), SetBackslashed(run));
  EXPECT_EQ(set->FindMotionByID("RUN", true), motion);  // loaded once
  Motion* blinking = set->FindMotionByID("Blink", true);
  ASSERT_NE(blinking, nullptr);
  EXPECT_EQ(blinking->GetType(), 2u);
  EXPECT_FLOAT_EQ(blinking->GetMaxTime(), 0.5f);
  EXPECT_EQ(set->FindMotionByID("Walk", true), nullptr);
  EXPECT_EQ(set->FindMotionByID("Odd", true), nullptr);
  EXPECT_EQ(kit.Count("MotionSet - Loading motion 'M:\\Walk.fbx' (id=Walk) failed as the file extension isn't known."), 1u);
  EXPECT_EQ(kit.Count("MotionSet - Loading motion 'M:\\anims.set\\walk' (id=Odd) failed as the file extension isn't known."), 1u);
  EXPECT_EQ(set->FindMotionByID("Missing", true), nullptr);
  EXPECT_EQ(set->FindMotionByID("Missing", true), nullptr);  // a failed load is not tried again
  // Two lookups of the missing motion log a single attempt, because the first one marks the entry
  // as failed.
  EXPECT_EQ(kit.Count("- Trying to load skeletal motion from file 'M:\\Missing.xsm'..."), 1u);
  EXPECT_EQ(set->FindMotionByID("nothing", true), nullptr);

  // Removing the motion leaves the entry without it, ready to load again.
  delete motion;
  MotionSetEntry* entry = set->FindMotionEntryByID("Run");
  EXPECT_EQ(entry->GetMotion(), nullptr);
  // The failure mark is clear as well, so the next lookup may load the file again, unlike the
  // entry for the missing motion.
  EXPECT_EQ(entry->GetLoadFailed(), 0u);
  EXPECT_NE(set->FindMotionByID("Run", true), nullptr);
  // With false as the second argument, a lookup only reports what is already there and does not
  // load.
  EXPECT_EQ(set->FindMotionByID("Missing", false), nullptr);
  // The files may go only now, since the lookup above has just read the first one a second time.
  std::remove(run.c_str());
  std::remove(blink.c_str());
}

TEST_F(MotionSetTest, IdsAreFoundAndCollectedUpTheTree) {
  MotionSet* root = new MotionSet("Root", nullptr);
  MotionSet* child = new MotionSet("Child", root);
  root->AddChildSet(child);
  Add(root, "Idle.xsm", "Idle");
  Add(root, "Walk.xsm", "Walk");
  // This id differs from the root's only in case. Lookups treat the two as the same id, while
  // collecting keeps both.
  Add(child, "Walk2.xsm", "walk");
  Add(child, "Nameless.xsm", "");
  EXPECT_EQ(child->FindMotionEntryByID("IDLE"), root->GetMotionEntry(0));
  EXPECT_EQ(child->FindMotionEntryByID("Walk"), child->GetMotionEntry(0));  // this set first
  MCore::Array<MCore::String> ids;
  // The list already holds Idle, so the root's entry of that name is not added again. The child
  // comes first with walk, then the root with Walk, and the entry with an empty id is left out,
  // which makes three.
  ids.Add(MCore::String("Idle"));
  child->CollectMotionIds(ids);
  ASSERT_EQ(ids.GetLength(), 3u);
  EXPECT_EQ(ids[1], "walk");
  EXPECT_EQ(ids[2], "Walk");
  EXPECT_EQ(root->FindRootSet(), root);
  EXPECT_EQ(child->FindRootSet(), root);
}

TEST_F(MotionSetTest, SetsRegisterAndADestroyedChildLeavesItsParent) {
  AnimKit::MotionManager* manager = AnimKit::GetMotionManager();
  MotionSet* root = new MotionSet("Rider", nullptr);
  root->SetFileName("Data\\Rider.mos");
  MotionSet* a = new MotionSet("A", root);
  MotionSet* b = new MotionSet("B", root);
  root->AddChildSet(a);
  root->AddChildSet(b);
  EXPECT_EQ(manager->GetNumMotionSets(), 3u);
  // Each set registers itself when constructed, children included, but only a set without a parent
  // counts as a root.
  EXPECT_EQ(manager->GetNumRootMotionSets(), 1u);
  EXPECT_EQ(manager->FindRootMotionSet(0), root);
  EXPECT_EQ(manager->FindRootMotionSet(1), nullptr);
  EXPECT_EQ(manager->FindMotionSetByName("rider"), root);
  EXPECT_EQ(manager->FindMotionSetByFileName("DATA\\rider.MOS"), root);
  delete a;
  ASSERT_EQ(root->GetNumChildSets(), 1u);
  EXPECT_EQ(root->GetChildSet(0), b);
  // With false the manager only takes the set off its list and out of its parent. The object stays
  // valid for the id lookup below, and the test has to delete it itself.
  EXPECT_TRUE(manager->RemoveMotionSet(b, false));  // unlisted but alive
  EXPECT_EQ(root->GetNumChildSets(), 0u);
  EXPECT_EQ(manager->FindMotionSetByID(b->GetID()), nullptr);
  delete b;
  root->AddChildSet(new MotionSet("C", root));
  EXPECT_TRUE(manager->RemoveMotionSetByName("RIDER", true));  // its child goes with it
  // The child C is destroyed along with its root, so no set is left registered.
  EXPECT_EQ(manager->GetNumMotionSets(), 0u);
}

TEST(SampleRiderMotionSet, ItsCallbackHandsOutTheRidersMotions) {
  AnimKitSamples::MotionScene scene;
  MotionSet* set = AnimKitSamples::BuildSampleRiderMotionSet(scene.motions);
  set->PreloadMotions();
  // Preloading has already filled the entries through the callback, so these lookups succeed
  // although they are not allowed to load.
  EXPECT_EQ(set->FindMotionByID("ride", false), scene.motions.ride);
  EXPECT_EQ(set->FindMotionByID("Lean", false), scene.motions.lean);
  EXPECT_EQ(set->FindMotionByID("Wave", true), scene.motions.wave);
  EXPECT_EQ(AnimKit::GetMotionManager()->FindMotionSetByName("SampleRider"), set);
}

}  // namespace
