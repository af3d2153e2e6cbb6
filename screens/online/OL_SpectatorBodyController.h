#pragma once
// OL_SpectatorBodyController: what a spectator sees of the race: the riders in race order (at most
// 12, those of the lobby's participants when the page was entered) and a track map with a dot per
// rider, moved between the spectator tracker's two oldest snapshots. Once the table has the focus
// the focused row is the rider followed: his row and his dot are singled out, and the focus stays on
// him as the order changes. The page ends ("PROCEED") when everybody is back in the lobby.
//
// Positions and names come from the host's snapshots: a point that does not map to a number is
// hidden, names are shown bounded.
//
// Main thread only.
#include "gamelib/race/ParticipantId.h"
#include "genericlib/IObject.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/splines/TrackMapConfig.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

namespace ONLINE {
class ISpectatorDataTrackerSessionModule;
}

namespace Widgets::DataView {
class IModel;
}

class OL_SpectatorBodyController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_SpectatorBodyController", parent OL_BaseController
  static constexpr int kMaxRows = 12;
  // The most a focused row may stand below the first row shown.
  static constexpr int kMaxFocusIndex = 10;
  static constexpr const char* kDataViewId = "SpectatorBodyDataView";
  static constexpr const char* kActivateTableEvent = "Online/UI/Spectator/ActivateTableView";
  static constexpr const char* kPlayersList = "PlayerList";
  static constexpr const char* kMapWidget = "IMG_MAP";

  explicit OL_SpectatorBodyController(const ViewControllerCreationArgs& args);
  ~OL_SpectatorBodyController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  // "GO_BACK", "LEFT", "RIGHT".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // The session's 22 (a new snapshot) and 25 (everybody back in the lobby).
  void OnNotify(IObject* source, int code, int value) override;

  void OnActivateTable();
  void OnListChanged(Widgets::ListEventParam& event);

  int GetRowCount() const { return static_cast<int>(m_RowCount); }
  const ParticipantId& GetRow(int index) const { return m_Rows[index]; }
  const ParticipantId& GetFollowed() const { return m_Followed; }
  bool IsTableActive() const { return m_bTableActive != 0; }
  bool IsMapScaleKnown() const { return m_bMapScaleKnown != 0; }
  float GetMapScale(int axis) const { return m_fMapScale[axis == 0 ? 0 : 1]; }
  const TrackMapConfig& GetMapConfig() const { return m_MapConfig; }

 private:
  ONLINE::ISpectatorDataTrackerSessionModule* FindTracker() const;
  void FillRows();
  void LoadMap();
  void FillTable();
  // A row's "Name" (and "Number") from its participant; false when the participant has no record.
  bool WriteRowName(Widgets::DataView::IModel* element, int row) const;
  void WriteRowStates();
  void MeasureMap();
  void UpdateDots();
  void ReorderRows();
  void ChooseRow(int row);

  TrackMapConfig m_MapConfig;
  KIV::uint8 m_bMapScaleKnown = 0;
  float m_fMapScale[2] = {1.0f, 1.0f};
  ParticipantId m_Rows[kMaxRows];
  KIV::uint32 m_RowCount = 0;
  RegistryMethodHandler<OL_SpectatorBodyController, void> m_ActivateHandler;
  Screens::ListHandler<OL_SpectatorBodyController> m_ListHandler;
  ParticipantId m_Followed;
  KIV::uint8 m_bTableActive = 0;
  KIV::uint8 m_bSelectionChanged = 0;
};
