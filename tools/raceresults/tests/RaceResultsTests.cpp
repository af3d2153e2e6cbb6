// The results table tool: a quick race weekend saved by the game's own save device and save stream
// read back into its tables, and the clear failures of a missing or damaged save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RaceResultsTable.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/tests/TempFolderTest.h"
#include "gamelib/race/VehicleResults.h"
#include "savesystem/device/SaveDevice.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"
#include "savesystem/targets/Targets.h"

namespace {

namespace fs = std::filesystem;
using raceresults::RaceTable;

// One line of a session's classification as FillSession takes it. A total below 0 clears both
// finish flags, and laps below 0 makes the rider a participant without any result.
struct Finisher {
  const char* rider;
  float total;  // below 0: retired
  float best;
  int laps;
};

// Each test fills a configuration, writes it with Save under m_root and reads it back through the
// tool's own functions. The package descriptor and its map are members because Save puts the
// descriptor's address in the map and TearDown still has to free the file descriptors.
class RaceResultsTool : public kivtest::TempFolderTest {
 protected:
  void SetUp() override { EnterTempFolder("/tmp/zeph_raceresults_XXXXXX"); }
  void TearDown() override {
    // Save makes these descriptors with MemNew and the package holds them as plain pointers, so
    // they are freed one by one here before the list is emptied.
    for (int i = 0; i < m_package.m_SaveFiles.Count(); ++i) MemDelete(m_package.m_SaveFiles[i]);
    m_package.m_SaveFiles.Clear();
    LeaveTempFolder();
  }

  // The weekend's session `row` of the configuration, its riders in classification order.
  static void FillSession(GameData::QuickRaceConfig& config, int row, const ClassID& session,
                          const std::vector<Finisher>& riders) {
    // The row number gives the session its place in the weekend, and the id says which session it
    // is. A failed ASSERT in this helper leaves only the helper, not the test that called it.
    GameData::EventHistoryItem* item = config.m_pWeekendContainer->History.SetRow(row, session.GetId());
    ASSERT_NE(item, nullptr);
    GameData::EventResult& results = item->GetResults();
    for (size_t place = 0; place < riders.size(); ++place) {
      const ParticipantId who(CObjectId(riders[place].rider));
      ASSERT_TRUE(results.AddParticipant(who));
      // The participant has been added by now, so the rider stays in the weekend's list but gets
      // no result. Moving this check above AddParticipant would lose the case of a rider who did
      // not start.
      if (riders[place].laps < 0) continue;  // in the weekend, never started
      CAbsVehicleResults vehicle;
      vehicle.m_bFinishedOnTrack = riders[place].total >= 0.0f;
      vehicle.bFinish = riders[place].total >= 0.0f;
      vehicle.fRaceTime = riders[place].total;
      vehicle.fBestLap = riders[place].best;
      vehicle.iLap = riders[place].laps;
      // Places are counted from 0 here but from 1 in the rows read back: the first rider is stored
      // with 0 and expected as position 1.
      vehicle.iPos = static_cast<int>(place);
      ASSERT_TRUE(results.SetParticipantResult(who, vehicle, false));
    }
  }

  // Writes the configuration as the game's "QuickRace" save of the folder, with the game's writer.
  void Save(GameData::QuickRaceConfig& config) {
    // The body's target is given the registry's address, so the serializers are registered first
    // and the registry lives until the device has saved.
    SaveSystem::SerializerRegistry registry;
    DB::ObjectIdSerializer::Register(registry);
    SaveSystem::Serializable::RegisterSerializer(registry);
    GameData::PhantomDataSlots::RegisterSerializer(registry);
    GameData::XPEarned::RegisterSerializer(registry);
    m_package.m_PackageId = CObjectId("QuickRace");
    std::snprintf(m_package.m_szName, sizeof(m_package.m_szName), "QuickRace");
    // The order counts: the loop that builds the operation takes index 1 for the body, so "Body"
    // has to stay second.
    for (const char* name : {"Header", "Body"}) {
      auto* file = MemNew<SaveSystem::SaveFileDescriptor>();
      file->m_Id = CObjectId(name);
      std::snprintf(file->m_szFileName, sizeof(file->m_szFileName), "%s", name);
      file->m_uiType = std::string(name) == "Body" ? SaveSystem::SaveFileDescriptor::kTypeBody
                                                   : SaveSystem::SaveFileDescriptor::kTypeHeader;
      file->m_iContains = SaveSystem::SaveFileDescriptor::kContainsSerializable;
      m_package.m_SaveFiles.PushBack(file);
    }
    // The map and the operation below both point to the same member descriptor, which therefore
    // needs its id and files filled in before the device runs.
    m_packages.Insert(m_package.m_PackageId, &m_package);
    SaveSystem::PC_SaveDevice device;
    device.SetRoot(m_root.c_str());
    device.SetPackages(&m_packages);
    SaveSystem::DeviceOperation operation;
    operation.m_pPackage = &m_package;
    // The target is bound to this array's address, and static storage keeps it valid for as long
    // as anything refers to it. The content is only filler; the tests compare what comes from the
    // body.
    static KIV::uint8 header[16] = {1, 2, 3};
    for (int i = 0; i < m_package.m_SaveFiles.Count(); ++i) {
      SaveSystem::DeviceOperation::ElementSlot element;
      element.m_pFile = m_package.m_SaveFiles[i];
      // The body is written from the configuration through its metadata, while the header is a
      // plain block of bytes. Either target gets its source before Prepare is called.
      if (i == 1) {
        auto* target = MemNew<SaveSystem::MetadataElementTarget>(&registry);
        target->SetObject(GameData::QuickRaceConfig::GetMetadata(), &config);
        target->Prepare();
        element.m_pTarget = target;
      } else {
        auto* target = MemNew<SaveSystem::MemBufferElementTarget>();
        target->Bind(header, sizeof header, nullptr);
        target->Prepare();
        element.m_pTarget = target;
      }
      operation.m_Elements.PushBack(element);
    }
    KIV::uint64 size = 0;
    ASSERT_EQ(device.Save(operation, size), SaveSystem::SUCCESS);
  }

  // The file Save produces, which the damage test reads, overwrites and removes directly.
  std::string SavePath() const { return m_root + "/Saves/QuickRace"; }

  SaveSystem::PackageDescriptor m_package;
  SaveSystem::PackageMap m_packages;
};

// The two races have different orders and the first has a retired rider and one who never started,
// so a reader that reused one race's order or listed every participant would fail.
TEST_F(RaceResultsTool, ReadsBackEachRaceOfTheSavedWeekendInItsOrder) {
  {
    // The configuration is gone at the end of this block, so what is read afterwards can only come
    // from the file.
    GameData::QuickRaceConfig config;
    FillSession(config, 0, GameData::ContainerClass::Race1Container,
                {{"RIDER_A", 306.953f, 59.5f, 5}, {"RIDER_B", 310.28f, 60.25f, 5}, {"RIDER_C", -1.0f, 0.0f, 2},
                 {"RIDER_D", -1.0f, 0.0f, -1}});
    FillSession(config, 1, GameData::ContainerClass::Race2Container,
                {{"RIDER_C", 308.5f, 58.0f, 5}, {"RIDER_A", 311.0f, 59.0f, 5}, {"RIDER_B", 322.0f, 61.0f, 5}});
    Save(config);
  }
  std::vector<RaceTable> tables;
  std::string error;
  ASSERT_TRUE(raceresults::ReadQuickRaceTables(m_root, tables, error)) << error;
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].session, "race 1");
  EXPECT_EQ(tables[1].session, "race 2");
  // A rider of the weekend who did not start the race is not in its classification.
  const std::vector<std::vector<const char*>> order = {{"RIDER_A", "RIDER_B", "RIDER_C"}, {"RIDER_C", "RIDER_A", "RIDER_B"}};
  for (size_t t = 0; t < 2; ++t) {
    ASSERT_EQ(tables[t].rows.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
      // The key read back has to equal the hash id made from the same name that FillSession used.
      EXPECT_EQ(tables[t].rows[r].rider, CObjectId(order[t][r]).ToUInt64()) << t << " " << r;
    }
  }
  const raceresults::ResultRow& winner = tables[0].rows[0];
  EXPECT_EQ(winner.position, 1);
  EXPECT_FLOAT_EQ(winner.totalTime, 306.953f);
  EXPECT_FLOAT_EQ(winner.bestLap, 59.5f);
  EXPECT_FALSE(winner.retired);
  EXPECT_TRUE(tables[0].rows[2].retired);

  // The printed table: the winner's total, the others' gaps, the retired rider without a time.
  const std::string text = raceresults::FormatTable(tables[0]);
  // 306.953 s is 5 full minutes (300 s) and 6.953 s, with the seconds padded to two digits.
  EXPECT_NE(text.find("5:06.953"), std::string::npos) << text;
  // The second rider's gap to the winner: 310.28 - 306.953 = 3.327 s.
  EXPECT_NE(text.find("+3.327"), std::string::npos) << text;
  EXPECT_NE(text.find("0:59.500"), std::string::npos) << text;
  EXPECT_NE(text.find("retired"), std::string::npos) << text;
  // One heading line and three riders, each ended by a line break, make 4; the rider who did not
  // start adds no line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

// One good save is kept in memory and every case derives its file from it, so each case differs
// from a readable save in one known way.
TEST_F(RaceResultsTool, AMissingOrDamagedSaveIsNamedAndFails) {
  {
    GameData::QuickRaceConfig config;
    FillSession(config, 0, GameData::ContainerClass::Race1Container, {{"RIDER_A", 306.0f, 59.0f, 5}});
    Save(config);
  }
  std::string bytes;
  {
    std::ifstream in(SavePath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Makes sure that the byte changed below, at 2304 + 40 = 2344, lies inside the file; without it
  // a shorter save would be indexed past its end.
  ASSERT_GT(bytes.size(), 3000u);
  struct Case {
    const char* what;
    std::string folder;
    std::string contents;  // written over the save; empty: the save is removed
    const char* named;
  };
  std::string flipped = bytes;
  // An exclusive or with a mask that is not 0 changes the byte whatever its value was, and the
  // file's length stays the same.
  flipped[2304 + 40] = static_cast<char>(flipped[2304 + 40] ^ 0x5A);
  const std::vector<Case> cases = {
      {"no such folder", m_root + "/nowhere", bytes, "/nowhere"},
      {"no save", m_root, "", "/Saves/QuickRace"},
      {"cut short", m_root, bytes.substr(0, bytes.size() / 2), "/Saves/QuickRace"},
      {"not a container", m_root, "just some text", "/Saves/QuickRace"},
      {"body bytes changed", m_root, flipped, "/Saves/QuickRace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case puts the save in its own state, so the one that removes the file does not disturb
    // those after it. In the first case the save is intact and only the folder asked for is wrong.
    if (c.contents.empty()) {
      fs::remove(SavePath());
    } else {
      // The stream is a temporary, closed at the end of the statement, so the contents are in the
      // file before the tool opens it.
      std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << c.contents;
    }
    std::vector<RaceTable> tables;
    std::string error;
    EXPECT_FALSE(raceresults::ReadQuickRaceTables(c.folder, tables, error));
    // The vector is new in each round, so this shows that a failed read hands out no partial
    // tables.
    EXPECT_TRUE(tables.empty());
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

// The riders and bikes named from the game folder's own database and texts; a folder without a game
// is refused by name.
// A weekend saved before its races were run (its rows hold the riders, no places) has no table to show.
TEST_F(RaceResultsTool, ASavedWeekendWithoutRaceResultsFails) {
  {
    GameData::QuickRaceConfig config;
    GameData::EventHistoryItem* item =
        config.m_pWeekendContainer->History.SetRow(0, GameData::ContainerClass::Race1Container.GetId());
    ASSERT_NE(item, nullptr);
    // Only participants are added and no result is set, the same state FillSession gives a rider
    // with laps below 0, but here for the whole weekend.
    for (const char* rider : {"RIDER_A", "RIDER_B"}) ASSERT_TRUE(item->GetResults().AddParticipant(ParticipantId(CObjectId(rider))));
    Save(config);
  }
  std::vector<RaceTable> tables;
  std::string error;
  EXPECT_FALSE(raceresults::ReadQuickRaceTables(m_root, tables, error));
  EXPECT_TRUE(tables.empty());
  // The save itself is readable, so the message has to speak of the absent results and not of a
  // damaged file.
  EXPECT_NE(error.find("/Saves/QuickRace: the saved weekend has no race results"), std::string::npos) << error;
}

TEST_F(RaceResultsTool, NamesTheRidersAndBikesFromTheGameFolder) {
  {
    GameData::QuickRaceConfig config;
    // Two riders the game's database knows and one it does not, so that named and unnamed rows
    // stand in the same table.
    FillSession(config, 0, GameData::ContainerClass::Race1Container,
                {{"PIL_02", 300.0f, 59.0f, 5}, {"PIL_01", 301.5f, 59.5f, 5}, {"NOBODY", 302.0f, 60.0f, 5}});
    Save(config);
  }
  std::vector<RaceTable> tables;
  std::string error;
  ASSERT_TRUE(raceresults::ReadQuickRaceTables(m_root, tables, error)) << error;
  // NameRiders takes the game folder itself, so no OpenGame is needed around it.
  ASSERT_TRUE(raceresults::NameRiders(ZEPH_GAME_DIR, tables, error)) << error;
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].rows.size(), 3u);
  EXPECT_EQ(tables[0].rows[1].riderName, "Arno Vell");
  EXPECT_EQ(tables[0].rows[1].bikeName, "Vorta 450");
  EXPECT_FALSE(tables[0].rows[0].riderName.empty());
  EXPECT_TRUE(tables[0].rows[2].riderName.empty()) << "a rider the database does not know keeps his identifier";
  const std::string text = raceresults::FormatTable(tables[0]);
  EXPECT_NE(text.find("Arno Vell"), std::string::npos) << text;

  // The temporary folder holds saves but no game data.
  EXPECT_FALSE(raceresults::NameRiders(m_root, tables, error));
  EXPECT_NE(error.find("no game folder"), std::string::npos) << error;
}

// With the game folder open the save is read as the game's save configuration describes the quick
// race package; a game folder without that configuration is named, not guessed at.
TEST_F(RaceResultsTool, TakesTheQuickRacePackageFromTheGamesSaveConfiguration) {
  {
    GameData::QuickRaceConfig config;
    FillSession(config, 0, GameData::ContainerClass::Race1Container, {{"PIL_02", 300.0f, 59.0f, 5}, {"PIL_01", 301.5f, 59.5f, 5}});
    Save(config);
  }
  std::vector<RaceTable> tables;
  std::string error;
  ASSERT_TRUE(raceresults::OpenGame(ZEPH_GAME_DIR, error)) << error;
  // EXPECT and not ASSERT, here and at the second read: an ASSERT would leave the test before
  // CloseGame and keep the game mounted for the tests that follow.
  EXPECT_TRUE(raceresults::ReadQuickRaceTables(m_root, tables, error)) << error;
  raceresults::CloseGame();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].rows.size(), 2u);

  const std::string game = m_root + "/othergame";
  // A folder with an empty archive list is enough for OpenGame to succeed, so the failure comes
  // from the read, which finds no save configuration there.
  fs::create_directories(game + "/Data/Saves");
  std::ofstream(game + "/mixfiles.lst") << "";
  ASSERT_TRUE(raceresults::OpenGame(game, error)) << error;
  EXPECT_FALSE(raceresults::ReadQuickRaceTables(m_root, tables, error));
  raceresults::CloseGame();
  EXPECT_NE(error.find("SaveSystemLayer.xml: the game's save configuration cannot be read"), std::string::npos) << error;
}

// The program: its help, and a missing save folder as a message and exit code 1.
TEST_F(RaceResultsTool, TheProgramExplainsItselfAndFailsOnAMissingFolder) {
  // Runs the program through the shell with both output streams sent to one file, so a message is
  // found whichever stream it went to. The file is overwritten by each run. The result is the exit
  // code, or -1 when the program did not exit normally.
  auto run = [&](const std::string& args, std::string& out) {
    const std::string file = m_root + "/out.txt";
    const int status = std::system((std::string(ZEPH_RACERESULTS_PATH) + " " + args + " >" + file + " 2>&1").c_str());
    std::ifstream in(file);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run("--help", out), 0);
  EXPECT_NE(out.find("usage: raceresults [--profile] [--game GAME_FOLDER] SAVE_FOLDER"), std::string::npos) << out;
  EXPECT_EQ(run(m_root + "/nowhere", out), 1);
  EXPECT_NE(out.find("nowhere: no such save folder"), std::string::npos) << out;
  // Code 2 stands for wrong arguments, code 1 for a run that failed.
  EXPECT_EQ(run("", out), 2);
  // The folder is neither a game nor, as yet, one with saves; the expected message shows that the
  // saves are looked for first.
  EXPECT_EQ(run("--game " + m_root + " " + m_root, out), 1);
  EXPECT_NE(out.find(": no saves in this folder"), std::string::npos) << out;
  // The profile is read with its game folder only (its layout follows the game's database); a folder
  // without a saved profile is named.
  EXPECT_EQ(run("--profile " + m_root, out), 2) << out;
  // Giving the flag twice is refused as wrong usage, even with a game folder present.
  EXPECT_EQ(run("--profile --profile --game " + std::string(ZEPH_GAME_DIR) + " " + m_root, out), 2) << out;
  // With this folder in place the run gets past the check for saves and fails on the profile
  // itself.
  fs::create_directories(m_root + "/Saves");
  EXPECT_EQ(run("--profile --game " + std::string(ZEPH_GAME_DIR) + " " + m_root, out), 1);
  EXPECT_NE(out.find("/Saves/GameProgression: there is no saved profile"), std::string::npos) << out;
  std::ofstream(m_root + "/Saves/GameProgression") << "not a profile";
  EXPECT_EQ(run("--profile --game " + std::string(ZEPH_GAME_DIR) + " " + m_root, out), 1);
  EXPECT_NE(out.find("/Saves/GameProgression: the save is damaged"), std::string::npos) << out;
}

}  // namespace
