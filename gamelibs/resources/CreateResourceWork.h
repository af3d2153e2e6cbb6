#pragma once
// The work items of the resource management on the resource worker: the creation of one resource
// through its graphic resource manager, and the pool's garbage collection, on the worker or handed to
// the main thread.
#include "gamelibs/resources/ResourceWorkParams.h"
#include "gamelibs/resources/WorkBase.h"

namespace ResourceManagement {

class GraphicResourceManagerBase;
class ResourcesManager;

inline constexpr KIV::uint64 kCreateResourceWorkId = 0x396B4DF1A7D1C4D5ull;
inline constexpr KIV::uint64 kCollectGarbageWorkId = 0xB51851FF314750FBull;
inline constexpr KIV::uint64 kDeferredCollectGarbageWorkId = 0x8BD1D7FEDF9D1A05ull;

class CreateResourceWork
    : public Work<WorkTraits<GraphicResourceManagerBase, ResourceWorkParams, unsigned int, kCreateResourceWorkId>> {
 public:
  explicit CreateResourceWork(unsigned int ticket) : Work(ticket) {}

  // Copies the request into the item.
  void Init(const ResourceWorkParams& params) { SetParams(params); }
  // Creates the resource through the owner; true when it exists afterwards (the item keeps no
  // reference).
  bool Execute() override;
  // The synchronous path: Execute, and OnFailure when it failed.
  bool Run();
};

// Collects the pool's garbage on the worker until a pass frees nothing.
class CollectGarbageWork : public Work<WorkTraits<ResourcesManager, unsigned int, unsigned int, kCollectGarbageWorkId>> {
 public:
  explicit CollectGarbageWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override;
};

// Hands the collection to the main thread's next synchronisation point.
class DeferredCollectGarbageWork
    : public Work<WorkTraits<ResourcesManager, unsigned int, unsigned int, kDeferredCollectGarbageWorkId>> {
 public:
  explicit DeferredCollectGarbageWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override;
};

}  // namespace ResourceManagement
