#pragma once
// RewindController: the page of the in-race rewind. While it is open the race's rewind mode is on:
// the page opens winding the race backwards, its analog input scrubs back and forth through the
// recorded span ("BACKWARD" / "FORWARD" with a strength of 0 to 127), "PAUSE" holds the picture and
// "BACK_TO_GAME" (or the reflected "Exit", which also leaves the page with "BACK") hands the race back
// from the moment shown, counting one rewind used unless the player came back to the present. Its
// "RewindDataView" shows where in the span the race stands ("RewindCursorPercentage", 0 to 1).
// Without a race controller the page is inert; "Exit" still sends "BACK".
//
// Log "/UI/RACE/REWIND": the page's entry and exit (the span, the cursor, the race time and the
// player's bike), a cursor line every second.
#include "flow/controllers/ViewController.h"
#include "kiv/core/LogContext.h"

class BaseRaceMacroController;
class IRewindModule;
namespace Input {
class InputItemContainer;
}
namespace KIV::Metadata {
class Class;
}
namespace Widgets::DataView {
class IModel;
}

const ClassID& RewindControllerClassId();  // "RewindController", parent "ViewController"
const KIV::LogContext& RewindPageLog();

class RewindController : public ViewController {
 public:
  // The page's ends: nearer than this to either end of the span the rewind stops by itself.
  static constexpr float kEndMargin = 0.02f;
  // An analog input within this of zero moves nothing.
  static constexpr float kDeadZone = 0.0001f;

  explicit RewindController(const ViewControllerCreationArgs& args);
  ~RewindController() override;
  const ClassID& GetClassID() const override { return RewindControllerClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  // The reflected actions.
  void EnableExit() {}
  void Exit();
  void Pause();
  void ChangeCam();
  void Backward() {}
  void Forward() {}

  static KIV::Metadata::Class* GetMetadata();

  float GetPercentage() const { return m_fPercentage; }
  float GetCurrentSpeed() const { return m_fCurrentSpeed; }
  bool IsExiting() const { return m_bExiting; }
  IRewindModule* GetRewindModule() const { return m_pRewind; }
  // For tests: a module of their own in place of the race controller's.
  void SetRewindModule(IRewindModule* rewind);

  float m_fPercentage = 0.0f;                       // "Percentage"
  Input::InputItemContainer* m_pInputItems = nullptr;  // "InputItems", the module's

 private:
  Widgets::DataView::IModel* DataView() const;
  float ReadPercentage() const;
  void SetSpeed(float speed, float fade);
  void PublishPercentage();
  void LogRaceMoment(const char* what) const;
  void SetRaceCameraInput(bool on);

  BaseRaceMacroController* m_pRaceMacro = nullptr;
  IRewindModule* m_pRewind = nullptr;
  bool m_bExiting = false;
  float m_fCurrentSpeed = 0.0f;
  float m_fOpeningSpeed = 0.5f;
  float m_fPlayFade = 0.05f;
  float m_fPauseFade = 0.5f;
  float m_fEnterFade = 0.1f;
  float m_fExitFade = 0.1f;
  bool m_bCameraInputCleared = false;
  bool m_bRegistered = false;
  float m_fLogTimer = 0.0f;
};
