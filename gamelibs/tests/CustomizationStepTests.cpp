// The suit preparation's load step: the "Customization" set builds a custom rider's working texture
// and suit texture, and the record holds both until it goes.
#include <gtest/gtest.h>

#include <memory>

#include "gamelibs/loading/CustomizationData.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/ResourceSet.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderObjects.h"

namespace {

using namespace ResourceManagement;

// The rider's data makes the working texture of the rider's side ("Side" stands for the quality the
// game's descriptions give it).
const char* const kCustomList = R"(<Resources MaxFilesNumber="8">
  <Resource Type="CustomRiderData" Params="Nickname">
    <Resource Type="UncompressedTexture" Params="Width=[Side],Height=[Side]"/>
  </Resource>
  <Resource Type="UncompressedTexture" Params="Width,Height" CommandId="CreateUncompressedTexture"/>
  <Resource Type="CompressedSuitTexture" Params="Nickname" CommandId="CreateCompressedTexture"/>
  <Resource Type="CompressedOnlineSuitTexture" Params="Nickname" CommandId="CreateOnlineCompressedTexture"/>
</Resources>)";

// The types named here repeat those declared in kCustomList, so the two lists have to be changed
// together. "Other" holds no resources.
const char* const kCustomSets = R"(<SetData>
  <ResourceSet Id="Customization">
    <Resource Type="CustomRiderData"/>
    <Resource Type="CompressedSuitTexture" Multiplicity="0..2" RemoveBehaviour="Cache"/>
    <Resource Type="CompressedOnlineSuitTexture" Multiplicity="0..2" RemoveBehaviour="Cache"/>
    <Resource Type="UncompressedTexture" Multiplicity="0..1"/>
  </ResourceSet>
  <ResourceSet Id="Other"/>
</SetData>)";

// Wires up the chain the load step needs: description files, a graphic resource manager, a worker
// and a set manager, with the step pointed at the last of them.
class CustomizationStepTest : public pooltest::PoolFolderTest {
 public:
  // The order matters: both files must exist before they are read, and the set manager needs an
  // initialised resource manager and a worker. A fatal failure here makes googletest skip the test
  // body, but TearDown still runs.
  void SetUp() override {
    PoolFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/List.xml", kCustomList));
    ASSERT_TRUE(MakeImage("Data/Sets.xml", kCustomSets));
    ASSERT_TRUE(m_manager.Initialise("Data/List.xml", &m_engine));
    XmlMetadataReader reader;
    // ReadFile's result is cast unchecked, which holds only because SetMetadata's own class is
    // passed as the root type.
    auto* data = static_cast<SetMetadata*>(reader.ReadFile("Data/Sets.xml", nullptr, SetMetadata::GetMetadata()));
    ASSERT_NE(data, nullptr);
    m_worker = std::make_unique<WorkingThread>();
    m_sets = std::make_unique<SetManager>();
    ASSERT_TRUE(m_sets->InitFromData(data, &m_manager, m_worker.get()));
    m_step.SetSetManager(m_sets.get());
  }
  // The set manager was given the worker's raw address, so it goes first. m_step still holds the
  // set manager's address afterwards and must not be executed again. Resetting an empty pointer
  // does nothing, so a half-finished SetUp is no problem.
  void TearDown() override {
    m_sets.reset();
    m_worker.reset();
    PoolFolderTest::TearDown();
  }

  KIV::CEngine m_engine;
  ZE_GraphicResourceManager m_manager;
  std::unique_ptr<WorkingThread> m_worker;
  std::unique_ptr<SetManager> m_sets;
  Ze_LoadCustomizationDataStep m_step;
};

TEST_F(CustomizationStepTest, AnOnlineRiderGetsTheSmallTexturesAndAnOfflineOneTheLargeOnes) {
  EXPECT_EQ(m_step.GetRunMode(), WorkSequence::SequenceStep::kWorkerThread);
  // One row traced: online gives Side "512", which fills [Side] in kCustomList, so the working
  // texture measures 512 by 512 and the suit texture is the online one. Both rows run through the
  // same step and managers.
  const struct {
    bool online;
    const char* side;
    KIV::uint32 pixels;
    const char* suit;
  } cases[] = {{false, "1024", 1024u, "CustomSuitTexture"}, {true, "512", 512u, "CustomSuitTextureOnline"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    // These two are declared outside the inner block so that they outlive the record, whose
    // destruction is what the last check is about.
    KIV::ITexture* working = nullptr;
    int held = 0;
    {
      ZeCustomizationData data;
      data.m_pManager = &m_manager;
      data.m_bOnline = c.online;
      data.m_RiderParam.SetAttribute(CObjectId("Nickname"), c.online ? "Net" : "Home");
      data.m_RiderParam.SetAttribute(CObjectId("Side"), c.side);
      EXPECT_EQ(m_step.Execute(&data), 0);
      working = data.GetWorkingTexture();
      ASSERT_NE(working, nullptr);
      EXPECT_EQ(working->GetWidth(), c.pixels);
      EXPECT_EQ(working->GetHeight(), c.pixels);
      ASSERT_NE(data.GetCompressedTexture(), nullptr);
      EXPECT_STREQ(data.GetCompressedTexture()->GetName(), c.suit);
      EXPECT_EQ(data.GetCompressedTexture()->GetWidth(), c.pixels);
      // The record's reference comes on top of the resource's.
      held = working->GetRefCount();
      EXPECT_GE(held, 2);
      // Taken after held was read. With held at 2 the count goes to 3 here and back to 2 when the
      // record goes. It also keeps the pointer valid for the read after the block.
      working->AddRef();
    }
    // The record let its reference go; the resource still holds the texture.
    EXPECT_EQ(working->GetRefCount(), held);
    working->Release();
  }
}

// A set manager that was never given data knows no "Customization" set. The step still reports 0,
// so a caller has to look at the textures to learn that nothing was loaded.
TEST_F(CustomizationStepTest, WithoutTheCustomizationSetTheRecordStaysEmpty) {
  SetManager bare;
  m_step.SetSetManager(&bare);
  ZeCustomizationData data;
  data.m_pManager = &m_manager;
  data.m_RiderParam.SetAttribute(CObjectId("Nickname"), "Home");
  data.m_RiderParam.SetAttribute(CObjectId("Side"), "1024");
  EXPECT_EQ(m_step.Execute(&data), 0);
  EXPECT_EQ(data.GetWorkingTexture(), nullptr);
  EXPECT_EQ(data.GetCompressedTexture(), nullptr);
  // No manager: nothing is asked of the set.
  ZeCustomizationData orphan;
  // Points the step away from the local bare manager, and rules out the missing set as the reason
  // for an empty record.
  m_step.SetSetManager(m_sets.get());
  EXPECT_EQ(m_step.Execute(&orphan), 0);
  EXPECT_EQ(orphan.GetWorkingTexture(), nullptr);
}

}  // namespace
