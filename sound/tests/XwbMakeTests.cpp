// The bank tool run as the data build runs it: a description becomes a bank or a ".wav" that the
// engine's readers accept; bad descriptions fail with exit code 1 and write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kiv/audio/WaveBank.h"
#include "kiv/tests/TempFolderTest.h"

namespace {

// Runs the bank tool as a child process in a temporary folder and judges it by its exit code, the
// files it writes and the text it prints. Write puts a description in the folder, Run starts the
// tool there with its output sent to out.txt and err.txt, and the engine's own readers then open
// the result. Builds without a tool path skip the tests in the set-up.
class XwbMakeTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
#ifndef ZEPH_XWBMAKE_PATH
    GTEST_SKIP() << "no xwbmake in this build";
#else
    EnterTempFolder("/tmp/zeph_xwbmake_XXXXXX");
#endif
  }
  int Run(const std::string& args) {
#ifdef ZEPH_XWBMAKE_PATH
    const std::string command = std::string(ZEPH_XWBMAKE_PATH) + " " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // A tool that did not exit normally gives -1, which matches none of the codes 0, 1 and 2 that
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    (void)args;
    return -1;
#endif
  }
  void Write(const char* path, const char* text) { std::ofstream(path) << text; }
};

TEST_F(XwbMakeTest, DescriptionsBecomeBanksAndWavesTheReadersAccept) {
  Write("Sounds.xwb.txt",
        "# two waves\n"
        "Beep  tone freq=1000 ms=250 rate=8000\n"
        "Hiss  noise ms=100 rate=11025 channels=2 bits=16 seed=3   # stereo\n"
        "\n"
        "Rise  sweep from=100 to=2000 ms=500\n");
  ASSERT_EQ(Run("Sounds.xwb.txt Out/Sounds.xwb"), 0);
  KIV::CXWaveBank* bank = new KIV::CXWaveBank();
  ASSERT_TRUE(bank->Load("Out/Sounds.xwb", false)) << bank->GetError();
  ASSERT_EQ(bank->GetEntryCount(), 3u);
  const KIV::SWaveEntry* hiss = bank->GetEntry(bank->FindEntry("Hiss"));
  ASSERT_NE(hiss, nullptr);
  EXPECT_EQ(hiss->m_format.m_channels, 2);
  EXPECT_EQ(hiss->m_format.m_bits, 16);
  // 11025 * 100 / 1000 is 1102.5, and the half frame is dropped.
  EXPECT_EQ(hiss->m_format.m_frames, 1102u);
  EXPECT_EQ(bank->GetEntry(bank->FindEntry("Beep"))->m_format.GetLengthMs(), 250u);
  bank->Release();

  ASSERT_EQ(Run("--dump Out/Sounds.xwb"), 0);
  std::ifstream dump("out.txt");
  std::string first;
  std::getline(dump, first);
  EXPECT_EQ(first, "0 Beep channels=1 bits=8 rate=8000 frames=2000 ms=250");

  // The same description gives the same bytes.
  ASSERT_EQ(Run("Sounds.xwb.txt Again.xwb"), 0);
  // Compared as raw bytes, noise wave included: its fixed seed makes the samples repeat from run
  // to run.
  std::ifstream a("Out/Sounds.xwb", std::ios::binary), b("Again.xwb", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

  Write("Song.wav.txt", "tone freq=440 ms=2000 rate=8000\n");
  ASSERT_EQ(Run("Song.wav.txt Song.wav"), 0);
  KIV::SWaveFormat format;
  std::string error;
  ASSERT_TRUE(KIV::ReadWavFile("Song.wav", format, error)) << error;
  EXPECT_EQ(format.GetLengthMs(), 2000u);
}

TEST_F(XwbMakeTest, BadDescriptionsAreRefused) {
  const char* const cases[] = {
      "Beep tone freq=1000\n",                // no length
      "Beep buzz ms=10\n",                    // unknown shape
      "Beep tone ms=10 volume=2\n",           // unknown value
      "Beep tone ms=10 channels=3\n",         // out of range
      "Beep tone ms=abc\n",                   // not a number
      "Beep tone ms=10 bits=12\n",            // impossible format
      "Beep\n",                               // no shape
      "ThisNameIsFarTooLongForABankEntry tone ms=10\n",
  };
  for (const char* text : cases) {
    Write("Bad.xwb.txt", text);
    EXPECT_EQ(Run("Bad.xwb.txt Bad.xwb"), 1) << text;
    // The cases share one output name, so a bank written by a refused description would fail its
    // own check and those of the cases after it.
    EXPECT_FALSE(std::ifstream("Bad.xwb").good()) << text;
  }
  Write("Two.wav.txt", "tone ms=10\ntone ms=20\n");
  EXPECT_EQ(Run("Two.wav.txt Two.wav"), 1) << "a .wav holds one wave";
  EXPECT_EQ(Run("--dump Missing.xwb"), 1);
  // With no output named the command line itself is wrong, which has its own code, 2, apart from
  // the 1 for a refused input.
  EXPECT_EQ(Run("Bad.xwb.txt"), 2);
}

}  // namespace
