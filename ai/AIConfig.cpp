/*
 * Loads the AI riders' tuning from XML and keeps it for lookup. Start-up reads a base parameter
 * set, the rider skills and the difficulty levels; each race load then frees the parameter set and
 * builds it again by reading several files into one object, later files over earlier ones. After a
 * layer is read the whole set is checked for non-finite numbers, and the first offending file is
 * remembered until the next race load. A race load ends by publishing the finished set in the
 * metadata registry, so the layering has to be complete before that step.
 */
#include "ai/AIConfig.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "gamedata/GameDataIds.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlChildReaders.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace {

constexpr const char* kDataFolder = "DATA\\";

struct ClassFile {
  CObjectId raceClass;
  const char* fileName;
};
// Tested in this order; the first equal identifier wins.
constexpr ClassFile kClassFiles[] = {
    {CObjectId("Tarvex"), "AIParams_Tarvex.xml"},
    {CObjectId("Tarvex2"), "AIParams_Tarvex2.xml"},
    {CObjectId("Tarvex3"), "AIParams_Tarvex3.xml"},
    {GameDataIds::kMX1, "AIParams_MX1.xml"},
    {GameDataIds::kMX2, "AIParams_MX2.xml"},
};

const KIV::LogContext& AIConfigLog() {
  static const KIV::LogContext log("/GAME/AI/MANAGER");
  return log;
}

// The folder must bring its own trailing separator: "DATA\" and "AIParams.xml" give
// "DATA\AIParams.xml". A null folder leaves the bare file name, and a path longer than the buffer
// is cut but still terminated.
void JoinPath(char* out, size_t size, const char* folder, const char* file) {
  std::snprintf(out, size, "%s%s", folder != nullptr ? folder : "", file);
}

// Opens and parses a document; null when it cannot be read.
CZL_XmlDoc* OpenParsed(const char* path) {
  // A returned document has a root and belongs to the caller, who must close it through the
  // manager. On null there is nothing to close, because a document that opened but failed to parse
  // is closed here.
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return nullptr;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return nullptr;
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    manager->Close(doc);
    return nullptr;
  }
  return doc;
}

}  // namespace

AIConfig::~AIConfig() {
  DestroyAIRecord(m_pParams);
  DestroyAIRecord(m_pDriverSkillList);
}

// The match is exact, so "Tarvex2" does not fall back to the "Tarvex" row, and an unknown class
// gives null, which leaves its class layer out.
const char* AIConfig::GetClassFile(const CObjectId& raceClass) {
  for (const ClassFile& row : kClassFiles) {
    if (row.raceClass == raceClass) return row.fileName;
  }
  return nullptr;
}

// Reads one layer into the existing set. The null test covers a set that could not be created:
// each layer of the load then returns here, and LoadRaceParams sees the null at its end.
void AIConfig::ReadParamsFile(const char* path) {
  if (m_pParams == nullptr) return;
  CZL_XmlDoc* doc = OpenParsed(path);
  if (doc == nullptr) return;
  CZL_XmlElement* root = doc->GetRoot();
  // A layer that names the track record replaces it whole (the reader would fill the old one).
  if (root->FindChild(u"TrackAIConfig") != nullptr) {
    // The pointer is cleared after the free so that the reader meets an empty slot, not a freed
    // record.
    DestroyAIRecord(m_pParams->TrackAIConfig);
    m_pParams->TrackAIConfig = nullptr;
  }
  XmlMetadataReader reader;
  reader.ReadElement(root, m_pParams, AI_Parameters::GetMetadata());
  CZL_XmlMng::GetInstance()->Close(doc);
  // A "nan" or "inf" makes the riders' delays, speeds and steering NaN (a rider whose start delay is
  // NaN never leaves the grid): the first layer that gives one is kept as the refused file.
  std::string error;
  // The check covers the merged set, not just this layer's values. A bad number from the first
  // layer would still be there after the second, so once a file is recorded the check is skipped
  // and the blame stays with the layer that brought it in.
  if (m_refusedFile.empty() && !CheckRecordNumbers(m_pParams, AI_Parameters::GetMetadata(), error)) {
    m_refusedFile = path;
    m_refusal = error;
    AIConfigLog().Error("%s: %s: the AI parameters are refused", path, error.c_str());
  }
}

void AIConfig::LoadParams(const char* folder, bool replace) {
  if (replace) {
    // This frees the set that earlier GetParams and GetTrackConfig calls returned, so those
    // pointers must be fetched again after a replacing load.
    DestroyAIRecord(m_pParams);
    m_pParams = static_cast<AI_Parameters*>(AI_Parameters::GetMetadata()->CreateInstance());
  }
  char path[512];
  JoinPath(path, sizeof path, folder, "AIParams.xml");
  ReadParamsFile(path);
}

void AIConfig::LoadClassParams(const char* folder, bool replace, const CObjectId& raceClass) {
  LoadParams(folder, replace);
  const char* classFile = GetClassFile(raceClass);
  if (classFile == nullptr) return;
  char path[512];
  JoinPath(path, sizeof path, folder, classFile);
  ReadParamsFile(path);
}

// For "Tarvex2" the order is DATA\AIParams.xml, DATA\AIParams_Tarvex2.xml, then the same two names
// in the track folder. Only the first call replaces the set; passing true in the second would
// throw away the DATA layers.
void AIConfig::LoadRaceParams(const char* trackFolder, const CObjectId& raceClass) {
  m_refusedFile.clear();
  m_refusal.clear();
  LoadClassParams(kDataFolder, true, raceClass);
  LoadClassParams(trackFolder, false, raceClass);
  if (m_pParams == nullptr) {
    KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
    KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
    return;
  }
  // The load above made a new object, so the registry has to be given its address again. The track
  // entry is removed when no layer supplied a track record, or it would still name an earlier
  // race's.
  KIV::MetadataRegistry::AddEntry("Race.AIConfig", m_pParams, AI_Parameters::GetMetadata());
  if (m_pParams->TrackAIConfig != nullptr) {
    KIV::MetadataRegistry::AddEntry("Race.Track.AIConfig", m_pParams->TrackAIConfig, Track_AIConfig::GetMetadata());
  } else {
    KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
  }
}

// The base parameters are read here too, so a set exists before any race load. A bad number in
// them is reported through GetRefusedFile, not through the start refusal.
void AIConfig::LoadDriversAndDifficulties() {
  m_startRefusal.clear();
  LoadParams(kDataFolder, true);
  LoadDrivers("DATA\\AI_Drivers.xml");
  LoadDifficulties("DATA\\AI_Difficulties.xml");
}

void AIConfig::LoadDrivers(const char* path) {
  // The old list goes first and the new one is stored only after it has been read and checked. A
  // failure on the way therefore leaves no skills at all, and FindDriver returns null.
  DestroyAIRecord(m_pDriverSkillList);
  m_pDriverSkillList = nullptr;
  auto* list = static_cast<DriverSkillList*>(DriverSkillList::GetMetadata()->CreateInstance());
  if (list == nullptr) return;
  XmlMetadataReader reader;
  if (reader.ReadFile(path, list, DriverSkillList::GetMetadata()) == nullptr) {
    DestroyAIRecord(list);
    return;
  }
  // A skill that is not a number makes the rider's target speeds and braking NaN.
  std::string error;
  if (!CheckRecordNumbers(list, DriverSkillList::GetMetadata(), error)) {
    RefuseStartFile(path, error);
    DestroyAIRecord(list);
    return;
  }
  m_pDriverSkillList = list;
}

void AIConfig::RefuseStartFile(const char* path, const std::string& error) {
  AIConfigLog().Error("%s: %s: the file is refused", path, error.c_str());
  // Each refusal is logged, but only the first is kept, so a bad drivers file is not hidden by a
  // bad difficulties file read after it.
  if (m_startRefusal.empty()) m_startRefusal = std::string("\"") + path + "\" " + error;
}

void AIConfig::LoadDifficulties(const char* path) {
  CZL_XmlDoc* doc = OpenParsed(path);
  if (doc == nullptr) return;
  CZL_XmlElement* root = doc->GetRoot();
  for (int i = 0; i < root->GetChildCount(); ++i) {
    CZL_XmlElement* level = root->GetChild(i);
    if (level == nullptr || level->IsComment() || level->IsText()) continue;
    // Each level is read in order, whatever its name.
    CZL_XmlReadTrace::TookElement(level);
    AIDifficultyModifiers values;
    XmlReadChildFloat("RacePerformanceModifier", &values.RacePerformanceModifier, level);
    XmlReadChildFloat("TimeGenerationModifier", &values.TimeGenerationModifier, level);
    XmlReadChildFloat("ScrubProbModifier", &values.ScrubProbModifier, level);
    XmlReadChildFloat("ScrubSuccessModifier", &values.ScrubSuccessModifier, level);
    XmlReadChildFloat("BStartProbModifier", &values.BStartProbModifier, level);
    // The modifiers scale the riders' performance, times and chances: a level is refused whole.
    const float* numbers[] = {&values.RacePerformanceModifier, &values.TimeGenerationModifier, &values.ScrubProbModifier,
                              &values.ScrubSuccessModifier, &values.BStartProbModifier};
    const char* names[] = {"RacePerformanceModifier", "TimeGenerationModifier", "ScrubProbModifier",
                           "ScrubSuccessModifier", "BStartProbModifier"};
    bool finite = true;
    for (int n = 0; n < 5 && finite; ++n) {
      if (std::isfinite(*numbers[n])) continue;
      finite = false;
      // The count is taken before the push, so it is the index this level would have had: with two
      // levels stored, the third is reported as "level 2".
      RefuseStartFile(path, "level " + std::to_string(m_DifficultyModifiers.Count()) + " \"" + names[n] +
                                "\" is not a finite number");
    }
    // Stopping keeps position and index in step. If level 1 were skipped and reading went on,
    // level 2 would be stored at index 1 and answer for the wrong difficulty. Levels stored before
    // the bad one stay, and the break still reaches the Close below.
    if (!finite) break;
    if (!m_DifficultyModifiers.PushBack(values)) break;
  }
  CZL_XmlMng::GetInstance()->Close(doc);
}

// The result points into the skill list, so it is valid only until LoadDrivers replaces that list.
const Driver_AIConfig* AIConfig::FindDriver(const CObjectId& riderId) const {
  if (m_pDriverSkillList == nullptr) return nullptr;
  for (const Driver_AIConfig& driver : m_pDriverSkillList->Driver) {
    if (driver.DriverId == riderId) return &driver;
  }
  return &m_pDriverSkillList->DefaultSkills;
}

const AIDifficultyModifiers* AIConfig::GetDifficulty(int index) const {
  if (index < 0 || index >= m_DifficultyModifiers.Count()) return nullptr;
  return &m_DifficultyModifiers[index];
}

Track_AIConfig* AIConfig::GetTrackConfig() const { return m_pParams != nullptr ? m_pParams->TrackAIConfig : nullptr; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Properties are described by byte offset. The class has a virtual destructor and so is not
// standard-layout, which is why the offsetof warning is silenced around this function.
KIV::Metadata::Class* AIConfig::GetMetadata() {
  return DescribeClass<AIConfig, 2, kNotCreatable>({"AIConfig"}, [](ClassProperties& p) {
    p.Add<DriverSkillList*>("DriverSkillList", offsetof(AIConfig, m_pDriverSkillList), sizeof(DriverSkillList*), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.AddArray<AIDifficultyModifiers>("DifficultyModifiers", offsetof(AIConfig, m_DifficultyModifiers),
                                      sizeof(KIV::CGrowableArray<AIDifficultyModifiers>), false);
  });
}
#pragma GCC diagnostic pop

// A const at namespace scope has internal linkage by default; this extern declaration is what lets
// other sources refer to the pointer.
extern KIV::Metadata::Class* const g_pAIConfigMetadata;
KIV::Metadata::Class* const g_pAIConfigMetadata = AIConfig::GetMetadata();
