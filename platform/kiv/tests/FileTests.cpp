/*
 * Runs the PC file system over real temporary folders and compares the results with what the
 * host's own file calls see. The fixture tests call a CPCFileSystem object directly: names go in
 * with other case, separators or drive prefixes, and the outcome is checked through handles and
 * through std::filesystem or streams. The last two tests use the free functions such as
 * KIV::fopen, which open through the current file system and then follow the owner stored in each
 * handle. Those two share process-wide state, so they mount the default file system first and work
 * in folders of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kiv/files/FileSystem.h"
#include "kiv/files/PCFileSystem.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so a drive mapped in one test is unknown
// in the next, and no two tests see the same folder.
class PCFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kiv_files_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing, so a failed removal
    // does not turn a passed test into a failed one.
    fs::remove_all(m_root, ec);
  }
  // Goes round m_fs on purpose: the spelling on disk is then exactly the one given here, which the
  // case tests compare against. Missing parent folders are made on the way.
  void WriteHostFile(const std::string& relative, const std::string& content) {
    fs::path p = fs::path(m_root) / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before a test opens the file through m_fs.
    std::ofstream(p, std::ios::binary) << content;
  }
  // Reads by the exact host name, with no help from m_fs. A file that cannot be opened gives an
  // empty string, the same as an empty file.
  std::string ReadHostFile(const std::string& relative) {
    std::ifstream in(fs::path(m_root) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string ReadAll(KIV::GFile* f) {
    std::string out;
    // Kept shorter than the test contents so that reading needs more than one call: "<scene/>" has
    // 8 bytes and arrives as 7, then 1, and the following 0 ends the loop.
    char buf[7];
    size_t n;
    while ((n = m_fs.Read(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
  }

  // Has no separator at its end, so tests put "/" or "\\" between it and the rest of a name.
  std::string m_root;
  // Called directly and not mounted by the fixture, so these tests do not depend on which file
  // system is current.
  KIV::CPCFileSystem m_fs;
};

TEST_F(PCFileSystemTest, FindsExistingNamesWhateverTheCaseAndSeparator) {
  WriteHostFile("Data/Tracks/T1/Scene.XML", "<scene/>");
  // In turn: the spelling on disk, all lower case with backslashes, mixed separators with other
  // case, and a doubled slash. Each has to reach the same file.
  for (const char* name : {"Data/Tracks/T1/Scene.XML", "data\\tracks\\t1\\scene.xml", "DATA/TRACKS\\T1/SCENE.xml",
                           "Data//Tracks/T1/Scene.XML"}) {
    SCOPED_TRACE(name);
    KIV::GFile* f = m_fs.Open((m_root + "/" + name).c_str(), KIV::kFileRead);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "<scene/>");
    EXPECT_EQ(m_fs.Close(f), 0);
  }
  // T2 does not exist. Ignoring case must not loosen the match of any folder on the way.
  EXPECT_EQ(m_fs.Open((m_root + "/Data/Tracks/T2/Scene.xml").c_str(), KIV::kFileRead), nullptr);
  EXPECT_EQ(m_fs.Open((m_root + "/data/tracks").c_str(), KIV::kFileRead), nullptr) << "a folder is no file";
  EXPECT_TRUE(m_fs.FolderExists((m_root + "\\DATA\\tracks\\").c_str()));
  // FolderExists and Exists divide the names between them: a file is refused here, and a folder is
  // refused by Exists further down.
  EXPECT_FALSE(m_fs.FolderExists((m_root + "/data/tracks/t1/scene.xml").c_str()));
  EXPECT_FALSE(m_fs.FolderExists(nullptr));
  EXPECT_TRUE(m_fs.Exists((m_root + "/data/TRACKS/t1/scene.xml").c_str()));
  EXPECT_FALSE(m_fs.Exists((m_root + "/data/tracks").c_str()));
  // "<scene/>" is 8 bytes long. A missing file gives -1, which keeps it apart from an empty file
  // of size 0.
  EXPECT_EQ(m_fs.GetFileSize((m_root + "/data/tracks/t1/scene.xml").c_str()), 8);
  EXPECT_EQ(m_fs.GetFileSize((m_root + "/data/missing.xml").c_str()), -1);
  // QueryPath answers with the spelling found on disk, not the one asked for. The result is copied
  // into a std::string before it is compared.
  EXPECT_EQ(std::string(m_fs.QueryPath((m_root + "/data\\tracks\\t1\\SCENE.xml").c_str())),
            m_root + "/Data/Tracks/T1/Scene.XML");
}

TEST_F(PCFileSystemTest, CreatedFilesKeepTheirCaseInsideExistingFoldersOfAnyCase) {
  WriteHostFile("Save/old.bin", "old");
  // SAVE matches the folder Save, while NewFile.Bin matches nothing and so is created just as
  // spelled.
  KIV::GFile* f = m_fs.Open((m_root + "/SAVE/NewFile.Bin").c_str(), KIV::kFileWrite);
  ASSERT_NE(f, nullptr);
  // The result counts items, not bytes. With an item size of 1 the two are the same, hence 3.
  EXPECT_EQ(m_fs.Write("abc", 1, 3, f), 3u);
  EXPECT_EQ(m_fs.Close(f), 0);
  EXPECT_EQ(ReadHostFile("Save/NewFile.Bin"), "abc");
  // Writing an existing name of another case writes that file, not a second one.
  f = m_fs.Open((m_root + "/save/OLD.BIN").c_str(), KIV::kFileWrite);
  ASSERT_NE(f, nullptr);
  m_fs.Write("new", 1, 3, f);
  m_fs.Close(f);
  EXPECT_EQ(ReadHostFile("Save/old.bin"), "new");
  // On a host that tells case apart, a create without a lookup would leave OLD.BIN beside old.bin.
  // The content check above would miss that second file.
  EXPECT_FALSE(fs::exists(fs::path(m_root) / "Save/OLD.BIN"));
  // The folder of a new file must exist.
  EXPECT_EQ(m_fs.Open((m_root + "/NoFolder/x.bin").c_str(), KIV::kFileWrite), nullptr);
}

// The steps build on one another through f.bin: "0123456789" becomes "01ab456789", then
// "01ab456789Z", then empty. Moving a step changes what the later ones expect.
TEST_F(PCFileSystemTest, OpenModes) {
  WriteHostFile("f.bin", "0123456789");
  const std::string name = m_root + "/f.bin";
  // Update keeps the contents and writes in place.
  KIV::GFile* f = m_fs.Open(name.c_str(), KIV::kFileUpdate);
  ASSERT_NE(f, nullptr);
  // Origin 0 counts from the start, so the two bytes written next replace "2" and "3".
  ASSERT_EQ(m_fs.Seek(f, 2, 0), 0);
  m_fs.Write("ab", 1, 2, f);
  m_fs.Close(f);
  EXPECT_EQ(ReadHostFile("f.bin"), "01ab456789");
  // Update creates a missing file.
  f = m_fs.Open((m_root + "/g.bin").c_str(), KIV::kFileUpdate);
  ASSERT_NE(f, nullptr);
  m_fs.Write("g", 1, 1, f);
  m_fs.Close(f);
  EXPECT_EQ(ReadHostFile("g.bin"), "g");
  // Append adds at the end.
  f = m_fs.Open(name.c_str(), KIV::kFileAppend);
  ASSERT_NE(f, nullptr);
  m_fs.Write("Z", 1, 1, f);
  m_fs.Close(f);
  EXPECT_EQ(ReadHostFile("f.bin"), "01ab456789Z");
  // Read-write empties the file.
  f = m_fs.Open(name.c_str(), KIV::kFileReadWrite);
  ASSERT_NE(f, nullptr);
  // Nothing has been written yet, so a size of 0 shows that opening in this mode already dropped
  // the 11 bytes.
  EXPECT_EQ(m_fs.GetSize(f), 0);
  m_fs.Close(f);
  // A read of a missing file and an unknown mode open nothing.
  EXPECT_EQ(m_fs.Open((m_root + "/missing.bin").c_str(), KIV::kFileRead), nullptr);
  // f.bin still exists here, so the null result comes from the mode number and not from a missing
  // file.
  EXPECT_EQ(m_fs.Open(name.c_str(), 3), nullptr);
  EXPECT_EQ(m_fs.Open(nullptr, KIV::kFileRead), nullptr);
  EXPECT_EQ(m_fs.Open("", KIV::kFileRead), nullptr);
}

TEST_F(PCFileSystemTest, DrivesReplaceTheirPrefix) {
  WriteHostFile("PATCH/Data.mix", "patch");
  EXPECT_FALSE(m_fs.IsDriveMapped("PATCH:"));
  EXPECT_EQ(m_fs.Open("PATCH:/Data.mix", KIV::kFileRead), nullptr) << "an unmapped drive opens nothing";
  // The target ends in a slash, and the names below continue with one separator, two or none. All
  // of them have to join to the same path.
  ASSERT_TRUE(m_fs.MapDrive("PATCH:", (m_root + "/PATCH/").c_str()));
  // A drive may be named in any case, with or without its colon, and even with a separator after
  // it.
  for (const char* spelling : {"PATCH:", "patch", "Patch:\\", "PATCH"}) EXPECT_TRUE(m_fs.IsDriveMapped(spelling)) << spelling;
  for (const char* name : {"PATCH:/Data.mix", "patch:\\data.MIX", "PATCH:Data.mix", "PATCH:\\\\DATA.MIX"}) {
    SCOPED_TRACE(name);
    KIV::GFile* f = m_fs.Open(name, KIV::kFileRead);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "patch");
    m_fs.Close(f);
  }
  EXPECT_TRUE(m_fs.FolderExists("PATCH:/"));
  EXPECT_TRUE(m_fs.UnmapDrive("patch:"));
  // The first call removed the mapping, so the second has nothing to remove and says so.
  EXPECT_FALSE(m_fs.UnmapDrive("patch:"));
  EXPECT_FALSE(m_fs.IsDriveMapped("PATCH:"));
  EXPECT_FALSE(m_fs.Exists("PATCH:/Data.mix"));
  EXPECT_FALSE(m_fs.MapDrive("", "x"));
  EXPECT_FALSE(m_fs.MapDrive("X:", nullptr));
}

TEST_F(PCFileSystemTest, FolderListingGivesPathsToOpenInNameOrder) {
  // Pack2 is written before Pack1, so a listing in order of creation would not pass for one in
  // order of name.
  WriteHostFile("DLC/Pack2/DLC_ID.QDL", "2");
  WriteHostFile("DLC/Pack1/DLC_ID.QDL", "1");
  WriteHostFile("DLC/Pack1/Content/a.xml", "a");
  WriteHostFile("DLC/readme.txt", "r");
  std::vector<std::string> files, folders;
  ASSERT_TRUE(m_fs.MapDrive("GAME:", m_root.c_str()));
  // Results start with the folder as it was asked for, so "dlc" stays in lower case, while the
  // names found below it, such as Pack1, come as they are on disk.
  ASSERT_TRUE(m_fs.ListFolder("GAME:/dlc/", false, &files, &folders));
  EXPECT_EQ(files, std::vector<std::string>{"GAME:/dlc/readme.txt"});
  EXPECT_EQ(folders, (std::vector<std::string>{"GAME:/dlc/Pack1", "GAME:/dlc/Pack2"}));
  // The returned paths keep the drive prefix and can be handed straight back to the file system.
  for (const std::string& folder : folders) EXPECT_TRUE(m_fs.Exists((folder + "/DLC_ID.QDL").c_str())) << folder;
  // Emptied by hand, so the next comparison holds whether a listing replaces the vector or adds to
  // it.
  files.clear();
  folders.clear();
  // A recursive listing goes down into Pack1 and Content. Passing null for the folders is allowed,
  // and as "GAME:\\DLC" has no separator at its end, one is put in before the names.
  ASSERT_TRUE(m_fs.ListFolder("GAME:\\DLC", true, &files, nullptr));
  EXPECT_EQ(files, (std::vector<std::string>{"GAME:\\DLC/Pack1/Content/a.xml", "GAME:\\DLC/Pack1/DLC_ID.QDL",
                                             "GAME:\\DLC/Pack2/DLC_ID.QDL", "GAME:\\DLC/readme.txt"}));
  EXPECT_FALSE(m_fs.ListFolder("GAME:/Missing", false, &files, &folders));
  EXPECT_FALSE(m_fs.ListFolder("GAME:/DLC/readme.txt", false, &files, &folders)) << "a file is no folder";
}

TEST_F(PCFileSystemTest, CacheDriveLivesInTheApplicationDataFolder) {
  const std::string appData = m_root + "/appdata";
  // The environment belongs to the whole process, so the variable is taken away again at the end
  // of the test. The folder it names does not exist yet, which the next call relies on.
  ASSERT_EQ(::setenv("ZEPH_APPDATA", appData.c_str(), 1), 0);
  EXPECT_FALSE(m_fs.MountCacheDrive("cache:\\", "ZEPH", false)) << "a missing folder is not made without create";
  ASSERT_TRUE(m_fs.MountCacheDrive("cache:\\", "ZEPH", true));
  EXPECT_TRUE(fs::is_directory(appData));
  KIV::GFile* f = m_fs.Open("cache:\\replay.bin", KIV::kFileWrite);
  ASSERT_NE(f, nullptr);
  m_fs.Write("r", 1, 1, f);
  m_fs.Close(f);
  // For "ZEPH" the drive is the application data folder itself, with no folder for the product in
  // between.
  EXPECT_TRUE(fs::exists(appData + "/replay.bin"));
  // Another product gets a folder of its own.
  ASSERT_TRUE(m_fs.MountCacheDrive("other:", "Tools", true));
  EXPECT_TRUE(fs::is_directory(appData + "/Tools"));
  ::unsetenv("ZEPH_APPDATA");
}

// The text has 21 bytes: "line one\n" fills 0 to 8, "line two\n" 9 to 17 and "end" 18 to 20. The
// positions below follow from that.
TEST_F(PCFileSystemTest, HandleCalls) {
  WriteHostFile("t.txt", "line one\nline two\nend");
  KIV::GFile* f = m_fs.Open((m_root + "/t.txt").c_str(), KIV::kFileUpdate);
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(m_fs.Gets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line one\n");
  // A size of 5 leaves room for four characters and the terminator, so the position moves from 9
  // to 13 in the middle of the second line.
  ASSERT_NE(m_fs.Gets(line, 5, f), nullptr);
  EXPECT_STREQ(line, "line");
  // A size of 0 has no room even for the terminator. The call is refused and the position stays at
  // 13, as the next check shows.
  EXPECT_EQ(m_fs.Gets(line, 0, f), nullptr);
  int64_t pos = -1;
  EXPECT_EQ(m_fs.GetPos(f, &pos), 0);
  EXPECT_EQ(pos, 13);
  EXPECT_FALSE(m_fs.IsEOF(f));
  EXPECT_EQ(m_fs.Seek(f, 0, 2), 0);
  // The answer follows from the position alone. Unlike feof in C, no read has to fail first.
  EXPECT_TRUE(m_fs.IsEOF(f));
  // Three back from the end is 18, and one forward from there is 19, the "n" of "end".
  EXPECT_EQ(m_fs.Seek(f, -3, 2), 0);
  EXPECT_EQ(m_fs.Seek(f, 1, 1), 0);
  // 7 is no origin. The refused seek must leave the position at 19, or "!" would land elsewhere.
  EXPECT_EQ(m_fs.Seek(f, 1, 7), -1);
  EXPECT_EQ(m_fs.Puts("!", f), 0);
  EXPECT_EQ(m_fs.Flush(f), 0);
  EXPECT_EQ(m_fs.GetSize(f), 21);  // "!" replaced the "n" of "end"
  // Truncate cuts at the current position, so seeking to 9 first keeps exactly the first line with
  // its newline.
  ASSERT_EQ(m_fs.Seek(f, 9, 0), 0);
  EXPECT_TRUE(m_fs.Truncate(f));
  EXPECT_EQ(m_fs.GetSize(f), 9);
  m_fs.Close(f);
  EXPECT_EQ(ReadHostFile("t.txt"), "line one\n");
}

TEST(FileCalls, GoThroughTheCurrentFileSystemAndTheHandlesOwner) {
  // The mounted file system stays for the rest of the process, which is why mounting it again has
  // to succeed.
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  ASSERT_NE(KIV::g_pPCFileSystem, nullptr);
  EXPECT_EQ(KIV::IFileSystem::GetCurrent(), KIV::g_pPCFileSystem);
  EXPECT_TRUE(KIV::IFileSystem::MountDefaultFileSystem()) << "mounting twice is harmless";

  char pattern[] = "/tmp/kiv_calls_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string name = std::string(pattern) + "/Calls.bin";
  KIV::GFile* f = KIV::fopen(name.c_str(), KIV::kFileReadWrite);
  ASSERT_NE(f, nullptr);
  // The handle carries its file system, and the other free functions can find the right one from
  // the handle alone.
  EXPECT_EQ(f->fileSystem, KIV::g_pPCFileSystem);
  EXPECT_EQ(KIV::fwrite("hello world", 1, 11, f), 11u);
  EXPECT_EQ(KIV::fflush(f), 0);
  EXPECT_EQ(KIV::fsize(f), 11);
  EXPECT_EQ(KIV::ftell(f), 11);
  EXPECT_TRUE(KIV::_feof(f));
  EXPECT_EQ(KIV::fseek(f, 6, 0), 0);
  // Zero-filled and longer than the 5 bytes read into it, so "world" is terminated for the string
  // comparison.
  char buf[8] = {};
  EXPECT_EQ(KIV::fread(buf, 1, 5, f), 5u);
  EXPECT_STREQ(buf, "world");
  // ftrunc cuts at position 5, leaving "hello", and the position stays there, so the "!" becomes
  // the sixth byte.
  EXPECT_EQ(KIV::fseek(f, 5, 0), 0);
  EXPECT_TRUE(KIV::ftrunc(f));
  EXPECT_EQ(KIV::fsize(f), 5);
  EXPECT_EQ(KIV::fputs("!", f), 0);
  EXPECT_EQ(KIV::fseek(f, 0, 0), 0);
  char line[16];
  ASSERT_NE(KIV::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "hello!");
  EXPECT_EQ(KIV::fclose(f), 0);

  // A null handle is refused by every call.
  EXPECT_EQ(KIV::fread(buf, 1, 1, nullptr), 0u);
  EXPECT_EQ(KIV::fwrite(buf, 1, 1, nullptr), 0u);
  EXPECT_EQ(KIV::fseek(nullptr, 0, 0), -1);
  EXPECT_EQ(KIV::ftell(nullptr), -1);
  EXPECT_EQ(KIV::fsize(nullptr), -1);
  EXPECT_FALSE(KIV::ftrunc(nullptr));
  // A null handle counts as being at its end, so a loop that runs until the end of the file stops.
  EXPECT_TRUE(KIV::_feof(nullptr));
  EXPECT_EQ(KIV::fclose(nullptr), -1);
  EXPECT_EQ(KIV::fgets(line, 4, nullptr), nullptr);
  EXPECT_EQ(KIV::fopen(nullptr, KIV::kFileRead), nullptr);

  std::error_code ec;
  // pattern now holds the real folder name, as mkdtemp wrote it in place.
  fs::remove_all(pattern, ec);
}

// A file system that stands in for a game's: it takes over the current role, and handles of the
// file system it replaced keep working through their own owner.
class ForwardingFileSystem : public KIV::CPCFileSystem {};

TEST(FileCalls, HandlesStayWithTheirOwnerAfterAnotherFileSystemIsMounted) {
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  char pattern[] = "/tmp/kiv_owner_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string name = std::string(pattern) + "/a.bin";
  // Opened while the default file system is current, so that one owns the handle for as long as it
  // is open.
  KIV::GFile* before = KIV::fopen(name.c_str(), KIV::kFileWrite);
  ASSERT_NE(before, nullptr);
  {
    // Lives in an inner block: its handle is closed and it is unmounted before it is destroyed, so
    // neither the current pointer nor a handle is left pointing at it.
    ForwardingFileSystem game;
    ASSERT_TRUE(game.Mount());
    EXPECT_EQ(KIV::IFileSystem::GetCurrent(), &game);
    KIV::GFile* after = KIV::fopen(name.c_str(), KIV::kFileRead);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->fileSystem, &game);
    // If fwrite went through the current file system, this call would hand game a handle that
    // belongs to another one.
    EXPECT_EQ(KIV::fwrite("x", 1, 1, before), 1u);
    EXPECT_EQ(KIV::fclose(before), 0);
    EXPECT_EQ(KIV::fclose(after), 0);
    // Unmounting gives the current role back to the file system that was mounted before.
    game.Unmount();
    EXPECT_EQ(KIV::IFileSystem::GetCurrent(), KIV::g_pPCFileSystem);
  }
  std::error_code ec;
  fs::remove_all(pattern, ec);
}

}  // namespace
