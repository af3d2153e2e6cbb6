/*
 * Turns the saves in a player's folder into race tables and profile statistics, and formats both
 * as text. The two readers work alike: they find the folder that holds "Saves", describe the
 * package to load, let the save device fill a game configuration object, and copy the wanted
 * values into plain rows. An open game folder is shared through one global pointer; while it is
 * set, the package layout comes from that game's configuration and its database supplies names. It
 * therefore has to be opened before reading and closed after naming. Opening it also changes the
 * working directory, so a relative save path given to a reader meanwhile is looked up from the
 * game folder.
 */
#include "RaceResultsTable.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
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
#include "gamedata/profile/MainMenuConfig.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "career/stats/ZEPHStats.h"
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

// A save package as the game's save configuration describes it: one container holding the named
// files (the quick race's "QuickRace": its header and its body, the game mode's configuration; the
// player's "GameProgression": its body, the main menu's configuration).
struct DescribedPackage {
  // Each pair gives a file's name and its type. The name serves twice, as the text the descriptor
  // stores and as the source of the id by which the readers later recognise "Body".
  DescribedPackage(const char* name, std::initializer_list<std::pair<const char*, KIV::uint32>> files) {
    package.m_PackageId = CObjectId(name);
    std::snprintf(package.m_szName, sizeof(package.m_szName), "%s", name);
    for (const auto& [file, type] : files) {
      // Allocated with MemNew, so the destructor has to release it with MemDelete.
      auto* descriptor = MemNew<SaveSystem::SaveFileDescriptor>();
      descriptor->m_Id = CObjectId(file);
      std::snprintf(descriptor->m_szFileName, sizeof(descriptor->m_szFileName), "%s", file);
      descriptor->m_uiType = type;
      descriptor->m_iContains = SaveSystem::SaveFileDescriptor::kContainsSerializable;
      package.m_SaveFiles.PushBack(descriptor);
    }
    // The map is given the address of the member beside it, so it describes this object for as
    // long as the object stays in place.
    packages.Insert(package.m_PackageId, &package);
  }
  ~DescribedPackage() {
    for (int i = 0; i < package.m_SaveFiles.Count(); ++i) MemDelete(package.m_SaveFiles[i]);
    package.m_SaveFiles.Clear();
  }
  // A copy would carry a map still pointing at the package of the object it was copied from, and
  // both destructors would delete the same file descriptors.
  DescribedPackage(const DescribedPackage&) = delete;
  DescribedPackage& operator=(const DescribedPackage&) = delete;
  SaveSystem::PackageDescriptor package;
  SaveSystem::PackageMap packages;
};

// The packages of the game's save configuration: the core file its layer file names, read as the
// game reads it. False, with a message naming the file, when it cannot be read or has no such
// package with a "Body" file.
bool ReadGamePackages(SaveSystem::SaveSystemCore& core, const char* packageName, std::string& error) {
  // Two files are read in turn: the layer file gives the name of the core file, and the core file
  // fills the core with its packages. Both names are opened as they stand, which is why the
  // readers come here only while a game folder is open.
  const char* layer = SaveSystem::SaveSystemLayer::kLayerFile;
  std::string coreFile;
  const bool opened = SaveSystem::ReadConfigFile(layer, [&coreFile](CZL_XmlElement* root) {
    for (CZL_XmlElement* child = DB::FirstChildElement(root); child != nullptr; child = DB::NextChildElement(child)) {
      if (!DB::TagIsNoCase(child, u"CoreFile")) continue;
      // Zeroed, so that a CoreFile element without text gives an empty name, which is refused
      // below. If the element occurs more than once, the last one counts.
      char file[SaveSystem::SaveSystemCore::kMaxPath + 1] = {};
      if (const char16_t* text = SaveSystem::ElementText(child)) WStrToMultiByte(text, file, sizeof(file));
      coreFile = file;
    }
  });
  if (!opened) {
    error = std::string(layer) + ": the game's save configuration cannot be read";
    return false;
  }
  // The empty name is tested first, so no attempt is made to open a file without a name.
  if (coreFile.empty() ||
      !SaveSystem::ReadConfigFile(coreFile.c_str(), [&core](CZL_XmlElement* root) { SaveSystem::ReadCoreFile(core, root); })) {
    error = std::string(layer) + ": its core file \"" + coreFile + "\" cannot be read";
    return false;
  }
  // The readers attach their configuration object to the file whose id is "Body". A package
  // without it would leave nothing to load into, so it is refused here with the name of the core
  // file.
  const SaveSystem::PackageDescriptor* package = core.FindPackage(CObjectId(packageName));
  if (package == nullptr || package->FindSaveFile(CObjectId("Body")) == nullptr) {
    error = coreFile + ": no \"" + packageName + "\" package with a \"Body\" file";
    return false;
  }
  return true;
}

// What went wrong reading the save of `what` ("quick race", "profile").
std::string ResultText(SaveSystem::EResult result, const char* what) {
  // The text is put after the save's path by the callers, giving for example "<path>: there is no
  // saved quick race".
  switch (result) {
    case SaveSystem::FILE_NOT_FOUND:
      return std::string("there is no saved ") + what;
    case SaveSystem::CORRUPTED:
      return std::string("the save is damaged (its sizes or its contents do not match the ") + what + "'s layout)";
    default:
      return "the save cannot be read";
  }
}

// A path that cannot be examined counts as no folder, whatever the cause. Links are followed, so a
// link to a folder is accepted.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The text as UTF-8; empty when the dictionaries have none.
std::string ShownText(const TextLib::TextEntry& entry, CZL_ZTextDictionaryList& texts) {
  const char16_t* text = entry.GetText(&texts);
  std::string out;
  // An undefined text is treated like an absent one: the empty result makes the table fall back to
  // the identifier.
  if (text == nullptr || TextLib::IsUndefinedText(text)) return out;
  for (; *text != 0; ++text) {
    const char32_t c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: the upper bits go behind the mark 0xC0, the lower six behind 0x80. For example
      // 0xE9 (é) gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes, carrying four, six and six bits. For example 0x20AC (€) gives 0xE2, 0x82,
      // 0xAC.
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
  // The working directory before the game folder was entered; CloseGame goes back to it.
  std::filesystem::path previous;
  // Set before mounting is tried, so that a mount that fails halfway is undone as well.
  bool mounted = false;
  // True once the database was created. A folder can be open without one, so lookups test this
  // flag and not just the pointer.
  bool database = false;
  CZL_ZTextDictionaryList texts;
};
// Null when no game folder is open. OpenGame sets it and CloseGame frees it; the readers and the
// naming only look at it.
OpenGameFolder* g_pOpenGame = nullptr;

}  // namespace

// On success the folder stays open until CloseGame. A database that cannot be created is not an
// error here: the archives still serve to read the save configuration, and NameRidersOfOpenGame
// reports that nobody could be named.
bool OpenGame(const std::string& gameFolder, std::string& error) {
  // Whatever was open is closed first, which also restores the working directory. A relative
  // gameFolder is thus resolved from the original directory and not from inside the previous game
  // folder.
  CloseGame();
  std::error_code ec;
  if (!std::filesystem::exists(gameFolder + "/mixfiles.lst", ec)) {
    error = gameFolder + ": no game folder (no \"mixfiles.lst\")";
    return false;
  }
  auto* open = new OpenGameFolder;
  // Has to be taken before the directory changes below, or CloseGame would return to the game
  // folder itself.
  open->previous = std::filesystem::current_path(ec);
  // Published before the steps that can fail, because CloseGame finds what it must undo through
  // this pointer.
  g_pOpenGame = open;
  std::filesystem::current_path(gameFolder, ec);
  open->mounted = true;
  // The file system is created before the archives are mounted on it; a failure of the directory
  // change, kept in ec, skips both.
  if (ec || CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) {
    error = gameFolder + ": the game's archives cannot be mounted";
    CloseGame();
    return false;
  }
  // The path is relative, like that of the dictionaries below, so both depend on the game folder
  // being the working directory and on its archives being mounted.
  if (DB::CreateDataBase("Data\\DB\\") != nullptr) {
    open->database = true;
    DB::LoadDataContents();
    DB::Load();
    open->texts.LoadDictionaryList("Data\\DictionariesList.xml");
  }
  return true;
}

// Undoes OpenGame in reverse: texts, database, archives, working directory. It does nothing when
// no folder is open, so callers can call it on every path, also after an OpenGame that failed and
// already cleaned up.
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

// One rider found is enough for success. Rows whose rider is unknown keep their empty names and
// are printed with their identifiers, so a save with riders the database lacks can still be shown.
bool NameRidersOfOpenGame(std::vector<RaceTable>& tables, std::string& error) {
  bool named = false;
  if (g_pOpenGame != nullptr && g_pOpenGame->database) {
    for (RaceTable& table : tables) {
      for (ResultRow& row : table.rows) {
        const DB::IPilot* pilot = DB::FindPilot(CObjectId::FromUInt64(row.rider));
        // The bike field holds the rider id of the participant's vehicle add-on, so it is looked
        // up among the pilots too. It helps when the participant's own key is no pilot of the
        // database; 0 means there is no such id.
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
    // OpenGame made the game folder the working directory, so the current path is the folder to
    // name in the message.
    error = (g_pOpenGame != nullptr ? std::filesystem::current_path().string() : std::string("the game folder")) +
            ": its database knows none of the saved riders";
    return false;
  }
  return true;
}

// Opens, names and closes in one call. The names are copied into the rows as strings of their own,
// so they outlive the dictionaries closed here. Any game folder that was open before is closed as
// well.
bool NameRiders(const std::string& gameFolder, std::vector<RaceTable>& tables, std::string& error) {
  if (!OpenGame(gameFolder, error)) return false;
  const bool named = NameRidersOfOpenGame(tables, error);
  // Replaces the message with one that shows the folder as the caller wrote it.
  if (!named) error = gameFolder + ": its database knows none of the saved riders";
  CloseGame();
  return named;
}

std::string FormatTime(float seconds) {
  // Written as a negated comparison so that a NaN is caught together with the negative values.
  if (!(seconds >= 0.0f)) return "-";
  // Rounded to whole milliseconds before being split, so that a carry reaches the minutes: 59.9996
  // becomes 60000 ms and prints as "1:00.000", never as "0:60.000". In the same way 83.456 gives
  // 83456 ms and "1:23.456".
  const long long ms = static_cast<long long>(static_cast<double>(seconds) * 1000.0 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
  return text;
}

namespace {

// The folder that holds "Saves": the game keeps its saves in the launcher's settings folder under the
// application-data folder; a folder that holds "Saves" itself is taken as it is.
bool FindSaveRoot(const std::string& folder, std::string& root, std::string& error) {
  if (!IsFolder(folder)) {
    error = folder + ": no such save folder";
    return false;
  }
  root = folder;
  // The folder itself wins when both places hold "Saves"; the launcher's subfolder is tried only
  // when the first has none.
  if (!IsFolder(root + "/Saves") && IsFolder(folder + kLauncherSettingsSubfolder + "/Saves")) {
    root = folder + kLauncherSettingsSubfolder;
  }
  if (!IsFolder(root + "/Saves")) {
    error = folder + "/Saves: no saves in this folder";
    return false;
  }
  return true;
}

// The serializers the game registers for its saves.
void RegisterGameSerializers(SaveSystem::SerializerRegistry& registry) {
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::Serializable::RegisterSerializer(registry);
  GameData::PhantomDataSlots::RegisterSerializer(registry);
  GameData::XPEarned::RegisterSerializer(registry);
}

}  // namespace

// The tables are emptied first and filled only from sessions that were raced. False comes with a
// message in error, also when the save loads but no session has a result.
bool ReadQuickRaceTables(const std::string& folder, std::vector<RaceTable>& tables, std::string& error) {
  tables.clear();
  std::string root;
  if (!FindSaveRoot(folder, root, error)) return false;
  // Used in the messages only; the device gets the root and the packages and finds the save from
  // them.
  const std::string savePath = root + "/Saves/QuickRace";
  SaveSystem::SerializerRegistry registry;
  RegisterGameSerializers(registry);

  // The package as the game's save configuration describes it; without a game folder, as the game
  // ships it.
  SaveSystem::SaveSystemCore configured;
  DescribedPackage described("QuickRace", {{"Header", SaveSystem::SaveFileDescriptor::kTypeHeader},
                                           {"Body", SaveSystem::SaveFileDescriptor::kTypeBody}});
  // These two pointers switch together from the built-in description to the configured one. Both
  // descriptions are locals of this function, declared before the device, so they outlive its use
  // of them.
  const SaveSystem::PackageMap* packages = &described.packages;
  SaveSystem::PackageDescriptor* package = &described.package;
  if (g_pOpenGame != nullptr) {
    if (!ReadGamePackages(configured, "QuickRace", error)) return false;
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
  // The action maps are set up before the load, since the saved options read their key bindings
  // into this container.
  bindings->UseGameActionMaps();
  options->m_pSavedControllerConfig = bindings.get();
  config->m_pOptions = options.get();
  SaveSystem::DeviceOperation operation;
  operation.m_pPackage = package;
  // Every file of the package gets an element, in the package's order, but only "Body" gets a
  // target to be read into. The header goes along without one.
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
  // Asks for the body type, the one whose element has a target; config is filled when this returns
  // SUCCESS.
  const SaveSystem::EResult loaded = device.Load(operation, SaveSystem::SaveFileDescriptor::kTypeBody);
  if (loaded != SaveSystem::SUCCESS) {
    error = savePath + ": " + ResultText(loaded, "quick race");
    return false;
  }
  GameData::EventContainer* weekend = config->m_pWeekendContainer;
  if (weekend == nullptr) {
    error = savePath + ": the save holds no weekend";
    return false;
  }
  // One row of the history is one session. Rows without results are passed over and do not use up
  // a race number.
  for (int row = 0; row < static_cast<int>(weekend->GetHistorySize()); ++row) {
    const GameData::EventResult* result = weekend->GetRowResults(row);
    if (result == nullptr || result->GetUsedCount() == 0) continue;
    RaceTable table;
    // A session not raced yet holds its riders without places.
    bool placed = false;
    for (int i = 0; i < result->GetUsedCount(); ++i) {
      const GameData::ItemResults* item = result->GetItem(i);
      // The class is checked before the static_cast below, since a result can hold items of other
      // kinds, which have no race fields.
      if (item == nullptr || !item->GetClassID().IsA(GameData::QuickRaceItemResults::s_ClassID)) continue;
      const auto* race = static_cast<const GameData::QuickRaceItemResults*>(item);
      // A rider of the weekend who did not start (no place, no lap, not retired) is not classified.
      if (race->Position < 0 && race->LapsDone <= 0 && !race->Retired && !item->m_DidNotFinish) continue;
      ResultRow out;
      placed = placed || race->Position >= 0;
      // Saved places count from 0, so 0 becomes 1. A rider without a place gets the number of the
      // next row: read after four others, a retired rider is shown as 5.
      out.position = race->Position >= 0 ? race->Position + 1 : static_cast<int>(table.rows.size()) + 1;
      out.rider = item->GetParticipant().GetKey();
      if (const GameData::Participant* who = config->ParticipantsList_.FindParticipant(item->GetParticipant())) {
        // The add-on's rider id stands for the bike: naming reaches the vehicle through that
        // pilot, and FormatTable prints it when no name is found.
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
    // Numbered by the tables kept so far, not by history row: if row 0 was not raced, row 1
    // becomes "race 1".
    table.session = "race " + std::to_string(tables.size() + 1);
    tables.push_back(std::move(table));
  }
  if (tables.empty()) {
    error = savePath + ": the saved weekend has no race results";
    return false;
  }
  return true;
}

namespace {

// Copies the counters of one track. The track's name needs the open game's database, so it has to
// be open while the profile is read; otherwise the name stays empty and the identifier is printed.
TrackRow RowOf(const ZEPHStats::TrackStats& stats) {
  TrackRow row;
  row.track = stats.m_oTrackId.ToUInt64();
  row.raced = stats.m_uiRacedTimes;
  row.won = stats.m_uiRaceWon;
  row.second = stats.m_uiRaceSecond;
  row.third = stats.m_uiRaceThird;
  row.gpWon = stats.m_uiGPWon;
  row.gpSecond = stats.m_uiGPSecond;
  row.gpThird = stats.m_uiGPThird;
  row.poles = stats.m_uiPolePositions;
  if (g_pOpenGame != nullptr && g_pOpenGame->database) {
    if (const DB::Track* track = DB::FindTrack(stats.m_oTrackId)) row.trackName = track->m_OnlineServiceName.c_str();
  }
  return row;
}

// A track counts as soon as one of its eight numbers is above zero, so a pole position without a
// counted race is enough.
bool Counted(const TrackRow& row) {
  return row.raced + row.won + row.second + row.third + row.gpWon + row.gpSecond + row.gpThird + row.poles > 0;
}

// The block's tracks with anything counted, in stored order.
void AddRows(const KIV::CGrowableArray<ZEPHStats::TrackStats>& rows, StatsBlock& block) {
  for (int i = 0; i < rows.Count(); ++i) {
    TrackRow row = RowOf(rows[i]);
    if (Counted(row)) block.rows.push_back(row);
  }
}

// A category other than the three known ones is shown as its identifier in 16 hexadecimal digits,
// for which the buffer has room with the closing zero.
std::string CategoryName(const CObjectId& id) {
  if (id == ZEPHStats::AnyCategoryId()) return "Any";
  if (id == ZEPHStats::MX1CategoryId()) return "MX1";
  if (id == ZEPHStats::MX2CategoryId()) return "MX2";
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(id.ToUInt64()));
  return text;
}

}  // namespace

// Follows the same path as ReadQuickRaceTables, with a package that has no header and a main menu
// configuration as the target. On failure stats stays reset, so no values of an earlier read
// remain.
bool ReadProfileStats(const std::string& folder, ProfileStats& stats, std::string& error) {
  stats = ProfileStats();
  std::string root;
  if (!FindSaveRoot(folder, root, error)) return false;
  const std::string savePath = root + "/Saves/GameProgression";
  SaveSystem::SerializerRegistry registry;
  RegisterGameSerializers(registry);
  SaveSystem::SaveSystemCore configured;
  DescribedPackage described("GameProgression", {{"Body", SaveSystem::SaveFileDescriptor::kTypeBody}});
  const SaveSystem::PackageMap* packages = &described.packages;
  SaveSystem::PackageDescriptor* package = &described.package;
  if (g_pOpenGame != nullptr) {
    if (!ReadGamePackages(configured, "GameProgression", error)) return false;
    packages = &configured.GetPackages();
    package = configured.FindPackage(CObjectId("GameProgression"));
  }
  SaveSystem::PC_SaveDevice device;
  device.SetRoot(root.c_str());
  device.SetPackages(packages);
  auto config = std::make_unique<GameData::MainMenuConfig>(nullptr);
  // The profile's options hold the player's key bindings: read over, the tool has no engine.
  auto bindings = std::make_unique<SControllerConfigContainer>();
  bindings->UseGameActionMaps();
  // The options are part of this configuration object, so the bindings are attached to them
  // directly, before the load reads over them.
  config->GetOptions().m_pSavedControllerConfig = bindings.get();
  SaveSystem::DeviceOperation operation;
  operation.m_pPackage = package;
  for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
    SaveSystem::DeviceOperation::ElementSlot element;
    element.m_pFile = package->m_SaveFiles[i];
    if (element.m_pFile->m_Id == CObjectId("Body")) {
      auto* target = MemNew<SaveSystem::MetadataElementTarget>(&registry);
      target->SetObject(GameData::MainMenuConfig::GetMetadata(), config.get());
      target->Prepare();
      element.m_pTarget = target;
    }
    operation.m_Elements.PushBack(element);
  }
  const SaveSystem::EResult loaded = device.Load(operation, SaveSystem::SaveFileDescriptor::kTypeBody);
  if (loaded != SaveSystem::SUCCESS) {
    error = savePath + ": " + ResultText(loaded, "profile");
    return false;
  }
  const ZEPHStats::SinglePlayerStats& single = config->GetZEPHStats().m_oSinglePlayerStats;
  const KIV::CGrowableArray<ZEPHStats::CategoryStats>& categories = single.m_oAllGameModesStats.m_aoCategoryStats;
  // One block for each category, in stored order, even if all its counts are zero; only its tracks
  // are filtered. The totals are the category's own saved counters, not sums over the tracks.
  for (int i = 0; i < categories.Count(); ++i) {
    const ZEPHStats::CategoryStats& category = categories[i];
    StatsBlock block;
    block.name = CategoryName(category.m_oCategoryId);
    block.totals.raced = category.m_uiRacedTimes;
    block.totals.won = category.m_uiRaceWon;
    block.totals.second = category.m_uiRaceSecond;
    block.totals.third = category.m_uiRaceThird;
    block.totals.gpWon = category.m_uiGPWon;
    block.totals.gpSecond = category.m_uiGPSecond;
    block.totals.gpThird = category.m_uiGPThird;
    block.totals.poles = category.m_uiPolePositions;
    AddRows(category.m_aoTrackStats, block);
    stats.blocks.push_back(block);
  }
  // The career is kept apart from the categories in the save. It becomes the last block, and its
  // further counters go straight into stats.
  const ZEPHStats::CareerStats& career = single.m_oCareerStats;
  StatsBlock block;
  block.name = "career";
  block.totals.raced = career.m_uiRacedTimes;
  block.totals.won = career.m_uiRaceWon;
  block.totals.second = career.m_uiRaceSecond;
  block.totals.third = career.m_uiRaceThird;
  block.totals.gpWon = career.m_uiGPWon;
  block.totals.gpSecond = career.m_uiGPSecond;
  block.totals.gpThird = career.m_uiGPThird;
  block.totals.poles = career.m_uiPolePositions;
  AddRows(career.m_aoTrackStats, block);
  stats.blocks.push_back(block);
  stats.objectivesMet = career.m_uiRaceObjectiveWon;
  stats.objectivesMissed = career.m_uiRaceObjectiveLost;
  stats.opponentBeaten = career.m_uiSpecialOpponentWon;
  stats.opponentNotBeaten = career.m_uiSpecialOpponentLost;
  stats.seasonsEnded = career.m_uiSeasonsEnded;
  stats.titlesMX1 = career.m_uiMX1WonChampionships;
  stats.titlesMX2 = career.m_uiMX2WonChampionships;
  stats.teamChanges = career.m_uiTeamChanges;
  stats.teamDismisses = career.m_uiTeamDismisses;
  return true;
}

std::string FormatProfileStats(const ProfileStats& stats) {
  std::string text;
  char line[256];
  // Writes into the shared line buffer but returns a copy, so the buffer can be used again for the
  // next row.
  const auto counts = [&line](const TrackRow& row) {
    std::snprintf(line, sizeof line,
                  "races %d, won %d, second %d, third %d, Grand Prix won %d, second %d, third %d, pole positions %d",
                  row.raced, row.won, row.second, row.third, row.gpWon, row.gpSecond, row.gpThird, row.poles);
    return std::string(line);
  };
  for (const StatsBlock& block : stats.blocks) {
    text += block.name + ": " + counts(block.totals) + "\n";
    for (const TrackRow& row : block.rows) {
      char id[24];
      std::snprintf(id, sizeof id, "%016llX", row.track);
      text += "  " + (row.trackName.empty() ? std::string(id) : row.trackName) + ": " + counts(row) + "\n";
    }
  }
  // Nine numbers of up to eleven characters each still fit the 256 bytes together with the words.
  std::snprintf(line, sizeof line,
                "career objectives: team %d met, %d missed; special opponent %d beaten, %d not; %d season(s) ended; "
                "titles MX1 %d, MX2 %d; %d team change(s), %d dismissal(s)\n",
                stats.objectivesMet, stats.objectivesMissed, stats.opponentBeaten, stats.opponentNotBeaten,
                stats.seasonsEnded, stats.titlesMX1, stats.titlesMX2, stats.teamChanges, stats.teamDismisses);
  text += line;
  return text;
}

// Expects the rows sorted by position, as ReadQuickRaceTables leaves them: the first row is taken
// as the winner whose time the gaps refer to.
std::string FormatTable(const RaceTable& table) {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "%-4s %-20s %-16s %-10s %-11s %s\n", "pos", "rider", "bike", "best lap",
                "time/gap", "status");
  text += line;
  // A negative value means that there is no time to measure gaps from, which is also the case for
  // an empty table.
  const float leader = table.rows.empty() ? -1.0f : table.rows.front().totalTime;
  for (const ResultRow& row : table.rows) {
    std::string time;
    if (row.retired || !row.validTime || row.totalTime < 0.0f) {
      time = "-";
    } else if (&row == &table.rows.front() || leader < 0.0f) {
      time = FormatTime(row.totalTime);
    } else {
      char gap[32];
      // For example 1203.75 behind a winner at 1200.5 prints as "+3.250". Gaps stay in seconds,
      // also above a minute.
      std::snprintf(gap, sizeof gap, "+%.3f", static_cast<double>(row.totalTime - leader));
      time = gap;
    }
    char rider[24];
    char bike[24];
    std::snprintf(rider, sizeof rider, "%016llX", row.rider);
    // 0 stands for no bike and prints as "-", not as sixteen zeros.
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
