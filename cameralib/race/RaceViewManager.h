#pragma once
// CZL_RaceViewManger: the race's camera holder. It reads the race's main camera record and smoothing
// rules from the camera files once the race is built, runs one camera manager per viewport each
// frame on the race world's views, and releases them with the race.
#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraMng.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/targets/HvrTargetList.h"
#include "kiv/core/GrowableArray.h"

class CRace;
class CAbsRace;
class CZL_BaseVehicle;
class CZL_SampledSpline;
namespace cameralib {
class SplineParameterSpecializer;
}
namespace ResourceManagement {
class SceneFileTable;
}
namespace KIV {
class CInputManager;
class CWorld;
}

class CZL_RaceViewManger {
 public:
  static constexpr const char* kMainRecordFile = "Data\\Cameras\\RaceCameraManager.xml";
  static constexpr const char* kSmoothingRulesFile = "Data\\Cameras\\RaceSmoothingRules.xml";
  static constexpr const char* kGameCamerasFile = "Data\\Cameras\\Cameras.xml";
  static constexpr const char* kSplitGameCamerasFile = "Data\\Cameras\\CamerasSplit.xml";
  static constexpr const char* kExtraBehavioursFile = "Data\\Cameras\\ExtraBehaviours.xml";
  static constexpr const char* kTvNearPlaneFile = "Data\\Cameras\\TvNearPlaneAdjuster.xml";
  static constexpr const char* kTvExtraBehavioursFile = "Data\\Cameras\\TvExtraBehaviours.xml";
  static constexpr const char* kExtraCamerasFile = "Data\\Cameras\\ExtraCameras.xml";
  // Raised by the "TrackPreview" timed set of the main record once its sequence has played.
  static constexpr const char* kTrackPreviewEndEvent = "Race/Camera/TrackPreview";
  static constexpr const char* kGammaCorrectionFile = "Data\\Cameras\\GammaCorrectionParams.xml";
  static constexpr const char* kPlatformCorrectionFile = "Data\\Cameras\\PlatformAfxCorrectionParams.xml";

  // A camera file race code registers before the load.
  struct ExtraCameraEntry {
    KIV::GString FileName;
    KIV::GString SceneFileKey;
    CObjectId Context;
  };

  CZL_RaceViewManger() = default;
  CZL_RaceViewManger(const CZL_RaceViewManger&) = delete;
  CZL_RaceViewManger& operator=(const CZL_RaceViewManger&) = delete;
  ~CZL_RaceViewManger() { ReleaseRaceCameras(); }

  // The main record (a default one when the file cannot be read, its camera name emptied), the rules,
  // then one manager per viewport ("RaceCameras", "RaceCameras1" ...) built from the main record.
  // The world is the race's (its views give the managers their engine cameras).
  void LoadRaceCameras(CAbsRace* race, int viewportCount, KIV::CWorld* world) {
    LoadRaceCameras(race, viewportCount, nullptr, world, nullptr, nullptr);
  }
  // The whole load: the game camera set of the viewport count (or defaultFile), the extra
  // behaviours, the track's TV set ("CamFile" of the resource files) with its near-plane adjuster and
  // extra behaviours, the extra cameras, then one RaceCameraManager per viewport, set up on the race.
  void LoadRaceCameras(CAbsRace* race, int viewportCount, const CZL_SampledSpline* trackSpline, KIV::CWorld* world,
                       const ResourceManagement::SceneFileTable* files, const char* defaultFile);
  bool AddExtraCameraEntry(const char* fileName, const char* sceneFileKey, const CObjectId& context);
  cameralib::CZL_CameraSet::SZL_Params* GetTvRecord() const { return m_pTvRecord; }
  RaceCameraManager* GetRaceManager(int viewport) const {
    return static_cast<RaceCameraManager*>(GetManager(viewport));
  }
  // The late cameras of every manager, after the riders' animation.
  void RunLateCameras();
  // A restart: every manager cuts.
  void CutAll();
  // The managers that follow the vehicle cut.
  void CutFollowing(const CZL_BaseVehicle* vehicle);
  // One frame: the step is the race clock's advance (a jump beyond 0.2 s counts as 1/30 s); each
  // manager whose view has an engine camera updates on it.
  void Update(float clock);
  // Every manager, then the records.
  void ReleaseRaceCameras();
  // The input manager the cameras' controls read when the world's view gives none; the camera
  // action maps are loaded into it when it lacks them. Null: the cameras take no input.
  void SetInputManager(KIV::CInputManager* input);
  KIV::CInputManager* GetInputManager() const { return m_pInput; }

  int GetManagerCount() const { return m_Managers.Count(); }
  cameralib::CZL_CameraMng* GetManager(int viewport) const {
    return viewport >= 0 && viewport < m_Managers.Count() ? m_Managers[viewport] : nullptr;
  }
  cameralib::CZL_CameraMng::SZL_Params* GetMainRecord() const { return m_pMainRecord; }
  cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet& GetSmoothingRules() { return m_Rules; }
  cameralib::CZL_AfxCategoryMng& GetAfxCategories() { return m_AfxCategories; }
  // The after-effect corrections the load appended to the main record's behaviours.
  int GetCorrectionCount() const { return m_iCorrections; }
  // The track's camera collision ranges, shared by every manager (owned).
  cameralib::SplineParameterSpecializer* GetSplineParameterSpecializer() const { return m_pSpecializer; }
  // The riders' targets the managers walk (given the race by the load).
  CZL_HvrTargetList& GetTargetList() { return m_Targets; }
  // Why a camera file of the last load was refused: "the race camera file \"<file>\" is refused:
  // \"<field path>\" is not a finite number" (its record was left out); "" when none was.
  const std::string& GetLoadRefusal() const { return m_LoadRefusal; }
  bool IsRewinding() const { return m_bRewind; }
  void SetRewinding(bool rewind) { m_bRewind = rewind; }

 private:
  // A correction file's record joins the behaviours (with brightness: driven by the options' value).
  bool AppendRaceCorrection(const char* file, cameralib::CZL_Camera::SZL_Params& into, bool brightness);
  // True when a number of the record read from file is not finite (a NaN reaches the camera matrices);
  // the first such file of the load is kept as its refusal.
  bool RefusesNumbers(const char* file, const void* record, const KIV::Metadata::Class* cls);

  CAbsRace* m_pRace = nullptr;
  KIV::CWorld* m_pWorld = nullptr;
  KIV::CInputManager* m_pInput = nullptr;
  KIV::CGrowableArray<cameralib::CZL_CameraMng*> m_Managers;
  bool m_bRewind = false;
  cameralib::CZL_CameraMng::SZL_Params* m_pMainRecord = nullptr;
  cameralib::CZL_CameraSet::SZL_Params* m_pTvRecord = nullptr;  // a child of the main record
  KIV::CGrowableArray<ExtraCameraEntry> m_ExtraEntries;
  float m_fLastClock = -1.0f;
  int m_iCorrections = 0;
  cameralib::SplineParameterSpecializer* m_pSpecializer = nullptr;
  cameralib::CZL_AfxCategoryMng m_AfxCategories;
  CZL_HvrTargetList m_Targets;
  cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet m_Rules;
  std::string m_LoadRefusal;
};
