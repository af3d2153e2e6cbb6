// A menu page of 200 objects animated by its movie's timeline (the movie's update and the post-frame
// pass of its roots, per frame) against the same matrix and colour changes applied to the placed
// objects directly: the cost of reading the place tags of every frame in place. Prints the ratio,
// then the mean and 99th percentile of single frames of both.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "KzfDescription.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace {

constexpr int kObjects = 200;
constexpr int kFrames = 300;

float X(int i, int f) { return static_cast<float>(i * 5 + f); }
float Y(int i, int f) { return static_cast<float>(i % 20 * 30 + f * 2); }
int Alpha(int i, int f) { return (i + f * 4) % 257; }

// The page: every object placed in the first frame, then moved and recoloured in every frame.
std::vector<KIV::uint8> PageMovie() {
  std::string d = "movie 0 0 1280 720 fps 30\nbitmap 1 \"A\" 10 10\n";
  char line[160];
  for (int i = 0; i < kObjects; ++i) {
    std::snprintf(line, sizeof line, "place %d 1 name \"I_o%d\" at %g %g cx 256 256 256 %d 0 0 0 0\n", i + 1, i,
                  static_cast<double>(X(i, 0)), static_cast<double>(Y(i, 0)), Alpha(i, 0));
    d += line;
  }
  d += "show\n";
  for (int f = 1; f < kFrames; ++f) {
    for (int i = 0; i < kObjects; ++i) {
      std::snprintf(line, sizeof line, "move %d at %g %g cx 256 256 256 %d 0 0 0 0\n", i + 1,
                    static_cast<double>(X(i, f)), static_cast<double>(Y(i, f)), Alpha(i, f));
      d += line;
    }
    d += "show\n";
  }
  std::vector<KIV::uint8> bytes;
  std::string error;
  if (!kzfmake::Compile(d, &bytes, &error)) std::fprintf(stderr, "movie_frame: %s\n", error.c_str());
  return bytes;
}

const std::vector<KIV::uint8>& Movie() {
  static const std::vector<KIV::uint8> bytes = PageMovie();
  return bytes;
}

struct Timeline {
  CZL_ZPlayer player{nullptr};
  CZL_ZFlashFile file{&player, 1};
  int frame = 0;
  bool Open() {
    frame = 0;
    return file.OpenFromMemory("Menu\\Page.kzf", Movie().data(), Movie().size()) && file.Update(0.0f);
  }
  // One frame: the update plays it, the post-frame pass brings the caches up to date.
  void Step() {
    if (++frame >= kFrames) Open();
    file.Update(1.0f / 30.0f);
    file.GetDisplayList()->PostFramePlacedObjects();
  }
};

struct Direct {
  CZL_ZPlayer player{nullptr};
  CZL_ZFlashFile file{&player, 1};
  std::vector<CZL_ZPlacedObj*> objects;
  int frame = 0;
  bool Open() {
    if (!file.OpenFromMemory("Menu\\Page.kzf", Movie().data(), Movie().size()) || !file.Update(0.0f)) return false;
    for (CZL_ZPlacedObj* o = file.GetDisplayList()->GetFirstRoot(); o != nullptr; o = o->GetNextSibling()) {
      objects.push_back(o);
    }
    // The timeline stays where it is: only the program moves the objects.
    file.GetParser()->SetStopped(true);
    return static_cast<int>(objects.size()) == kObjects;
  }
  void Step() {
    frame = frame + 1 >= kFrames ? 1 : frame + 1;
    for (int i = 0; i < kObjects; ++i) {
      KIV::GMatrix m = KIV::GMatrix::IDENTITY;
      m.m[3][0] = X(i, frame);
      m.m[3][1] = Y(i, frame);
      objects[static_cast<std::size_t>(i)]->SetMatrix(m);
      ColorTransform cx;
      cx.multAlpha = static_cast<KIV::int16>(Alpha(i, frame));
      objects[static_cast<std::size_t>(i)]->SetColorTransform(cx);
    }
    file.GetDisplayList()->PostFramePlacedObjects();
  }
};

void BM_TimelineFrame(benchmark::State& state) {
  Timeline t;
  if (!t.Open()) {
    state.SkipWithError("the page movie does not open");
    return;
  }
  for (auto _ : state) t.Step();
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_DirectFrame(benchmark::State& state) {
  Direct d;
  if (!d.Open()) {
    state.SkipWithError("the page movie does not open");
    return;
  }
  for (auto _ : state) d.Step();
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// Frames timed one by one: mean and 99th percentile in microseconds.
template <class Page>
void TimeFrames(const char* label) {
  Page page;
  if (!page.Open()) return;
  std::vector<double> us;
  for (int i = 0; i < 3 * kFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    page.Step();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  double sum = 0.0;
  for (double u : us) sum += u;
  std::sort(us.begin(), us.end());
  std::printf("%-40s mean %8.2f us   p99 %8.2f us\n", label, sum / static_cast<double>(us.size()),
              us[us.size() * 99 / 100]);
}

}  // namespace

BENCHMARK(BM_TimelineFrame)->Repetitions(3);
BENCHMARK(BM_DirectFrame)->Repetitions(3);

int main(int argc, char** argv) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA frame of a 200-object page played by its timeline / the same changes made directly:\n");
  reporter.PrintRatio("timeline frame", "BM_TimelineFrame", "BM_DirectFrame");
  TimeFrames<Timeline>("timeline frame (one by one)");
  TimeFrames<Direct>("direct frame (one by one)");
  return 0;
}
