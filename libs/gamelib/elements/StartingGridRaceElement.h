#pragma once
// The starting grid element. Only its per-race settings record and the order records live here so
// far: the game mode fills the order, the element places the riders by it.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class StartingGridRaceElement {
 public:
  struct StartingOrderEntry {
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Participant;
    KIV::int32 Position = 0;           // grid slot, counted from 1
    KIV::int32 RunningLap = 0;         // above 0: the rider starts on the track
    float RunningLapPosition = 0.0f;   // metres along the main spline for a start on the track
  };

  // A reflected holder of an order, for configuration files.
  struct StartingOrderList {
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<StartingOrderEntry> StartingOrder;
  };

  class Settings : public RaceElement::Settings {
   public:
    Settings() = default;
    ~Settings() override { StartingOrder.Free(); }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<StartingOrderEntry> StartingOrder;  // in any order
  };
};
