#include "RaceResultsTable.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/input/ControllerConfig.h"
#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "launcher/LauncherDialog.h"
#include "db/XmlColumns.h"
#include "genericlib/TextHelpers.h"
#include "savesystem/device/SaveDevice.h"
#include "savesystem/layer/ConfigReaders.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"
#include "savesystem/targets/Targets.h"

namespace raceresults {

namespace {

// The quick race's save package as the game's save configuration describes it: one container,
// "QuickRace", holding its header and its body (the game mode's configuration).
struct QuickRacePackage {
  QuickRacePackage() {
    package.m_PackageId = CObjectId("QuickRace");
    std::snprintf(package.m_szName, sizeof(package.m_szName), "%s", "QuickRace");
    for (const auto& [name, type] : {std::pair<const char*, KIV::uint32>{"Header", SaveSystem::SaveFileDescriptor::kTypeHeader},
                                     {"Body", SaveSystem::SaveFileDescriptor::kTypeBody}}) {
      auto* file = MemNew<SaveSystem::SaveFileDescriptor>();
      file->m_Id = CObjectId(name);
      std::snprintf(file->m_szFileName, sizeof(file->m_szFileName), "%s", name);
      file->m_uiType = type;
      file->m_iContains = SaveSystem::SaveFileDescriptor::kContainsSerializable;
      package.m_SaveFiles.PushBack(file);
    }
    packages.Insert(package.m_PackageId, &package);
  }
  ~QuickRacePackage() {
    for (int i = 0; i < package.m_SaveFiles.Count(); ++i) MemDelete(package.m_SaveFiles[i]);
    package.m_SaveFiles.Clear();
  }
  SaveSystem::PackageDescriptor package;
  SaveSystem::PackageMap packages;
};

// The packages of the game's save configuration: the core file its layer file names, read as the
// game reads it. False, with a message naming the file, when it cannot be read or has no "QuickRace".
bool ReadGamePackages(SaveSystem::SaveSystemCore& core, std::string& error) {
  const char* layer = SaveSystem::SaveSystemLayer::kLayerFile;
  std::string coreFile;
  const bool opened = SaveSystem::ReadConfigFile(layer, [&coreFile](CZL_XmlElement* root) {
    for (CZL_XmlElement* child = DB::FirstChildElement(root); child != nullptr; child = DB::NextChildElement(child)) {
      if (!DB::TagIsNoCase(child, u"CoreFile")) continue;
      char file[SaveSystem::SaveSystemCore::kMaxPath + 1] = {};
      if (const char16_t* text = SaveSystem::ElementText(child)) WStrToMultiByte(text, file, sizeof(file));
      coreFile = file;
    }
  });
  if (!opened) {
    error = std::string(layer) + ": the game's save configuration cannot be read";
    return false;
  }
  if (coreFile.empty() ||
      !SaveSystem::ReadConfigFile(coreFile.c_str(), [&core](CZL_XmlElement* root) { SaveSystem::ReadCoreFile(core, root); })) {
    error = std::string(layer) + ": its core file \"" + coreFile + "\" cannot be read";
    return false;
  }
  const SaveSystem::PackageDescriptor* package = core.FindPackage(CObjectId("QuickRace"));
  if (package == nullptr || package->FindSaveFile(CObjectId("Body")) == nullptr) {
    error = coreFile + ": no \"QuickRace\" package with a \"Body\" file";
    return false;
  }
  return true;
}

const char* ResultText(SaveSystem::EResult result) {
  switch (result) {
    case SaveSystem::FILE_NOT_FOUND:
      return "there is no saved quick race";
    case SaveSystem::CORRUPTED:
      return "the save is damaged (its sizes or its contents do not match the quick race's layout)";
    default:
      return "the save cannot be read";
  }
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text as UTF-8; empty when the dictionaries have none.
std::string ShownText(const TextLib::TextEntry& entry, CZL_ZTextDictionaryList& texts) {
  const char16_t* text = entry.GetText(&texts);
  std::string out;
  if (text == nullptr || TextLib::IsUndefinedText(text)) return out;
  for (; *text != 0; ++text) {
    const char32_t c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

namespace {

// The game folder's archives, database and texts while a read or the naming needs them.
struct OpenGameFolder {
  std::filesystem::path previous;
  bool mounted = false;
  bool database = false;
  CZL_ZTextDictionaryList texts;
};
OpenGameFolder* g_pOpenGame = nullptr;

}  // namespace

bool OpenGame(const std::string& gameFolder, std::string& error) {
  CloseGame();
  std::error_code ec;
  if (!std::filesystem::exists(gameFolder + "/mixfiles.lst", ec)) {
    error = gameFolder + ": no game folder (no \"mixfiles.lst\")";
    return false;
  }
  auto* open = new OpenGameFolder;
  open->previous = std::filesystem::current_path(ec);
  g_pOpenGame = open;
  std::filesystem::current_path(gameFolder, ec);
  open->mounted = true;
  if (ec || CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) {
    error = gameFolder + ": the game's archives cannot be mounted";
    CloseGame();
    return false;
  }
  if (DB::CreateDataBase("Data\\DB\\") != nullptr) {
    open->database = true;
    DB::LoadDataContents();
    DB::Load();
    open->texts.LoadDictionaryList("Data\\DictionariesList.xml");
  }
  return true;
}

void CloseGame() {
  OpenGameFolder* open = g_pOpenGame;
  if (open == nullptr) return;
  g_pOpenGame = nullptr;
  if (open->database) {
    open->texts.UnloadAll();
    DB::DestroyDataBase();
  }
  if (open->mounted) {
    // The file layer as it was before: no archive open or listed.
    UnmountGameArchives();
  }
  std::error_code ec;
  std::filesystem::current_path(open->previous, ec);
  delete open;
}

bool NameRidersOfOpenGame(std::vector<RaceTable>& tables, std::string& error) {
  bool named = false;
  if (g_pOpenGame != nullptr && g_pOpenGame->database) {
    for (RaceTable& table : tables) {
      for (ResultRow& row : table.rows) {
        const DB::IPilot* pilot = DB::FindPilot(CObjectId::FromUInt64(row.rider));
        if (pilot == nullptr && row.bike != 0) pilot = DB::FindPilot(CObjectId::FromUInt64(row.bike));
        if (pilot == nullptr) continue;
        named = true;
        row.riderName = ShownText(pilot->GetCompleteName(), g_pOpenGame->texts);
        if (const DB::Vehicle* vehicle = DB::FindVehicle(pilot->GetVehicleId())) {
          row.bikeName = ShownText(vehicle->m_Name, g_pOpenGame->texts);
        }
      }
    }
  }
  if (!named) {
    error = (g_pOpenGame != nullptr ? std::filesystem::current_path().string() : std::string("the game folder")) +
            ": its database knows none of the saved riders";
    return false;
  }
  return true;
}

bool NameRiders(const std::string& gameFolder, std::vector<RaceTable>& tables, std::string& error) {
  if (!OpenGame(gameFolder, error)) return false;
  const bool named = NameRidersOfOpenGame(tables, error);
  if (!named) error = gameFolder + ": its database knows none of the saved riders";
  CloseGame();
  return named;
}

std::string FormatTime(float seconds) {
  if (!(seconds >= 0.0f)) return "-";
  const long long ms = static_cast<long long>(static_cast<double>(seconds) * 1000.0 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
  return text;
}

bool ReadQuickRaceTables(const std::string& folder, std::vector<RaceTable>& tables, std::string& error) {
  tables.clear();
  if (!IsFolder(folder)) {
    error = folder + ": no such save folder";
    return false;
  }
  // The game keeps its saves in the launcher's settings folder under the application-data folder;
  // a folder that holds "Saves" itself is taken as it is.
  std::string root = folder;
  if (!IsFolder(root + "/Saves") && IsFolder(folder + kLauncherSettingsSubfolder + "/Saves")) {
    root = folder + kLauncherSettingsSubfolder;
  }
  const std::string savePath = root + "/Saves/QuickRace";
  if (!IsFolder(root + "/Saves")) {
    error = folder + "/Saves: no saves in this folder";
    return false;
  }
  // The serializers the game registers for its saves.
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::Serializable::RegisterSerializer(registry);
  GameData::PhantomDataSlots::RegisterSerializer(registry);
  GameData::XPEarned::RegisterSerializer(registry);

  // The package as the game's save configuration describes it; without a game folder, as the game
  // ships it.
  SaveSystem::SaveSystemCore configured;
  QuickRacePackage described;
  const SaveSystem::PackageMap* packages = &described.packages;
  SaveSystem::PackageDescriptor* package = &described.package;
  if (g_pOpenGame != nullptr) {
    if (!ReadGamePackages(configured, error)) return false;
    packages = &configured.GetPackages();
    package = configured.FindPackage(CObjectId("QuickRace"));
  }
  SaveSystem::PC_SaveDevice device;
  device.SetRoot(root.c_str());
  device.SetPackages(packages);
  auto config = std::make_unique<GameData::QuickRaceConfig>();
  // The weekend's options hold the player's key bindings: read over, the tool has no engine.
  auto options = std::make_unique<GameData::Options>();
  auto bindings = std::make_unique<SControllerConfigContainer>();
  bindings->UseGameActionMaps();
  options->m_pSavedControllerConfig = bindings.get();
  config->m_pOptions = options.get();
  SaveSystem::DeviceOperation operation;
  operation.m_pPackage = package;
  for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
    SaveSystem::DeviceOperation::ElementSlot element;
    element.m_pFile = package->m_SaveFiles[i];
    if (element.m_pFile->m_Id == CObjectId("Body")) {
      auto* target = MemNew<SaveSystem::MetadataElementTarget>(&registry);
      target->SetObject(GameData::QuickRaceConfig::GetMetadata(), config.get());
      target->Prepare();
      element.m_pTarget = target;
    }
    operation.m_Elements.PushBack(element);
  }
  const SaveSystem::EResult loaded = device.Load(operation, SaveSystem::SaveFileDescriptor::kTypeBody);
  if (loaded != SaveSystem::SUCCESS) {
    error = savePath + ": " + ResultText(loaded);
    return false;
  }
  GameData::EventContainer* weekend = config->m_pWeekendContainer;
  if (weekend == nullptr) {
    error = savePath + ": the save holds no weekend";
    return false;
  }
  for (int row = 0; row < static_cast<int>(weekend->GetHistorySize()); ++row) {
    const GameData::EventResult* result = weekend->GetRowResults(row);
    if (result == nullptr || result->GetUsedCount() == 0) continue;
    RaceTable table;
    // A session not raced yet holds its riders without places.
    bool placed = false;
    for (int i = 0; i < result->GetUsedCount(); ++i) {
      const GameData::ItemResults* item = result->GetItem(i);
      if (item == nullptr || !item->GetClassID().IsA(GameData::QuickRaceItemResults::s_ClassID)) continue;
      const auto* race = static_cast<const GameData::QuickRaceItemResults*>(item);
      // A rider of the weekend who did not start (no place, no lap, not retired) is not classified.
      if (race->Position < 0 && race->LapsDone <= 0 && !race->Retired && !item->m_DidNotFinish) continue;
      ResultRow out;
      placed = placed || race->Position >= 0;
      out.position = race->Position >= 0 ? race->Position + 1 : static_cast<int>(table.rows.size()) + 1;
      out.rider = item->GetParticipant().GetKey();
      if (const GameData::Participant* who = config->ParticipantsList_.FindParticipant(item->GetParticipant())) {
        if (const auto* vehicle = who->FindAddOn<GameData::VehicleInfoAddOn>()) out.bike = vehicle->GetRiderId().ToUInt64();
      }
      out.bestLap = race->BestLapTime;
      out.totalTime = race->TotalTime;
      out.laps = race->LapsDone;
      out.retired = race->Retired || item->m_DidNotFinish;
      out.validTime = race->IsTimeValid;
      table.rows.push_back(out);
    }
    if (table.rows.empty() || !placed) continue;
    // The saved items need not be in the order of their places (two riders close on the line can be
    // stored the other way round): the table is read by place.
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const ResultRow& a, const ResultRow& b) { return a.position < b.position; });
    table.session = "race " + std::to_string(tables.size() + 1);
    tables.push_back(std::move(table));
  }
  if (tables.empty()) {
    error = savePath + ": the saved weekend has no race results";
    return false;
  }
  return true;
}

std::string FormatTable(const RaceTable& table) {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "%-4s %-20s %-16s %-10s %-11s %s\n", "pos", "rider", "bike", "best lap",
                "time/gap", "status");
  text += line;
  const float leader = table.rows.empty() ? -1.0f : table.rows.front().totalTime;
  for (const ResultRow& row : table.rows) {
    std::string time;
    if (row.retired || !row.validTime || row.totalTime < 0.0f) {
      time = "-";
    } else if (&row == &table.rows.front() || leader < 0.0f) {
      time = FormatTime(row.totalTime);
    } else {
      char gap[32];
      std::snprintf(gap, sizeof gap, "+%.3f", static_cast<double>(row.totalTime - leader));
      time = gap;
    }
    char rider[24];
    char bike[24];
    std::snprintf(rider, sizeof rider, "%016llX", row.rider);
    if (row.bike != 0) {
      std::snprintf(bike, sizeof bike, "%016llX", row.bike);
    } else {
      std::snprintf(bike, sizeof bike, "-");
    }
    std::snprintf(line, sizeof line, "%-4d %-20s %-16s %-10s %-11s %s\n", row.position,
                  row.riderName.empty() ? rider : row.riderName.c_str(), row.bikeName.empty() ? bike : row.bikeName.c_str(),
                  FormatTime(row.bestLap).c_str(), time.c_str(), row.retired ? "retired" : "finished");
    text += line;
  }
  return text;
}

}  // namespace raceresults
