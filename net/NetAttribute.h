#pragma once
// The typed value of one column of an online record (a session row's property, a statistics row's
// column): a 32-bit or 64-bit integer, a float, a text or byte buffer, or nothing. Texts and buffers
// of up to 15 bytes are kept inline; longer ones in a block of the NET memory pool shared by copies
// through an atomic count, or, when the caller asks, in the caller's own memory.
#include <atomic>
#include <cstdint>

namespace NET {

class NetAttribute {
 public:
  enum EType : int32_t {
    kInt32 = 0,  // also a JSON true (1) or false (0) read back
    kInt64 = 1,
    kFloat = 2,
    kBytes = 3,  // text (its length counts the terminator) or buffer
    kInt8 = 5,
    kEmpty = 6,
  };
  static constexpr int kInlineBytes = 15;

  NetAttribute();
  explicit NetAttribute(int32_t value);
  NetAttribute(uint32_t low, uint32_t high);
  explicit NetAttribute(float value);
  // A text or buffer of length bytes. External: the caller keeps the memory alive and no copy is made.
  NetAttribute(const void* data, int length, bool external);
  NetAttribute(const NetAttribute& other);
  NetAttribute& operator=(const NetAttribute& other);
  virtual ~NetAttribute();

  void SetInt32(int32_t value);
  void SetInt64(int64_t value);
  // A text with its terminator. Nothing happens when the attribute holds a text at this very address.
  void SetText(const char* text, bool external = false);

  EType GetType() const { return m_type; }
  bool HasValue() const { return m_type != kEmpty; }
  bool IsExternal() const { return m_external != 0; }
  int GetLength() const { return m_length; }
  const void* GetData() const { return m_data; }
  // The text of a text value; null for any other.
  const char* GetText() const;
  int32_t GetInt32Value() const { return m_value.i32; }
  int64_t GetInt64Value() const { return m_value.i64; }
  float GetFloatValue() const { return m_value.f; }
  int8_t GetInt8Value() const { return m_value.i8; }
  // How many attributes share the value's block (0 without one).
  int32_t GetShareCount() const;

  // Same type and the same value (bytes for a text or buffer); values of different types are never
  // equal, whatever the numbers, and a float NaN equals nothing.
  bool operator==(const NetAttribute& other) const;
  bool operator!=(const NetAttribute& other) const { return !(*this == other); }

 private:
  void StoreBytes(const void* data, int length, bool external);
  void CopyFrom(const NetAttribute& other);
  void Release();
  std::atomic<int32_t>* Count() const;

  EType m_type = kEmpty;
  uint8_t m_external = 0;
  int32_t m_length = 0;
  const void* m_data = nullptr;
  void* m_shared = nullptr;  // the count, then the bytes
  union Value {
    int32_t i32;
    int64_t i64;
    float f;
    int8_t i8;
    unsigned char bytes[16];
  } m_value{};
};

}  // namespace NET
