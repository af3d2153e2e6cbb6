#pragma once
// A fixed table of keyed values describing a session: filled from the front, at most 64 entries,
// keys of at most 31 characters.
#include <cstdint>
#include <cstring>

namespace NET {

template <class Key, class Value>
class NetAttributeContainer {
 public:
  static constexpr int kMaxEntries = 64;

  struct Entry {
    Key key;
    Value attribute;
  };

  NetAttributeContainer() = default;
  NetAttributeContainer(const NetAttributeContainer&) = default;
  NetAttributeContainer& operator=(const NetAttributeContainer&) = default;
  virtual ~NetAttributeContainer() = default;

  // False, with nothing added, when the table is full or the key is empty or too long to keep whole
  // (a cut key would name another member).
  bool AddAttribute(const char* key, const Value& attribute) {
    if (m_count >= kMaxEntries || key == nullptr || key[0] == '\0') return false;
    if (std::strlen(key) > static_cast<size_t>(Key::MaxLength())) return false;
    m_entries[m_count].key = key;
    m_entries[m_count].attribute = attribute;
    ++m_count;
    return true;
  }
  void Clear() {
    for (int i = 0; i < m_count; ++i) m_entries[i] = Entry();
    m_count = 0;
  }
  int32_t GetCount() const { return m_count; }
  const Entry& GetEntry(int index) const { return m_entries[index]; }
  // The first entry of the key; null without one.
  const Value* Find(const char* key) const {
    for (int i = 0; i < m_count; ++i) {
      if (std::strcmp(m_entries[i].key.c_str(), key) == 0) return &m_entries[i].attribute;
    }
    return nullptr;
  }

 protected:
  Entry m_entries[kMaxEntries];
  int32_t m_count = 0;
};

}  // namespace NET
