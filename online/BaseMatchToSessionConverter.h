#pragma once
// ONLINE::BaseMatchToSessionConverter: turns a match description into the formats a session is
// created or searched with, a found session's attributes back into a match description, and one
// changed element of a hosted match into a session property, by the rules of
// MatchData::ApplyElementValue and MatchData::ReadElementValue. The game's converter chooses the keys.
#include "online/MatchData.h"
#include "online/OnlineMatchMakerAccess.h"

namespace DB {
struct OnlineSessionValues;
}

namespace ONLINE {

class BaseMatchToSessionConverter {
 public:
  virtual ~BaseMatchToSessionConverter() = default;
  // The online configuration's session settings (null without a database).
  virtual void Init(const DB::OnlineSessionValues* settings) = 0;
  virtual void MatchToCreateFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match, SessionFormat& create) = 0;
  // False when the found session's attributes do not describe a match (a damaged or foreign reply).
  virtual bool FoundSessionToMatch(const FoundSession& session, MatchData& match) = 0;
  virtual void MatchToQueryFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match, SessionFormat& query) = 0;
  // False when nothing was handed to the match-maker.
  virtual bool ElementToProperty(IOnlineMatchMakerAccess* matchMaker, const KVElement& element) = 0;
};

}  // namespace ONLINE
