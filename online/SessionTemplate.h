#pragma once
// ONLINE::SessionTemplate: what an online race mode gives the online manager: it builds the mode's
// session when the match-maker reaches one, and sets the mode up from the match data once the
// session has taken it.
namespace ONLINE {

class OnlineManagerBase;
class OnlineSessionBase;
class MatchData;

class SessionTemplate {
 public:
  virtual ~SessionTemplate() = default;
  // The new session (made with new; the manager owns it), or null when none can be built.
  virtual OnlineSessionBase* BuildSession(OnlineManagerBase& manager) = 0;
  virtual void ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) = 0;
};

}  // namespace ONLINE
