#pragma once
// CheatsRaceElement: the race's debug cheats, bound to named actions of the cheat table. For the
// element's whole life: a faster race clock, freezing the computer riders and a global fast-forward
// that carries every rider along the track. While the pause menu is open (and the element active):
// win the race, lose it, and jump to the last lap.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Functor.h"

class CheatsRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float DummyProperty = 1.0f;  // no effect
  };

  enum CheatId : KIV::int32 {
    kWinRace = 0,
    kLoseRace = 1,
    kGoToLastLap = 2,
    kFastTime = 3,
    kFreezeAI = 4,
    kGlobalFastForward = 5,
  };

  // Registers the three lifetime cheats and listens to the pause menu.
  CheatsRaceElement();
  // Removes the lifetime cheats (and the pause cheats when they are still in the table).
  ~CheatsRaceElement() override;

  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;

  void OnPauseEnter();
  void OnPauseExit();

  // The race-ending cheat: the first participant's results become a finished win or loss and the
  // race ends.
  void EndRaceAs(bool win);
  void EndRaceAsWin() { EndRaceAs(true); }
  void EndRaceAsLoss() { EndRaceAs(false); }
  void GoToLastLap();
  void SetConfiguredTimeMultiplier();
  void ResetTimeMultiplier();
  void ToggleAIInWorld();
  void ToggleFastForward() { m_bFastForward = !m_bFastForward; }

  bool IsActive() const { return m_bActive; }
  bool ArePauseCheatsRegistered() const { return m_bPauseCheatsRegistered; }
  bool IsFastForwardOn() const { return m_bFastForward; }

 private:
  void SetTimeMultiplier(int multiplier);
  // The race the cheats act on: the element's, else the current one.
  CAbsRace* Race() const;

  KIV::GFunctorC<CheatsRaceElement> m_WinFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_LoseFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_LastLapFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_FastTimeOnFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_FastTimeOffFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_FreezeAIFunctor;
  KIV::GFunctorC<CheatsRaceElement> m_FastForwardFunctor;
  RegistryMethodHandler<CheatsRaceElement, void> m_PauseEnterHandler;
  RegistryMethodHandler<CheatsRaceElement, void> m_PauseExitHandler;
  bool m_bActive = false;
  bool m_bPauseCheatsRegistered = false;
  bool m_bFastForward = false;
};
