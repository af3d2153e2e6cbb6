/*
 * Implements the two non-template helpers; both accept null, and the conversion empties its output
 * before looking at the text.
 */
#include "cameralib/SharedHelpers.h"

void UnregisterEventName(EventRegistry::EventNode* const& node) {
  if (node == nullptr) return;
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry != nullptr) registry->ReleaseNode(node);
}

bool WideToCharString(CharString64& out, const char16_t* text) {
  out.Clear();
  if (text == nullptr) return false;
  out.AssignWide(text);
  return !out.IsEmpty();
}
