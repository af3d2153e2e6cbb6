#include "net/NetAttribute.h"

#include <cstring>
#include <new>

#include "net/NetMemoryPool.h"

namespace NET {

namespace {

// The count sits in front of the bytes; 8 bytes keep them 8-byte aligned.
constexpr size_t kCountBytes = 8;

}  // namespace

NetAttribute::NetAttribute() = default;

NetAttribute::NetAttribute(int32_t value) : m_type(kInt32) { m_value.i32 = value; }

NetAttribute::NetAttribute(uint32_t low, uint32_t high) : m_type(kInt64) {
  m_value.i64 = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

NetAttribute::NetAttribute(float value) : m_type(kFloat) { m_value.f = value; }

NetAttribute::NetAttribute(const void* data, int length, bool external) : m_type(kBytes) {
  StoreBytes(data, length, external);
}

NetAttribute::NetAttribute(const NetAttribute& other) { CopyFrom(other); }

NetAttribute& NetAttribute::operator=(const NetAttribute& other) {
  if (this == &other) return *this;
  Release();
  CopyFrom(other);
  return *this;
}

NetAttribute::~NetAttribute() { Release(); }

std::atomic<int32_t>* NetAttribute::Count() const {
  return m_shared != nullptr ? static_cast<std::atomic<int32_t>*>(m_shared) : nullptr;
}

int32_t NetAttribute::GetShareCount() const {
  const std::atomic<int32_t>* count = Count();
  return count != nullptr ? count->load() : 0;
}

void NetAttribute::StoreBytes(const void* data, int length, bool external) {
  m_value = Value{};
  if (data == nullptr || length < 0) length = 0;
  m_length = length;
  if (external) {
    m_external = 1;
    m_data = data;
    return;
  }
  m_external = 0;
  if (length <= kInlineBytes) {
    if (length > 0) std::memcpy(m_value.bytes, data, static_cast<size_t>(length));
    m_data = m_value.bytes;
    return;
  }
  void* block = AllocAligned(kCountBytes + static_cast<size_t>(length), 8);
  if (block == nullptr) {
    // The pool is exhausted: the attribute is left empty rather than pointing at nothing.
    m_type = kEmpty;
    m_length = 0;
    m_data = nullptr;
    return;
  }
  auto* count = new (block) std::atomic<int32_t>(0);
  unsigned char* bytes = static_cast<unsigned char*>(block) + kCountBytes;
  std::memcpy(bytes, data, static_cast<size_t>(length));
  m_shared = block;
  m_data = bytes;
  count->fetch_add(1);
}

void NetAttribute::CopyFrom(const NetAttribute& other) {
  m_type = other.m_type;
  m_external = other.m_external;
  m_length = other.m_length;
  m_value = other.m_value;
  m_shared = other.m_shared;
  if (std::atomic<int32_t>* count = Count()) count->fetch_add(1);
  if (other.m_data == nullptr) {
    m_data = nullptr;
  } else if (m_shared != nullptr || m_external != 0) {
    m_data = other.m_data;
  } else {
    m_data = m_value.bytes;
  }
}

void NetAttribute::Release() {
  if (std::atomic<int32_t>* count = Count()) {
    if (count->fetch_sub(1) == 1) {
      count->~atomic<int32_t>();
      FreeAligned(m_shared);
    }
  }
  m_shared = nullptr;
  m_data = nullptr;
}

void NetAttribute::SetInt32(int32_t value) {
  Release();
  m_type = kInt32;
  m_external = 0;
  m_length = 0;
  m_value = Value{};
  m_value.i32 = value;
}

void NetAttribute::SetInt64(int64_t value) {
  Release();
  m_type = kInt64;
  m_external = 0;
  m_length = 0;
  m_value = Value{};
  m_value.i64 = value;
}

void NetAttribute::SetText(const char* text, bool external) {
  if (m_type == kBytes && text != nullptr && text == m_data) return;
  // The text may live in this attribute's own storage: keep the block, or a copy of the inline bytes,
  // until the new copy is made.
  NetAttribute keep(*this);
  char inlineCopy[sizeof m_value.bytes];
  const char* begin = reinterpret_cast<const char*>(m_value.bytes);
  if (text != nullptr && text >= begin && text < begin + sizeof m_value.bytes) {
    std::memcpy(inlineCopy, m_value.bytes, sizeof inlineCopy);
    text = inlineCopy + (text - begin);
    if (std::memchr(text, '\0', static_cast<size_t>(inlineCopy + sizeof inlineCopy - text)) == nullptr) text = nullptr;
  }
  Release();
  m_type = kBytes;
  StoreBytes(text, text != nullptr ? static_cast<int>(std::strlen(text)) + 1 : 0, external);
}

const char* NetAttribute::GetText() const {
  if (m_type != kBytes || m_data == nullptr || m_length <= 0) return nullptr;
  const char* text = static_cast<const char*>(m_data);
  return text[m_length - 1] == '\0' ? text : nullptr;
}

bool NetAttribute::operator==(const NetAttribute& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case kInt32: return m_value.i32 == other.m_value.i32;
    case kInt64: return m_value.i64 == other.m_value.i64;
    case kFloat: return m_value.f == other.m_value.f;
    case kInt8: return m_value.i8 == other.m_value.i8;
    case kBytes:
      if (m_length != other.m_length) return false;
      if (m_length == 0) return true;
      return m_data != nullptr && other.m_data != nullptr &&
             std::memcmp(m_data, other.m_data, static_cast<size_t>(m_length)) == 0;
    case kEmpty: return true;
  }
  return false;
}

}  // namespace NET
