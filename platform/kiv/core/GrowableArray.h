#pragma once
// KIV::CGrowableArray<T>: the engine's growable array (count, capacity, element block).
//
// Rules callers rely on:
// - An append or insert into a full array grows it to max(2 x count, 16) elements.
// - Reserve, Resize and copy assignment grow the block to exactly the number asked for, never more.
// - Copy assignment keeps the destination's block when it is big enough (an empty source leaves an
//   empty array with its block and capacity unchanged).
// - The block comes from the engine allocator as aligned storage (kind 3), aligned to
//   max(4, alignof(T)); an array that never held anything owns no block.
// - Clear destroys the elements and keeps the block; Free (ClearAndFree) also gives the block back.
//
// Counts and indexes are int. Operations that may need a bigger block return false when the
// allocator refuses, and then leave the array as it was.
#include <cassert>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "kiv/core/Allocator.h"
#include "kiv/core/Types.h"

namespace KIV {

template <class T>
class CGrowableArray {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr size_t kAlignment = alignof(T) > 4 ? alignof(T) : 4;
  static constexpr int kMinGrowth = 16;

  CGrowableArray() = default;

  CGrowableArray(const CGrowableArray& other) {
    if (other.m_count > 0 && Allocate(other.m_count)) {
      CopyConstruct(m_data, other.m_data, other.m_count);
      m_count = other.m_count;
    }
  }

  CGrowableArray(CGrowableArray&& other) noexcept
      : m_count(other.m_count), m_capacity(other.m_capacity), m_data(other.m_data) {
    other.m_count = 0;
    other.m_capacity = 0;
    other.m_data = nullptr;
  }

  ~CGrowableArray() { Free(); }

  CGrowableArray& operator=(const CGrowableArray& other) {
    if (this == &other) return *this;
    DestroyRange(m_data, m_count);
    m_count = 0;
    if (m_capacity < other.m_count) {
      Release();
      if (!Allocate(other.m_count)) return *this;
    }
    CopyConstruct(m_data, other.m_data, other.m_count);
    m_count = other.m_count;
    return *this;
  }

  CGrowableArray& operator=(CGrowableArray&& other) noexcept {
    if (this == &other) return *this;
    Free();
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    m_data = other.m_data;
    other.m_count = 0;
    other.m_capacity = 0;
    other.m_data = nullptr;
    return *this;
  }

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_count == 0; }
  T* Data() { return m_data; }
  const T* Data() const { return m_data; }

  T& operator[](int index) {
    assert(index >= 0 && index < m_count);
    return m_data[index];
  }
  const T& operator[](int index) const {
    assert(index >= 0 && index < m_count);
    return m_data[index];
  }

  T* begin() { return m_data; }
  T* end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }

  T& Back() {
    assert(m_count > 0);
    return m_data[m_count - 1];
  }
  const T& Back() const {
    assert(m_count > 0);
    return m_data[m_count - 1];
  }

  bool PushBack(const T& value) {
    if (m_count == m_capacity) {
      // value may live in this array: copy it before the block moves.
      T copy(value);
      if (!Grow()) return false;
      new (m_data + m_count) T(std::move(copy));
    } else {
      new (m_data + m_count) T(value);
    }
    ++m_count;
    return true;
  }

  bool PushBack(T&& value) {
    if (m_count == m_capacity) {
      T moved(std::move(value));
      if (!Grow()) return false;
      new (m_data + m_count) T(std::move(moved));
    } else {
      new (m_data + m_count) T(std::move(value));
    }
    ++m_count;
    return true;
  }

  bool push_back(const T& value) { return PushBack(value); }
  bool push_back(T&& value) { return PushBack(std::move(value)); }

  void PopBack() {
    if (m_count == 0) return;
    --m_count;
    m_data[m_count].~T();
  }

  // Inserts before index (index == Count() appends); the later elements move up by one.
  bool Insert(int index, const T& value) {
    if (index < 0 || index > m_count) return false;
    T copy(value);
    return InsertMoved(index, std::move(copy));
  }

  bool Insert(int index, T&& value) {
    if (index < 0 || index > m_count) return false;
    T moved(std::move(value));
    return InsertMoved(index, std::move(moved));
  }

  // Removes one element; the later elements move down by one. False when index is out of range.
  bool EraseAt(int index) {
    if (index < 0 || index >= m_count) return false;
    for (int i = index; i + 1 < m_count; ++i) m_data[i] = std::move(m_data[i + 1]);
    --m_count;
    m_data[m_count].~T();
    return true;
  }

  // Index of the first element equal to value, or -1.
  template <class U>
  int Find(const U& value) const {
    for (int i = 0; i < m_count; ++i) {
      if (m_data[i] == value) return i;
    }
    return -1;
  }

  // Removes the first element equal to value; false when there is none.
  template <class U>
  bool Remove(const U& value) {
    return EraseAt(Find(value));
  }

  // Destroys every element; the block stays for reuse.
  void Clear() {
    DestroyRange(m_data, m_count);
    m_count = 0;
  }

  // Destroys every element and gives the block back.
  void Free() {
    Clear();
    Release();
  }
  void ClearAndFree() { Free(); }

  // For arrays of polymorphic objects held by value: every element's destructor runs (the element's
  // own class is the array's T, so nothing is sliced) and the count drops to 0; the block stays.
  void DestructAll() { Clear(); }
  // DestructAll, then the block goes back to the engine allocator.
  void DestructAllAndFree() { Free(); }

  // Makes room for at least capacity elements (exactly that many when the block must grow).
  bool Reserve(int capacity) {
    if (capacity <= m_capacity) return true;
    return Reallocate(capacity);
  }

  // Sets the count. Surplus elements are destroyed (the block stays); new ones are value-initialised
  // (zero for scalars). Growing past the capacity makes the block exactly count elements.
  bool Resize(int count) {
    if (count < 0) return false;
    if (count < m_count) {
      DestroyRange(m_data + count, m_count - count);
      m_count = count;
      return true;
    }
    if (!Reserve(count)) return false;
    for (int i = m_count; i < count; ++i) new (m_data + i) T();
    m_count = count;
    return true;
  }
  bool resize(int count) { return Resize(count); }

 private:
  static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;

  static void DestroyRange(T* first, int count) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (int i = 0; i < count; ++i) first[i].~T();
    } else {
      (void)first;
      (void)count;
    }
  }

  static void CopyConstruct(T* dest, const T* source, int count) {
    if (count <= 0) return;
    if constexpr (kTrivial) {
      std::memcpy(static_cast<void*>(dest), source, sizeof(T) * static_cast<size_t>(count));
    } else {
      for (int i = 0; i < count; ++i) new (dest + i) T(source[i]);
    }
  }

  // Moves count elements into raw storage and ends the lives of the originals.
  static void Relocate(T* dest, T* source, int count) {
    if (count <= 0) return;
    if constexpr (kTrivial) {
      std::memcpy(static_cast<void*>(dest), source, sizeof(T) * static_cast<size_t>(count));
    } else {
      for (int i = 0; i < count; ++i) {
        new (dest + i) T(std::move(source[i]));
        source[i].~T();
      }
    }
  }

  static T* AllocateBlock(int capacity) {
    if (capacity <= 0 || static_cast<size_t>(capacity) > SIZE_MAX / sizeof(T)) return nullptr;
    void* p = IAllocator::Instance()->AllocateAligned(sizeof(T) * static_cast<size_t>(capacity), kAlignment,
                                                      "", 0, "", kAllocAligned);
    return static_cast<T*>(p);
  }

  // Only for an array without a block.
  bool Allocate(int capacity) {
    T* block = AllocateBlock(capacity);
    if (block == nullptr) return false;
    m_data = block;
    m_capacity = capacity;
    return true;
  }

  void Release() {
    if (m_data != nullptr) IAllocator::Instance()->FreeAligned(m_data, "", 0, "", kAllocAligned);
    m_data = nullptr;
    m_capacity = 0;
  }

  bool Reallocate(int capacity) {
    T* block = AllocateBlock(capacity);
    if (block == nullptr) return false;
    Relocate(block, m_data, m_count);
    if (m_data != nullptr) IAllocator::Instance()->FreeAligned(m_data, "", 0, "", kAllocAligned);
    m_data = block;
    m_capacity = capacity;
    return true;
  }

  bool Grow() {
    if (m_count > INT_MAX / 2) return false;
    int capacity = m_count * 2;
    if (capacity < kMinGrowth) capacity = kMinGrowth;
    return Reallocate(capacity);
  }

  bool InsertMoved(int index, T&& value) {
    if (m_count == m_capacity && !Grow()) return false;
    if (index == m_count) {
      new (m_data + m_count) T(std::move(value));
    } else {
      new (m_data + m_count) T(std::move(m_data[m_count - 1]));
      for (int i = m_count - 1; i > index; --i) m_data[i] = std::move(m_data[i - 1]);
      m_data[index] = std::move(value);
    }
    ++m_count;
    return true;
  }

  int m_count = 0;
  int m_capacity = 0;
  T* m_data = nullptr;
};

}  // namespace KIV
