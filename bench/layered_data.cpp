// Reading and applying a two-layer environment layout (a default layer and a track layer that
// overrides it, merging a record collection by identifier) onto a new record, against libxml2's own
// parse of the same layer files. Both read the text files through the game's file system.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "gamelibs/data/LayeredData.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;
using KIV::Metadata::Class;
using KIV::Metadata::Property;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define BENCH_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

struct Setting {
  GString name;
  GReal value = 0.0f;
  KIV::CGrowableArray<GReal> curve;
  // The class, its instancer and the property table are function statics, so the returned pointer
  // stays the same and valid from call to call. The table is filled only in the call where
  // build.First() is true; the other calls go straight to the return.
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Setting> s_instancer;
    static Class s_class(sizeof(Setting), nullptr, 0, "bench::Setting", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[3];
    if (build.First()) {
      // Name is the one property here registered with true as its last argument. It is also the
      // value that tells one Setting from another in a layer file: S0, S1 and so on, without
      // repeats.
      MakeProperty<GString>(s_properties[0], "Name", BENCH_MEMBER(Setting, name), true);
      MakeProperty<GReal>(s_properties[1], "Value", BENCH_MEMBER(Setting, value), false);
      MakeArrayProperty<GReal>(s_properties[2], "Curve", BENCH_MEMBER(Setting, curve), false);
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

struct Camera {
  GReal fNearPlane = 1.0f;
  GReal fFarPlane = 1000.0f;
  GReal fVerticalFOVDeg = 60.0f;
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Camera> s_instancer;
    static Class s_class(sizeof(Camera), nullptr, 0, "bench::Camera", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[3];
    if (build.First()) {
      MakeProperty<GReal>(s_properties[0], "fNearPlane", BENCH_MEMBER(Camera, fNearPlane), false);
      MakeProperty<GReal>(s_properties[1], "fFarPlane", BENCH_MEMBER(Camera, fFarPlane), false);
      MakeProperty<GReal>(s_properties[2], "fVerticalFOVDeg", BENCH_MEMBER(Camera, fVerticalFOVDeg), false);
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

struct Environment {
  Camera m_sCamera;
  KIV::CGrowableArray<Setting> settings;
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Environment> s_instancer;
    static Class s_class(sizeof(Environment), nullptr, 0, "bench::Environment", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[2];
    if (build.First()) {
      MakeProperty<Camera>(s_properties[0], "m_sCamera", BENCH_MEMBER(Environment, m_sCamera), false);
      // The property is named after the XML element, Setting, and not after the member, settings.
      // LayerText writes this same spelling, so a change to one needs a change to the other.
      MakeArrayProperty<Setting>(s_properties[1], "Setting", BENCH_MEMBER(Environment, settings), false);
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

#undef BENCH_MEMBER
#pragma GCC diagnostic pop

// With step 1 a layer holds all 400 settings; with step 3 it holds 134, from S0 to S399.
constexpr int kSettings = 400;

// Builds one layer file as text. The far plane is pasted into the attribute unescaped, so it must
// be plain attribute text. For i = 3 the loop writes a Setting named S3 with Value 3.5 and three
// Curve elements; these are the same whatever the step, so two layers differ only in far plane and
// in which settings they list.
std::string LayerText(int step, const char* far) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EnvSettings>\n  <m_sCamera fFarPlane=\"";
  text += far;
  text += "\"/>\n";
  for (int i = 0; i < kSettings; i += step) {
    text += "  <Setting Name=\"S" + std::to_string(i) + "\" Value=\"" + std::to_string(i) + ".5\">";
    text += "<Curve>0.1</Curve><Curve>0.2</Curve><Curve>0.3</Curve></Setting>\n";
  }
  return text + "</EnvSettings>\n";
}

// Empty until MakeFiles assigns it; main reads it again at the end to remove the folder.
fs::path& Folder() {
  static fs::path folder;
  return folder;
}

bool MakeFiles() {
  // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/zeph_bench_layers_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return false;
  Folder() = pattern;
  fs::create_directories(Folder() / "Data" / "Env");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before anything reads it. The name in brackets is the key that BM_LayeredApply supplies
  // through AddPathKey.
  std::ofstream(Folder() / "Data" / "EnvSettingsDataLayout.xml")
      << "<LayerConfig><ApplyDataOptions CollectionMergeMode=\"eMergeByIds\"/>"
         "<Layer Name=\"Default\" File=\"Data\\Env\\Default.xml\"/>"
         "<Layer Name=\"Track\" Parent=\"Default\" File=\"Data\\Env\\[EnvFileName].xml\"/></LayerConfig>\n";
  std::ofstream(Folder() / "Data" / "Env" / "Default.xml") << LayerText(1, "1000");
  // Every third setting, all of them present in Default.xml too, so merging by Name meets 134
  // duplicates and no new names.
  std::ofstream(Folder() / "Data" / "Env" / "SampleTrack_ENV.xml") << LayerText(3, "1800");
  // Both benchmarks open their files by paths relative to this folder, so the change of directory
  // has to succeed before they run.
  return ::chdir(Folder().c_str()) == 0;
}

void BM_LayeredApply(benchmark::State& state) {
  LayeredData::DataManager manager;
  // Matches the [EnvFileName] part of the Track layer's path, which then names
  // SampleTrack_ENV.xml, the file written by MakeFiles.
  manager.AddPathKey("EnvFileName", "SampleTrack_ENV");
  if (!manager.LoadLayers("Data\\EnvSettingsDataLayout.xml", false)) {
    state.SkipWithError("layout not read");
    return;
  }
  int settings = 0;
  for (auto _ : state) {
    // Reset is inside the loop and its cost is counted, while the layout was loaded once above and
    // stays out of the timing.
    manager.Reset();
    // The cast to Environment holds because Environment's own metadata is what is passed in. The
    // loop disposes of the result through the instancer of that same class, and that cost is timed
    // as well.
    auto* env = static_cast<Environment*>(manager.ApplyLayerByName(CObjectId("Track"), Environment::GetMetadata(), nullptr));
    settings += env != nullptr ? env->settings.Count() : 0;
    if (env != nullptr) Environment::GetMetadata()->GetInstancer()->Destroy(env);
  }
  benchmark::DoNotOptimize(settings);
}

void BM_LibxmlParseLayers(benchmark::State& state) {
  int roots = 0;
  for (auto _ : state) {
    for (const char* name : {"Data/Env/Default.xml", "Data/Env/SampleTrack_ENV.xml"}) {
      xmlDocPtr doc = xmlReadFile(name, nullptr, XML_PARSE_NOBLANKS);
      // The null test comes first, so the root is not asked of a failed parse; the sum grows by 1
      // for a file with a root and by 0 otherwise. xmlFreeDoc accepts null, so it needs no test.
      roots += doc != nullptr && xmlDocGetRootElement(doc) != nullptr;
      xmlFreeDoc(doc);
    }
  }
  benchmark::DoNotOptimize(roots);
}

}  // namespace

BENCHMARK(BM_LayeredApply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibxmlParseLayers)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  // Set before any benchmark runs, so the layer files are read with this parse option in force.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  if (!MakeFiles()) return 1;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nReading and applying the layers / libxml2 parsing the same files (goal 1.5 or less):\n");
  // The two names must match the registered benchmark functions below which the results are filed.
  reporter.PrintRatio("layered read and apply vs libxml2 parse", "BM_LayeredApply", "BM_LibxmlParseLayers");
  benchmark::Shutdown();
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, and the result is ignored.
  fs::remove_all(Folder(), ec);
  return 0;
}
