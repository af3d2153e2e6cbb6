#pragma once
// ONLINE::RN_MatchToSessionConverter: the game's match converter. A match description's header
// gives the session's match type (value A) and game mode (value B: 101 quick race, 102
// championship, 103 sprint season; 100 any, in a search); its elements are published as session
// attributes by their sub-attributes: "custom" (an attribute of the session's row, named by the
// element's key in the "game_to_platform" table), "searchable" (a search asks for it) and
// "serverfilter" (a search also sends it as a term of the filter text). "maxplayers" is the player
// limit and "track" travels as the track's service name ("GS_SYS_KEY_MAPNAME").
//
// Found sessions are another machine's values: an attribute of the wrong kind, an over-long text or
// an unknown game mode is refused with a log line; the session is refused when its match type or
// game mode cannot be read, any other bad attribute is skipped.
//
// Main thread (the track names come from the database).
#include <string>

#include "online/BaseMatchToSessionConverter.h"

namespace ONLINE {

class RN_MatchToSessionConverter : public BaseMatchToSessionConverter {
 public:
  static constexpr KIV::int32 kAnyGameMode = 100;
  static constexpr KIV::int32 kQuickRaceMode = 101;
  static constexpr KIV::int32 kChampionshipMode = 102;
  static constexpr KIV::int32 kSprintSeasonMode = 103;
  static constexpr const char* kMapNameKey = "GS_SYS_KEY_MAPNAME";
  static constexpr const char* kSessionNameKey = "GS_SYS_KEY_SESSION_NAME";
  static constexpr const char* kGameModeKey = "GS_SYS_KEY_GAMEMODE";
  static constexpr const char* kTotalPublicKey = "TOTALPUBLIC";
  static constexpr const char* kMatchTypeKey = "mi_eSessionMatchType";
  static constexpr const char* kGameModeCodeKey = "mi_uiGameMode";
  static constexpr const char* kUndefinedTrackName = "UNDEF";
  static constexpr const char* kUndefinedStageName = "UNDEFINED STAGE";
  // The longest session name the service shows, and the longest track name read from a session.
  static constexpr size_t kMaxSessionName = 31;
  static constexpr size_t kMaxTrackName = 63;

  void Init(const DB::OnlineSessionValues* settings) override { (void)settings; }
  void MatchToCreateFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match, SessionFormat& create) override;
  bool FoundSessionToMatch(const FoundSession& session, MatchData& match) override;
  void MatchToQueryFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match, SessionFormat& query) override;
  bool ElementToProperty(IOnlineMatchMakerAccess* matchMaker, const KVElement& element) override;

  // 102 gives 1, 103 gives 2, any other mode 0; back, 1 gives 102, 2 gives 103, any other 101.
  static KIV::int32 GameModeToServiceCode(KIV::int32 mode);
  static KIV::int32 ServiceCodeToGameMode(KIV::int32 code);
  // "UNDEF" for -1 or the null identifier's number, "UNDEFINED STAGE" for the undefined stage's (and
  // a number that names no track), otherwise the track's service name.
  static std::string TrackName(KIV::uint32 track);
  // The number of the track of that service name; the undefined stage's number when none has it.
  static KIV::uint32 TrackNumberOfName(const char* name);
  static KIV::uint32 UndefinedStageNumber();
  // The element key's name on the online service; empty when the "game_to_platform" table lacks it.
  static std::string PlatformKey(const char* key);
  // Whether the element's Boolean sub-attribute is set.
  static bool HasFlag(const KVElement& element, const char* flag);
};

}  // namespace ONLINE
