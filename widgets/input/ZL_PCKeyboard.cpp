#include "widgets/input/ZL_PCKeyboard.h"

#include <cmath>

#include "kiv/input/Keyboard.h"

bool CZL_PCKeyboard::StepKey(KeyRecord& record, bool down, float dt) {
  if (!down) {
    if (record.state == kPressed || record.state == kRepeating) {
      record.state = kReleased;
      record.timer = 0.0f;
      return true;
    }
    if (record.state == kReleased) record.state = kIdle;
    return false;
  }
  bool event = false;
  switch (record.state) {
    case kIdle:
    case kReleased:
      record.state = kPressed;
      event = true;
      break;
    case kPressed:
      if (record.timer >= kFirstRepeat) {
        record.state = kRepeating;
        event = true;
      }
      break;
    default:
      event = record.timer >= kNextRepeat;
      break;
  }
  // A frame time that is not a number would stop the repeats for good.
  if (std::isfinite(dt) && dt > 0.0f) record.timer += dt;
  if (event) record.timer = 0.0f;
  return event;
}

void CZL_PCKeyboard::Update(float dt) {
  const KIV::CKeyboard& keyboard = KIV::CKeyboard::Get();
  for (int key = 0; key < kKeyCount; ++key) {
    if (key == 1 || key == 2 || key == 4) continue;
    const bool down = keyboard.IsKeyDown(key);
    if (!StepKey(m_keys[key], down, dt)) continue;
    m_lastChar = keyboard.GetKeyChar(key);
    Notify(down ? kKeyPressed : kKeyReleased, key);
    if (down) Notify(kCharTyped, key);
  }
}
