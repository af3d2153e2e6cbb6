#pragma once
// OL_LobbyMenuController: the lobby's column of buttons beside its player table: "START" for the
// host (enabled while somebody else is in the lobby and the mode's module is ready for a start),
// the invitations' drop-down and the way back. Left and right moves go to the lobby page's root,
// which moves the focus to the player table.
#include "genericlib/events/Subscriber.h"
#include "online/session/IPlayerJoinObserver.h"
#include "screens/online/OL_ButtonColumnController.h"

class OL_LobbyMenuController : public OL_ButtonColumnController, public ONLINE::IPlayerJoinObserver {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyMenuController", parent OL_BaseController
  static constexpr const char* kDataViewId = "LobbyButtonListDataView";
  static constexpr const char* kEnabled = "State_Default";
  static constexpr const char* kDisabled = "State_Dis";
  // The online manager's notification that the lobby's view is to be shown again.
  static constexpr int kNoteRefreshMenu = 28;

  explicit OL_LobbyMenuController(const ViewControllerCreationArgs& args);
  ~OL_LobbyMenuController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnNotify(IObject* source, int code, int value) override;
  void OnPlayerJoined(KIV::uint64 id) override;
  void OnPlayerLeft(KIV::uint64 id) override;

 private:
  // The host, with more players than the threshold.
  bool MayStart() const;
  void SetStartState(const char* state) { SetButtonState(ButtonFor("START"), state); }

  SubscriberHelper<ONLINE::IPlayerJoinObserver> m_JoinSubscription;
  KIV::int32 m_iPlayerThreshold = 1;
};
