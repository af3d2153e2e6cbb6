#pragma once
// OL_LobbyMainController: the lobby page's root in the race modes. On entry the session is told to
// leave after the match ends and the lobby's synchronised confirmation is confirmed; "START" marks
// the local player ready and, on the host with somebody else in the lobby, starts the match once:
// the match-maker is asked to start and the session data's step is set for every peer.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseLobbyMainController.h"

class OL_LobbyMainController : public OL_BaseLobbyMainController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyMainController", parent OL_BaseLobbyMainController
  static constexpr KIV::uint32 kLobbySyncKey = 3;
  // The session data's steps a start goes to: the race set-up, or the qualifying's.
  static constexpr KIV::uint8 kStageRace = 2;
  static constexpr KIV::uint8 kStageQualifying = 5;

  explicit OL_LobbyMainController(const ViewControllerCreationArgs& args);
  ~OL_LobbyMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override {
    (void)source;
    (void)code;
    (void)value;
  }

  bool IsStartRequested() const { return m_bStartRequested != 0; }

 private:
  void StartMatch();

  KIV::int32 m_iPlayerThreshold = 1;
  KIV::uint8 m_bStartRequested = 0;
};
