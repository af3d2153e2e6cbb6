#pragma once
// Page control behaviours: small controllers a page descriptor attaches beside its main controller,
// each doing one job for the page.
//   KeepFocusBehaviour           keeps which list item had the focus across menu transitions
//   RandomViewBehaviour          shows a randomly chosen background view in a layer, kept for later pages
//   SoundBehaviour               menu music and mixer channel groups at page entry and exit
//   RaiseTransitionBehaviour     sends one configured transition when the page starts
//   SwapInputControllerBehaviour gives a player's controls to the device that asked for them
//   VoiceOverBehaviourController plays the page's pending voice-over lines, then moves the page on
#include <string>
#include <vector>

#include "flow/states/ControllerBehaviours.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"

class IVoiceOver;
namespace KIV {
class CInputManager;
}
class IMusicGame;

const ClassID& KeepFocusBehaviourClassId();
const ClassID& RandomViewBehaviourClassId();
const ClassID& SoundBehaviourClassId();
const ClassID& RaiseTransitionBehaviourClassId();
const ClassID& SwapInputControllerBehaviourClassId();
const ClassID& VoiceOverBehaviourControllerClassId();

// The shared reading of page parameters: a single page value, or the list the state gives.
class PageBehaviourBase : public MenuStates::ControllerBehaviourBase {
 public:
  using MenuStates::ControllerBehaviourBase::ControllerBehaviourBase;

 protected:
  bool ReadBool(const char* name, bool fallback) const;
  bool ReadId(const char* name, CObjectId& out) const;
  bool ReadText(const char* name, std::string& out) const;
  // Every value of the parameter of that variant type.
  bool ReadList(const char* name, int type, std::vector<KIV::GVariant>& out) const;
};

class KeepFocusBehaviour : public PageBehaviourBase {
 public:
  explicit KeepFocusBehaviour(const ViewControllerCreationArgs& args);
  ~KeepFocusBehaviour() override;
  const ClassID& GetClassID() const override { return KeepFocusBehaviourClassId(); }
  void OnEnter() override;
  void OnTransition(const char* name);

 private:
  void ReadParams();
  CObjectId m_oFocusKey;
  CObjectId m_oViewId;
  std::string m_Path;
  KIV::uint32 m_uResetValue = 0;
  std::vector<CObjectId> m_Reset;
  std::vector<CObjectId> m_NoFocus;
  RegistryMethodHandler<KeepFocusBehaviour, const char*> m_TransitionHandler;
};

class RandomViewBehaviour : public PageBehaviourBase {
 public:
  static constexpr KIV::uint32 kMask = 123459876u;
  explicit RandomViewBehaviour(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return RandomViewBehaviourClassId(); }
  void OnLayersPrepared(Layers::LayerTable& incoming) override;
  void SetSeed(KIV::uint32 seed) { m_uState = seed; }
  // The Park-Miller minimal standard step under the mask.
  KIV::uint32 NextValue();
  const std::string& GetChosenView() const { return m_ChosenView; }
  int GetChosenLayer() const { return m_iChosenLayer; }

 private:
  KIV::uint32 m_uState = 0;
  std::string m_ChosenView;
  int m_iChosenLayer = -1;
};

class SoundBehaviour : public PageBehaviourBase {
 public:
  // The jukebox usage of an identifier ("Menu" 0 ... "Loading" 12), -1 for another.
  static int JukeBoxUsage(const CObjectId& id);

  explicit SoundBehaviour(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return SoundBehaviourClassId(); }
  void EnterSubControllers() override;
  void ExitSubControllers() override;

 private:
  struct Side {
    bool start = false;
    bool stop = false;
    CObjectId usage;
    CObjectId turnOn;
    CObjectId turnOff;
  };
  void Apply(const Side& side);
  IMusicGame* m_pMusic = nullptr;
  Side m_Enter;
  Side m_Exit;
};

class RaiseTransitionBehaviour : public PageBehaviourBase {
 public:
  using PageBehaviourBase::PageBehaviourBase;
  const ClassID& GetClassID() const override { return RaiseTransitionBehaviourClassId(); }
  void OnEnter() override;

 private:
  std::string m_Transition;
};

class SwapInputControllerBehaviour : public PageBehaviourBase {
 public:
  static constexpr int kSkipRoom = 10;
  using PageBehaviourBase::PageBehaviourBase;
  const ClassID& GetClassID() const override { return SwapInputControllerBehaviourClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  using ViewController::OnAction;
  // The engine's input manager unless one is given.
  void SetInputManager(KIV::CInputManager* input) { m_pInput = input; }

 private:
  KIV::CInputManager* m_pInput = nullptr;
  int m_iSlot = 0;
  std::string m_Expected;
  int m_Skip[kSkipRoom] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int m_iRequests = 0;
  bool m_bPending = false;
  int m_iDevice = -1;
};

class VoiceOverBehaviourController : public PageBehaviourBase {
 public:
  static constexpr float kSkipEndSeconds = 2.0f;
  explicit VoiceOverBehaviourController(const ViewControllerCreationArgs& args);
  ~VoiceOverBehaviourController() override;
  const ClassID& GetClassID() const override { return VoiceOverBehaviourControllerClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnExit() override;
  void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override;
  // The end of a line (the voice's end event, the skip's timer, the metadata action "VoiceOverEnd").
  void VoiceOverEnd();
  bool HaveLinesEnded() const { return m_bLinesEnded; }

  // What the page's movies read and call under "ZiduDI.VoiceOver": "UseDialog" (the dialog is
  // shown) and the action "VoiceOverEnd".
  struct Published {
    bool UseDialog = false;
    VoiceOverBehaviourController* owner = nullptr;
    void VoiceOverEnd() {
      if (owner != nullptr) owner->VoiceOverEnd();
    }
    static KIV::Metadata::Class* GetMetadata();
  };
  bool IsDialogShown() const { return m_Published.UseDialog; }

 private:
  Published m_Published;
  void LockNavigation(bool lock);
  IVoiceOver* Service() const;
  RegistryMethodHandler<VoiceOverBehaviourController, void> m_EndHandler;
  bool m_bLinesEnded = true;
  bool m_bStopOnExit = false;
  bool m_bProceedAtEnd = false;
  bool m_bProceedAtValidEnd = false;
  bool m_bNavigationLocked = false;
  bool m_bDelayRunning = false;
  bool m_bEndTimerRunning = false;
  bool m_bNoStop = false;
  bool m_bRegistered = false;
  float m_fDelay = 1.0f;
  float m_fDelayElapsed = 0.0f;
  float m_fEndElapsed = 0.0f;
};

class CFSMFactory;
void RegisterPageBehaviours(CFSMFactory* factory);
