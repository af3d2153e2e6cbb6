// The voice-over queue: 1,000 enqueues of lines that each have a condition and a sequence of three
// resolvers (so every enqueue tests the condition, counts the play and resolves three samples),
// against pushing the same number of entries onto a plain vector.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "db/DataBaseMng.h"
#include "flow/macro/MacroController.h"
#include "gamedata/profile/VoiceOverData.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/audio/VoiceOverModule.h"
#include "modules/audio/VoiceOverNameResolverModule.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLines = 50;
// With 50 lines, each line is enqueued 20 times per round.
constexpr int kEnqueues = 1000;

// What the lines' conditions read, published as "Bench.Stats".
struct VoiceBenchStats {
  // The lines' condition asks for a level of at least 1, so 4 passes it for every line and no
  // enqueue is rejected there.
  GInt level = 4;
  // Describes the field by name and offset. "Level" has to match the part after the slash in the
  // query "Bench.Stats/Level" that main writes into the lines.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<VoiceBenchStats, 1>({"VoiceBenchStats"}, [](ClassProperties& p) {
      p.Add<GInt>("Level", offsetof(VoiceBenchStats, level), sizeof(GInt));
    });
  }
};
VoiceBenchStats g_stats;

// Folders are created first because an ofstream does not create them. The stream is a temporary,
// so the file is flushed and closed when the statement ends, before the database reads it.
void Write(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table>" << body << "</Table>\n";
}

// Needs the database and the "Bench.Stats" entry that main prepares. The modules are locals
// declared after the controller, so they are destroyed before it; they are removed from it first.
void BM_VoiceOverEnqueue(benchmark::State& state) {
  GameData::VoiceOverData data;
  data.ResetItems();
  CMacroController menu(nullptr);
  VoiceOverNameResolverModule resolver;
  VoiceOverModule voice(&data);
  menu.AddModule(&resolver);
  menu.AddModule(&voice);
  KIV::CGrowableArray<CObjectId> ids;
  // Ids are made ahead of the loop, which keeps string building and id construction out of the
  // timing. They run VO_0 to VO_49 and then start again.
  for (int i = 0; i < kEnqueues; ++i) ids.PushBack(CObjectId(("VO_" + std::to_string(i % kLines)).c_str()));
  for (auto _ : state) {
    // Runs in every iteration, so its cost is part of the measured time.
    voice.ResetCounters();
    voice.EnqueueVoiceOvers(ids, true);
    benchmark::DoNotOptimize(voice.GetQueueCount());
  }
  state.counters["queued"] = voice.GetQueueCount();
  menu.RemoveModule(&voice);
  menu.RemoveModule(&resolver);
}
BENCHMARK(BM_VoiceOverEnqueue);

// The vector is new in every iteration and reserves nothing, so the baseline includes its growth
// and its release.
void BM_VectorPush(benchmark::State& state) {
  struct Entry {
    CObjectId voiceOver, sample;
    bool resolved;
  };
  for (auto _ : state) {
    std::vector<Entry> queue;
    for (int i = 0; i < kEnqueues; ++i) queue.push_back(Entry{CObjectId(), CObjectId(), false});
    benchmark::DoNotOptimize(queue.data());
  }
}
BENCHMARK(BM_VectorPush);

}  // namespace

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  char pattern[] = "/tmp/zeph_bench_vo_XXXXXX";
  // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
  // and the path is taken from it only afterwards.
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  std::string lines, sequences;
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i);
    // Count 0: no play limit, so every enqueue of every round gets through to its resolvers.
    lines += "<VoiceOver Key=\"VO_" + n + "\"><Event>SND_" + n + "</Event><Sequence>SEQ</Sequence><Count>0</Count>"
             "<Priority>" + std::to_string(i % 7) +
             "</Priority><QueryCondition Query=\"Bench.Stats/Level\" Comparison=\"greater_or_equal\" Operand=\"1\"/></VoiceOver>";
  }
  Write(folder / "Data/DB/DB_VoiceOver.xml", lines);
  // All lines name this one sequence, whose three keys must match the resolvers written next.
  Write(folder / "Data/DB/DB_VoiceOverSequences.xml",
        "<VoiceOverSequence><Sequence_Key>SEQ</Sequence_Key><VoiceResolver_Key>R1</VoiceResolver_Key>"
        "<VoiceResolver_Key>R2</VoiceResolver_Key><VoiceResolver_Key>R3</VoiceResolver_Key></VoiceOverSequence>");
  Write(folder / "Data/DB/DB_VoiceOverNameResolvers.xml",
        "<VoiceOverNameResolver Key=\"R1\"><Components>VO</Components><Components>$CURRENT_GAMEMODE</Components>"
        "</VoiceOverNameResolver><VoiceOverNameResolver Key=\"R2\"><Components>Line</Components></VoiceOverNameResolver>"
        "<VoiceOverNameResolver Key=\"R3\"><Components>End</Components><Components>$CURRENT_TRACK</Components>"
        "</VoiceOverNameResolver>");
  // Registered by address, which stays valid because g_stats is a global; the entry is removed
  // again before main returns.
  KIV::MetadataRegistry::AddEntry("Bench.Stats", &g_stats, VoiceBenchStats::GetMetadata());
  const fs::path previous = fs::current_path();
  // The database path below is relative, so the working directory must be the folder holding the
  // files just written.
  fs::current_path(folder);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  if (DB::CreateDataBase("Data\\DB\\") == nullptr) return 1;
  DB::Load();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (below 1 is faster than the baseline):\n");
  reporter.PrintRatio("1,000 voice-over enqueues vs 1,000 vector pushes", "BM_VoiceOverEnqueue", "BM_VectorPush");
  benchmark::Shutdown();
  DB::DestroyDataBase();
  KIV::MetadataRegistry::RemoveEntry("Bench.Stats");
  // Leaves the temporary folder before deleting it. The error_code form reports a failed removal
  // through ec instead of throwing, and the result is ignored.
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
