// The sample menu machines as the game reads them: from their binary images in the game folder's
// archives.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/menu/SaveSystemState.h"
#include "flow/states/ContentLoadingState.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

#ifdef ZEPH_GAME_DIR

class GameFolderFSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(ZEPH_GAME_DIR) / "Data.mix")) {
      GTEST_SKIP() << "the game folder is not built";
    }
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_GAME_DIR);
    m_moved = true;
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    // The content-loading and save states, which the director registers with the base's states: the
    // main menu starts by mounting the content found, then reads the saved progression.
    CFSMFactory* factory = CFSMFactory::GetInstance();
    factory->BeginPropertyClasses();
    DLCLoadingState::RegisterClass(factory);
    SaveSystemState::RegisterClass(factory);
    factory->EndPropertyClasses();
  }
  void TearDown() override {
    if (!m_moved) return;
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    UnmountGameArchives();
    std::filesystem::current_path(m_previous);
  }
  std::filesystem::path m_previous;
  bool m_moved = false;
};

TEST_F(GameFolderFSMTest, TheSampleMenuMachinesLoadFromTheArchives) {
  ASSERT_TRUE(MountGameArchives(nullptr));
  const KIV::uint32 options = CZL_XmlMng::GetInstance()->GetOptions();
  CZL_XmlMng::GetInstance()->SetOptions(options & ~CZL_AbsXmlMng::kOptionParseText);
  CFSMFactory* factory = CFSMFactory::GetInstance();
  EXPECT_TRUE(factory->LoadDescriptorList("Data\\FSM\\FSMDescriptorList.xml"));
  CZL_XmlMng::GetInstance()->SetOptions(options);
  // The start-up flow is made of the game's own states, which the director registers: the program
  // tests run it. The main menu starts on the content-loading state registered above.
  EXPECT_TRUE(factory->HasFSM(CObjectId("InitFlow")));
  for (const char* name : {"MainMenu"}) {
    ASSERT_TRUE(factory->HasFSM(CObjectId(name))) << name;
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM(name), nullptr, nullptr);
    ASSERT_NE(machine, nullptr) << name;
    EXPECT_NE(machine->FindStateById(machine->GetEntryPoint()), nullptr) << name << " has its entry state";
    MemDelete(machine);
  }
}

#endif

}  // namespace
