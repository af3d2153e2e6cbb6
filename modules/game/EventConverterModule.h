#pragma once
// EventConverterModule: turns the numeric notifications of the race and of the race overlay's
// controller into named UI events, raised on "UI/EventConverted" with the name as the parameter, so
// that pages and movie scripts can react to race moments by name. The finish of a local player's
// vehicle becomes "UI/Player/<index>/FinishRace".
#include <string>

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/IObject.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/MapArray.h"
#include "modules/ModuleInterfaces.h"

class EventConverterModule : public IEventConverterModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "EventConverterModule", parent "IEventConverterModule"
  static constexpr const char* kEventPath = "UI/EventConverted";
  static constexpr const char* kFinishPathFormat = "UI/Player/%d/FinishRace";

  EventConverterModule();
  ~EventConverterModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void Start(IObject* race) override;
  void Stop() override;
  bool IsStarted() const { return m_bStarted; }

  void OnNotify(IObject* source, int code, int argument) override;
  // The name a notification converts to, empty when none (the pause request's is made per kind).
  std::string Convert(IObject* source, int code, int argument) const;

 private:
  // "Race/Vehicle/Finished": a local human player's finish.
  void OnVehicleFinished(const CAbsRace::VehicleEventParams& params);

  struct CodeLess {
    bool operator()(KIV::uint32 a, KIV::uint32 b) const { return a < b; }
  };
  KIV::MapArray<KIV::uint32, const char*, CodeLess> m_Names;
  RegistryMethodHandler<EventConverterModule, CAbsRace::VehicleEventParams> m_FinishHandler;
  bool m_bStarted = false;
  // Set while the module goes: its own IObject side leaves whatever it still observes.
  bool m_bGoing = false;
  IObject* m_pRace = nullptr;
  IObject* m_pRaceController = nullptr;
  CAbsRace* m_pCurrentRace = nullptr;
};
