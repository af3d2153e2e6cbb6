// The save system layer over its configuration files: the readers' rules and the sample data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/binders/Binders.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace SaveSystem;

// Streaming from a file that could not be opened adds no characters, so a missing file and an
// empty one both come back as an empty string. SampleConfiguration relies on this: its single
// empty() check covers both cases.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The anonymous namespace keeps this fixture apart from savetest::SaveLayerTest. It works with
// configuration files alone: it writes no default files, sets no dialog manager and no save path,
// so each test has to write what its layer loads.
class SaveLayerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    const char* data = std::getenv("ZEPH_TEST_DATA");
    // The environment variable names a folder three levels below the one that holds
    // data/Data/Saves. For example, /r/a/b/c becomes /r/data/Data/Saves. The ".." steps are folded
    // by text alone, so no folder on the way has to exist. Without the variable the path stays
    // relative to the current folder.
    m_sample = (std::filesystem::path(data != nullptr ? data : ".") / ".." / ".." / ".." / "data" / "Data" / "Saves")
                   .lexically_normal();
    xmltest::XmlFolderTest::SetUp();
    // The XML manager is a shared instance, so the option is set here for each test, before any
    // test loads a file.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    // The layer goes first, so that its destructor runs while what the base fixture set up is
    // still there.
    m_layer.reset();
    xmltest::XmlFolderTest::TearDown();
  }
  // Each call builds a new layer and then destroys the one held before, so a reference or
  // descriptor pointer from an earlier call must not be used afterwards. The layer is initialised
  // but not loaded; the caller calls Load and PrepareState.
  SaveSystemLayer& Layer() {
    m_layer = std::make_unique<SaveSystemLayer>();
    m_layer->Init(0);
    return *m_layer;
  }
  std::unique_ptr<SaveSystemLayer> m_layer;
  std::filesystem::path m_sample;
};

// These names must match the files that ReaderRules writes. The platform file is missing from this
// list because core.xml names it.
const char* kLayer =
    "<L><CoreFile>core.xml</CoreFile><FlowsFile>flows.xml</FlowsFile><BindersFile>binders.xml</BindersFile></L>";

// Accepted and rejected content stand side by side in each file, so every rule shows up as
// something kept next to something dropped. All files are written before Load, which follows
// layer.xml to the others.
TEST_F(SaveLayerTest, ReaderRules) {
  Write("layer.xml", kLayer);
  Write("core.xml",
        "<C><PackageDescriptors>"
        "<PackageDescriptor><PackageId>A</PackageId><Name>Alpha</Name><IsMultiInstance>Yes</IsMultiInstance>"
        "<IsNecessary>1</IsNecessary><IsAutosave></IsAutosave>"
        "<SaveFiles><SaveFile><Id>F</Id><FixedSizeKB>4</FixedSizeKB><MaximumSizeKB>9</MaximumSizeKB>"
        "<Type>HEADER</Type><Contains>Memory</Contains></SaveFile>"
        "<SaveFile><Id>G</Id><Contains>serializable</Contains></SaveFile></SaveFiles></PackageDescriptor>"
        "<!-- comments are skipped --><PackageDescriptor><PackageId>B</PackageId><Name>Beta</Name></PackageDescriptor>"
        "<Other/><PackageDescriptor><PackageId>C</PackageId></PackageDescriptor>"
        "</PackageDescriptors><PlatformProperties>platform.xml</PlatformProperties></C>");
  // The two settings stand on either side of a foreign element. The second is written as true but
  // must read as false below, which shows that reading stopped at Stop.
  Write("platform.xml",
        "<P><DisableAutosaveOnError>false</DisableAutosaveOnError><Stop/>"
        "<CanHaveStreammableFiles>true</CanHaveStreammableFiles></P>");
  Write("flows.xml",
        "<F><BehaviourFlow><FlowId>Save</FlowId><Config><Param Id=\"N\" Type=\"int\">3</Param>"
        "<Param Id=\"N\" Type=\"int\">5</Param><Param Id=\"S\" Type=\"String\">x</Param></Config>"
        "<BehaviourList><BehaviourId>One</BehaviourId></BehaviourList></BehaviourFlow>"
        "<BehaviourFlow><FlowId>Save</FlowId><BehaviourList><BehaviourId>Two</BehaviourId><BehaviourId>Three</BehaviourId>"
        "</BehaviourList></BehaviourFlow>"
        "<BehaviourFlow><FlowId>Empty</FlowId><BehaviourList/></BehaviourFlow></F>");
  // X is not a file of package A. Group Good therefore shrinks to F, group Bad has nothing left
  // and is dropped, and the last package is not in core.xml at all.
  Write("binders.xml",
        "<B><Package PackageId=\"A\"><Group GroupId=\"Good\"><File FileId=\"F\"/><File FileId=\"X\"/></Group>"
        "<Group GroupId=\"Bad\"><File FileId=\"X\"/></Group></Package>"
        "<Package PackageId=\"Unknown\"><Group GroupId=\"G\"><File FileId=\"F\"/></Group></Package></B>");
  SaveSystemLayer& layer = Layer();
  ASSERT_TRUE(layer.Load("layer.xml"));
  ASSERT_TRUE(layer.PrepareState());

  // The foreign element ends the package list: A and B only.
  EXPECT_EQ(layer.GetPackageCount(), 2);
  const PackageDescriptor* a = layer.GetCore()->FindPackage(CObjectId("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->m_bIsMultiInstance);    // "Yes"
  EXPECT_FALSE(a->m_bIsNecessary);       // "1" leaves the default
  ASSERT_EQ(a->m_SaveFiles.Count(), 2);
  // The file gives 4 as the fixed size and 9 as the maximum size; the one size field holds the 9.
  EXPECT_EQ(a->m_SaveFiles[0]->m_iSizeKB, 9);
  EXPECT_EQ(a->m_SaveFiles[0]->m_uiType, SaveFileDescriptor::kTypeHeader);
  EXPECT_EQ(a->m_SaveFiles[0]->m_iContains, SaveFileDescriptor::kContainsMemory);
  EXPECT_EQ(layer.GetCore()->FindPackage(CObjectId("C")), nullptr);

  // The first foreign child ends the platform properties.
  EXPECT_FALSE(layer.IsAutosaveDisabledOnError());
  EXPECT_FALSE(layer.GetCore()->GetPlatformProperties().m_bCanHaveStreammableFiles);
  // With the error setting at false, a plain request to switch autosave off has no effect. With
  // true as the second argument the same request is carried out.
  layer.SetAutosaveEnabled(false, false);
  EXPECT_TRUE(layer.IsAutosaveEnabled());
  layer.SetAutosaveEnabled(false, true);
  EXPECT_FALSE(layer.IsAutosaveEnabled());

  // First flow of an id wins, the first parameter value wins, an unknown type is dropped, an empty
  // flow is dropped.
  const BehaviourFlow* save = layer.GetFlowRunner()->FindFlow(CObjectId("Save"));
  ASSERT_NE(save, nullptr);
  // The second Save flow lists two behaviours, so a count of one tells which of the two flows was
  // kept.
  EXPECT_EQ(save->m_Behaviours.Count(), 1);
  ASSERT_NE(save->m_Params.Find(CObjectId("N")), nullptr);
  EXPECT_EQ(save->m_Params.Find(CObjectId("N"))->GetInt(), 3);
  EXPECT_EQ(save->m_Params.Find(CObjectId("S")), nullptr);
  EXPECT_EQ(layer.GetFlowRunner()->FindFlow(CObjectId("Empty")), nullptr);

  // Only the group with a known file is kept, with that file.
  EXPECT_EQ(layer.GetGroupCount(CObjectId("A")), 1);
  ASSERT_NE(layer.GetGroup(0, CObjectId("A")), nullptr);
  EXPECT_EQ(layer.GetGroup(0, CObjectId("A"))->m_FileIds.Count(), 1);
  EXPECT_EQ(layer.GetGroupCount(CObjectId("Unknown")), 0);

  char name[64];
  // The package name and the suffix are joined without a separator. The name is refused, yet the
  // buffer already holds the joined text, so a caller has to look at the result and not at the
  // buffer.
  EXPECT_FALSE(layer.MakeInstanceName(name, sizeof(name), CObjectId("A"), "my save"));
  EXPECT_STREQ(name, "Alphamy save");
  EXPECT_TRUE(layer.MakeInstanceName(name, sizeof(name), CObjectId("A"), "_01"));
  EXPECT_FALSE(layer.MakeInstanceName(name, sizeof(name), CObjectId("B"), "_01"));  // not multi-instance
  // A null suffix asks for the plain package name, which is allowed for a package that is not
  // multi-instance.
  EXPECT_TRUE(layer.MakeInstanceName(name, sizeof(name), CObjectId("B"), nullptr));
  EXPECT_STREQ(name, "Beta");
  EXPECT_FALSE(layer.MakeInstanceName(name, sizeof(name), CObjectId("Z"), nullptr));

  // There are as many selections as packages kept from core.xml, here A and B.
  EXPECT_EQ(layer.GetState()->m_Selections.Count(), 2);
  layer.SetPackageNecessary(CObjectId("B"), true);
  EXPECT_TRUE(layer.GetCore()->FindPackage(CObjectId("B"))->m_bIsNecessary);
  // This has to stay the last step: Layer() replaces m_layer, which leaves the reference and the
  // pointers used above dangling.
  EXPECT_FALSE(Layer().Load("missing.xml"));
}

// The files are copied to the same relative folder inside the test folder, and the layer is then
// loaded through its own kLayerFile. A change to the sample data that drops or renames one of the
// things checked here fails this test.
TEST_F(SaveLayerTest, SampleConfiguration) {
  for (const char* file : {"SaveSystemLayer.xml", "SaveSystemCore.xml", "PlatformProperties.xml",
                           "SaveSystemBinders.xml", "SaveSystemFlows.xml"}) {
    const std::string text = ReadFile(m_sample / file);
    ASSERT_FALSE(text.empty()) << file;
    Write(std::string("Data/Saves/") + file, text);
  }
  SaveSystemLayer& layer = Layer();
  ASSERT_TRUE(layer.Load(SaveSystemLayer::kLayerFile));
  layer.PrepareState();
  // The six packages are the ones looked up by name below, so adding a package to the sample data
  // means changing this count.
  EXPECT_EQ(layer.GetPackageCount(), 6);
  // The player's game progression: the main menu's configuration as one body.
  const PackageDescriptor* progression = layer.GetCore()->FindPackage(CObjectId("GameProgression"));
  ASSERT_NE(progression, nullptr);
  EXPECT_TRUE(progression->m_bIsAutosave && !progression->m_bIsMultiSlot && !progression->m_bIsMultiInstance);
  ASSERT_EQ(progression->m_SaveFiles.Count(), 1);
  EXPECT_EQ(progression->m_SaveFiles[0]->m_Id, CObjectId("Body"));
  // The quick race's weekend: one container of its header and its body.
  const PackageDescriptor* quick = layer.GetCore()->FindPackage(CObjectId("QuickRace"));
  ASSERT_NE(quick, nullptr);
  EXPECT_FALSE(quick->m_bIsMultiSlot || quick->m_bIsNecessary);
  ASSERT_EQ(quick->m_SaveFiles.Count(), 2);
  EXPECT_EQ(quick->m_SaveFiles[0]->m_Id, CObjectId("Header"));
  EXPECT_EQ(quick->m_SaveFiles[1]->m_Id, CObjectId("Body"));
  // The career: its header, its body and the photo buffer (530000 bytes) in one container.
  const PackageDescriptor* career = layer.GetCore()->FindPackage(CObjectId("Career"));
  ASSERT_NE(career, nullptr);
  ASSERT_EQ(career->m_SaveFiles.Count(), 3);
  EXPECT_EQ(career->m_SaveFiles[0]->m_Id, CObjectId("Header"));
  EXPECT_EQ(career->m_SaveFiles[1]->m_Id, CObjectId("Body"));
  EXPECT_EQ(career->m_SaveFiles[2]->m_Id, CObjectId("Photo"));
  EXPECT_EQ(career->m_SaveFiles[2]->m_iContains, SaveFileDescriptor::kContainsMemory);
  // The size is in KB, so the buffer needs at least 518: 517 * 1024 is 529408, which is too small,
  // and 518 * 1024 is 530432.
  EXPECT_GE(career->m_SaveFiles[2]->m_iSizeKB * 1024, 530000);
  const PackageDescriptor* profile = layer.GetCore()->FindPackage(CObjectId("Profile"));
  const PackageDescriptor* champ = layer.GetCore()->FindPackage(CObjectId("Championship"));
  const PackageDescriptor* photos = layer.GetCore()->FindPackage(CObjectId("Photos"));
  ASSERT_TRUE(profile != nullptr && champ != nullptr && photos != nullptr);
  EXPECT_TRUE(profile->m_bIsNecessary && profile->m_bIsAutosave && !profile->m_bIsMultiSlot);
  EXPECT_TRUE(champ->m_bIsMultiSlot);
  EXPECT_EQ(champ->m_iNumSlots, 3);
  EXPECT_TRUE(champ->m_SaveFiles[0]->m_bIsNotSlottable);
  EXPECT_TRUE(photos->m_bIsMultiInstance && photos->m_bHasUserDefinedName);
  EXPECT_EQ(photos->m_iMaxMultiInstancePackages, 8);
  ASSERT_EQ(photos->m_SaveFiles.Count(), 2);
  EXPECT_EQ(photos->m_SaveFiles[1]->m_iContains, SaveFileDescriptor::kContainsMemory);
  EXPECT_EQ(photos->m_SaveFiles[1]->m_iSizeKB, 256);
  EXPECT_TRUE(layer.IsAutosaveDisabledOnError());
  for (const char* package : {"Profile", "Championship", "Photos"}) EXPECT_EQ(layer.GetGroupCount(CObjectId(package)), 1);
  for (const char* flow : {"Save", "AutoSave", "Load", "Delete", "Enumerate", "Count", "SelectInstance"}) {
    EXPECT_NE(layer.GetFlowRunner()->FindFlow(CObjectId(flow)), nullptr) << flow;
  }
  // Binders find the configured packages.
  auto* text = MemNew<TextTargetBinder>();
  // Binders are kept by package and file id; CustomNameId() takes the place of the file id here.
  // Removal below takes the binder itself instead of the pair.
  EXPECT_TRUE(layer.RegisterBinder(CObjectId("Photos"), CustomNameId(), text));
  EXPECT_EQ(layer.GetBinder(CObjectId("Photos"), CustomNameId()), text);
  layer.UnregisterBinder(text);
}

}  // namespace
