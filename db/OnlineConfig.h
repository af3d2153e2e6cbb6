#pragma once
// DB::OnlineConfig: the settings of the online modes that the database gathers from files outside
// its folder: the match options (the defaults and those of a match to create), the online ranking,
// the players' colours and the online timers, time-outs and connection-quality thresholds. The
// database creates it with its tables and loads it when its services start.
#include "db/OnlineRanks.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_OLMatchOptions;
class CZL_XmlElement;

namespace DB {

// One player colour, stored alpha, red, green, blue.
struct OnlinePlayerColor {
  KIV::uint8 A = 0;
  KIV::uint8 R = 0;
  KIV::uint8 G = 0;
  KIV::uint8 B = 0;
};

// The timers and limits of "Data\OLConfig.xml".
struct OnlineTimers {
  KIV::uint32 LobbyTimer = 0;
  float MaxGapTimer = 0.0f;
  float MaxSSGapTimer = 0.0f;
  KIV::uint32 SpecialStageResultsTimeout = 0;
  KIV::uint32 SpecialStageLongResultsTimeout = 0;
  KIV::uint32 RallyResultsTimeout = 0;
  KIV::uint32 FinalRallyResultsTimeout = 0;
  KIV::uint32 ChampionshipResultsTimeout = 0;
  KIV::uint32 FinalChampionshipResultsTimeout = 0;
  KIV::uint32 GoToRaceDisconnectionTimeout = 0;
  KIV::uint32 GoToLobbyDisconnectionTimeout = 0;
  KIV::uint32 BoxDisconnectionTimeout = 0;
  float RallyNotFinishedOrNotPlayedTime = 60.0f;
  KIV::CGrowableArray<KIV::uint32> RTTQualityThresholds;
};

// Four values of the online session; the first mirrors one of the session's settings and is read by
// the online module.
struct OnlineSessionValues {
  KIV::int32 Value = 100;
  KIV::int32 Reserved[3] = {0, 0, 0};
};

class OnlineConfig {
 public:
  static constexpr const char* kPlatformFile = "Data\\Online.spa.xml";
  static constexpr const char* kGameToPlatformFile = "Data\\OnlineToPlatform.xml";
  static constexpr const char* kRanksFile = "Data\\OnlineRanks.xml";
  static constexpr const char* kPlayerColorsFile = "Data\\OnlinePlayersColors.xml";
  static constexpr const char* kTimersFile = "Data\\OLConfig.xml";

  OnlineConfig() = default;
  ~OnlineConfig();
  OnlineConfig(const OnlineConfig&) = delete;
  OnlineConfig& operator=(const OnlineConfig&) = delete;

  // The two platform files into the named XML data registry, the two match-option objects (the
  // second from the registry's "CreateMatchData"), then the ranks, colours and timers files.
  void Load();
  // The root's "Color" children (any case), in document order, from their "A", "R", "G" and "B"
  // attributes. False, colours unchanged, when the file cannot be read.
  bool LoadPlayerColors(const char* path);
  void ReadPlayerColors(CZL_XmlElement* root);
  // The sections "Generic", "Timers", "Timeouts" and "RTTQualityThresholds" (any case; each one met
  // applies in turn). A value element is the first child named exactly as the value; a missing one
  // leaves its member. False, timers unchanged, when the file cannot be read.
  bool LoadOLConfig(const char* path);
  void ReadOLConfig(CZL_XmlElement* root);

  CZL_OLMatchOptions* GetMatchOptions() const { return m_pMatchOptions; }
  CZL_OLMatchOptions* GetCreateMatchOptions() const { return m_pCreateMatchOptions; }
  const OnlineRanks& GetRanks() const { return m_Ranks; }
  const KIV::CGrowableArray<OnlinePlayerColor>& GetPlayerColors() const { return m_PlayerColors; }
  const OnlineTimers& GetTimers() const { return m_Timers; }

  CZL_OLMatchOptions* m_pMatchOptions = nullptr;
  CZL_OLMatchOptions* m_pCreateMatchOptions = nullptr;
  OnlineSessionValues m_SessionValues;
  OnlineRanks m_Ranks;
  KIV::CGrowableArray<OnlinePlayerColor> m_PlayerColors;
  OnlineTimers m_Timers;

 private:
  void ReleaseMatchOptions();
};

}  // namespace DB
