#pragma once
// dynamic_cast remembered per thread by the object's most-derived type and the place of the source
// subobject in it: for those two the cast's success and the adjustment it applies never change, so
// a repeated cast of a hot path costs a type lookup instead of a walk of the class hierarchy.
#include <cstddef>
#include <typeinfo>

namespace KIV {

template <class To, class From>
To* CachedDynamicCast(From* object) {
  if (object == nullptr) return nullptr;
  struct Known {
    const std::type_info* type;
    std::ptrdiff_t place;  // the source subobject's offset in the most-derived object
    std::ptrdiff_t delta;  // target minus source, or kFails
  };
  constexpr std::ptrdiff_t kFails = static_cast<std::ptrdiff_t>(~(static_cast<std::size_t>(-1) >> 1));
  constexpr int kKnown = 8;
  // The game's libraries are loaded with the program: their thread data sits in the static block.
  thread_local Known t_known[kKnown] __attribute__((tls_model("initial-exec"))) = {};
  thread_local int t_next __attribute__((tls_model("initial-exec"))) = 0;
  const std::type_info* type = &typeid(*object);
  const char* source = reinterpret_cast<const char*>(object);
  const std::ptrdiff_t place = source - static_cast<const char*>(dynamic_cast<const void*>(object));
  for (const Known& known : t_known) {
    if (known.type == type && known.place == place) {
      return known.delta == kFails ? nullptr : reinterpret_cast<To*>(const_cast<char*>(source) + known.delta);
    }
  }
  // A type not known yet is cast and kept out of line: the lookup above then keeps nothing across
  // a call, and a hit neither saves nor restores registers.
  auto castAndKeep = [](From* from, const std::type_info* key, std::ptrdiff_t at) __attribute__((noinline)) {
    To* result = dynamic_cast<To*>(from);
    const std::ptrdiff_t delta =
        result == nullptr ? kFails : reinterpret_cast<const char*>(result) - reinterpret_cast<const char*>(from);
    t_known[t_next] = {key, at, delta};
    t_next = (t_next + 1) % kKnown;
    return result;
  };
  return castAndKeep(object, type, place);
}

}  // namespace KIV
