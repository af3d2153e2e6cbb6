#pragma once
// KIV::TSingleton<T>: one lazily created instance of T per process.
//
// GetInstance() creates the instance on first use (thread-safe) and keeps it until DestroyInstance()
// or the end of the process. It answers null only when the allocation failed; callers that can run
// out of memory check it.
#include <mutex>
#include <new>

#include "kiv/core/Allocator.h"

namespace KIV {

template <class T>
class TSingleton {
 public:
  static T* GetInstance() {
    T* p = s_instance;
    if (p != nullptr) return p;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (s_instance == nullptr) s_instance = new (std::nothrow) T();
    return s_instance;
  }
  static T* Instance() { return GetInstance(); }
  static bool HasInstance() { return s_instance != nullptr; }
  static void DestroyInstance() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    T* p = s_instance;
    s_instance = nullptr;
    delete p;
  }

 private:
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
  }
  static inline T* s_instance = nullptr;
};

}  // namespace KIV
