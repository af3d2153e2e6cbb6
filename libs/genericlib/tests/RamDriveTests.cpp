// The RAM drive and its pak bundles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "genericlib/files/MixFormat.h"
#include "os/FileSystemOs.h"

namespace {

class RamDrive : public filetest::FileLayerTest {
 public:
  void SetUp() override {
    FileLayerTest::SetUp();
    m_drive = CZL_RamDrive::GetInstance();
    ASSERT_NE(m_drive, nullptr);
    // The drive is one instance shared by the tests, and their counts are absolute, so a file left
    // over from before would spoil them. A failure here keeps the test body from running.
    ASSERT_EQ(m_drive->GetFileCount(), 0);
  }
  std::string Data(const char* name) {
    int size = -1;
    const unsigned char* data = m_drive->GetData(name, &size);
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)) : "<none>";
  }

  struct PakFile {
    std::string name;
    std::string contents;
    uint32_t headerLength = 0;  // 0: just enough
  };
  // A pak image: the word that is not read, the count, the headers (own length, size at +8, name at
  // +20), then the contents in header order.
  static std::string Pak(const std::vector<PakFile>& files) {
    std::vector<uint8_t> out(8, 0);
    MixFormat::PutU32(out.data(), 0xC0FFEE);
    MixFormat::PutU32(out.data() + 4, static_cast<uint32_t>(files.size()));
    for (const PakFile& f : files) {
      // 20 bytes of fields, the name, its zero and 3 spare bytes: "a.txt" takes 20 + 5 + 1 + 3 =
      // 29. Header lengths are thus not rounded, and the next header may start at an odd offset.
      const uint32_t length = f.headerLength != 0 ? f.headerLength : static_cast<uint32_t>(20 + f.name.size() + 1 + 3);
      // Filled with 0xEE, so the bytes not set below are not zero. The header is built at 24 bytes
      // or more and cut to its length afterwards, which lets a test ask for one that is too short:
      // with length 23 the name "abc" loses its closing zero.
      std::vector<uint8_t> header(std::max<uint32_t>(length, 24), 0xEE);
      MixFormat::PutU32(header.data(), length);
      MixFormat::PutU32(header.data() + 8, static_cast<uint32_t>(f.contents.size()));
      std::memcpy(header.data() + 20, f.name.c_str(), f.name.size() + 1);
      header.resize(length);
      out.insert(out.end(), header.begin(), header.end());
    }
    // The contents follow without gaps and no header holds an offset, so the place of a file is
    // the sum of the sizes before it.
    for (const PakFile& f : files) out.insert(out.end(), f.contents.begin(), f.contents.end());
    return std::string(out.begin(), out.end());
  }

  CZL_RamDrive* m_drive = nullptr;
};

TEST_F(RamDrive, ReferencesAndNames) {
  Write("a/b.bin", "bee");
  ASSERT_TRUE(m_drive->Load("a/b.bin", 7));
  // Same file as above: case and the kind of slash do not matter in names.
  ASSERT_TRUE(m_drive->Load("A\\B.BIN", 9)) << "a loaded name gains a reference; its key stays";
  EXPECT_EQ(m_drive->GetRefCount("a\\b.bin"), 2);
  EXPECT_EQ(m_drive->GetFileCount(), 1);
  EXPECT_EQ(Data("A\\B.BIN"), "bee");
  EXPECT_EQ(Data("cache:\\a/b.bin"), "bee");
  EXPECT_EQ(Data("a/b.bi"), "<none>") << "names must be as long";
  // There are two references, one for each Load. This call drops the first, the next one frees the
  // file, and a third finds nothing and returns false.
  EXPECT_TRUE(m_drive->ReleaseTree("a/b.bin"));
  EXPECT_TRUE(m_drive->Contains("a/b.bin")) << "one reference is left";
  EXPECT_TRUE(m_drive->ReleaseTree("a/b.bin"));
  EXPECT_FALSE(m_drive->Contains("a/b.bin"));
  EXPECT_FALSE(m_drive->ReleaseTree("a/b.bin"));
  EXPECT_FALSE(m_drive->Load("missing.bin", 1));
  EXPECT_EQ(m_drive->GetFileCount(), 0);

  Write("music.bin", "tune");
  ASSERT_TRUE(m_drive->Load("music.bin", 1));
  EXPECT_EQ(Data("cache:\\music.bin"), "tune");
  Write("empty.bin", "");
  ASSERT_TRUE(m_drive->Load("empty.bin", 1));
  EXPECT_TRUE(m_drive->Contains("empty.bin"));
  EXPECT_EQ(Contents("empty.bin"), "");
}

TEST_F(RamDrive, InsertReplacesTheDataOfALoadedName) {
  unsigned char* first = CZL_RamDrive::AllocateBlock(3);
  std::memcpy(first, "one", 3);
  CZL_RamDriveFile* file = nullptr;
  ASSERT_TRUE(m_drive->Insert("x.bin", first, 3, 1, &file));
  ASSERT_NE(file, nullptr);
  unsigned char* second = CZL_RamDrive::AllocateBlock(5);
  std::memcpy(second, "three", 5);
  CZL_RamDriveFile* same = nullptr;
  // Same name in capitals. The record stays the same object with its first key 1, while the data
  // and the size change from "one", 3 bytes, to "three", 5 bytes. The test itself frees neither
  // block after handing it over.
  ASSERT_TRUE(m_drive->Insert("X.BIN", second, 5, 2, &same));
  EXPECT_EQ(same, file);
  EXPECT_EQ(Data("x.bin"), "three");
  EXPECT_EQ(file->GetKey(), 1u);
  EXPECT_EQ(m_drive->GetFileCount(), 1);
}

TEST_F(RamDrive, APakLoadsEveryFileItHolds) {
  const std::string big = filetest::TextBytes(100000, 9);  // several pieces of the pak read
  Write("Data/UiPak.pak", Pak({{"ui/a.txt", "alpha"}, {"ui\\b.txt", big}, {"ui/c.txt", "gamma"}}));
  ASSERT_TRUE(m_drive->Load("Data\\UiPak.pak", 2));
  // Three held files and the pak itself, which counts as a file of its own.
  EXPECT_EQ(m_drive->GetFileCount(), 4);
  EXPECT_EQ(Data("UI\\A.TXT"), "alpha");
  EXPECT_EQ(Data("ui/b.txt"), big);
  EXPECT_EQ(Data("ui/c.txt"), "gamma");
  EXPECT_TRUE(m_drive->Contains("Data/UiPak.pak"));
  EXPECT_EQ(Contents("ui/c.txt", kFileDeviceArchives), "gamma") << "opens read from the RAM drive";
  // Releasing the pak takes its files along; each of them had just the reference that came from
  // the pak.
  ASSERT_TRUE(m_drive->ReleaseTree("data/uipak.pak"));
  EXPECT_EQ(m_drive->GetFileCount(), 0);

  // A held file loaded once more outlives its pak.
  ASSERT_TRUE(m_drive->Load("Data\\UiPak.pak", 2));
  // ui/b.txt now has two references, one through the pak and one of its own. Releasing the pak
  // takes one of them, so this file alone is left.
  ASSERT_TRUE(m_drive->Load("ui/b.txt", 2));
  ASSERT_TRUE(m_drive->ReleaseTree("Data\\UiPak.pak"));
  EXPECT_EQ(m_drive->GetFileCount(), 1);
  EXPECT_EQ(Data("ui/b.txt"), big);
  ASSERT_TRUE(m_drive->ReleaseTree("ui/b.txt"));
  EXPECT_EQ(m_drive->GetFileCount(), 0);

  // Only names with ".pak" and "Pak" are bundles.
  Write("Data/plain.pak", Pak({{"p.txt", "p"}}));
  ASSERT_TRUE(m_drive->Load("Data/plain.pak", 2));
  // ".pak" is there but "Pak" with a capital is not, so it is loaded as one ordinary file and
  // p.txt is not unpacked.
  EXPECT_EQ(m_drive->GetFileCount(), 1);
  EXPECT_FALSE(m_drive->Contains("p.txt"));
}

TEST_F(RamDrive, ReleaseByKeyFreesWhateverTheReferences) {
  Write("x.bin", "x");
  Write("y.bin", "y");
  Write("Lang/TextPak.pak", Pak({{"t1.txt", "1"}, {"t2.txt", "2"}}));
  ASSERT_TRUE(m_drive->Load("x.bin", 3));
  ASSERT_TRUE(m_drive->Load("x.bin", 3));
  ASSERT_TRUE(m_drive->Load("y.bin", 4));
  ASSERT_TRUE(m_drive->Load("Lang/TextPak.pak", 3));
  // x.bin, y.bin, the pak and its two texts; the second Load of x.bin added a reference, not a
  // file.
  EXPECT_EQ(m_drive->GetFileCount(), 5);
  // x.bin goes in spite of its two references, and the pak's texts go with the pak's key 3. y.bin
  // has key 4 and stays.
  m_drive->ReleaseByKey(3);
  EXPECT_EQ(m_drive->GetFileCount(), 1);
  EXPECT_TRUE(m_drive->Contains("y.bin"));
  m_drive->ReleaseAll();
  EXPECT_EQ(m_drive->GetFileCount(), 0);
}

// A load is all or nothing: after each damaged image the drive must be empty, with neither the pak
// nor the files before the damaged one left behind.
TEST_F(RamDrive, DamagedPaksLoadNothing) {
  const std::string good = Pak({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::vector<Damage> damages;
  // Works on a copy, so each damage changes a single word and good stays intact for the last
  // check.
  auto mutate = [&](const char* what, size_t at, uint32_t value) {
    std::string b = good;
    MixFormat::PutU32(reinterpret_cast<uint8_t*>(b.data()) + at, value);
    damages.push_back({what, b});
  };
  // Offset of the second header. The first starts at 8, after the two leading words, and is 29
  // bytes long for "a.txt", which gives 37.
  const size_t second = 8 + MixFormat::GetU32(reinterpret_cast<const uint8_t*>(good.data()) + 8);
  mutate("a count beyond the headers", 4, 1000);
  mutate("a header shorter than its fields", 8, 12);
  mutate("a header longer than the block", 8, 0x7FFFFFFF);
  // 16 is the first header at 8 plus the size field at +8.
  mutate("a size beyond the file", 16, 1000);
  // With its top bit set this size turns negative if it is taken as a signed 32-bit number.
  mutate("a size past 2 GB", second + 8, 0x90000000u);
  damages.push_back({"cut short", good.substr(0, good.size() - 2)});
  damages.push_back({"only four bytes", good.substr(0, 4)});
  damages.push_back({"empty", ""});
  // Length 23 leaves exactly three bytes for "abc", so the header ends where the zero should be.
  damages.push_back({"a name without its zero", Pak({{"abc", "x", 23}})});
  // The two names differ in case alone, which makes them one name to the drive.
  damages.push_back({"the same name twice", Pak({{"a.txt", "1"}, {"A.TXT", "2"}})});
  damages.push_back({"holds itself", Pak({{"Data/BadPak.pak", "x"}})});
  std::vector<PakFile> many;
  // Names of 9 to 12 letters give headers of 33 to 36 bytes, about 70,000 bytes for all 2000.
  for (int i = 0; i < 2000; ++i) many.push_back({"file" + std::to_string(i) + ".txt", "x"});
  damages.push_back({"headers beyond the first block", Pak(many)});
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Write("Data/BadPak.pak", d.bytes);
    EXPECT_FALSE(m_drive->Load("Data/BadPak.pak", 1));
    EXPECT_EQ(m_drive->GetFileCount(), 0);
  }
  Write("Data/BadPak.pak", good);
  // The same name with sound bytes loads, so the refusals above came from the damage and not from
  // the name or from something a failed load left behind.
  EXPECT_TRUE(m_drive->Load("Data/BadPak.pak", 1));
  EXPECT_EQ(m_drive->GetFileCount(), 3);
}

TEST_F(RamDrive, BlockSizeIsAWholeNumberOfSectors) {
  const int block = m_drive->GetBlockSize();
  // The base size is a lower bound; the real one depends on the sector size of the volume.
  EXPECT_GE(block, CZL_RamDrive::kBaseBlockSize);
  EXPECT_EQ(block % static_cast<int>(os::GetBytesPerSector(".")), 0);
}

}  // namespace
