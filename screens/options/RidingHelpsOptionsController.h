#pragma once
// RidingHelpsOptionsController ("RidingHelpsOptionsListDV"): the simulation level and four riding
// helps (joint brakes, brake help, rider weight, transmission).
//
// A simulation level is a preset that may lock helps: while the level under the cursor locks a
// help, the help shows the level's value and is disabled ("Enabled" false); when the player picks a
// level that no longer locks it, the help shows the player's own choice again. Saving writes the
// level and the helps that are not locked (a locked help keeps the player's own value in the
// options); in a race the running bike takes the new helps at once. The page leaves as the race
// options page does ("SAVE_OPTIONS" with changes, "BACK" without).
//
// View parameters: "InGame" (in a race), "IsTutorial" (every preset value is shown, locked or not),
// "IsOnline" (an online lobby may impose its level, which then cannot be changed).
#include "screens/options/OptionLists.h"

namespace DB {
struct SimulationLevel;
}

namespace Screens {

// What the riding-helps page asks of the online lobby and session. With nothing installed there is
// no lobby: an online page imposes no level and starts at the first one.
class IRidingHelpsOnlineAccess {
 public:
  virtual ~IRidingHelpsOnlineAccess() = default;
  // The simulation level of the lobby's current match; false without a lobby or a match.
  virtual bool GetMatchSimulationLevel(CObjectId& out) = 0;
  // Stores the level in the local player's session data and sends it to the other players, when the
  // local player is registered with the online session.
  virtual void PublishLocalSimulationLevel(const CObjectId& level) = 0;
};
IRidingHelpsOnlineAccess* GetRidingHelpsOnlineAccess();
void SetRidingHelpsOnlineAccess(IRidingHelpsOnlineAccess* access);

}  // namespace Screens

class RidingHelpsOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "RidingHelpsOptionsController"
  static constexpr int kHelpCount = 4;

  explicit RidingHelpsOptionsController(const ViewControllerCreationArgs& args);
  ~RidingHelpsOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool HasChanges();
  bool IsLocked(const CObjectId& help) const;

 private:
  using LockMap = KIV::MapArray<CObjectId, bool, CObjectIdLess>;

  void OnListItemChanged(Widgets::ListEventParam& param);
  void FillLists(Widgets::DataView::IModel* view);
  // The level's preset into the options of the view: locks, forced values and what the player
  // chose before the lock.
  void ApplyPreset(const DB::SimulationLevel& level, bool start);
  void ApplyPresetFully(const DB::SimulationLevel& level);
  void WriteCurrentIndices(Widgets::DataView::IArrayModel* rows);
  void ShowDescription();
  void Save();
  int HelpIndex(const CObjectId& id) const;

  Screens::OptionIndexMap m_Current;
  Screens::OptionIndexMap m_Initial;
  Screens::OptionIndexMap m_Saved;
  LockMap m_Locks;
  Screens::ListHandler<RidingHelpsOptionsController> m_ItemChanged;
  CObjectId m_Focus;
  CObjectId m_SimulationLevel;
  CObjectId m_Helps[kHelpCount];  // joint brakes, brake help, rider weight, transmission
  KIV::uint32 m_uFocused = 0;
  KIV::uint32 m_uLastLevel = 0;
  bool m_bInGame = false;
  bool m_bTutorial = false;
  bool m_bOnline = false;
};
