#pragma once
// What the online session asks of its owner, the online manager (ONLINE::OnlineManagerBase, which
// hands itself to the sessions it builds): the match-maker it holds, its activity value, the error
// it records by its own rule (code 40 is none), and the profile manager's answer whether the player
// stays online after a match. With no owner the session reaches no match-maker and keeps its errors.
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "kiv/core/Types.h"

namespace ONLINE {

class ISessionMatchMakerAccess;

// Errors the session records.
constexpr KIV::int32 kSessionErrorNone = 40;
constexpr KIV::int32 kSessionErrorConnection = 45;
constexpr KIV::int32 kSessionErrorEnded = 46;
constexpr KIV::int32 kSessionErrorRejected = 51;

class ISessionOwnerAccess {
 public:
  virtual ~ISessionOwnerAccess() = default;
  virtual ISessionMatchMakerAccess* GetMatchMaker() = 0;
  virtual void SetActivity(KIV::int32 activity) = 0;
  virtual void SetError(KIV::int32 code, KIV::int32 detail) = 0;
  virtual bool StaysOnline() = 0;
  // A late joiner has every player's data, the host's join data and the short statistics.
  virtual void OnLateJoinComplete() {}
  // The host changed an element of the match data: the owner's match converter updates the
  // match-maker's session property it stands for, when there is one.
  virtual void OnMatchPropertyChanged(const NamedXmlDataRegistry::Element& element) { (void)element; }
};

}  // namespace ONLINE
