#pragma once
// The race state before a motocross start in which the riders choose their gate in the order of the
// starting grid. On entry it copies the grid's order, opens random empty gates ("holes") among the
// riders from "HolesStartPosition" on, places the riders who choose before the local player, hides the
// others and hands the gate page the gates the player may still take. The page calls
// PlaceHumanOnGate when the player confirms a gate.
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/BitArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

#include <cstdint>

class MarkerSection;

namespace UI {
class Page;
}

// The race's GUI layers and the gate page of the race screens, as the state reaches them.
class IGateSelectionPageAccess {
 public:
  virtual ~IGateSelectionPageAccess() = default;
  // The first element of that identifier in any of the race's GUI layers, or null.
  virtual UI::Page* FindGuiElementById(CAbsRace& race, const CObjectId& id) = 0;
  // The gate page (an element of class "GateSelectionPage") sets up its gates from the race's
  // vehicles, the grid zone, the race's cameras and the gates the player may take.
  virtual void SetUpGates(UI::Page& page, CAbsRace& race, const MarkerSection& zone,
                          const KIV::CBitArray& selectable) = 0;
};

IGateSelectionPageAccess* GetGateSelectionPageAccess();
void SetGateSelectionPageAccess(IGateSelectionPageAccess* access);

class GateSelectionRaceState : public RaceState {
 public:
  using Gate = StartingGridRaceElement::StartingOrderEntry*;
  static constexpr KIV::uint16 kNoPlayerGate = 0xFFFF;

  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::GInt HolesStartPosition = 5;
    KIV::GInt MinHolesCount = 0;
    KIV::GInt MaxHolesCount = 0;
  };

  // Microseconds of the high-resolution clock; the holes are drawn from it.
  using ClockFunction = int64_t (*)();

  GateSelectionRaceState();
  ~GateSelectionRaceState() override;

  // The state's Init, then room for every participant of the settings in the gate list.
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  void Activate(void* context) override;
  // The state's elements, then every rider on a gate is made active and visible, and the gate page
  // is hidden and disabled.
  int Deactivate(void* context) override;

  // The player (at the player gate) moves to gate g: into it when it is empty, else every rider from g
  // to the player's old gate moves one gate towards it. The grid then places the riders again and
  // "Race/HumanPlacedOnGate" is raised. Nothing happens for a gate outside the list or without a
  // player gate.
  void PlaceHumanOnGate(int gate);

  const KIV::CGrowableArray<Gate>& GetGates() const { return m_Gates; }
  KIV::uint16 GetPlayerGate() const { return m_uiPlayerGate; }
  int GetSelectedGate() const { return m_iSelectedGate; }
  const KIV::CBitArray& GetSelectableGates() const { return m_Selectable; }
  UI::Page* GetGatePage() const { return m_pGatePage; }

  // The seed the clock value (microseconds) gives: its low 32 bits XOR its high 32 bits.
  static KIV::int32 SeedFromClock(int64_t microseconds);
  // Opens the configured holes in gates, drawing from seed; vehicleCount is the race's vehicle count.
  static void OpenHoles(KIV::CGrowableArray<Gate>& gates, const Config& config, int vehicleCount, KIV::int32 seed);
  // The clock the holes are drawn from (the performance counter's microseconds unless replaced).
  static void SetClock(ClockFunction clock);


 private:
  void OnBeginInput();
  StartingGridRaceElement* FindGrid() const;
  void PlaceOnGrid(StartingGridRaceElement& grid);

  KIV::CGrowableArray<Gate> m_Gates;
  KIV::uint16 m_uiPlayerGate = 0;
  int m_iSelectedGate = 0;
  UI::Page* m_pGatePage = nullptr;
  KIV::CBitArray m_Selectable;
  RegistryMethodHandler<GateSelectionRaceState, void> m_BeginInputHandler;
};
