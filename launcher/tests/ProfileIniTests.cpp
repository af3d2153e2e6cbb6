/*
 * Writes small ini files into a temporary folder and checks what the profile functions read from
 * them and which bytes a write leaves behind. Tests put raw bytes in place, call the functions
 * with a path and mostly compare the whole file, so line ends, spacing and order count as much as
 * the values. The functions share no open file: a read sees what the last write left on disk.
 * Tests that make the file read-only give the write permission back before they write it again.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "launcher/ProfileIni.h"
#include "LauncherTestSupport.h"

namespace {

using VestibuleTest::ReadFileBytes;
using VestibuleTest::TempFolder;
using VestibuleTest::WriteFileBytes;

class ProfileIniTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.Path() + "/Config.ini"; }
  // Names starting with a dot are skipped, which leaves out the folder's own two entries.
  size_t EntriesInFolder() const {
    size_t count = 0;
    if (DIR* dir = ::opendir(folder.Path().c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
      }
      ::closedir(dir);
    }
    return count;
  }
  TempFolder folder;
};

TEST_F(ProfileIniTest, NewFileIsWrittenInTheProfileLayout) {
  ASSERT_TRUE(Vestibule::ProfileWriteStrings("Video Configuration", {{"Width", "1024"}, {"Height", "768"}}, Path()));
  ASSERT_TRUE(Vestibule::ProfileWriteString("Language", "LanguageID", "9", Path()));
  EXPECT_EQ(ReadFileBytes(Path()),
            "[Video Configuration]\r\nWidth=1024\r\nHeight=768\r\n[Language]\r\nLanguageID=9\r\n");
  EXPECT_EQ(EntriesInFolder(), 1u);  // no temporary file is left behind
}

TEST_F(ProfileIniTest, UpdatesKeepEverythingElse) {
  WriteFileBytes(Path(),
                 "; settings\r\n"
                 "[video configuration]\r\n"
                 "  WIDTH = 800 \r\n"
                 "Other=x\r\n"
                 "\r\n"
                 "[Language]\n"
                 "LanguageID=12\n");
  // Names match without case, so Width finds WIDTH. That line is rewritten without its blanks, and
  // Height goes in before the blank line that ends the section. The file is written with \r\n
  // throughout, so the \n lines of [Language] change too.
  ASSERT_TRUE(Vestibule::ProfileWriteStrings("Video Configuration", {{"Width", "1280"}, {"Height", "720"}}, Path()));
  ASSERT_TRUE(Vestibule::ProfileWriteString("Audio Configuration", "Voices", "64", Path()));
  // The key keeps its spelling, the new key joins the end of its section, a new section goes last.
  EXPECT_EQ(ReadFileBytes(Path()),
            "; settings\r\n"
            "[video configuration]\r\n"
            "WIDTH=1280\r\n"
            "Other=x\r\n"
            "Height=720\r\n"
            "\r\n"
            "[Language]\r\n"
            "LanguageID=12\r\n"
            "[Audio Configuration]\r\n"
            "Voices=64\r\n");
}

TEST_F(ProfileIniTest, ReadingMatchesNamesWithoutCaseAndTrimsValues) {
  WriteFileBytes(Path(),
                 "\xEF\xBB\xBF[Audio Configuration]\n"
                 ";Speakers=Mono\n"
                 "speakers =  \"Surround\"  \n"
                 "Voices\t=\t16\n"
                 "Quoted='x'\n"
                 "Lonely=\"\n"
                 "[Video Configuration]\r\n"
                 "Width=1600\r\n"
                 "[Audio Configuration]\r\n"
                 "Voices=99\r\n"
                 "Mute=1\r\n");
  const std::string ini = Path();
  // The line starting with a semicolon is skipped. Blanks around the value go first, then one pair
  // of matching quotes.
  EXPECT_EQ(Vestibule::ProfileGetString("AUDIO CONFIGURATION", "Speakers", "Stereo", 31, ini), "Surround");
  EXPECT_EQ(Vestibule::ProfileGetString("Audio Configuration", "Quoted", "", 31, ini), "x");
  EXPECT_EQ(Vestibule::ProfileGetString("Audio Configuration", "Lonely", "", 31, ini), "\"");
  EXPECT_EQ(Vestibule::ProfileGetInt("Audio Configuration", "voices", 32, ini), 16);  // the first one wins
  // Mute stands only in the second section of that name, so the search goes on there when the
  // first one lacks the key.
  EXPECT_EQ(Vestibule::ProfileGetInt("Audio Configuration", "Mute", 0, ini), 1);
  EXPECT_EQ(Vestibule::ProfileGetInt("Audio Configuration", "Width", 640, ini), 640);  // other section
  EXPECT_EQ(Vestibule::ProfileGetInt("Video Configuration", "Width", 640, ini), 1600);
  // The length limit holds for the default as well: nine characters remain.
  EXPECT_EQ(Vestibule::ProfileGetString("Nowhere", "Key", "a default that is longer than allowed", 9, ini),
            "a default");
}

TEST_F(ProfileIniTest, IntegerValues) {
  struct Case {
    const char* text;
    int expected;
  };
  // Reading stops at the first character that is no digit, so 0x10 gives 0, and text without a
  // number gives 0, not the default. An empty value, quoted or not, gives the default -3.
  // 4294967297 is 2^32 + 1 and wraps to 1.
  const Case cases[] = {{"12", 12},  {"-5", -5},          {"+7", 7},  {"12abc", 12},
                        {"abc", 0},  {"", -3},            {"\"\"", -3}, {"4294967297", 1},
                        {"0x10", 0}, {"-2147483648", INT32_MIN}};
  for (const Case& c : cases) {
    WriteFileBytes(Path(), std::string("[S]\r\nK=") + c.text + "\r\n");
    EXPECT_EQ(Vestibule::ProfileGetInt("S", "K", -3, Path()), c.expected) << c.text;
  }
  ::unlink(Path().c_str());
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "K", 42, Path()), 42);
}

TEST_F(ProfileIniTest, DamagedLinesAreIgnoredAndKept) {
  static const char kDamaged[] = "[S]\r\ngarbage without equals\r\nA=1\r\nB=\0\x01\x02\r\nC=3\r\n";
  static const char kAfter[] = "[S]\r\ngarbage without equals\r\nA=5\r\nB=\0\x01\x02\r\nC=3\r\n";
  // The text holds a zero byte, so its length is passed; a plain C string would end there.
  const std::string damaged(kDamaged, sizeof kDamaged - 1);
  WriteFileBytes(Path(), damaged);
  Vestibule::CProfileFile profile;
  EXPECT_EQ(profile.Load(Path()), Vestibule::CProfileFile::LoadResult::kDamaged);
  // The line without an equals sign and the one with control bytes. B therefore reads as its
  // default, 7, below.
  EXPECT_EQ(profile.GetDamagedLineCount(), 2u);
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "A", 0, Path()), 1);
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "B", 7, Path()), 7);
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "C", 0, Path()), 3);
  ASSERT_TRUE(Vestibule::ProfileWriteString("S", "A", "5", Path()));
  const std::string after = ReadFileBytes(Path());
  EXPECT_EQ(after, std::string(kAfter, sizeof kAfter - 1));
}

TEST_F(ProfileIniTest, FilesThatCannotBeUsedAreNotReplaced) {
  // Read-only: the write fails and the file stays.
  WriteFileBytes(Path(), "[S]\r\nA=1\r\n");
  ::chmod(Path().c_str(), 0444);
  // In a writable folder a file can be replaced whatever its own mode is, so the refusal has to
  // come from checking the file itself.
  EXPECT_FALSE(Vestibule::ProfileWriteString("S", "A", "2", Path()));
  EXPECT_EQ(ReadFileBytes(Path()), "[S]\r\nA=1\r\n");
  ::chmod(Path().c_str(), 0644);

  // A folder in the file's place, or a missing folder: nothing to read, nothing written.
  const std::string folderPath = folder.Path() + "/Folder.ini";
  ::mkdir(folderPath.c_str(), 0755);
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "A", 9, folderPath), 9);
  EXPECT_FALSE(Vestibule::ProfileWriteString("S", "A", "2", folderPath));
  EXPECT_FALSE(Vestibule::ProfileWriteString("S", "A", "2", folder.Path() + "/missing/Config.ini"));

  // A file far larger than any settings file is not read.
  WriteFileBytes(Path(), "[S]\r\nA=1\r\n" + std::string(Vestibule::kProfileFileMaxSize, ';'));
  // The ten bytes in front put the file just over the limit. A=1 stands at its start, yet the
  // default comes back; writing is refused too, so the unread content is not lost.
  EXPECT_EQ(Vestibule::ProfileGetInt("S", "A", 9, Path()), 9);
  EXPECT_FALSE(Vestibule::ProfileWriteString("S", "A", "2", Path()));
}

TEST_F(ProfileIniTest, SectionsGoInOneWriteAndOnlyWhenTheyChangeTheFile) {
  // Keys the file holds already, however spelt and ended: the file stays as it is, even read-only.
  const std::string held = "[s]\na = 1\n[T]\nB=x\n";
  WriteFileBytes(Path(), held);
  ::chmod(Path().c_str(), 0444);
  EXPECT_TRUE(Vestibule::ProfileWriteSections({{"S", {{"A", "1"}}}, {"T", {{"B", "x"}}}}, Path()));
  EXPECT_EQ(ReadFileBytes(Path()), held);
  // One differing value makes a write necessary, and that fails on the read-only file.
  EXPECT_FALSE(Vestibule::ProfileWriteSections({{"S", {{"A", "1"}}}, {"T", {{"B", "y"}}}}, Path()));
  EXPECT_EQ(ReadFileBytes(Path()), held);
  ::chmod(Path().c_str(), 0644);

  // One change: every section's keys land in the one write; the keys that hold their value stay.
  ASSERT_TRUE(Vestibule::ProfileWriteSections({{"S", {{"A", "1"}, {"C", "3"}}}, {"U", {{"D", "4"}}}}, Path()));
  // The line ends change throughout, but "a = 1" keeps its blanks because its value did not
  // change. Section T stays although the call does not name it.
  EXPECT_EQ(ReadFileBytes(Path()), "[s]\r\na = 1\r\nC=3\r\n[T]\r\nB=x\r\n[U]\r\nD=4\r\n");
}

TEST_F(ProfileIniTest, ExistingFileKeepsItsPermissions) {
  WriteFileBytes(Path(), "[S]\r\nA=1\r\n");
  ::chmod(Path().c_str(), 0640);
  ASSERT_TRUE(Vestibule::ProfileWriteString("S", "A", "2", Path()));
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  // 0640 has to survive the write, whatever mode a newly made file would get.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
