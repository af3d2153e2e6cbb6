#pragma once
// WarmUpDirectionRaceElement: a warm-up lap shown with the TV cameras. While active the race cameras
// use their warm-up set; each configured duration is a step that ends at the first TV camera change
// after it has passed: the UI event is raised and, while steps are left, the warm-up set moves to its
// next camera.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

class WarmUpDirectionRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float InitialDelay = 1.0f;  // carried, not read
    KIV::CGrowableArray<float> Durations;  // the shortest time of each step
    KIV::GString CameraSwitchEventName;
    KIV::GString UISwitchEventName;  // empty: nothing raised
  };

  ~WarmUpDirectionRaceElement() override;

  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;

  int GetStep() const { return m_iStep; }
  // Arrivals of the camera switch event have no effect: the handler has no owner.
  void OnCameraSwitch() {}

 private:
  int CurrentTvCamera() const;
  void OnTvCameraChanged();
  const Config* OwnConfig() const;

  EventRegistry::EventNode* m_pUISwitchEvent = nullptr;
  RegistryMethodHandler<WarmUpDirectionRaceElement, void> m_CameraSwitchHandler;
  float m_fStepTimer = 0.0f;
  int m_iStep = 0;
  int m_iLastTvCamera = -1;
  void* m_pTvCameras = nullptr;
};
