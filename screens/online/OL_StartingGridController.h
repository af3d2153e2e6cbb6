#pragma once
// OL_StartingGridController: the starting grid of an online race (also shown in the box): the riders
// with their names, bikes and numbers and, in the box, who is ready. Outside the box, entering it
// tells the session that the local player reached the grid; the race's start moment sends
// "START_STAGE" wherever the page is shown.
//
// It watches the race's network manager and the session; each notification arrives on the main
// thread.
#include "genericlib/IObject.h"
#include "genericlib/events/Publisher.h"
#include "online/session/IPlayerJoinObserver.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

namespace Screens {
struct OnlineLobbyConfiguration;
}

class OL_StartingGridController : public OL_BaseController, public IObject, public ONLINE::IPlayerJoinObserver {
 public:
  static const ClassID& StaticClassId();  // "OL_StartingGridController", parent OL_BaseController
  static constexpr const char* kDataView = "OL_StartingGridDataView";
  static constexpr int kColumns = 3;
  // Session notifications that change the grid: a player left, the game ended.
  static constexpr int kNotePlayerLeft = 9;
  static constexpr int kNoteGameEnded = 35;

  explicit OL_StartingGridController(const ViewControllerCreationArgs& args);
  ~OL_StartingGridController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override;
  void OnNotifyPointer(IObject* source, int code, const void* value) override {
    (void)value;
    OnNotify(source, code, 0);
  }
  // The grid follows the managers' notifications, not the join publisher.
  void OnPlayerJoined(KIV::uint64) override {}
  void OnPlayerLeft(KIV::uint64) override {}

  void OnListEvent(Widgets::ListEventParam& event);
  // "Rows": the grid row shown first for the highlighted item and the one after, 0 past the last row.
  static void ComputeRows(int participants, int highlighted, unsigned& first, unsigned& second);
  bool IsInBox() const { return m_bInBox; }

 private:
  void FillGrid();

  const Screens::OnlineLobbyConfiguration* m_pLobby = nullptr;
  SubscriberHelper<ONLINE::IPlayerJoinObserver> m_JoinSubscription;
  Screens::ListHandler<OL_StartingGridController> m_ListHandler;
  bool m_bInBox = false;
};
