#pragma once
// The two pages that sum up the coming race.
//
// PreRaceOptionsController: the menu page shown before the race starts. "PreRaceOptionContentDV"
// shows the chosen category, track, rider and bike with their pictures, the simulation level, the
// AI difficulty, the session set, the race length and the riding helps; "CurrentIndex" follows the
// focused line of the list "PreRaceOptionChanged".
//
// PreRaceOverprintController: the overlay over the track before the start. "PreRaceOverprintDataView"
// shows the followed rider's name and the session's weather (air and track temperature, wind speed
// and direction, weather picture) in the units the player chose.
#include "screens/common/PageContract.h"

class IOptionsModule;
class IParticipantsModule;
class IPlayerChoices;
class IUIPlayerSelectionsModule;
class IWeatherConditionsModule;

class PreRaceOptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "PreRaceOptionsController"

  explicit PreRaceOptionsController(const ViewControllerCreationArgs& args);
  ~PreRaceOptionsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

 private:
  void OnItemChanged(Widgets::ListEventParam& param);

  Screens::ListHandler<PreRaceOptionsController> m_ItemChanged;
};

class PreRaceOverprintController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "PreRaceOverprintController"

  explicit PreRaceOverprintController(const ViewControllerCreationArgs& args);
  ~PreRaceOverprintController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

 private:
  void FillPlayerName(Widgets::DataView::IModel* view);
  void FillWeather(Widgets::DataView::IModel* view);

  IWeatherConditionsModule* m_pWeather = nullptr;
  IPlayerChoices* m_pPlayerChoices = nullptr;
  IOptionsModule* m_pOptions = nullptr;
  IUIPlayerSelectionsModule* m_pUIPlayerSelections = nullptr;  // looked up, not read
  IParticipantsModule* m_pParticipants = nullptr;
  CObjectId m_FollowedRider;  // for the log: the rider whose name the overprint shows
};
