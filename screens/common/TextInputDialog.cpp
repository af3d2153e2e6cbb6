/*
 * Packs four named values, title, preset text, description and length limit, into the parameters
 * of one dialog request and hands it to the dialog manager along with the caller's response
 * record. The caller then reads the answer from that record. A true result means only that a
 * manager was there to take the request, not that the player has answered.
 */
#include "screens/common/TextInputDialog.h"

#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace Screens {

namespace {
const char16_t* TextInputKeyText(TextsManager* texts, const char* key) {
  // A missing manager, key or text ends as an empty string, so SetWString is never handed null.
  const char16_t* found = texts != nullptr && key != nullptr ? texts->GetString(key, 0) : nullptr;
  return found != nullptr ? found : u"";
}
}  // namespace

void BuildTextInputParams(const char* titleKey, const char16_t* text, const char* descKey, int maxChars,
                          DialogManager::DialogParams& out) {
  TextsManager* texts = TextLib::GetTextsManager();
  KIV::GVariant value;
  value.SetWString(TextInputKeyText(texts, titleKey));
  out.Add("Title", value);
  value.SetWString(text != nullptr ? text : u"");
  out.Add("Text", value);
  value.SetWString(TextInputKeyText(texts, descKey));
  out.Add("Desc", value);
  value.SetInt(maxChars);
  out.Add("MaxLenText", value);
}

bool ShowTextInputDialog(IMessageDispatcher::IMessageResponse* response, const char* titleKey, const char16_t* text,
                         const char* descKey, int maxChars) {
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return false;
  DialogManager::ExpectedResponses expected;
  DialogManager::DialogParams params;
  BuildTextInputParams(titleKey, text, descKey, maxChars, params);
  dialogs->ShowMessageFull(CObjectId("VirtualKeyboard"), response, &expected, &params, nullptr, nullptr);
  return true;
}

}  // namespace Screens
