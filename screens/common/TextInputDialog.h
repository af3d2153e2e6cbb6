#pragma once
// The text-entry dialog that pages raise to let the player type a name.
#include "flow/dialogs/DialogManager.h"

namespace Screens {

// The parameters of the "VirtualKeyboard" request: "Title" and "Desc" are the texts of those keys
// in the default texts manager (empty when a key has no text or there is no manager), "Text" the
// default text (empty for null) and "MaxLenText" the maximum length.
void BuildTextInputParams(const char* titleKey, const char16_t* text, const char* descKey, int maxChars,
                          DialogManager::DialogParams& out);

// Raises "VirtualKeyboard" through the dialog manager with no expected responses; the answer comes
// back in the page's response record. False without a dialog manager.
bool ShowTextInputDialog(IMessageDispatcher::IMessageResponse* response, const char* titleKey, const char16_t* text,
                         const char* descKey, int maxChars);

}  // namespace Screens
