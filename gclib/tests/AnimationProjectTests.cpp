// Animation projects: the start script's commands, project files and the animation resource.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionSet.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/Hash.h"
#include "kiv/tests/TempFolderTest.h"
#include "gclib/tests/support/RiderKitFiles.h"

using GCLib::AKITProject;
using GCLib::AKITProjectCommand;

namespace {

TEST(AnimationProjectScript, EachLineBecomesTheCommandOfItsPrefix) {
  // These two lengths sit on either side of the limit: a path of 259 characters is kept and one of
  // 260 is dropped with its whole line.
  const std::string longPath(260, 'a');
  const std::string longestPath(259, 'b');
  struct Case {
    std::string line;
    // When false, the line has to yield no command at all, not an empty or partly filled one.
    bool kept;
    uint32_t kind;
    // The expected path after parsing. Slashes have become backslashes, but the case of the
    // letters is untouched, as in Stand.XSM. It is empty for commands that name no file.
    std::string path;
  };
  const Case cases[] = {
      {"ImportActor -filename \"Data/Animation/Rider.xac\"", true, AKITProjectCommand::kImportActor,
       "Data\\Animation\\Rider.xac"},
      {"ImportMotion -filename \"a\\Stand.XSM\"", true, AKITProjectCommand::kImportMotion, "a\\Stand.XSM"},
      {"LoadBlendSetup -filename \"Rider.xbs\"", true, AKITProjectCommand::kLoadBlendSetup, "Rider.xbs"},
      {"LoadMotionSet -filename \"Rider.mos\"", true, AKITProjectCommand::kLoadMotionSet, "Rider.mos"},
      {"LoadMotionSet -filename \"" + longestPath + "\"", true, AKITProjectCommand::kLoadMotionSet, longestPath},
      {"LoadMotionSet -filename \"" + longPath + "\"", false, 0, ""},  // too long: dropped
      {"ImportActor -filename \"\"", false, 0, ""},
      {"ImportActor -filename \"unclosed", false, 0, ""},
      {"importactor -filename \"x.xac\"", false, 0, ""},  // prefixes compare with case
      {"PlayMotion -filename \"x.xsm\"", false, 0, ""},
      {"CreateActorInstance -actorID Rider -xPos 1 -yPos 2 -zPos 3 -xScale 1 -yScale 1 -zScale 1 -rot 0,0,0,1", true,
       AKITProjectCommand::kCreateActorInstance, ""},
      {"CreateActorInstance -actorID Rider -xPos 1 -yPos 2", false, 0, ""},
      {"AddAttachment -attachmentIndex 1 -attachToIndex 0 -attachToNode \"Bip01 Head\"", true,
       AKITProjectCommand::kAddAttachment, ""},
  };
  for (const Case& c : cases) {
    const auto commands = AKITProject::ParseScript(c.line);
    ASSERT_EQ(commands.size(), c.kept ? 1u : 0u) << c.line;
    // A dropped line leaves the list empty, so there is no first command to look at.
    if (!c.kept) continue;
    EXPECT_EQ(commands[0].kind, c.kind) << c.line;
    EXPECT_EQ(commands[0].filePath, c.path) << c.line;
    if (!c.path.empty()) {
      // The hash is taken from the converted path, with backslashes. Hashing the text as written
      // in the script would give another value for the first row.
      EXPECT_EQ(commands[0].pathHash, KIV::Hash64(c.path.c_str()));
    }
  }
  // The rows are picked by position: 10 is the complete CreateActorInstance line and 12 the
  // AddAttachment line. A row inserted above them shifts both numbers.
  const auto instance = AKITProject::ParseScript(cases[10].line);
  EXPECT_EQ(instance[0].actorId, "Rider");
  // The position is stored in the order x, y, z, so -zPos 3 ends up at index 2.
  EXPECT_FLOAT_EQ(instance[0].position[2], 3.0f);
  const auto attachment = AKITProject::ParseScript(cases[12].line);
  EXPECT_EQ(attachment[0].attachmentIndex, 1);
  // The node name contains a space, so the quotes have to hold it together as one value.
  EXPECT_EQ(attachment[0].nodeName, "Bip01 Head");
  // Three lines give two commands: an unknown line is skipped and does not end the parsing.
  EXPECT_EQ(AKITProject::ParseScript("ImportActor -filename \"a.xac\"\nnoise\nLoadMotionSet -filename \"b.mos\"").size(),
            2u);
}

TEST(AnimationEntry, FindsProjectsByIdentifier) {
  AKITEntry entry;
  // The higher identifier is added first, so finding both shows that the lookup does not depend on
  // the order of adding.
  entry.AddProject(0x0000000200000001ull, new AKITProject);
  entry.AddProject(0x0000000100000002ull, new AKITProject);
  AKITProject* replaced = new AKITProject;
  // Adding under an identifier already in use replaces the project. The count therefore stays at 2
  // after three calls.
  entry.AddProject(0x0000000100000002ull, replaced);
  EXPECT_EQ(entry.GetProjectCount(), 2);
  EXPECT_EQ(entry.FindProject(0x0000000100000002ull), replaced);
  EXPECT_NE(entry.FindProject(0x0000000200000001ull), nullptr);
  // This identifier shares its upper half with one entry and its lower half with the other. It is
  // found only if the halves are compared separately, so null shows that all 64 bits count
  // together.
  EXPECT_EQ(entry.FindProject(0x0000000100000001ull), nullptr);
}

// Project files in a temporary game folder.
class AnimationProjects : public kivtest::TempFolderTest {
 protected:
  // The file system has to exist before a project is read. Entering the temporary folder makes
  // relative paths such as p.akp land there, and the kit is started last, which does nothing if an
  // earlier test already started it.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    EnterTempFolder("/tmp/zeph_akp_XXXXXX");
    ASSERT_TRUE(GCLib::InitAnimationKit(1024 * 1024));
  }
  void TearDown() override { LeaveTempFolder(); }

  // The script goes into the file exactly as given. The caller supplies the quotes around it and
  // the escapes inside it, which is what lets the tests below write scripts without them.
  static void WriteProject(const std::string& path, const std::string& script) {
    Write(path, "[General]\nstartScript = " + script + "\n");
  }
};

TEST_F(AnimationProjects, ScriptsNotWrappedInQuotesOrMissingMakeTheProjectInvalid) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"\"", "two quotes and nothing between"},
      {"\"", "one quote"},
      {"ImportActor -filename \\\"a.xac\\\"", "no quotes around"},
  };
  // Each round overwrites the same file and reads it with a new project, so nothing carries over
  // from the case before.
  for (const auto& c : cases) {
    WriteProject("p.akp", c.first);
    AKITProject project;
    EXPECT_FALSE(project.ReadProjectFile("p.akp", nullptr)) << c.second;
  }
  Write("q.akp", "[General]\nother = 1\n");
  AKITProject project;
  EXPECT_FALSE(project.ReadProjectFile("q.akp", nullptr)) << "no startScript";
  EXPECT_FALSE(project.ReadProjectFile("missing.akp", nullptr));
  // A null path is refused with false, just like a path to a file that does not exist.
  EXPECT_FALSE(project.ReadProjectFile(nullptr, nullptr));
}

TEST_F(AnimationProjects, TheMediaRootIsTheProjectFolderAndPathsGetBackslashes) {
  // The text is escaped twice. The C++ literal leaves a backslash before each inner quote and the
  // two characters \n in the file, and the project reader turns those into plain quotes and line
  // breaks. That is how one value holds two commands.
  WriteProject("Data/Anim/p.akp",
               "\"ImportActor -filename \\\"$(MEDIAROOT)Sub/Actor.xac\\\"\\nLoadMotionSet -filename "
               "\\\"$(MEDIAROOT)Set.mos\\\"\\n\"");
  AKITProject project;
  ASSERT_TRUE(project.ReadProjectFile("Data\\Anim\\p.akp", nullptr));
  EXPECT_EQ(project.GetMediaRoot(), "Data\\Anim\\");
  ASSERT_EQ(project.GetCommands().size(), 2u);
  EXPECT_EQ(project.GetCommands()[0].filePath, "Data\\Anim\\Sub\\Actor.xac");
  EXPECT_EQ(project.GetCommands()[1].filePath, "Data\\Anim\\Set.mos");
  AKITProject rooted;
  ASSERT_TRUE(rooted.ReadProjectFile("Data\\Anim\\p.akp", "E:/Media/"));
  EXPECT_EQ(rooted.GetCommands()[0].filePath, "E:\\Media\\Sub\\Actor.xac");
  // Files that cannot be read load nothing, and the project still loads.
  EXPECT_TRUE(project.Load(nullptr));
  EXPECT_TRUE(project.GetActors().empty());
  EXPECT_TRUE(project.GetMotionSets().empty());
}

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)


// The sample rider's files as the data build stages them, under Data/Animation/Rider/.
class RiderProject : public AnimationProjects {
 protected:
  // The base class goes first, because the files are staged into the temporary folder it enters.
  // If staging fails, the tool's log is printed with the failure.
  void SetUp() override {
    AnimationProjects::SetUp();
    ASSERT_TRUE(gclibtest::StageRiderKitFiles()) << ReadHost("akitmake.txt");
  }

  // Counts the entries whose motion is actually loaded, in this set and, by recursion, in its
  // child sets. An entry without motion adds 0, so the result can be lower than the number of
  // entries listed.
  static int CountMotions(const AnimKit::MotionSet* set) {
    int count = 0;
    for (uint32_t i = 0; i < set->GetNumMotionEntries(); ++i) count += set->GetMotionEntry(i)->GetMotion() != nullptr;
    for (uint32_t i = 0; i < set->GetNumChildSets(); ++i) count += CountMotions(set->GetChildSet(i));
    return count;
  }
};

TEST_F(RiderProject, TheAnimationResourceLoadsTheRiderWithItsMotionsAndBlendSetup) {
  AnimKit::ActorManager* actors = AnimKit::GetActorManager();
  // The managers are shared by the whole process and may hold items from other tests, so the
  // checks compare with these starting counts and not with fixed numbers.
  const uint32_t groupsBefore = actors->GetNumActorGroups();
  const uint32_t setupsBefore = AnimKit::GetBlendSetupManager()->GetNumBlendSetups();
  ResourceManagement::ResourceImpl<AKITEntry> resource(CObjectId("AnimKitResource"), nullptr, nullptr);
  ResourceManagement::ResourceFiles files;
  ResourceManagement::FileDescriptor file;
  file.path = "Data\\Animation\\Rider\\Rider.akp";
  file.label = CObjectId("Rider");
  ResourceManagement::ResourceAttribute master;
  // This attribute names the one actor file to load from the project, without its folder.
  master.name = CObjectId("MasterActors");
  master.value = "Rider.xac";
  file.attributes.PushBack(master);
  files.Add(file);
  ResourceManagement::FileDescriptor missing;
  missing.path = "Data\\Animation\\Nobody\\Nobody.akp";
  missing.label = CObjectId("Nobody");
  files.Add(missing);
  ResourceManagement::ResourceParam param;
  // Attributes are passed as text; 4194304 bytes are 4 MiB.
  param.SetAttribute(CObjectId("MemoryPoolSize"), "4194304");
  ASSERT_TRUE(GCLib::CreateAnimKitResource(nullptr, &resource, files, param));
  AKITEntry* entry = resource.GetObject();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetProjectCount(), 1) << "the missing project is skipped";
  // The entry files each project under the 64-bit value of its label, so the lookup builds the
  // same identifier from the same text.
  AKITProject* project = entry->FindProject(CObjectId("Rider").ToUInt64());
  ASSERT_NE(project, nullptr);
  ASSERT_EQ(project->GetActors().size(), 1u);
  EXPECT_STREQ(project->GetActors()[0]->GetFileName(), "Data\\Animation\\Rider\\Rider.xac");
  EXPECT_EQ(actors->GetNumActorGroups(), groupsBefore + 1);
  EXPECT_GE(actors->FindActorGroupIndex(project->GetActors()[0]), 0);
  ASSERT_EQ(project->GetMotionSets().size(), 1u);
  // The 7 includes the motions of child sets, since the count descends into them.
  EXPECT_EQ(CountMotions(project->GetMotionSets()[0]), 7);
  EXPECT_EQ(project->GetBlendSetups().size(), 1u);
  EXPECT_EQ(AnimKit::GetBlendSetupManager()->GetNumBlendSetups(), setupsBefore + 1);
  EXPECT_STREQ(AnimKit::GetAnimKitManager()->GetMediaRootFolder(), "") << "the media root is the project's only while it loads";
  // Releasing the resource ends the entry and its project, which have to take their actor group
  // and blend setup out of the managers again. The entry and project pointers must not be used
  // after this.
  resource.ReleaseObject();
  EXPECT_EQ(actors->GetNumActorGroups(), groupsBefore);
  EXPECT_EQ(AnimKit::GetBlendSetupManager()->GetNumBlendSetups(), setupsBefore);
}

TEST_F(RiderProject, MasterActorsLoadsOnlyTheNamedActorAndRepeatedFilesLoadOnce) {
  const std::string folder = "Data/Animation/Rider/";
  // The copy gives the folder a second actor under another name, so the filter below has something
  // to leave out.
  std::filesystem::copy_file(folder + "Rider.xac", folder + "Other.xac");
  WriteProject(folder + "Two.akp",
               "\"ImportActor -filename \\\"$(MEDIAROOT)Rider.xac\\\"\\nImportActor -filename \\\"$(MEDIAROOT)Other.xac\\\"\\n"
               "ImportActor -filename \\\"$(MEDIAROOT)Rider.xac\\\"\\nImportMotion -filename \\\"$(MEDIAROOT)Stand.xsm\\\"\\n"
               "LoadMotionSet -filename \\\"$(MEDIAROOT)Rider.mos\\\"\\nLoadMotionSet -filename \\\"$(MEDIAROOT)Rider.mos\\\"\"");
  {
    AKITProject project;
    ASSERT_TRUE(project.ReadProjectFile("Data\\Animation\\Rider\\Two.akp", nullptr));
    // The filter matches the file name without its folder and ignores case: rider.XAC selects
    // Data\Animation\Rider\Rider.xac and leaves out Other.xac.
    ASSERT_TRUE(project.Load("rider.XAC"));
    ASSERT_EQ(project.GetActors().size(), 1u);
    EXPECT_STREQ(project.GetActors()[0]->GetFileName(), "Data\\Animation\\Rider\\Rider.xac");
    ASSERT_EQ(project.GetMotionSets().size(), 1u) << "the set listed twice loads once";
    // Only Stand was in memory while the project loaded; the other entries, also those of the child
    // set, are marked failed (none is read from its file).
    EXPECT_EQ(CountMotions(project.GetMotionSets()[0]), 1);
  }
  // The first project ended with its block, so this one loads the same script without the earlier
  // objects around.
  AKITProject all;
  ASSERT_TRUE(all.ReadProjectFile("Data\\Animation\\Rider\\Two.akp", nullptr));
  // Without a filter every listed actor is wanted. The script has three ImportActor lines but only
  // two different files, hence two actors.
  ASSERT_TRUE(all.Load(nullptr));
  EXPECT_EQ(all.GetActors().size(), 2u) << "the actor listed twice loads once";
}

#endif

}  // namespace
