#pragma once
// CZL_RaceViewManger: the race's camera holder. It reads the race's main camera record and smoothing
// rules from the camera files once the race is built, runs one camera manager per viewport each
// frame on the race world's views, and releases them with the race.
#include "cameralib/AfxCategories.h"
#include "cameralib/CameraMng.h"
#include "cameralib/targets/HvrTargetList.h"
#include "kiv/core/GrowableArray.h"

class CRace;
namespace KIV {
class CInputManager;
class CWorld;
}

class CZL_RaceViewManger {
 public:
  static constexpr const char* kMainRecordFile = "Data\\Cameras\\RaceCameraManager.xml";
  static constexpr const char* kSmoothingRulesFile = "Data\\Cameras\\RaceSmoothingRules.xml";

  CZL_RaceViewManger() = default;
  CZL_RaceViewManger(const CZL_RaceViewManger&) = delete;
  CZL_RaceViewManger& operator=(const CZL_RaceViewManger&) = delete;
  ~CZL_RaceViewManger() { ReleaseRaceCameras(); }

  // The main record (a default one when the file cannot be read, its camera name emptied), the rules,
  // then one manager per viewport ("RaceCameras", "RaceCameras1" ...) built from the main record.
  // The world is the race's (its views give the managers their engine cameras).
  void LoadRaceCameras(CRace* race, int viewportCount, KIV::CWorld* world);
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
  // The riders' targets the managers walk (given the race by the load).
  CZL_HvrTargetList& GetTargetList() { return m_Targets; }
  bool IsRewinding() const { return m_bRewind; }
  void SetRewinding(bool rewind) { m_bRewind = rewind; }

 private:
  CRace* m_pRace = nullptr;
  KIV::CWorld* m_pWorld = nullptr;
  KIV::CInputManager* m_pInput = nullptr;
  KIV::CGrowableArray<cameralib::CZL_CameraMng*> m_Managers;
  bool m_bRewind = false;
  cameralib::CZL_CameraMng::SZL_Params* m_pMainRecord = nullptr;
  float m_fLastClock = -1.0f;
  cameralib::CZL_AfxCategoryMng m_AfxCategories;
  CZL_HvrTargetList m_Targets;
  cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet m_Rules;
};
