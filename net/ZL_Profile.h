#pragma once
// One local user profile of the profile manager: its sign-in state, the online account's user id
// and two small tables of values the platform keeps per user.
#include <cstdint>

class CZL_Profile {
 public:
  static constexpr int kMaxText = 63;
  static constexpr int kValueCount = 10;
  static constexpr uint32_t kSignedOut = 0;
  static constexpr uint32_t kSignedInLocally = 1;
  static constexpr uint32_t kSignedInOnline = 0x80000001u;

  struct Value {
    uint32_t m_uKey = 0;
    uint32_t m_uValue = 0;
    uint8_t m_uExtra = 0;
  };

  virtual ~CZL_Profile() = default;
  virtual void Refresh() {}

  // Stores the value under the key: the key's entry, else the first empty one (key 0), else the
  // first entry is given up for it.
  static void SetValue(Value (&table)[kValueCount], uint32_t key, uint32_t value, uint8_t extra);
  // The entry of the key, null when it has none.
  static const Value* FindValue(const Value (&table)[kValueCount], uint32_t key);

  // The value tables are in use when either platform word is set.
  bool HasPlatform() const { return m_uPlatform != 0 || m_uPlatform2 != 0; }
  const char* GetUserId() const { return m_szUserId; }

  uint32_t m_uPlatform = 1;
  uint32_t m_uPlatform2 = 0;
  uint32_t m_uOnlineDetail = 0;  // 2 when signed in online
  uint32_t m_uOnlineDetail2 = 0;
  int32_t m_iUserIndex = 0;
  uint32_t m_uSignInState = kSignedOut;
  char m_szUserId[kMaxText + 1] = {};
  Value m_Values[kValueCount];
  Value m_Values2[kValueCount];
};
