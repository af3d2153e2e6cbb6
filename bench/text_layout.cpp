// A 10-character counter changed every frame: the placed edit text's new text laid out (its
// post-frame pass) and drawn, once as a dynamic text (placed from the prepared glyph cache, one quad
// per character) and once as a semistatic text (laid out again by the full layout each frame).
// Prints the ratio dynamic / semistatic.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "KzfDescription.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "ui/fonts/FontManager.h"
#include "ui/render/MT_Renderer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Empty until WriteFont has made the folder and moved the process into it; main deletes the whole
// tree through it at the end.
std::filesystem::path g_folder;

// A font of the digits and ':' (10 units wide, 20 high) in a temporary game folder.
bool WriteFont() {
  // mkdtemp overwrites the X's in place, so this has to be a writable array. After the chdir, the
  // relative paths written below land in the new folder.
  char folder[] = "/tmp/zeph_text_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return false;
  g_folder = folder;
  std::error_code error;
  std::filesystem::create_directories(g_folder / "Menu" / "Font", error);
  if (error) return false;
  std::string chars;
  // In ASCII ':' (58) directly follows '9' (57), so the loop runs from 48 to 58 and yields eleven
  // glyphs. They all share one rectangle of the page texture, since only their metrics matter to
  // the layout.
  for (int c = '0'; c <= ':'; ++c) {
    chars += "<char id=\"" + std::to_string(c) +
             "\" x=\"0\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>";
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before anything reads it.
  std::ofstream("Menu/Font/Counter.fnt")
      << "<font><info spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/><pages><page id=\"0\" "
         "file=\"Counter_0.png\"/></pages><chars>"
      << chars << "</chars></font>";
  KIV::DdsInfo info;
  info.width = 128;
  info.height = 32;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  std::ofstream("Menu/Font/Counter_0.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return true;
}

// A compile error is only printed here and the bytes are returned anyway; Counter relies on
// OpenFromMemory to reject them.
std::vector<KIV::uint8> CounterMovie() {
  std::vector<KIV::uint8> bytes;
  std::string error;
  if (!kzfmake::Compile("movie 0 0 1280 720 fps 30\nedittext 1 0 0 200 40 font \"Counter\" 20 align centre\n"
                        "place 1 1 name \"counter\"\nshow\n",
                        &bytes, &error)) {
    std::fprintf(stderr, "text_layout: %s\n", error.c_str());
  }
  return bytes;
}

// Runs the whole set-up untimed, then times setting the text, laying it out and drawing it. The
// mode goes straight to SetTextMode: 1 for the dynamic text, 0 for the semistatic one.
void Counter(benchmark::State& state, KIV::uint8 mode) {
  CZL_ZPlayer player(nullptr);
  CZL_ZFlashFile file(&player, 1);
  // Compiled at the first call and shared by both benchmarks and their repetitions; being static,
  // the bytes outlive each file opened from them.
  static const std::vector<KIV::uint8> movie = CounterMovie();
  CZL_Z2dManager* world = player.Get2dManager();
  if (world == nullptr || !file.OpenFromMemory("Menu\\Counter.kzf", movie.data(), movie.size()) || !file.Update(0.0f)) {
    state.SkipWithError("the counter movie does not open");
    return;
  }
  CZL_ZPlacedObj* counter = file.GetDisplayList()->FindByName("counter");
  if (counter == nullptr) {
    state.SkipWithError("no counter");
    return;
  }
  // The string has to list each character the loop below can produce: the ten digits and the
  // colon.
  counter->SetTextMode(mode, u"0123456789:");
  TextLib::TextEntry entry;
  counter->SetTextEntry(&entry);
  // Ten characters and a terminator: the loop writes indices 0 to 9 only, so the last element
  // stays zero.
  char16_t text[11] = {};
  unsigned value = 0;
  for (auto _ : state) {
    unsigned v = value++;
    // Digits are filled in from the right. The division also runs at index 4, so the digit that
    // would stand there is dropped: 1234567 becomes "0001:34567". The last character differs from
    // one frame to the next, so no frame repeats the previous text.
    for (int i = 9; i >= 0; --i, v /= 10) text[i] = i == 4 ? u':' : static_cast<char16_t>(u'0' + v % 10);
    entry.SetLiteral(text);
    // Must come after SetLiteral and before Render, or the frame would draw the previous layout.
    file.GetDisplayList()->PostFramePlacedObjects();
    world->LockVertexManagers();
    world->GetCurrentRenderer()->BeginFrame();
    file.GetDisplayList()->Render(0.0f, KIV::GMatrix::IDENTITY);
    world->GetCurrentRenderer()->EndFrame();
    world->UnlockVertexManagers();
  }
  // The entry is declared after the file and so is destroyed before it; clearing the pointer keeps
  // the placed object from referring to a dead entry.
  counter->SetTextEntry(nullptr);
}

void BM_DynamicCounter(benchmark::State& state) { Counter(state, 1); }
void BM_SemistaticCounter(benchmark::State& state) { Counter(state, 0); }

}  // namespace

BENCHMARK(BM_DynamicCounter)->Repetitions(3);
BENCHMARK(BM_SemistaticCounter)->Repetitions(3);

int main(int argc, char** argv) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  if (!WriteFont()) {
    std::fprintf(stderr, "text_layout: no temporary folder\n");
    return 1;
  }
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "", false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA 10-character counter changed every frame, dynamic text / semistatic text:\n");
  reporter.PrintRatio("counter frame", "BM_DynamicCounter", "BM_SemistaticCounter");
  UI::FontManager::GetInstance()->Clear();
  std::error_code error;
  // Leave the folder before deleting it, so that the process does not stay in a removed directory.
  // The error code overloads report a failure without throwing a filesystem error, and the result
  // is ignored.
  std::filesystem::current_path("/", error);
  std::filesystem::remove_all(g_folder, error);
  return 0;
}
