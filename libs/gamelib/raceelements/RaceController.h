#pragma once
// RaceController: the one object between the race and the race screens. It is made when a race is
// set up (while none exists), registers itself as "UI.RaceController", listens to the race to know
// whether the player's race is over, keeps the input-action lookups of the two local players, owns
// the race's step controller (with the replay, rewind and highlights modules of a recorded race),
// and runs the race's logic and presentation each frame for the director.
//
// Its own listeners hear 215 with the player index when a player asks for the pause.
#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "kiv/core/Types.h"

class HighlightsModule;
class ReplayModule;
class RewindModule;

class CAbsRace;
class IModule;
class RaceStepController;
class TrickContainer;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class RaceController : public IObject {
 public:
  static constexpr int kMaxPlayers = 2;
  static constexpr int kPauseAction = 24;
  static constexpr int kCameraAction = 32;
  static constexpr int kNotifyPauseRequest = 215;
  static constexpr const char* kRegistryName = "UI.RaceController";

  // One polled button of a player.
  struct ActionBinding {
    CObjectId m_ActionId;
    float m_fValue = 0.0f;    // the repeat countdown, seconds
    KIV::int32 m_iCode = -1;  // the start lock: the action's value when bound (-1 when the map lacks it);
                              // the button is polled only once it is back to 0
    bool m_bFlag = false;     // repeating: the button is held
  };
  // A button's value counts as pressed above this.
  static constexpr KIV::int32 kPressedValue = 32;
  static constexpr float kFirstRepeat = 0.15f;
  static constexpr float kNextRepeat = 0.075f;
  // The device slot whose "GameActionMap" also pauses for every player.
  static constexpr int kSharedPauseSlot = 4;

  struct PlayerInput {
    ActionBinding m_Bindings[2];  // actions 17 and 19
    KIV::int32 m_iActionMap = -1;
  };

  // The record of "Race/Camera/GameCameraSelected".
  struct CameraChangeParams {
    CObjectId m_CameraName;
    bool m_IsInPit = false;
    static KIV::Metadata::Class* GetMetadata();
  };

  // One input event of a player's action watch: player, action code, repeat and release flags.
  struct InputEvent {
    KIV::int8 player = 0;
    KIV::uint8 action = 0;
    KIV::uint8 repeat = 0;
    KIV::uint8 release = 0;
  };

  // Becomes the instance, looks the bindings up, observes the current race, makes its step
  // controller and registers itself. Make one only while GetInstance is null.
  RaceController();
  // Leaves the registry and the race, frees the step controller and the modules, clears the instance.
  ~RaceController() override;
  RaceController(const RaceController&) = delete;
  RaceController& operator=(const RaceController&) = delete;

  static RaceController* GetInstance();

  // The race's notifications; anything from another object than the current race is ignored.
  void OnNotify(IObject* source, int code, int argument) override;
  void OnRaceNotification(IObject* sender, int code, int argument);
  // The race's step controller: fixed without settings, online for online races, otherwise a
  // recording one with the replay, rewind and highlights modules over it.
  virtual void CreateStepController(CAbsRace* race);

  void BindPlayerActions();
  void BindAction(int actionMap, ActionBinding& binding, int action);
  void RequestPause(int player);
  // A player's action (kind 1 is a press or repeat): 24 asks for the pause while the race runs
  // unpaused, 32 selects the next game camera of the player's viewport.
  void OnInputAction(int kind, const InputEvent& event);
  // A player's input device went away: the pause, while the race runs unpaused.
  void OnInputDeviceDisconnected(int player);
  // Every polled player's pause button, and (while the race runs unpaused) camera button, turned
  // into input actions; a player whose map's device is gone asks for the pause.
  void PollPlayerInputs(float frameTime);
  // One button: nothing while its start lock holds; a press sends at once, then after 0.15 s and
  // every 0.075 s while held; the release sends one release event.
  void PollBinding(ActionBinding& binding, int action, float frameTime, int player, int actionMap);
  // How many local players are polled (1 or 2).
  void SetPlayerCount(int count) { m_iPlayerCount = count < 1 ? 1 : (count > kMaxPlayers ? kMaxPlayers : count); }
  // The race is being left: no more polling, no more pause requests.
  void End() { m_bEnded = true; }
  bool HasEnded() const { return m_bEnded; }
  // Once the race has told it is over, the race pages refuse the players' pause requests until the
  // race is set up again (a restart). Answers false when no race runs.
  static bool IsPauseBlockedNow() {
    const RaceController* controller = GetInstance();
    return controller != nullptr && controller->IsRaceOver();
  }

  // The director's steps, once per frame while the race phase runs. Nothing while the race's
  // terrain is suspended. Logic: the cheats, then the step controller's Advance. Presentation: the
  // step controller's Present, then the rewind module's frame update.
  void LogicUpdate(float time, float frameTime);
  void PresentationUpdate(float time, float frameTime);

  bool IsRaceOver() const { return m_bRaceOver; }
  RaceStepController* GetStepController() const { return m_pStepController; }
  ReplayModule* GetReplayModule() const { return m_pReplayModule; }
  RewindModule* GetRewindModule() const { return m_pRewindModule; }
  HighlightsModule* GetHighlightsModule() const { return m_pHighlightsModule; }
  TrickContainer* GetTricks() const { return m_pTricks; }
  const PlayerInput& GetPlayerInput(int player) const { return m_PlayerInput[player < 0 ? 0 : player % kMaxPlayers]; }
  int GetPlayerCount() const { return m_iPlayerCount; }
  void SetBindingsDisabled(bool disabled) { m_bBindingsDisabled = disabled; }

  // "AreOverprintVisible": one flag for the whole program.
  static bool AreOverprintVisible();
  static void SetOverprintVisible(bool visible);
  // The flag itself, for the reflected getter.
  const bool& GetOverprintVisible() const;

  static KIV::Metadata::Class* GetMetadata();

 private:
  bool IsSuspended() const;
  void DeleteStepController();
  bool AllowsPause() const;
  // The action's value in the map, or -1 when the map lacks it.
  KIV::int32 ActionValue(int actionMap, const CObjectId& action) const;
  bool IsMapDeviceConnected(int actionMap) const;
  bool m_bEnded = false;

  bool m_bRaceOver = false;
  RaceStepController* m_pStepController = nullptr;
  ReplayModule* m_pReplayModule = nullptr;
  RewindModule* m_pRewindModule = nullptr;
  HighlightsModule* m_pHighlightsModule = nullptr;
  bool m_bBindingsDisabled = false;
  int m_iPlayerCount = 1;
  PlayerInput m_PlayerInput[kMaxPlayers];
  TrickContainer* m_pTricks = nullptr;
  CAbsRace* m_pObservedRace = nullptr;
};
