#pragma once
// OL_BaseLobbyBodyController: the player list of an online lobby. One row per listed player (at
// most 12), kept current as players join, leave and change; selecting a row opens a drop-down of
// what the local player may do to that player (his statistics; for the host, a kick). The order,
// the row layout and the score column belong to the lobby kind (OL_LobbyBodyController).
//
// Main thread only.
#include "genericlib/IObject.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/events/Subscriber.h"
#include "gamelib/race/ParticipantId.h"
#include "online/session/IPlayerJoinObserver.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

namespace GameData {
class Participant;
class ParticipantsList;
}  // namespace GameData

class OL_BaseLobbyBodyController : public OL_BaseController, public IObject, public ONLINE::IPlayerJoinObserver {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseLobbyBodyController", parent OL_BaseController
  static constexpr int kMaxRows = 12;
  static constexpr int kMaxItems = 4;
  // The drop-down's items.
  static constexpr KIV::uint32 kItemStats = 1;
  static constexpr KIV::uint32 kItemKick = 2;
  // The match-maker's reason for a kick by the host.
  static constexpr KIV::uint32 kKickReason = 2;
  // Updates between the drop-down closing and the list being rebuilt.
  static constexpr KIV::uint32 kDelayedRefreshFrames = 10;

  explicit OL_BaseLobbyBodyController(const ViewControllerCreationArgs& args);
  ~OL_BaseLobbyBodyController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  virtual void OnListEvent(Widgets::ListEventParam& event);
  virtual const char* GetDataViewId() const = 0;
  virtual void SortPlayers() = 0;
  virtual bool IsListed(const GameData::Participant* participant) const;
  virtual void FillSessionInfo();
  virtual void RefreshPlayerList();
  virtual void FillPlayerRow(Widgets::DataView::IModel* row, const GameData::Participant* participant, unsigned number) = 0;
  virtual void CreateScoreFiller() = 0;
  virtual void CreateSorter() = 0;

  // IPlayerJoinObserver
  void OnPlayerJoined(KIV::uint64 id) override;
  void OnPlayerLeft(KIV::uint64 id) override;
  // IObject
  void OnNotify(IObject* source, int code, int value) override;
  void OnNotifyPointer(IObject* source, int code, const void* value) override;

  // The lobby configuration's participants; null without the lobby module or its configuration.
  GameData::ParticipantsList* GetParticipants() const;
  GameData::Participant* FindParticipant(const ParticipantId& id) const;
  void SetDropDownOpen(bool open);
  // The items the local player may choose for the participant; the number of texts written (0 when
  // the items were left as they were).
  int FillDropDown(const GameData::Participant* participant);
  void RefreshVoiceIcons();

  // Read-only views.
  int GetRowCount() const { return static_cast<int>(m_RowCount); }
  const ParticipantId& GetRow(int index) const { return m_Rows[index]; }
  bool IsDropDownOpen() const { return m_DropDownOpen != 0; }
  const ParticipantId& GetSelected() const { return m_Selected; }
  int GetItemCount() const { return static_cast<int>(m_ItemCount); }
  KIV::uint32 GetItem(int index) const { return m_Items[index]; }
  bool IsRefreshPending() const { return m_DelayedRefresh != 0; }
  // The focused row stays within the list when it shrinks (the lobby list shares it).
  static void ClampFocus(Widgets::DataView::IModel* view, int rows);

 protected:
  Widgets::DataView::IModel* FindView() const { return Screens::FindDataView(GetDataViewId()); }
  // "PlayerVoiceIconEnabled" and "PlayerVoiceIcon" of a row from the player's lobby state.
  void FillVoiceIcon(Widgets::DataView::IModel* row, KIV::uint64 playerId) const;
  // The 64-bit id of the participant's player record; false without a record.
  static bool PlayerIdOf(const GameData::Participant* participant, KIV::uint64& id);
  void ObserveSession();

  SubscriberHelper<ONLINE::IPlayerJoinObserver> m_JoinSubscription;
  Screens::ListHandler<OL_BaseLobbyBodyController> m_ListHandler;
  ParticipantId m_Rows[kMaxRows];
  KIV::uint32 m_RowCount = 0;
  KIV::uint8 m_DropDownOpen = 0;
  ParticipantId m_Selected;
  KIV::uint32 m_Items[kMaxItems] = {};
  KIV::uint32 m_ItemCount = 0;
  KIV::uint8 m_DelayedRefresh = 0;
  KIV::uint32 m_DelayedRefreshCounter = 0;
};
