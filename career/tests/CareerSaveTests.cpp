// The career's save: its header's stored form and pre-save step, the checkpoint the flow's states
// write, and a played career with its header and photo saved in the package "Career" of the sample
// save configuration by one save layer and read back by the next.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "career/CareerConfig.h"
#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSaveCheckpointStateBehaviour.h"
#include "career/CareerSaveHeader.h"
#include "career/CareerSaveModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "career/PhotoSavedParams.h"
#include "db/save/ObjectIdSerializer.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/descriptors/Descriptor.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "os/AppDataFolder.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"

// The classes the career's units build at start-up.
extern const KIV::Metadata::Class* const g_CareerSaveHeaderClass;
// The header test compares both pointers with what GetMetadata returns, so each class must have
// one class object, already built when the test starts.
extern const KIV::Metadata::Class* const g_PhotoSavedParamsClass;

namespace career_save_tests {

using namespace GameData;
using SaveGame::CareerSaveHeader;

// Gives each test a copy of the sample save configuration and an application data folder under its
// own root, so that saves written by a test stay out of the user's folder.
class CareerSaveTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: what follows builds on the inherited m_root and writes to
    // paths relative to the working directory.
    gdtest::SampleDbTest::SetUp();
    // A constant clock makes the seeds taken from it the same in each run. TearDown hands back
    // nullptr so that later tests do not inherit it.
    SetModeSeedClock([]() -> long long { return 987654321; });
    namespace fs = std::filesystem;
    fs::create_directories("Data/Saves");
    // The walk does not enter subfolders, and copy_file throws on a directory, so the sample
    // folder has to stay flat. Files left by an earlier run are overwritten.
    for (const auto& file : fs::directory_iterator(fs::path(ZEPH_SAMPLE_DATA) / "Saves")) {
      fs::copy_file(file.path(), fs::path("Data/Saves") / file.path().filename(), fs::copy_options::overwrite_existing);
    }
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards.
    if (const char* old = std::getenv("ZEPH_APPDATA")) m_oldAppData = old;
    ::setenv("ZEPH_APPDATA", (m_root + "/appdata").c_str(), 1);
    // Asked for only after the variable is set, so the folder found is the test's own. A failure
    // here skips the test body, but TearDown still runs and restores the variable.
    ASSERT_TRUE(os::GetApplicationDataFolder(m_appData));
  }
  void TearDown() override {
    // An empty m_oldAppData stands for a variable that was not set, so it is removed again and not
    // set to an empty value.
    if (m_oldAppData.empty()) {
      ::unsetenv("ZEPH_APPDATA");
    } else {
      ::setenv("ZEPH_APPDATA", m_oldAppData.c_str(), 1);
    }
    SetModeSeedClock(nullptr);
    gdtest::SampleDbTest::TearDown();
  }

  std::string m_appData;
  std::string m_oldAppData;
};

// A career with its modules and save header as its controller holds them, the player in TEAM_VORTA.
struct SavedCareer {
  // The members point at one another: the header at the controller and the config, the save module
  // at the checkpoint data inside the config. An object of this struct must therefore stay where
  // it was built and not be copied or moved. The config is declared before the save module, whose
  // initializer takes an address inside it.
  CMacroController controller{nullptr};
  Options options;
  CareerConfig config;
  CareerSaveHeader header;
  CareerDynamicQueriesModule queries;
  CareerSeasonInfoModule season;
  CareerSaveModule save{&config.m_oCareerSaveCheckpointData};
  // The buffer has its full size from the start and holds zeros, while photoSize tells how many of
  // its bytes count as the photo.
  std::vector<KIV::uint8> photo = std::vector<KIV::uint8>(530000);
  KIV::uint64 photoSize = 0;

  SavedCareer() {
    config.SetOptions(&options);
    season.Bind(&config.m_oCareerPlayerData, &config.m_oCareerSeason);
    controller.AddModule(&queries);
    controller.AddModule(&save);
    controller.AddModule(&season);
    // Through these two links the header's pre-save step reaches the career. A header without
    // them, as in the first header test, keeps its season number.
    header.SetModuleHandler(&controller);
    header.SetCareer(&config);
  }

  // A save layer as the program starts it, with the career's package bound as its controller binds it.
  std::unique_ptr<SaveSystem::SaveSystemLayer> Layer(const std::string& appData) {
    auto layer = std::make_unique<SaveSystem::SaveSystemLayer>();
    // The order matters: the path is set before Init, the layer file is loaded next, and only then
    // is the state prepared and the core adjusted.
    layer->SetSavePath(appData.c_str());
    layer->Init(0);
    EXPECT_TRUE(layer->Load(SaveSystem::SaveSystemLayer::kLayerFile));
    layer->PrepareState();
    layer->GetCore()->SetRunOnCallingThread(true);
    // The header and the body hold object ids, so their serializer has to be registered before a
    // flow reads or writes them.
    DB::ObjectIdSerializer::Register(*layer->GetSerializerRegistry());
    // The binders keep plain addresses of this object's header, config and photo buffer. The layer
    // must not run a flow once the career is gone, which is why the tests create it after the
    // career and so destroy it first.
    auto* h = MemNew<SaveSystem::MetadataTargetBinder>();
    h->SetObject(&header, CareerSaveHeader::GetMetadata(), false);
    auto* b = MemNew<SaveSystem::MetadataTargetBinder>();
    b->SetObject(&config, CareerConfig::GetMetadata(), false);
    auto* p = MemNew<SaveSystem::RawBufferTargetBinder>();
    // The size is passed by address because it works both ways: a save takes from it how many
    // bytes to write, and a load puts into it how many were read.
    p->SetBuffer(photo.data(), photo.size(), &photoSize);
    const CObjectId package("Career");
    // Three separate entries let a flow read the header alone and leave the body and the photo
    // untouched, which the load test relies on.
    EXPECT_TRUE(layer->RegisterBinder(package, CObjectId("Header"), h));
    EXPECT_TRUE(layer->RegisterBinder(package, CObjectId("Body"), b));
    EXPECT_TRUE(layer->RegisterBinder(package, CObjectId("Photo"), p));
    return layer;
  }
};

// Starts a flow of the package and drives the layer by hand until a result arrives. The limit of
// 20000 updates turns a flow that never ends into a returned NOT_STARTED, which fails the caller's
// comparison with SUCCESS instead of hanging the run.
SaveSystem::EResult RunCareerFlow(SaveSystem::SaveSystemLayer& layer, const char* flow) {
  SaveSystem::Requester requester;
  layer.RunPackageFlow(&requester, CObjectId("Career"), CObjectId(flow), nullptr);
  for (int frame = 0; frame < 20000 && requester.m_eFlowResult == SaveSystem::NOT_STARTED; ++frame) layer.Update();
  return requester.m_eFlowResult;
}

// Keeps the posted labels in order, so a test can demand exactly one. Processed labels and sent
// actions are dropped and leave no trace.
struct Labels : public IFSMTransitionHandler {
  std::vector<std::string> posted;
  void PostLabel(const char* label) override { posted.emplace_back(label); }
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
};

// ---- the header

TEST_F(CareerSaveTest, TheHeaderIsStoredAsItsTwoFieldsUnderTheDependentHeader) {
  const KIV::Metadata::Class* meta = CareerSaveHeader::GetMetadata();
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetName(), "CareerSaveHeader");
  EXPECT_EQ(meta->GetParent(), SaveGame::DLCDependentSaveHeader::GetMetadata());
  // The counts are ASSERTs because the lines after them index into the property list.
  ASSERT_EQ(meta->GetPropertyCount(), 2);
  EXPECT_STREQ(meta->GetPropertyAt(0)->GetName(), "CurrentSeason");
  EXPECT_STREQ(meta->GetPropertyAt(1)->GetName(), "IsEmpty");
  EXPECT_NE(meta->GetAction("OnPreSave"), nullptr);
  EXPECT_EQ(g_CareerSaveHeaderClass, meta) << "built at start-up";
  EXPECT_EQ(g_PhotoSavedParamsClass, PhotoSavedParams::GetMetadata());
  EXPECT_STREQ(g_PhotoSavedParamsClass->GetName(), "PhotoSavedParams");
  ASSERT_EQ(PhotoSavedParams::GetMetadata()->GetPropertyCount(), 1);
  EXPECT_STREQ(PhotoSavedParams::GetMetadata()->GetPropertyAt(0)->GetName(), "m_iPhotoCount");

  CareerSaveHeader header;
  EXPECT_TRUE(header.IsEmpty);
  EXPECT_EQ(header.CurrentSeason, 0u);
  EXPECT_EQ(header.GetHeaderClassID(), CObjectId("CareerSaveHeader"));
  EXPECT_TRUE(header.GetClassID().IsA(SaveGame::DLCDependentSaveHeader::s_ClassID));
  EXPECT_TRUE(header.IsValid()) << "it depends on no content package";
  // The unknown package goes into slot 3 while the count says 1, so the pre-save step has to clear
  // the slots as well as the count to make the header valid again.
  header.DLCDependency[3] = CObjectId("NO_SUCH_PACKAGE");
  header.DependencyNum = 1;
  EXPECT_FALSE(header.IsValid());
  // Invoked by name through the metadata, which also proves that the action is tied to the method;
  // the next test calls the method directly.
  ASSERT_TRUE(CareerSaveHeader::GetMetadata()->GetAction("OnPreSave")->Invoke(&header));
  EXPECT_TRUE(header.IsValid()) << "the pre-save step clears the dependencies";
  EXPECT_EQ(header.DependencyNum, 0);
  EXPECT_GT(header.Year, 2000) << "stamped";
  EXPECT_EQ(header.CurrentSeason, 0u) << "without its controller";
}

TEST_F(CareerSaveTest, TheHeaderCountsTheSeasonsTheCareerHasCompleted) {
  for (const KIV::uint32 completed : {0u, 2u}) {
    SavedCareer career;
    // 77 is neither of the expected results. Without it, the case of no completed seasons would
    // pass even if the pre-save step never wrote the field, since a new header already holds 0.
    career.header.CurrentSeason = 77;
    for (KIV::uint32 i = 0; i < completed; ++i) career.config.IncrementCompletedSeasonCount();
    // A further season is prepared on top of the completed ones. With two completed the header
    // must say 2 and not 3, so the season under way is not counted.
    ASSERT_TRUE(career.config.PrepareNewSeason());
    career.header.OnPreSave();
    EXPECT_EQ(career.header.CurrentSeason, completed);
  }
}

// ---- the checkpoint

TEST_F(CareerSaveTest, ACheckpointStateWritesItsNameIntoTheCareerAndSaysSo) {
  SavedCareer career;
  struct Case {
    const char* what;
    const char* property;  // null: the descriptor has none
    const char* stored;
  };
  // Kept in a named string because the case table below stores only the pointer from c_str.
  const std::string longName = "CareerAfterTheSeasonsLastEventRewards";  // 37 characters
  const Case cases[] = {
      {"a name", "AfterRewards", "AfterRewards"},
      {"a name of 37 characters keeps 31", longName.c_str(), "CareerAfterTheSeasonsLastEventR"},
      {"no property: the empty name", nullptr, ""},
  };
  for (const Case& c : cases) {
    Descriptor descriptor;
    // For the null case the descriptor gets no property at all, which is different from a property
    // with an empty value.
    if (c.property != nullptr) descriptor.AddProperty("SaveCheckpoint", c.property, "", MergeAction::None);
    Labels labels;
    StateBehaviour* behaviour = CareerSaveCheckpointStateBehaviour::Create();
    ASSERT_NE(behaviour, nullptr);
    // Descriptor, context and listener must all be set before OnEnter, which reads the name from
    // the first, finds the save module through the second and posts its label to the third.
    behaviour->SetDescriptor(&descriptor);
    behaviour->SetContext(&career.controller);
    behaviour->SetListener(&labels);
    behaviour->OnEnter();
    // The behaviour is destroyed before the name is checked, so the name has to live in the
    // career's own data and not in the behaviour.
    StateBehaviour::Destroy(behaviour);
    EXPECT_STREQ(career.save.GetCheckpointName(), c.stored) << c.what;
    EXPECT_EQ(labels.posted, std::vector<std::string>{"SAVE_CP_SET"}) << c.what;
  }
  // A shorter name leaves nothing of the longer one behind it.
  career.save.SetCheckpointName("CareerAfterTheSeasonsLastEventRewards");
  // The field has 32 bytes, so 31 characters and the terminator fit. After the long name, "Mail"
  // must leave 4 letters and 28 zero bytes. The string is built with an explicit length of 32
  // because a plain comparison would stop at the first zero and miss leftovers.
  career.save.SetCheckpointName("Mail");
  EXPECT_EQ(std::string(career.config.m_oCareerSaveCheckpointData.m_szCheckpointName, 32), std::string("Mail") + std::string(28, '\0'));
  // Null clears the name: a bound module then returns an empty string, while the unbound one below
  // returns null.
  career.save.SetCheckpointName(nullptr);
  EXPECT_STREQ(career.save.GetCheckpointName(), "");

  // Outside a career the state only says it is done.
  Labels labels;
  // This controller has no save module and the behaviour gets no descriptor, yet the label must
  // still be posted, or a flow waiting for it would not go on.
  CMacroController other(nullptr);
  CareerSaveCheckpointStateBehaviour alone;
  alone.SetContext(&other);
  alone.SetListener(&labels);
  alone.OnEnter();
  EXPECT_EQ(labels.posted, std::vector<std::string>{"SAVE_CP_SET"});
  CareerSaveModule unbound;
  EXPECT_EQ(unbound.GetCheckpointName(), nullptr);
  // Without checkpoint data there is nowhere to write, so the call must simply return.
  unbound.SetCheckpointName("Ignored");
}

// ---- the package

TEST_F(CareerSaveTest, APlayedCareerIsSavedInItsPackageAndReadBackByTheNextLayer) {
  std::vector<KIV::uint8> bodyBefore;
  // Declared outside the block so that it outlives the first career. When the block ends, that
  // career and its layer are gone, and the second career can get its values only from the saved
  // files.
  CObjectId opponent;
  {
    SavedCareer career;
    career.header.IsEmpty = false;  // "START_NEW_CAREER"
    career.season.SetCurrentTeam(CObjectId("TEAM_VORTA"));
    career.config.StartCareer(false);
    career.config.m_bStarted = true;
    ASSERT_TRUE(career.config.PrepareNewSeason());
    career.config.NewSeasonReset();
    // The event index starts at -1, before the first event. This step moves it to 0, and the two
    // further steps below take it to 2, the value expected after the save and after the load.
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    // Opens the history record of event 0. The opponent is then entered into it and the record
    // completed, so all three calls have to come before the season moves on. Events 1 and 2 get no
    // record.
    ASSERT_TRUE(career.season.AddCurrentEventInfo());
    career.season.SetActualSpecialOpponentId(CObjectId("PIL_04"));
    career.season.CompleteCurrentEventInfo(false);
    // Past the MX2 weekend, to the season's last event.
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    career.season.SetReputation(4321);
    career.save.SetCheckpointName("CareerMagazine");
    // The cast keeps the low byte, so index 37 gives 259 and stores 3. As 7 is odd, the pattern
    // runs through all 256 values before repeating, and shifted or missing data shows up.
    for (size_t i = 0; i < career.photo.size(); ++i) career.photo[i] = static_cast<KIV::uint8>(i * 7);
    // The size starts at 0, so it has to be set for the photo's bytes to be saved.
    career.photoSize = career.photo.size();
    auto layer = career.Layer(m_appData);
    ASSERT_EQ(RunCareerFlow(*layer, "Save"), SaveSystem::SUCCESS);
    EXPECT_EQ(layer->CountInstances(CObjectId("Career")), 1);
    EXPECT_EQ(career.season.GetCurrentEventIndex(), 2) << "saving changed nothing";
    EXPECT_EQ(career.config.m_oCareerSeason.GetChampionshipContainer(CObjectId("MX1"))->GetWeekendCount(), 2u)
        << "the calendars are back after the save";
    opponent = career.queries.GetSpecialOpponentOfEvent(0);
  }
  EXPECT_EQ(opponent, CObjectId("PIL_04"));

  // A new career holds an empty header, event index -1, no photo size and a zeroed buffer. Values
  // below that differ from these must have come from the package.
  SavedCareer loaded;
  auto layer = loaded.Layer(m_appData);
  // The header first, as the menus read it before offering the load (the sample flows' header read
  // serves every package), then the body and the photo.
  ASSERT_EQ(RunCareerFlow(*layer, "LoadQuickRaceHeader"), SaveSystem::SUCCESS);
  EXPECT_FALSE(loaded.header.IsEmpty);
  EXPECT_EQ(loaded.season.GetCurrentEventIndex(), -1) << "the body is not read with the header";
  ASSERT_EQ(RunCareerFlow(*layer, "Load"), SaveSystem::SUCCESS);
  EXPECT_EQ(loaded.header.CurrentSeason, 0u) << "no season completed yet";
  EXPECT_TRUE(loaded.config.m_bStarted);
  EXPECT_EQ(loaded.season.GetSeasonId(), CObjectId("CS_FIRST"));
  EXPECT_EQ(loaded.season.GetCurrentEventIndex(), 2);
  EXPECT_EQ(loaded.season.GetCurrentEventWeekendId(), CObjectId("WE_BRENNLAND"));
  EXPECT_EQ(loaded.season.GetCurrentTeamId(), CObjectId("TEAM_VORTA"));
  EXPECT_EQ(loaded.season.GetCurrentCategoryId(), CObjectId("MX1"));
  EXPECT_EQ(loaded.season.GetReputation(), 4321u);
  EXPECT_TRUE(loaded.season.IsEventEnded(CObjectId("WE_ALDORIA")));
  EXPECT_EQ(loaded.queries.GetSpecialOpponentOfEvent(0), CObjectId("PIL_04"));
  // The season stands at its last event, which has not been run and so still counts as remaining.
  EXPECT_EQ(loaded.queries.GetRemainingEventCount(-1), 1u);
  // Event 1 was passed without a record, so the last ended event with results is still event 0.
  EXPECT_EQ(loaded.queries.GetLastEndedEventIndexWithResults(), 0);
  CObjectId window;
  EXPECT_TRUE(loaded.season.GetCurrentTransferWindow(window));
  EXPECT_EQ(window, CObjectId("TW_MIDSEASON"));
  EXPECT_STREQ(loaded.save.GetCheckpointName(), "CareerMagazine");
  EXPECT_EQ(loaded.config.m_oCareerSeason.GetChampionshipContainer(CObjectId("MX1"))->GetWeekendCount(), 2u);
  ASSERT_EQ(loaded.photoSize, 530000u);
  bool same = true;
  // Stops at the first difference, so a damaged photo gives one failure and not one for each of
  // its 530000 bytes.
  for (size_t i = 0; i < loaded.photo.size() && same; ++i) same = loaded.photo[i] == static_cast<KIV::uint8>(i * 7);
  EXPECT_TRUE(same) << "the photo buffer";
}

// A career body with one byte changed is read into a new career as the save system reads it (the
// check walk, then the read): a refused read leaves the new career byte for byte as it was, a taken
// one leaves a career that saves again and what careers share as it was, and none crashes (the
// sanitizer build sees stale pointers).
// The bytes are every byte of the body's first stretch (identities, counts, the history's owning
// pointers) and a spread over the rest, each with a low bit and with a high byte changed.
TEST_F(CareerSaveTest, ACareerBodyWithOneByteChangedIsReadWholeOrNotAtAll) {
  // The context keeps a pointer to the registry, so the registry is declared first and filled
  // before anything is serialized.
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::Serializable::RegisterSerializer(registry);
  const SaveSystem::SerializerContext context{&registry, true, 0};
  const KIV::Metadata::Class* cls = CareerConfig::GetMetadata();
  // Measures the career first, then writes it into a buffer of exactly that size; a result of 0
  // means success. The bytes serve as a fingerprint for comparing careers, and the call itself
  // checks that a career can still be saved.
  const auto bytesOf = [&](CareerConfig& config) {
    std::vector<KIV::uint8> bytes(static_cast<size_t>(context.CalculateSize(cls, &config)));
    EXPECT_EQ(context.Serialize(cls, &config, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);
    return bytes;
  };
  std::vector<KIV::uint8> good;
  {
    SavedCareer career;
    career.season.SetCurrentTeam(CObjectId("TEAM_VORTA"));
    career.config.StartCareer(false);
    career.config.m_bStarted = true;
    ASSERT_TRUE(career.config.PrepareNewSeason());
    career.config.NewSeasonReset();
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    // One completed event puts a record into the history, so the damaged bodies also reach the
    // data behind its owning pointers.
    ASSERT_TRUE(career.season.AddCurrentEventInfo());
    career.season.CompleteCurrentEventInfo(false);
    ASSERT_EQ(career.config.AdvanceSeason(), CareerSeason::eInProgress);
    good = bytesOf(career.config);
  }
  {
    SavedCareer empty;
    // The undamaged body has to pass both steps first. Otherwise the refusals counted below would
    // say nothing about the changed byte.
    ASSERT_TRUE(context.Verify(cls, &empty.config, good.data(), static_cast<KIV::uint32>(good.size())));
    ASSERT_EQ(context.Deserialize(cls, &empty.config, good.data(), static_cast<KIV::uint32>(good.size())), 0);
    EXPECT_EQ(bytesOf(empty.config), good) << "the whole body reads back as it was saved";
  }
  std::vector<size_t> positions;
  for (size_t at = 0; at < 160 && at < good.size(); ++at) positions.push_back(at);
  // The step grows with the body so that this part adds at most 40 positions. A body of 4000 bytes
  // gives a step of 101 and 39 positions, from 160 to 3998.
  for (size_t at = 160; at < good.size(); at += good.size() / 40 + 1) positions.push_back(at);
  int refused = 0;
  int taken = 0;
  // What a new career holds, class identities and the records careers point at among it: no taken
  // read may change what careers share.
  std::vector<KIV::uint8> fresh;
  {
    SavedCareer untouched;
    // Taken before any damaged body is read, so it shows the shared data in its untouched state.
    fresh = bytesOf(untouched.config);
  }
  for (size_t at : positions) {
    // Each value flips a single bit, so the damaged body always differs from the good one: a byte
    // of 0x02 becomes 0x03 or 0x82.
    for (KIV::uint8 change : {KIV::uint8{0x01}, KIV::uint8{0x80}}) {
      std::vector<KIV::uint8> damaged = good;
      damaged[at] = static_cast<KIV::uint8>(damaged[at] ^ change);
      // A taken read alters the career, so each change starts with a new one.
      SavedCareer career;
      const std::vector<KIV::uint8> before = bytesOf(career.config);
      const auto size = static_cast<KIV::uint32>(damaged.size());
      if (!context.Verify(cls, &career.config, damaged.data(), size)) {
        ++refused;
        continue;
      }
      // A body can pass the check walk and still be refused here. This is the case where a read
      // that had already begun must leave no trace.
      if (context.Deserialize(cls, &career.config, damaged.data(), size) != 0) {
        ++refused;
        const std::vector<KIV::uint8> after = bytesOf(career.config);
        // Serves only the failure message. The search is bounded by both sizes because a half-read
        // career may serialize to a different length.
        size_t differs = 0;
        while (differs < after.size() && differs < before.size() && after[differs] == before[differs]) ++differs;
        ASSERT_TRUE(after == before) << "a refused read left the career half read (byte " << at << "; from byte "
                                     << differs << " of " << after.size() << ", not " << before.size() << ")";
      } else {
        ++taken;
        // The returned bytes are not needed. Writing the career out walks through what was just
        // read, so a bad pointer is met here, and bytesOf itself expects the write to succeed.
        bytesOf(career.config);
        // Built after the taken read, so damage to class identities or shared records would appear
        // in its bytes.
        SavedCareer next;
        ASSERT_TRUE(bytesOf(next.config) == fresh) << "a taken read (byte " << at << ") changed what careers share";
      }
    }
  }
  // Both outcomes must occur at least once; otherwise the checks in one of the branches would pass
  // without ever having run.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0) << "values of the body read as other values";
}

}  // namespace career_save_tests
