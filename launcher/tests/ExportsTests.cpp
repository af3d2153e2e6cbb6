/*
 * Drives the library through its exported functions in the order a game uses them:
 * ShowConfigurationDialog with a device list, then the getters. With false as its first argument
 * the pages' Play runs and stores Config.ini and Settings.dat; with true the dialog is skipped and
 * neither file is written. The tests plant files beforehand and then compare the return value, the
 * getters, the bytes on disk and the captured log. The library keeps its state for the whole
 * process, so tests that need one not yet used take it from FreshVestibule.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/GameSettings.h"
#include "launcher/Vestibule.h"
#include "LauncherTestSupport.h"

namespace {

using VestibuleTest::AppDataFolder;
using VestibuleTest::CountOccurrences;
using VestibuleTest::FileExists;
using VestibuleTest::FreshVestibule;
using VestibuleTest::LauncherLogCapture;
using VestibuleTest::ReadFileBytes;
using VestibuleTest::TestDevices;
using VestibuleTest::WriteFileBytes;

// Compared byte for byte, so the order of sections and keys and the CR LF ends count. These are
// the pages' defaults, which differ from those the getters use for a missing key: 1024 x 768
// against 640 x 480, Windowed 0 against 1, Voices 64 against 32. HardwareAcceleration, Reverb and
// Fast3d have getters but are not written by Play.
const char kFirstPlayConfig[] =
    "[Language]\r\n"
    "LanguageID=9\r\n"
    "[Video Configuration]\r\n"
    "DeviceID=0\r\n"
    "WideScreen=1\r\n"
    "Windowed=0\r\n"
    "VSync=1\r\n"
    "MultisampleQuality=0\r\n"
    "Width=1024\r\n"
    "Height=768\r\n"
    "RefreshRate=60\r\n"
    "[Audio Configuration]\r\n"
    "DeviceID=0\r\n"
    "Voices=64\r\n"
    "Mute=0\r\n"
    "Speakers=Stereo\r\n"
    "[Graphic Configuration]\r\n"
    "Heightmap Preset=1\r\n";

// One row for a getter of a single int: where its value stands in Config.ini and what it gives
// when the key is missing.
struct IntGetter {
  const char* name;
  bool (*get)(int*);
  const char* section;
  const char* key;
  int exportDefault;
};

const IntGetter kIntGetters[] = {
    {"GetVideoDeviceID", GetVideoDeviceID, "Video Configuration", "DeviceID", 0},
    {"GetVideoVSyncState", GetVideoVSyncState, "Video Configuration", "VSync", 1},
    {"GetVideoWindowedState", GetVideoWindowedState, "Video Configuration", "Windowed", 1},
    {"GetVideoWideScreenState", GetVideoWideScreenState, "Video Configuration", "WideScreen", 1},
    {"GetVideoMultiSampleQuality", GetVideoMultiSampleQuality, "Video Configuration", "MultisampleQuality", 0},
    {"GetVideoDeviceRefreshRate", GetVideoDeviceRefreshRate, "Video Configuration", "RefreshRate", 60},
    {"GetAudioHWAcceleration", GetAudioHWAcceleration, "Audio Configuration", "HardwareAcceleration", 1},
    {"GetAudioMute", GetAudioMute, "Audio Configuration", "Mute", 0},
    {"GetAudioReverb", GetAudioReverb, "Audio Configuration", "Reverb", 1},
    {"GetAudioFast3D", GetAudioFast3D, "Audio Configuration", "Fast3d", 0},
    {"GetAudioVoices", GetAudioVoices, "Audio Configuration", "Voices", 32},
};

// Turns a record into the bytes of the file. Comparing these strings covers the encoded fields in
// one step, and the same string can be planted with WriteSettings.
std::string EncodedRecord(const GameSettingsStruct& s) {
  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(s, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// The usual starting point: a test changes the fields it is about and leaves the others at their
// defaults, so a stray change shows up in the comparison.
GameSettingsStruct DefaultRecord() {
  GameSettingsStruct s;
  Vestibule::SetGameSettingsDefaults(s);
  return s;
}

class ExportsTest : public ::testing::Test {
 protected:
  // The folder has to be made here, since before the first ShowConfigurationDialog it does not
  // exist. A failed ASSERT in such a helper leaves the helper alone: the test is marked as failed
  // but its body goes on.
  void WriteConfig(const std::string& text) {
    VestibuleTest::MakeFolders(appData.SettingsFolder());
    ASSERT_TRUE(WriteFileBytes(appData.ConfigIni(), text));
  }
  void WriteSettings(const std::string& bytes) {
    VestibuleTest::MakeFolders(appData.SettingsFolder());
    ASSERT_TRUE(WriteFileBytes(appData.SettingsDat(), bytes));
  }
  AppDataFolder appData;
  TestDevices devices;
};

TEST_F(ExportsTest, FirstPlayCreatesTheFolderAndBothFiles) {
  // The run must start without the folder, or the test could not show that Play creates it.
  ASSERT_FALSE(FileExists(appData.SettingsFolder()));
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  EXPECT_EQ(ReadFileBytes(appData.ConfigIni()), kFirstPlayConfig);

  // The pages store the empty account texts in their stored form; the file leaves the password out.
  GameSettingsStruct expected = DefaultRecord();
  Vestibule::StoreAccountText(expected.m_szAccountId, "");
  Vestibule::StoreAccountText(expected.m_szAccountEmail, "");
  Vestibule::StoreAccountText(expected.m_szAccountPassword, "");
  std::string file = EncodedRecord(expected);
  std::memset(&file[Vestibule::kAccountPasswordOffset], 0, Vestibule::kAccountTextSize);
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat()), file);

  const GameSettingsStruct* kept = GetGameSettingsStruct();
  ASSERT_NE(kept, nullptr);
  // The record in memory holds the empty password in its stored form; zeros stand in that place in
  // the file alone. That is why this comparison uses expected and the one above uses file.
  EXPECT_EQ(EncodedRecord(*kept), EncodedRecord(expected));

  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  // The start value -1 is neither answer. A result of 0 also shows that the key was read, because
  // the getter's own default is 1.
  int windowed = -1;
  ASSERT_TRUE(GetVideoWindowedState(&windowed));
  EXPECT_EQ(windowed, 0);
  int voices = 0;
  ASSERT_TRUE(GetAudioVoices(&voices));
  EXPECT_EQ(voices, 64);

  // A second run reads what the first one wrote and leaves it as it is.
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  EXPECT_EQ(ReadFileBytes(appData.ConfigIni()), kFirstPlayConfig);
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat()), file);
}

// Counts the times a file of a folder is put in place (written and renamed) while it watches.
class FileReplacements {
 public:
  // Watches the folder and not the file, because a file put in place by a rename is a new one that
  // a watch on the old one would miss. IN_MOVED_TO reports such a rename and IN_CLOSE_WRITE a file
  // written directly.
  FileReplacements(const std::string& folder, std::string name) : m_name(std::move(name)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) ::inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~FileReplacements() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor a second time.
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;
  bool Watching() const { return m_fd >= 0; }
  // Returns the count since the last call and empties the queue. The descriptor does not block, so
  // the loop ends when read finds nothing more. Events for other names, such as a temporary file
  // before its rename, are not counted.
  int Take() {
    int count = 0;
    // The events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->len > 0 && m_name == event->name) ++count;
        // Events differ in length: len is the size of the name field behind the fixed part,
        // padding included, and is 0 when there is no name.
        p += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  std::string m_name;
  int m_fd = -1;
};

TEST_F(ExportsTest, PlayWritesConfigIniOnlyWhenItsKeysChange) {
  // The folder is made first because a watch can be set only on one that exists.
  VestibuleTest::MakeFolders(appData.SettingsFolder());
  FileReplacements writes(appData.SettingsFolder(), "Config.ini");
  ASSERT_TRUE(writes.Watching());
  struct Case {
    const char* name;
    const char* before;  // null: no file
    int expectedWrites;
  };
  // The text to replace must occur in kFirstPlayConfig: find would otherwise give npos, and
  // replace throws for a position past the end.
  auto edited = [](const std::string& from, const std::string& to) {
    std::string text = kFirstPlayConfig;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string missingRate = edited("RefreshRate=60\r\n", "");
  const std::string normalised = edited("Windowed=0", "Windowed=5");  // the page stores 1
  // The first row needs to stay first, since it expects that no Config.ini exists yet. The rows
  // hold pointers into missingRate and normalised, which therefore have to outlive the loop.
  const Case cases[] = {
      {"first start", nullptr, 1},
      {"every key as the pages store it", kFirstPlayConfig, 0},
      {"one key missing", missingRate.c_str(), 1},
      {"a value the page stores otherwise", normalised.c_str(), 1},
  };
  for (const Case& c : cases) {
    if (c.before != nullptr) WriteConfig(c.before);
    // Throws away the events of the test's own WriteConfig; without this the second row would
    // count a write that Play did not make.
    writes.Take();
    LauncherLogCapture log;
    ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1) << c.name;
    EXPECT_EQ(CountOccurrences(log.Stop(), "Cannot save Config.ini"), 0u) << c.name;
    EXPECT_EQ(writes.Take(), c.expectedWrites) << c.name;
    // The row that expects no write has a file, so before is not null here.
    if (c.expectedWrites == 0) {
      EXPECT_EQ(ReadFileBytes(appData.ConfigIni()), c.before) << c.name;
    }
  }
  // A read-only file that holds every key already needs no write, so nothing fails.
  WriteConfig(kFirstPlayConfig);
  ::chmod(appData.ConfigIni().c_str(), 0444);
  // The same file is now read-only. An attempt to save it would log the message that
  // ReadOnlyConfigIniIsReportedAndPlayGoesOn counts four times, so its absence shows that no save
  // was tried.
  LauncherLogCapture log;
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  EXPECT_EQ(CountOccurrences(log.Stop(), "Cannot save Config.ini"), 0u);
  ::chmod(appData.ConfigIni().c_str(), 0644);
}

TEST_F(ExportsTest, SkippedDialogGivesTheExportDefaults) {
  ASSERT_EQ(ShowConfigurationDialog(true, &devices.info), 1);
  EXPECT_TRUE(FileExists(appData.SettingsFolder()));
  EXPECT_FALSE(FileExists(appData.ConfigIni()));
  EXPECT_FALSE(FileExists(appData.SettingsDat()));
  for (const IntGetter& getter : kIntGetters) {
    // No default has this value, so a getter that returned true without writing its output would
    // be caught.
    int value = -12345;
    ASSERT_TRUE(getter.get(&value)) << getter.name;
    EXPECT_EQ(value, getter.exportDefault) << getter.name;
  }
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
  // With no file these are the getter's own defaults, not the 1024 x 768 that the page would
  // store.
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  int speakers = -5;
  ASSERT_TRUE(GetSpeakersConfiguration(&speakers));
  EXPECT_EQ(speakers, 1);
  unsigned language = 99;
  ASSERT_TRUE(GetLanguageID(&language));
  EXPECT_EQ(language, 0u);
  ASSERT_NE(GetGameSettingsStruct(), nullptr);
  // The record is filled with defaults even when the dialog is skipped, so the game gets a usable
  // one without Settings.dat.
  EXPECT_EQ(EncodedRecord(*GetGameSettingsStruct()), EncodedRecord(DefaultRecord()));
}

TEST_F(ExportsTest, GettersReadConfigIniAtEveryCall) {
  ASSERT_EQ(ShowConfigurationDialog(true, &devices.info), 1);
  // The values differ between getters and between rounds: the third getter expects 0 + 17 + 2 = 19
  // and then 1000 + 17 + 2 = 1019. Reading another getter's key fails, and so does keeping a value
  // from the first round.
  for (int round = 0; round < 2; ++round) {
    std::string text;
    std::string section;
    int n = 0;
    for (const IntGetter& getter : kIntGetters) {
      // Writes a section header just when the section changes, which keeps the neighbouring rows
      // of kIntGetters under one header.
      if (section != getter.section) {
        section = getter.section;
        text += "[" + section + "]\r\n";
      }
      text += std::string(getter.key) + "=" + std::to_string(round * 1000 + 17 + n++) + "\r\n";
    }
    // This section name is already in the text above. Width and Height must be found although they
    // stand under its second header.
    text += "[Video Configuration]\r\nWidth=" + std::to_string(1280 + round) + "\r\nHeight=720\r\n";
    WriteConfig(text);
    // Counting starts again so that the reading loop reaches the same number for each getter as
    // the writing loop.
    n = 0;
    for (const IntGetter& getter : kIntGetters) {
      int value = 0;
      ASSERT_TRUE(getter.get(&value)) << getter.name;
      EXPECT_EQ(value, round * 1000 + 17 + n++) << getter.name << " round " << round;
    }
    int width = 0;
    int height = 0;
    ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
    EXPECT_EQ(width, 1280 + round);
    EXPECT_EQ(height, 720);
  }
}

TEST_F(ExportsTest, LanguageAndSpeakerMappings) {
  ASSERT_EQ(ShowConfigurationDialog(true, &devices.info), 1);
  // Index 0 is the answer for the stored 9 and also the fallback: 0, 101 and -16 have no entry and
  // end there too. The getter still returns true for them, so a caller cannot tell the two apart.
  const std::pair<int, unsigned> languages[] = {{16, 1}, {12, 2}, {7, 3},   {10, 4},  {22, 8}, {17, 9},
                                                {21, 10}, {25, 11}, {5, 12}, {9, 0},   {0, 0},  {101, 0},
                                                {-16, 0}};
  for (const auto& [stored, index] : languages) {
    WriteConfig("[Language]\r\nLanguageID=" + std::to_string(stored) + "\r\n");
    unsigned value = 99;
    ASSERT_TRUE(GetLanguageID(&value));
    EXPECT_EQ(value, index) << stored;
  }
  // The name must match exactly, including its case; quotes around the value are removed first. An
  // unknown or empty value gives -1 with a true return, unlike a missing key, which gives 1 in
  // SkippedDialogGivesTheExportDefaults.
  const std::pair<const char*, int> speakers[] = {
      {"Mono", 0}, {"Stereo", 1}, {"Headphones", 2}, {"Surround", 3}, {"5.1", 4}, {"7.1", 5},
      {"stereo", -1}, {"Stereo2", -1}, {"", -1}, {"\"Mono\"", 0}};
  for (const auto& [stored, index] : speakers) {
    WriteConfig(std::string("[Audio Configuration]\r\nSpeakers=") + stored + "\r\n");
    int value = 99;
    ASSERT_TRUE(GetSpeakersConfiguration(&value));
    EXPECT_EQ(value, index) << stored;
  }
}

TEST_F(ExportsTest, StoredSettingsReachTheGame) {
  GameSettingsStruct stored = DefaultRecord();
  stored.m_iFog = 0;
  stored.m_iMotionBlur = 0;
  stored.m_iFixedOn = 0;      // every Play sets it again
  stored.m_iReserved = 77;    // carried as it is
  stored.m_iHeightmapPreset = 1;
  Vestibule::StoreAccountText(stored.m_szAccountId, "rider");
  Vestibule::StoreAccountText(stored.m_szAccountEmail, "rider@example.org");
  stored.m_AudioSub.m_iParamA = 12;
  stored.m_AudioSub.m_aValues[2] = 123456789;
  WriteSettings(EncodedRecord(stored));
  // The heightmap preset is 0 here and 1 in the record, which shows which file wins. Windowed,
  // Voices and Speakers hold values that the pages do not store as they stand.
  WriteConfig("[Graphic Configuration]\r\nHeightmap Preset=0\r\n"
              "[Video Configuration]\r\nWidth=1920\r\nHeight=1080\r\nMultisampleQuality=4\r\nWindowed=5\r\n"
              "[Audio Configuration]\r\nVoices=3\r\nSpeakers=surr\r\n"
              "[Language]\r\nLanguageID=12\r\n");
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);

  // Starts from what was stored and lists just what Play may change, so the comparison also proves
  // that the reserved field, the account texts and the audio values come through untouched.
  GameSettingsStruct expected = stored;
  expected.m_iFixedOn = 1;
  // Config.ini decides the preset: its 0 replaces the record's 1 in both fields.
  expected.m_iHeightmapPresetIndex = 0;
  expected.m_iHeightmapPreset = 0;
  Vestibule::StoreAccountText(expected.m_szAccountPassword, "");
  ASSERT_NE(GetGameSettingsStruct(), nullptr);
  EXPECT_EQ(EncodedRecord(*GetGameSettingsStruct()), EncodedRecord(expected));
  EXPECT_EQ(Vestibule::ReadAccountText(GetGameSettingsStruct()->m_szAccountEmail), "rider@example.org");

  const std::string config = ReadFileBytes(appData.ConfigIni());
  // Width, Height, MultisampleQuality and LanguageID stay as they were. The others are brought to
  // what the pages store: Windowed 5 becomes 1, Voices 3 becomes 32, and the shortened "surr"
  // becomes "Surround".
  for (const char* line : {"Width=1920\r\n", "Height=1080\r\n", "MultisampleQuality=4\r\n", "Windowed=1\r\n",
                           "Voices=32\r\n", "Speakers=Surround\r\n", "LanguageID=12\r\n", "Heightmap Preset=0\r\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  unsigned language = 0;
  ASSERT_TRUE(GetLanguageID(&language));
  // The stored 12 maps to index 2, as in LanguageAndSpeakerMappings.
  EXPECT_EQ(language, 2u);
}

TEST_F(ExportsTest, ShortSettingsFileChangesOnlyWhatItHolds) {
  GameSettingsStruct stored = DefaultRecord();
  stored.m_iDepthOfField = 0;
  stored.m_iHiResTextures = 0;
  Vestibule::StoreAccountText(stored.m_szAccountId, "rider");
  stored.m_AudioSub.m_iParamB = 3;
  // The first 44 bytes reach past the two changed switches but not to the account texts or the
  // audio values. The first two changes must therefore arrive and the last two must be lost.
  WriteSettings(EncodedRecord(stored).substr(0, 44));
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  const GameSettingsStruct* kept = GetGameSettingsStruct();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->m_iDepthOfField, 0);
  EXPECT_EQ(kept->m_iHiResTextures, 0);
  EXPECT_EQ(kept->m_iFog, 1);
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(kept->m_szAccountId));
  // The stored 3 lay behind the cut, so the default 90 is still there.
  EXPECT_EQ(kept->m_AudioSub.m_iParamB, 90);
  // Play wrote the whole record again.
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat()).size(), Vestibule::kGameSettingsSize);
}

TEST_F(ExportsTest, DamagedFilesGiveDefaults) {
  WriteSettings(std::string("\x01\x02\x03", 3));
  // A mix of zero bytes, a header without its closing bracket, an empty key, an empty section
  // name, a key without '=' and bytes that are not valid UTF-8.
  static const char kDamaged[] = "\0\0\xFF\xFE[Video Configuration\r\n=\r\n[]\r\nWidth\r\n\xC3\x28=1\r\n";
  // The length is given because the text begins with zero bytes: built from the pointer alone, the
  // string would be empty. The minus 1 leaves out the literal's own terminator.
  WriteConfig(std::string(kDamaged, sizeof kDamaged - 1));
  LauncherLogCapture log;
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  const std::string logged = log.Stop();
  EXPECT_NE(logged.find("Settings.dat is short"), std::string::npos) << logged;
  EXPECT_NE(logged.find("unreadable line"), std::string::npos) << logged;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
  EXPECT_EQ(width, 1024);  // the page default that Play stored
  ASSERT_NE(GetGameSettingsStruct(), nullptr);
  // The three bytes of the file must not change this field; it keeps its default.
  EXPECT_EQ(GetGameSettingsStruct()->m_iFog, 1);
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat()).size(), Vestibule::kGameSettingsSize);
}

// Every getter reads "Config.ini" again; its damage is told once, not at each read.
// A damaged "Settings.dat" is the player's own data: before Play writes the record over it, it is
// kept beside itself and standard error says so, naming what is wrong; the game goes on with what it
// held and the defaults. One that cannot be copied is not written over.
TEST_F(ExportsTest, ADamagedSettingsFileIsKeptBeforePlayWritesOverIt) {
  GameSettingsStruct stored = DefaultRecord();
  stored.m_iFog = 0;
  Vestibule::StoreAccountText(stored.m_szAccountId, "rider");
  Vestibule::StoreAccountText(stored.m_szAccountPassword, "hunter22");
  // The protected form, as Play writes it.
  WriteSettings(EncodedRecord(stored));
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  const std::string good = ReadFileBytes(appData.SettingsDat());
  // The file is the record, a byte count of four bytes and then the protected password. The cases
  // below cut or change it in those parts, so they need it to hold all three.
  ASSERT_GT(good.size(), Vestibule::kGameSettingsSize + 4);
  std::string flipped = good;
  // The lengths still fit after this change, so the damage shows only when the password is
  // recovered.
  flipped[good.size() - 3] ^= 0x10;
  std::string hugeCount = good;
  // Changes the last byte of the count so that it claims more bytes than the file has.
  hugeCount[Vestibule::kGameSettingsSize + 3] = '\x7F';
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
    bool fogRead;  // the first field is in the file
  };
  // The reason in the log tells the cases apart. All but the empty one contain the first field, so
  // its stored 0 must survive even when just half of the 536 bytes are there.
  const Case cases[] = {
      {"empty", "", "it is short (0 of 536 bytes of the record)", false},
      {"cut in half", good.substr(0, 268), "it is short (268 of 536 bytes of the record)", true},
      {"password record without its count", good.substr(0, Vestibule::kGameSettingsSize + 2),
       "its password record is cut short (2 byte(s) after the record, no byte count)", true},
      {"one byte short", good.substr(0, good.size() - 1), "runs past its end", true},
      {"a flipped byte in the password", flipped, "its protected password cannot be recovered", true},
      {"a byte count past the end", hugeCount, "runs past its end", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy left by the case before is removed along with this; otherwise the new one would be
    // named ".damaged.1" and the checks below would look at the wrong file.
    WriteSettings(c.bytes);
    ::unlink((appData.SettingsDat() + ".damaged").c_str());
    LauncherLogCapture log;
    ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
    const std::string logged = log.Stop();
    const std::string said = "launcher: Settings.dat (" + appData.SettingsDat() + ") is damaged: ";
    EXPECT_NE(logged.find(said), std::string::npos) << logged;
    EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
    EXPECT_NE(logged.find("it is kept as " + appData.SettingsDat() + ".damaged"), std::string::npos) << logged;
    EXPECT_EQ(ReadFileBytes(appData.SettingsDat() + ".damaged"), c.bytes) << "the damaged file as it was";
    // The game plays with what the file held; Play stored the whole record again.
    ASSERT_NE(GetGameSettingsStruct(), nullptr);
    EXPECT_EQ(GetGameSettingsStruct()->m_iFog, c.fogRead ? 0 : 1);
    // The password is dropped in each case, even where the record itself is whole and just the
    // part behind it is damaged. The rest of the record is still used.
    EXPECT_TRUE(Vestibule::IsAccountTextEmpty(GetGameSettingsStruct()->m_szAccountPassword));
    EXPECT_EQ(ReadFileBytes(appData.SettingsDat()).size(), Vestibule::kGameSettingsSize);
  }

  // An older damaged copy stays: the next one takes a number.
  WriteSettings("xy");
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat() + ".damaged.1"), "xy");
  // The copy made by the last case of the loop must not be overwritten by the new one.
  EXPECT_EQ(ReadFileBytes(appData.SettingsDat() + ".damaged"), cases[std::size(cases) - 1].bytes);

  // A folder in the file's place cannot be copied: it is left as it is, and said so.
  ::unlink(appData.SettingsDat().c_str());
  // A folder exists under the name but cannot be read as a file, which is a different case from a
  // missing Settings.dat, where nothing is reported as damaged.
  ASSERT_EQ(::mkdir(appData.SettingsDat().c_str(), 0755), 0);
  LauncherLogCapture log;
  // Play still returns 1: damaged settings do not keep the game from starting.
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  const std::string logged = log.Stop();
  EXPECT_NE(logged.find("is damaged: it cannot be read; no copy of it can be made, so it is left as it is"),
            std::string::npos)
      << logged;
  EXPECT_FALSE(FileExists(appData.SettingsDat() + ".damaged.2"));
  ASSERT_NE(GetGameSettingsStruct(), nullptr);
  EXPECT_EQ(GetGameSettingsStruct()->m_iFog, 1);
  ::rmdir(appData.SettingsDat().c_str());
}

TEST_F(ExportsTest, DamagedConfigIsReportedOncePerCause) {
  // The middle line has neither '=' nor brackets. VSync stands after it and is not the default 1,
  // so reading it shows that the lines behind the damage are still used.
  WriteConfig("[Video Configuration]\r\nthis line is no key\r\nVSync=0\r\n");
  LauncherLogCapture log;
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  // Three rounds of eleven getters make 33 more reads of a file that still holds the bad line, as
  // Play keeps it.
  for (int round = 0; round < 3; ++round) {
    for (const IntGetter& getter : kIntGetters) {
      int value = 0;
      ASSERT_TRUE(getter.get(&value)) << getter.name;
    }
  }
  const std::string logged = log.Stop();
  // Reading reports the line as ignored and saving reports it as kept. These are two causes, so
  // each message is expected once.
  EXPECT_EQ(CountOccurrences(logged, "unreadable line(s) ignored"), 1u) << logged;
  EXPECT_EQ(CountOccurrences(logged, "unreadable line(s) kept as they are"), 1u) << logged;
  int vsync = 1;
  ASSERT_TRUE(GetVideoVSyncState(&vsync));
  EXPECT_EQ(vsync, 0) << "the readable lines still count";
}

// A stored resolution the adapter cannot take must not stop the next start: Play writes the page's
// defaults back, the getter never hands it to the game, and the player is told which key it was.
TEST_F(ExportsTest, UnusableResolutionFallsBackToTheDefaults) {
  struct Case {
    const char* width;
    const char* height;
    const char* badKey;
    const char* told = nullptr;  // the value as the message shows it, when not as it is
  };
  // One bad key sends the pair back to 1024 x 768, even when the other is good, as in 1280 x
  // 70000. 66560 is 65536 + 1024: cut to 16 bits it would pass for a valid width. "1280x" must not
  // be read as 1280. In the last row the literal is split because "\xfe0" would be one hex escape.
  const Case cases[] = {
      {"abc", "768", "Width"},  {"0", "768", "Width"},      {"-1024", "768", "Width"},
      {"1280", "70000", "Height"}, {"66560", "720", "Width"}, {"1280", "", "Height"},
      {"1280x", "720", "Width"},
      // Damaged bytes are told escaped.
      {"12\x01\xfe" "0", "720", "Width", "12\\x01\\xFE0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    WriteConfig(std::string("[Video Configuration]\r\nWidth=") + c.width + "\r\nHeight=" + c.height + "\r\n");
    LauncherLogCapture log;
    ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
    const std::string told = log.Stop();
    EXPECT_NE(told.find(std::string("Config.ini")), std::string::npos) << told;
    // Picks the text the message should quote: told where it is given, otherwise the value of the
    // key that is at fault.
    const std::string value = c.told != nullptr ? c.told : (std::string(c.badKey) == "Width" ? c.width : c.height);
    EXPECT_NE(told.find(std::string(c.badKey) + " \"" + value), std::string::npos) << told;
    const std::string stored = ReadFileBytes(appData.ConfigIni());
    // The stored pair is the page's default, so the next start finds a usable Config.ini.
    EXPECT_NE(stored.find("Width=1024\r\nHeight=768\r\n"), std::string::npos) << stored;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // Read without Play, the getter gives its own defaults rather than the value.
    WriteConfig(std::string("[Video Configuration]\r\nWidth=") + c.width + "\r\nHeight=" + c.height + "\r\n");
    // The bad values are planted again because Play has just replaced them. The getter then
    // answers with its own 640 x 480 and still returns true, so a game that skips the dialog gets
    // a resolution it can use.
    ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  }
  // Sizes at the limits are kept.
  WriteConfig("[Video Configuration]\r\nWidth=16384\r\nHeight=200\r\n");
  // Both numbers are themselves allowed, so the range check has to include its ends.
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
  EXPECT_EQ(width, 16384);
  EXPECT_EQ(height, 200);
}

TEST_F(ExportsTest, PasswordIsKeptForTheGameAndProtectedOnDisk) {
  // A file of the earlier form with the password in its field.
  GameSettingsStruct stored = DefaultRecord();
  // The account name is not protected. It is checked again at the end to show that moving the
  // password leaves the other texts alone.
  Vestibule::StoreAccountText(stored.m_szAccountId, "rider");
  Vestibule::StoreAccountText(stored.m_szAccountPassword, "hunter22");
  WriteSettings(EncodedRecord(stored));
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  ASSERT_NE(GetGameSettingsStruct(), nullptr);
  EXPECT_EQ(Vestibule::ReadAccountText(GetGameSettingsStruct()->m_szAccountPassword), "hunter22");

  // Play rewrote it in the protected form.
  const std::string file = ReadFileBytes(appData.SettingsDat());
  ASSERT_GT(file.size(), Vestibule::kGameSettingsSize);
  // The password's field in the record is blank on disk; the protected form stands behind the
  // record, which is why the file is longer than kGameSettingsSize.
  EXPECT_EQ(file.substr(Vestibule::kAccountPasswordOffset, Vestibule::kAccountTextSize),
            std::string(Vestibule::kAccountTextSize, '\0'));
  // Looks through the whole file for the first eight stored bytes, one for each character of
  // "hunter22", so a copy left anywhere outside the field would be found as well.
  EXPECT_EQ(file.find(std::string(stored.m_szAccountPassword, 8)), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(appData.KeyFile().c_str(), &st), 0);
  // The key can recover the password, so its file must be open to the owner alone: no rights for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // And it comes back from there.
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  // The field in the file is now blank, so the text can come only from the protected form and the
  // key file.
  EXPECT_EQ(Vestibule::ReadAccountText(GetGameSettingsStruct()->m_szAccountPassword), "hunter22");
  EXPECT_EQ(Vestibule::ReadAccountText(GetGameSettingsStruct()->m_szAccountId), "rider");
}

TEST_F(ExportsTest, ApplicationDataPathIsCopiedBoundedAndTerminated) {
  ASSERT_EQ(ShowConfigurationDialog(true, &devices.info), 1);
  const std::string folder = appData.SettingsFolder();
  int length = -1;
  // A null buffer asks for the length alone, which does not count the terminating zero. A caller
  // can size its buffer with this first call.
  ASSERT_TRUE(GetApplicationDataPath(nullptr, &length));
  EXPECT_EQ(length, static_cast<int>(folder.size()));
  // The eight extra bytes hold '#' so that a write past the terminator shows up. The text fills 0
  // to length - 1 and the zero stands at length, so length + 1 is the first byte that must be
  // untouched.
  std::vector<char> storage(static_cast<size_t>(length) + 8, '#');
  char* buffer = storage.data();
  int again = 0;
  ASSERT_TRUE(GetApplicationDataPath(&buffer, &again));
  EXPECT_EQ(again, length);
  EXPECT_EQ(std::string(buffer), folder);
  EXPECT_EQ(storage[static_cast<size_t>(length) + 1], '#');  // nothing beyond length + 1
  // The length output is required, even when there is a buffer to fill.
  EXPECT_FALSE(GetApplicationDataPath(&buffer, nullptr));
}

TEST_F(ExportsTest, NullOutputsAreRefused) {
  // The set-up succeeds first, so the refusals below come from the null pointers and not from a
  // missing ShowConfigurationDialog.
  ASSERT_EQ(ShowConfigurationDialog(true, &devices.info), 1);
  for (const IntGetter& getter : kIntGetters) EXPECT_FALSE(getter.get(nullptr)) << getter.name;
  int value = 0;
  // The resolution getter needs both outputs; one null pointer is enough to refuse the call.
  EXPECT_FALSE(GetVideoDeviceResolution(&value, nullptr));
  EXPECT_FALSE(GetVideoDeviceResolution(nullptr, &value));
  EXPECT_FALSE(GetSpeakersConfiguration(nullptr));
  EXPECT_FALSE(GetLanguageID(nullptr));
}

TEST_F(ExportsTest, ReadOnlyConfigIniIsReportedAndPlayGoesOn) {
  // The file lacks most of the keys the pages store, so each page that writes has something to
  // save. A complete file would need no write and give no message.
  WriteConfig("[Video Configuration]\r\nWidth=800\r\n");
  ::chmod(appData.ConfigIni().c_str(), 0444);
  LauncherLogCapture log;
  ASSERT_EQ(ShowConfigurationDialog(false, &devices.info), 1);
  const std::string logged = log.Stop();
  // The four pages that write the file each report it; the record is still saved.
  EXPECT_EQ(CountOccurrences(logged, "Cannot save Config.ini"), 4u) << logged;
  // The failed saves must leave the old content whole.
  EXPECT_EQ(ReadFileBytes(appData.ConfigIni()), "[Video Configuration]\r\nWidth=800\r\n");
  EXPECT_TRUE(FileExists(appData.SettingsDat()));
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetVideoDeviceResolution(&width, &height));
  EXPECT_EQ(width, 800);
  ::chmod(appData.ConfigIni().c_str(), 0644);
}

TEST_F(ExportsTest, SetupFailuresEndTheGame) {
  struct Case {
    const char* name;
    const EngineDeviceInfo* devices;
    const char* message;
  };
  TestDevices unsupported;
  unsupported.adapters[0].m_unsupported = 1;
  unsupported.info.m_adapters.m_count = 2;
  TestDevices empty;
  empty.info.m_adapters.m_count = 0;
  TestDevices noEntries;
  noEntries.info.m_adapters.m_entries = nullptr;
  // The first three rows share a message but fail at different points: no device record, a count
  // of zero, and a positive count without an array behind it. Each must be caught before an
  // adapter is read.
  const Case cases[] = {
      {"no record", nullptr, "Failed to initialize Direct X"},
      {"no adapter", &empty.info, "Failed to initialize Direct X"},
      {"no entries", &noEntries.info, "Failed to initialize Direct X"},
      {"all unsupported", &unsupported.info, "requires a graphic card that supports Shader Model 3.0"},
  };
  for (const Case& c : cases) {
    LauncherLogCapture log;
    // 2 tells the game to end, where 1 lets it go on.
    EXPECT_EQ(ShowConfigurationDialog(false, c.devices), 2) << c.name;
    EXPECT_NE(log.Stop().find(c.message), std::string::npos) << c.name;
    // The devices are checked before the settings are stored, so a refused start leaves no
    // Config.ini.
    EXPECT_FALSE(FileExists(appData.ConfigIni())) << c.name;
  }
}

TEST(FreshLibraryTest, GettersRefuseBeforeTheDialog) {
  AppDataFolder appData;
  FreshVestibule library;
  ASSERT_TRUE(library.Loaded());
  // The functions are looked up by name in this library. Calling them directly would reach the one
  // that other tests have already used.
  auto show = library.Get<int(bool, const EngineDeviceInfo*)>("ShowConfigurationDialog");
  auto settings = library.Get<GameSettingsStruct*()>("GetGameSettingsStruct");
  auto width = library.Get<bool(int*, int*)>("GetVideoDeviceResolution");
  auto path = library.Get<bool(char**, int*)>("GetApplicationDataPath");
  auto language = library.Get<bool(unsigned*)>("GetLanguageID");
  ASSERT_TRUE(show && settings && width && path && language);

  LauncherLogCapture log;
  // The outputs start with values that no getter gives, so the checks below can show that a
  // refused call leaves them alone.
  int w = -7;
  int h = -7;
  unsigned l = 77;
  int n = -7;
  EXPECT_EQ(settings(), nullptr);
  EXPECT_FALSE(width(&w, &h));
  EXPECT_FALSE(language(&l));
  EXPECT_FALSE(path(nullptr, &n));
  for (const char* name : {"GetVideoDeviceID", "GetVideoVSyncState", "GetAudioVoices", "GetSpeakersConfiguration"}) {
    auto getter = library.Get<bool(int*)>(name);
    ASSERT_NE(getter, nullptr) << name;
    int value = -7;
    EXPECT_FALSE(getter(&value)) << name;
    EXPECT_EQ(value, -7) << name;
  }
  // A failed set-up does not open the getters either.
  EXPECT_EQ(show(false, nullptr), 2);
  EXPECT_FALSE(width(&w, &h));
  EXPECT_EQ(w, -7);
  EXPECT_EQ(h, -7);
  EXPECT_EQ(l, 77u);
  EXPECT_EQ(n, -7);
  // Nine refused calls: the four before the loop, the four in it, and the one after the failed
  // set-up. The text names GetGameSettingsStruct whichever getter was called.
  EXPECT_EQ(CountOccurrences(log.Stop(),
                             "You need to call ShowConfigurationDialog before calling GetGameSettingsStruct!"),
            9u);
}

TEST(FreshLibraryTest, AnotherInstanceStopsPlayAndSavesNothing) {
  AppDataFolder appData;
  TestDevices devices;
  FreshVestibule library;
  ASSERT_TRUE(library.Loaded());
  auto show = library.Get<int(bool, const EngineDeviceInfo*)>("ShowConfigurationDialog");
  ASSERT_NE(show, nullptr);

  // Another process's lock: a lock on its own open file conflicts with the library's.
  const int other = ::open(appData.LockFile().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the test fail at once instead of hanging if something else already holds the
  // lock.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  {
    // The capture lives in its own block so that it has ended before the later runs.
    LauncherLogCapture log;
    EXPECT_EQ(show(false, &devices.info), 2);
    EXPECT_NE(log.Stop().find("Another Instance of ZEPH is already running!"), std::string::npos);
  }
  EXPECT_FALSE(FileExists(appData.ConfigIni()));
  EXPECT_FALSE(FileExists(appData.SettingsDat()));
  // Without the dialog there is no Play, so no guard either.
  EXPECT_EQ(show(true, &devices.info), 1);

  // Once the other instance is gone, Play goes through, and again in the same process.
  ::close(other);
  // Closing the last descriptor of the open file releases its lock, so this run can take it.
  EXPECT_EQ(show(false, &devices.info), 1);
  EXPECT_TRUE(FileExists(appData.SettingsDat()));
  // The library must not be stopped by the lock it took for the run before.
  EXPECT_EQ(show(false, &devices.info), 1);
}

// Runs a test inside its own temporary folder. The current directory belongs to the whole process,
// so TearDown must put it back for the tests that follow; it runs before the folder member is
// destroyed, so the process is no longer inside when that happens.
class ModuleChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    m_oldDirectory = buffer;
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(m_oldDirectory.c_str()), 0); }
  VestibuleTest::TempFolder folder;
  std::string m_oldDirectory;
};

TEST_F(ModuleChecksTest, ModulePresenceLooksInTheCurrentDirectory) {
  WriteFileBytes(folder.Path() + "/data.mix", "x");
  EXPECT_TRUE(CheckForModulePresence("data.mix"));
  LauncherLogCapture log;
  EXPECT_FALSE(CheckForModulePresence("other.mix"));
  // The message names the folder that was searched, with a slash at its end.
  EXPECT_NE(log.Stop().find("Filename [other.mix] not found at path [" + folder.Path() + "/]!"), std::string::npos);
  EXPECT_FALSE(CheckForModulePresence(nullptr));
}

TEST_F(ModuleChecksTest, LoadedModulesAreFoundByNameWithoutCase) {
  // Names are separated by semicolons, and the empty one in the middle is skipped. Process id 0
  // stands for the calling process, which is given by its real id in the next check.
  char list[] = "libkiv.so;;LIBVESTIBULE.SO";
  EXPECT_TRUE(CheckForLoadedModules(0, list));
  EXPECT_STREQ(list, "libkiv.so;;LIBVESTIBULE.SO");  // the caller's text is left alone
  char own[] = "libkiv.so";
  EXPECT_TRUE(CheckForLoadedModules(static_cast<unsigned>(::getpid()), own));
  char empty[] = ";;";
  // A list without names asks for nothing and therefore succeeds, while a null list is refused.
  EXPECT_TRUE(CheckForLoadedModules(0, empty));

  // The absent module stands between two that are loaded, so success at the first name must not
  // end the check early.
  char missing[] = "libkiv.so;nosuchmodule.so;libvestibule.so";
  LauncherLogCapture log;
  EXPECT_FALSE(CheckForLoadedModules(0, missing));
  EXPECT_NE(log.Stop().find("Error Module : nosuchmodule.so not loaded!"), std::string::npos);
  EXPECT_FALSE(CheckForLoadedModules(0, nullptr));
  char any[] = "libkiv.so";
  // The number lies far above the highest process id Linux gives out, so the check fails although
  // the module is loaded in this process.
  EXPECT_FALSE(CheckForLoadedModules(0x7FFFFFF0u, any));  // no such process
}

}  // namespace
