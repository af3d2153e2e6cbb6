#pragma once
// The kit's growable array: contiguous elements, count, capacity and the memory category (and
// alignment) its storage keeps for every reallocation. Elements are moved with their copy or move
// constructor, so any copyable type serves (a copy of a trivially copyable type is one block copy).
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "animation/mcore/Memory.h"

namespace MCore {

template <typename T>
class Array {
 public:
  explicit Array(uint16_t category = 0, uint32_t alignment = 0) : m_category(category), m_alignment(alignment) {}
  Array(const Array& other) : m_category(other.m_category), m_alignment(other.m_alignment) { CopyFrom(other); }
  Array& operator=(const Array& other) {
    if (this != &other) {
      CopyFrom(other);
    }
    return *this;
  }
  ~Array() { Free(); }

  uint32_t GetLength() const { return m_count; }
  uint32_t GetMaxLength() const { return m_capacity; }
  // The capacity adding elements one at a time up to a length of n would leave.
  uint32_t GetMaxLengthAfterAdding(uint32_t n) const {
    uint32_t capacity = m_capacity;
    while (capacity < n) capacity = GrownCapacity(capacity, capacity + 1);
    return capacity;
  }
  bool IsEmpty() const { return m_count == 0; }
  uint16_t GetMemoryCategory() const { return m_category; }
  void SetMemoryCategory(uint16_t category) { m_category = category; }
  T* GetPtr() { return m_data; }
  const T* GetPtr() const { return m_data; }
  T& operator[](uint32_t i) { return m_data[i]; }
  const T& operator[](uint32_t i) const { return m_data[i]; }
  T& GetLast() { return m_data[m_count - 1]; }
  const T& GetLast() const { return m_data[m_count - 1]; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }

  // Sets the capacity (never below the count); 0 with no elements frees the storage.
  void Reserve(uint32_t capacity) {
    if (capacity < m_count) {
      capacity = m_count;
    }
    if (capacity == m_capacity) {
      return;
    }
    if (capacity == 0) {
      MCore::Free(m_data);
      m_data = nullptr;
      m_capacity = 0;
      return;
    }
    T* fresh = static_cast<T*>(MCore::Allocate(sizeof(T) * capacity, m_category, m_alignment));
    for (uint32_t i = 0; i < m_count; ++i) {
      new (&fresh[i]) T(std::move(m_data[i]));
      m_data[i].~T();
    }
    MCore::Free(m_data);
    m_data = fresh;
    m_capacity = capacity;
  }
  void Shrink() { Reserve(m_count); }

  void Add(const T& value) {
    if (m_count == m_capacity) {
      T copy(value);  // value may live in this array
      Grow(m_count + 1);
      new (&m_data[m_count++]) T(std::move(copy));
      return;
    }
    new (&m_data[m_count++]) T(value);
  }
  void Insert(uint32_t index, const T& value) {
    T copy(value);
    Grow(m_count + 1);
    new (&m_data[m_count]) T();
    for (uint32_t i = m_count; i > index; --i) {
      m_data[i] = std::move(m_data[i - 1]);
    }
    m_data[index] = std::move(copy);
    ++m_count;
  }
  void Remove(uint32_t index) {
    for (uint32_t i = index; i + 1 < m_count; ++i) {
      m_data[i] = std::move(m_data[i + 1]);
    }
    m_data[--m_count].~T();
  }
  void RemoveLast() { m_data[--m_count].~T(); }
  bool RemoveValue(const T& value) {
    const int32_t i = Find(value);
    if (i < 0) {
      return false;
    }
    Remove(static_cast<uint32_t>(i));
    return true;
  }
  int32_t Find(const T& value) const {
    for (uint32_t i = 0; i < m_count; ++i) {
      if (m_data[i] == value) {
        return static_cast<int32_t>(i);
      }
    }
    return -1;
  }
  bool Contains(const T& value) const { return Find(value) >= 0; }

  // New elements are value-initialised.
  void Resize(uint32_t count) {
    if (count > m_capacity) {
      Reserve(count);
    }
    for (uint32_t i = m_count; i < count; ++i) {
      new (&m_data[i]) T();
    }
    for (uint32_t i = count; i < m_count; ++i) {
      m_data[i].~T();
    }
    m_count = count;
  }
  void Clear(bool freeMemory = true) {
    for (uint32_t i = 0; i < m_count; ++i) {
      m_data[i].~T();
    }
    m_count = 0;
    if (freeMemory) {
      Reserve(0);
    }
  }
  void Free() { Clear(true); }
  // Exchanges the elements, storage, category and alignment of the two arrays; nothing is copied.
  void Swap(Array& other) {
    std::swap(m_data, other.m_data);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_category, other.m_category);
    std::swap(m_alignment, other.m_alignment);
  }
  // Copies the elements and the category.
  void CopyFrom(const Array& other) {
    Clear(false);
    m_category = other.m_category;
    m_alignment = other.m_alignment;
    if (other.m_count > m_capacity) {
      Reserve(other.m_count);
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
      // A pose's transforms are copied many times a frame: in one block.
      if (other.m_count > 0) {
        std::memcpy(static_cast<void*>(m_data), other.m_data, sizeof(T) * other.m_count);
      }
    } else {
      for (uint32_t i = 0; i < other.m_count; ++i) {
        new (&m_data[i]) T(other.m_data[i]);
      }
    }
    m_count = other.m_count;
  }

 private:
  static uint32_t GrownCapacity(uint32_t capacity, uint32_t needed) {
    const uint32_t doubled = capacity * 2;
    return needed > doubled ? needed : doubled;
  }
  void Grow(uint32_t needed) {
    if (needed > m_capacity) Reserve(GrownCapacity(m_capacity, needed));
  }

  T* m_data = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  uint16_t m_category;
  uint32_t m_alignment;
};

}  // namespace MCore
