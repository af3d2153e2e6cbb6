#include "cameralib/race/RaceViewManager.h"

#include <cmath>
#include <cstdio>

#include "cameralib/CameraActionMaps.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraPieceRecords.h"
#include "gamelib/AbsRace/Race.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/World.h"

void CZL_RaceViewManger::LoadRaceCameras(CRace* race, int viewportCount, KIV::CWorld* world) {
  ReleaseRaceCameras();
  m_pRace = race;
  m_Targets.SetRace(race);
  m_pWorld = world;
  m_bRewind = false;
  const KIV::Metadata::Class* mainClass = cameralib::CZL_CameraMng::SZL_Params::GetMetadata();
  XmlMetadataReader mainReader;
  m_pMainRecord = static_cast<cameralib::CZL_CameraMng::SZL_Params*>(mainReader.ReadFile(kMainRecordFile, nullptr, mainClass));
  if (m_pMainRecord == nullptr) {
    CameraLibLog().Warning("%s cannot be read: the race cameras start from a default record", kMainRecordFile);
    m_pMainRecord = MemNew<cameralib::CZL_CameraMng::SZL_Params>();
    if (m_pMainRecord == nullptr) return;
  }
  m_pMainRecord->SetNameId("");
  // Cameras named alike in the file could not be told apart by path.
  const int renamed = cameralib::MakeCameraNamesUnique(m_pMainRecord->m_psCameras);
  if (renamed > 0) CameraLibLog().Warning("%s: %d camera(s) renamed, their names were taken", kMainRecordFile, renamed);
  XmlMetadataReader rulesReader;
  if (rulesReader.ReadFile(kSmoothingRulesFile, &m_Rules, cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata()) ==
      nullptr) {
    CameraLibLog().Warning("%s cannot be read: the race cameras switch without smoothing rules", kSmoothingRulesFile);
  }
  for (int i = 0; i < viewportCount; ++i) {
    char name[32];
    if (i == 0) {
      std::snprintf(name, sizeof(name), "RaceCameras");
    } else {
      std::snprintf(name, sizeof(name), "RaceCameras%d", i);
    }
    auto* manager = MemNew<cameralib::CZL_CameraMng>(name, i, &m_Targets);
    if (manager == nullptr) break;
    if (!m_Managers.PushBack(manager)) {
      MemDelete(manager);
      break;
    }
    manager->SetSmoothTransitionRules(&m_Rules);
    manager->SetParams(m_pMainRecord);
    manager->ReloadBehaviours();
    manager->AttachBehaviours(manager);
  }
  for (cameralib::CZL_CameraMng* manager : m_Managers) manager->BindAfxCategory(m_AfxCategories);
  CameraLibLog().Info("race cameras: %d manager(s), %d smoothing rule(s), %d custom target(s) from the scene",
                      m_Managers.Count(), m_Rules.m_oRules.Count(), m_pMainRecord->CustomTargetsFromScene.Count());
}

void CZL_RaceViewManger::Update(float clock) {
  float step = m_fLastClock < 0.0f ? 0.0f : clock - m_fLastClock;
  m_fLastClock = clock;
  if (!std::isfinite(step)) step = 0.0f;
  if (std::fabs(step) > 0.2f) step = 0.033333335f;
  for (cameralib::CZL_CameraMng* manager : m_Managers) {
    cameralib::SZL_CameraFrame frame(m_pWorld, manager->GetViewportIndex(), std::fabs(step), std::fabs(step),
                                     step < 0.0f);
    if (frame.m_pInputManager == nullptr) frame.m_pInputManager = m_pInput;
    manager->ApplyPendingTarget();
    manager->Update(frame);
  }
}

void CZL_RaceViewManger::SetInputManager(KIV::CInputManager* input) {
  m_pInput = input;
  if (input == nullptr) return;
  const int maps = cameralib::LoadCameraActionMaps(*input);
  CameraLibLog().Info("race cameras: %d camera action map(s) \"%s\"", maps, cameralib::kCameraActionMapName);
}

void CZL_RaceViewManger::ReleaseRaceCameras() {
  for (cameralib::CZL_CameraMng* manager : m_Managers) {
    manager->SetSmoothTransitionRules(nullptr);
    MemDelete(manager);
  }
  m_Managers.Clear();
  if (m_pMainRecord != nullptr) {
    const KIV::Metadata::Class* cls = cameralib::CZL_CameraMng::SZL_Params::GetMetadata();
    cls->GetInstancer()->Destroy(m_pMainRecord);
    m_pMainRecord = nullptr;
  }
  m_Rules.m_oRules.Clear();
  m_pRace = nullptr;
  m_Targets.SetRace(nullptr);
  m_pWorld = nullptr;
  m_fLastClock = -1.0f;
}
