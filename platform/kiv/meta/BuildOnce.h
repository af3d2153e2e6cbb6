#pragma once
// The one-time build of a reflected class: its statics and its property array.
//
// Builders are called first from the game thread and from the resource worker alike (a record read
// from XML on the worker names its class). A builder opens with
//
//   static constinit KIV::Metadata::BuildOnce s_built;
//   const KIV::Metadata::BuildGuard build(s_built);
//   static ... s_class(...);                // the class and its other statics
//   if (build.First()) { ...fill the properties...; s_class.SetProperties(...); }
//   return &s_class;
//
// Until a class is built, its callers take one lock shared by every builder (so that no two threads
// build, and none waits on another's half-made statics while holding it); the first builds, the
// others wait and find it built. The building thread may come back in from its own fill (a property
// whose structure class is the class itself) and gets the class as far as it is built, without
// building twice. Once built, a call costs one atomic load.
#include <atomic>

#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

class BuildOnce {
 public:
  constexpr BuildOnce() = default;
  BuildOnce(const BuildOnce&) = delete;
  BuildOnce& operator=(const BuildOnce&) = delete;
  bool IsBuilt() const { return m_state.load(std::memory_order_acquire) == kBuilt; }

 private:
  friend class BuildGuard;
  enum : int { kUnbuilt, kBuilding, kBuilt };
  std::atomic<int> m_state{kUnbuilt};
};

class KIV_API BuildGuard {
 public:
  explicit BuildGuard(BuildOnce& once);
  ~BuildGuard();
  BuildGuard(const BuildGuard&) = delete;
  BuildGuard& operator=(const BuildGuard&) = delete;
  // True for the one call that builds the class.
  bool First() const { return m_first; }

 private:
  BuildOnce& m_once;
  bool m_locked = false;
  bool m_first = false;
};

}  // namespace Metadata
}  // namespace KIV
