#pragma once
// The game's frame around the animation kit: the animation lock, the kit's own memory pool and the
// one-time kit start-up.
//
// Lock order: the animation lock, then the pool's lock (taken inside the kit's allocations); nothing
// takes the animation lock while holding a pool lock. The kit's motion events go out to the event
// registry under the animation lock, so the registry's lock comes after it too; the registry calls
// its handlers without its lock, and a handler (a script starting an actor) may take this one.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace AnimKit {
class ActorInstance;
}

namespace GCLib {

// Held by every call into the kit that creates, destroys, steps, records or plays back actor
// instances, blend setup instances or kit files.
std::recursive_mutex& GetAnimationLock();

// A bounded pool in front of the engine allocator: what the pool cannot serve comes from the engine
// allocator, and a failed request of a non-zero size sets the exhaustion flag. Thread-safe.
class AnimationPool {
 public:
  // The pool's block comes from the engine allocator; a size too small for any block leaves the pool
  // empty (everything is served by the engine allocator).
  explicit AnimationPool(uint32_t size);
  ~AnimationPool();
  AnimationPool(const AnimationPool&) = delete;
  AnimationPool& operator=(const AnimationPool&) = delete;

  void* Allocate(size_t size);
  void* Reallocate(void* block, size_t size);
  void Free(void* block);

  bool Owns(const void* block) const;
  bool IsExhausted() const;
  uint64_t GetNameId() const { return m_nameId; }

 private:
  mutable std::mutex m_lock;
  unsigned char* m_memory = nullptr;  // the engine block the pool is formatted in (null: no pool)
  size_t m_size = 0;
  bool m_exhausted = false;
  uint64_t m_nameId = 0;
};

// The hooks handed to the kit's base library; they serve from the pool made by InitAnimationKit.
void* AnimationPoolAllocate(size_t size);
void* AnimationPoolReallocate(void* block, size_t size);
void AnimationPoolFree(void* block);

// Starts the kit once (later calls answer true at once): the pool of `poolSize` bytes, the base
// library with the pool hooks and the game's axes, the kit, and the actor-manager callback that hands
// each instance's update to the object owning it. False (kit and base library down again) on failure.
bool InitAnimationKit(uint32_t poolSize);
bool IsAnimationKitStarted();
// The pool made by InitAnimationKit, null before.
AnimationPool* GetAnimationPool();

}  // namespace GCLib
