// The race's readers of the track's extra data and checkpoints files.
#include <cstdio>
#include <cstring>

#include "ai/AIConfig.h"
#include "ai/RaceAISide.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr int kRaceFilePathSize = 260;

const KIV::LogContext& RaceFilesLog() {
  static const KIV::LogContext log("/GAME/RACE/FILES");
  return log;
}

// Opens and reads a document; null (nothing left open) when it does not load.
CZL_XmlDoc* RaceFilesOpen(CZL_XmlMng* xml, const char* path) {
  CZL_XmlDoc* document = xml->OpenDocument(path, true);
  if (document == nullptr) return nullptr;
  if (!xml->ReadOrWrite(document, false)) {
    xml->Close(document);
    return nullptr;
  }
  return document;
}

}  // namespace

void CRace::LoadExtraData(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  char fileName[kRaceFilePathSize];
  const int written = std::snprintf(fileName, sizeof fileName, "Data\\%s", path);
  if (written < 0 || written >= kRaceFilePathSize) {
    // A cut path would name another file: the extra data is skipped.
    RaceFilesLog().Error("the extra data path %s is too long: the file is skipped", path);
    return;
  }
  // The document first: the track's AI layer lies in the folder of the file that opens. Track file
  // tables name their files from the game folder ("Data\\Tracks\\..."), and the folder of
  // "Data\\" + such a path is no folder at all: the track's AI tuning went unread.
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml != nullptr ? RaceFilesOpen(xml, fileName) : nullptr;
  const char* source = fileName;
  if (xml != nullptr && document == nullptr) {
    document = RaceFilesOpen(xml, path);
    if (document != nullptr) source = path;
  }
  char folder[kRaceFilePathSize];
  std::snprintf(folder, sizeof folder, "%s", source);
  char* last = nullptr;
  for (char* c = folder; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') last = c;
  }
  if (last != nullptr) last[1] = '\0';
  else folder[0] = '\0';

  const CObjectId category = m_pSettings != nullptr ? m_pSettings->Category : CObjectId();
  if (AIConfig* ai = AIConfig::Instance()) {
    ai->LoadRaceParams(folder, category);
    if (m_pVehicleManager != nullptr) {
      for (int i = 0; i < m_pVehicleManager->GetVehicleCount(); ++i) {
        if (CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i)) RaceAISide::SetTrackAIConfig(*vehicle);
      }
    }
  }

  if (document == nullptr) {
    if (xml != nullptr) RaceFilesLog().Warning("the extra data %s cannot be read", path);
    return;
  }
  if (CZL_XmlElement* root = document->GetRoot()) {
    for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const char16_t* tag = child->GetNameW();
      if (tag == nullptr || !ZLXmlText::EqualsNoCaseAscii(tag, u"Game")) continue;
      // Start from what the race holds, so that a block the element leaves out keeps its values.
      CZL_GameConfig::TrackGame game;
      game.m_ResultBackgroundCamera.Position = {m_TrackInfo.ResultCameraPosition[0], m_TrackInfo.ResultCameraPosition[1],
                                                m_TrackInfo.ResultCameraPosition[2]};
      game.m_ResultBackgroundCamera.Interest = {m_TrackInfo.ResultCameraInterest[0], m_TrackInfo.ResultCameraInterest[1],
                                                m_TrackInfo.ResultCameraInterest[2]};
      game.m_ResultBackgroundCamera.Up = {m_TrackInfo.ResultCameraUp[0], m_TrackInfo.ResultCameraUp[1],
                                          m_TrackInfo.ResultCameraUp[2]};
      game.m_ResultBackgroundCamera.Focal = m_TrackInfo.ResultCameraFocal;
      game.m_Respawn.RespawnDistance = m_TrackInfo.RespawnDistance;
      game.m_StartClock.StartClockHour = m_TrackInfo.StartClockHour;
      CZL_GameConfig::ReadTrackGame(child, game);
      const KIV::GVector3& p = game.m_ResultBackgroundCamera.Position;
      const KIV::GVector3& i = game.m_ResultBackgroundCamera.Interest;
      const KIV::GVector3& u = game.m_ResultBackgroundCamera.Up;
      m_TrackInfo.ResultCameraPosition[0] = p.x;
      m_TrackInfo.ResultCameraPosition[1] = p.y;
      m_TrackInfo.ResultCameraPosition[2] = p.z;
      m_TrackInfo.ResultCameraInterest[0] = i.x;
      m_TrackInfo.ResultCameraInterest[1] = i.y;
      m_TrackInfo.ResultCameraInterest[2] = i.z;
      m_TrackInfo.ResultCameraUp[0] = u.x;
      m_TrackInfo.ResultCameraUp[1] = u.y;
      m_TrackInfo.ResultCameraUp[2] = u.z;
      m_TrackInfo.ResultCameraFocal = game.m_ResultBackgroundCamera.Focal;
      m_TrackInfo.RespawnDistance = game.m_Respawn.RespawnDistance;
      m_TrackInfo.StartClockHour = game.m_StartClock.StartClockHour;
    }
  }
  xml->Close(document);
}

void CRace::LoadCheckpoints(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return;
  CZL_XmlDoc* document = xml->OpenDocument(path, true);
  if (document == nullptr) return;
  if (xml->ReadOrWrite(document, false) && document->GetRoot() != nullptr) m_Checkpoints.Load(document->GetRoot());
  xml->Close(document);
}
