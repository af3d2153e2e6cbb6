// The game database: loading a sample database (from the binary images, as the game does) against
// reading the same images with the XML layer alone, and the key search of a table of 400 riders
// against std::find_if over the same records.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/Tables.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRiders = 400;

// An empty file list signals that the temporary folder could not be made; main checks for it and
// stops.
struct DbBenchData {
  fs::path folder;
  std::vector<std::string> files;  // relative to the folder: "Data/DB/DB_*.xml"
};

// References are spread by remainders so that riders share teams, vehicles and nations: rider 25
// gets TEAM_5, VEH_5 and NAT_25. The keys PIL_0 to PIL_399 are the ones the rosters and the search
// benchmarks refer to.
std::string DbBenchRiders() {
  std::string text = "<Pilots>\n";
  for (int i = 0; i < kRiders; ++i) {
    const std::string key = "PIL_" + std::to_string(i);
    text += "<Pilot Key=\"" + key + "\" IsAvailable_Val=\"yes\"><XLastId_Val>" + std::to_string(i) +
            "</XLastId_Val><Performance_Val>80</Performance_Val><Team_Key>TEAM_" + std::to_string(i % 20) +
            "</Team_Key><Vehicle_Key>VEH_" + std::to_string(i % 10) + "</Vehicle_Key><Nation_Key>NAT_" +
            std::to_string(i % 30) + "</Nation_Key><Number_Val>" + std::to_string(i) +
            "</Number_Val><UI_CompleteName_Txt entry=\"" + key + "_NAME\" row=\"0\"/><UI_Surname_Txt entry=\"" + key +
            "_SURNAME\" row=\"0\"/><UI_ShortName_Txt entry=\"" + key + "_SHORT\" row=\"0\"/><UI_PilotPic_Img>Pilots/" +
            key + ".dds</UI_PilotPic_Img></Pilot>\n";
  }
  return text + "</Pilots>\n";
}

std::string DbBenchRosters() {
  std::string text = "<Rosters>\n";
  for (int r = 0; r < 20; ++r) {
    text += "<Roster Key=\"ROSTER_" + std::to_string(r) + "\"><TotalParticipantCount_Val>20</TotalParticipantCount_Val>";
    // Roster r takes riders r * 20 to r * 20 + 19, so roster 3 holds PIL_60 to PIL_79. The 20
    // rosters of 20 name each of the 400 riders exactly once; a change of kRiders has to be
    // matched here.
    for (int i = 0; i < 20; ++i) text += "<RosterItem Pilot_Key=\"PIL_" + std::to_string(r * 20 + i) + "\" Fixed_Val=\"yes\"/>";
    text += "</Roster>\n";
  }
  return text + "</Rosters>\n";
}

std::string DbBenchCategories() {
  std::string text = "<Categories>\n";
  for (int i = 0; i < 40; ++i) {
    text += "<Category Key=\"CAT_" + std::to_string(i) + "\"><XLastId_Val>" + std::to_string(i) +
            "</XLastId_Val><Championship_Key>CHAMP</Championship_Key><UI_Name_Txt entry=\"CAT\" row=\"0\"/>"
            "<UI_CategoryLogo_Img>Categories/C.dds</UI_CategoryLogo_Img></Category>\n";
  }
  return text + "</Categories>\n";
}

DbBenchData& DbBenchDataSet() {
  // The lambda runs once, on the first call, which main makes before any timing starts. Later
  // calls only return the finished set.
  static DbBenchData data = [] {
    DbBenchData d;
    char pattern[] = "/tmp/zeph_bench_db_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return d;
    d.folder = pattern;
    fs::create_directories(d.folder / "Data/DB");
    // The names are relative on purpose: joined to the folder for writing here, and stored bare
    // for BM_ReadImagesWithXmlLayer, which opens them after main has changed the working folder.
    const std::pair<const char*, std::string> tables[] = {
        {"Data/DB/DB_Pilots.xml", DbBenchRiders()},
        {"Data/DB/DB_Rosters.xml", DbBenchRosters()},
        {"Data/DB/DB_Categories.xml", DbBenchCategories()},
        {"Data/DB/DB_Globals.xml", "<Globals><RaceMaxMembersCount>12</RaceMaxMembersCount></Globals>"},
    };
    CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
    for (const auto& [name, body] : tables) {
      const std::string path = (d.folder / name).string();
      // The temporary stream closes at the end of this statement, so the parser below sees the
      // whole file.
      std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << body;
      CZL_XmlDoc* doc = mng->OpenDocument(path.c_str(), true);
      // The order matters: the text is parsed, its binary form is computed from the parsed
      // document, and only then is it saved. The chain stops at the first step that fails.
      if (doc == nullptr || !mng->ParseDocument(doc, true) || !doc->PrecomputeBinaryData(false, nullptr, 0) ||
          !doc->SaveBinaryData(nullptr)) {
        std::fprintf(stderr, "cannot make the image of %s\n", path.c_str());
      }
      mng->Close(doc);
      d.files.push_back(name);
    }
    return d;
  }();
  return data;
}

// Every element's name and attributes touched: what the records' readers at least must do.
int DbBenchWalk(CZL_XmlElement* e) {
  // Counts the element itself and adds the counts of its children, so a root with two childless
  // children gives 3.
  int n = 1;
  e->GetNameW();
  // Each attribute is fetched through its name, so the baseline pays for a lookup by name as a
  // reader of records would. The values are dropped; only the work counts.
  for (int i = 0; i < e->GetAttributeCount(); ++i) e->GetAttributeW(e->GetAttributeName(i));
  e->GetStringW();
  for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) n += DbBenchWalk(c);
  return n;
}

// Each iteration builds the database from nothing and tears it down again, so no iteration profits
// from an earlier one and the teardown is part of the measured time.
void BM_LoadSampleDatabase(benchmark::State& state) {
  for (auto _ : state) {
    DB::CreateDataBase("Data\\DB\\");
    DB::LoadDataContents();
    DB::Load();
    benchmark::DoNotOptimize(DB::GetPilotCount());
    DB::DestroyDataBase();
  }
}

void BM_ReadImagesWithXmlLayer(benchmark::State& state) {
  DbBenchData& data = DbBenchDataSet();
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  int elements = 0;
  for (auto _ : state) {
    for (const std::string& name : data.files) {
      CZL_XmlDoc* doc = mng->OpenDocument(name.c_str(), true);
      // Walks only documents that were read. The total goes to DoNotOptimize below, which keeps
      // the compiler from dropping the walk as unused.
      if (mng->ReadOrWrite(doc, false)) elements += DbBenchWalk(doc->GetRoot());
      mng->Close(doc);
    }
    benchmark::DoNotOptimize(elements);
  }
}

// The riders' keys in an order that visits the whole table.
std::vector<CObjectId> DbBenchKeys() {
  std::vector<CObjectId> keys;
  // Steps of 7 through 400 entries meet each key exactly once, because 7 and 400 share no divisor:
  // index 57 gives 399 and index 58 wraps to 6. A count divisible by 7 would repeat some keys and
  // miss others.
  for (int i = 0; i < kRiders; ++i) keys.emplace_back(("PIL_" + std::to_string((i * 7) % kRiders)).c_str());
  return keys;
}

// One iteration looks up all 400 keys, so the printed time is for 400 searches, not one. Loading
// and key building stay outside the loop.
void BM_FindRecordById400(benchmark::State& state) {
  DB::CreateDataBase("Data\\DB\\");
  DB::Load();
  // A reference into the database, usable only until DestroyDataBase below.
  const DB::PilotList& riders = *DB::GetDataBase()->m_pPilotList;
  const std::vector<CObjectId> keys = DbBenchKeys();
  for (auto _ : state) {
    for (const CObjectId& key : keys) benchmark::DoNotOptimize(DB::FindRecordById(riders, key));
  }
  DB::DestroyDataBase();
}

void BM_StdFindIf400(benchmark::State& state) {
  DB::CreateDataBase("Data\\DB\\");
  DB::Load();
  const DB::PilotList& riders = *DB::GetDataBase()->m_pPilotList;
  std::vector<const DB::IPilot*> records;
  // The record pointers are gathered beforehand, so the baseline scans a plain contiguous array
  // and GetAt is not timed.
  for (int i = 0; i < riders.CountRecords(); ++i) records.push_back(riders.GetAt(static_cast<KIV::uint32>(i)));
  const std::vector<CObjectId> keys = DbBenchKeys();
  for (auto _ : state) {
    for (const CObjectId& key : keys) {
      // The scan stops at the first match. With each of the 400 riders sought once, that is 200.5
      // comparisons on average, about 80,200 per iteration.
      benchmark::DoNotOptimize(
          std::find_if(records.begin(), records.end(), [&](const DB::IPilot* p) { return p->GetId() == key; }));
    }
  }
  DB::DestroyDataBase();
}

}  // namespace

// The four share one unit, so the printed times can be compared directly.
BENCHMARK(BM_LoadSampleDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadImagesWithXmlLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindRecordById400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdFindIf400)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  DbBenchData& data = DbBenchDataSet();
  // Without the folder there is nothing to load, so the program ends before it changes the working
  // folder.
  if (data.files.empty()) return 1;
  const fs::path previous = fs::current_path();
  // The path "Data\DB\" and the stored file names are relative, so every load from here on depends
  // on this folder.
  fs::current_path(data.folder);
  CZL_XmlMng::GetInstance()->SetOptions(0);
  // A trial load before the timing: the counts printed should be 400 riders and 40 categories, and
  // anything else means the benchmarks would measure an incomplete database.
  DB::CreateDataBase("Data\\DB\\");
  DB::Load();
  std::printf("sample database: %d riders, %d categories\n", DB::GetPilotCount(), DB::GetCategoryCount());
  // Destroyed again because the benchmarks create their own database.
  DB::DestroyDataBase();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (below 1 is faster than the baseline):\n");
  reporter.PrintRatio("database load vs XML layer alone", "BM_LoadSampleDatabase", "BM_ReadImagesWithXmlLayer");
  reporter.PrintRatio("FindRecordById vs std::find_if (400 records)", "BM_FindRecordById400", "BM_StdFindIf400");
  benchmark::Shutdown();
  // Leaves the temporary folder before deleting it, so the process does not end up in a folder
  // that no longer exists.
  fs::current_path(previous);
  std::error_code ec;
  fs::remove_all(data.folder, ec);
  return 0;
}
