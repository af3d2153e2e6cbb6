/*
 * Reads the race's camera files into one main record, builds a camera manager per viewport from
 * it, runs the managers frame by frame and tears everything down again. LoadRaceCameras does the
 * assembly: the TV set, the game set and the extra cameras become children of the main record
 * before the managers receive it. The managers share that record, the smoothing rules, the target
 * list and the collision ranges by pointer, so ReleaseRaceCameras deletes the managers first. A
 * record read from a file passes RefusesNumbers before it is kept; a refused one is dropped and
 * the load goes on with what remains. After a load, Update is the per-frame entry and
 * RunLateCameras a second pass over the same views.
 */
#include "cameralib/race/RaceViewManager.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cameralib/CameraActionMaps.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/GlobalBrightnessOffset.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/SharedHelpers.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/race/CameraConfigFiles.h"
#include "cameralib/tv/OldTvCameras.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/CachedCast.h"
#include "renderlib/world/Base3dWorld.h"
#include "gamelib/AbsRace/Race.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/World.h"

namespace {

// A record the reader made goes back through its virtual destructor.
template <class Record>
void DropRaceRecord(Record*& record) {
  // Null is accepted, so failure paths can drop a record without testing it first.
  if (record == nullptr) return;
  DeleteWithAllocator(record, nullptr, "", 0, "");
  // The reference makes the caller's own pointer null. The load relies on that: after a refused
  // record is dropped, its later null tests treat it like a file that could not be read.
  record = nullptr;
}

// The track's name: its scene descriptor's file name without folder and extension ("" without one).
std::string TrackNameOf(const ResourceManagement::SceneFileTable* files) {
  const char* path = files != nullptr ? files->GetScenePath() : nullptr;
  if (path == nullptr || path[0] == '\0') return std::string();
  std::string name = path;
  // Both separators count. For "Data\Tracks\Oval.xml" the last one is at index 11, so 12
  // characters go and "Oval.xml" stays; the last dot, at 4, then leaves "Oval".
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place is kept, since cutting there would leave an empty name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

bool EndsWithXml(const char* path) {
  // A null path gets length 0, and the length test comes first, so the indices from n - 4 on stay
  // inside the string. The casts matter because tolower is undefined for negative char values.
  const size_t n = path != nullptr ? std::strlen(path) : 0;
  return n >= 4 && path[n - 4] == '.' && std::tolower(static_cast<unsigned char>(path[n - 3])) == 'x' &&
         std::tolower(static_cast<unsigned char>(path[n - 2])) == 'm' &&
         std::tolower(static_cast<unsigned char>(path[n - 1])) == 'l';
}

// The behaviour records of a file move, in order, to the end of the target record's behaviours.
// The file's array is emptied before its record goes, so nothing is freed twice.
template <class Refuses>
void MoveRaceBehaviours(const char* file, cameralib::CZL_Camera::SZL_Params& into, Refuses refuses) {
  XmlMetadataReader reader;
  auto* extra = static_cast<cameralib::CZL_Camera::SZL_Params*>(
      reader.ReadFile(file, nullptr, cameralib::CZL_Camera::SZL_Params::GetMetadata()));
  // These files are optional: without a readable one the target record keeps the behaviours it
  // has.
  if (extra == nullptr) return;
  if (refuses(file, extra, cameralib::CZL_Camera::SZL_Params::GetMetadata())) {
    DropRaceRecord(extra);
    return;
  }
  int moved = 0;
  for (int i = 0; i < extra->m_oBehaviours.Count(); ++i) {
    cameralib::CZL_Behaviour::SZL_Params* record = extra->m_oBehaviours[i];
    if (record == nullptr) continue;
    if (into.m_oBehaviours.PushBack(record)) {
      // The target owns the record from here on; the emptied slot keeps the source from reaching
      // it again.
      extra->m_oBehaviours[i] = nullptr;
      ++moved;
    }
  }
  extra->m_oBehaviours.Clear();
  DropRaceRecord(extra);
  CameraLibLog().Info("race cameras: %d behaviour(s) from %s", moved, file);
}

// When two cameras share a name the earlier goes; repeated until no two do.
int RemoveDuplicateRaceCameras(cameralib::CZL_CameraSet::SZL_Params& set) {
  int removed = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    // An erase shifts the later indices, so the scan stops at once and starts over. With names A,
    // B, A the first pass erases index 0 and leaves B, A; the second finds no pair and ends the
    // loop. Each repeat follows an erase, so the loop is bound to finish.
    for (int i = 0; i < set.m_psCameras.Count() && !changed; ++i) {
      for (int j = i + 1; j < set.m_psCameras.Count(); ++j) {
        cameralib::CZL_Camera::SZL_Params* earlier = set.m_psCameras[i];
        const cameralib::CZL_Camera::SZL_Params* later = set.m_psCameras[j];
        if (earlier == nullptr || later == nullptr || earlier->m_szCameraName != later->m_szCameraName) continue;
        // The slot goes before the record is deleted, so the array holds no pointer to a dead
        // record.
        set.m_psCameras.EraseAt(i);
        DropRaceRecord(earlier);
        ++removed;
        changed = true;
        break;
      }
    }
  }
  return removed;
}

// The brightness the options set (-1 to 1).
float RaceBrightnessValue() { return GlobalBrightnessOffset; }

}  // namespace

// The record belongs to this method until PushBack succeeds and to the target record afterwards,
// which is why both failure paths after the read drop it. False means that nothing was added.
bool CZL_RaceViewManger::AppendRaceCorrection(const char* file, cameralib::CZL_Camera::SZL_Params& into, bool brightness) {
  XmlMetadataReader reader;
  auto* record = static_cast<cameralib::CZL_AfxCorrectionBehaviour::SZL_Params*>(
      reader.ReadFile(file, nullptr, cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata()));
  if (record == nullptr) return false;
  if (RefusesNumbers(file, record, cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata())) {
    DropRaceRecord(record);
    return false;
  }
  // The record gets a function rather than a number, so the brightness is not frozen at its value
  // during the load.
  if (brightness) record->m_pValueSource = &RaceBrightnessValue;
  if (!into.m_oBehaviours.PushBack(record)) {
    DropRaceRecord(record);
    return false;
  }
  // Counts successful appends only; ReleaseRaceCameras sets it back to 0.
  ++m_iCorrections;
  return true;
}

// A null record is not a refusal: it returns false, so callers can pass a read's result straight
// in and test for null afterwards. The caller keeps ownership and must drop a refused record
// itself.
bool CZL_RaceViewManger::RefusesNumbers(const char* file, const void* record, const KIV::Metadata::Class* cls) {
  if (record == nullptr || cls == nullptr) return false;
  // The class passed in may be just a base of what the file held. Resolving the record's own class
  // lets the check cover the derived fields too; the passed class is the fallback.
  const KIV::Metadata::Class* dynamic = cls->ResolveType(record, nullptr);
  std::string error;
  if (CheckRecordNumbers(record, dynamic != nullptr ? dynamic : cls, error)) return false;
  CameraLibLog().Error("the race camera file %s is refused: %s", file, error.c_str());
  // Later refusals are logged but do not replace the first one, which stays until the next load
  // clears it.
  if (m_LoadRefusal.empty()) m_LoadRefusal = std::string("the race camera file \"") + file + "\" is refused: " + error;
  return true;
}

// Entries serve one load: LoadRaceCameras takes them over and its release step clears the list, so
// they have to be registered again before another load. Null strings are stored as empty ones.
// False means the list could not grow.
bool CZL_RaceViewManger::AddExtraCameraEntry(const char* fileName, const char* sceneFileKey, const CObjectId& context) {
  ExtraCameraEntry entry;
  entry.FileName = fileName != nullptr ? fileName : "";
  entry.SceneFileKey = sceneFileKey != nullptr ? sceneFileKey : "";
  entry.Context = context;
  return m_ExtraEntries.PushBack(entry);
}

// The order matters. The old cameras go first, then the main record is completed with behaviours,
// corrections, sets and extra cameras, and only then are the managers created from it. Collision
// ranges and after-effect categories come last because they are handed to existing managers. Apart
// from failing to allocate the main record, which ends the load without managers, a missing piece
// costs only that piece.
void CZL_RaceViewManger::LoadRaceCameras(CAbsRace* race, int viewportCount, const CZL_SampledSpline* trackSpline,
                                         KIV::CWorld* world, const ResourceManagement::SceneFileTable* files,
                                         const char* defaultFile) {
  // Copied first because ReleaseRaceCameras empties m_ExtraEntries, and the entries are needed
  // near the end of the load.
  KIV::CGrowableArray<ExtraCameraEntry> entries;
  for (const ExtraCameraEntry& entry : m_ExtraEntries) entries.PushBack(entry);
  ReleaseRaceCameras();
  m_pRace = race;
  m_Targets.SetRace(race);
  m_pWorld = world;
  m_bRewind = false;
  // Cleared here and not in the release, so the reason can still be read after the cameras are
  // gone.
  m_LoadRefusal.clear();
  // Wraps the private member so that the free function MoveRaceBehaviours can call it.
  auto refuses = [this](const char* file, const void* record, const KIV::Metadata::Class* cls) {
    return RefusesNumbers(file, record, cls);
  };
  // One viewport takes Cameras.xml and two take CamerasSplit.xml, whatever defaultFile says.
  // Another count, such as 4, takes defaultFile, or Cameras.xml when that is null.
  const char* gameFile = viewportCount == 1   ? kGameCamerasFile
                         : viewportCount == 2 ? kSplitGameCamerasFile
                                              : (defaultFile != nullptr ? defaultFile : kGameCamerasFile);
  const KIV::Metadata::Class* cameraClass = cameralib::CZL_Camera::SZL_Params::GetMetadata();
  m_pMainRecord = ReadCameraConfigFile<cameralib::CZL_CameraMng::SZL_Params>(kMainRecordFile, nullptr);
  if (refuses(kMainRecordFile, m_pMainRecord, cameralib::CZL_CameraMng::SZL_Params::GetMetadata())) {
    DropRaceRecord(m_pMainRecord);
  }
  // Reached for an unreadable file and for a refused one alike, as the drop above nulls the
  // pointer. The rest of the load writes into this record, so a default one is needed to go on.
  if (m_pMainRecord == nullptr) {
    CameraLibLog().Warning("%s cannot be read: the race cameras start from a default record", kMainRecordFile);
    m_pMainRecord = MemNew<cameralib::CZL_CameraMng::SZL_Params>();
    if (m_pMainRecord == nullptr) return;
  }
  m_pMainRecord->SetNameId("");
  auto* gameSet = ReadCameraConfigFile<cameralib::CZL_CameraSet::SZL_Params>(gameFile, nullptr);
  if (refuses(gameFile, gameSet, cameralib::CZL_CameraSet::SZL_Params::GetMetadata())) DropRaceRecord(gameSet);
  if (gameSet == nullptr) CameraLibLog().Warning("%s cannot be read: the race has no game cameras", gameFile);
  MoveRaceBehaviours(kExtraBehavioursFile, *m_pMainRecord, refuses);

  // The track's TV cameras.
  const char* tvFile = files != nullptr ? files->GetPath("CamFile") : nullptr;
  // A track that names no TV file gets no TV set at all, whereas one whose file is named but
  // unusable gets a default set below.
  if (tvFile != nullptr && tvFile[0] != '\0') {
    if (EndsWithXml(tvFile)) {
      m_pTvRecord = ReadCameraConfigFile<cameralib::CZL_CameraSet::SZL_Params>(tvFile, nullptr);
      if (refuses(tvFile, m_pTvRecord, cameralib::CZL_CameraSet::SZL_Params::GetMetadata())) DropRaceRecord(m_pTvRecord);
      // A document of the older format reads as a set without cameras.
      if (m_pTvRecord != nullptr && m_pTvRecord->m_psCameras.Count() == 0) DropRaceRecord(m_pTvRecord);
    }
    // Second attempt, for a path without the .xml ending and for an XML file that was unreadable,
    // refused or without cameras.
    if (m_pTvRecord == nullptr) {
      // The older TV camera files are documents of their own: their cameras make an old-TV set.
      auto* oldTv = MemNew<cameralib::CZL_OldTvCameraSet::SZL_Params>();
      // The tests run left to right, so the number check sees only a set that loaded and has
      // cameras. Whichever test fails, the else branch drops the record.
      if (oldTv != nullptr && oldTv->LoadFromXml(tvFile, CObjectId("Tv Cameras")) && oldTv->m_psCameras.Count() > 0 &&
          !refuses(tvFile, oldTv, cameralib::CZL_CameraSet::SZL_Params::GetMetadata())) {
        m_pTvRecord = oldTv;
      } else {
        DropRaceRecord(oldTv);
      }
    }
    if (m_pTvRecord == nullptr) {
      CameraLibLog().Warning("%s cannot be read: the track has default TV cameras", tvFile);
      m_pTvRecord = MemNew<cameralib::CZL_SplineCameraSet::SZL_Params>();
      if (m_pTvRecord != nullptr) m_pTvRecord->SetNameId("Tv Cameras");
    }
    if (m_pTvRecord != nullptr) {
      std::snprintf(m_pTvRecord->m_szAfxVirtualCameraName, sizeof(m_pTvRecord->m_szAfxVirtualCameraName), "TvCameras");
      // Within the TV set the later camera of a name replaces the earlier one; name clashes in the
      // main record are settled by renaming instead.
      const int removed = RemoveDuplicateRaceCameras(*m_pTvRecord);
      if (removed > 0) CameraLibLog().Warning("%s: %d TV camera(s) named like a later one removed", tvFile, removed);
    }
  }
  if (m_pTvRecord != nullptr) {
    cameralib::CZL_Behaviour::SZL_Params* adjuster =
        ReadCameraConfigFile<cameralib::CZL_NearplaneAdjuster::SZL_Params>(kTvNearPlaneFile, nullptr);
    if (refuses(kTvNearPlaneFile, adjuster, cameralib::CZL_NearplaneAdjuster::SZL_Params::GetMetadata())) {
      DropRaceRecord(adjuster);
    }
    // The set's own adjusters are removed only once a replacement is in hand; without one they
    // stay.
    if (adjuster != nullptr) {
      // The replaced adjusters go with their records.
      const CObjectId& type = cameralib::GetCameraTypeId(cameralib::ECameraType::NearplaneAdjuster);
      // Runs backwards because EraseAt moves the following entries down. With adjusters at 1 and 2
      // of three entries, 2 goes first and 1 is still where the loop expects it.
      for (int i = m_pTvRecord->m_oBehaviours.Count() - 1; i >= 0; --i) {
        cameralib::CZL_Behaviour::SZL_Params* record = m_pTvRecord->m_oBehaviours[i];
        if (record != nullptr && record->GetClassID() == type) {
          m_pTvRecord->m_oBehaviours.EraseAt(i);
          DropRaceRecord(record);
        }
      }
      if (!m_pTvRecord->m_oBehaviours.PushBack(adjuster)) DropRaceRecord(adjuster);
    }
    MoveRaceBehaviours(kTvExtraBehavioursFile, *m_pTvRecord, refuses);
    const CObjectId tv("CAMERA_TV");
    m_pTvRecord->m_szDescription = tv;
    for (cameralib::CZL_Camera::SZL_Params* camera : m_pTvRecord->m_psCameras) {
      if (camera != nullptr) camera->m_szDescription = tv;
    }
  }
  // The brightness correction of every race camera, and the platform's own when it ships one.
  AppendRaceCorrection(kGammaCorrectionFile, *m_pMainRecord, true);
  // The result is ignored, as a platform without this file simply adds no second correction.
  AppendRaceCorrection(kPlatformCorrectionFile, *m_pMainRecord, false);
  // The rules are read into the member itself, not into a new record, because the managers are
  // given its address. A refusal therefore empties the rules rather than dropping a record.
  if (ReadCameraConfigFile(kSmoothingRulesFile, &m_Rules) == nullptr) {
    CameraLibLog().Warning("%s cannot be read: the race cameras switch without smoothing rules", kSmoothingRulesFile);
  } else if (refuses(kSmoothingRulesFile, &m_Rules, cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata())) {
    m_Rules.m_oRules.Clear();
  }
  CameraLibLog().Info("camera configuration files read: the game set with %d camera(s), %s, %d smoothing rule(s)",
                      gameSet != nullptr ? static_cast<int>(gameSet->m_psCameras.Count()) : 0,
                      m_pTvRecord != nullptr ? "TV cameras" : "no TV cameras", static_cast<int>(m_Rules.m_oRules.Count()));
  // On success the main record owns the set and m_pTvRecord stays as a plain pointer into it; on
  // failure the drop nulls the member, so nothing later uses it.
  if (m_pTvRecord != nullptr && !m_pMainRecord->AddCamera(m_pTvRecord)) DropRaceRecord(m_pTvRecord);
  if (gameSet != nullptr && !m_pMainRecord->AddCamera(gameSet)) DropRaceRecord(gameSet);

  // The extra cameras, then those race code registered.
  XmlMetadataReader listReader;
  auto* list = static_cast<cameralib::CZL_CameraSet::FileList*>(
      listReader.ReadFile(kExtraCamerasFile, nullptr, cameralib::CZL_CameraSet::FileList::GetMetadata()));
  const char* celebration = files != nullptr ? files->GetPath("CelebrationCamera") : nullptr;
  const char* replaySpecial = files != nullptr ? files->GetPath("ReplaySpecialCamera") : nullptr;
  auto appendCamera = [&](const char* file, const CObjectId* context) {
    // Covers a list entry or registered entry that has neither a scene path nor a file name.
    if (file == nullptr || file[0] == '\0') return;
    XmlMetadataReader reader;
    auto* record = static_cast<cameralib::CZL_Camera::SZL_Params*>(reader.ReadFile(file, nullptr, cameraClass));
    if (record == nullptr) return;
    if (refuses(file, record, cameraClass)) {
      DropRaceRecord(record);
      return;
    }
    (void)context;
    if (!m_pMainRecord->AddCamera(record)) {
      DropRaceRecord(record);
      return;
    }
    CameraLibLog().Info("race cameras: the camera of %s joins the main record", file);
  };
  if (list != nullptr) {
    for (const cameralib::CZL_CameraSet::FileCamera& entry : list->Files) {
      const char* name = entry.FileName.c_str();
      // When the track names its own celebration camera, the general one in the list is skipped;
      // the track's is added after the lists. The comparison ignores case.
      if (celebration != nullptr && celebration[0] != '\0' && strcasecmp(name, "Data\\Cameras\\CelebrationCamera.xml") == 0) continue;
      if (replaySpecial != nullptr && replaySpecial[0] != '\0' && strcasecmp(name, "Data\\Cameras\\ReplaySpecialCamera.xml") == 0) {
        continue;
      }
      // A path the track gives under the entry's key wins over the entry's file name. With no
      // table, no key or an empty path, the file name is used.
      const char* keyed = files != nullptr && entry.SceneFileKey.Length() > 0 ? files->GetPath(entry.SceneFileKey.c_str()) : nullptr;
      appendCamera(keyed != nullptr && keyed[0] != '\0' ? keyed : name, nullptr);
    }
    // Every listed file is read: its records go before the list itself.
    list->Files.Clear();
    const KIV::Metadata::Instancer* instancer = cameralib::CZL_CameraSet::FileList::GetMetadata()->GetInstancer();
    if (instancer != nullptr) instancer->Destroy(list);
  }
  // Registered entries follow the listed ones and choose between key and file name in the same
  // way.
  for (const ExtraCameraEntry& entry : entries) {
    const char* keyed = files != nullptr && entry.SceneFileKey.Length() > 0 ? files->GetPath(entry.SceneFileKey.c_str()) : nullptr;
    appendCamera(keyed != nullptr && keyed[0] != '\0' ? keyed : entry.FileName.c_str(), &entry.Context);
  }
  if (celebration != nullptr && celebration[0] != '\0') {
    XmlMetadataReader reader;
    auto* record = static_cast<cameralib::CZL_Camera::SZL_Params*>(reader.ReadFile(celebration, nullptr, cameraClass));
    if (refuses(celebration, record, cameraClass)) DropRaceRecord(record);
    if (record != nullptr) {
      // The name is fixed here whatever the file says, so the camera is found under the same name
      // on every track.
      record->SetNameId("CelebrationCamera");
      if (!m_pMainRecord->AddCamera(record)) DropRaceRecord(record);
    }
  }
  // Cameras named alike in the files could not be told apart by path.
  const int renamed = cameralib::MakeCameraNamesUnique(m_pMainRecord->m_psCameras);
  if (renamed > 0) CameraLibLog().Warning("race cameras: %d camera(s) renamed, their names were taken", renamed);
  // The track's presentation, a timed set, tells the race when its sequence has played.
  const CObjectId trackPreview("TrackPreview");
  for (cameralib::CZL_Camera::SZL_Params* camera : m_pMainRecord->m_psCameras) {
    if (camera == nullptr || camera->m_szCameraName != trackPreview) continue;
    // The name alone is not enough: a camera of another type may be called "TrackPreview", and
    // only a timed set has the end event. The event is written into the record before the managers
    // are built from it.
    if (camera->GetClassID() != cameralib::GetCameraTypeId(cameralib::ECameraType::TimedCameraSet)) continue;
    auto* timed = dynamic_cast<cameralib::CZL_TimedCameraSet::SZL_Params*>(camera);
    if (timed == nullptr) continue;
    timed->m_sEndEventName = kTrackPreviewEndEvent;
    CameraLibLog().Info("race cameras: \"TrackPreview\" (%d camera(s)) raises \"%s\" when it has played",
                        static_cast<int>(timed->m_psCameras.Count()), kTrackPreviewEndEvent);
  }

  for (int i = 0; i < viewportCount; ++i) {
    char name[32];
    if (i == 0) {
      std::snprintf(name, sizeof(name), "RaceCameras");
    } else {
      std::snprintf(name, sizeof(name), "RaceCameras%d", i);
    }
    auto* manager = MemNew<RaceCameraManager>(name, i, &m_Targets);
    // A failure ends the loop instead of skipping one viewport, so a manager's index in m_Managers
    // stays equal to its viewport number.
    if (manager == nullptr) break;
    if (!m_Managers.PushBack(manager)) {
      MemDelete(manager);
      break;
    }
    // Rules and record are shared by pointer and must outlive the manager. The parameters go in
    // before the behaviours are reloaded, and Setup on the race comes last.
    manager->SetSmoothTransitionRules(&m_Rules);
    manager->SetParams(m_pMainRecord);
    manager->ReloadBehaviours();
    manager->Setup(race, trackSpline);
  }
  // The track's collision ranges along its spline (the default range alone without the file).
  m_pSpecializer = MemNew<cameralib::SplineParameterSpecializer>();
  if (m_pSpecializer != nullptr) {
    const char* rangesFile = files != nullptr ? files->GetPath("CamSplineSpecializer") : nullptr;
    if (rangesFile != nullptr && rangesFile[0] != '\0') {
      XmlMetadataReader specializerReader;
      if (specializerReader.ReadFile(rangesFile, m_pSpecializer, cameralib::SplineParameterSpecializer::GetMetadata()) == nullptr ||
          refuses(rangesFile, m_pSpecializer, cameralib::SplineParameterSpecializer::GetMetadata())) {
        CameraLibLog().Warning("%s (CamSplineSpecializer) cannot be read: the race cameras use the default collision range", rangesFile);
        // The reader fills the existing object, so a failed or refused read may leave it partly
        // changed. A fresh one brings back the default range.
        MemDelete(m_pSpecializer);
        m_pSpecializer = MemNew<cameralib::SplineParameterSpecializer>();
      }
    }
  }
  // Tested again because the replacement allocation can fail too. One object serves all managers.
  if (m_pSpecializer != nullptr) {
    if (trackSpline != nullptr) m_pSpecializer->SetSpline(trackSpline);
    for (cameralib::CZL_CameraMng* manager : m_Managers) manager->SetSplineParameterSpecializer(m_pSpecializer);
  }

  // The after-effect categories of the race's flow file, their parameter files beside it; the
  // flow's file names may name the track's own after-effect file, the race's weather and the track.
  // The race's label table does not list the track's after-effect file: its descriptor names it.
  char afxConfigPath[ResourceManagement::SceneFileTable::kPathLength + 1] = {};
  // The fallback below makes this point into afxConfigPath, so that buffer is declared at method
  // level: the closing log still reads it.
  const char* afxConfig = files != nullptr ? files->GetPath("AfxConfig") : nullptr;
  if ((afxConfig == nullptr || afxConfig[0] == '\0') && files != nullptr &&
      files->GetSceneDatabaseEntry("AfxConfig", afxConfigPath, sizeof afxConfigPath)) {
    afxConfig = afxConfigPath;
  }
  if (afxConfig != nullptr && afxConfig[0] != '\0') m_AfxCategories.SetVariable("AfxConfig", afxConfig);
  // The variables and the name prefix are set before LoadFile and ResolveAll, which need them for
  // the file names in the flow file.
  m_AfxCategories.SetVariable("Weather", GetRaceWeatherName(race));
  const std::string trackName = TrackNameOf(files);
  if (!trackName.empty()) {
    m_AfxCategories.SetVariable("Track", trackName.c_str());
    m_AfxCategories.SetNamePrefix(trackName.c_str());
  }
  const char* flowFile = files != nullptr ? files->GetPath("AfxFlowFile") : nullptr;
  if (flowFile != nullptr && flowFile[0] != '\0') {
    const char* slash = std::strrchr(flowFile, '\\');
    const char* forward = std::strrchr(flowFile, '/');
    // Takes whichever separator comes last. In "Data/Afx\Flow.xml" they are at 4 and 8, so the
    // backslash wins and the folder is the first 8 characters, "Data/Afx". A bare file name gives
    // an empty folder.
    if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
    const KIV::GString folder = slash != nullptr ? KIV::GString(flowFile, static_cast<int>(slash - flowFile)) : KIV::GString("");
    m_AfxCategories.SetDataPath(folder.c_str());
    if (!m_AfxCategories.LoadFile(flowFile)) {
      CameraLibLog().Warning("%s (AfxFlowFile) cannot be read: the race cameras have no after-effect categories", flowFile);
    }
    m_AfxCategories.ResolveAll();
  }
  for (cameralib::CZL_CameraMng* manager : m_Managers) manager->BindAfxCategory(m_AfxCategories);
  if (m_AfxCategories.GetCategoryCount() > 0) m_AfxCategories.Update();
  // Null when no manager could be created, hence the test in the log call.
  const RaceCameraManager* first = GetRaceManager(0);
  CameraLibLog().Info("race after-effects: track \"%s\", weather \"%s\", track file %s, %d parameter file(s)",
                      trackName.c_str(), GetRaceWeatherName(race),
                      afxConfig != nullptr && afxConfig[0] != '\0' ? afxConfig : "(none)", m_AfxCategories.GetParamFileCount());
  CameraLibLog().Info("race cameras: %d manager(s), %d game camera(s), %d TV camera(s), %d smoothing rule(s), %d custom target(s) from the scene, "
                      "%d after-effect categor(ies), %d correction(s)",
                      m_Managers.Count(), first != nullptr && first->GetGameSet() != nullptr ? first->GetGameSet()->GetChildCount() : 0,
                      m_pTvRecord != nullptr ? m_pTvRecord->m_psCameras.Count() : 0, m_Rules.m_oRules.Count(),
                      m_pMainRecord->CustomTargetsFromScene.Count(), m_AfxCategories.GetCategoryCount(), m_iCorrections);
}

void CZL_RaceViewManger::Update(float clock) {
  // A negative m_fLastClock, as set by the release, means no frame has run, so the first step is 0
  // instead of the whole clock value.
  float step = m_fLastClock < 0.0f ? 0.0f : clock - m_fLastClock;
  m_fLastClock = clock;
  // Needs its own test: a NaN compares false with 0.2 and would slip through the next line.
  if (!std::isfinite(step)) step = 0.0f;
  // From 10.0 to 10.016 the step stays 0.016; from 10 to 12 it becomes 1/30. The size is tested
  // without its sign, so a jump back by 5 seconds also gives a forward 1/30, while a small
  // backward step stays negative.
  if (std::fabs(step) > 0.2f) step = 0.033333335f;
  for (int i = 0; i < m_Managers.Count(); ++i) {
    RaceCameraManager* manager = GetRaceManager(i);
    // The managers get the clock unaltered; only the step is limited.
    manager->FrameUpdate(clock, step, m_pWorld, m_pInput);
  }
  // The world is drawn with the main view's camera.
  if (auto* base = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(m_pWorld)) {
    // Done after the managers have run. The KIV::CWorld:: qualifier calls the base class's version
    // directly, bypassing any override, and the camera is set only when it differs.
    KIV::CCamera* main = base->GetCurrentCamera(0);
    if (main != nullptr && base->KIV::CWorld::GetCurrentCamera() != main) base->KIV::CWorld::SetCurrentCamera(main);
  }
}

void CZL_RaceViewManger::RunLateCameras() {
  auto* base = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(m_pWorld);
  for (int i = 0; i < m_Managers.Count(); ++i) {
    // Manager i works on view i. Without a world of this type, or for a view without a camera, the
    // manager is skipped.
    KIV::CCamera* camera = base != nullptr ? base->GetCurrentCamera(i) : nullptr;
    if (camera != nullptr) m_Managers[i]->RunLateCameras(camera);
  }
}

void CZL_RaceViewManger::CutAll() {
  for (cameralib::CZL_CameraMng* manager : m_Managers) manager->Cut();
}

void CZL_RaceViewManger::CutFollowing(const CZL_BaseVehicle* vehicle) {
  for (int i = 0; i < m_Managers.Count(); ++i) {
    RaceCameraManager* manager = GetRaceManager(i);
    // The null test keeps a null vehicle from matching managers that follow nothing.
    if (vehicle != nullptr && manager->GetFollowedVehicle() == vehicle) manager->Cut();
  }
}

void CZL_RaceViewManger::SetInputManager(KIV::CInputManager* input) {
  // The pointer is kept even when null, which is how input is switched off. ReleaseRaceCameras
  // leaves it alone, so it carries over to the next load.
  m_pInput = input;
  if (input == nullptr) return;
  const int maps = cameralib::LoadCameraActionMaps(*input);
  CameraLibLog().Info("race cameras: %d camera action map(s) \"%s\"", maps, cameralib::kCameraActionMapName);
}

// Runs at the start of a load and in the destructor, so it must also work on a holder that has
// nothing loaded: the loop is then empty and the null tests skip the rest.
void CZL_RaceViewManger::ReleaseRaceCameras() {
  for (cameralib::CZL_CameraMng* manager : m_Managers) {
    // The shared objects are detached before the manager is deleted, and the collision ranges
    // themselves are deleted only after the last manager.
    manager->SetSmoothTransitionRules(nullptr);
    manager->SetSplineParameterSpecializer(nullptr);
    MemDelete(manager);
  }
  m_Managers.Clear();
  if (m_pSpecializer != nullptr) {
    MemDelete(m_pSpecializer);
    m_pSpecializer = nullptr;
  }
  if (m_pMainRecord != nullptr) {
    const KIV::Metadata::Class* cls = cameralib::CZL_CameraMng::SZL_Params::GetMetadata();
    // Destroyed after the managers that were given it. Its children go with it, the TV set among
    // them, so m_pTvRecord is just nulled; deleting it as well would free it twice.
    cls->GetInstancer()->Destroy(m_pMainRecord);
    m_pMainRecord = nullptr;
  }
  m_pTvRecord = nullptr;
  m_iCorrections = 0;
  m_ExtraEntries.Clear();
  m_Rules.m_oRules.Clear();
  m_pRace = nullptr;
  m_Targets.SetRace(nullptr);
  m_pWorld = nullptr;
  // Back to the "no frame yet" value, so the first Update after the next load takes a step of 0.
  m_fLastClock = -1.0f;
}
