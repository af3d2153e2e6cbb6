#pragma once
// IZL_ZNavigationInput: what the pad navigation reads of the movies' input manager: its buffer of
// pad messages (under its lock), its default pads, and the refresh of a pad whose flags changed.
// The player's is its CZL_ZInputMng (CZL_ZInputMngNavigation); tests script their own buffers.
#include "kiv/core/Types.h"
#include "movieplayer/input/ZL_ZInputCodes.h"

class CZL_ZInputMng;

class IZL_ZNavigationInput {
 public:
  static constexpr int kPadSlots = 7;

  virtual ~IZL_ZNavigationInput() = default;
  virtual void LockMessages() = 0;
  virtual void UnlockMessages() = 0;
  // The buffered messages of this frame (valid under the lock).
  virtual int GetMessageCount() = 0;
  virtual SInputMessage* GetMessage(int index) = 0;
  virtual bool IsDefaultPad(int slot) = 0;
  virtual void RefreshPad(int slot) = 0;
};

// The player's input manager as the navigation reads it.
class CZL_ZInputMngNavigation : public IZL_ZNavigationInput {
 public:
  explicit CZL_ZInputMngNavigation(CZL_ZInputMng* input) : m_pInput(input) {}
  void LockMessages() override;
  void UnlockMessages() override;
  int GetMessageCount() override;
  SInputMessage* GetMessage(int index) override;
  bool IsDefaultPad(int slot) override;
  void RefreshPad(int slot) override;

 private:
  CZL_ZInputMng* m_pInput;
};
