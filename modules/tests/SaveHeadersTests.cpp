// The quick race's and the championship's save headers: filled from their configuration only for a
// started weekend, valid only while the saved rider, team and content packages are all there; and
// the module that holds the current header.
#include <gtest/gtest.h>

#include <vector>

#include "db/save/ObjectIdSerializer.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/tests/SampleDbTest.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "modules/saves/SaveHeaderModule.h"
#include "modules/saves/SaveHeaders.h"
#include "savesystem/stream/Serializer.h"

namespace save_headers_tests {

// Database fixture for the header tests. It adds one content package to the sample database and
// mounts nothing, so the package is known but not available, a state that IsValid has to tell
// apart from an unknown id.
class SaveHeadersTest : public gdtest::SampleDbTest {
 protected:
  void EditDatabase() override {
    InsertBeforeClose("DB_DataContents.xml", "</DataContents>",
                      "  <DataContent Key=\"DLC_MUDPACK\">\n    <OrderIndex>1</OrderIndex>\n  </DataContent>\n");
  }

  // Fills just the rider and the team, which is enough for IsValid to pass when the other fields
  // keep their defaults. Tests call it again to repair a header after breaking one of the two ids.
  static void SaveRider(SaveGame::QuickRaceSaveHeader& header) {
    header.PilotHash = CObjectId("PIL_01");
    header.TeamId = CObjectId("TEAM_VORTA");
  }
};

TEST_F(SaveHeadersTest, AWeekendNotStartedLeavesTheHeaderAsItWas) {
  GameData::QuickRaceConfig config;
  // The team and the track are not set here. The header's TEAM_VORTA and SampleTrack further down
  // therefore have to be looked up from the rider and the weekend.
  config.m_PlayerChoice.SetPilotId(0, CObjectId("PIL_01"));
  config.m_PlayerChoice.SetWeekendId(CObjectId("WE_SAMPLETRACK"));
  SaveGame::QuickRaceSaveHeader header;
  header.SetConfig(&config);
  // A marker left in the dependency list. It has to survive the first OnPreSave, which must not
  // touch the header, and be gone after the second, which rebuilds the list.
  header.DLCDependency[3] = CObjectId("DLC_MUDPACK");
  header.OnPreSave();
  EXPECT_EQ(header.PilotHash, CObjectId(""));
  EXPECT_EQ(header.Year, -1) << "no time stamp";
  EXPECT_EQ(header.DLCDependency[3], CObjectId("DLC_MUDPACK"));

  // Same header and same configuration as before: the flag alone makes OnPreSave fill the header.
  header.IsStarted = true;
  header.OnPreSave();
  EXPECT_EQ(header.PilotHash, CObjectId("PIL_01"));
  EXPECT_EQ(header.TeamId, CObjectId("TEAM_VORTA")) << "the rider's team";
  EXPECT_EQ(header.WeekendHash, CObjectId("WE_SAMPLETRACK"));
  EXPECT_EQ(header.TrackId, CObjectId("SampleTrack"));
  EXPECT_EQ(header.WeekendSetId, config.m_oRaceOptions.WeekendSession);
  // The time stamp comes from the clock, so the test sets a lower bound instead of an exact year;
  // an unfilled header keeps -1.
  EXPECT_GE(header.Year, 2000);
  EXPECT_EQ(header.DLCDependency.Count(), SaveGame::DLCDependentSaveHeader::kDependencies);
  EXPECT_EQ(header.DLCDependency[3], CObjectId("")) << "the dependency list starts again";
  EXPECT_TRUE(header.IsValid());

  // The reverse of the first half: started, but with no configuration. OnPreSave needs both and
  // has to return without filling anything.
  SaveGame::QuickRaceSaveHeader unbound;
  unbound.IsStarted = true;
  unbound.OnPreSave();
  EXPECT_EQ(unbound.Year, -1) << "no configuration: nothing to describe";
}

TEST_F(SaveHeadersTest, EveryDependencyMustBeTheBaseGameOrAMountedPackage) {
  struct Case {
    const char* dependency;
    bool valid;
  };
  const Case cases[] = {
      {"", true},                  // an unused entry
      {"DEFAULT_CONTENT", true},   // the base game
      {"DLC_MUDPACK", false},      // known to the database, not mounted
      {"NOT_A_PACKAGE", false},    // unknown to the database
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dependency);
    // A new header for each row, so a dependency from an earlier row cannot decide a later one.
    SaveGame::QuickRaceSaveHeader header;
    SaveRider(header);
    // Index 15 lies behind a run of unused entries. A check that stopped at the first unused one
    // would accept all four rows, and the two that expect false would fail.
    header.DLCDependency[15] = CObjectId(c.dependency);
    EXPECT_EQ(header.IsValid(), c.valid);
  }
}

TEST_F(SaveHeadersTest, AMissingRiderOrTeamMakesTheSaveUnusable) {
  SaveGame::QuickRaceSaveHeader header;
  SaveRider(header);
  EXPECT_TRUE(header.IsValid());
  header.PilotHash = CObjectId("PIL_GONE");
  EXPECT_FALSE(header.IsValid());
  // Puts the valid rider back before the team is broken, so the second refusal can only come from
  // the team.
  SaveRider(header);
  header.TeamId = CObjectId("TEAM_GONE");
  EXPECT_FALSE(header.IsValid());

  // The championship header goes through the same checks. Its ids are set by hand because
  // SaveRider takes the quick race's type.
  SaveGame::ChampSaveHeader champ;
  champ.PilotHash = CObjectId("PIL_01");
  champ.TeamId = CObjectId("TEAM_VORTA");
  EXPECT_TRUE(champ.IsValid());
  champ.DLCDependency[0] = CObjectId("DLC_MUDPACK");
  EXPECT_FALSE(champ.IsValid());
}

TEST(SaveHeaderMetadataTest, TheStoredPropertiesKeepTheirNamesAndOrder) {
  // Joins the property names in index order, each followed by a space, hence the space at the end
  // of the expected strings. One comparison thus covers the names, their order and their number.
  auto names = [](const KIV::Metadata::Class* type) {
    std::string all;
    for (int i = 0; i < type->GetPropertyCount(); ++i) all += std::string(type->GetProperties()[i].GetName()) + " ";
    return all;
  };
  // Each class lists its own properties only: the two dependency properties show up under the base
  // class and are not repeated in the derived lists. The derived class reaches them through its
  // parent, which is checked below.
  EXPECT_EQ(names(SaveGame::DLCDependentSaveHeader::GetMetadata()), "DLCDependency DependencyNum ");
  EXPECT_EQ(names(SaveGame::QuickRaceSaveHeader::GetMetadata()),
            "IsStarted PilotHash TeamId WeekendHash TrackId SessionId WeekendSetId ");
  EXPECT_EQ(names(SaveGame::ChampSaveHeader::GetMetadata()),
            "PilotHash TeamId WeekendHash TrackId SessionId WeekendSetId CurrentWeekendIndex NumWeekends IsStarted Slot ");
  EXPECT_EQ(SaveGame::QuickRaceSaveHeader::GetMetadata()->GetParent(), SaveGame::DLCDependentSaveHeader::GetMetadata());
  ASSERT_NE(SaveGame::QuickRaceSaveHeader::GetMetadata()->GetActionContainer(), nullptr);

  SaveGame::ChampSaveHeader champ;
  // The addresses are compared, not the values: the championship header answers with the base
  // class's own static id. GetHeaderClassID is the call that tells the concrete header types
  // apart.
  EXPECT_EQ(&champ.GetClassID(), &SaveGame::DLCDependentSaveHeader::s_ClassID);
  EXPECT_EQ(champ.GetHeaderClassID(), CObjectId("ChampSaveHeader"));
  EXPECT_EQ(champ.DependencyNum, 0);
}

// What a header holds is in the save: written by the save stream and read back into a new header, a
// started weekend's header still tells the weekend (else the next run would never offer it).
TEST(SaveHeaderMetadataTest, AHeaderReadsBackFromItsSaveAsItWasWritten) {
  // The headers hold object ids, so the id serializer is registered before the context is used.
  // The context gets the registry's address, which is why the registry is declared first and
  // outlives it.
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  SaveGame::QuickRaceSaveHeader quick;
  quick.IsStarted = true;
  quick.PilotHash = CObjectId("PIL_01");
  quick.TeamId = CObjectId("TEAM_VORTA");
  quick.SessionId = CObjectId("Race2");
  SaveGame::ChampSaveHeader champ;
  champ.IsStarted = true;
  champ.PilotHash = CObjectId("PIL_02");
  champ.NumWeekends = 4;
  champ.CurrentWeekendIndex = 2;
  champ.Slot = 2;
  // Asks for the size, allocates exactly that many bytes, writes, then reads them into the second
  // object; 0 means success for both calls. The objects arrive as void pointers, so the caller
  // must pass the metadata of their real type. A failed ASSERT leaves only this lambda: the test
  // goes on and its field checks run as well.
  auto roundTrip = [&context](const KIV::Metadata::Class* type, void* written, void* read) {
    const KIV::int32 size = context.CalculateSize(type, written);
    ASSERT_GT(size, 0);
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
    ASSERT_EQ(context.Serialize(type, written, bytes.data(), static_cast<KIV::uint32>(size)), 0);
    ASSERT_EQ(context.Deserialize(type, read, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  };
  // A separate object, so the values checked below can only have come through the bytes.
  SaveGame::QuickRaceSaveHeader quickBack;
  roundTrip(SaveGame::QuickRaceSaveHeader::GetMetadata(), &quick, &quickBack);
  EXPECT_TRUE(quickBack.IsStarted);
  EXPECT_EQ(quickBack.PilotHash, CObjectId("PIL_01"));
  EXPECT_EQ(quickBack.TeamId, CObjectId("TEAM_VORTA"));
  EXPECT_EQ(quickBack.SessionId, CObjectId("Race2"));
  SaveGame::ChampSaveHeader champBack;
  roundTrip(SaveGame::ChampSaveHeader::GetMetadata(), &champ, &champBack);
  EXPECT_TRUE(champBack.IsStarted);
  EXPECT_EQ(champBack.PilotHash, CObjectId("PIL_02"));
  EXPECT_EQ(champBack.NumWeekends, 4);
  EXPECT_EQ(champBack.CurrentWeekendIndex, 2);
  EXPECT_EQ(champBack.Slot, 2);
}

TEST(SaveHeaderModuleTest, ANewHeaderIsNotLoadableUntilSaid) {
  SaveHeaderModule module;
  SaveGame::QuickRaceSaveHeader header;
  // Set to true beforehand on purpose. Without this the false after SetHeader could just be the
  // initial value and would not show that a new header resets the flag.
  module.SetLoadable(true);
  module.SetHeader(&header);
  EXPECT_EQ(module.GetHeader(), &header);
  EXPECT_FALSE(module.IsLoadable());
  module.SetLoadable(true);
  EXPECT_TRUE(module.IsLoadable());
}

}  // namespace save_headers_tests

// The quick race with the header the save side gives it: the header describes the mode's own
// weekend, and a saved weekend whose content package is gone is offered as missing content.
#include "flow/dialogs/DialogManager.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/macro/MacroController.h"
#include "flow/modes/QuickRaceMacroController.h"

namespace save_headers_tests {

// Records the labels a mode asks for, immediate and posted jumps in one list in the order of the
// calls. A test can see which label was chosen but not which way it was sent.
class Labels : public IFSMLabelHandler {
 public:
  void JumpToLabel(const char* label) override { labels.push_back(label); }
  void PostJumpLabel(const char* label) override { labels.push_back(label); }
  std::vector<std::string> labels;
};

class QuickRaceHeaderTest : public SaveHeadersTest {
 protected:
  void SetUp() override {
    SaveHeadersTest::SetUp();
    // Attached before a test builds its mode. The test then finds the mode's header in m_Headers
    // without ever handing the module over itself.
    m_Menu.AddModule(&m_Headers);
  }
  void TearDown() override {
    // The menu was given the module's address, and m_Headers, declared after m_Menu, is destroyed
    // first. Removing it here keeps the menu from holding a pointer to a destroyed module.
    m_Menu.RemoveModule(&m_Headers);
    // The dialog manager is a singleton, so a message opened by a test would otherwise still be
    // open in the next one.
    if (KIV::TSingleton<DialogManager>::HasInstance()) DialogManager::GetInstance()->CloseAllMessages();
    SaveHeadersTest::TearDown();
  }

  CMacroController m_Menu{nullptr};
  SaveHeaderModule m_Headers;
};

TEST_F(QuickRaceHeaderTest, TheModesHeaderDescribesItsWeekendAndAMissingPackageIsOffered) {
  QuickRaceMacroController mode(nullptr);
  Labels fsm;
  mode.SetLabelHandler(&fsm);
  auto* header = static_cast<SaveGame::QuickRaceSaveHeader*>(m_Headers.GetHeader());
  ASSERT_NE(header, nullptr) << "the mode shows its header to the save screens";
  // Compared by address: the header reads the very object edited below, so the choices made there
  // reach it without another SetConfig.
  ASSERT_EQ(header->GetConfig(), &mode.GetConfig()) << "bound to the mode's own configuration";

  GameData::PlayerChoice& choice = mode.GetConfig().m_PlayerChoice;
  choice.SetPilotId(0, CObjectId("PIL_01"));
  choice.SetWeekendId(CObjectId("WE_SAMPLETRACK"));
  header->IsStarted = true;
  header->OnPreSave();  // what the save system runs before it writes the header
  EXPECT_EQ(header->TeamId, CObjectId("TEAM_VORTA"));

  FSMText64 out;
  // The return value is false in both calls of this test; the outcome shows in the recorded label
  // and the loadable flag. Here the header passes its checks, so the player may choose between a
  // new and a saved weekend.
  EXPECT_FALSE(mode.HandleMenuLabel("HEADERS_LOADED", out));
  EXPECT_EQ(fsm.labels, std::vector<std::string>{"GoToNewOrLoadSelection"});
  EXPECT_TRUE(m_Headers.IsLoadable());

  // Nothing but this entry changes, so the different label below is due to the package alone. The
  // list of labels is then emptied, so that the comparison sees just the second call.
  header->DLCDependency[0] = CObjectId("DLC_MUDPACK");  // saved with a package that is not mounted
  fsm.labels.clear();
  EXPECT_FALSE(mode.HandleMenuLabel("HEADERS_LOADED", out));
  EXPECT_EQ(fsm.labels, std::vector<std::string>{"GoToMissingSavedDLC"});
}

}  // namespace save_headers_tests
