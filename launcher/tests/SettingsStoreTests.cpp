/*
 * Checks the 536-byte settings record, the file that holds it and the key file that protects the
 * password in it. Records are encoded and compared at fixed offsets, then decoded over defaults,
 * so a field that was not read shows its default. The file tests write a good pair of data and key
 * files, damage or replace one of them and read again: the protected password opens only with the
 * key file it was made with, while the other fields do not depend on the key. Calls that meet a
 * FIFO run on a second thread with a time limit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "launcher/GameSettings.h"
#include "launcher/PasswordProtection.h"
#include "launcher/ProfileIni.h"
#include "launcher/SettingsFile.h"
#include "LauncherTestSupport.h"

namespace {

using VestibuleTest::ReadFileBytes;
using VestibuleTest::TempFolder;
using VestibuleTest::WriteFileBytes;

// Goes byte by byte, so neither the machine's byte order nor alignment matters. The casts come
// before the shifts because a uint8_t would otherwise become a signed int, and 0x80 or more
// shifted by 24 would reach its sign bit.
uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The cast keeps the low eight bits: 0xFFFFFFF0 is stored as F0 FF FF FF.
void PutLittleEndian32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record whose every field differs from its default and from its neighbours.
GameSettingsStruct PatternSettings() {
  GameSettingsStruct s;
  // Gives known values to whatever is not assigned below, such as the second name.
  Vestibule::SetGameSettingsDefaults(s);
  int32_t* ints[] = {&s.m_iFog,          &s.m_iDepthOfField, &s.m_iWetEffects, &s.m_iFixedOn,
                     &s.m_iDynamicShadows, &s.m_iParticles,    &s.m_iMotionBlur, &s.m_iReserved,
                     &s.m_iHiResTextures,  &s.m_iHeightmapPresetIndex, &s.m_iHeightmapPreset};
  // The low byte carries the position, 0x00 to 0x0A, so two swapped fields show up in the encoded
  // bytes.
  for (int i = 0; i < 11; ++i) *ints[i] = 0x01020300 + i;
  Vestibule::StoreAccountText(s.m_szAccountId, "rider");
  Vestibule::StoreAccountText(s.m_szAccountEmail, "rider@example.org");
  Vestibule::StoreAccountText(s.m_szAccountPassword, "s3cret!");
  std::memset(s.m_AudioSub.m_wszNameA, 0, sizeof s.m_AudioSub.m_wszNameA);
  // Nine characters and the terminator make ten units.
  std::memcpy(s.m_AudioSub.m_wszNameA, u"Headset \u00E9", 10 * sizeof(char16_t));
  s.m_AudioSub.m_aValues[0] = -1;
  // Eight different bytes, so swapped halves or a wrong byte order would be seen.
  s.m_AudioSub.m_aValues[3] = 0x0102030405060708LL;
  s.m_AudioSub.m_iParamA = 45;
  s.m_AudioSub.m_iParamB = -7;
  return s;
}

TEST(GameSettingsTest, DefaultsAtTheirOffsets) {
  GameSettingsStruct s;
  // A field that SetGameSettingsDefaults left out would still hold 0x5A and fail the checks below.
  std::memset(&s, 0x5A, sizeof s);
  Vestibule::SetGameSettingsDefaults(s);
  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(s, bytes);
  for (size_t offset = 0; offset < 44; offset += 4) EXPECT_EQ(LittleEndian32(bytes + offset), 1u) << offset;
  // Three account texts of 65 bytes fill 44 to 238, and byte 239 separates them from the names.
  // Empty defaults are plain zeros here, with marker 0.
  for (size_t offset = 44; offset < 240; ++offset) EXPECT_EQ(bytes[offset], 0) << offset;
  // "None" and its terminator in 16-bit units, low byte first. Each name has 64 units, or 128
  // bytes, hence 240 and 368.
  const uint8_t none[] = {'N', 0, 'o', 0, 'n', 0, 'e', 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 240, none, sizeof none), 0);
  EXPECT_EQ(std::memcmp(bytes + 368, none, sizeof none), 0);
  for (size_t offset = 496; offset < 528; ++offset) EXPECT_EQ(bytes[offset], 0) << offset;
  EXPECT_EQ(LittleEndian32(bytes + 528), 90u);
  EXPECT_EQ(LittleEndian32(bytes + 532), 90u);
}

TEST(GameSettingsTest, FieldsAtTheirOffsetsAndBack) {
  const GameSettingsStruct s = PatternSettings();
  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(s, bytes);
  EXPECT_EQ(LittleEndian32(bytes + 0), 0x01020300u);    // fog
  EXPECT_EQ(LittleEndian32(bytes + 12), 0x01020303u);   // fixed-on switch
  EXPECT_EQ(LittleEndian32(bytes + 40), 0x0102030Au);   // heightmap preset
  // Account texts are stored with their bits inverted. The marker follows the 64 characters: 44 +
  // 64 = 108.
  EXPECT_EQ(bytes[44], static_cast<uint8_t>(~'r'));
  EXPECT_EQ(bytes[108], 1);                             // account id marker
  EXPECT_EQ(bytes[109], static_cast<uint8_t>(~'r'));
  EXPECT_EQ(bytes[174], static_cast<uint8_t>(~'s'));
  EXPECT_EQ(bytes[239], 0);
  EXPECT_EQ(bytes[240], 'H');
  // The ninth character, index 8, has its low byte at 240 + 16.
  EXPECT_EQ(bytes[240 + 2 * 8], 0xE9);
  EXPECT_EQ(LittleEndian32(bytes + 496), 0xFFFFFFFFu);
  // The values are eight bytes each, so the one at index 3 starts at 496 + 24 = 520, low half
  // first.
  EXPECT_EQ(LittleEndian32(bytes + 520), 0x05060708u);
  EXPECT_EQ(LittleEndian32(bytes + 524), 0x01020304u);
  EXPECT_EQ(LittleEndian32(bytes + 528), 45u);
  EXPECT_EQ(LittleEndian32(bytes + 532), static_cast<uint32_t>(-7));

  GameSettingsStruct back;
  Vestibule::SetGameSettingsDefaults(back);
  EXPECT_EQ(Vestibule::DecodeGameSettings(bytes, sizeof bytes, back), Vestibule::kGameSettingsSize);
  uint8_t again[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(back, again);
  // Comparing encoded bytes instead of the structs keeps padding out of the comparison.
  EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
}

TEST(GameSettingsTest, ShortInputTakesWholeFieldsOnly) {
  const GameSettingsStruct pattern = PatternSettings();
  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(pattern, bytes);
  struct Case {
    size_t size;
    size_t taken;
    bool accountId;
    bool audioParams;
  };
  // A field counts only when all its bytes are there. 3 bytes do not fill the first integer. 100
  // bytes end inside the first account text, which needs 44 to 108, so 44 are taken. 535 bytes
  // lack one byte of the last integer, so reading stops at 532.
  const Case cases[] = {{0, 0, false, false},     {3, 0, false, false},    {44, 44, false, false},
                        {100, 44, false, false},  {109, 109, true, false}, {535, 532, true, false},
                        {536, 536, true, true}};
  for (const Case& c : cases) {
    GameSettingsStruct s;
    Vestibule::SetGameSettingsDefaults(s);
    EXPECT_EQ(Vestibule::DecodeGameSettings(bytes, c.size, s), c.taken) << c.size;
    EXPECT_EQ(s.m_iHeightmapPreset, c.size >= 44 ? pattern.m_iHeightmapPreset : 1) << c.size;
    EXPECT_EQ(Vestibule::ReadAccountText(s.m_szAccountId), c.accountId ? "rider" : "") << c.size;
    EXPECT_EQ(s.m_AudioSub.m_iParamB, c.audioParams ? -7 : 90) << c.size;
  }
}

TEST(GameSettingsTest, DecodedTextsAreAlwaysTerminated) {
  uint8_t bytes[Vestibule::kGameSettingsSize] = {};
  // 0x9E is the inverted form of 'a'. The 64 bytes leave no room for a terminator, and the marker
  // at 108 is set separately below.
  std::memset(bytes + 44, 0x9E, 64);  // complemented text without terminator
  bytes[108] = 1;
  std::memset(bytes + 109, 'a', 64);  // readable text (marker 0) without terminator
  std::memset(bytes + 240, 'x', 256);  // names without terminators
  GameSettingsStruct s;
  Vestibule::SetGameSettingsDefaults(s);
  Vestibule::DecodeGameSettings(bytes, sizeof bytes, s);
  // Of 64 characters 63 remain, because the last place is given to the terminator. This holds for
  // both forms.
  EXPECT_EQ(Vestibule::ReadAccountText(s.m_szAccountId), std::string(63, 'a'));
  EXPECT_EQ(Vestibule::ReadAccountText(s.m_szAccountEmail), std::string(63, 'a'));
  EXPECT_EQ(s.m_AudioSub.m_wszNameA[63], 0);
  EXPECT_EQ(s.m_AudioSub.m_wszNameB[63], 0);
}

TEST(GameSettingsTest, AccountTextForms) {
  char field[Vestibule::kAccountTextSize];
  Vestibule::StoreAccountText(field, "abc");
  EXPECT_EQ(static_cast<uint8_t>(field[0]), static_cast<uint8_t>(~'a'));
  // The terminator and the unused places are inverted as well, so zeros become 0xFF up to index
  // 63; the marker at 64 is not.
  EXPECT_EQ(static_cast<uint8_t>(field[3]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(field[63]), 0xFF);
  EXPECT_EQ(field[64], 1);
  EXPECT_EQ(Vestibule::ReadAccountText(field), "abc");
  // Toggling inverts the text and flips the marker, so a second call restores the stored form.
  // ReadAccountText looks at the marker and gives the same text either way.
  Vestibule::ToggleAccountText(field);
  EXPECT_STREQ(field, "abc");
  EXPECT_EQ(field[64], 0);
  EXPECT_EQ(Vestibule::ReadAccountText(field), "abc");
  Vestibule::ToggleAccountText(field);
  EXPECT_EQ(field[64], 1);

  Vestibule::StoreAccountText(field, std::string(100, 'z'));
  EXPECT_EQ(Vestibule::ReadAccountText(field), std::string(63, 'z'));
  Vestibule::StoreAccountText(field, "");
  // An empty text starts with 0xFF in the inverted form and with 0 in the readable one, so
  // emptiness has to be judged together with the marker.
  EXPECT_EQ(static_cast<uint8_t>(field[0]), 0xFF);
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(field));
  std::memset(field, 0, sizeof field);
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(field));
}

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Dat() const { return folder.Path() + "/Settings.dat"; }
  std::string Key() const { return folder.Path() + "/Settings.key"; }
  // Reads over defaults and drops the result on purpose: the callers judge by the fields that
  // arrived.
  GameSettingsStruct Read() const {
    GameSettingsStruct s;
    Vestibule::SetGameSettingsDefaults(s);
    Vestibule::ReadSettingsFile(Dat(), Key(), s);
    return s;
  }
  TempFolder folder;
};

TEST_F(SettingsFileTest, PasswordIsStoredProtectedAndComesBack) {
  const GameSettingsStruct s = PatternSettings();
  ASSERT_TRUE(Vestibule::WriteSettingsFile(Dat(), Key(), s));
  const std::string bytes = ReadFileBytes(Dat());
  ASSERT_GT(bytes.size(), Vestibule::kGameSettingsSize + 4);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // The password's own place, 174 to 238, is blank in the file. A four-byte length at 536 and the
  // protected blob from 540 on follow the record instead.
  for (size_t i = 174; i < 239; ++i) EXPECT_EQ(data[i], 0) << i;
  EXPECT_EQ(LittleEndian32(data + 536), bytes.size() - 540);
  // Neither the text nor its complemented form appears anywhere in the file.
  char stored[Vestibule::kAccountTextSize];
  Vestibule::StoreAccountText(stored, "s3cret!");
  EXPECT_EQ(bytes.find("s3cret!"), std::string::npos);
  EXPECT_EQ(bytes.find(std::string(stored, 7)), std::string::npos);
  // The rest of the record is the record itself.
  uint8_t expected[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(s, expected);
  // The two comparisons leave out just the password's 65 bytes.
  EXPECT_EQ(std::memcmp(data, expected, 174), 0);
  EXPECT_EQ(std::memcmp(data + 239, expected + 239, Vestibule::kGameSettingsSize - 239), 0);

  struct stat st {};
  ASSERT_EQ(::stat(Key().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const GameSettingsStruct back = Read();
  // All 65 bytes are compared, so the password also returns in its stored form with its marker.
  EXPECT_EQ(std::memcmp(back.m_szAccountPassword, s.m_szAccountPassword, Vestibule::kAccountTextSize), 0);
  EXPECT_EQ(Vestibule::ReadAccountText(back.m_szAccountEmail), "rider@example.org");

  // Whatever follows the protected password is not looked at.
  WriteFileBytes(Dat(), bytes + std::string(100000, '\x7F'));
  // The length at 536 tells where the blob ends, so the added bytes do not spoil it.
  EXPECT_EQ(Vestibule::ReadAccountText(Read().m_szAccountPassword), "s3cret!");
}

TEST_F(SettingsFileTest, EmptyPasswordWritesTheBareRecord) {
  GameSettingsStruct s = PatternSettings();
  Vestibule::StoreAccountText(s.m_szAccountPassword, "");
  ASSERT_TRUE(Vestibule::WriteSettingsFile(Dat(), Key(), s));
  // With nothing to protect there is no length, no blob and, as the next check shows, no key file.
  EXPECT_EQ(ReadFileBytes(Dat()).size(), Vestibule::kGameSettingsSize);
  EXPECT_FALSE(VestibuleTest::FileExists(Key()));
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(Read().m_szAccountPassword));
}

TEST_F(SettingsFileTest, EarlierFormIsStillRead) {
  const GameSettingsStruct s = PatternSettings();
  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(s, bytes);
  // A bare record with the password in its own place and no key file beside it: the reader takes
  // the password from there.
  WriteFileBytes(Dat(), std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  EXPECT_EQ(Vestibule::ReadAccountText(Read().m_szAccountPassword), "s3cret!");
}

TEST_F(SettingsFileTest, PasswordThatCannotBeRecoveredIsEmpty) {
  const GameSettingsStruct s = PatternSettings();
  ASSERT_TRUE(Vestibule::WriteSettingsFile(Dat(), Key(), s));
  const std::string good = ReadFileBytes(Dat());
  const std::string goodKey = ReadFileBytes(Key());

  struct Case {
    const char* name;
    std::string file;
  };
  std::string flipped = good;
  // One changed bit must make the whole blob fail, not yield a slightly different password.
  flipped[good.size() - 20] ^= 0x01;
  std::string hugeCount = good;
  // Adding the 540 bytes in front to this length in 32 bits would wrap to 524, less than the
  // file's size, so a bounds check must not be done that way.
  PutLittleEndian32(reinterpret_cast<uint8_t*>(&hugeCount[536]), 0xFFFFFFF0u);
  const Case cases[] = {
      {"changed blob", flipped},
      {"count beyond the file", hugeCount},
      {"count cut short", good.substr(0, 538)},
      {"blob cut short", good.substr(0, good.size() - 1)},
  };
  for (const Case& c : cases) {
    // Only the data file changes from case to case; the key file stays good, so the damage alone
    // causes the loss. Id and preset must still load.
    WriteFileBytes(Dat(), c.file);
    const GameSettingsStruct back = Read();
    EXPECT_TRUE(Vestibule::IsAccountTextEmpty(back.m_szAccountPassword)) << c.name;
    EXPECT_EQ(Vestibule::ReadAccountText(back.m_szAccountId), "rider") << c.name;
    EXPECT_EQ(back.m_iHeightmapPreset, s.m_iHeightmapPreset) << c.name;
  }

  WriteFileBytes(Dat(), good);
  // A key file others may read is not trusted; a lost key loses the password only.
  ::chmod(Key().c_str(), 0644);
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(Read().m_szAccountPassword));
  ::unlink(Key().c_str());
  EXPECT_TRUE(Vestibule::IsAccountTextEmpty(Read().m_szAccountPassword));
  // A file written anew may get a wider mode, which would be refused as above, hence the chmod
  // before reading. The old key bytes then open the old blob again.
  WriteFileBytes(Key(), goodKey);
  ::chmod(Key().c_str(), 0600);
  EXPECT_EQ(Vestibule::ReadAccountText(Read().m_szAccountPassword), "s3cret!");
}

TEST_F(SettingsFileTest, MissingShortOrUnreadableFileKeepsDefaults) {
  GameSettingsStruct defaults;
  Vestibule::SetGameSettingsDefaults(defaults);
  GameSettingsStruct s = defaults;
  EXPECT_FALSE(Vestibule::ReadSettingsFile(Dat(), Key(), s));
  EXPECT_EQ(std::memcmp(&s, &defaults, sizeof s), 0);

  uint8_t bytes[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(PatternSettings(), bytes);
  WriteFileBytes(Dat(), std::string(reinterpret_cast<char*>(bytes), 44));
  s = defaults;
  // 44 bytes are exactly the eleven integers. They are taken over although the call reports
  // failure, and everything behind them keeps its default.
  EXPECT_FALSE(Vestibule::ReadSettingsFile(Dat(), Key(), s));
  EXPECT_EQ(s.m_iFog, 0x01020300);
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&s) + 44, reinterpret_cast<char*>(&defaults) + 44,
                        sizeof s - 44),
            0);

  ::unlink(Dat().c_str());
  ::mkdir(Dat().c_str(), 0755);
  s = defaults;
  EXPECT_FALSE(Vestibule::ReadSettingsFile(Dat(), Key(), s));
  EXPECT_EQ(std::memcmp(&s, &defaults, sizeof s), 0);
  EXPECT_FALSE(Vestibule::WriteSettingsFile(Dat(), Key(), defaults));  // a folder is in the way
}

// Runs body on its own thread. A body stuck opening one of the FIFOs is released by opening their
// other ends, so the fault fails the test instead of hanging it.
bool FinishesWithoutAWriter(const std::vector<std::string>& fifos, const std::function<void()>& body) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // The thread refers to locals of this function, so it has to be joined before the function
  // returns.
  std::thread reader([&] {
    body();
    done.set_value();
  });
  // The result is fixed before anyone opens the other ends, so a body that had to be released
  // still counts as stuck.
  const bool ok = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Repeats because a body may get stuck on one FIFO after another. When it has finished already,
  // the loop does not run at all.
  while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      // With O_NONBLOCK this open fails at once if nobody has the FIFO open for reading, so the
      // helper cannot get stuck itself. If a reader is waiting, it succeeds and lets that reader
      // go on.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  reader.join();
  return ok;
}

TEST_F(SettingsFileTest, FifoInPlaceOfAFileIsRefusedWithoutWaiting) {
  const GameSettingsStruct pattern = PatternSettings();
  GameSettingsStruct defaults;
  Vestibule::SetGameSettingsDefaults(defaults);
  const std::string ini = folder.Path() + "/Config.ini";
  const std::vector<std::string> fifos = {Dat(), ini, Key()};
  for (const std::string& path : fifos) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;

  const uint8_t secret[] = "secret";
  std::vector<uint8_t> blob(64, 0);
  std::memcpy(blob.data(), "VPW1", 4);
  std::vector<uint8_t> out;
  // The flags start with the opposite of the expected result, so the call has to set them for the
  // checks to pass.
  bool opened = true;
  bool written = false;
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { opened = Vestibule::UnprotectUserData(Key(), blob.data(), blob.size(), out); }));
  EXPECT_FALSE(opened);
  // Protecting replaces the unusable key with a private key file of its own.
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { opened = Vestibule::ProtectUserData(Key(), secret, sizeof secret, blob); }));
  EXPECT_TRUE(opened);
  struct stat st {};
  ASSERT_EQ(::stat(Key().c_str(), &st), 0);
  // From here on the key is a regular file; the data file and the ini file are still FIFOs.
  EXPECT_TRUE(S_ISREG(st.st_mode));

  GameSettingsStruct s = defaults;
  bool read = true;
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { read = Vestibule::ReadSettingsFile(Dat(), Key(), s); }));
  EXPECT_FALSE(read);
  EXPECT_EQ(std::memcmp(&s, &defaults, sizeof s), 0);
  written = true;
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { written = Vestibule::WriteSettingsFile(Dat(), Key(), pattern); }));
  EXPECT_FALSE(written);

  int value = 0;
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { value = Vestibule::ProfileGetInt("S", "K", 42, ini); }));
  // An ini file that is refused reads like a missing one: the default comes back.
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(FinishesWithoutAWriter(fifos, [&] { written = Vestibule::ProfileWriteString("S", "K", "1", ini); }));
  EXPECT_FALSE(written);
}

TEST(PasswordProtectionTest, BlobsNeedTheirOwnKey) {
  TempFolder folder;
  const std::string keyA = folder.Path() + "/a.key";
  const std::string keyB = folder.Path() + "/b.key";
  const uint8_t secret[] = "the secret";
  std::vector<uint8_t> blobA;
  std::vector<uint8_t> blobB;
  ASSERT_TRUE(Vestibule::ProtectUserData(keyA, secret, sizeof secret, blobA));
  ASSERT_TRUE(Vestibule::ProtectUserData(keyB, secret, sizeof secret, blobB));
  std::vector<uint8_t> out;
  ASSERT_TRUE(Vestibule::UnprotectUserData(keyA, blobA.data(), blobA.size(), out));
  EXPECT_EQ(std::memcmp(out.data(), secret, sizeof secret), 0);
  EXPECT_FALSE(Vestibule::UnprotectUserData(keyB, blobA.data(), blobA.size(), out));
  // out still held the secret from the successful call above, and the failed one has to clear it.
  EXPECT_TRUE(out.empty());
  // The same secret twice gives two different blobs (a fresh nonce each time).
  std::vector<uint8_t> again;
  ASSERT_TRUE(Vestibule::ProtectUserData(keyA, secret, sizeof secret, again));
  EXPECT_NE(again, blobA);
  EXPECT_FALSE(Vestibule::UnprotectUserData(keyA, blobA.data(), 10, out));
  // A null pointer is refused even though the length is a valid one.
  EXPECT_FALSE(Vestibule::UnprotectUserData(keyA, nullptr, blobA.size(), out));

  // An unfit key file is replaced by a private one on the next protection.
  WriteFileBytes(keyA, std::string(32, 'k'));
  ::chmod(keyA.c_str(), 0644);
  EXPECT_FALSE(Vestibule::UnprotectUserData(keyA, again.data(), again.size(), out));
  // blobA is made anew because the key it was protected with is gone from the file; blobs from
  // before do not open with the new key.
  ASSERT_TRUE(Vestibule::ProtectUserData(keyA, secret, sizeof secret, blobA));
  struct stat st {};
  ASSERT_EQ(::stat(keyA.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The new file needs a new key as well as a private mode, since others could read the old bytes.
  EXPECT_NE(ReadFileBytes(keyA), std::string(32, 'k'));
  EXPECT_TRUE(Vestibule::UnprotectUserData(keyA, blobA.data(), blobA.size(), out));
}

}  // namespace
