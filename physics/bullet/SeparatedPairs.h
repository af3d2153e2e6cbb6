#pragma once
// The near callback of the worlds' dispatchers: a convex pair whose kept manifold is empty and whose
// shapes stand apart by more than that manifold's reach is passed over, since the library's convex
// pair test would add no point to it and change nothing else; every other pair goes to the library.
class btCollisionDispatcher;
struct btBroadphasePair;
struct btDispatcherInfo;

namespace Physics {

// Whether the pair may be passed over this step: its algorithm is the library's plain convex pair
// test (no perturbed queries) with its manifold made and empty, the step is discrete, and the cores
// of the two shapes are farther apart, along the line between the bodies or either body's first axis,
// than both margins plus the manifold's breaking threshold. Only for dispatchers made over a btAdjCollisionConfiguration.
bool IsSeparatedConvexPair(const btBroadphasePair& pair, const btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);

// The library's own near callback, which passes over a separated convex pair that needs a test.
void SeparatedPairsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info);

}  // namespace Physics
