// The conditions: a query condition (placeholders, compiled query, fold, comparison) against running
// its query directly and folding by hand, and an unlockable manager's check of 200 locked
// unlockables against evaluating their 200 conditions one by one.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "db/XmlColumns.h"
#include "db/conditions/Condition.h"
#include "db/conditions/Unlockable.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUnlockables = 200;
constexpr int kWins = 50;

// The statistics the conditions read, published as "Bench.Stats".
struct CondBenchStats {
  KIV::CGrowableArray<GInt> wins;
  GInt level = 4;

  // The class description is built in function-local statics, so every call returns the same
  // object. The properties are filled in only by the call for which First() is true; the guard
  // lives until the function returns and so covers that work.
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<CondBenchStats> s_actions;
    static KIV::Metadata::Class s_class(sizeof(CondBenchStats), nullptr, 0, "CondBenchStats", nullptr, 0, nullptr,
                                        nullptr, &s_actions);
    static KIV::Metadata::Property s_p[2];
    if (build.First()) {
      // The property names are the last part of a query path: "Bench.Stats/Wins" reaches this
      // array, whose elements are read as GInt.
      MakeArrayProperty<GInt>(s_p[0], "Wins", offsetof(CondBenchStats, wins), sizeof(wins), false);
      MakeProperty<GInt>(s_p[1], "Level", offsetof(CondBenchStats, level), sizeof(GInt), false);
      s_class.SetProperties(s_p, 2);
    }
    return &s_class;
  }
};

// Registered by address in main, so it has to stay in place until the entry is removed again.
CondBenchStats g_stats;
fs::path g_folder;

// The child Property supplies the value for %what%, which turns the path into "Bench.Stats/Wins",
// the one BM_QueryDirect uses. With main's data the sum is 49, so the comparison with 10 holds.
constexpr const char* kCondition =
    R"(<QueryCondition Query="Bench.Stats/%what%" Aggregation="sum" Comparison="greater" Operand="10">)"
    R"(<Property Name="what" Value="Wins"/></QueryCondition>)";

void CondBenchWrite(const char* name, const std::string& body) {
  // The stream is a temporary that is flushed and closed at the end of this statement, so the file
  // is complete before anything parses it.
  std::ofstream(g_folder / name, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << body;
}

// The conditions of the root's children of a parsed file; the document is closed again.
std::vector<std::unique_ptr<dblib::Condition>> CondBenchConditions(const char* name) {
  std::vector<std::unique_ptr<dblib::Condition>> conditions;
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument(name, true);
  // A file that cannot be opened or parsed yields an empty list rather than an error.
  if (doc != nullptr && mng->ParseDocument(doc, false)) {
    for (CZL_XmlElement* e = DB::FirstChildElement(doc->GetRoot()); e != nullptr; e = e->GetNext()) {
      conditions.emplace_back(dblib::CreateCondition(e));
    }
  }
  // The conditions are evaluated long after this point, so they have to hold whatever they need
  // without going back to the document's elements.
  mng->Close(doc);
  return conditions;
}

void BM_QueryCondition(benchmark::State& state) {
  std::vector<std::unique_ptr<dblib::Condition>> conditions = CondBenchConditions("one.xml");
  // Covers both ways of failing: no element was read, or the element gave no condition. Parsing
  // stays outside the timed loop, which measures Evaluate alone.
  if (conditions.empty() || conditions[0] == nullptr) {
    state.SkipWithError("no condition");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(conditions[0]->Evaluate(nullptr));
}

// The lower bound for the condition: the query is compiled once by Init, the result object is
// reused, and each iteration only executes, adds up and compares.
void BM_QueryDirect(benchmark::State& state) {
  KIV::MetadataQuery query;
  if (!query.Init("Bench.Stats/Wins", nullptr)) {
    state.SkipWithError("no query");
    return;
  }
  KIV::MetadataQueryResult result;
  for (auto _ : state) {
    query.Execute(result);
    GInt sum = 0;
    for (int i = 0; i < result.GetNumOfResults(); ++i) sum += *static_cast<const GInt*>(result.GetResult(i));
    benchmark::DoNotOptimize(sum > 10);
  }
}

// Nothing is ever unlocked, so the manager's state does not shrink from one iteration to the next
// and each check faces the same 200 entries. The context has to match the one main writes into the
// file.
void BM_CheckUnlocks200(benchmark::State& state) {
  dblib::UnlockableMng manager;
  manager.LoadFile("unlockables.xml");
  for (auto _ : state) manager.CheckUnlocks("BENCH", false);
}

// Uses the same 200 condition texts as the manager's file, so the difference between the two is
// the manager's own bookkeeping.
void BM_Evaluate200(benchmark::State& state) {
  std::vector<std::unique_ptr<dblib::Condition>> conditions = CondBenchConditions("many.xml");
  for (auto _ : state) {
    for (const auto& condition : conditions) benchmark::DoNotOptimize(condition->Evaluate(nullptr));
  }
}

}  // namespace

BENCHMARK(BM_QueryCondition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckUnlocks200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  // A writable array, because mkdtemp replaces the X characters in place with the name it made.
  char pattern[] = "/tmp/zeph_bench_cond_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  g_folder = pattern;
  // The values run 0, 1, 2 over and over: 16 full rounds give 48, and the last two entries add 0
  // and 1, which makes 49.
  for (int i = 0; i < kWins; ++i) g_stats.wins.PushBack(i % 3);
  KIV::MetadataRegistry::AddEntry("Bench.Stats", &g_stats, CondBenchStats::GetMetadata());

  // The unlockables' condition never holds, so every check evaluates all of them.
  std::string unlockables = "<Unlockables>";
  std::string many = "<Conditions>";
  for (int i = 0; i < kUnlockables; ++i) {
    // Operands run from 100,000 to 100,199, far above the sum of 49. Raising the wins near that
    // range would let entries unlock and spoil the comparison.
    const std::string condition = R"(<QueryCondition Query="Bench.Stats/Wins" Aggregation="sum" Comparison="greater" Operand=")" +
                                  std::to_string(100000 + i) + "\"/>";
    unlockables += "<Unlockable Name=\"U" + std::to_string(i) + "\" Context=\"BENCH\">" + condition + "</Unlockable>";
    many += condition;
  }
  CondBenchWrite("unlockables.xml", unlockables + "</Unlockables>");
  CondBenchWrite("many.xml", many + "</Conditions>");
  CondBenchWrite("one.xml", std::string("<Conditions>") + kCondition + "</Conditions>");
  const fs::path previous = fs::current_path();
  // The benchmarks open their files by bare name, so the working folder must be set before they
  // run.
  fs::current_path(g_folder);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (below 1 is faster than the baseline):\n");
  reporter.PrintRatio("query condition vs its query run directly", "BM_QueryCondition", "BM_QueryDirect");
  reporter.PrintRatio("CheckUnlocks (200) vs 200 condition evaluations", "BM_CheckUnlocks200", "BM_Evaluate200");
  benchmark::Shutdown();
  // The entry refers to g_stats by address, so it goes before the program's globals are destroyed.
  KIV::MetadataRegistry::RemoveEntry("Bench.Stats");
  fs::current_path(previous);
  std::error_code ec;
  // The overload with an error code does not throw, so a failed clean-up cannot change the exit
  // code.
  fs::remove_all(g_folder, ec);
  return 0;
}
