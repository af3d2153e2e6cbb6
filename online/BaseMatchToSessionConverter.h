#pragma once
// ONLINE::BaseMatchToSessionConverter: turns a match description into the attributes a session is
// created or searched with, and a found session's attributes back into a match description, by
// the rules of MatchData::ApplyElementValue and MatchData::ReadElementValue. The game's converter
// chooses the keys.
#include "online/MatchData.h"
#include "online/OnlineMatchMakerAccess.h"

namespace ONLINE {

class BaseMatchToSessionConverter {
 public:
  virtual ~BaseMatchToSessionConverter() = default;
  virtual void WriteMatch(const MatchData& match, SessionFormat& format) = 0;
  // False when the found session's attributes do not describe a match (a damaged reply).
  virtual bool ReadSession(const FoundSession& session, MatchData& match) = 0;
};

}  // namespace ONLINE
