// CEnFile's readers and streams, and the read-ahead cache under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "genericlib/files/FileStreams.h"
#include "genericlib/files/MixerCache.h"

namespace {

using filetest::FileLayerTest;

// Puts a zero byte after each character, which gives little-endian UTF-16 for plain ASCII input.
// "a\r" becomes the four bytes 61 00 0D 00, with no byte-order mark and no terminator.
std::string StreamTestUtf16(const std::string& narrow) {
  std::string out;
  for (char c : narrow) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// The rest of an open buffer, as narrow text (wide: every second byte).
std::string StreamTestRest(CEnFile& f, bool wide) {
  // Reading the rest moves the file to its end, so a test that wants to read the text again has to
  // open it again.
  std::string bytes = FileLayerTest::ReadAll(f);
  if (!wide) return bytes;
  std::string narrow;
  // Keeps bytes 0, 2, 4 and so on, the low halves of the units. This holds only if the reader
  // under test stopped on a unit boundary; an odd stop would pick the zero bytes and fail the
  // comparison.
  for (size_t i = 0; i < bytes.size(); i += 2) narrow.push_back(bytes[i]);
  return narrow;
}

}  // namespace

using FileReaders = FileLayerTest;

TEST_F(FileReaders, TextModeReadsCarriageReturnLineFeedAsOneLineFeed) {
  Write("t.txt", "a\r\nb\rc");
  Write("w.txt", StreamTestUtf16("a\r\nb"));
  CEnFile f;
  ASSERT_TRUE(f.Open("t.txt", "r"));
  EXPECT_TRUE(f.IsTextMode());
  std::string seen;
  // -1 can serve as the end mark here because the text is ASCII. A 0xFF byte would end this loop
  // early, as SignedNarrowCharacters shows.
  for (int c; (c = f.GetChar()) != -1;) seen.push_back(static_cast<char>(c));
  EXPECT_EQ(seen, "a\nb\rc") << "a lone carriage return stays";
  ASSERT_TRUE(f.Open("t.txt", "rb"));  // reopening the same object closes the first file
  EXPECT_FALSE(f.IsTextMode());
  seen.clear();
  for (int c; (c = f.GetChar()) != -1;) seen.push_back(static_cast<char>(c));
  EXPECT_EQ(seen, "a\r\nb\rc");
  ASSERT_TRUE(f.Open("w.txt", "rt"));
  std::u16string wide;
  for (int c; (c = f.GetCharT()) != -1;) wide.push_back(static_cast<char16_t>(c));
  EXPECT_EQ(wide, u"a\nb");
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.Close()) << "closing twice";
}

TEST_F(FileReaders, GetStringLines) {
  Write("lines.txt", "first\r\nsecond\nlast");
  CEnFile f;
  ASSERT_TRUE(f.Open("lines.txt", "rb"));
  char line[32];
  // A size of 1 has room for the terminator alone. The call returns null and takes nothing from
  // the file, since the next call still gets the whole first line.
  EXPECT_EQ(f.GetString(line, 1), nullptr) << "no room for a character";
  ASSERT_NE(f.GetString(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "first\r\n");
  // The limit counts the terminator, so 4 gives three characters. The cut loses nothing: the next
  // call goes on with "ond\n" from the same line.
  ASSERT_NE(f.GetString(line, 4), nullptr);
  EXPECT_STREQ(line, "sec") << "n - 1 characters";
  ASSERT_NE(f.GetString(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "ond\n");
  ASSERT_NE(f.GetString(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "last") << "a last line without a line feed";
  EXPECT_EQ(f.GetString(line, sizeof line), nullptr);
  // A carriage return ends the line one character later.
  Write("cr.txt", "a\rbc");
  ASSERT_TRUE(f.Open("cr.txt", "rb"));
  // The character after the carriage return joins the line even when it is not a line feed, so "b"
  // is taken and "c" stays unread.
  ASSERT_NE(f.GetString(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "a\rb");
  // Wide lines.
  Write("wlines.txt", StreamTestUtf16("one\ntwo"));
  ASSERT_TRUE(f.Open("wlines.txt", "rb"));
  char16_t wline[16];
  // The size is in 16-bit units, not bytes, so it is 16 here and not sizeof wline, which is 32.
  ASSERT_NE(f.GetStringT(wline, 16), nullptr);
  EXPECT_EQ(std::u16string(wline), u"one\n");
  ASSERT_NE(f.GetStringT(wline, 16), nullptr);
  EXPECT_EQ(std::u16string(wline), u"two");
  f.Close();
}

// Narrow characters come back sign-extended: 0x80 is 128 - 256 = -128, and 0xFF is -1. A caller
// cannot tell a 0xFF byte from the end by the result alone. Wide units avoid the clash, because
// 0xFFFF comes back as 65535.
TEST_F(FileReaders, SignedNarrowCharacters) {
  const unsigned char bytes[] = {0x41, 0x80, 0xFF};
  CEnFile f;
  ASSERT_TRUE(f.OpenFromBuffer(bytes, sizeof bytes));
  EXPECT_EQ(f.GetChar(), 0x41);
  EXPECT_EQ(f.GetChar(), -128);
  EXPECT_EQ(f.GetChar(), -1) << "0xFF reads as the end-of-file value";
  EXPECT_EQ(f.GetChar(), -1);
  f.Close();
  const unsigned char wide[] = {0x34, 0x12, 0xFF, 0xFF};
  ASSERT_TRUE(f.OpenFromBuffer(wide, sizeof wide));
  // The low byte comes first: 34 12 reads as 0x1234.
  EXPECT_EQ(f.GetCharT(), 0x1234);
  EXPECT_EQ(f.GetCharT(), 0xFFFF) << "wide units are zero-extended";
  EXPECT_EQ(f.GetCharT(), -1);
  f.Close();
}

// One row for a number reader: the input, the expected return value, the expected number and the
// text that must stay unread. The number is a double so that integer, real and hexadecimal tests
// can share the type; it holds 2147483647 exactly. It is not checked when ok is false.
struct FileNumberCase {
  const char* text;
  bool ok;
  double value;
  const char* rest;
};

// The parameter picks the encoding: false runs a test on narrow text with the plain readers, true
// on UTF-16 text with the readers ending in T. Both runs share the same expected results, so the
// two families must behave alike.
class FileNumberReaders : public FileLayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Opens the text as narrow or UTF-16 bytes.
  void OpenText(const char* text) {
    m_bytes = GetParam() ? StreamTestUtf16(text) : std::string(text);
    // The size is in bytes, so a wide "x" is passed as 2.
    ASSERT_TRUE(m_file.OpenFromBuffer(m_bytes.data(), static_cast<int>(m_bytes.size())));
  }
  void TearDown() override {
    // The file is closed first, while m_bytes and whatever the base fixture set up are still
    // there.
    m_file.Close();
    FileLayerTest::TearDown();
  }
  bool Wide() const { return GetParam(); }
  // Holds the text outside OpenText, so the bytes outlive that call. It is declared before m_file
  // and is therefore destroyed after it.
  std::string m_bytes;
  CEnFile m_file;
};

TEST_P(FileNumberReaders, Integers) {
  // Only empty input fails. Text without digits succeeds with 0: "x" stays unread, while a lone
  // "-" is consumed. Leading blanks and line ends are skipped, trailing ones stay. Eleven nines
  // stop at the largest int, yet all their digits are consumed.
  const FileNumberCase cases[] = {
      {"  -42x", true, -42, "x"}, {"x", true, 0, "x"},   {"", false, 0, ""},       {"+7", true, 7, ""},
      {"\r\n\t 12 ", true, 12, " "}, {"-", true, 0, ""}, {"99999999999", true, 2147483647, ""},
  };
  for (const FileNumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    OpenText(c.text);
    // No case expects 123, so a reader that returns true without storing a result is caught, even
    // where the answer is 0.
    int value = 123;
    EXPECT_EQ(Wide() ? m_file.ReadIntT(&value) : m_file.ReadInt(&value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, static_cast<int>(c.value));
    }
    EXPECT_EQ(StreamTestRest(m_file, Wide()), c.rest);
  }
}

TEST_P(FileNumberReaders, RealNumbers) {
  // A leading point counts only after a sign: "+.5" is 0.5, but ".5" gives 0 and stays unread.
  // "7." consumes its point. Exponents are not understood, so "1e5" gives 1 and leaves "e5", and a
  // second point ends the number.
  const FileNumberCase cases[] = {
      {"3.25", true, 3.25, ""},  {"7.", true, 7, ""},   {"+.5", true, 0.5, ""}, {" -2.5;", true, -2.5, ";"},
      {"1e5", true, 1, "e5"},    {".5", true, 0, ".5"}, {"", false, 0, ""},     {"12.5.3", true, 12.5, ".3"},
  };
  for (const FileNumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    OpenText(c.text);
    float f = 9.f;
    EXPECT_EQ(Wide() ? m_file.ReadFloatT(&f) : m_file.ReadFloat(&f), c.ok);
    if (c.ok) {
      EXPECT_FLOAT_EQ(f, static_cast<float>(c.value));
    }
    EXPECT_EQ(StreamTestRest(m_file, Wide()), c.rest);
    // The check of the rest has read the file to its end, so the text is opened again for the
    // double reader.
    OpenText(c.text);
    double d = 9.0;
    EXPECT_EQ(Wide() ? m_file.ReadDoubleT(&d) : m_file.ReadDouble(&d), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.value);
    }
  }
}

TEST_P(FileNumberReaders, HexadecimalNumbers) {
  // The prefix is required, with x in either case: 0x1F is 1 * 16 + 15 = 31. "12" has no prefix,
  // so the result is 0 and nothing is taken. In "05" the zero is already consumed when the 5 turns
  // out not to be an x, so only "5" is left.
  const FileNumberCase cases[] = {
      {"0x1F", true, 31, ""}, {"  0XfF,", true, 255, ","}, {"12", true, 0, "12"},
      {"05", true, 0, "5"},   {"0", true, 0, ""},          {"", false, 0, ""},
  };
  for (const FileNumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    OpenText(c.text);
    unsigned int value = 77;
    EXPECT_EQ(Wide() ? m_file.ReadHexT(&value) : m_file.ReadHex(&value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, static_cast<unsigned>(c.value));
    }
    EXPECT_EQ(StreamTestRest(m_file, Wide()), c.rest);
  }
}

TEST_P(FileNumberReaders, WordsAndCharacters) {
  OpenText("  hello world\r\n");
  char word[16];
  char16_t wword[16];
  // Hides the encoding from the checks by narrowing the wide word one unit at a time. The output
  // is cleared before the result is looked at, so a failed read cannot leave the previous word in
  // it.
  auto readWord = [&](std::string& out) {
    const bool ok = Wide() ? m_file.ReadWordT(wword, 16) : m_file.ReadWord(word, 16);
    out.clear();
    if (ok) {
      if (Wide())
        for (const char16_t* p = wword; *p; ++p) out.push_back(static_cast<char>(*p));
      else
        out = word;
    }
    return ok;
  };
  std::string w;
  ASSERT_TRUE(readWord(w));
  EXPECT_EQ(w, "hello");
  ASSERT_TRUE(readWord(w));
  EXPECT_EQ(w, "world");
  // Only the closing "\r\n" is left. Skipping it reaches the end, so there is no word and the read
  // fails.
  EXPECT_FALSE(readWord(w));

  OpenText("\r\n\tx y");
  char c = 0;
  char16_t wc = 0;
  // Carriage return, line feed and tab are skipped before the "x". The later calls return the
  // space and the "y", and the fourth finds the end.
  EXPECT_TRUE(Wide() ? m_file.ReadCharT(&wc) : m_file.ReadChar(&c));
  EXPECT_EQ(Wide() ? static_cast<char>(wc) : c, 'x');
  EXPECT_TRUE(Wide() ? m_file.ReadCharT(&wc) : m_file.ReadChar(&c));
  EXPECT_EQ(Wide() ? static_cast<char>(wc) : c, ' ') << "spaces are not skipped";
  EXPECT_TRUE(Wide() ? m_file.ReadCharT(&wc) : m_file.ReadChar(&c));
  EXPECT_FALSE(Wide() ? m_file.ReadCharT(&wc) : m_file.ReadChar(&c)) << "end of the file";
}

// Runs each TEST_P of the fixture twice and names the runs Narrow and Wide, so a failure tells
// which encoding broke.
INSTANTIATE_TEST_SUITE_P(NarrowAndWide, FileNumberReaders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

TEST_F(FileReaders, ReadTextStopsAtTheSetAndCountsAZeroAsAMember) {
  const char text[] = "abc,def\0ghi";
  CEnFile f;
  // sizeof is used because the text holds a zero that would stop strlen at 7. Less the final
  // terminator, the size is 11.
  ASSERT_TRUE(f.OpenFromBuffer(text, sizeof text - 1));
  char out[16];
  // The returned count leaves out the terminator, and the stopping character stays in the file.
  // The position goes 3 after "abc", 4 past the comma, 6 after "de", 7 after "f" and 8 past the
  // zero.
  EXPECT_EQ(f.ReadText(out, 16, ",", 0, false), 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(f.SkipChars(","), 1);
  EXPECT_EQ(f.ReadText(out, 3, ",", 0, false), 2) << "n - 1 characters";
  EXPECT_STREQ(out, "de");
  EXPECT_EQ(f.ReadText(out, 16, ",", 0, false), 1) << "stops before the zero";
  EXPECT_EQ(f.SkipChars(","), 1) << "the zero is skipped as a member";
  // The next character is "g", which is not in the set, so nothing is taken and "ghi" is left for
  // the last call.
  EXPECT_EQ(f.ReadText(out, 2, "xyz", 1, true), 0) << "mode 1 takes only members";
  // With a null buffer and no limit the call just counts its way to the end: "ghi" gives 3.
  EXPECT_EQ(f.ReadText(nullptr, 0, "", 0, false), 3) << "n below 1 has no limit";
  f.Close();
}

TEST_F(FileReaders, SeekOrigins) {
  const char text[] = "0123456789";
  CEnFile f;
  ASSERT_TRUE(f.OpenFromBuffer(text, 10));
  // Each step starts where the one before it stopped, so their order matters. Origin 0 counts from
  // the start, 1 from the current position, and 2 backwards from the end: {4, 2} is 10 - 4 = 6.
  // Results are clamped to 0..10, so {-5, 2}, which is 15, becomes 10. The unknown origin 9 leaves
  // the position at 7.
  const struct {
    int offset, origin, expected;
  } steps[] = {{0, 2, 10}, {4, 2, 6}, {3, 1, 9}, {-100, 0, 0}, {100, 0, 10}, {-3, 1, 7}, {5, 9, 7}, {-5, 2, 10}};
  for (const auto& s : steps) {
    // True is expected even for clamped offsets and the unknown origin, so the result does not
    // tell a caller that the position differs from the one asked for.
    EXPECT_TRUE(f.Seek(s.offset, s.origin));
    EXPECT_EQ(f.Tell(), s.expected) << s.offset << " from " << s.origin;
  }
  f.Seek(6, 0);
  char c;
  ASSERT_EQ(f.Read(&c, 1, 1), 1);
  EXPECT_EQ(c, '6');
  EXPECT_FALSE(f.IsEOF());
  f.Seek(0, 2);
  // The end is judged by position alone. No read has to fail first, unlike with the C library's
  // feof.
  EXPECT_TRUE(f.IsEOF());
  f.Close();
}

TEST_F(FileReaders, ReadCountsWholeElements) {
  const char text[] = "0123456789";
  CEnFile f;
  ASSERT_TRUE(f.OpenFromBuffer(text, 10));
  int words[3] = {};
  // The result counts elements, not bytes: 10 bytes hold two whole ints, so it is 2 rather than 8
  // or 10. A zero size or a negative count gives 0.
  EXPECT_EQ(f.Read(words, 4, 3), 2) << "two whole 4-byte elements";
  EXPECT_EQ(f.Read(words, 0, 3), 0);
  EXPECT_EQ(f.Read(words, 4, -1), 0);
  f.Close();
  EXPECT_EQ(f.Read(words, 1, 4), 0) << "a closed file reads nothing";
}

TEST_F(FileReaders, TheEleventhOpenFailsCleanly) {
  std::vector<std::string> names;
  // One file more than there are readers, so the last one has to go without.
  CEnFile files[CEnFile::kReaderPoolSize + 1];
  for (int i = 0; i <= CEnFile::kReaderPoolSize; ++i) {
    names.push_back("f" + std::to_string(i) + ".txt");
    Write(names.back(), "file " + std::to_string(i));
  }
  for (int i = 0; i < CEnFile::kReaderPoolSize; ++i) ASSERT_TRUE(files[i].Open(names[i].c_str(), "rb"));
  EXPECT_EQ(CEnFile::CountFreeReaders(), 0);
  CEnFile& eleventh = files[CEnFile::kReaderPoolSize];
  EXPECT_FALSE(eleventh.Open(names.back().c_str(), "rb"));
  EXPECT_FALSE(eleventh.IsOpen());
  EXPECT_FALSE(eleventh.Close()) << "nothing was left open";
  char buffer[8];
  EXPECT_EQ(eleventh.Read(buffer, 1, 8), 0);
  const char block[] = "xyz";
  // A file over a memory block needs a reader from the same pool, so it fails too.
  EXPECT_FALSE(eleventh.OpenFromBuffer(block, 3));
  // Through the game's file system as well.
  EXPECT_EQ(CMixerFileSystem::GetInstance()->Open(names.back().c_str(), KIV::kFileRead), nullptr);
  // A reader given back serves the next open.
  files[3].Close();
  ASSERT_TRUE(eleventh.Open(names.back().c_str(), "rb"));
  // The expected text is that of the last file made, so the literal 10 must follow kReaderPoolSize
  // if that changes.
  EXPECT_EQ(ReadAll(eleventh), "file 10");
  // files[3] is closed a second time here, which only returns false.
  for (CEnFile& f : files) f.Close();
}

TEST_F(FileReaders, AFileDestroyedWhileOpenGivesItsReaderBack) {
  Write("open.txt", "still open");
  // One round more than the pool has readers. If the destructor kept a single reader per round,
  // the pool would be empty and the last open would fail.
  for (int round = 0; round <= CEnFile::kReaderPoolSize; ++round) {
    CEnFile file;
    ASSERT_TRUE(file.Open("open.txt", "rb")) << "round " << round;
  }
  EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
  CEnFile* released = CEnFile::New();
  ASSERT_NE(released, nullptr);
  ASSERT_TRUE(released->Open("open.txt", "rb"));
  // Released while still open, without a Close. The count below shows that this path returns the
  // reader as well.
  released->Release();
  EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
}

TEST_F(FileReaders, ReadHookRunsEvery16KilobytesWhenEnabled) {
  // Static so that the lambda can reach it without a capture. It is set to 0 separately because a
  // static keeps its value when the test is run again in one process.
  static int runs;
  runs = 0;
  SetThreadReadCallback([] { ++runs; });
  Write("big.bin", std::string(40 * 1024, 'z'));
  CEnFile f;
  ASSERT_TRUE(f.Open("big.bin", "rb"));
  char buffer[1024];
  for (int i = 0; i < 40; ++i) f.Read(buffer, 1, sizeof buffer);
  EXPECT_EQ(runs, 0) << "disabled";
  SetThreadReadCallbackEnabled(true);
  f.Seek(0, 0);
  for (int i = 0; i < 40; ++i) f.Read(buffer, 1, sizeof buffer);
  // The hook runs once the count goes above 16 KB, not at 16 KB exactly. With 1 KB reads that is
  // the 17th, after which the count restarts; the 34th read is next, and 40 - 34 leaves 6 KB.
  // Bytes read while the hook was disabled are not carried over, or it would have run sooner.
  EXPECT_EQ(runs, 2) << "after 17 KB and after 34 KB";
  EXPECT_EQ(GetThreadBytesRead(), 6u * 1024);
  // Disabling also clears the count, and it keeps the hook from running in later tests.
  SetThreadReadCallbackEnabled(false);
  EXPECT_EQ(GetThreadBytesRead(), 0u);
  f.Close();
}

TEST_F(FileReaders, WritableOpensCreateOrUpdatePlainFiles) {
  CEnFile f;
  ASSERT_TRUE(f.Open("save.bin", "wb", kFileDeviceFolders));
  EXPECT_FALSE(f.IsReadOnly());
  EXPECT_EQ(f.Write("hello", 1, 5), 5);
  f.Close();
  EXPECT_EQ(ReadHost("save.bin"), "hello");
  // The name differs in case from the file on disk and must still find it. Updating overwrites in
  // place: "J" replaces the h, then "ab" replaces "el", which gives "Jablo".
  ASSERT_TRUE(f.Open("SAVE.BIN", "r+b", kFileDeviceFolders)) << "an existing file opens for update";
  EXPECT_EQ(f.Write("J", 1, 1), 1);
  // One element of two bytes, so the result is 1 although two bytes are written.
  EXPECT_EQ(f.Write("ab", 2, 1), 1);
  f.Close();
  EXPECT_EQ(ReadHost("save.bin"), "Jablo");
  ASSERT_TRUE(f.Open("save.bin", "w+b", kFileDeviceFolders));
  EXPECT_EQ(f.GetSize(), 0) << "an existing file is emptied";
  EXPECT_EQ(f.Write("XYZ", 1, 3), 3);
  EXPECT_TRUE(f.Seek(1, 0));
  char back[4] = {};
  EXPECT_EQ(f.Read(back, 1, 3), 2) << "and can be read back";
  EXPECT_STREQ(back, "YZ");
  f.Close();
  EXPECT_EQ(ReadHost("save.bin"), "XYZ");
}

// Each mode over an existing file: what it leaves after one write, wherever the write was asked.
TEST_F(FileReaders, EmptyingAndAppendingModesDoWhatTheySay) {
  struct Case {
    const char* mode;
    std::string after;
  };
  for (const Case& c : {Case{"w", "XY"}, Case{"wb", "XY"}, Case{"w+", "XY"}, Case{"w+b", "XY"}, Case{"r+b", "XYllo"},
                        Case{"a", "helloXY"}, Case{"ab", "helloXY"}, Case{"a+b", "helloXY"}}) {
    SCOPED_TRACE(c.mode);
    // Written again for each mode, so no case sees what the one before it left.
    Write("mode.bin", "hello");
    CEnFile f;
    ASSERT_TRUE(f.Open("mode.bin", c.mode, kFileDeviceFolders));
    EXPECT_FALSE(f.IsReadOnly());
    // Separates updating from appending: r+b writes at the start and gives "XYllo", while the a
    // modes ignore the seek and still write after "hello".
    f.Seek(0, 0);
    EXPECT_EQ(f.Write("XY", 1, 2), 2);
    f.Close();
    EXPECT_EQ(ReadHost("mode.bin"), c.after);
  }
  CEnFile f;
  ASSERT_TRUE(f.Open("made.bin", "ab", kFileDeviceFolders)) << "a missing file is made";
  EXPECT_EQ(f.Write("1", 1, 1), 1);
  f.Close();
  ASSERT_TRUE(f.Open("made.bin", "ab", kFileDeviceFolders));
  EXPECT_EQ(f.Write("2", 1, 1), 1);
  f.Close();
  EXPECT_EQ(ReadHost("made.bin"), "12");
}

TEST_F(FileReaders, AShortReadInsideThePlainFilesSizeIsReported) {
  Write("shrinks.bin", std::string(1000, 'q'));
  CFileWrapper* w = CFileWrapper::Open("shrinks.bin", KIV::kFileRead, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetSize(), 1000);
  // Cuts the file behind the open wrapper, which keeps the size of 1000 it had when opened. A read
  // that the size allows now ends early, after 100 bytes, and this mismatch is what gets reported,
  // by file name.
  std::filesystem::resize_file("shrinks.bin", 100);
  char buffer[1000];
  EXPECT_EQ(w->Read(buffer, 1000), 100);
  ASSERT_EQ(filetest::ReportedErrors().size(), 1u);
  EXPECT_EQ(filetest::ReportedErrors()[0], "shrinks.bin");
  EXPECT_EQ(w->Read(buffer, 1000), 0) << "still inside the cached size, but the file has ended";
  w->Release();
}

TEST(FileStreams, BufferAndPlaceholderStreams) {
  const char data[] = "abcdef";
  CZL_BufferWrapper b(data, 6);
  EXPECT_TRUE(b.IsOpen());
  EXPECT_TRUE(b.IsReadOnly());
  // The handle is the caller's own pointer, so the stream reads that memory directly and the block
  // has to outlive it.
  EXPECT_EQ(b.GetHandle(), data);
  EXPECT_TRUE(b.Seek(4));
  char out[8] = {};
  EXPECT_EQ(b.Read(out, 8), 2);
  EXPECT_STREQ(out, "ef");
  EXPECT_EQ(b.Read(out, 8), 0);
  EXPECT_TRUE(b.Seek(99));
  EXPECT_EQ(b.Tell(), 6);
  EXPECT_TRUE(b.Seek(-1));
  EXPECT_EQ(b.Tell(), 0);
  // A read-only stream signals refusal in two ways: Write returns 0 and PutString returns -1.
  EXPECT_EQ(b.Write("x", 1), 0);
  EXPECT_EQ(b.PutString("x"), -1);

  CZL_FakeWrapper* fake = CZL_FakeWrapper::Instance();
  EXPECT_FALSE(fake->IsOpen());
  EXPECT_FALSE(fake->Seek(0));
  EXPECT_EQ(fake->Read(out, 4), 0);
  EXPECT_STREQ(fake->GetKind(), "FAKE");
  fake->Release();  // the shared placeholder stays
  EXPECT_EQ(CZL_FakeWrapper::Instance(), fake);
  CEnFile closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_STREQ(closed.GetName(), "");
}

// --- the read-ahead cache

namespace {

// A memory stream that records every read and seek that reaches it.
class CacheCountingStream : public CZL_BufferWrapper {
 public:
  // Keeps a pointer into the string, so the string must outlive the stream and must not be changed
  // meanwhile.
  CacheCountingStream(const std::string& data) : CZL_BufferWrapper(data.data(), static_cast<int>(data.size())) {}
  int Read(void* buffer, int n) override {
    // Noted before the read is passed on, because reading moves the position. n is the number of
    // bytes asked for, which can be more than the stream has left.
    reads.push_back({Tell(), n});
    return CZL_BufferWrapper::Read(buffer, n);
  }
  bool Seek(int position) override {
    seeks.push_back(position);
    return CZL_BufferWrapper::Seek(position);
  }
  struct Access {
    int at, n;
  };
  std::vector<Access> reads;
  std::vector<int> seeks;
};

// A cache of any shape over a stream (the pool readers use the default one).
class CacheOfAnyShape : public CAbsMixerCache {
 public:
  CacheOfAnyShape(int capacity, int block, int keepBehind) : CAbsMixerCache(capacity, block, keepBehind) {}

 protected:
  // Neither kind of read is given a position; both go on from where the stream stands and move it.
  // The cache therefore has to place the stream through StreamSeek whenever its next read is
  // somewhere else.
  int DirectRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int BufferRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int StreamSize() override { return m_stream->GetSize(); }
  int StreamTell() override { return m_stream->Tell(); }
  bool StreamSeek(int position) override { return m_stream->Seek(position); }
};

std::string CacheTestPattern(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term keeps the bytes from repeating every 256. Without it, data taken from the
  // wrong 65536-byte block would look right; with it, bytes that far apart differ by 5 or 6.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return s;
}

}  // namespace

TEST(ReadAheadCache, SmallReadsTouchTheStreamOncePerBlock) {
  const std::string data = CacheTestPattern(200000);
  CacheCountingStream stream(data);
  CFileCache cache;
  cache.Attach(&stream);
  char buffer[10];
  ASSERT_EQ(cache.StreamRead(buffer, 10), 10);
  ASSERT_EQ(cache.StreamRead(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(10, 10));
  // The first 10-byte read fetches a whole block of 65536 bytes, and the second is served from it,
  // so the stream sees one read.
  ASSERT_EQ(stream.reads.size(), 1u);
  EXPECT_EQ(stream.reads[0].at, 0);
  EXPECT_EQ(stream.reads[0].n, 65536);
  // Detaches the cache while the stream still exists.
  cache.Attach(nullptr);
}

TEST(ReadAheadCache, LargeReadsGoStraightToTheCaller) {
  const std::string data = CacheTestPattern(400000);
  CacheCountingStream stream(data);
  CFileCache cache;
  cache.Attach(&stream);
  std::vector<char> out(300 * 1024);
  ASSERT_EQ(cache.StreamRead(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
  EXPECT_EQ(std::string(out.data(), out.size()), data.substr(0, out.size()));
  // 300 KB is four whole blocks of 64 KB plus 44 KB. The blocks go out as one read, and the
  // remainder fetches a full block from 256 KB on. The count is asserted first so that the
  // indexing below stays in range.
  ASSERT_EQ(stream.reads.size(), 2u);
  EXPECT_EQ(stream.reads[0].n, 256 * 1024) << "four blocks into the caller's memory";
  EXPECT_EQ(stream.reads[1].at, 256 * 1024);
  EXPECT_EQ(stream.reads[1].n, 65536) << "the last 44 KB through the buffer";
  cache.Attach(nullptr);
}

TEST(ReadAheadCache, ShortSeeksAreServedFromTheBufferAndLongOnesReset) {
  const std::string data = CacheTestPattern(2 * 1024 * 1024);
  CacheCountingStream stream(data);
  CFileCache cache;
  cache.Attach(&stream);
  std::vector<char> out(70000);
  ASSERT_EQ(cache.StreamRead(out.data(), 70000), 70000);
  const size_t readsBefore = stream.reads.size();
  // The read of 70000 bytes left the block starting at 65536 in the buffer. Bytes 69900 to 69999
  // lie inside it, so going back 100 bytes needs no new read.
  cache.Seek(69900);
  char c[100];
  ASSERT_EQ(cache.StreamRead(c, 100), 100);
  EXPECT_EQ(std::string(c, 100), data.substr(69900, 100));
  EXPECT_EQ(stream.reads.size(), readsBefore) << "served from the buffer";

  const int target = 70000 + 1024 * 1024;
  cache.Seek(target);
  EXPECT_EQ(cache.Tell(), target);
  ASSERT_EQ(cache.StreamRead(c, 100), 100);
  EXPECT_EQ(std::string(c, 100), data.substr(target, 100));
  ASSERT_GT(stream.reads.size(), readsBefore);
  // The target is 1118576, and 1118576 / 65536 is 17 in whole numbers, so the read must start at
  // 17 * 65536 = 1114112. Reads stay aligned to blocks even after a jump into the middle of one.
  EXPECT_EQ(stream.reads[readsBefore].at, target / 65536 * 65536) << "the block holding the target";
  cache.Attach(nullptr);
}

TEST(ReadAheadCache, ReadingPastTheEndGivesTheBytesLeftThenNothing) {
  const std::string data = CacheTestPattern(1000);
  CacheCountingStream stream(data);
  CFileCache cache;
  cache.Attach(&stream);
  cache.Seek(990);
  char out[64];
  // The data is smaller than one block, so even the first fill comes up short. From 990 only 10 of
  // the 64 bytes exist.
  EXPECT_EQ(cache.StreamRead(out, 64), 10);
  EXPECT_EQ(std::string(out, 10), data.substr(990));
  EXPECT_EQ(cache.StreamRead(out, 64), 0);
  cache.Seek(5000);
  EXPECT_EQ(cache.Tell(), 1000) << "seeks are clamped to the size";
  cache.Attach(nullptr);
}

// Random seeks and reads of every size against caches of several shapes must give the stream's bytes.
TEST(ReadAheadCache, RandomAccessMatchesTheStream) {
  const std::string data = CacheTestPattern(300000);
  // Besides all zeros, the shapes include a keep-behind that is not a multiple of the block (250
  // with 100) and one as large as the whole capacity (4096).
  const struct {
    int capacity, block, keepBehind;
  } shapes[] = {{0, 0, 0}, {300, 100, 0}, {1000, 100, 250}, {4096, 4096, 4096}, {131072, 65536, 0}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.capacity << "/" << shape.block << "/" << shape.keepBehind);
    CacheCountingStream stream(data);
    CacheOfAnyShape cache(shape.capacity, shape.block, shape.keepBehind);
    cache.Attach(&stream);
    // The seed is fixed and set again for each shape, so all shapes get the same steps and a
    // failing step can be repeated.
    unsigned x = 12345;
    auto next = [&x] {
      x = x * 1103515245u + 12345u;
      // Drops the lowest bits, which repeat after very few steps in a generator of this kind.
      return x >> 8;
    };
    int position = 0;
    std::vector<char> out(200000);
    for (int step = 0; step < 3000; ++step) {
      // Kinds 0 to 2 jump anywhere, 3 to 5 move by -200 to 199, and the rest read on from the
      // current position. Kind 9 also asks for up to 199999 bytes, which still fits the output
      // buffer.
      const unsigned kind = next() % 10;
      if (kind < 3) {
        // Can land up to 9 bytes past the end, so the clamping below, and with it reading at the
        // very end, gets used.
        position = static_cast<int>(next() % (data.size() + 10));
      } else if (kind < 6) {
        position += static_cast<int>(next() % 400) - 200;
      }
      if (position < 0) position = 0;
      if (position > static_cast<int>(data.size())) position = static_cast<int>(data.size());
      cache.Seek(position);
      ASSERT_EQ(cache.Tell(), position);
      const int n = kind == 9 ? static_cast<int>(next() % 200000) : static_cast<int>(next() % 300);
      const int got = cache.StreamRead(out.data(), n);
      // Only the bytes up to the end can come back: at 299900, a request for 250 gives 100.
      const int expected = std::min<int>(n, static_cast<int>(data.size()) - position);
      ASSERT_EQ(got, expected) << "step " << step << " at " << position << " n " << n;
      ASSERT_EQ(std::memcmp(out.data(), data.data() + position, static_cast<size_t>(got)), 0) << "step " << step;
      // position is the test's own model of where the cache stands. It moves by what was really
      // read, so a short read near the end keeps the two in step.
      position += got;
      ASSERT_EQ(cache.Tell(), position);
    }
    cache.Attach(nullptr);
  }
}
