// The content-package loader, the package result page, the reboot stub and the sound library loader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content/ContentServices.h"
#include "app/content/DLCLoadingResult.h"
#include "app/content/DownloadableContentLoader.h"
#include "app/content/Reboot.h"
#include "app/content/SoundLibraryloader.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace contentloadertest {

namespace fs = std::filesystem;

// A null text becomes a visible marker, so a missing lookup shows up as a failed comparison with
// both texts printed; building a string from null would be undefined.
std::u16string Wide(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"<null>"); }

// The database's side as the loader sees it: every call is recorded; kinds named "Refused" fail.
class RecordingDatabase : public IContentDatabaseAccess {
 public:
  struct Call {
    bool load;
    KIV::uint64 kind;
    std::string file;
    KIV::uint64 package;
  };

  // The call is recorded before the verdict, so a refused load is counted as well. A null file is
  // stored as a marker text because std::string cannot be built from null.
  bool LoadContentListFile(const CObjectId& kind, const char* file, const CObjectId& package) override {
    calls.push_back({true, kind.ToUInt64(), file != nullptr ? file : "<null>", package.ToUInt64()});
    return kind != CObjectId("Refused");
  }
  void UnloadContentList(const CObjectId& kind, const CObjectId& package) override {
    calls.push_back({false, kind.ToUInt64(), "", package.ToUInt64()});
  }
  const char16_t* FindDataContentName(const CObjectId& package) override {
    return package == CObjectId("KnownPack") ? u"Known pack from the database" : nullptr;
  }

  std::vector<Call> calls;
};

// A temporary game folder read through the folders device, with a default texts manager over a
// dictionary list of its own made current.
class ContentLoaderTest : public ::testing::Test {
 protected:
  // mkdtemp writes the final name into the pattern, so that must be a writable array and not a
  // pointer to a literal. The old folder and the old texts manager are saved before they are
  // replaced, since TearDown puts both back.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    char pattern[] = "/tmp/zeph_content_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previous = fs::current_path();
    fs::current_path(m_root);
    m_previousTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
  }
  // The order matters: the dictionaries go while the list is still in use by the current manager,
  // the global pointers to test objects are replaced before those objects die, and the process
  // leaves the temporary folder before it is removed. The error_code form of remove_all reports a
  // failure without throwing.
  void TearDown() override {
    m_list.UnloadAll();
    TextLib::SetTextsManager(m_previousTexts);
    SetContentDatabaseAccess(nullptr);
    if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
    fs::current_path(m_previous);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  static void WriteDictionary(const std::string& path, const std::string& key, const std::u16string& text) {
    TextLib::ZtdWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddText(key, text, &error)) << error;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(&image, &error)) << error;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
  }

  // Counting the occupied slots shows both duplicates and slots left behind by a failed load,
  // which a text lookup would not reveal.
  int LoadedDictionaries() const {
    int count = 0;
    for (int i = 0; i < CZL_ZTextDictionaryList::kSlotCount; ++i) count += m_list.GetSlot(i) != nullptr ? 1 : 0;
    return count;
  }

  // Declared before m_texts, which is given its address: members are destroyed in reverse, so the
  // list outlives the manager using it.
  CZL_ZTextDictionaryList m_list;
  DefaultTextsManager m_texts{&m_list};
  TextsManager* m_previousTexts = nullptr;
  std::string m_root;
  fs::path m_previous;
  const CObjectId m_package{"Pack"};
};

// --- the loader

TEST_F(ContentLoaderTest, TextDictionariesInAnyCaseGoToTheTexts) {
  WriteDictionary("Pack/Texts/Extra.ztd", "PACK_TITLE", u"Extra tracks");
  RecordingDatabase database;
  SetContentDatabaseAccess(&database);
  DownloadableContentLoader loader;
  // Two tolerances at once: the kind is matched without regard to case, and the name ending in
  // .xml leads to the .ztd file written above.
  EXPECT_TRUE(loader.Load(m_package, "tEXTdICTIONARY", "Pack\\Texts\\Extra.xml"));
  EXPECT_EQ(Wide(m_texts.GetString("PACK_TITLE", 0)), u"Extra tracks");
  EXPECT_EQ(LoadedDictionaries(), 1);
  // Loaded already: accepted without a second copy.
  EXPECT_TRUE(loader.Load(m_package, "TextDictionary", "pack\\texts\\EXTRA.ztd"));
  EXPECT_EQ(LoadedDictionaries(), 1);
  EXPECT_TRUE(database.calls.empty());

  // Unloading works through the .xml name too, and afterwards the key resolves to the undefined
  // text again.
  loader.Unload(m_package, "TEXTDICTIONARY", "Pack\\Texts\\Extra.xml");
  EXPECT_EQ(LoadedDictionaries(), 0);
  EXPECT_TRUE(TextLib::IsUndefinedText(m_texts.GetString("PACK_TITLE", 0)));
  EXPECT_TRUE(database.calls.empty());
}

TEST_F(ContentLoaderTest, DictionaryThatCannotBeLoadedIsAFailure) {
  DownloadableContentLoader loader;
  // Missing: the texts would keep an empty dictionary; the package is refused and the slot freed.
  EXPECT_FALSE(loader.Load(m_package, "TextDictionary", "Pack\\Texts\\Missing.xml"));
  EXPECT_EQ(LoadedDictionaries(), 0);
  // No extension, damaged.
  EXPECT_FALSE(loader.Load(m_package, "TextDictionary", "Pack\\Texts\\Extra"));
  fs::create_directories("Pack/Texts");
  std::ofstream("Pack/Texts/Damaged.ztd", std::ios::binary) << "not a dictionary";
  EXPECT_FALSE(loader.Load(m_package, "TextDictionary", "Pack\\Texts\\Damaged.ztd"));
  EXPECT_FALSE(loader.Load(m_package, "TextDictionary", nullptr));
  EXPECT_EQ(LoadedDictionaries(), 0);
  // Without a default texts manager nothing can be added.
  WriteDictionary("Pack/Texts/Extra.ztd", "PACK_TITLE", u"Extra tracks");
  // The dictionary just written is valid, so the missing manager is the sole reason for the
  // refusal.
  TextLib::SetTextsManager(nullptr);
  EXPECT_FALSE(loader.Load(m_package, "TextDictionary", "Pack\\Texts\\Extra.xml"));
  TextLib::SetTextsManager(&m_texts);
  EXPECT_EQ(LoadedDictionaries(), 0);
}

TEST_F(ContentLoaderTest, OtherKindsGoToTheDatabaseListOfTheirKind) {
  DownloadableContentLoader loader;
  // No database: nothing can take the item.
  EXPECT_FALSE(loader.Load(m_package, "TrackList", "Pack\\Content\\Tracks.xml"));

  RecordingDatabase database;
  SetContentDatabaseAccess(&database);
  EXPECT_TRUE(loader.Load(m_package, "TrackList", "Pack\\Content\\Tracks.xml"));
  EXPECT_TRUE(loader.Load(m_package, "", "Pack\\Content\\Empty.xml"));
  EXPECT_TRUE(loader.Load(m_package, nullptr, "Pack\\Content\\Null.xml"));
  // This kind merely begins with the dictionary kind's name. It has to reach the database, so a
  // prefix comparison in the loader would break here.
  EXPECT_TRUE(loader.Load(m_package, "TextDictionaryList", "Pack\\Content\\Near.xml"));
  EXPECT_FALSE(loader.Load(m_package, "Refused", "Pack\\Content\\Refused.xml"));
  loader.Unload(m_package, "TrackList", "Pack\\Content\\Tracks.xml");

  const KIV::uint64 empty = CObjectId().ToUInt64();
  // Five loads, the refused one included, plus one unload make 6; the load tried before the
  // database was set is not among them. The ASSERT guards the indexing that follows.
  ASSERT_EQ(database.calls.size(), 6u);
  EXPECT_EQ(database.calls[0].kind, CObjectId("TrackList").ToUInt64());
  EXPECT_EQ(database.calls[0].file, "Pack\\Content\\Tracks.xml");
  EXPECT_EQ(database.calls[0].package, m_package.ToUInt64());
  // An empty kind and a null kind both arrive as the identifier of a default-constructed
  // CObjectId, so the database cannot tell them apart.
  EXPECT_EQ(database.calls[1].kind, empty);
  EXPECT_EQ(database.calls[2].kind, empty);
  EXPECT_EQ(database.calls[3].kind, CObjectId("TextDictionaryList").ToUInt64());
  EXPECT_TRUE(database.calls[4].load);
  EXPECT_FALSE(database.calls[5].load);
  EXPECT_EQ(database.calls[5].kind, CObjectId("TrackList").ToUInt64());
  EXPECT_EQ(database.calls[5].package, m_package.ToUInt64());
  EXPECT_EQ(LoadedDictionaries(), 0);
}

// --- the result page

DLCPackageEntry Package(KIV::uint32 flags, const char* id = "Pack", const char16_t* name = nullptr) {
  // The name and its nameKnown mark are set together or not at all; a package without a name
  // leaves the result page to find one.
  DLCPackageEntry package;
  package.flags = flags;
  package.id = CObjectId(id);
  if (name != nullptr) {
    package.name = name;
    package.nameKnown = 1;
  }
  return package;
}

TEST_F(ContentLoaderTest, ResultPageDependsOnTheRows) {
  constexpr KIV::uint32 kLoaded = DLCPackageEntry::kFlagLoaded;
  constexpr KIV::uint32 kFailed = DLCPackageEntry::kFlagFailed;
  struct Case {
    std::vector<KIV::uint32> flags;
    const char* page;
    int rows;
  };
  // Up to 31 packages, the page follows the number of rows, not of packages: 0 rows skip it, 1 to
  // 5 give the normal page, 6 or more the big one. The case with eight packages has just one
  // failed and one loaded, hence 2 rows and the normal page.
  const Case cases[] = {
      {{}, "SKIP_RESULT", 0},
      {{kLoaded}, "SHOW_RESULT", 1},
      {{kLoaded, kLoaded, kLoaded, kLoaded, kLoaded}, "SHOW_RESULT", 5},
      {{kLoaded, kLoaded, kLoaded, kLoaded, kLoaded, kLoaded}, "SHOW_RESULT_BIG", 6},
      {{kLoaded, kFailed, kLoaded | kFailed, kFailed, kLoaded, kFailed}, "SHOW_RESULT_BIG", 6},
      // Packages with neither flag (an already loaded one: 8) have no row.
      {{8}, "SKIP_RESULT", 0},
      {{0, 1, 8, 9}, "SKIP_RESULT", 0},
      {{8, kFailed, 1, kLoaded, 8, 8, 8, 8}, "SHOW_RESULT", 2},
      {std::vector<KIV::uint32>(31, kLoaded), "SHOW_RESULT_BIG", 31},
      // 32 packages are not shown.
      {std::vector<KIV::uint32>(32, kLoaded), "SKIP_RESULT", 0},
  };
  for (const Case& c : cases) {
    DLCLoadingResult result;
    for (KIV::uint32 flags : c.flags) ASSERT_TRUE(result.AddPackage(Package(flags)));
    EXPECT_STREQ(result.Complete(), c.page) << c.flags.size();
    EXPECT_STREQ(result.GetResultText(), c.page);
    EXPECT_EQ(result.GetRowCount(), c.rows) << c.flags.size();
  }
  DLCLoadingResult full;
  for (int i = 0; i < DLCLoadingResult::kMaxPackages; ++i) ASSERT_TRUE(full.AddPackage(Package(kLoaded)));
  EXPECT_FALSE(full.AddPackage(Package(kLoaded)));
  EXPECT_EQ(full.GetPackageCount(), DLCLoadingResult::kMaxPackages);
}

TEST_F(ContentLoaderTest, RowsNameTheirPackages) {
  // UNKNOWN_DLC is the key of the text a row falls back to when no name is found, so it is put
  // into the current texts before Complete runs.
  WriteDictionary("Texts/Menu.ztd", "UNKNOWN_DLC", u"Unknown content");
  m_list.AddDictionary("Texts\\Menu.ztd");
  RecordingDatabase database;
  SetContentDatabaseAccess(&database);
  const std::u16string longName(300, u'x');

  DLCLoadingResult result;
  constexpr KIV::uint32 kLoaded = DLCPackageEntry::kFlagLoaded;
  constexpr KIV::uint32 kFailed = DLCPackageEntry::kFlagFailed;
  ASSERT_TRUE(result.AddPackage(Package(kLoaded, "KnownPack", u"Named by itself")));
  ASSERT_TRUE(result.AddPackage(Package(kLoaded, "KnownPack")));
  ASSERT_TRUE(result.AddPackage(Package(kFailed, "KnownPack")));
  // Neither loaded nor failed, so it yields no row: six packages give 5 rows, which still fits the
  // normal page, and the rows after it move up by one.
  ASSERT_TRUE(result.AddPackage(Package(8, "KnownPack")));
  ASSERT_TRUE(result.AddPackage(Package(kLoaded, "OtherPack")));
  ASSERT_TRUE(result.AddPackage(Package(kFailed, "OtherPack", longName.c_str())));
  EXPECT_STREQ(result.Complete(), "SHOW_RESULT");
  ASSERT_EQ(result.GetRowCount(), 5);
  struct Row {
    std::u16string name;
    int flag;
  };
  // A name of the package's own comes first, even for a failed package and even when the database
  // knows one. The last row shows the length limit: of 300 characters, 255 remain. A flag of 1
  // marks a failed package.
  const Row expected[] = {
      {u"Named by itself", 0},
      {u"Known pack from the database", 0},
      {u"Unknown content", 1},  // only a loaded package takes the database's name
      {u"Unknown content", 0},
      {std::u16string(255, u'x'), 1},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Wide(result.GetRow(i)->name), expected[i].name) << i;
    EXPECT_EQ(result.GetRow(i)->flag, expected[i].flag) << i;
  }
  EXPECT_EQ(result.GetRow(5), nullptr);
  EXPECT_EQ(result.GetRow(-1), nullptr);
}

// --- the reboot stub

TEST(RebootStub, HasNoLaunchDataAndNeverReboots) {
  CReboot* reboot = CReboot::CreateSingletone();
  ASSERT_NE(reboot, nullptr);
  EXPECT_EQ(CReboot::GetInstance(), reboot);
  // Arbitrary marks: they must still be there after the call, which shows that -1 comes back with
  // the output parameters untouched.
  void* data = reinterpret_cast<void*>(0x1234);
  KIV::uint32 size = 77;
  EXPECT_EQ(reboot->GetLaunchData(&data, &size), -1);
  EXPECT_EQ(data, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(size, 77u);
  EXPECT_EQ(reboot->GetLaunchData(nullptr, nullptr), -1);
  EXPECT_EQ(reboot->RequestReboot(nullptr, 0), 0);
  // Release takes the instance out of GetInstance, so the local pointer must not be used
  // afterwards.
  reboot->Release();
  EXPECT_EQ(CReboot::GetInstance(), nullptr);
}

// --- the sound library loader

class CountingSoundLibraries : public ISoundLibraryAccess {
 public:
  // The handles are addresses of bytes in libraries, used purely as distinct values and not
  // dereferenced here. The name is pushed first, so the first call hands out element 1; with 8
  // elements, up to 7 calls stay within the array.
  CZL_SoundLib* CreateSoundLib(const char* name) override {
    names.push_back(name);
    return std::string(name) == "Sfx\\Full.xml" ? nullptr : reinterpret_cast<CZL_SoundLib*>(&libraries[names.size()]);
  }
  void DestroySoundLib(CZL_SoundLib* library) override { destroyed.push_back(library); }

  char libraries[8] = {};
  std::vector<std::string> names;
  std::vector<CZL_SoundLib*> destroyed;
};

TEST(SoundLibraryLoader, KeepsItsLibraryForItsLifetime) {
  CountingSoundLibraries audio;
  SetSoundLibraryAccess(&audio);
  CZL_SoundLib* held = nullptr;
  {
    // The inner block ends the loader's life, so its destructor runs before the check on
    // destroyed.
    SoundLibraryloader loader("Sfx\\Online.xml");
    held = loader.GetLibrary();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(audio.names, (std::vector<std::string>{"Sfx\\Online.xml"}));
    EXPECT_TRUE(audio.destroyed.empty());
  }
  EXPECT_EQ(audio.destroyed, (std::vector<CZL_SoundLib*>{held}));
  {
    // A loader without a name asks for nothing, and one that was given null has nothing to
    // destroy: the totals move to 2 names, with destroyed still at 1.
    SoundLibraryloader none;
    SoundLibraryloader full("Sfx\\Full.xml");
    EXPECT_EQ(none.GetLibrary(), nullptr);
    EXPECT_EQ(full.GetLibrary(), nullptr);
  }
  EXPECT_EQ(audio.names.size(), 2u);
  EXPECT_EQ(audio.destroyed.size(), 1u);
  // Cleared while audio still exists, since the global access would otherwise outlive it. With no
  // access set, a named loader simply holds null.
  SetSoundLibraryAccess(nullptr);
  SoundLibraryloader silent("Sfx\\Online.xml");
  EXPECT_EQ(silent.GetLibrary(), nullptr);
}

TEST(SoundLibraryLoader, IsReflectedWithItsDummyFlag) {
  const KIV::Metadata::Class* metadata = SoundLibraryloader::GetMetadata();
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(SoundLibraryloader::GetMetadata(), metadata);
  EXPECT_STREQ(metadata->GetName(), "SoundLibraryloader");
  EXPECT_EQ(metadata->GetSize(), sizeof(SoundLibraryloader));
  ASSERT_EQ(metadata->GetPropertyCount(), 1);
  const KIV::Metadata::Property* dummy = metadata->GetProperty("dummy");
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->GetCount(), 1);
  SoundLibraryloader loader;
  // The property must point inside this very object: a distance above 0 excludes its start, and
  // one below sizeof excludes memory past its end.
  const char* base = reinterpret_cast<const char*>(&loader);
  const char* field = static_cast<const char*>(dummy->GetDataPtr(&loader, 0));
  ASSERT_NE(field, nullptr);
  EXPECT_GT(field - base, 0);
  EXPECT_LT(static_cast<size_t>(field - base), sizeof(SoundLibraryloader));
  EXPECT_EQ(*reinterpret_cast<const bool*>(field), false);
}

}  // namespace contentloadertest
