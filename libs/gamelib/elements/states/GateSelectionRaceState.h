#pragma once
// The race state before the start in which the riders choose their gate at the starting grid. Its
// configuration names where the holes of the grid begin and how many there may be; the state runs
// its elements as every race state does.
#include "gamelib/elements/RaceFsm.h"
#include "kiv/meta/BasicTypes.h"

class GateSelectionRaceState : public RaceState {
 public:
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
};
