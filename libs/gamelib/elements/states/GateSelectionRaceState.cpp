#include "gamelib/elements/states/GateSelectionRaceState.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

const KIV::uint64& GateSelectionRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GateSelectionRaceStateConfig");
  return s_id;
}

const KIV::uint64& GateSelectionRaceState::Config::GetClassID() const { return StaticClassID(); }

RaceElement* GateSelectionRaceState::Config::CreateElement() const { return MemNew<GateSelectionRaceState>(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GateSelectionRaceState::Config::GetMetadata() {
  using C = GateSelectionRaceState::Config;
  return DescribeClass<C, 3>(
      {"GateSelectionRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GInt>("HolesStartPosition", offsetof(C, HolesStartPosition), sizeof(GInt));
        p.Add<GInt>("MinHolesCount", offsetof(C, MinHolesCount), sizeof(GInt));
        p.Add<GInt>("MaxHolesCount", offsetof(C, MaxHolesCount), sizeof(GInt));
      });
}

#pragma GCC diagnostic pop

namespace {
// Race configurations name it from their first read.
[[maybe_unused]] const KIV::Metadata::Class* const g_GateSelectionConfigClass = GateSelectionRaceState::Config::GetMetadata();
}  // namespace
