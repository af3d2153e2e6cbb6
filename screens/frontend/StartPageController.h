#pragma once
// StartPageController: the title page shown after the introduction. Any pad's confirm or start
// ("SELECT_PAD" with the pad) makes that pad the player's pad and moves the start-up flow on
// ("PROCEED", which counts the press in the statistics and sends "PROCEED" to the state); two
// minutes without a choice raise the attract mode once ("ATTRACT_MODE"); "QUIT_REQUEST" closes the
// game window. While the page exists every connected pad may press start and the debug cheats are
// switched on.
#include "screens/common/PageContract.h"

// What the start page reaches of the platform profile manager and of the main menu's pad step. The
// profile manager installs its side when it exists; with nothing installed the steps are skipped.
class IStartPagePadAccess {
 public:
  virtual ~IStartPagePadAccess() = default;
  // The profile manager's active pad.
  virtual void SetActivePad(int pad) = 0;
  // The main menu's pad step: the active user follows the pad and its saved device comes back.
  virtual void OnStartPadChosen() = 0;
};
IStartPagePadAccess* GetStartPagePadAccess();
void SetStartPagePadAccess(IStartPagePadAccess* access);

class StartPageController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "StartPageController"
  static constexpr float kAttractDelay = 120.0f;
  static constexpr int kPadSlots = 7;

  explicit StartPageController(const ViewControllerCreationArgs& args);
  ~StartPageController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  float GetIdleTime() const { return m_fIdleTime; }
  bool IsAttractSent() const { return m_bAttractSent; }
  bool IsAttractAllowed() const { return m_bAttractAllowed; }

 private:
  void SelectPad(int pad);
  void Proceed();
  void RequestQuit();

  float m_fIdleTime = 0.0f;
  bool m_bAttractSent = false;
  bool m_bAttractAllowed = true;
};
