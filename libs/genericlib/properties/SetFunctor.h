#pragma once
// GSetFunctor: what a property register needs of a setter.
//
// A setter turns a value text into a call of one member function on the object it is bound to. The
// typed setters of the data-binding layer derive from it; the register only binds, calls, clones and
// destroys them. Setters live in engine-allocator memory (object kind): make them with NewSetFunctor
// and give them back with DeleteSetFunctor, which runs the virtual destructor first.
#include <new>
#include <utility>

#include "kiv/core/Allocator.h"
#include "kiv/core/Functor.h"

// An engine functor called with one text (the calls without a text do nothing).
class GSetFunctor : public KIV::GRetFunctor1<void, const char*> {
 public:
  GSetFunctor() = default;
  GSetFunctor(const GSetFunctor&) = default;
  GSetFunctor& operator=(const GSetFunctor&) = default;
  ~GSetFunctor() override = default;

  using KIV::GRetFunctor<void>::operator();
  // Applies a value text to the bound object.
  virtual void operator()(const char* text) = 0;
  void Call() override {}
  void Call(const char* text) override { (*this)(text); }
  // Binds the object the next call acts on: the object of the class the setter was registered for.
  virtual void SetTargetObject(void* object) = 0;
  // An independent copy (same bound object, same member function) from the engine allocator, or
  // null when it cannot be allocated.
  virtual GSetFunctor* Clone() const = 0;
};

template <class F, class... Args>
F* NewSetFunctor(Args&&... args) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(F), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) F(std::forward<Args>(args)...) : nullptr;
}

inline void DeleteSetFunctor(GSetFunctor* setter) {
  if (setter == nullptr) return;
  void* block = dynamic_cast<void*>(setter);  // the whole object, whatever base the setter is
  setter->~GSetFunctor();
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocObject);
}
