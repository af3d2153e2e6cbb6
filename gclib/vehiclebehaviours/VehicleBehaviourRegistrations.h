#pragma once
// The creators of the vehicle's graphic behaviours under their class identifiers.
namespace GCLib {
// Done at start-up; safe to call again.
void RegisterVehicleBehaviours();
}  // namespace GCLib
