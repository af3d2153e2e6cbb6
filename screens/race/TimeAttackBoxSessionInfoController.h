#pragma once
// TimeAttackBoxSessionInfoController: the pit-box page of a time attack ("TimeAttackBoxDataView").
// On entry it copies the time-attack results module's laps (newest first), the player's best lap
// on the track, the session's best and the ideal lap, and writes them with each lap and sector time
// judged against those bests: "Player_Best", "Session_Best" or "Not_Best", each with its colour of
// the movies' colour table ("PLAYER_BEST", "SESSION_BEST", "NOT_BEST"). The view parameter
// "OnlyValidLapTimes" (true when absent) leaves the invalid laps out.
#include "flow/controllers/ViewController.h"
#include "genericlib/math/GColor.h"
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

class TimeAttackBoxSessionInfoController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "TimeAttackBoxSessionInfoController"
  static constexpr const char* kDataView = "TimeAttackBoxDataView";
  static constexpr const char* kValidOnlyParam = "OnlyValidLapTimes";

  explicit TimeAttackBoxSessionInfoController(const ViewControllerCreationArgs& args);
  ~TimeAttackBoxSessionInfoController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  // The judgement of a lap time and of sector s's time against the page's bests (equal times reach
  // the better class).
  CObjectId EvaluateLap(float time, KIV::GColor* colour) const;
  CObjectId EvaluateSector(int sector, float time, KIV::GColor* colour) const;

  int GetLapCount() const { return m_iLapCount; }
  const KIV::CGrowableArray<TimeAttackLap>& GetLaps() const { return m_Laps; }

 private:
  void ReadColours();
  void Fill();

  bool m_bValidOnly = true;
  int m_iLapCount = 0;
  KIV::CGrowableArray<TimeAttackLap> m_Laps;
  TimeAttackLap m_SessionBest;
  TimeAttackLap m_BestOverall;
  TimeAttackLap m_IdealLap;
  ITimeAttackResultsModule* m_pResults = nullptr;
  KIV::GColor m_PlayerBestColour{255, 255, 255, 255};
  KIV::GColor m_SessionBestColour{255, 255, 255, 255};
  KIV::GColor m_NotBestColour{255, 255, 255, 255};
};
