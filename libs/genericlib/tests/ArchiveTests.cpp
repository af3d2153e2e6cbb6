// .mix archives made by tools/mixpack: entries, damage, digests, the set of open archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "genericlib/files/MixFormat.h"
#include "genericlib/files/SHA1.h"
#include "kiv/core/Hash.h"

namespace {

namespace fs = std::filesystem;
using filetest::NoiseBytes;
using filetest::ReportedErrors;
using filetest::TextBytes;

// Adds byte-level access to packed archives, so that a test can pack a valid file with Mixpack,
// change chosen fields and store it again. The record helpers look only at the first directory
// record, which is why the damage tests work on archives with a single entry.
class Archives : public filetest::FileLayerTest {
 public:
  static std::vector<uint8_t> Bytes(const std::string& path) {
    const std::string s = ReadHost(path);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  static void Store(const std::string& path, const std::vector<uint8_t>& bytes) {
    Write(path, std::string(bytes.begin(), bytes.end()));
  }
  // Byte offset of a field of the first directory record: 0 name length, 4 name, then (after the
  // name) +0 data offset, +4 stored size, +8 size, +12 compressed.
  static uint32_t FirstRecord(const std::vector<uint8_t>& bytes) { return MixFormat::GetU32(bytes.data() + 8); }
  // Steps over the 4-byte name length and the name. The length counts the closing zero: for
  // Data\one.txt it is 12 + 1 = 13, so a record at 1000 has its data offset at 1000 + 4 + 13 =
  // 1017 and its stored size at 1021.
  static uint32_t FirstRecordFields(const std::vector<uint8_t>& bytes) {
    const uint32_t at = FirstRecord(bytes);
    return at + 4 + MixFormat::GetU32(bytes.data() + at);
  }
  static bool IsDamageReported() {
    // Searches the whole list, as the damage report need not be the last error. A test that
    // expects a second report has to clear the list first, or the earlier one would satisfy the
    // check.
    for (const std::string& e : ReportedErrors())
      if (e == "Mix file damaged!") return true;
    return false;
  }
  // A one-entry archive "Data.mix" holding Data\one.txt (compressed text).
  static void MakeOneEntryArchive(const std::string& contents, const std::vector<std::string>& extra = {}) {
    Write("one/Data/one.txt", contents);
    std::vector<std::string> args(extra);
    // Options come first on the command line, then the archive to write and the folder to pack.
    args.insert(args.end(), {"Data.mix", "one"});
    // A failed ASSERT returns from this helper only, not from the calling test, so callers still
    // check the archive they open.
    ASSERT_TRUE(Mixpack(args));
  }
};

TEST_F(Archives, StoredCompressedAndDuplicateEntries) {
  const std::string text = TextBytes(100000, 1);
  const std::string noise = NoiseBytes(70000, 2);
  Write("src/Data/text.txt", text);
  Write("src/Data/noise.bin", noise);
  Write("src/Data/Sub/small.txt", "small");
  // A piece of the same text that shrinks in text.txt, so the uncompressed record checked below
  // comes from --store.
  Write("src/Data/forced.txt", text.substr(0, 5000));
  // Two characters do not get smaller by deflating; this entry is compressed only because
  // --compress names it.
  Write("src/Data/tiny.txt", "ab");
  Write("first.txt", "first version");
  Write("second.txt", "second version");
  ASSERT_TRUE(Mixpack({"--store", "Data/forced.txt", "--compress", "*/tiny.txt", "--entry", "Data\\dup.txt=first.txt",
                       "--entry", "Data/Dup.txt=second.txt", "Data.mix", "src"}));

  CMixerRTLib* archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetEntryCount(), 6u) << "the two records of one name make one entry";
  const MixEntryRecord* e = archive->Find("Data\\text.txt");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->compressed, 1);
  EXPECT_EQ(e->size, text.size());
  EXPECT_LT(e->storedSize, e->size);
  ASSERT_NE(archive->Find("Data\\noise.bin"), nullptr);
  EXPECT_EQ(archive->Find("Data\\noise.bin")->compressed, 0) << "noise does not shrink";
  EXPECT_EQ(archive->Find("data/FORCED.txt")->compressed, 0);
  EXPECT_EQ(archive->Find("Data\\tiny.txt")->compressed, 1);
  EXPECT_EQ(archive->Find("Data\\missing.txt"), nullptr);
  EXPECT_EQ(archive->Find("Other\\text.txt"), nullptr);
  // Gives back the use that Open handed out. The record pointers found above belong to the archive
  // and are not used after this.
  archive->ReleaseUse();

  EXPECT_EQ(Contents("Data\\text.txt", kFileDeviceArchives), text);
  EXPECT_EQ(Contents("data/TEXT.TXT", kFileDeviceArchives), text) << "any case, either separator";
  EXPECT_EQ(Contents("Data\\noise.bin", kFileDeviceArchives), noise);
  EXPECT_EQ(Contents("Data\\Sub\\small.txt", kFileDeviceArchives), "small");
  EXPECT_EQ(Contents("Data\\tiny.txt", kFileDeviceArchives), "ab");
  EXPECT_EQ(Contents("Data\\dup.txt", kFileDeviceArchives), "second version") << "the later record wins";
  EXPECT_EQ(Contents("Data\\text.txt", kFileDeviceFolders), "<none>") << "no such plain file";

  // A compressed entry read in small pieces gives the same bytes as one read.
  CEnFile f;
  ASSERT_TRUE(f.Open("Data\\text.txt", "rb", kFileDeviceArchives));
  EXPECT_EQ(f.GetNativeHandle(), nullptr) << "read from the archive, not a plain file";
  // The piece size does not divide the length: 14285 reads of 7 bytes give 99995, and the last one
  // must return the remaining 5.
  EXPECT_EQ(ReadAll(f, 7), text);
  char c;
  // An intact entry answers a read at its end with 0 and reports the end of the file. A failed
  // entry also answers 0 but does not report the end, which is how a caller tells the two apart.
  EXPECT_EQ(f.Read(&c, 1, 1), 0);
  EXPECT_TRUE(f.IsEOF());
  // Reading past the end of an entry gives only the bytes left.
  ASSERT_TRUE(f.Open("Data\\Sub\\small.txt", "rb", kFileDeviceArchives));
  char buffer[64];
  EXPECT_EQ(f.Read(buffer, 1, 64), 5);
  EXPECT_EQ(f.Read(buffer, 1, 64), 0);
  f.Close();
  // A writable open never reads an archive entry.
  EXPECT_FALSE(f.Open("Data\\text.txt", "r+b", kFileDeviceArchives));
  EXPECT_TRUE(ReportedErrors().empty());
}

// Tests random access twice: on the archive stream itself, where position and use count can be
// checked, and then through a file object, which adds a reader of its own on top.
TEST_F(Archives, SeekingInsideACompressedEntryReadsTheRightBytes) {
  const std::string text = TextBytes(400000, 3);
  MakeOneEntryArchive(text);
  CMixerRTLib* archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  const MixEntryRecord* entry = archive->Find("Data\\one.txt");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->compressed, 1);
  CMixerWrapper* w = CMixerWrapper::Create(archive, entry, "Data\\one.txt");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsCompressed());
  EXPECT_TRUE(w->IsInArchive());
  EXPECT_STREQ(w->GetName(), "Data\\one.txt");
  // Mixes forward jumps with backward ones such as 300000 to 10, where inflating onward cannot
  // reach the target. Near the end fewer than 100 bytes are left: 10 at 399990, 1 at 399999 and
  // none at 400000. The 5 that follows shows that reaching the end does not spoil the stream.
  const int positions[] = {0, 1000, 300000, 10, 399990, 399999, 400000, 5, 200000};
  for (int p : positions) {
    ASSERT_TRUE(w->Seek(p));
    EXPECT_EQ(w->Tell(), p);
    char buffer[100];
    const int got = w->Read(buffer, sizeof buffer);
    const int expected = std::min<int>(100, static_cast<int>(text.size()) - p);
    ASSERT_EQ(got, expected) << "at " << p;
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), text.substr(static_cast<size_t>(p), static_cast<size_t>(got)))
        << "at " << p;
  }
  w->Release();
  // The use that remains is the test's own from Open. A stream that kept its use would leave 2
  // here, and the archive could never become idle.
  EXPECT_EQ(archive->GetUseCount(), 1) << "the stream gave its use back";
  archive->ReleaseUse();

  // Through a file object: its reader serves short moves, the stream the long ones.
  CEnFile f;
  ASSERT_TRUE(f.Open("Data\\one.txt", "rb", kFileDeviceArchives));
  f.Seek(350000, 0);
  char buffer[16];
  ASSERT_EQ(f.Read(buffer, 1, 16), 16);
  EXPECT_EQ(std::string(buffer, 16), text.substr(350000, 16));
  // A move back over almost the whole entry, from 350016 to 20.
  f.Seek(20, 0);
  ASSERT_EQ(f.Read(buffer, 1, 16), 16);
  EXPECT_EQ(std::string(buffer, 16), text.substr(20, 16));
  f.Close();
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(Archives, ExternalEntriesAreThePlainFilesNextToTheArchive) {
  Write("src/Data/ext.txt", "packed copy");
  Write("src/Data/in.txt", "inside");
  ASSERT_TRUE(Mixpack({"--external", "Data/ext.txt", "Data.mix", "src"}));
  // Written after packing and with a different text, so the contents read back show which of the
  // two copies was opened.
  Write("Data/ext.txt", "the plain file");
  EXPECT_EQ(Contents("Data\\ext.txt", kFileDeviceArchives), "the plain file");
  EXPECT_EQ(Contents("Data\\in.txt", kFileDeviceArchives), "inside");
  // The archive still lists the entry, but with the plain file gone the lookup has nothing to
  // read.
  fs::remove("Data/ext.txt");
  EXPECT_EQ(Contents("Data\\ext.txt", kFileDeviceArchives), "<none>") << "an external entry has no bytes of its own";
}

// An external entry is read from a plain file, so its name decides which host file is opened. The
// records load and Find returns them; it is the opening that must fail for a parent step, two
// leading separators or an absolute host path.
TEST_F(Archives, AnExternalEntryMayNotLeaveTheArchivesFolder) {
  Write("secret.txt", "outside the game");
  // Gives the packer something to read for the entries. Its text differs from that of secret.txt,
  // which must not come back through an archive.
  Write("payload.txt", "x");
  // "..\secret.txt" and "\\secret.txt" as external entries of an archive in the folder "inner".
  fs::create_directories("inner");
  ASSERT_TRUE(Mixpack({"--external", "*", "--entry", "..\\secret.txt=payload.txt", "--entry", "\\\\secret.txt=payload.txt",
                       "inner/Evil.mix", "inner"}));
  CMixerRTLib* evil = CMixerRTLib::Open("inner\\Evil.mix", false);
  ASSERT_NE(evil, nullptr);
  ASSERT_NE(evil->Find("..\\secret.txt"), nullptr) << "the record is there";
  CEnFile f;
  EXPECT_FALSE(f.Open("..\\secret.txt", "rb", kFileDeviceArchives));
  EXPECT_FALSE(f.Open("\\\\secret.txt", "rb", kFileDeviceArchives));
  EXPECT_FALSE(f.IsOpen());
  evil->ReleaseUse();

  // An archive in the game's root folder whose external entry names an absolute host path.
  const std::string absolute = "\\" + m_root + "/secret.txt";
  ASSERT_TRUE(Mixpack({"--external", "*", "--entry", absolute + "=payload.txt", "Root.mix", "inner"}));
  CMixerRTLib* root = CMixerRTLib::Open("Root.mix", false);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->Find(absolute.c_str()), nullptr);
  EXPECT_FALSE(f.Open(absolute.c_str(), "rb", kFileDeviceArchives));
  root->ReleaseUse();
  // The same names as plain files of a folder pass are the caller's business, not the archive's.
  EXPECT_EQ(Contents((m_root + "/secret.txt").c_str(), kFileDeviceFolders), "outside the game");
}

TEST_F(Archives, ADamagedArchiveDoesNotOpenAndTheLookupGoesOn) {
  Write("t1/Data/Tracks/T1/a.dds", "from Tracks.mix");
  Write("all/Data/Tracks/T1/a.dds", "from Data.mix");
  ASSERT_TRUE(Mixpack({"Data/Tracks.mix", "t1"}));
  ASSERT_TRUE(Mixpack({"Data.mix", "all"}));
  // Checked while both archives are intact: it proves that Tracks.mix, the one nearer to the file,
  // is asked first, so the later answer from Data.mix really is a fallback.
  EXPECT_EQ(Contents("Data\\Tracks\\T1\\a.dds", kFileDeviceArchives), "from Tracks.mix");
  // Forces the next lookup to load the file again. An archive left open would go on serving the
  // entries it read before the damage.
  CloseAllArchives();

  // Version 2: damaged.
  std::vector<uint8_t> bytes = Bytes("Data/Tracks.mix");
  // The first header word is the version, and 1 is the one that loads.
  MixFormat::PutU32(bytes.data(), 2);
  Store("Data/Tracks.mix", bytes);
  EXPECT_EQ(CMixerRTLib::Open("Data\\Tracks.mix", false), nullptr);
  EXPECT_TRUE(IsDamageReported());
  EXPECT_EQ(GetOpenArchiveCount(), 0);
  // Cleared so that the last check proves that the lookup itself met the damaged archive again,
  // and not just the direct Open above.
  ReportedErrors().clear();
  EXPECT_EQ(Contents("Data\\Tracks\\T1\\a.dds", kFileDeviceArchives), "from Data.mix") << "the next archive up the chain";
  EXPECT_TRUE(IsDamageReported());
}

// Changes one header or record field at a time and expects the whole archive to be refused. Each
// row starts from the intact bytes, so no damage carries over to the next.
TEST_F(Archives, DamagedHeadersAndRecordsAreRefused) {
  MakeOneEntryArchive(TextBytes(5000, 4));
  const std::vector<uint8_t> good = Bytes("Data.mix");
  const uint32_t directory = FirstRecord(good);
  const uint32_t fields = FirstRecordFields(good);
  struct Damage {
    const char* what;
    uint32_t at;
    uint32_t value;
    size_t truncateTo;  // 0: keep the size
  };
  // The words at 0, 4 and 8 are version, entry count and directory offset; the other rows aim at
  // the first record. Entry data lies before the directory, so the directory's own offset is
  // already too far for a data offset. Taking 1 from the name length, 13 to 12, makes the name
  // field end in a letter instead of its zero. The truncation rows write version 1 over itself, so
  // the cut is their only damage: directory + 10 keeps the length word and six bytes of the name.
  const Damage damages[] = {
      {"version 2", 0, 2, 0},
      {"directory offset at the end", 8, static_cast<uint32_t>(good.size()), 0},
      {"directory offset past the end", 8, 0x7FFFFFF0u, 0},
      {"directory inside the header", 8, 4, 0},
      {"entry count beyond the file", 4, 0xFFFFFFFFu, 0},
      {"two entries, one record", 4, 2, 0},
      {"name longer than its field", directory, 261, 0},
      {"empty name field", directory, 0, 0},
      {"name without its zero", directory, MixFormat::GetU32(good.data() + directory) - 1, 0},
      {"data offset past the data", fields, directory, 0},
      {"data offset inside the header", fields, 3, 0},
      {"stored size past the data", fields + 4, 0x7FFFFFFFu, 0},
      {"truncated directory", 0, 1, directory + 10},
      {"shorter than the header", 0, 1, 9},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bytes = good;
    MixFormat::PutU32(bytes.data() + d.at, d.value);
    if (d.truncateTo != 0) bytes.resize(d.truncateTo);
    Store("Data.mix", bytes);
    // Without this the report of the first row would satisfy the check in the later ones.
    ReportedErrors().clear();
    EXPECT_EQ(CMixerRTLib::Open("Data.mix", false), nullptr);
    EXPECT_TRUE(IsDamageReported());
    EXPECT_EQ(Contents("Data\\one.txt", kFileDeviceArchives), "<none>");
    // A refused archive must give back the pool record it was read through; records kept by failed
    // opens would add up from row to row.
    EXPECT_EQ(FilePool::Instance().GetFreeRecordCount(), FilePool::kRecords);
  }
  // The undamaged bytes open again.
  Store("Data.mix", good);
  CMixerRTLib* archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  // An open archive holds one record of the pool for as long as it stays open.
  EXPECT_EQ(FilePool::Instance().GetFreeRecordCount(), FilePool::kRecords - 1);
  archive->ReleaseUse();
}

// Damages the entry's data or sizes while the directory stays valid. The archive therefore opens,
// and the failure shows only while reading, where it must not look like a normal end of file.
TEST_F(Archives, InflateErrorsAreErrorsNotTheEndOfTheFile) {
  const std::string text = TextBytes(50000, 5);
  MakeOneEntryArchive(text);
  const std::vector<uint8_t> good = Bytes("Data.mix");
  const uint32_t fields = FirstRecordFields(good);
  const uint32_t dataOffset = MixFormat::GetU32(good.data() + fields);
  const uint32_t stored = MixFormat::GetU32(good.data() + fields + 4);

  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"an invalid block type", good});
  // In a deflate stream bits 1 and 2 of the first byte give the type of the first block. Setting
  // both makes type 3, which is reserved, so inflating fails at the start.
  damages.back().bytes[dataOffset] |= 0x06;
  damages.push_back({"stored bytes cut short", good});
  // With half of the stored bytes the compressed data stops before the 50000 characters are
  // complete.
  MixFormat::PutU32(damages.back().bytes.data() + fields + 4, stored / 2);
  damages.push_back({"a size beyond the compressed data", good});
  // The record now promises 50100 bytes while the data inflates to 50000, so the stream ends 100
  // bytes early.
  MixFormat::PutU32(damages.back().bytes.data() + fields + 8, static_cast<uint32_t>(text.size() + 100));
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Store("Data.mix", d.bytes);
    ReportedErrors().clear();
    CEnFile f;
    ASSERT_TRUE(f.Open("Data\\one.txt", "rb", kFileDeviceArchives));
    const std::string got = ReadAll(f);
    EXPECT_LT(got.size(), static_cast<size_t>(f.GetSize()));
    // Whatever was delivered before the failure must be a true beginning of the text; it may be
    // empty.
    EXPECT_EQ(got, text.substr(0, got.size())) << "no compressed bytes are passed on as data";
    EXPECT_FALSE(f.IsEOF()) << "the file did not end: it failed";
    ASSERT_FALSE(ReportedErrors().empty());
    // The report names the entry, not the archive.
    EXPECT_EQ(ReportedErrors().back(), "Data\\one.txt");
    char c;
    EXPECT_EQ(f.Read(&c, 1, 1), 0) << "a failed entry stays failed";
    f.Close();
    // The next row stores other bytes under the same archive name and must not meet the archive
    // loaded for this one.
    CloseAllArchives();
  }
}

// Follows the digest check through its outcomes: the trailing digest matches, the handler accepts
// or refuses a mismatch, no handler is set, and a registered text matches or differs. The archives
// are closed between the steps because an open one is handed out again without a new check.
TEST_F(Archives, TrailingAndRegisteredDigests) {
  MakeOneEntryArchive("sealed contents");
  // The callback captures nothing, so whatever it shares with the test must be static. Statics
  // outlive the test, hence the clear below for a repeated run in one process.
  static std::vector<std::string> asked;
  static bool allow;
  asked.clear();
  SetArchiveVerifyFailedCallback([](const char* name) {
    asked.push_back(name);
    return allow;
  });
  RegisterArchiveDigest("data.mix", "");
  EXPECT_TRUE(VerifyTrailingDigest("Data.mix"));
  EXPECT_EQ(Contents("Data\\one.txt", kFileDeviceArchives), "sealed contents");
  EXPECT_TRUE(asked.empty()) << "the archive's own digest matches";
  CloseAllArchives();

  // One byte changed: the handler decides.
  const std::vector<uint8_t> good = Bytes("Data.mix");
  std::vector<uint8_t> touched = good;
  // Flips one bit in the first byte after the header. The archive still parses, as the single
  // entry counted below shows, so only the digest can notice the change.
  touched[MixFormat::kHeaderSize] ^= 0x01;
  Store("Data.mix", touched);
  EXPECT_FALSE(VerifyTrailingDigest("Data.mix"));
  // The handler's answer decides: true loads the archive in spite of the mismatch, false refuses
  // it.
  allow = true;
  CMixerRTLib* archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "DATA.MIX") << "the registered name";
  EXPECT_FALSE(archive->IsRefused());
  EXPECT_EQ(archive->GetEntryCount(), 1u) << "loaded anyway";
  archive->ReleaseUse();
  CloseAllArchives();
  allow = false;
  archive = CMixerRTLib::Open("Data.mix", false);
  // Refusal does not make Open return null. The archive stays in the open set with no entries, so
  // a caller has to ask IsRefused to tell it from an empty one.
  ASSERT_NE(archive, nullptr) << "a refused archive stays open";
  EXPECT_TRUE(archive->IsRefused());
  EXPECT_EQ(archive->GetEntryCount(), 0u);
  archive->ReleaseUse();
  EXPECT_EQ(Contents("Data\\one.txt", kFileDeviceArchives), "<none>");
  CloseAllArchives();
  // Also takes the lambda away for the rest of the test: from here on a mismatch is refused
  // without asking.
  SetArchiveVerifyFailedCallback(nullptr);
  archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  EXPECT_TRUE(archive->IsRefused()) << "without a handler";
  archive->ReleaseUse();
  CloseAllArchives();

  // A registered digest text: the five words in upper-case hexadecimal without leading zeros.
  Store("Data.mix", good);
  uint32_t words[5];
  ASSERT_TRUE(ComputeFileDigest("Data.mix", words));
  // Drops the earlier registration, so that the open below is judged by the new text alone. The
  // name is matched without regard to case: DATA.MIX is registered and data.MIX is opened.
  ClearArchiveDigests();
  RegisterArchiveDigest("DATA.MIX", FormatFileDigest(words).c_str());
  archive = CMixerRTLib::Open("data.MIX", false);
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->IsRefused());
  archive->ReleaseUse();
  CloseAllArchives();
  ClearArchiveDigests();
  RegisterArchiveDigest("Data.mix", "0123ABC");
  archive = CMixerRTLib::Open("Data.mix", false);
  ASSERT_NE(archive, nullptr);
  EXPECT_TRUE(archive->IsRefused()) << "wrong text, no handler";
  archive->ReleaseUse();
  CloseAllArchives();

  // An archive without a trailing digest fails the check.
  ASSERT_TRUE(Mixpack({"--no-digest", "Plain.mix", "one"}));
  EXPECT_FALSE(VerifyTrailingDigest("Plain.mix"));
  // A file that is not there counts as a failed check, the same answer as for an archive without a
  // digest.
  EXPECT_FALSE(VerifyTrailingDigest("Missing.mix"));
  EXPECT_FALSE(ComputeFileDigest("Missing.mix", words));
}

TEST(ArchiveDigest, TextFormAndSha1) {
  const uint32_t words[5] = {0x1, 0xABCDEF, 0x0, 0x10, 0xFFFFFFFF};
  // The words are joined without padding or separators: 1, ABCDEF, 0, 10 and FFFFFFFF. A zero word
  // still gives one digit.
  EXPECT_EQ(FormatFileDigest(words), "1ABCDEF010FFFFFFFF");
  SHA1 sha;
  sha.Input("abc", 3);
  uint32_t out[5];
  ASSERT_TRUE(sha.Result(out));
  const uint32_t expected[5] = {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], expected[i]);
  sha.Input("more", 4);  // ignored once finished
  uint32_t again[5];
  // Result can be asked again after finishing and gives the same words; only Reset starts a new
  // digest.
  ASSERT_TRUE(sha.Result(again));
  EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);
  sha.Reset();
  ASSERT_TRUE(sha.Result(out));
  EXPECT_EQ(out[0], 0xDA39A3EEu) << "the digest of nothing";
}

// The index key of a path: the upper-cased folder (drive and one leading separator dropped, '/' as
// '\\') and the upper-cased name with its extension. A folder, name or extension longer than 259
// characters is cut to 259 first, and a cut folder gets its separator back.
TEST(ArchivePathKey, FolderAndFileTextsOfAPath) {
  const std::string longFolder(300, 'a');
  const std::string longName(300, 'n');
  // The dot counts as part of the extension: with 299 letters it is 300 characters long, and the
  // cut to 259 keeps the dot and 258 letters.
  const std::string longExtension(299, 'e');
  // The two long folder rows stand on either side of the limit. 258 letters and the separator make
  // 259 characters and stay whole; 300 letters and the separator are cut to 259 letters, and the
  // separator added back makes 260.
  const struct {
    const char* label;
    std::string path;
    std::string folder;
    std::string file;
  } cases[] = {
      {"plain", "Data\\UI\\Pages.bml", "DATA\\UI\\", "PAGES.BML"},
      {"drive and slashes", "c:/data/ui/pages.bml", "DATA\\UI\\", "PAGES.BML"},
      {"one leading separator dropped", "\\Data\\X.bml", "DATA\\", "X.BML"},
      {"only one of two", "\\\\Data/X.bml", "\\DATA\\", "X.BML"},
      {"root file", "\\X.bml", "", "X.BML"},
      {"no folder", "mixed_Case-1.Bml", "", "MIXED_CASE-1.BML"},
      {"no extension", "Data\\Name", "DATA\\", "NAME"},
      {"dots", "D:Data/Sub.Dir/a.b.c", "DATA\\SUB.DIR\\", "A.B.C"},
      {"folder only", "Data\\", "DATA\\", ""},
      {"empty", "", "", ""},
      {"folder at the limit", std::string(258, 'a') + "\\x.bml", std::string(258, 'A') + "\\", "X.BML"},
      {"long folder", longFolder + "\\x.bml", std::string(259, 'A') + "\\", "X.BML"},
      {"long name", "Data\\" + longName + ".bml", "DATA\\", std::string(259, 'N') + ".BML"},
      {"long extension", "Data\\x." + longExtension, "DATA\\", "X." + std::string(258, 'E')},
  };
  for (const auto& c : cases) {
    const MixFormat::PathKey key = MixFormat::MakePathKey(c.path.c_str());
    // A key holds only hashes, so the expected texts are hashed for the comparison and the label
    // tells which row failed.
    EXPECT_EQ(key.folder, KIV::Hash64(c.folder.c_str())) << c.label;
    EXPECT_EQ(key.file, KIV::Hash64(c.file.c_str())) << c.label;
    // The key made from the file name alone must equal the file half of the full key, or a search
    // by one would miss entries indexed by the other.
    EXPECT_EQ(MixFormat::MakeFileKey(c.path.c_str()), key.file) << c.label;
  }
  // A null path is accepted and gives the key of an empty one.
  const MixFormat::PathKey none = MixFormat::MakePathKey(nullptr);
  EXPECT_EQ(none.folder, KIV::kEmptyNameHash64);
  EXPECT_EQ(none.file, KIV::kEmptyNameHash64);
  EXPECT_EQ(MixFormat::MakeFileKey(nullptr), KIV::kEmptyNameHash64);
}

TEST_F(Archives, TheEleventhArchiveReleasesTheOldestIdleOne) {
  // The bound is inclusive on purpose: it makes one archive more than may be open at once, D0 to
  // D10 for a limit of ten.
  for (int i = 0; i <= CMixerRTLib::kMaxOpenArchives; ++i) {
    const std::string folder = "D" + std::to_string(i);
    // The top folder carries the archive's name, so a lookup of D3\f.txt leads to D3.mix.
    Write("src" + std::to_string(i) + "/" + folder + "/f.txt", "archive " + std::to_string(i));
    ASSERT_TRUE(Mixpack({folder + ".mix", "src" + std::to_string(i)}));
  }
  auto isOpen = [](const std::string& name) {
    // Only walks the open set. Asking through Open would change the very state under test.
    for (int i = 0; i < GetOpenArchiveCount(); ++i)
      if (GetOpenArchive(i)->GetPath() == name) return true;
    return false;
  };
  // Opens D0 to D9 in order and leaves them idle, which fills the set with D0 as the oldest.
  for (int i = 0; i < CMixerRTLib::kMaxOpenArchives; ++i)
    EXPECT_EQ(Contents(("D" + std::to_string(i) + "\\f.txt").c_str(), kFileDeviceArchives), "archive " + std::to_string(i));
  EXPECT_EQ(GetOpenArchiveCount(), CMixerRTLib::kMaxOpenArchives);
  // D0 is used again: D1 is now the oldest idle archive.
  EXPECT_EQ(Contents("D0\\f.txt", kFileDeviceArchives), "archive 0");
  // By last use the order is now D1, D2 and so on to D9, then D0, so D1 has to make room for D10.
  EXPECT_EQ(Contents("D10\\f.txt", kFileDeviceArchives), "archive 10");
  EXPECT_EQ(GetOpenArchiveCount(), CMixerRTLib::kMaxOpenArchives);
  EXPECT_TRUE(isOpen("D0.mix"));
  EXPECT_FALSE(isOpen("D1.mix"));
  EXPECT_TRUE(isOpen("D10.mix"));
  CloseAllArchives();

  // Ten archives in use leave no room.
  std::vector<CMixerRTLib*> held;
  for (int i = 0; i < CMixerRTLib::kMaxOpenArchives; ++i) {
    held.push_back(CMixerRTLib::Open(("D" + std::to_string(i) + ".mix").c_str(), false));
    ASSERT_NE(held.back(), nullptr);
  }
  // An archive in use cannot be released, so with the set full of them the open fails instead of
  // exceeding the limit.
  EXPECT_EQ(CMixerRTLib::Open("D10.mix", false), nullptr);
  EXPECT_EQ(held[3], CMixerRTLib::Open("d3.MIX", false)) << "an open archive is found by its path";
  // The second Open of D3 added a use of its own, which is returned here; the loop below returns
  // the first one.
  held[3]->ReleaseUse();
  for (CMixerRTLib* a : held) a->ReleaseUse();
  CloseAllArchives();

  // Resident archives are never released to make room.
  for (int i = 0; i < CMixerRTLib::kMaxOpenArchives; ++i) {
    CMixerRTLib* a = CMixerRTLib::Open(("D" + std::to_string(i) + ".mix").c_str(), true);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsResident());
    // With its use returned the archive is idle, so being resident is the only thing that keeps it
    // in the set when D10 asks for room.
    a->ReleaseUse();
  }
  EXPECT_EQ(CMixerRTLib::Open("D10.mix", false), nullptr);
  EXPECT_EQ(Contents("D4\\f.txt", kFileDeviceArchives), "archive 4") << "a resident archive reads from memory";
}

// Closing the set while a file is open moves the archive to a pending list instead of destroying
// it. The file keeps its use and can still be read; the archive goes at the first
// ReleasePendingArchives after that use is returned.
TEST_F(Archives, ArchivesStillInUseWaitUntilTheirFilesClose) {
  MakeOneEntryArchive("pending");
  CEnFile f;
  ASSERT_TRUE(f.Open("Data\\one.txt", "rb", kFileDeviceArchives));
  CloseAllArchives();
  EXPECT_EQ(GetOpenArchiveCount(), 0);
  EXPECT_EQ(GetPendingArchiveCount(), 1);
  ReleasePendingArchives();
  EXPECT_EQ(GetPendingArchiveCount(), 1) << "its file is still open";
  EXPECT_EQ(ReadAll(f), "pending");
  // Closing the file returns its use but does not remove the pending archive; that takes the call
  // that follows.
  f.Close();
  ReleasePendingArchives();
  EXPECT_EQ(GetPendingArchiveCount(), 0);
}

TEST_F(Archives, MixpackListsAndExtractsThroughTheGamesReader) {
  const std::string text = TextBytes(30000, 6);
  const std::string noise = NoiseBytes(3000, 7);
  Write("src/Data/a.txt", text);
  Write("src/Data/Deep/b.bin", noise);
  ASSERT_TRUE(Mixpack({"Data.mix", "src"}));
  ASSERT_TRUE(Mixpack({"--list", "Data.mix"}));
  ASSERT_TRUE(Mixpack({"--extract", "Data.mix", "out"}));
  EXPECT_EQ(ReadHost("out/Data/a.txt"), text);
  EXPECT_EQ(ReadHost("out/Data/Deep/b.bin"), noise);
  // A damaged archive is refused by both.
  std::vector<uint8_t> bytes = Bytes("Data.mix");
  // Cuts inside the first record, after its 4-byte name length and two bytes of the name.
  bytes.resize(FirstRecord(bytes) + 6);
  Store("Data.mix", bytes);
  EXPECT_FALSE(Mixpack({"--list", "Data.mix"}));
  EXPECT_FALSE(Mixpack({"--extract", "Data.mix", "out2"}));
  // The refusal comes before this entry is written, so no partial output is left behind.
  EXPECT_FALSE(fs::exists("out2/Data/a.txt"));
  // Bad command lines fail.
  EXPECT_FALSE(Mixpack({}));
  EXPECT_FALSE(Mixpack({"--bogus", "x.mix", "src"}));
  EXPECT_FALSE(Mixpack({"x.mix", "no-such-folder"}));
  // The source file exists, so the missing entry name before the equals sign is what fails.
  EXPECT_FALSE(Mixpack({"--entry", "=src/Data/a.txt", "x.mix", "src"}));
}

// The tool never writes what its reader refuses, never passes a short entry as extracted, and says so
// when two names would be one entry for the game.
TEST_F(Archives, MixpackRefusesWhatTheGameCannotRead) {
  // An empty folder: with its digest the archive reads (no entries); a bare header is refused.
  fs::create_directories("empty");
  ASSERT_TRUE(Mixpack({"Empty.mix", "empty"}));
  EXPECT_TRUE(Mixpack({"--list", "Empty.mix"}));
  std::string errors;
  // Without entries nothing follows the header, so the directory offset equals the file size, a
  // case the reader refuses. A trailing digest puts bytes behind the header and the offset falls
  // inside the file.
  EXPECT_FALSE(Mixpack({"--no-digest", "Bare.mix", "empty"}, &errors));
  EXPECT_FALSE(fs::exists("Bare.mix"));
  EXPECT_NE(errors.find("Bare.mix"), std::string::npos) << errors;

  // An entry whose data does not hold its size, stored or compressed, fails the extraction by name.
  Write("src/Data/stored.bin", NoiseBytes(5000, 8));
  // Packed without a digest, so the changes made below contradict only the record's own sizes.
  ASSERT_TRUE(Mixpack({"--store", "*", "--no-digest", "Stored.mix", "src"}));
  Write("zsrc/Data/packed.txt", TextBytes(5000, 9));
  ASSERT_TRUE(Mixpack({"--compress", "*", "--no-digest", "Packed.mix", "zsrc"}));
  struct Case {
    const char* archive;
    int field;  // +4 stored size, +8 size
    int delta;
  };
  // The noise is stored as 5000 bytes: first the stored size drops to 4999, then the size grows to
  // 5001. The packed text inflates to 5000 bytes while its record asks for 5001.
  for (const Case& c : {Case{"Stored.mix", 4, -1}, Case{"Stored.mix", 8, +1}, Case{"Packed.mix", 8, +1}}) {
    SCOPED_TRACE(std::string(c.archive) + " field " + std::to_string(c.field));
    std::vector<uint8_t> bytes = Bytes(c.archive);
    const uint32_t at = FirstRecordFields(bytes) + static_cast<uint32_t>(c.field);
    // A delta of -1 becomes 0xFFFFFFFF and the unsigned sum wraps round: 5000 turns into 4999.
    MixFormat::PutU32(bytes.data() + at, MixFormat::GetU32(bytes.data() + at) + static_cast<uint32_t>(c.delta));
    // Goes to a file of its own because Stored.mix is the source of two rows and must stay intact.
    Store("Short.mix", bytes);
    errors.clear();
    EXPECT_FALSE(Mixpack({"--extract", "Short.mix", "short"}, &errors));
    EXPECT_NE(errors.find(c.archive[0] == 'S' ? "Data\\stored.bin" : "Data\\packed.txt"), std::string::npos) << errors;
  }

  // Names differing only in case: reported when packed; extracted once, with the other one reported.
  Write("cases/Data/Menu.txt", "upper");
  Write("cases/Data/menu.txt", "lower");
  errors.clear();
  ASSERT_TRUE(Mixpack({"Cases.mix", "cases"}, &errors));
  EXPECT_NE(errors.find("Data\\Menu.txt and Data\\menu.txt differ only in case"), std::string::npos) << errors;
  errors.clear();
  // A clash of names is reported but is no failure: the extraction succeeds with the first
  // spelling.
  EXPECT_TRUE(Mixpack({"--extract", "Cases.mix", "cases-out"}, &errors));
  EXPECT_NE(errors.find("Data\\menu.txt: differs from Data\\Menu.txt only in case"), std::string::npos) << errors;
  EXPECT_TRUE(fs::exists("cases-out/Data/Menu.txt"));
  EXPECT_FALSE(fs::exists("cases-out/Data/menu.txt"));
}

}  // namespace
