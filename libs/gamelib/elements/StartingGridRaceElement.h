#pragma once
// The starting grid: which participant stands in which grid slot, and the placement of every vehicle
// on the track's grid markers (or on the main spline, for riders who start moving) each time the race
// asks for it with "Race/LoadStartingGrid". Other code finds it as "Race.StartingGrid".
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class MarkerSection;

class StartingGridRaceElement : public RaceElement {
 public:
  // Grid slots are counted to the race's vehicle limit: a larger position read from data is ignored.
  static constexpr int kMaxSlots = 29;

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

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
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

  StartingGridRaceElement() = default;
  ~StartingGridRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  // Builds the slots, registers "Race.StartingGrid" and listens to "Race/LoadStartingGrid".
  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  int Release(CAbsRace* race) override;

  // Slot i points at the entry of Position i + 1 (the settings' entry), or is null.
  void BuildStartingOrder();
  void OnLoadStartingGrid();
  void PlaceVehiclesOnGrid();
  void PlaceVehiclesInOrder();

  const KIV::CGrowableArray<StartingOrderEntry*>& GetSlots() const { return Slots; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<StartingOrderEntry*> Slots;

 private:
  const MarkerSection* FindGrid() const;
  Settings* GetGridSettings() const;

  RegistryMethodHandler<StartingGridRaceElement, void> m_LoadHandler;
};
