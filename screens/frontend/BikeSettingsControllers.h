#pragma once
// The bike set-up pages of local player 0, in the menus and in the pit box.
//
// BikeSettingsController: the hub. "BikeSettingsDataView" offers the set-up categories (the list
// "BikeSettingsButtons", each item's "Response" its action), the default set-up and the saved
// set-ups; "BikeSettingsContentDataView" shows the player's bike. The last category chosen comes
// back as the focus when the player returns to the hub.
//
// BikeComponentSettingsController: one category. "VehicleSettingsDataView" holds one integer per
// set-up property; every change goes straight into the player's current set-up, which applying
// pushes to the bike.
//
// BikeSettingsLoadSaveController: the player's saved set-ups as slots ("SaveItems" of
// "BikeSettingsSaveLoadListDataView"), saved under a typed name, loaded or deleted. The view
// parameter "IsLoadMode" makes it the load page, which enables only the set-ups that fit the
// weather of the coming event.
//
// BikeRepairController: between sessions, repairs the player's bike against session time.
#include "flow/dialogs/AsyncMessageResponse.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"

class IDefaultGlobalVehicleSettingsModule;
class IPlayerChoices;
class IUIPlayerSelectionsModule;
class IVehicleBoxSettingsModule;
namespace GameData {
class DynamicPreset;
}

// ---- the hub

class BikeSettingsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "BikeSettingsController"
  static constexpr const char* kFocusKey = "FOCUS_BIKE_SETTINGS";
  static constexpr int kCategoryCount = 7;
  // The category buttons' actions, by index.
  static const char* const kCategories[kCategoryCount];

  explicit BikeSettingsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~BikeSettingsController() override { m_selected.Leave(); }
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The default set-up of the event's track for its weather (the player's saved one of that key
  // first, then the database's) becomes the current set-up and goes onto the bike when there is one;
  // false (nothing changes) when there is no such set-up.
  bool RestoreDefaultSettings();

 private:
  void OnItemSelected(Widgets::ListEventParam& param);
  void FillBike();

  IPlayerChoices* m_pChoices = nullptr;
  IUIPlayerSelectionsModule* m_pSelections = nullptr;
  Screens::ListHandler<BikeSettingsController> m_selected;
};

// ---- one category

class BikeComponentSettingsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "BikeComponentSettingsController"
  static constexpr const char* kTempName = "TempSettings";

  explicit BikeComponentSettingsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~BikeComponentSettingsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // A control's new value: written to the view and the current set-up when the control names one
  // of its properties and the value differs; false when nothing changed.
  bool ChangeValue(const char* control, KIV::int32 value);
  // The set-up made the player's current one and put on player 0's bike (in the menus, where there
  // is no bike yet, the race starts with it); false without the choices or a set-up.
  bool Apply();
  bool IsModified() const { return m_modified; }

  // A slider's value as a set-up value: truncated, the most negative integer out of range.
  static KIV::int32 SliderValue(float value);

 private:
  void Fill();
  void OnListChanged(Widgets::ListEventParam& param);
  void OnListSelected(Widgets::ListEventParam& param);
  void OnFocusChanged(Widgets::ListEventParam& param);
  void OnProgressChanged(Widgets::ProgressEventParam& param);

  GameData::DynamicPreset* m_pSetup = nullptr;  // the player-choices module's
  IPlayerChoices* m_pChoices = nullptr;
  bool m_active = false;
  bool m_modified = false;
  Screens::ListHandler<BikeComponentSettingsController> m_changed;
  Screens::ListHandler<BikeComponentSettingsController> m_selected;
  Screens::ListHandler<BikeComponentSettingsController> m_changeStart;
  Screens::ProgressHandler<BikeComponentSettingsController> m_progress;
};

// ---- the saved set-ups

class BikeSettingsLoadSaveController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "BikeSettingsLoadSaveController"
  static constexpr int kNoSlot = 99999;
  static constexpr int kNameLength = 12;

  explicit BikeSettingsLoadSaveController(const ViewControllerCreationArgs& args);
  ~BikeSettingsLoadSaveController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // Takes the answer of the name dialog when there is one.
  void Update(float frameTime) override;

  // The weather condition of the coming event (its database key); by default the player's choice.
  void SetConditionKey(const CObjectId& key) { m_conditionKey = key; }
  // A set-up can be loaded when it is there, not an empty slot, has both tyre entries, and on a wet
  // track (linked condition "Wet") both tyres are wet ones (type 2), else neither is.
  static bool IsListed(const GameData::DynamicPreset* setup, const CObjectId& linkedCondition);
  bool IsListed(const GameData::DynamicPreset* setup) const;
  // The value formatted with the wide format (at most 64 characters) as the entry's named parameter.
  static void SetTextParameter(TextLib::TextEntry& entry, const char16_t* name, const char16_t* format, int value);

  int GetSelectedSlot() const { return m_selected; }
  bool IsReady() const { return m_ready; }
  bool IsLoadMode() const { return m_loadMode; }
  // Where the name dialog answers.
  AsyncMessageResponse& GetNameResponse() { return m_response; }

 private:
  void Fill();
  void OnItemSelected(Widgets::ListEventParam& param);
  GameData::DynamicPreset* SelectedSlot() const;
  void RunOwnAction(const char* name);
  void OpenNameDialog();
  void SaveUnderName(const char16_t* name);

  IDefaultGlobalVehicleSettingsModule* m_pSlots = nullptr;
  IPlayerChoices* m_pChoices = nullptr;
  int m_slotCount = 0;
  int m_usedCount = 0;
  int m_selected = kNoSlot;
  bool m_loadMode = false;
  TextLib::TextEntry m_dateText;
  TextLib::TextEntry m_timeText;
  TextLib::TextEntry m_emptySlotText;
  TextLib::TextEntry m_emptyText;
  CObjectId m_conditionKey;
  bool m_conditionSet = false;
  AsyncMessageResponse m_response;
  bool m_dialogOpen = false;
  Screens::ListHandler<BikeSettingsLoadSaveController> m_selectedHandler;
  bool m_ready = true;
  bool m_leaving = false;
};

// ---- the repair

// What the repair page needs of the race: the damage of the player's bike and the session's clock.
// The game's access reads the running race; none of a step: that step is skipped.
class IBikeRepairRace {
 public:
  virtual ~IBikeRepairRace() = default;
  // False without the bike's damage model.
  virtual bool HasDamageModel() = 0;
  // Anything to repair at all.
  virtual bool IsDamaged() = 0;
  // The damage level (0 to 1) and whether it is past the heavy-damage threshold.
  virtual float GetDamageAmount() = 0;
  virtual bool IsHeavilyDamaged() = 0;
  virtual void RepairAll() = 0;
  // False without a timed session.
  virtual bool HasSessionTime() = 0;
  // The seconds left (999999 for an unlimited session).
  virtual float GetRemainingSeconds() = 0;
  virtual void TakeSeconds(float seconds) = 0;
};

class BikeRepairController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "BikeRepairController"
  static constexpr float kMinimumChargedSeconds = 120.0f;

  explicit BikeRepairController(const ViewControllerCreationArgs& args);
  ~BikeRepairController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The race the page reads (by default the running one); not owned, null for the game's.
  void SetRace(IBikeRepairRace* race) { m_pRace = race; }
  // The game's access to the running race.
  static IBikeRepairRace& GameRace();

 private:
  void ShowAnswers(const char* question, int minutes, const char* const* answers, const char* const* responses,
                   int count);

  IBikeRepairRace* m_pRace = nullptr;
  float m_damage = 0.0f;
  float m_maxDamageSeconds = 0.0f;
  bool m_online = false;
};
