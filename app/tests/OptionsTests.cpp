// The options record: the language table, the language changes and the volume table.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppTestSupport.h"
#include "app/VEKSettings.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/files/RamDrive.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A temporary game folder holding "Data/loc_e.dat", read through the folders device.
class OptionsTest : public apptest::ShellTest {
 protected:
  // The order counts: the previous folder is noted before the move into the temporary one, and
  // "Data" is a relative path, so it is created only after the move. mkdtemp writes the real name
  // over the X's, which is why the pattern is a writable array and not a pointer to a literal.
  void SetUp() override {
    apptest::ShellTest::SetUp();
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    char pattern[] = "/tmp/zeph_options_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previous = fs::current_path();
    fs::current_path(m_root);
    fs::create_directories("Data");
    SetDefaultFileDevice(kFileDeviceFolders);
    // A marker no table gives: a test that still finds "Before" knows that a load left the folder
    // alone.
    SetLocalisationFolder("Before");
  }
  // The working folder is put back before the temporary tree is deleted, so the process never
  // stands in a removed folder. remove_all gets an error code, so a failed delete does not throw
  // out of the teardown.
  void TearDown() override {
    SetLocalisationFolder("");
    if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
    fs::current_path(m_previous);
    std::error_code ec;
    fs::remove_all(m_root, ec);
    apptest::ShellTest::TearDown();
  }

  // The stream is a temporary: it is closed, and so flushed, at the end of the statement, and the
  // next load reads the whole table. Each call replaces the table before it.
  static void WriteTable(const std::string& text) { std::ofstream("Data/loc_e.dat", std::ios::binary) << text; }

  // Five records whose folders name their record.
  static void WriteFiveLanguages() {
    // A table is the "TXT1" line, the record count, then the records, each closed by its own
    // "EndStruct" line.
    std::string text = "TXT1\n5\n";
    for (int record = 0; record < 5; ++record) {
      text += "szDir Record" + std::to_string(record) + "\ndwLangCode " + std::to_string(record) +
              "\niKmUnit 1\nEndStruct\n";
    }
    WriteTable(text);
  }

  // As a std::string the folder is compared by its text in the checks.
  static std::string Folder() { return GetLocalisationFolder(); }

  std::string m_root;
  fs::path m_previous;
};

TEST_F(OptionsTest, LanguageIndexSelectsItsRecord) {
  struct Case {
    int language, record;
  };
  // The language index is not the record number: language 1 is record 4, 3 is record 1 and 4 is
  // record 3. Indexes outside the table, here 5 and -1, fall back to record 0.
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{2, 2}, Case{3, 1}, Case{4, 3}, Case{5, 0}, Case{-1, 0}}) {
    EXPECT_EQ(CVEKSettings::LanguageRecordIndex(c.language), c.record) << c.language;
  }
}

TEST_F(OptionsTest, ConstructionAppliesTheLanguageTable) {
  WriteFiveLanguages();
  CVEKSettings settings;  // the launcher has no language here: English, record 0
  EXPECT_EQ(CVEKSettings::GetInstance(), &settings);
  EXPECT_EQ(settings.GetCurrent().language, 0);
  EXPECT_EQ(Folder(), "Record0");
  EXPECT_EQ(settings.GetKept().iXScreenOffset, -1);
  EXPECT_EQ(settings.GetCurrent().iOpponentsNumber, 7);
  EXPECT_EQ(settings.GetCurrent().uScrubHelpMode, 1u);
  EXPECT_TRUE(settings.GetCurrent().bShowRacingLine);
  // The table load made by the constructor does not count as a language change.
  EXPECT_FALSE(settings.HasLanguageChanged());
  for (int volume = 0; volume < kVolumeCount; ++volume) EXPECT_EQ(settings.GetVolumes()[volume], 10);
}

// The inner scope ends the object's life before the check, so a pointer left behind would show.
TEST_F(OptionsTest, GlobalRecordGoesWithTheObject) {
  WriteFiveLanguages();
  { CVEKSettings settings; }
  EXPECT_EQ(CVEKSettings::GetInstance(), nullptr);
}

TEST_F(OptionsTest, SetLanguageReloadsOnlyForAnotherLanguage) {
  WriteFiveLanguages();
  CVEKSettings settings;
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  ASSERT_NE(drive, nullptr);
  // Puts a file into the RAM drive under the key of the language files, so its absence later shows
  // that a language change dropped them. ASSERT macros return without a value, so the lambda has
  // to return void; a failure ends only the lambda.
  auto keepLanguageFile = [drive] {
    unsigned char* block = CZL_RamDrive::AllocateBlock(4);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "text", 4);
    ASSERT_TRUE(drive->Insert("Data\\Texts.bin", block, 4, CVEKSettings::kLanguageFilesKey, nullptr));
  };
  keepLanguageFile();

  settings.SetLanguage(0);  // the kept language: nothing happens
  EXPECT_TRUE(drive->Contains("Data\\Texts.bin"));
  EXPECT_FALSE(settings.HasLanguageChanged());

  struct Case {
    KIV::uint8 index, stored;
    const char* folder;
  };
  // Each case differs from the language kept by the one before, so each is a real change. Index 7
  // is no language and is stored as 0; coming after 4, it still reloads and selects "Record0".
  for (const Case& c : {Case{1, 1, "Record4"}, Case{2, 2, "Record2"}, Case{3, 3, "Record1"}, Case{4, 4, "Record3"},
                        Case{7, 0, "Record0"}}) {
    SCOPED_TRACE(static_cast<int>(c.index));
    settings.SetLanguage(c.index);
    EXPECT_EQ(settings.GetCurrent().language, c.stored);
    EXPECT_EQ(settings.GetKept().language, c.stored);
    EXPECT_EQ(Folder(), c.folder);
    EXPECT_TRUE(settings.HasLanguageChanged());
    EXPECT_FALSE(drive->Contains("Data\\Texts.bin")) << "language files are read again";
    // The change has just dropped the file; without a new one the next case would pass the check
    // above without proving anything.
    keepLanguageFile();
  }
}

TEST_F(OptionsTest, OverlongFolderIsRefused) {
  // The constructor loads this table itself, so the refusal is already visible in the folder
  // before the explicit load below returns false.
  WriteTable("TXT1\n1\nszDir " + std::string(300, 'F') + "\ndwLangCode 9\niKmUnit 0\nEndStruct\n");
  CVEKSettings settings;
  EXPECT_EQ(Folder(), "Before");
  EXPECT_FALSE(settings.LoadLanguageTable());
  // The longest name that fits is taken.
  WriteTable("TXT1\n1\nszDir " + std::string(CVEKSettings::kMaxLanguageFolderLength, 'F') +
             "\ndwLangCode 9\niKmUnit 0\nEndStruct\n");
  EXPECT_TRUE(settings.LoadLanguageTable());
  EXPECT_EQ(Folder(), std::string(CVEKSettings::kMaxLanguageFolderLength, 'F'));
}

TEST_F(OptionsTest, ShortOrMissingTableLeavesTheFolder) {
  WriteTable("TXT1\n2\nszDir Record0\nEndStruct\nszDir Record1\nEndStruct\n");
  CVEKSettings settings;
  EXPECT_EQ(Folder(), "Record0");
  // The constructor has set "Record0", so the marker is put back to tell an untouched folder from
  // a loaded one.
  SetLocalisationFolder("Before");
  settings.SetLanguage(1);  // record 4 of a table of two
  EXPECT_EQ(Folder(), "Before");
  fs::remove("Data/loc_e.dat");
  // Language 3 wants record 1, which the table of two did have, so here it is the missing file
  // alone that leaves the folder.
  settings.SetLanguage(3);
  EXPECT_EQ(Folder(), "Before");
}

// A table that is there but damaged leaves the folder and says what is wrong: its count, or a
// record of that count without its folder. A damaged "EndStruct" used to run the first record into
// the next ones, and the first language silently took a later record's folder.
TEST_F(OptionsTest, DamagedTableLeavesTheFolderAndSaysWhatIsWrong) {
  std::string five = "TXT1\n5\n";
  for (const char* folder : {"UkEnglish", "German", "French", "Spanish", "Italian"}) {
    five += std::string("szDir ") + folder + "\ndwLangCode 9\niKmUnit 1\nEndStruct\n";
  }
  // Only the first "EndStruct" is broken, so record 0 runs on to the end line of the second one.
  // Four end lines are left for five records: records 0 to 3 use them up and the file ends in
  // record 4, counted from 0.
  std::string runOn = five;
  runOn.replace(runOn.find("EndStruct"), 9, "End\tStruct");
  struct Case {
    const char* name;
    std::string table;
    std::string damage;
  };
  // The damage texts count records from 0. The half table shows it: the five records make 242
  // bytes, the cut falls at 121, and record 2 starts at byte 102, so its "EndStruct" is the first
  // one missing.
  const Case cases[] = {
      {"empty", "", "its record count is 0: it names no language"},
      {"no count", "TXT1\nszDir UkEnglish\nEndStruct\n", "its record count is 0: it names no language"},
      {"cut in half", five.substr(0, five.size() / 2),
       "the file ends before the \"EndStruct\" of record 2 of its 5"},
      {"the first record's end damaged", runOn, "the file ends before the \"EndStruct\" of record 4 of its 5"},
      {"a record without its folder", "TXT1\n2\nszDir A\nEndStruct\ndwLangCode 9\nEndStruct\n",
       "record 1 of its 2 gives no \"szDir\" (its localisation folder)"},
      {"a folder too long", "TXT1\n1\nszDir " + std::string(300, 'F') + "\nEndStruct\n",
       "the \"szDir\" of record 0 is longer than 259 characters"},
  };
  CVEKSettings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTable(c.table);
    // Set anew for each table, so that a folder wrongly taken by one case cannot fail the next
    // ones.
    SetLocalisationFolder("Before");
    EXPECT_FALSE(settings.LoadLanguageTable());
    EXPECT_EQ(Folder(), "Before");
    EXPECT_EQ(settings.GetLanguageTableDamage(), c.damage);
  }
  WriteTable(five);
  EXPECT_TRUE(settings.LoadLanguageTable());
  EXPECT_EQ(Folder(), "UkEnglish");
  EXPECT_EQ(settings.GetLanguageTableDamage(), "") << "forgotten once the table reads";
  fs::remove("Data/loc_e.dat");
  EXPECT_FALSE(settings.LoadLanguageTable());
  EXPECT_EQ(settings.GetLanguageTableDamage(), "") << "a missing table is not damaged";
}

TEST_F(OptionsTest, ClampLanguage) {
  WriteFiveLanguages();
  CVEKSettings settings;
  SVEKOptions block = settings.Snapshot();
  block.language = 200;  // -56 as a signed byte
  settings.SetCurrentOptions(block);
  // The byte is judged as signed: 200 reads as -56, below the first language, and becomes 0.
  settings.ClampLanguage();
  EXPECT_EQ(settings.GetCurrent().language, 0);
  block.language = 4;
  settings.SetCurrentOptions(block);
  // Language 4 is in range and stays; this variant also loads the table, and language 4 selects
  // record 3.
  settings.ClampAndReloadLanguage();
  EXPECT_EQ(settings.GetCurrent().language, 4);
  EXPECT_EQ(Folder(), "Record3");
}

TEST_F(OptionsTest, ChangedOnlyWhenTheBlockDiffers) {
  WriteFiveLanguages();
  CVEKSettings settings;
  SVEKOptions block = settings.Snapshot();
  settings.SetCurrentOptions(block);
  EXPECT_EQ(settings.GetCurrent().changed, 0);
  block.bTractionControl = true;
  settings.SetCurrentOptions(block);
  EXPECT_EQ(settings.GetCurrent().changed, 1);
  // A new snapshot of the changed values compares equal again.
  block = settings.Snapshot();
  // The flag is itself a member of the block, so it is cleared in the copy before the block is
  // handed back.
  block.changed = 0;
  settings.SetCurrentOptions(block);
  EXPECT_EQ(settings.GetCurrent().changed, 0);
  // The pointer leads into the record's own table: a write through it shows in GetVolumes at once,
  // with no call to store it.
  KIV::uint8* volumes = settings.EditVolumes();
  volumes[kVolumeVoice] = 3;
  EXPECT_EQ(settings.GetVolumes()[kVolumeVoice], 3);
}

TEST_F(OptionsTest, VolumeTable) {
  struct Case {
    int volume, channel;
  };
  // Both ends outside the table, kVolumeCount and -1, give channel -1.
  for (const Case& c : {Case{kVolumeMusic, 13}, Case{kVolumeMenuMusic, 12}, Case{kVolumeSoundFX, 9},
                        Case{kVolumeSpecialFX, 8}, Case{kVolumeMenuFX, 11}, Case{kVolumeVoice, 10},
                        Case{kVolumeEngine, 14}, Case{kVolumeCount, -1}, Case{-1, -1}}) {
    EXPECT_EQ(CVEKSettings::VolumeChannel(c.volume), c.channel) << c.volume;
  }
  EXPECT_FLOAT_EQ(CVEKSettings::VolumeLevel(10), 1.0f);
  EXPECT_FLOAT_EQ(CVEKSettings::VolumeLevel(3), 0.3f);
  EXPECT_FALSE(CVEKSettings::VolumeLevelDiffers(1.0f, 10));
  // A volume of 10 is level 1.0; 0.99995 is only 0.00005 away and counts as equal, while 0.9 below
  // is a real difference.
  EXPECT_FALSE(CVEKSettings::VolumeLevelDiffers(0.99995f, 10));
  EXPECT_TRUE(CVEKSettings::VolumeLevelDiffers(0.9f, 10));
  EXPECT_TRUE(CVEKSettings::VolumeLevelDiffers(0.0f, 1));
}

// The mixer's seven option groups, named by the audio configuration in the sound manager's
// channel-table order.
class VolumesTest : public soundtest::SoundLibTest {
 protected:
  // The tests address a group by its index here, so the expected levels must be listed in this
  // same order.
  static constexpr const char* kGroups[7] = {"SpecialFX", "SoundFX", "Voice", "MenuFX",
                                             "MenuMusic", "RaceMusic", "EngineGroup"};
  // The pointer leads into m_settings, so the string must not change while the text is in use.
  const char* Settings() const override { return m_settings.c_str(); }
  // The settings text is finished before the base SetUp runs, and the audio configuration is in
  // place before a test first asks for the sound manager. Each name gives one channel, one group
  // and one link: "Voice" makes the channel "VoiceCh", the group "Voice" that holds it and a link
  // from the option "Voice" to that group.
  void SetUp() override {
    m_settings = "<AudioManagerSettings>";
    std::string links;
    for (const char* group : kGroups) {
      m_settings += std::string("<Channels><ChannelId>") + group + "Ch</ChannelId></Channels>";
      m_settings += std::string("<ChannelsGroup><GroupId>") + group + "</GroupId><Channels>" + group +
                    "Ch</Channels></ChannelsGroup>";
      links += std::string("<") + group + ">" + group + "</" + group + ">";
    }
    m_settings += "</AudioManagerSettings>";
    soundtest::SoundLibTest::SetUp();
    ASSERT_TRUE(MakeImage("sfx/AudioConfig.xml",
                          "<AudioConfig><UIOptionChannelsGroupLink>" + links + "</UIOptionChannelsGroupLink></AudioConfig>"));
  }
  // The sound manager goes first, while the mixer set up by the base fixture still exists.
  void TearDown() override {
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  float Attenuator(int group) { return manager->GetMixer()->GetGroupVolumeAttenuator(CObjectId(kGroups[group])); }
  std::string m_settings;
};

TEST_F(VolumesTest, TheSevenVolumesBecomeTheOptionGroupsAttenuators) {
  CVEKSettings settings;
  KIV::uint8* volumes = settings.EditVolumes();
  settings.Apply();  // no sound manager yet: nothing
  EXPECT_FLOAT_EQ(Attenuator(0), 1.0f);

  // This first GetInstance call makes the sound manager, so the Apply below reaches the mixer
  // where the earlier one did not.
  ASSERT_NE(CZL_SoundManager::GetInstance()->GetAudioConfig(), nullptr);
  // Seven different values, so that two swapped groups would show: volume 1 becomes level 0.1,
  // volume 7 becomes 0.7.
  volumes[kVolumeMusic] = 1;
  volumes[kVolumeMenuMusic] = 2;
  volumes[kVolumeSoundFX] = 3;
  volumes[kVolumeSpecialFX] = 4;
  volumes[kVolumeMenuFX] = 5;
  volumes[kVolumeVoice] = 6;
  volumes[kVolumeEngine] = 7;
  settings.Apply();
  // SpecialFX, SoundFX, Voice, MenuFX, MenuMusic, RaceMusic, EngineGroup.
  const float expected[7] = {0.4f, 0.3f, 0.6f, 0.5f, 0.2f, 0.1f, 0.7f};
  for (int group = 0; group < 7; ++group) EXPECT_FLOAT_EQ(Attenuator(group), expected[group]) << kGroups[group];

  // A level within 0.0001 of the option is left as it is.
  manager->GetMixer()->SetGroupVolumeAttenuator(CObjectId("Voice"), 0.60005f);
  // 0.3002 is 0.0002 away from the option's 0.3, outside the tolerance, so it is set back; 0.60005
  // is 0.00005 from 0.6 and stays.
  manager->GetMixer()->SetGroupVolumeAttenuator(CObjectId("SoundFX"), 0.3002f);
  settings.ApplyVolumes();
  EXPECT_FLOAT_EQ(Attenuator(2), 0.60005f);
  EXPECT_FLOAT_EQ(Attenuator(1), 0.3f);
}

TEST_F(OptionsTest, GameModelOwnsTheRecord) {
  WriteFiveLanguages();
  {
    CVEK_GameModel model;
    ASSERT_NE(model.GetSettings(), nullptr);
    EXPECT_EQ(CVEKSettings::GetInstance(), model.GetSettings());
    EXPECT_NE(CZL_SoundManager::FindInstance(), nullptr) << "the model makes the sound manager";
    model.SetStartupState(3);
    EXPECT_EQ(model.GetStartupState(), 3);
  }
  // Leaving the scope destroys the model, and both the options record and the sound manager go
  // with it.
  EXPECT_EQ(CVEKSettings::GetInstance(), nullptr);
  EXPECT_EQ(CZL_SoundManager::FindInstance(), nullptr);
}

#ifdef ZEPH_GAME_DIR
// The sample language table of the game folder, read out of its archives.
TEST_F(OptionsTest, SampleLanguageTable) {
  // TearDown returns to the previous folder and deletes only the temporary one, so the game folder
  // stays as it is.
  fs::current_path(ZEPH_GAME_DIR);
  ASSERT_TRUE(MountGameArchives(nullptr));
  {
    // The inner scope ends the record before the archives it reads its table from are unmounted.
    CVEKSettings settings;
    EXPECT_EQ(Folder(), "UkEnglish");
    const char* expected[] = {"UkEnglish", "Italian", "French", "German", "Spanish"};
    // Language 0 comes last because construction already keeps it: asked for first, it would
    // change nothing and prove nothing.
    for (KIV::uint8 language : {1, 2, 3, 4, 0}) {
      settings.SetLanguage(language);
      EXPECT_EQ(Folder(), expected[language]);
    }
  }
  UnmountGameArchives();
}
#endif

}  // namespace
