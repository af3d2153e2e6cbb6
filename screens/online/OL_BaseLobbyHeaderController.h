#pragma once
// OL_BaseLobbyHeaderController: the panel of a match's settings (game mode, category, session, laps,
// AI, track and its selection, simulation level, collisions, qualifying, the championship's race). It
// keeps a snapshot of the settings and writes it into its data view; the subclasses say which data
// view and where the snapshot comes from (the lobby's configuration, or a search result).
//
// The snapshot's values may come from another peer's match description: an unknown record reads as
// "EMPTY_STRING", never as a failure.
#include <optional>

#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

namespace Widgets::DataView {
class IModel;
}

class OL_BaseLobbyHeaderController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseLobbyHeaderController", parent OL_BaseController

  struct Settings {
    CObjectId m_GameMode;
    CObjectId m_Category;
    CObjectId m_Session;
    CObjectId m_Track;
    CObjectId m_TrackSelection;
    CObjectId m_AiLevel;
    CObjectId m_SimulationLevel;  // a record, or the identifier of "OL_SIMULATION_FREE"
    std::optional<KIV::uint32> m_Laps;
    std::optional<bool> m_Collisions;
    std::optional<bool> m_AiEnabled;
    std::optional<bool> m_Qualifying;
    std::optional<KIV::uint32> m_ChampionshipRaces;
    std::optional<KIV::uint32> m_ChampionshipRace;  // from 0
  };

  explicit OL_BaseLobbyHeaderController(const ViewControllerCreationArgs& args);
  ~OL_BaseLobbyHeaderController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // New match data (the session's 15) is shown again from the snapshot.
  void OnNotify(IObject* source, int code, int value) override;

  virtual const char* GetViewId() const = 0;
  virtual const char* GetDataViewId() const = 0;
  virtual void CopySettings() = 0;
  virtual void FillSettings();

  const Settings& GetSettings() const { return m_Settings; }
  void ResetSettings() { m_Settings = Settings(); }

 protected:
  // Null while no view shares the pair.
  Widgets::DataView::IModel* FindView() const;

  Settings m_Settings;
};
