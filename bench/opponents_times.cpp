// The results generator: GenerateTimes for a field of 32 riders (each looked up in an AI rider list
// of 32 entries, one favourite track each), against the 192 bare draws of the generator it consumes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "ai/AIConfig.h"
#include "gamedata/events/Opponents.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/math/Ran0Random.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;

// Sets the field, the entries in the rider file and the number of draws together, so a change here
// keeps both benchmarks in step.
constexpr int kRiders = 32;

// Shared by the field and the file, so that each rider in the field, PIL_0 to PIL_31, has an entry
// under the same key.
std::string OpponentsBenchRiderKey(int i) { return "PIL_" + std::to_string(i); }

std::vector<CObjectId> OpponentsBenchField() {
  std::vector<CObjectId> field;
  for (int i = 0; i < kRiders; ++i) field.emplace_back(OpponentsBenchRiderKey(i).c_str());
  return field;
}

// The rider list as a text file in a temporary folder; false when it cannot be written or read.
bool OpponentsBenchLoadRiders(const fs::path& folder) {
  std::ofstream out(folder / "AI_Drivers.xml");
  out << "<?xml version=\"1.0\"?>\n<DriverSkillList><DefaultSkills/>\n";
  for (int i = 0; i < kRiders; ++i) {
    // Each rider favours a track of his own. The benchmark runs on TRK_7, so only PIL_7 has a
    // favourite that matches, with the range 0.99 to 1.02; the other 31 have just 1.0 to 1.05.
    out << "<Driver><DriverId>" << OpponentsBenchRiderKey(i) << "</DriverId><WetTrackSkill>0.8</WetTrackSkill>"
        << "<TimeGenerationMin>1.0</TimeGenerationMin><TimeGenerationMax>1.05</TimeGenerationMax>"
        << "<FavouriteTracks><TrackId>TRK_" << i << "</TrackId><TimeGenerationMin>0.99</TimeGenerationMin>"
        << "<TimeGenerationMax>1.02</TimeGenerationMax></FavouriteTracks></Driver>\n";
  }
  out << "</DriverSkillList>\n";
  // Closing writes out the buffered text, which has to be on disk before LoadDrivers opens the
  // same file.
  out.close();
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  // The name has no folder, so main must have made the temporary folder the current one before
  // this call.
  AIConfig::Instance()->LoadDrivers("AI_Drivers.xml");
  return AIConfig::Instance()->GetDriverSkillList() != nullptr;
}

void BM_GenerateTimes32(benchmark::State& state) {
  const std::vector<CObjectId> field = OpponentsBenchField();
  Opponents& o = *Opponents::GetInstance();
  // The bare draws start from seed 0 as well.
  o.Seed = 0;
  o.TrackId = CObjectId("TRK_7");
  const float dry[3] = {30.0f, 32.0f, 28.0f};
  const float wet[3] = {33.0f, 35.0f, 31.0f};
  for (int i = 0; i < 3; ++i) {
    o.DryTimes[i] = dry[i];
    o.WetTimes[i] = wet[i];
  }
  float out[3];
  for (auto _ : state) {
    for (const CObjectId& rider : field) {
      o.GenerateTimes(0.3f, rider, out);
      benchmark::DoNotOptimize(out);
    }
  }
  // Items are riders in both benchmarks, so the rates compare per rider.
  state.SetItemsProcessed(state.iterations() * kRiders);
}

void BM_BareDraws192(benchmark::State& state) {
  int32_t seed = 0;
  for (auto _ : state) {
    // Six draws for each rider: 32 x 6 = 192.
    for (int i = 0; i < kRiders * 6; ++i) {
      float r = Ran0Random::NextFloatBelowOne(seed);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

}  // namespace

BENCHMARK(BM_GenerateTimes32);
BENCHMARK(BM_BareDraws192);

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/zeph_opponents_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder(pattern);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  const bool loaded = OpponentsBenchLoadRiders(folder);
  // The old folder is restored before the temporary one is deleted, and the deletion waits until
  // the list has been read. The error_code form keeps a failed removal from throwing.
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (!loaded) {
    std::fprintf(stderr, "opponents_times: the rider list could not be read\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  // The same reporter must receive the run and print the ratio, since it finds the two results by
  // their benchmark names.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 32 riders' times / time of their 192 bare draws (1 = nothing but the draws):\n");
  reporter.PrintRatio("GenerateTimes x 32 vs 192 draws", "BM_GenerateTimes32", "BM_BareDraws192");
  benchmark::Shutdown();
  AIConfig::DestroyInstance();
  Opponents::DestroyInstance();
  return 0;
}
