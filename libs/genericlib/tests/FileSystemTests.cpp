// The game's file lookup: devices, the patch folder, platform and language variants, the archive
// list, the folder chain of archives, and the game's file system under the engine's file calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using filetest::ReportedErrors;

using FileLookup = filetest::FileLayerTest;

// The four files hold "1" to "4" in the order they should win. The loop checks the winner and then
// deletes it, so every pass tests the next variant: with PC_KIV\ENG gone, the second pass must
// read "2" from Data\PC_KIV.
TEST_F(FileLookup, PlatformAndLanguageVariantsInOrder) {
  const char* variants[] = {"Data/PC_KIV/ENG/t.xml", "Data/PC_KIV/t.xml", "Data/ENG/t.xml", "Data/t.xml"};
  const char* resolved[] = {"Data\\PC_KIV\\ENG\\t.xml", "Data\\PC_KIV\\t.xml", "Data\\ENG\\t.xml", "Data\\t.xml"};
  SetLocalisationFolder("ENG");
  EXPECT_STREQ(GetLocalisationFolder(), "ENG");
  for (int i = 0; i < 4; ++i) Write(variants[i], std::to_string(i + 1));
  char out[260];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(variants[i]);
    EXPECT_EQ(Contents("Data\\t.xml", kFileDeviceFolders), std::to_string(i + 1));
    ASSERT_TRUE(ResolvePlatformFile(out, sizeof out, "Data\\t.xml"));
    EXPECT_STREQ(out, resolved[i]);
    // Removing the winner exposes the next variant. After the fourth pass no variant is left,
    // which the two checks below the loop rely on.
    fs::remove(variants[i]);
  }
  EXPECT_EQ(Contents("Data\\t.xml", kFileDeviceFolders), "<none>");
  EXPECT_FALSE(ResolvePlatformFile(out, sizeof out, "Data\\t.xml"));

  // Without a language only the platform folder is tried first.
  SetLocalisationFolder(nullptr);
  // A null language is read back as an empty string, not as a null pointer.
  EXPECT_STREQ(GetLocalisationFolder(), "");
  // This file exists but must be skipped, since no language is set: the lookup has to return
  // "plain" although the ENG folder holds the same name.
  Write("Data/ENG/u.xml", "language");
  Write("Data/u.xml", "plain");
  EXPECT_EQ(Contents("Data\\u.xml", kFileDeviceFolders), "plain");
  Write("Data/PC_KIV/u.xml", "platform");
  EXPECT_EQ(Contents("Data\\u.xml", kFileDeviceFolders), "platform");

  // The same order inside an archive.
  SetLocalisationFolder("ENG");
  // Here the archive is rebuilt instead of deleting files: pass 2 packs variants 3 and 4 and must
  // therefore read "packed 3".
  for (int first = 0; first < 4; ++first) {
    SCOPED_TRACE(first);
    // The archive opened in the previous pass has to be closed before Data.mix is rebuilt, or the
    // lookup could go on serving the old entries.
    CloseAllArchives();
    // Without this the variants of earlier passes would be packed again and the first one would
    // win every time.
    fs::remove_all("pack");
    for (int i = first; i < 4; ++i) Write(std::string("pack/") + variants[i], "packed " + std::to_string(i + 1));
    ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
    EXPECT_EQ(Contents("Data\\t.xml", kFileDeviceArchives), "packed " + std::to_string(first + 1));
  }
}

// x.txt exists on both sides with different text, so the text read shows which side answered. The
// two "only" files show whether a device falls back to its second place or stops at the first.
TEST_F(FileLookup, DevicesChooseFoldersArchivesAndTheirOrder) {
  Write("pack/Data/x.txt", "packed");
  Write("pack/Data/packed-only.txt", "packed only");
  ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
  Write("Data/x.txt", "plain");
  Write("Data/plain-only.txt", "plain only");
  const struct {
    int device;
    const char* name;
    const char* expected;
  } cases[] = {
      {kFileDeviceArchives, "Data\\x.txt", "packed"},
      {kFileDeviceFolders, "Data\\x.txt", "plain"},
      {kFileDeviceFoldersThenArchives, "Data\\x.txt", "plain"},
      {kFileDeviceArchivesThenFolders, "Data\\x.txt", "packed"},
      {kFileDeviceArchives, "Data\\plain-only.txt", "<none>"},
      {kFileDeviceFoldersThenArchives, "Data\\plain-only.txt", "plain only"},
      {kFileDeviceArchivesThenFolders, "Data\\plain-only.txt", "plain only"},
      {kFileDeviceFolders, "Data\\packed-only.txt", "<none>"},
      {kFileDeviceFoldersThenArchives, "Data\\packed-only.txt", "packed only"},
      {5, "Data\\x.txt", "<none>"},
      {-1, "Data\\x.txt", "<none>"},
  };
  // The last two rows use device numbers outside the known set. They find nothing, even though
  // x.txt exists in both places, so a bad number does not fall back to the default device.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.device << " " << c.name);
    EXPECT_EQ(Contents(c.name, c.device), c.expected);
  }
  // Device 0: the thread's default, else the process-wide one.
  SetDefaultFileDevice(kFileDeviceFolders);
  EXPECT_EQ(Contents("Data\\x.txt"), "plain");
  // The process-wide device is still the folders, so reading "packed" proves that the thread's
  // setting wins.
  SetThreadDefaultDevice(kFileDeviceArchives);
  EXPECT_EQ(GetThreadDefaultDevice(), kFileDeviceArchives);
  EXPECT_EQ(Contents("Data\\x.txt"), "packed");
  // Setting the thread to the default device removes its override. The process-wide device is then
  // switched to archives, and the next read has to follow it.
  SetThreadDefaultDevice(kFileDeviceDefault);
  SetDefaultFileDevice(kFileDeviceArchives);
  EXPECT_EQ(GetDefaultFileDevice(), kFileDeviceArchives);
  EXPECT_EQ(Contents("Data\\x.txt"), "packed");
  // FileExists is given no device and follows the default, here archives: a file that is plainly
  // on disk counts as missing.
  EXPECT_TRUE(FileExists("Data\\packed-only.txt"));
  EXPECT_FALSE(FileExists("Data\\plain-only.txt"));
}

// Each packed text tells which archive it came from. Both archives hold Data\Tracks\T1\a.dds; the
// chain runs from the deepest folder outwards, so Data\Tracks.mix is met before Data.mix. No
// archive is made for the T1 folder itself, and the chain has to pass over that gap.
TEST_F(FileLookup, TheFolderChainChoosesTheNearestArchive) {
  Write("tracks/Data/Tracks/T1/a.dds", "Tracks.mix");
  Write("tracks/Data/Tracks/x.dds", "x in Tracks.mix");
  Write("data/Data/Tracks/T1/a.dds", "Data.mix");
  Write("data/Data/other.txt", "other");
  Write("data/a.dds", "root file");
  ASSERT_TRUE(Mixpack({"Data/Tracks.mix", "tracks"}));
  ASSERT_TRUE(Mixpack({"Data.mix", "data"}));
  EXPECT_EQ(Contents("Data\\Tracks\\T1\\a.dds", kFileDeviceArchives), "Tracks.mix");
  // Forward slashes, and the different letter case in the next check, must lead to the same entry.
  EXPECT_EQ(Contents("Data/Tracks/x.dds", kFileDeviceArchives), "x in Tracks.mix");
  EXPECT_EQ(Contents("data\\tracks\\X.dds", kFileDeviceArchives), "x in Tracks.mix");
  // A file of the root folder has no folder chain: only an open archive that holds it finds it.
  CloseAllArchives();
  EXPECT_EQ(Contents("a.dds", kFileDeviceArchives), "<none>");
  // This read matters for its side effect as well: its folder chain opens Data.mix. After that the
  // next line can find a.dds, which failed two lines earlier while no archive was open.
  EXPECT_EQ(Contents("Data\\other.txt", kFileDeviceArchives), "other");
  EXPECT_EQ(Contents("a.dds", kFileDeviceArchives), "root file");
}

TEST_F(FileLookup, OnlyListedArchivesOpen) {
  Write("pack/Data/x.txt", "listed");
  Write("other/Other/y.txt", "not listed");
  ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
  ASSERT_TRUE(Mixpack({"Other.mix", "other"}));
  // The names are stored in upper case with backslashes, whatever the list uses. Data/Missing.mix
  // has no file behind it but still counts as listed, because loading the list does not open the
  // archives.
  Write("mixfiles.lst", "data.MIX\r\nData/Missing.mix\r\n");
  ASSERT_TRUE(LoadArchiveList("mixfiles.lst", false));
  EXPECT_EQ(GetValidLibCount(), 2);
  EXPECT_EQ(FindValidLib("DATA.MIX"), 0);
  EXPECT_EQ(FindValidLib("DATA\\MISSING.MIX"), 1);
  // Callers of FindValidLib must pass the stored upper-case form; FindValidLibNoCase is the one
  // that ignores case.
  EXPECT_EQ(FindValidLib("Data.mix"), -1) << "exact comparison";
  EXPECT_EQ(Contents("Data\\x.txt", kFileDeviceArchives), "listed");
  // Other.mix is a good archive that holds this file, so its absence from the list is the sole
  // reason for the miss.
  EXPECT_EQ(Contents("Other\\y.txt", kFileDeviceArchives), "<none>");
  // A listed archive that cannot be opened is reported, and the chain goes on.
  ReportedErrors().clear();
  EXPECT_EQ(Contents("Data\\Missing\\x.txt", kFileDeviceArchives), "<none>");
  ASSERT_FALSE(ReportedErrors().empty());
  // The report carries the name as built from the requested path, not the upper-case name kept in
  // the list.
  EXPECT_EQ(ReportedErrors()[0], "Data\\Missing.mix");
  // In archive-only mode a name no archive holds is reported by name.
  SetDefaultFileDevice(kFileDeviceArchives);
  ReportedErrors().clear();
  EXPECT_EQ(Contents("Nowhere\\z.txt"), "<none>");
  // Nowhere.mix is not listed, so no failed archive adds a report of its own and the file name is
  // the single entry.
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(ReportedErrors()[0], "Nowhere\\z.txt");
  EXPECT_TRUE(RemoveValidLib("DATA\\MISSING.MIX"));
  EXPECT_FALSE(RemoveValidLib("DATA\\MISSING.MIX"));
  EXPECT_TRUE(AddValidLib("EXTRA.MIX", true));
  // The name alone decides what is a duplicate: a second add is refused even with a different
  // flag.
  EXPECT_FALSE(AddValidLib("EXTRA.MIX", false));
}

// Why a path's folder chain has no archive to serve it: the nearest listed one that does not open,
// or, when the list names none of the chain, the nearest one.
TEST_F(FileLookup, TheUnusableArchiveOfAPathIsTheNearestListedOneThatDoesNotOpen) {
  // Four kinds of archive are needed: Menu.mix and Data.mix open, Broken.mix exists but is plain
  // text, and Gone.mix is never written.
  Write("menu/Menu/a.kzf", "movie");
  ASSERT_TRUE(Mixpack({"Menu.mix", "menu"}));
  ASSERT_TRUE(Mixpack({"Data.mix", "menu"}));
  Write("Broken.mix", "this is not an archive");
  struct Case {
    const char* list;
    const char* path;
    const char* archive;  // null: an archive of the chain serves (or none is to blame)
    bool listed;
  };
  // The question is about archives, not files: Menu/Sub/b.kzf is in no archive, yet nothing is to
  // blame because Menu.mix opens. With Data.mix alone listed, the chain of Menu\Sub\a.kzf names
  // nothing from the list, so its nearest archive, Menu\Sub.mix, is returned as unlisted. A root
  // file has no chain, and with an empty list no archive is blamed.
  const Case cases[] = {
      {"Data.mix\r\nMenu.mix\r\n", "Menu\\a.kzf", nullptr, false},
      {"Data.mix\r\nMenu.mix\r\n", "Menu/Sub/b.kzf", nullptr, false},
      {"Data.mix\r\nBroken.mix\r\n", "Broken\\a.kzf", "Broken.mix", true},
      {"Data.mix\r\nBroken.mix\r\n", "Broken\\Sub\\a.kzf", "Broken.mix", true},
      {"Data.mix\r\nGone.mix\r\n", "Gone\\a.kzf", "Gone.mix", true},
      {"Data.mix\r\n", "Menu\\Sub\\a.kzf", "Menu\\Sub.mix", false},
      {"Data.mix\r\n", "a.kzf", nullptr, false},
      {"", "Broken\\a.kzf", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.path);
    CloseAllArchives();
    // Loading a list adds to the names already there, so the names of the previous row must be
    // cleared as well as its open archives.
    ClearValidLibs();
    Write("mixfiles.lst", c.list);
    if (c.list[0] != '\0') {
      ASSERT_TRUE(LoadArchiveList("mixfiles.lst", false));
    }
    char archive[CMixerRTLib::kPathSize] = "x";
    // The flag starts as the opposite of the expected value, so the check fails if the call leaves
    // it unwritten.
    bool listed = !c.listed;
    EXPECT_EQ(FindUnusableArchiveForPath(c.path, archive, sizeof archive, &listed), c.archive != nullptr);
    // The outputs have a meaning only when the call returns true, so rows without a culprit stop
    // here.
    if (c.archive == nullptr) continue;
    EXPECT_STREQ(archive, c.archive);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(FileLookup, TheArchiveListFile) {
  // The text mixes the forms the reader must accept: both line endings, an empty line, a leading
  // tab, a space inside a name and a last line without an end. The @ marks a resident archive and
  // is not part of the name.
  Write("mixfiles.lst", "Data.mix\r\n@Res.mix\n\n\tsub/Tracks.mix\r\nwith space.mix");
  std::vector<std::string> names;
  ASSERT_TRUE(CMixerRTLib::LoadValidLibs("mixfiles.lst", &names, false));
  const std::vector<std::string> expected = {"DATA.MIX", "RES.MIX", "SUB\\TRACKS.MIX", "WITH SPACE.MIX"};
  EXPECT_EQ(names, expected);
  bool resident = false;
  ASSERT_TRUE(FindValidLibNoCase("res.mix", &resident));
  EXPECT_TRUE(resident);
  ASSERT_TRUE(FindValidLibNoCase("data.mix", &resident));
  EXPECT_FALSE(resident);
  names.clear();
  // The vector receives just the names that were newly added. Loading the same list again succeeds
  // but adds none.
  ASSERT_TRUE(CMixerRTLib::LoadValidLibs("mixfiles.lst", &names, false));
  EXPECT_TRUE(names.empty()) << "nothing new";

  // A patch list: every name gets the patch root, and a resident patch archive makes the base
  // archive of the same name an ordinary one.
  fs::create_directories("PATCH");
  Write("PATCH/mixfiles.lst", "@Res.mix\r\nData.mix\r\n");
  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("PATCH:", "PATCH/"));
  // From here the same relative name, mixfiles.lst, reads the copy in the patch folder, as the
  // order of the names below shows. The root's slash becomes a backslash in the stored names.
  SetPatchRoot("PATCH:/");
  EXPECT_STREQ(GetPatchRoot(), "PATCH:/");
  names.clear();
  ASSERT_TRUE(CMixerRTLib::LoadValidLibs("mixfiles.lst", &names, false));
  const std::vector<std::string> patched = {"PATCH:\\RES.MIX", "PATCH:\\DATA.MIX"};
  EXPECT_EQ(names, patched);
  // The base RES.MIX was resident after the first list. Loading the patch list has moved that mark
  // to the patch archive.
  ASSERT_TRUE(FindValidLibNoCase("RES.MIX", &resident));
  EXPECT_FALSE(resident);
  ASSERT_TRUE(FindValidLibNoCase("PATCH:\\RES.MIX", &resident));
  EXPECT_TRUE(resident);
  // A content package's list keeps its names as they are.
  Write("dlc/MIXFILES.LST", "dlc:\\Pack.mix\r\n");
  names.clear();
  // The patch root is still set, so it is the last argument, true, that keeps the prefix off these
  // names.
  ASSERT_TRUE(CMixerRTLib::LoadValidLibs("dlc/mixfiles.lst", &names, true));
  EXPECT_EQ(names, std::vector<std::string>{"DLC:\\PACK.MIX"});

  // Unreadable lists fail.
  SetPatchRoot("");
  EXPECT_FALSE(LoadArchiveList("no-such.lst", false));
  // The name is 304 characters long. The load fails as a whole; the name is not cut short and
  // accepted.
  Write("long.lst", std::string(300, 'a') + ".mix\r\n");
  EXPECT_FALSE(LoadArchiveList("long.lst", false));
}

// The base and the patch each have an archive and a loose file, and every text says where it came
// from. The same list is loaded twice, before and after the patch root is set, so that both
// DATA.MIX and PATCH:\DATA.MIX become listed.
TEST_F(FileLookup, ThePatchFolderComesFirst) {
  Write("base/Data/a.txt", "base a");
  Write("base/Data/b.txt", "base b");
  Write("patch/Data/a.txt", "patch a");
  // The patch holds a b.txt and a d.txt in other folders only, and an e.txt in the platform folder.
  Write("patch/Data/Sub/b.txt", "patch sub b");
  Write("patch/Other/d.txt", "patch other d");
  Write("base/Data/d.txt", "base d");
  Write("base/Data/e.txt", "base e");
  Write("patch/Data/PC_KIV/e.txt", "patch platform e");
  ASSERT_TRUE(Mixpack({"Data.mix", "base"}));
  ASSERT_TRUE(Mixpack({"PATCH/Data.mix", "patch"}));
  Write("Data/c.txt", "base c");
  Write("PATCH/Data/c.txt", "patch c");
  Write("mixfiles.lst", "Data.mix\r\n");
  Write("PATCH/mixfiles.lst", "Data.mix\r\n");
  // The start-up's steps.
  ASSERT_TRUE(LoadArchiveList("mixfiles.lst", false));
  ASSERT_TRUE(KIV::g_pPCFileSystem->FolderExists("PATCH/"));
  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("PATCH:", "PATCH/"));
  SetPatchRoot("PATCH:/");
  ASSERT_TRUE(LoadArchiveList("mixfiles.lst", false));
  EXPECT_GE(FindValidLib("PATCH:\\DATA.MIX"), 0);

  EXPECT_EQ(Contents("Data\\a.txt", kFileDeviceArchives), "patch a");
  // The patch archive does hold a b.txt, but under Data\Sub. A match has to be on the whole path;
  // matching the bare file name would return "patch sub b" here.
  EXPECT_EQ(Contents("Data\\b.txt", kFileDeviceArchives), "base b") << "the base archive when the patch lacks it";
  EXPECT_EQ(Contents("DATA\\A.TXT", kFileDeviceArchives), "patch a");
  EXPECT_EQ(Contents("Data\\d.txt", kFileDeviceArchives), "base d");
  // All variants of the name are tried in the patch before the base is asked, so a platform file
  // in the patch beats the plain one in the base.
  EXPECT_EQ(Contents("Data\\e.txt", kFileDeviceArchives), "patch platform e");
  EXPECT_EQ(Contents("Data\\Sub\\b.txt", kFileDeviceArchives), "patch sub b");
  EXPECT_EQ(Contents("Data\\none.txt", kFileDeviceArchives), "<none>");
  EXPECT_EQ(Contents("Data\\c.txt", kFileDeviceFolders), "patch c");
  // Neither archive holds c.txt, so the search moves on to the folders, where the patch comes
  // first again.
  EXPECT_EQ(Contents("Data\\c.txt", kFileDeviceArchivesThenFolders), "patch c");
  EXPECT_EQ(Contents("Data\\a.txt", kFileDeviceFoldersThenArchives), "patch a");
  fs::remove("PATCH/Data/c.txt");
  EXPECT_EQ(Contents("Data\\c.txt", kFileDeviceFolders), "base c");
  // Falling back from the patch to the base is normal and must not be reported, and the name found
  // nowhere above leaves no report either.
  EXPECT_TRUE(ReportedErrors().empty());
}

// A package archive is listed, opened by a lookup, and unloaded while a file in it is open.
// Unloading takes it out of the list and the lookup at once, but the archive itself waits in a
// pending state until its last reader has closed and a purge has run.
TEST_F(FileLookup, UnloadedArchivesLeaveTheLookupAndGoOnceUnused) {
  Write("pack/Content/x.txt", "from the package");
  fs::create_directories("DLC/Pack");
  ASSERT_TRUE(Mixpack({"DLC/Pack/Content.mix", "pack"}));
  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("PACK:", "DLC/Pack"));
  ASSERT_TRUE(AddValidLib("DATA.MIX", false));  // the game's own list is never empty
  Write("DLC/Pack/MIXFILES.LST", "PACK:\\Content.mix\r\n");
  std::vector<std::string> names;
  ASSERT_TRUE(CMixerRTLib::LoadValidLibs("PACK:/MIXFILES.LST", &names, true));
  ASSERT_EQ(names, std::vector<std::string>{"PACK:\\CONTENT.MIX"});
  EXPECT_EQ(Contents("PACK:\\Content\\x.txt", kFileDeviceArchives), "from the package");
  ASSERT_EQ(GetOpenArchiveCount(), 1);

  // Unloaded while a reader is inside: the lookup no longer finds it, the reader keeps it.
  CEnFile reader;
  // The open file holds the archive in use. It has to be opened before the unload, since
  // afterwards the lookup cannot reach the entry.
  ASSERT_TRUE(reader.Open("PACK:\\Content\\x.txt", "rb", kFileDeviceArchives));
  EXPECT_TRUE(CMixerRTLib::UnloadLib(names[0].c_str()));
  EXPECT_FALSE(FindValidLibNoCase(names[0].c_str(), nullptr));
  EXPECT_EQ(GetOpenArchiveCount(), 0);
  EXPECT_EQ(GetPendingArchiveCount(), 1);
  EXPECT_EQ(Contents("PACK:\\Content\\x.txt", kFileDeviceArchives), "<none>");
  // A purge frees pending archives that nobody uses; this one has a reader and must survive it.
  PurgeReleasedFiles();
  EXPECT_EQ(GetPendingArchiveCount(), 1) << "still read";
  char text[32] = {};
  // "from the package" is 16 bytes, so the whole entry is still readable after the unload.
  EXPECT_EQ(reader.Read(text, 1, 16), 16);
  reader.Close();
  PurgeReleasedFiles();
  EXPECT_EQ(GetPendingArchiveCount(), 0);
  EXPECT_FALSE(CMixerRTLib::UnloadLib(names[0].c_str())) << "no archive of that name any more";
  EXPECT_FALSE(CMixerRTLib::UnloadLib(""));
  ReportedErrors().clear();
  KIV::g_pPCFileSystem->UnmapDrive("PACK:");
}

TEST_F(FileLookup, WritableOpensNeverUseArchives) {
  Write("pack/Data/w.txt", "packed");
  ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
  fs::create_directories("Data");
  CEnFile f;
  // The packed copy holds 6 bytes. A size of 0 shows that the open neither used the archive entry
  // nor copied it to disk.
  ASSERT_TRUE(f.Open("Data\\w.txt", "r+b", kFileDeviceArchivesThenFolders));
  EXPECT_EQ(f.GetSize(), 0) << "created as a plain file";
  f.Write("new", 1, 3);
  f.Close();
  EXPECT_EQ(ReadHost("Data/w.txt"), "new");
  // Without emptying, the file would read "New" after this one-byte write.
  ASSERT_TRUE(f.Open("Data\\w.txt", "w", kFileDeviceArchivesThenFolders));
  f.Write("N", 1, 1);
  f.Close();
  EXPECT_EQ(ReadHost("Data/w.txt"), "N") << "an existing file is emptied";
  // With archives as the sole device there is no place to write to, so the open fails even though
  // the plain file exists.
  EXPECT_FALSE(f.Open("Data\\w.txt", "wb", kFileDeviceArchives));
}

TEST_F(FileLookup, TheRamDriveAnswersFirst) {
  Write("Data/music.bin", "on disk");
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  ASSERT_NE(drive, nullptr);
  // The block is handed to the drive by Insert and is not touched here again. It holds exactly 6
  // bytes with no terminator, so the size passed along is what bounds the data.
  unsigned char* block = CZL_RamDrive::AllocateBlock(6);
  std::memcpy(block, "in RAM", 6);
  ASSERT_TRUE(drive->Insert("Data\\music.bin", block, 6, 1, nullptr));
  EXPECT_EQ(Contents("Data/music.bin", kFileDeviceFolders), "in RAM");
  EXPECT_EQ(Contents("cache:\\Data\\music.bin", kFileDeviceFolders), "in RAM") << "the drive is dropped";
  CEnFile f;
  ASSERT_TRUE(f.Open("DATA\\MUSIC.BIN", "rb"));
  // The name is kept as the caller spelled it, not as it was inserted in the drive.
  EXPECT_STREQ(f.GetName(), "DATA\\MUSIC.BIN");
  f.Close();
  ASSERT_TRUE(f.Open("Data\\music.bin", "rb", kFileDeviceFolders, true));
  EXPECT_EQ(ReadAll(f), "on disk") << "bypassing the RAM drive";
  f.Close();
  unsigned char* only = CZL_RamDrive::AllocateBlock(1);
  only[0] = 'r';
  ASSERT_TRUE(drive->Insert("ram-only.bin", only, 1, 1, nullptr));
  // This name exists in memory alone, so the game's file system must ask the RAM drive for both
  // existence and size.
  EXPECT_TRUE(CMixerFileSystem::GetInstance()->Exists("ram-only.bin"));
  EXPECT_EQ(CMixerFileSystem::GetInstance()->GetFileSize("ram-only.bin"), 1);
}

// The engine's file calls go through the current file system, which has to be the game's one.
// Reads then use the device lookup with its archives, while writes go to the default file system.
// The handle returned is one of a fixed set of slots.
TEST_F(FileLookup, TheGameFileSystemServesTheEngineCalls) {
  CMixerFileSystem* game = CMixerFileSystem::GetInstance();
  ASSERT_EQ(KIV::IFileSystem::GetCurrent(), game);
  EXPECT_EQ(game->GetDefault(), KIV::g_pPCFileSystem);
  EXPECT_TRUE(IsFileLayerReady());
  Write("pack/Data/read.txt", "line 1\r\nline 2\r\n");
  ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
  SetDefaultFileDevice(kFileDeviceArchives);

  KIV::GFile* f = KIV::fopen("Data\\read.txt", KIV::kFileRead);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->fileSystem, game);
  // Two lines of 8 bytes each, with the carriage returns counted.
  EXPECT_EQ(KIV::fsize(f), 16);
  char line[32];
  ASSERT_NE(KIV::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line 1\r\n") << "read mode is binary";
  EXPECT_EQ(KIV::ftell(f), 8);
  // Origin 2 counts back from the end, so a positive offset moves towards the start: 16 - 2 = 14.
  // The C library's fseek would go past the end with the same arguments.
  EXPECT_EQ(KIV::fseek(f, 2, 2), 0);
  EXPECT_EQ(KIV::ftell(f), 14) << "the size minus the offset";
  EXPECT_FALSE(KIV::_feof(f));
  char buffer[8];
  // From position 14 only 2 of the 8 requested bytes are left. The end flag was still false before
  // this read and is set by it.
  EXPECT_EQ(KIV::fread(buffer, 1, 8, f), 2u);
  EXPECT_TRUE(KIV::_feof(f));
  EXPECT_EQ(KIV::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(KIV::fwrite("x", 1, 1, f), 0u) << "an archive entry is read-only";
  EXPECT_EQ(KIV::fclose(f), 0);

  // An open mode that is neither read nor write reads in text mode.
  f = KIV::fopen("Data\\read.txt", 3);
  ASSERT_NE(f, nullptr);
  // The engine handle is really a slot. ownFile has to be checked before fileObject is cast,
  // because it tells that the object is a CEnFile.
  auto* slot = static_cast<MixerFileSlot*>(f);
  ASSERT_TRUE(slot->ownFile);
  EXPECT_TRUE(static_cast<CEnFile*>(slot->fileObject)->IsTextMode());
  EXPECT_TRUE(static_cast<CEnFile*>(slot->fileObject)->IsReadOnly());
  ASSERT_NE(KIV::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line 1\r\n") << "the engine's line reader takes bytes as they are";
  KIV::fclose(f);

  // Writing goes to the default file system, past the lookup.
  f = KIV::fopen("out.bin", KIV::kFileWrite);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(KIV::fwrite("written", 1, 7, f), 7u);
  // Success is 0 here, whereas fwrite returns the number of items written.
  EXPECT_EQ(KIV::fputs("!", f), 0);
  EXPECT_EQ(KIV::fflush(f), 0);
  // The 7 bytes of "written" and the one from fputs; no line end is added.
  EXPECT_EQ(KIV::fsize(f), 8);
  EXPECT_EQ(KIV::fclose(f), 0);
  EXPECT_EQ(ReadHost("out.bin"), "written!");

  // Sixteen handles at most.
  std::vector<KIV::GFile*> handles;
  for (int i = 0; i < CMixerFileSystem::kSlotCount; ++i) {
    handles.push_back(KIV::fopen(("h" + std::to_string(i) + ".bin").c_str(), KIV::kFileWrite));
    ASSERT_NE(handles.back(), nullptr);
  }
  EXPECT_EQ(game->CountOpenSlots(), CMixerFileSystem::kSlotCount);
  // The limit makes the open fail and return null; no older handle is closed to make room.
  EXPECT_EQ(KIV::fopen("h16.bin", KIV::kFileWrite), nullptr);
  for (KIV::GFile* h : handles) KIV::fclose(h);
  EXPECT_EQ(game->CountOpenSlots(), 0);

  EXPECT_EQ(KIV::fopen("Data\\missing.txt", KIV::kFileRead), nullptr);
  EXPECT_EQ(game->CountOpenSlots(), 0) << "a failed open frees its slot";
  // A missing file gives -1, which keeps it distinct from an empty one.
  EXPECT_EQ(game->GetFileSize("Data\\missing.txt"), -1);
  EXPECT_EQ(game->GetFileSize("Data\\read.txt"), 16);
  EXPECT_TRUE(game->Exists("Data\\read.txt"));
  EXPECT_FALSE(game->Exists("Data\\missing.txt"));
  EXPECT_TRUE(game->FolderExists("pack/Data"));
  EXPECT_FALSE(game->FolderExists(nullptr));
  EXPECT_TRUE(game->MapDrive("extra:", "pack"));
  // The drive is found without its colon and in another letter case.
  EXPECT_TRUE(game->IsDriveMapped("EXTRA"));
  // The mapped folder replaces the drive, a slash is added after it, and the rest takes the
  // spelling the names have on disk.
  EXPECT_STREQ(game->QueryPath("extra:\\data\\READ.txt"), "pack/Data/read.txt");
  EXPECT_TRUE(game->UnmapDrive("extra:"));
}

TEST(FileModes, KindsAndModeStrings) {
  const struct {
    const char* mode;
    int kind;
  } kinds[] = {{"r", 1}, {"rb", 1}, {"rt", 1}, {"w", 2}, {"wb", 2}, {"r+b", 4}, {"w+", 22},
               {"w+b", 22}, {"a", 8}, {"ab", 8}, {"a+", 8}, {"rw", 4}, {"", 4}};
  // A b or t does not change the kind. The plus matters after r and w but not after a. Strings
  // that match no known form, such as "rw" and the empty one, get kind 4.
  for (const auto& k : kinds) EXPECT_EQ(FileModeKind(k.mode), k.kind) << k.mode;
  // The way back is not exact: "r" has kind 1 and returns as "rb", and "a+" has kind 8 and returns
  // as "ab". An unknown kind gives a marker string, not null.
  EXPECT_STREQ(ModeStringOfKind(1), "rb");
  EXPECT_STREQ(ModeStringOfKind(2), "wb");
  EXPECT_STREQ(ModeStringOfKind(4), "r+b");
  EXPECT_STREQ(ModeStringOfKind(8), "ab");
  EXPECT_STREQ(ModeStringOfKind(22), "w+b");
  EXPECT_STREQ(ModeStringOfKind(3), "_ERROR_");
}

TEST_F(FileLookup, MountGameArchivesStartsTheFileLayer) {
  // No list: the start-up fails.
  EXPECT_FALSE(MountGameArchives(nullptr));
  // The failed start may have left state behind, so the layer is reset before the next attempt.
  filetest::ResetFileLayer();

  Write("pack/Data/x.txt", "from the main archive");
  ASSERT_TRUE(Mixpack({"Data.mix", "pack"}));
  Write("mixfiles.lst", "Data.mix\r\n");
  ASSERT_TRUE(MountGameArchives(nullptr));
  EXPECT_EQ(GetDefaultFileDevice(), kFileDeviceArchives);
  EXPECT_STREQ(GetPatchRoot(), "") << "no patch folder";
  EXPECT_EQ(Contents("Data\\x.txt"), "from the main archive");
  EXPECT_FALSE(MainDataArchiveModified) << "its own digest matches";
  // The archive must be closed here so that the open below reads the changed file and checks its
  // digest anew.
  CloseAllArchives();

  // A touched main archive still loads, and the start-up's handler remembers it.
  std::string bytes = ReadHost("Data.mix");
  // Flipping bits in one byte keeps the size the same, so the digest is what reveals the change.
  bytes[20] ^= 0x5A;
  Write("Data.mix", bytes);
  // A successful open gives the caller a use of the archive, which ReleaseUse returns below.
  CMixerRTLib* archive = CMixerRTLib::Open("DATA.MIX", false);
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->IsRefused());
  EXPECT_TRUE(MainDataArchiveModified);
  archive->ReleaseUse();
  CloseAllArchives();
  // The patch is looked for during the start-up, so the layer is reset and started again after the
  // patch files are written.
  filetest::ResetFileLayer();

  // A patch folder is mounted and its list read.
  Write("PATCH/mixfiles.lst", "Data.mix\r\n");
  Write("patch/Data/x.txt", "patched");
  ASSERT_TRUE(Mixpack({"PATCH/Data.mix", "patch"}));
  ASSERT_TRUE(MountGameArchives(nullptr));
  EXPECT_STREQ(GetPatchRoot(), "PATCH:/");
  EXPECT_TRUE(KIV::g_pPCFileSystem->IsDriveMapped("PATCH:"));
  // The base archive holds the same name, so this text shows that the patch was mounted and is
  // asked first.
  EXPECT_EQ(Contents("Data\\x.txt"), "patched");
}

}  // namespace
