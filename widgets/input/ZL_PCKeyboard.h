#pragma once
// CZL_PCKeyboard: polls the 256 virtual keys of the PC keyboard once per frame and tells its
// observers about presses, repeats (after 0.3 s held, then every 0.05 s) and releases, with the
// character the key types. The mouse buttons (keys 1, 2 and 4) are never polled.
#include "genericlib/IObject.h"
#include "kiv/core/Types.h"

class CZL_PCKeyboard : public IObject {
 public:
  // What observers receive as the first argument of OnNotify; the second is the virtual key.
  enum Notification : int { kKeyReleased = 0, kKeyPressed = 1, kCharTyped = 2 };
  enum KeyState : KIV::int32 { kPressed = 0, kRepeating = 1, kIdle = 2, kReleased = 3 };
  static constexpr int kKeyCount = 256;
  static constexpr float kFirstRepeat = 0.3f;
  static constexpr float kNextRepeat = 0.05f;

  struct KeyRecord {
    KIV::int32 state = kIdle;
    float timer = 0.0f;
  };

  CZL_PCKeyboard() = default;

  void Update(float dt);
  // The character of the key of the last notification; 0 when it types none.
  char16_t GetChar() const { return m_lastChar; }
  const KeyRecord& GetKey(int key) const { return m_keys[key & 0xFF]; }

 private:
  // True when the step gives an event.
  static bool StepKey(KeyRecord& record, bool down, float dt);

  char16_t m_lastChar = 0;
  KeyRecord m_keys[kKeyCount];
};
