#pragma once
// What the sample-page tests share: the widgets' test data read as text, a pad whose messages the test
// sets for the frame it plays, and UTF-16 text shown as UTF-8.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movieplayer/navigation/IZL_ZNavigationInput.h"

namespace sample_page {

inline std::string ReadTestData(const char* name) {
  std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pad 0's messages of the coming frame.
class ScriptedPad : public IZL_ZNavigationInput {
 public:
  void LockMessages() override {}
  void UnlockMessages() override {}
  int GetMessageCount() override { return static_cast<int>(messages.size()); }
  SInputMessage* GetMessage(int index) override { return &messages[static_cast<size_t>(index)]; }
  bool IsDefaultPad(int slot) override { return slot == 0; }
  void RefreshPad(int) override {}
  std::vector<SInputMessage> messages;
};

// "?" for no text.
inline std::string Utf8(const char16_t* text) {
  return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string("?");
}

}  // namespace sample_page
