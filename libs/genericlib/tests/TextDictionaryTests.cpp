// Text dictionaries: the ".ztd" reader and its checks, naming and opening through the game's file
// system, the dictionary list (priority, cache, names, the list document), the texts manager, the
// dictionary writer with its source form, and the ztdmake tool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "xmllib/ZL_XmlDoc.h"

#ifndef ZEPH_ZTDMAKE_PATH
#error "the text tests need the path of the ztdmake tool (tools/ztdmake/CMakeLists.txt sets it)"
#endif

namespace textdict {

namespace fs = std::filesystem;
using Rows = std::vector<std::u16string>;
using Image = std::vector<std::uint8_t>;

// Names never reach a dictionary file: its records hold a 32-bit key, and GetHash() of the id made
// here is the value that the record checks below compare with that key.
CObjectId Id(const char* name) { return CObjectId(name); }
// A null text turns into "<null>", so a look-up that wrongly gives no pointer fails its comparison
// and prints, where building a string from null would be undefined.
std::u16string W(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"<null>"); }

// A dictionary image of the named keys, through the project's writer.
Image MakeImage(const std::vector<std::pair<std::string, Rows>>& keys) {
  // Rows are added one at a time under the same name, and the writer appends them to that key's
  // record, so a key given with an empty Rows would leave no record at all. The checks are EXPECT
  // because ASSERT can't be used in a function that returns a value; after a failure the image
  // comes back as far as it got.
  TextLib::ZtdWriter writer;
  std::string error;
  for (const auto& [name, rows] : keys) {
    for (const std::u16string& row : rows) EXPECT_TRUE(writer.AddText(name, row, &error)) << error;
  }
  Image image;
  EXPECT_TRUE(writer.Write(&image, &error)) << error;
  return image;
}

// Little-endian read. The top byte is widened to unsigned first, because a byte promotes to int
// and shifting 0x80 or more by 24 would run into the sign bit. The caller must keep at + 3 inside
// the image.
std::uint32_t ReadU32(const Image& image, std::size_t at) {
  return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (static_cast<std::uint32_t>(image[at + 3]) << 24);
}
void PutU32(Image& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An image of `size` bytes whose `records` records all point at one row table of `rows` rows placed
// after the records (offsets count from each record); row k points `step` x k bytes into the text
// that follows the table. Gives the text's offset.
std::uint32_t SharedRowTableImage(Image& image, std::size_t size, std::uint32_t records, std::uint32_t rows,
                                  std::uint32_t step) {
  // The header takes 20 bytes, each record 12 and each row entry 4. With 200 records and 200 rows
  // the table starts at 20 + 2400 = 2420 and the text at 2420 + 800 = 3220. The caller's size has
  // to reach past that.
  const std::uint32_t table = 20 + 12 * records;
  const std::uint32_t text = table + 4 * rows;
  image.assign(size, 0);
  // The record count is 16 bits, low byte first: 512 is stored as 0x00, 0x02.
  image[12] = static_cast<std::uint8_t>(records);
  image[13] = static_cast<std::uint8_t>(records >> 8);
  image[14] = 1;
  // A record is row count, key, table offset. Keys run 1, 2, 3 and so on, since the reader refuses
  // keys that are out of order. The table offset shrinks by 12 from one record to the next, which
  // makes them all land on the same table.
  for (std::uint32_t r = 0; r < records; ++r) {
    const std::uint32_t at = 20 + 12 * r;
    PutU32(image, at, rows);
    PutU32(image, at + 4, r + 1);
    PutU32(image, at + 8, table - at);
  }
  // The entries are right as seen from the first record, at byte 20. Record r sits 12 * r bytes
  // further on and adds the same entry to its own position, so its row k starts at text + 12 * r +
  // step * k.
  for (std::uint32_t row = 0; row < rows; ++row) PutU32(image, table + 4 * row, text - 20 + step * row);
  return text;
}

// Exactly one of owner and file name is handed on: a given owner suppresses the name, default
// included. The caller gets null for a refused image and otherwise has to Unload() the result.
CZL_ZTextDictionary* FromImage(CZL_ZTextDictionaryList* list, const Image& image, const char* owner = nullptr,
                               const char* name = "Test.ztd") {
  return CZL_ZTextDictionary::FromImage(list, owner, owner != nullptr ? nullptr : name, image.data(),
                                        static_cast<KIV::uint32>(image.size()));
}

// Restores the library's process-wide state after each test.
class TextStateGuard {
 public:
  // Both buffers are copied at their full size, not up to a terminator, so the destructor puts
  // back every unit whatever a test wrote into them.
  TextStateGuard() : m_qa(TextLib::QATexts), m_maxParams(TextLib::MaxTextParams) {
    std::memcpy(m_marker, TextLib::UndefinedText, sizeof m_marker);
    std::memcpy(m_folder, TextLib::TextFolder, sizeof m_folder);
  }
  ~TextStateGuard() {
    TextLib::QATexts = m_qa;
    TextLib::MaxTextParams = m_maxParams;
    std::memcpy(TextLib::UndefinedText, m_marker, sizeof m_marker);
    std::memcpy(TextLib::TextFolder, m_folder, sizeof m_folder);
    // The manager is cleared instead of restored: a test installs one that lives on its own stack,
    // and that object is already gone when this destructor runs.
    TextLib::SetTextsManager(nullptr);
  }

 private:
  bool m_qa;
  KIV::uint32 m_maxParams;
  char16_t m_marker[TextLib::kUndefinedTextSize];
  char m_folder[TextLib::kTextFolderSize];
};

// Gives each test an empty temporary folder as current folder. Tests write files there by host
// path ("Texts/Menu.ztd") and load them by game name ("Texts\\Menu.ztd"), so both sides depend on
// the current folder set here.
class TextDictionaryTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    // mkdtemp overwrites the six X's in place with the name it picked, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/zeph_texts_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    // Saved before the move, as TearDown needs a folder to go back to that outlives m_root.
    m_previousFolder = fs::current_path();
    fs::current_path(m_root);
  }

  void TearDown() override {
    // Every reader taken by a load must be back in the pool, also after a refused or missing file,
    // so a leak on any of those paths fails the test that caused it.
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
    // The process steps out of the temporary folder before deleting it. The error_code overload
    // keeps a failed removal from throwing.
    fs::current_path(m_previousFolder);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  static void WriteFile(const std::string& relative, const Image& bytes) {
    const fs::path path(relative);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the test opens the file by its game name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  static void WriteText(const std::string& relative, const std::string& text) {
    WriteFile(relative, Image(text.begin(), text.end()));
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the process-wide text
  // state is put back even when an ASSERT ends a test early.
  TextStateGuard m_state;
  std::string m_root;
  fs::path m_previousFolder;
};

// --- the reader

TEST_F(TextDictionaryTest, ReadsRecordsRowsAndAtMarks) {
  const Image image = MakeImage({{"START", {u"@Start", u"@"}}, {"LAP", {u"Lap %%cur%% of %%max%%"}},
                                 {"EMPTY", {u""}}, {"ACCENTS", {u"Élevé ünd º \U0001F3CD"}}});
  CZL_ZTextDictionary* dictionary = FromImage(nullptr, image);
  ASSERT_NE(dictionary, nullptr);
  // Counts keys, not rows: START has two rows but is one entry.
  EXPECT_EQ(dictionary->GetEntryCount(), 4);
  EXPECT_TRUE(dictionary->IsFileImage());
  EXPECT_STREQ(dictionary->GetFileName(), "Test.ztd");
  // One leading '@' is dropped on loading: "@Start" reads "Start", and a lone "@" leaves an empty
  // text that still counts as a row.
  EXPECT_EQ(W(dictionary->GetString(Id("START"), 0)), u"Start");
  EXPECT_EQ(W(dictionary->GetString(Id("START"), 1)), u"");
  EXPECT_EQ(W(dictionary->GetString(Id("LAP"), 0)), u"Lap %%cur%% of %%max%%");
  EXPECT_EQ(W(dictionary->GetString(Id("ACCENTS"), 0)), u"Élevé ünd º \U0001F3CD");
  // An empty text is a text, not the marker.
  const char16_t* empty = dictionary->GetString(Id("EMPTY"), 0);
  EXPECT_FALSE(TextLib::IsUndefinedText(empty));
  EXPECT_EQ(W(empty), u"");
  // A row past the key's rows, a missing key: the marker itself, with no fallback for a global one.
  EXPECT_TRUE(TextLib::IsUndefinedText(dictionary->GetString(Id("START"), 2)));
  EXPECT_TRUE(TextLib::IsUndefinedText(dictionary->GetString(Id("MISSING"), 0)));
  EXPECT_TRUE(dictionary->HasString(Id("START"), 1));
  EXPECT_FALSE(dictionary->HasString(Id("START"), 2));
  EXPECT_FALSE(dictionary->HasString(Id("MISSING"), 0));
  dictionary->Unload();

  // Loaded in the QA texts mode, the marks stay, and the marker reads "#UNDEF#".
  TextLib::EnableQATexts();
  // The same image is loaded a second time and must now show its marks, so the first load may not
  // have stripped them from the caller's bytes.
  dictionary = FromImage(nullptr, image);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(W(dictionary->GetString(Id("START"), 0)), u"@Start");
  EXPECT_EQ(W(dictionary->GetString(Id("MISSING"), 0)), u"#UNDEF#");
  // Switching the mode changed the marker's wording, and the check must still recognise it.
  EXPECT_TRUE(TextLib::IsUndefinedText(dictionary->GetString(Id("MISSING"), 0)));
  dictionary->Unload();
}

TEST_F(TextDictionaryTest, FindsEveryKeyWithTheQuarterStepSearch) {
  std::vector<std::pair<std::string, Rows>> keys;
  // Texts cycle through "ta" to "tz", so KEY_27 holds "tb"; a search that ends on a neighbouring
  // entry nearly always shows up as a wrong letter as well as a wrong key.
  for (int i = 0; i < 700; ++i) keys.push_back({"KEY_" + std::to_string(i), {u"t" + std::u16string(1, char16_t(u'a' + i % 26))}});
  CZL_ZTextDictionary* dictionary = FromImage(nullptr, MakeImage(keys));
  ASSERT_NE(dictionary, nullptr);
  // The search relies on ascending keys. Equal neighbours pass, because the reader accepts several
  // records with one key.
  for (int i = 1; i < dictionary->GetEntryCount(); ++i) {
    ASSERT_LE(dictionary->GetEntry(i - 1).GetKey(), dictionary->GetEntry(i).GetKey());
  }
  for (int i = 0; i < 700; ++i) {
    const std::string name = "KEY_" + std::to_string(i);
    const int index = dictionary->FindEntry(Id(name.c_str()));
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(dictionary->GetEntry(index).GetKey(), Id(name.c_str()).GetHash());
    EXPECT_EQ(W(dictionary->GetString(Id(name.c_str()), 0)), u"t" + std::u16string(1, char16_t(u'a' + i % 26)));
  }
  // A hundred absent names check that the search ends with -1 instead of stopping at the nearest
  // key.
  for (int i = 700; i < 800; ++i) EXPECT_EQ(dictionary->FindEntry(Id(("KEY_" + std::to_string(i)).c_str())), -1);
  dictionary->Unload();
}

TEST_F(TextDictionaryTest, CountsParameterPairsIntoMaxTextParams) {
  // The most demanding single text counts, not a sum. "%%a%%%%b%%%%c%%" holds six "%%" marks,
  // which make three parameters; its neighbour has two. "%%%" has one mark and "100%" none, so
  // neither makes a pair.
  TextLib::MaxTextParams = 1;
  CZL_ZTextDictionary* dictionary =
      FromImage(nullptr, MakeImage({{"A", {u"%%a%% %%b%%", u"%%a%%%%b%%%%c%%"}}, {"B", {u"%%%", u"100%"}}}));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(TextLib::MaxTextParams, 3u);
  dictionary->Unload();
  // Never decreases.
  dictionary = FromImage(nullptr, MakeImage({{"A", {u"%%a%%"}}}));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(TextLib::MaxTextParams, 3u);
  dictionary->Unload();
}

TEST_F(TextDictionaryTest, RefusesDamagedImages) {
  // Two records: with 20 bytes of header, 24 of records, 12 of row entries and 20 of text the
  // image is 76 bytes long. Which key comes first depends on its hash, so the damages below work
  // on positions and not on names.
  const Image valid = MakeImage({{"A", {u"one", u"two"}}, {"B", {u"x"}}});
  const std::size_t record0 = CZL_ZTextDictionary::kHeaderSize;
  // A table offset counts from its record, so the record's own position is added to it.
  const std::size_t table0 = record0 + ReadU32(valid, record0 + 8);
  struct Case {
    const char* what;
    // A plain function pointer: the damages can't capture anything, which is why both positions
    // are passed in.
    void (*damage)(Image&, std::size_t record, std::size_t table);
  };
  // Several values aim at 32-bit wrap-around. A table offset of 0xFFFFFFFC on the record at byte
  // 20 comes out at 16, inside the file, and 0x40000000 rows of 4 bytes multiply to 0, so checks
  // on wrapped sums or products would let them through. Bytes 0x01, 0x80 make a count of 32769,
  // one above the limit.
  const Case cases[] = {
      {"more than 32768 records", [](Image& i, std::size_t, std::size_t) { i[12] = 0x01; i[13] = 0x80; }},
      {"records past the end", [](Image& i, std::size_t, std::size_t) {
         // The smallest count that no longer fits: 56 bytes follow the header of this 76-byte
         // image, giving 56 / 12 + 1 = 5 records, which need 60.
         const std::size_t n = (i.size() - 20) / 12 + 1;
         i[12] = static_cast<std::uint8_t>(n);
         i[13] = static_cast<std::uint8_t>(n >> 8);
       }},
      {"table past the end", [](Image& i, std::size_t r, std::size_t) { PutU32(i, r + 8, 0xFFFFFFF0u); }},
      {"table wraps around", [](Image& i, std::size_t r, std::size_t) { PutU32(i, r + 8, 0xFFFFFFFFu - 3); }},
      {"too many rows", [](Image& i, std::size_t r, std::size_t) { PutU32(i, r, 0x40000000u); }},
      {"text past the end", [](Image& i, std::size_t, std::size_t t) { PutU32(i, t, 0x7FFFFFF0u); }},
      {"text at an odd offset", [](Image& i, std::size_t, std::size_t t) { PutU32(i, t, ReadU32(i, t) + 1); }},
      {"last text not terminated", [](Image& i, std::size_t, std::size_t) { i.pop_back(); i.pop_back(); }},
      // The look-up needs ascending keys: a swapped pair would make keys silently missing.
      {"keys out of order", [](Image& i, std::size_t r, std::size_t) {
         // Only the key fields change places, at +4 in each 12-byte record; row counts and tables
         // stay valid, so nothing but the order can cause the refusal.
         const std::uint32_t first = ReadU32(i, r + 4);
         PutU32(i, r + 4, ReadU32(i, r + 12 + 4));
         PutU32(i, r + 12 + 4, first);
       }},
  };
  for (const Case& c : cases) {
    Image damaged = valid;
    c.damage(damaged, record0, table0);
    CZL_ZTextDictionary* dictionary = FromImage(nullptr, damaged);
    // EXPECT lets the remaining damages run after one was wrongly accepted, and that dictionary is
    // then unloaded so it doesn't leak into them.
    EXPECT_EQ(dictionary, nullptr) << c.what;
    if (dictionary != nullptr) dictionary->Unload();
  }
  // Every cut of the file is refused; a bare header is an empty dictionary.
  for (std::size_t size = 0; size < valid.size(); ++size) {
    // The first round hands over zero bytes, where data() of an empty vector may be null, so that
    // pair has to be refused too.
    const Image cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
    CZL_ZTextDictionary* dictionary =
        CZL_ZTextDictionary::FromImage(nullptr, nullptr, "Cut.ztd", cut.data(), static_cast<KIV::uint32>(cut.size()));
    EXPECT_EQ(dictionary, nullptr) << size << " bytes";
    if (dictionary != nullptr) dictionary->Unload();
  }
  // Length alone doesn't decide: the 20-byte cut above still announces two records and is refused,
  // while this header of the same length announces none and loads.
  Image header(20, 0);
  header[14] = 1;
  CZL_ZTextDictionary* empty = FromImage(nullptr, header);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetEntryCount(), 0);
  EXPECT_TRUE(TextLib::IsUndefinedText(empty->GetString(Id("A"), 0)));
  empty->Unload();
}

// Records sharing one large row table, each seeing the texts of one long run at another start: the
// rows pass what the file can hold, so it is refused (checking it row by row would take rows x records
// x text length steps).
TEST_F(TextDictionaryTest, RefusesRecordsSharingOneLargeRowTable) {
  // 200 x 200 makes 40000 claimed rows in a file of 5722 bytes, although the table itself is a
  // valid one of 800 bytes. With a step of 0 the rows of one record are all the same text.
  const std::uint32_t records = 200, rows = 200;
  Image image;
  const std::uint32_t text = SharedRowTableImage(image, 20 + 12 * records + 4 * rows + 2 * (6 * records + 50) + 2,
                                                 records, rows, 0);
  // Writes the low byte of each UTF-16 unit and stops short of the last one, which stays zero and
  // terminates the run. Without it the refusal could come from the missing terminator instead of
  // the rows.
  for (std::size_t at = text; at + 2 < image.size(); at += 2) image[at] = '%';
  CZL_ZTextDictionary* dictionary = FromImage(nullptr, image);
  EXPECT_EQ(dictionary, nullptr);
  if (dictionary != nullptr) dictionary->Unload();
  // The same records each with a table of their own load, their texts' marks counted.
  TextLib::ZtdWriter writer;
  // AddRecord takes the key as a number, with no name behind it. Each row is 40 '%', so 20 marks
  // and 10 parameters, the value expected below; pairs are counted without any name between them.
  for (std::uint32_t r = 0; r < 50; ++r) writer.AddRecord(r + 1, Rows(4, std::u16string(40, u'%')));
  std::string error;
  Image own;
  ASSERT_TRUE(writer.Write(&own, &error)) << error;
  TextLib::MaxTextParams = 1;
  dictionary = FromImage(nullptr, own);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(TextLib::MaxTextParams, 10u);
  dictionary->Unload();
}

// A file of a megabyte whose 512 records share one row table of 512 rows into one long text (each
// record sees it at another start, as offsets count from the record): the rows fit the file, so it is
// read, and what each record says is there, its marks counted once over the file.
TEST_F(TextDictionaryTest, ReadsRecordsSharingOneRowTableInOnePass) {
  // 512 x 512 gives 262144 rows against 1048576 bytes, four bytes for each row. The table starts
  // at 6164 and the text at 8212.
  const std::uint32_t records = 512, rows = 512, size = 1u << 20;
  Image image;
  const std::uint32_t text = SharedRowTableImage(image, size, records, rows, 2);
  // "%%a" over and over: 2 marks every 3 units, the last unit the terminator.
  for (std::uint32_t at = text, unit = 0; at + 2 < size; at += 2, ++unit) image[at] = unit % 3 == 2 ? 'a' : '%';
  TextLib::MaxTextParams = 0;
  CZL_ZTextDictionary* dictionary = FromImage(nullptr, image);
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->GetEntryCount(), static_cast<int>(records));
  // The longest text, the first record's first row's: a "%%" every 3 units, two to a parameter.
  const std::uint32_t units = (size - 2 - text) / 2;
  // A rest of two units is one more complete "%%". Here 520181 / 3 = 173393 with rest 2, so 173394
  // marks and 86697 parameters. No other row can have more, as every row is a tail of this one.
  const std::uint32_t marks = units / 3 + (units % 3 == 2 ? 1 : 0);
  EXPECT_EQ(dictionary->GetMostPlaceholders(), marks / 2);
  EXPECT_EQ(TextLib::MaxTextParams, marks / 2);
  for (const std::uint32_t r : {0u, 1u, 300u, records - 1}) {
    const CZL_ZTextInfo info = dictionary->GetEntry(static_cast<int>(r));
    EXPECT_EQ(info.GetTextCount(), rows);
    for (const std::uint32_t row : {0u, 7u, rows - 1}) {
      const char16_t* seen = info.GetText(row);
      ASSERT_NE(seen, nullptr);
      // Record 1, row 7 starts at 12 + 8212 + 14 = 8238, which is unit 13 of the run. 13 % 3 is 1,
      // so the text begins "%a%": a start in the middle of a mark must be kept as it is.
      const std::uint32_t start = 12 * r + text + 2 * row;
      const std::uint32_t unit = (start - text) / 2;
      // All rows end at the file's one terminator, so the length is whatever is left between the
      // row's start and the last unit.
      EXPECT_EQ(std::char_traits<char16_t>::length(seen), (size - 2 - start) / 2) << r << " " << row;
      for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i], (unit + i) % 3 == 2 ? u'a' : u'%') << r << " " << row;
    }
  }
  dictionary->Unload();
}

TEST_F(TextDictionaryTest, ReadsFlippedImagesSafely) {
  const Image valid = MakeImage({{"A", {u"one", u"two", u"three"}}, {"B", {u"x"}}, {"C", {u"%%p%%"}}});
  // A fixed seed makes the same 2000 damaged images on every run, so a failure can be repeated.
  // The arithmetic is unsigned and may wrap.
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 2000; ++round) {
    Image damaged = valid;
    for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; --flips) {
      // The right side of a compound assignment is evaluated first, so the bit is drawn before the
      // byte. Two flips can hit the same bit and cancel out, and many land in plain text, so a
      // damaged image may rightly load.
      damaged[next() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
    }
    CZL_ZTextDictionary* dictionary = FromImage(nullptr, damaged);
    // Refusing is one accepted outcome. The other is a dictionary whose every row can be fetched,
    // so each row the reader let through has to have a text.
    if (dictionary == nullptr) continue;
    for (int i = 0; i < dictionary->GetEntryCount(); ++i) {
      const CZL_ZTextInfo info = dictionary->GetEntry(i);
      for (KIV::uint32 row = 0; row < info.GetTextCount(); ++row) EXPECT_NE(info.GetText(row), nullptr);
    }
    dictionary->Unload();
  }
}

TEST_F(TextDictionaryTest, CollectsDuplicateKeysAfterTheFirstOfARun) {
  TextLib::ZtdWriter writer;
  // AddRecord keeps equal keys as separate records, where AddText would append rows to one. That
  // is how a file with duplicates is made here.
  writer.AddRecord(7, {u"first"});
  writer.AddRecord(7, {u"second"});
  writer.AddRecord(9, {u"a"});
  writer.AddRecord(9, {u"b"});
  writer.AddRecord(9, {u"c"});
  writer.AddRecord(11, {u"single"});
  Image image;
  std::string error;
  ASSERT_TRUE(writer.Write(&image, &error)) << error;
  CZL_ZTextDictionaryList list;
  CZL_ZTextDictionary* dictionary = FromImage(&list, image, nullptr, "Dupes.ztd");
  ASSERT_NE(dictionary, nullptr);

  KIV::CGrowableArray<CObjectId> keys;
  KIV::CGrowableArray<const char*> names;
  // Without both arrays nothing is collected, and the keys array stays as it was.
  dictionary->CollectDuplicateKeys(&keys, nullptr);
  EXPECT_EQ(keys.Count(), 0);
  dictionary->CollectDuplicateKeys(&keys, &names);
  // The first record of a run isn't reported: key 7 occurs twice and gives one entry, key 9 occurs
  // three times and gives two, key 11 gives none. Both arrays grow together, so names[i] belongs
  // to keys[i].
  ASSERT_EQ(keys.Count(), 3);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(keys[0].m_low, 7u);
  // A record stores 32 bits, so the id built from it has a zero upper half.
  EXPECT_EQ(keys[0].m_high, 0u);
  EXPECT_EQ(keys[1].m_low, 9u);
  EXPECT_EQ(keys[2].m_low, 9u);
  // The array holds bare pointers, so the names are read while the dictionary is still loaded.
  EXPECT_STREQ(names[0], "Dupes.ztd");
  EXPECT_GE(keys.Capacity(), 16);
  dictionary->Unload();
}

// --- naming and opening

TEST_F(TextDictionaryTest, MovieFileDictionaryIsNamedAfterItsOwnerAndFallsBackToTheList) {
  ASSERT_TRUE(TextLib::SetTextFolder("Text\\"));
  // The text folder goes between the owner's folder and its name, and the extension is replaced:
  // "Menu\\Main.kzf" leads to "Menu\\Text\\Main.ztd".
  WriteFile("Menu/Text/Main.ztd", MakeImage({{"TITLE", {u"Main menu"}}}));
  WriteFile("Global.ztd", MakeImage({{"TITLE", {u"Global title"}}, {"OK", {u"OK"}}}));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("Global.xml");
  const char* owner = "Menu\\Main.kzf";

  CZL_ZTextDictionary* dictionary = CZL_ZTextDictionary::Load(&list, owner, nullptr);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->GetFileName(), nullptr);
  // This compares addresses, not characters: the dictionary keeps the pointer it was given, so the
  // owner's name has to live as long as the dictionary.
  EXPECT_EQ(dictionary->GetOwnerName(), owner);
  EXPECT_EQ(dictionary->GetDisplayName(), owner);
  EXPECT_TRUE(dictionary->IsFileImage());
  // TITLE exists in both files and the dictionary's own text wins; OK is missing from its file and
  // comes from the list.
  EXPECT_EQ(W(dictionary->GetString(Id("TITLE"), 0)), u"Main menu");
  EXPECT_EQ(W(dictionary->GetString(Id("OK"), 0)), u"OK");
  EXPECT_TRUE(dictionary->HasString(Id("OK"), 0));
  // An owner's dictionary doesn't answer to a name, not even its owner's, so a search by name
  // passes over it.
  EXPECT_FALSE(dictionary->MatchesName(owner));
  dictionary->Unload();

  // Without its file: an empty dictionary that answers every key from the list.
  dictionary = CZL_ZTextDictionary::Load(&list, "Menu\\Other.kzf", nullptr);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_FALSE(dictionary->IsFileImage());
  EXPECT_EQ(dictionary->GetEntryCount(), 0);
  EXPECT_EQ(W(dictionary->GetString(Id("TITLE"), 0)), u"Global title");
  EXPECT_TRUE(TextLib::IsUndefinedText(dictionary->GetString(Id("NONE"), 0)));
  dictionary->Unload();

  // Before the folder is set the dictionary sits beside the movie file.
  TextLib::TextFolder[0] = '\0';
  // Menu/Text/Main.ztd is still there with "Main menu", so reading "Beside" proves which of the
  // two names was built.
  WriteFile("Menu/Main.ztd", MakeImage({{"TITLE", {u"Beside"}}}));
  dictionary = CZL_ZTextDictionary::Load(&list, owner, nullptr);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(W(dictionary->GetString(Id("TITLE"), 0)), u"Beside");
  dictionary->Unload();
}

TEST_F(TextDictionaryTest, NamesWithoutExtensionOrTooLongLoadNothing) {
  CZL_ZTextDictionaryList list;
  // A name needs an extension to replace. No dot at all, or a dot with nothing before it, counts
  // as none.
  EXPECT_EQ(CZL_ZTextDictionary::Load(&list, nullptr, "Texts\\Menu"), nullptr);
  EXPECT_EQ(CZL_ZTextDictionary::Load(&list, nullptr, ".hidden"), nullptr);
  EXPECT_EQ(CZL_ZTextDictionary::Load(&list, nullptr, nullptr), nullptr);

  // 123 characters and ".ztd" fill the 127-character name exactly; one more is refused.
  const std::string longest = std::string(123, 'a') + ".xml";
  CZL_ZTextDictionary* dictionary = CZL_ZTextDictionary::Load(&list, nullptr, longest.c_str());
  // No such file exists, but a missing file gives an empty dictionary and not null, so null below
  // can only come from the name.
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(std::string(dictionary->GetFileName()), std::string(123, 'a') + ".ztd");
  dictionary->Unload();
  // What counts is the name that gets built, not the one passed in: this one has 126 characters,
  // but with ".ztd" it would have 128.
  const std::string tooLong = std::string(124, 'a') + ".x";
  EXPECT_EQ(CZL_ZTextDictionary::Load(&list, nullptr, tooLong.c_str()), nullptr);

  ASSERT_TRUE(TextLib::SetTextFolder("Text\\"));
  // With the folder put in, the name would be 120 + 1 + 5 + 8 = 134 characters.
  const std::string owner = std::string(120, 'm') + "\\Main.kzf";
  EXPECT_EQ(CZL_ZTextDictionary::Load(&list, owner.c_str(), nullptr), nullptr);
  EXPECT_FALSE(TextLib::SetTextFolder(std::string(200, 'f').c_str()));
  // A refused folder leaves the earlier one in place, untruncated.
  EXPECT_STREQ(TextLib::TextFolder, "Text\\");
}

TEST_F(TextDictionaryTest, OpensThroughTheFileSystemAndRefusesDamagedFiles) {
  const Image image = MakeImage({{"HELLO", {u"Hello"}}});
  WriteFile("Texts/Good.ztd", image);
  // Three bytes less removes the last text's terminator and leaves an odd size.
  WriteFile("Texts/Damaged.ztd", Image(image.begin(), image.end() - 3));
  WriteFile("Texts/Tiny.ztd", Image(5, 0));
  CZL_ZTextDictionaryList list;

  // The file on disk is Texts/Good.ztd: the game's file system takes backslashes and ignores case.
  CZL_ZTextDictionary* dictionary = CZL_ZTextDictionary::Open(&list, nullptr, "TEXTS\\good.ztd");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(W(dictionary->GetString(Id("HELLO"), 0)), u"Hello");
  dictionary->Unload();
  EXPECT_EQ(CZL_ZTextDictionary::Open(&list, nullptr, "Texts\\Damaged.ztd"), nullptr);
  EXPECT_EQ(CZL_ZTextDictionary::Open(&list, nullptr, "Texts\\Tiny.ztd"), nullptr);
  // Missing and damaged are told apart: a missing file gives an empty dictionary that keeps its
  // name, a damaged one gives null.
  dictionary = CZL_ZTextDictionary::Open(&list, nullptr, "Texts\\Missing.ztd");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_FALSE(dictionary->IsFileImage());
  EXPECT_STREQ(dictionary->GetFileName(), "Texts\\Missing.ztd");
  dictionary->Unload();
}

// --- the list

TEST_F(TextDictionaryTest, ListAnswersInSlotOrderAndForgetsRemovedDictionaries) {
  for (int i = 0; i < 6; ++i) {
    std::vector<std::pair<std::string, Rows>> keys = {{"OWN_" + std::to_string(i), {u"own"}}};
    // Two dictionaries share a key but with different row counts, three in slot 2 and four in slot
    // 5, so the search can be watched row by row.
    if (i == 2) keys.push_back({"SHARED", {u"from 2", u"row 1", u"row 2"}});
    if (i == 5) keys.push_back({"SHARED", {u"from 5", u"five 1", u"five 2", u"five 3"}});
    WriteFile("D" + std::to_string(i) + ".ztd", MakeImage(keys));
  }
  CZL_ZTextDictionaryList list;
  for (int i = 0; i < 6; ++i) list.AddDictionary(("D" + std::to_string(i) + ".ztd").c_str());
  for (int i = 0; i < 6; ++i) ASSERT_NE(list.GetSlot(i), nullptr);

  EXPECT_EQ(W(list.GetString(Id("SHARED"), 0)), u"from 2");
  // Slot 2's key has 3 rows: row 3 comes from slot 5.
  EXPECT_EQ(W(list.GetString(Id("SHARED"), 3)), u"five 3");
  EXPECT_TRUE(TextLib::IsUndefinedText(list.GetString(Id("SHARED"), 4)));
  EXPECT_TRUE(TextLib::IsUndefinedText(list.GetString(Id("NOWHERE"), 0)));
  EXPECT_TRUE(TextLib::IsUndefinedText(list.GetString(CObjectId(), 0)));
  // Agrees with GetString: row 3 exists through slot 5 although slot 2 has the key without that
  // row.
  EXPECT_TRUE(list.HasString(Id("SHARED"), 3));
  EXPECT_FALSE(list.HasString(Id("SHARED"), 4));
  // The two entries are SHARED row 0 and SHARED row 3: a text is cached by key and row together.
  EXPECT_EQ(list.GetCacheCount(), 2u);  // misses are not cached

  list.RemoveDictionary("d2.ZTD");
  EXPECT_EQ(list.GetSlot(2), nullptr);
  // Removing a dictionary empties the whole cache. A kept entry would go on answering SHARED with
  // a text of the dictionary just removed.
  EXPECT_EQ(list.GetCacheCount(), 0u);
  EXPECT_EQ(W(list.GetString(Id("SHARED"), 0)), u"from 5");
  EXPECT_EQ(list.UnloadAll(), 0);
  for (int i = 0; i < CZL_ZTextDictionaryList::kSlotCount; ++i) EXPECT_EQ(list.GetSlot(i), nullptr);
  EXPECT_TRUE(TextLib::IsUndefinedText(list.GetString(Id("SHARED"), 0)));
}

TEST_F(TextDictionaryTest, DictionaryAddedLaterIsSeenAtOnce) {
  WriteFile("A.ztd", MakeImage({{"OTHER", {u"a"}}}));
  WriteFile("B.ztd", MakeImage({{"KEY", {u"from B"}}}));
  WriteFile("C.ztd", MakeImage({{"KEY", {u"from C"}}}));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("A.ztd");
  list.AddDictionary("B.ztd");
  // Leaves slot 0 empty in front of B in slot 1. Slots don't move up, which sets up the case
  // below.
  list.RemoveDictionary("A.ztd");
  EXPECT_EQ(W(list.GetString(Id("KEY"), 0)), u"from B");  // now cached
  list.AddDictionary("C.ztd");                              // takes the free slot 0
  ASSERT_NE(list.GetSlot(0), nullptr);
  EXPECT_STREQ(list.GetSlot(0)->GetFileName(), "C.ztd");
  // C in slot 0 comes before B in slot 1, so adding a dictionary has to drop the cached "from B"
  // as well.
  EXPECT_EQ(W(list.GetString(Id("KEY"), 0)), u"from C");
}

TEST_F(TextDictionaryTest, CacheKeepsTheLatest32Texts) {
  std::vector<std::pair<std::string, Rows>> keys;
  for (int i = 0; i < 40; ++i) keys.push_back({"K" + std::to_string(i), {u"t"}});
  WriteFile("Many.ztd", MakeImage(keys));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("Many.ztd");
  for (int i = 0; i < 33; ++i) {
    const char16_t* text = list.GetString(Id(("K" + std::to_string(i)).c_str()), 0);
    ASSERT_EQ(W(text), u"t");
    // The count climbs from 1 to 32, and the 33rd look-up replaces an entry instead of adding one.
    EXPECT_EQ(list.GetCacheCount(), static_cast<KIV::uint32>(i < 32 ? i + 1 : 32));
  }
  // Hits return the same text again.
  const char16_t* first = list.GetString(Id("K32"), 0);
  // Compares pointers: a hit hands out the same text, not a new copy.
  EXPECT_EQ(list.GetString(Id("K32"), 0), first);
  // K0 was pushed out by the 33rd key. It is found again through the dictionary and takes another
  // entry's place, so the count stays at 32.
  EXPECT_EQ(W(list.GetString(Id("K0"), 0)), u"t");
  EXPECT_EQ(list.GetCacheCount(), 32u);
}

TEST_F(TextDictionaryTest, AddAndRemoveMatchNamesUpToTheExtension) {
  WriteFile("Texts/Menu.ztd", MakeImage({{"MENU", {u"Menu"}}}));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("Texts\\Menu.xml");
  ASSERT_NE(list.GetSlot(0), nullptr);
  EXPECT_STREQ(list.GetSlot(0)->GetFileName(), "Texts\\Menu.ztd");
  list.AddDictionary("texts\\MENU.ztd");
  // Same name apart from case and extension, so the second add does nothing.
  EXPECT_EQ(list.GetSlot(1), nullptr);
  // Without an extension the name matches nothing and the dictionary stays; with one, whichever it
  // is, the part before it decides.
  list.RemoveDictionary("TEXTS\\menu");
  EXPECT_NE(list.GetSlot(0), nullptr);
  list.RemoveDictionary("TEXTS\\menu.bin");
  EXPECT_EQ(list.GetSlot(0), nullptr);

  // A missing file still takes its slot, matches its name and can be removed.
  list.AddDictionary("Texts\\Missing.xml");
  // A second add must find the empty dictionary by name, or each further request for a missing
  // file would use up a slot.
  list.AddDictionary("Texts\\Missing.xml");
  ASSERT_NE(list.GetSlot(0), nullptr);
  EXPECT_EQ(list.GetSlot(1), nullptr);
  EXPECT_TRUE(TextLib::IsUndefinedText(list.GetString(Id("MENU"), 0)));
  list.RemoveDictionary("Texts\\Missing.ztd");
  EXPECT_EQ(list.GetSlot(0), nullptr);
  list.AddDictionary("Texts\\NoExtension");
  EXPECT_EQ(list.GetSlot(0), nullptr);
}

TEST_F(TextDictionaryTest, FullListLoadsNoMore) {
  CZL_ZTextDictionaryList list;
  // Each name is a temporary string that is gone after the call, so the file names read below have
  // to be the dictionaries' own copies. Missing files are enough to fill the list, as they take
  // slots too.
  for (int i = 0; i < 33; ++i) list.AddDictionary(("Missing" + std::to_string(i) + ".ztd").c_str());
  for (int i = 0; i < CZL_ZTextDictionaryList::kSlotCount; ++i) {
    ASSERT_NE(list.GetSlot(i), nullptr);
    // Slots are filled in order, and an add that finds no free slot doesn't displace a dictionary
    // already loaded.
    EXPECT_EQ(std::string(list.GetSlot(i)->GetFileName()), "Missing" + std::to_string(i) + ".ztd");
  }
}

TEST_F(TextDictionaryTest, ListCollectsDuplicatesOfEverySlot) {
  TextLib::ZtdWriter first;
  first.AddRecord(5, {u"a"});
  first.AddRecord(5, {u"b"});
  Image image;
  // Write takes a null error pointer when the message isn't wanted.
  ASSERT_TRUE(first.Write(&image, nullptr));
  WriteFile("First.ztd", image);
  WriteFile("Second.ztd", MakeImage({{"X", {u"x"}}}));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("First.ztd");
  list.AddDictionary("Second.ztd");
  KIV::CGrowableArray<CObjectId> keys;
  KIV::CGrowableArray<const char*> names;
  list.CollectDuplicateKeys(&keys, &names);
  // Second.ztd has no repeated key and adds nothing. The name beside the key tells which
  // dictionary it came from.
  ASSERT_EQ(keys.Count(), 1);
  EXPECT_EQ(keys[0].m_low, 5u);
  EXPECT_STREQ(names[0], "First.ztd");
}

// Turns on text parsing in the one shared XML manager for the tests that read list documents, and
// puts the options back afterwards.
class DictionaryListDocumentTest : public TextDictionaryTest {
 public:
  void SetUp() override {
    TextDictionaryTest::SetUp();
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    // The flag is added to the options already set, so the others keep their values.
    CZL_XmlMng::GetInstance()->SetOptions(m_options | CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    // Restored before the base class cleans up, so no later test parses with this fixture's
    // options.
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    TextDictionaryTest::TearDown();
  }
  KIV::uint32 m_options = 0;
};

TEST_F(DictionaryListDocumentTest, AddsTheDictionaryChildrenInOrder) {
  WriteFile("Texts/First.ztd", MakeImage({{"KEY", {u"first"}}}));
  WriteFile("Texts/Second.ztd", MakeImage({{"KEY", {u"second"}}, {"ONLY_SECOND", {u"2"}}}));
  // Any root element will do, and child names match without regard to case. Other elements, an
  // over-long file name (80 characters here) and a missing attribute are skipped without ending
  // the list.
  WriteText("Lists/Dictionaries.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Anything>\n"
            "  <!-- the texts -->\n"
            "  <Dictionary file=\"Texts\\First.xml\"/>\n"
            "  <Other file=\"Texts\\Skipped.xml\"/>\n"
            "  <DICTIONARY file=\"Texts\\Second.ztd\"/>\n"
            "  <Dictionary file=\"Texts\\" + std::string(70, 'x') + ".ztd\"/>\n"
            "  <Dictionary/>\n"
            "</Anything>\n");
  CZL_ZTextDictionaryList list;
  list.LoadDictionaryList("Lists\\Dictionaries.xml");
  ASSERT_NE(list.GetSlot(0), nullptr);
  ASSERT_NE(list.GetSlot(1), nullptr);
  EXPECT_STREQ(list.GetSlot(0)->GetFileName(), "Texts\\First.ztd");
  EXPECT_STREQ(list.GetSlot(1)->GetFileName(), "Texts\\Second.ztd");
  // A missing file would take a slot, so an empty slot 2 shows that the skipped elements were
  // never turned into dictionaries.
  EXPECT_EQ(list.GetSlot(2), nullptr);
  // Document order becomes slot order, and with it priority: both files have KEY and the first one
  // answers.
  EXPECT_EQ(W(list.GetString(Id("KEY"), 0)), u"first");
  EXPECT_EQ(W(list.GetString(Id("ONLY_SECOND"), 0)), u"2");
}

TEST_F(DictionaryListDocumentTest, UnreadableDocumentLoadsNothing) {
  // The Dictionary element is never closed. It names a file before the error appears, yet nothing
  // is loaded, so the document has to be parsed completely before any element counts.
  WriteText("Broken.xml", "<List><Dictionary file=\"A.ztd\"></List>");
  CZL_ZTextDictionaryList list;
  list.LoadDictionaryList("Broken.xml");
  list.LoadDictionaryList("Missing.xml");
  list.LoadDictionaryList(nullptr);
  for (int i = 0; i < CZL_ZTextDictionaryList::kSlotCount; ++i) EXPECT_EQ(list.GetSlot(i), nullptr);
}

TEST_F(DictionaryListDocumentTest, SampleGameListNamesTheGameDictionary) {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  // Must come first, as a path can't be built from a null pointer.
  ASSERT_NE(data, nullptr);
  // Leaves the temporary folder for the game's data folder, since the list's names are relative to
  // it. If a check below fails, TearDown still returns to the previous folder.
  fs::current_path(fs::path(data) / ".." / ".." / ".." / ".." / "data");
  ASSERT_TRUE(fs::exists("Data/DictionariesList.xml"));
  CZL_ZTextDictionaryList list;
  list.LoadDictionaryList("Data\\DictionariesList.xml");
  ASSERT_NE(list.GetSlot(0), nullptr);
  EXPECT_STREQ(list.GetSlot(0)->GetFileName(), "Data\\Text\\Game.ztd");
  list.UnloadAll();
  fs::current_path(m_root);
}

// --- the texts manager

TEST_F(TextDictionaryTest, DefaultTextsManagerAnswersOverItsList) {
  WriteFile("Game.ztd", MakeImage({{"HELLO", {u"Hello", u"Hi"}}, {"LAP", {u"Lap %%cur%%"}}}));
  CZL_ZTextDictionaryList list;
  list.AddDictionary("Game.ztd");
  // The manager works on the list behind this pointer, so the list is declared first and outlives
  // it.
  DefaultTextsManager manager(&list);
  TextLib::SetTextsManager(&manager);
  ASSERT_EQ(TextLib::GetTextsManager(), &manager);
  TextsManager* texts = TextLib::GetTextsManager();

  EXPECT_EQ(W(texts->GetString("HELLO", 1)), u"Hi");
  // A null and an empty key are both answered with the marker.
  EXPECT_TRUE(TextLib::IsUndefinedText(texts->GetString(nullptr, 0)));
  EXPECT_TRUE(TextLib::IsUndefinedText(texts->GetString("", 0)));
  const CObjectId hello = Id("HELLO");
  // The two halves of an id find the same text as its name.
  EXPECT_EQ(W(texts->GetStringById(hello.m_low, hello.m_high, 0)), u"Hello");
  EXPECT_TRUE(texts->HasString("HELLO", 1));
  EXPECT_FALSE(texts->HasString("HELLO", 2));

  TextLib::TextEntry lap = TextLib::TextEntry::FromKey("LAP", 0);
  lap.SetParamUInt(u"cur", 3);
  // The name between the marks is replaced together with them: "Lap %%cur%%" with cur = 3 becomes
  // "Lap 3".
  EXPECT_EQ(W(texts->GetBuiltText(&lap)), u"Lap 3");
  TextLib::TextEntry plain = TextLib::TextEntry::FromKey("HELLO", 0);
  // An entry without parameters has nothing to build and gives null, not "Hello", so a caller has
  // to expect that.
  EXPECT_EQ(texts->GetBuiltText(&plain), nullptr);
}

// --- the writer and the source form

TEST(TextSourceForm, ParsesKeysRowsQuotesAndEscapes) {
  TextLib::ZtdWriter writer;
  std::string error;
  // The sample packs in a byte order mark, both kinds of line end, a blank line and a last line
  // without an end. Blanks around key and text are trimmed unless quotes hold them, and only the
  // first '=' splits, so E is "a = b".
  ASSERT_TRUE(writer.ParseSource("\xEF\xBB\xBF# comment\r\n"
                                 "\n"
                                 "  A = one  \r\n"
                                 "A=two\n"
                                 "B = \"  kept  \"\n"
                                 "C = x\\ny\\tz \\\"q\\\" \\\\\n"
                                 "D =\n"
                                 "E = a = b\n"
                                 "F = caf\xC3\xA9 \xF0\x9F\x8F\x8D",
                                 &error))
      << error;
  const auto& records = writer.GetRecords();
  // Nine lines, six records: the comment and the blank line give none, and A's second line becomes
  // its second row.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].name, "A");
  EXPECT_EQ(records[0].rows, (Rows{u"one", u"two"}));
  EXPECT_EQ(records[1].rows, (Rows{u"  kept  "}));
  EXPECT_EQ(records[2].rows, (Rows{u"x\ny\tz \"q\" \\"}));
  EXPECT_EQ(records[3].rows, (Rows{u""}));
  EXPECT_EQ(records[4].rows, (Rows{u"a = b"}));
  EXPECT_EQ(records[5].rows, (Rows{u"café \U0001F3CD"}));
  EXPECT_EQ(records[0].key, Id("A").GetHash());
}

TEST(TextSourceForm, RefusesBadLinesWithTheirNumber) {
  // The three UTF-8 cases differ: a lead byte without its continuation byte, an encoded surrogate
  // (U+D800), and '/' in an overlong two-byte form. Lines count from 1, and the good line in the
  // first case shows that the number moves on.
  const std::pair<const char*, const char*> cases[] = {
      {"A = 1\nno equals sign\n", "line 2: no '='"},
      {" = text\n", "line 1: no key"},
      {"TWO WORDS = text\n", "line 1: the key TWO WORDS holds a blank"},
      {"A = bad \\q escape\n", "line 1: unknown escape \\q"},
      {"A = ends with \\\n", "line 1: a backslash ends the line"},
      {"A = \xC3\x28\n", "line 1: the text is not UTF-8"},
      {"A = \xED\xA0\x80\n", "line 1: the text is not UTF-8"},
      {"A = \xC0\xAF\n", "line 1: the text is not UTF-8"},
  };
  for (const auto& [source, expected] : cases) {
    TextLib::ZtdWriter writer;
    std::string error;
    EXPECT_FALSE(writer.ParseSource(source, &error)) << source;
    // rfind with position 0 can only match at the start, so this is a prefix test and the message
    // may say more after it.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
  }
}

TEST(TextSourceForm, RefusesNamesThatFoldOntoOneKey) {
  std::unordered_map<std::uint32_t, std::string> seen;
  std::string first;
  std::string second;
  // Tries K0, K1, K2 and so on until two names share a key. With 32-bit keys that spread evenly
  // this takes around 80000 names.
  for (int i = 0; first.empty(); ++i) {
    const std::string name = "K" + std::to_string(i);
    // emplace leaves an existing entry alone, so on a clash it->second is still the earlier name.
    const auto [it, inserted] = seen.emplace(TextLib::ZtdWriter::KeyOfName(name), name);
    if (!inserted) {
      first = it->second;
      second = name;
    }
  }
  TextLib::ZtdWriter writer;
  std::string error;
  ASSERT_TRUE(writer.AddText(first, u"one", &error));
  // The file keeps the key and not the name, so accepting the second name would mix its rows into
  // the first one's. The message has to give both names for the clash to be found.
  EXPECT_FALSE(writer.AddText(second, u"two", &error));
  EXPECT_NE(error.find(first), std::string::npos);
  EXPECT_NE(error.find(second), std::string::npos);
}

TEST(TextSourceForm, WritesTheFileLayout) {
  TextLib::ZtdWriter writer;
  ASSERT_TRUE(writer.AddText("B", u"bb", nullptr));
  ASSERT_TRUE(writer.AddText("A", u"a", nullptr));
  ASSERT_TRUE(writer.AddText("A", u"", nullptr));
  Image image;
  ASSERT_TRUE(writer.Write(&image, nullptr));
  // 44 bytes are the header and two records; the reads below index into them.
  ASSERT_GE(image.size(), 44u);
  EXPECT_EQ(image[12] | (image[13] << 8), 2);
  EXPECT_EQ(image[14], 1);
  const std::uint32_t keyA = Id("A").GetHash();
  const std::uint32_t keyB = Id("B").GetHash();
  // Records are sorted by key, not by the order of adding or by name, so A's record is at 20 or 32
  // depending on its hash.
  const std::size_t low = keyA < keyB ? 20 : 32;
  EXPECT_EQ(ReadU32(image, 20 + 4), std::min(keyA, keyB));
  EXPECT_EQ(ReadU32(image, 32 + 4), std::max(keyA, keyB));
  EXPECT_EQ(ReadU32(image, low), 2u);  // A's two rows
  // Offsets count from their record; texts are UTF-16LE with a zero terminator.
  const std::size_t table = low + ReadU32(image, low + 8);
  // Row entries count from the record as well, not from the table that holds them.
  const std::size_t text = low + ReadU32(image, table);
  EXPECT_EQ(image[text], 'a');
  EXPECT_EQ(image[text + 1], 0);
  EXPECT_EQ(image[text + 2] | image[text + 3], 0);
  // 20 + 24 + 12 + 12 = 68 bytes. The texts take 2 units for "a", 1 for the empty row and 3 for
  // "bb", terminators included, and the exact size leaves no room for padding.
  EXPECT_EQ(image.size(), 20u + 2 * 12 + 3 * 4 + (2 + 1 + 3) * 2);
}

// --- the tool

std::string ReadHostFile(const std::string& path) {
  // A file that can't be opened reads as an empty string, so the comparison that uses it fails.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The command goes through the shell, so arguments may hold quotes and redirections. The result is
// the exit code, or -1 if the command didn't end by a normal exit.
int RunTool(const std::string& arguments) {
  const std::string command = std::string(ZEPH_ZTDMAKE_PATH) + " " + arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TextDictionaryTest, ZtdmakeCompilesAndDumpsThroughTheReader) {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  ASSERT_NE(data, nullptr);
  const std::string source = std::string(data) + "/texts/Sample.ztd.txt";
  // The quotes keep a source path with blanks in one piece. Nothing here makes the out folder, so
  // the tool has to create it.
  ASSERT_EQ(RunTool("'" + source + "' out/Sample.ztd"), 0);

  const std::string bytes = ReadHostFile("out/Sample.ztd");
  CZL_ZTextDictionary* dictionary = CZL_ZTextDictionary::FromImage(nullptr, nullptr, "Sample.ztd", bytes.data(),
                                                                   static_cast<KIV::uint32>(bytes.size()));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->GetEntryCount(), 7);
  EXPECT_EQ(W(dictionary->GetString(Id("START"), 0)), u"Start");
  EXPECT_EQ(W(dictionary->GetString(Id("PADDED"), 0)), u"  kept blanks  ");
  EXPECT_EQ(W(dictionary->GetString(Id("ESCAPES"), 0)), u"one\ntwo\tthree \"quoted\" back\\slash");
  EXPECT_EQ(W(dictionary->GetString(Id("SUFFIX"), 2)), u"nd");
  EXPECT_EQ(W(dictionary->GetString(Id("ACCENTS"), 0)), u"Élevé ünd º");
  dictionary->Unload();

  ASSERT_EQ(RunTool("--dump out/Sample.ztd > out/dump.txt"), 0);
  const std::string dump = ReadHostFile("out/dump.txt");
  char line[128];
  std::snprintf(line, sizeof line, "0x%08X 0 = @Start\n", Id("START").GetHash());
  // The dump shows the stored text, so the '@' that the reader dropped above is present here.
  EXPECT_NE(dump.find(line), std::string::npos) << dump;
  std::snprintf(line, sizeof line, "0x%08X 1 = st\n", Id("SUFFIX").GetHash());
  EXPECT_NE(dump.find(line), std::string::npos) << dump;
  // No line end in the pattern: it matches the start of the row, whose line breaks and tabs must
  // come out as escapes again to keep one row on one line.
  std::snprintf(line, sizeof line, "0x%08X 0 = one\\ntwo\\tthree", Id("ESCAPES").GetHash());
  EXPECT_NE(dump.find(line), std::string::npos) << dump;
  EXPECT_EQ(dump.find("# out/Sample.ztd: 7 keys\n"), 0u) << dump;

  WriteText("bad.ztd.txt", "GOOD = fine\nBAD LINE\n");
  // Exit code 1 stands for input that was refused and 2, below, for a call without arguments.
  EXPECT_EQ(RunTool("bad.ztd.txt out/bad.ztd 2> out/err.txt"), 1);
  EXPECT_NE(ReadHostFile("out/err.txt").find("line 2"), std::string::npos);
  // 30 bytes hold the header and part of one record, while the header announces seven.
  WriteFile("cut.ztd", Image(bytes.begin(), bytes.begin() + 30));
  EXPECT_EQ(RunTool("--dump cut.ztd > /dev/null 2>&1"), 1);
  EXPECT_EQ(RunTool("> /dev/null 2>&1"), 2);
}

TEST(TextSampleData, EveryLanguageDictionaryCompilesWithTheKeysTheGameReads) {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  ASSERT_NE(data, nullptr);
  const fs::path folder = fs::path(data) / ".." / ".." / ".." / ".." / "data" / "Data" / "Text";
  const char* const files[] = {"Game.ztd.txt", "German/Game.ztd.txt", "French/Game.ztd.txt",
                               "Spanish/Game.ztd.txt", "Italian/Game.ztd.txt"};
  for (const char* file : files) {
    // Adds the language's file to every failure message inside the loop.
    SCOPED_TRACE(file);
    // A new writer for each language, as the same keys would otherwise pile up as further rows.
    TextLib::ZtdWriter writer;
    std::string error;
    ASSERT_TRUE(writer.ParseSource(ReadHostFile((folder / file).string()), &error)) << error;
    Image image;
    ASSERT_TRUE(writer.Write(&image, &error)) << error;
    CZL_ZTextDictionary* dictionary = FromImage(nullptr, image);
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : {"TIME_FORMAT_1", "TIME_FORMAT_2", "TIME_FORMAT_3", "TIME_FORMAT_4", "INVALID_STRING",
                            "TCS_LEVEL_OFF", "TCS_LEVEL_LOW", "TCS_LEVEL_MEDIUM", "TCS_LEVEL_HIGH", "TCS_LEVEL_FULL"}) {
      EXPECT_TRUE(dictionary->HasString(Id(key), 0)) << key;
    }
    // Suffixes are rows of one key, so the highest row asked for here is 3, and row 4 is a layout
    // of its own.
    EXPECT_TRUE(dictionary->HasString(Id("NUMBER_SUFFIX"), 3));
    // The bound texts: the position (row 4), the time rows, the invalid time and the two gap layouts.
    EXPECT_EQ(W(dictionary->GetString(Id("NUMBER_SUFFIX"), 4)), u"%%pos%%%%suffix%%");
    for (KIV::uint32 row = 0; row < 4; ++row) {
      EXPECT_TRUE(dictionary->HasString(Id("TIME_FORMAT"), row)) << row;
      EXPECT_TRUE(dictionary->HasString(Id("INVALID_TIME_FORMAT"), row)) << row;
    }
    EXPECT_TRUE(dictionary->HasString(Id("TIME_GAP_FORMAT_1"), 0));
    EXPECT_TRUE(dictionary->HasString(Id("TIME_GAP_FORMAT_2"), 0));
    EXPECT_EQ(W(dictionary->GetString(Id("EMPTY_STRING"), 0)), u"");
    dictionary->Unload();
  }
}

}  // namespace textdict
