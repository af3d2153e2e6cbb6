#pragma once
// OL_SkipJoinPageBase: what the two fast paths into an online lobby share (OL_SkipMenuMainController
// searches and joins, OL_SearchSessionMainController creates). Both watch the session search
// manager from construction to destruction: one second after a search completed, the first found
// session without a name is joined with the skip-path password and the menu goes on with
// "GOTO_FAKE_LOBBY". A search that finds no such session leaves the page waiting.
//
// Main thread only, as every notification of the search manager.
#include <string>

#include "genericlib/IObject.h"
#include "online/CountdownTimer.h"
#include "screens/online/OL_BaseController.h"

namespace ONLINE {
class MatchData;
}

class OL_SkipJoinPageBase : public OL_BaseController, public IObject {
 public:
  // The online quick race's game-mode code, and the search parameter of the skip search.
  static constexpr KIV::int32 kQuickRaceGameMode = 101;
  static constexpr KIV::int32 kSkipSearchParameter = 30;
  static constexpr KIV::uint32 kJoinDelaySeconds = 1;
  static constexpr const char* kLobbyAction = "GOTO_FAKE_LOBBY";

  // The password of the sessions the fast paths create and join, so that one machine on the
  // search path finds the private session another made on the create path.
  static const std::u16string& GetSkipPathPassword();
  // Sets an unsigned element of the description's tree; false, with a log line, when the tree has no
  // element of that key (a description keeps the shape of its records).
  static bool SetMatchElement(ONLINE::MatchData& match, const char* key, KIV::uint32 value);

  explicit OL_SkipJoinPageBase(const ViewControllerCreationArgs& args);
  OL_SkipJoinPageBase(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                      IFSMTransitionHandler* actionSink, CMacroController* macroController);
  ~OL_SkipJoinPageBase() override;

  // Search completed (search manager, 7): the first unnamed found session is chosen and the join
  // waits its second.
  void OnNotify(IObject* source, int code, int value) override;
  void Update(float frameTime) override;

  int GetChosenIndex() const { return m_iChosenIndex; }
  bool IsJoinPending() const { return m_bJoinPending != 0; }

 private:
  void Construct();
  void JoinChosen();

  KIV::int32 m_iChosenIndex = -1;
  KIV::uint8 m_bJoinPending = 0;
  CountdownTimer m_JoinTimer;
};
