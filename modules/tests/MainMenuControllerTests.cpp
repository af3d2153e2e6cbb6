// The main-menu controller's answers to its menu machine's labels: the first run goes through the
// first-boot set-up once, later runs go straight to the root page; the options exit asks to save
// when anything that is saved changed; an invitation request with no invited user processes it.
#include <gtest/gtest.h>

#include "kiv/meta/MetadataRegistry.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/VEKSettings.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "modules/MainMenuMacroController.h"
#include "modules/OnlineSaveModules.h"
#include "modules/online/InviteModule.h"
#include "modules/profile/MyZEProfileModule.h"

namespace main_menu_tests {

class FakeMenu : public IFSMLabelHandler, public IFSMParameterHandler {
 public:
  void JumpToLabel(const char* label) override { labels.push_back(label); }
  void PostJumpLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void SetParameter(const char* name, bool value) override {
    parameters.push_back(std::string(name) + "=" + (value ? "1" : "0"));
  }
  FSMParameterList& GetParameters() override { return list; }
  std::vector<std::string> labels;
  std::vector<std::string> parameters;
  FSMParameterList list;
};

class MainMenuControllerTest : public ::testing::Test {
 protected:
  MainMenuControllerTest() {
    m_controller.SetLabelHandler(&m_menu);
    m_controller.SetParameterHandler(&m_menu);
  }
  std::vector<std::string> Handle(const char* label, bool expectedAnswer) {
    m_menu.labels.clear();
    FSMText64 out;
    EXPECT_EQ(m_controller.HandleMenuLabel(label, out), expectedAnswer) << label;
    EXPECT_STREQ(out.c_str(), label) << "every label becomes the exit transition";
    EXPECT_STREQ(m_controller.GetExitTransition().c_str(), label);
    return m_menu.labels;
  }
  using Labels = std::vector<std::string>;

  FakeMenu m_menu;
  CMainMenuMacroController m_controller{nullptr};
};

TEST_F(MainMenuControllerTest, TheFirstRunGoesThroughTheFirstBootSetUpOnceAndLaterRunsDoNot) {
  ASSERT_NE(m_controller.GetConfig(), nullptr);
  EXPECT_EQ(Handle("AFTER_START_PAGE", true), Labels{"GoToFirstBootInit"});
  EXPECT_EQ(Handle("FIRST_TIME_CHECK", true), Labels{"AfterFirstTimeCheck"});
  EXPECT_EQ(m_menu.parameters, Labels{"IsFirstTime=1"});
  EXPECT_TRUE(m_controller.GetConfig()->IsFirstTimeDone());

  // The next visit of the start page (a later run keeps the flag in its saved profile).
  EXPECT_EQ(Handle("AFTER_START_PAGE", true), Labels{"GoToMainMenu"});
  EXPECT_EQ(Handle("FIRST_TIME_CHECK", true), Labels{"AfterFirstTimeCheck"});
  EXPECT_EQ(m_menu.parameters, (Labels{"IsFirstTime=1", "IsFirstTime=0"}));

  EXPECT_EQ(Handle("SELECT_ENTER_FLOW", false), Labels{"GoToCheckInvite"});
  EXPECT_EQ(m_controller.GetEnterFlowCount(), 1u);
}

TEST_F(MainMenuControllerTest, SelectingTheFlowOnTheFirstRunMarksTheSetUpDone) {
  EXPECT_EQ(Handle("SELECT_ENTER_FLOW", false), Labels{});
  EXPECT_TRUE(m_controller.GetConfig()->IsFirstTimeDone());
  EXPECT_EQ(m_controller.GetEnterFlowCount(), 0u);
}

TEST_F(MainMenuControllerTest, TheOptionsExitAsksToSaveWhenTheGameProgressionAloneChanged) {
  CVEKSettings settings;
  EXPECT_EQ(Handle("OPTIONS_EXIT", false), Labels{"GoToMainMenu"}) << "nothing changed";
  settings.SetGameProgressionChanged(1);
  EXPECT_EQ(Handle("OPTIONS_EXIT", false), Labels{"SAVE_GoToSaveOptions"});
  EXPECT_EQ(Handle("GAMEPROGRESSION_SAVE", true), Labels{"GAMEPROGRESSION_SAVED"});
  EXPECT_EQ(settings.GetGameProgressionChanged(), 0);
  EXPECT_EQ(Handle("OPTIONS_EXIT", false), Labels{"GoToMainMenu"});
  EXPECT_EQ(Handle("APPLY_LOADED_OPTIONS", true), Labels{"OPTIONS_APPLIED"});
  EXPECT_EQ(Handle("EXIT_TO_QUICKRACE", true), Labels{}) << "other labels only leave";
}

TEST_F(MainMenuControllerTest, LoadedOptionsAreHeardOnceApplied) {
  CVEKSettings settings;
  GameData::Options& options = m_controller.GetConfig()->m_Options;
  options.m_SoundOptions.EngineVolume = 30;
  options.m_SoundOptions.SpeechVolume = 100;
  EXPECT_EQ(Handle("APPLY_LOADED_OPTIONS", true), Labels{"OPTIONS_APPLIED"});
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 3);
  EXPECT_EQ(settings.GetVolumes()[kVolumeVoice], 10);
  EXPECT_EQ(options.m_SoundOptions.EngineVolume, 30) << "stored back as loaded";
}

class FakeProfiles : public IMainMenuProfileAccess {
 public:
  int GetInvitedUserSlot() override { return slot; }
  int TestUser(int) override { return test; }
  int slot = -1;
  int test = 0;
};

class PendingInvites : public InviteModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Suspend() override {}
  void Resume() override {}
  bool HasPendingInvitation() const override { return pending; }
  bool pending = false;
};
const ClassID PendingInvites::s_ClassID("MainMenuTestInvites", &IInviteModule::s_ClassID);

TEST_F(MainMenuControllerTest, AnInvitationRequestWithNoInvitedUserIsProcessedWithoutTheInviteModule) {
  PendingInvites invites;
  invites.pending = true;
  m_controller.AddModule(&invites);
  FakeProfiles profiles;
  SetMainMenuProfileAccess(&profiles);
  struct Case {
    int slot;
    int test;
    bool pending;
    const char* label;
  };
  const Case cases[] = {
      {-1, 0, true, "ProcessInvite"},         // the slot is empty: the invite module is not asked
      {2, -1, true, "ProcessInvite"},         // a slot without a usable user counts as empty
      {2, 0, true, "InviteRequestLabel"},     // an invited user and an invitation waiting
      {2, 0, false, "GotoPendingInviteCheck"},  // an invited user, nothing waiting yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    profiles.slot = c.slot;
    profiles.test = c.test;
    invites.pending = c.pending;
    m_menu.labels.clear();
    m_controller.OnInviteRequest();
    EXPECT_EQ(m_menu.labels, Labels{c.label});
  }
  SetMainMenuProfileAccess(nullptr);
  m_menu.labels.clear();
  m_controller.OnInviteRequest();
  EXPECT_EQ(m_menu.labels, Labels{"ProcessInvite"}) << "no profile manager: no invited user";
  m_menu.labels.clear();
  m_controller.OnInvite();
  EXPECT_EQ(m_menu.labels, Labels{"GotoPendingInviteCheck"}) << "an invite always asks the module";
  m_controller.RemoveModule(&invites);
}

// The main menu's package carries the records the game modes read, by pointer, and the exit
// transition; the menu context is "CONTEXT_MENU".
TEST_F(MainMenuControllerTest, TheExitPackageHoldsTheProfileRecordsAndTheExitTransition) {
  DynamicMetadataClass package("MainMenuPackage");
  m_controller.DeclareExitTransitionProperty(&package);
  m_controller.DeclareExitTransitionProperty(&package);
  EXPECT_EQ(package.GetPropertyCount(), 8) << "declared once";
  ASSERT_TRUE(package.Allocate());
  FSMText64 out;
  m_controller.HandleMenuLabel("EXIT_TO_CAREER", out);
  m_controller.StoreExitTransition(&package, nullptr);
  const KIV::Metadata::Property* options = package.FindProperty("Options");
  ASSERT_NE(options, nullptr);
  void* slot = options->GetAccessor()->GetPointer(package.GetInstance(), 0);
  void* stored = nullptr;
  std::memcpy(&stored, slot, sizeof stored);
  EXPECT_EQ(stored, &m_controller.GetConfig()->GetOptions());
  const KIV::Metadata::Property* parameters = package.FindProperty("FSMParams");
  ASSERT_NE(parameters, nullptr);
  std::memcpy(&stored, parameters->GetAccessor()->GetPointer(package.GetInstance(), 0), sizeof stored);
  EXPECT_EQ(stored, &m_menu.list);
  CObjectId context;
  EXPECT_TRUE(m_controller.GetMenuContext(context));
  EXPECT_EQ(context, CObjectId("CONTEXT_MENU"));
}

}  // namespace main_menu_tests

#include "modules/choices/DefaultPlayerChoicesModule.h"

namespace main_menu_tests {

// Every game mode finds the main menu's modules behind it, the choices and statistics on their parts of
// the configuration; they go with the main menu.
TEST(MainMenuModulesTest, TheModulesWorkOnTheConfigurationsRecordsAndGoWithTheMainMenu) {
  CMacroController* before = nullptr;
  {
    CMainMenuMacroController main(nullptr);
    ASSERT_NE(main.GetConfig(), nullptr);
    CMacroController mode(nullptr);  // a game mode in front of the main menu
    auto* choices = FindModuleOf<IPlayerChoices>(&mode);
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(static_cast<DefaultPlayerChoicesModule*>(choices)->GetPlayerChoice(), &main.GetConfig()->m_PlayerChoice);
    auto* stats = FindModuleOf<IGameStatsModule>(&mode);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->GetStatsContainer(), &main.GetConfig()->m_ZEPHStats);
    const ClassID* interfaces[] = {&IOptionsModule::s_ClassID,          &IOnlinePlayerChoices::s_ClassID,
                                   &IPlayerStatsModule::s_ClassID,      &IDefaultGlobalVehicleSettingsModule::s_ClassID,
                                   &IDynamicPhotoAfxPresetModule::s_ClassID, &IPlayerCustomDataModule::s_ClassID,
                                   &IUIPlayerSelectionsModule::s_ClassID, &ISaveHeaderModule::s_ClassID,
                                   &IChallengesModule::s_ClassID,      &ICutSceneModule::s_ClassID,
                                   &IPlayerProfileModule::s_ClassID,    &IMarketPlaceModule::s_ClassID};
    for (size_t i = 0; i < sizeof interfaces / sizeof interfaces[0]; ++i) {
      EXPECT_NE(FindModuleOf(&mode, *interfaces[i]), nullptr) << "interface " << i;
    }
    auto* records = FindModuleOf<IRecordsModule>(&mode);
    ASSERT_NE(records, nullptr) << "the track records live with the main menu";
    EXPECT_FLOAT_EQ(records->GetBestTime(CObjectId("SampleTrack")), -1.0f);
    auto* profile = FindModuleOf<IMyZEProfile>(&mode);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(static_cast<MyZEProfileModule*>(profile)->GetData(), &main.GetConfig()->GetMyZEProfileData());
    // The menu's voice-over plug-in publishes its record while the main menu lives.
    EXPECT_NE(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.MainMenu"), nullptr);
    before = main.GetOlder();
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("VoiceOverMetaData.MainMenu"), nullptr);
  // Nothing older holds a module of the main menu any more.
  EXPECT_EQ(FindModuleOf(before, IPlayerChoices::s_ClassID), nullptr);
}

}  // namespace main_menu_tests
