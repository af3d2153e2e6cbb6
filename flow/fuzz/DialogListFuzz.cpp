// Fuzz target: any bytes as a dialog list, then requests for its dialogs with parameters taken from
// the same bytes.
//
// The bytes are parsed as the XML text of a list (the file "Fuzz.xml" on the RAM drive). Every dialog
// read is then asked for with up to four parameters whose names and values come from the input (names
// of the declarations it may hold among them), also as the keyboard dialog, and shown, withdrawn and
// shown again through the frame's update, whose text parameters reach every declaration kind.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void DialogListFuzzIgnoreIOError(const char*) {}

// A short text of the input at the position (printable, at most 15 characters).
void DialogListFuzzText(const std::uint8_t* data, std::size_t size, std::size_t at, char* out) {
  std::size_t n = 0;
  for (; n < 15 && at + n < size; ++n) {
    const char c = static_cast<char>(data[at + n]);
    if (c < 0x21 || c > 0x7E) break;
    out[n] = c;
  }
  out[n] = '\0';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetIOErrorCallback(DialogListFuzzIgnoreIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_XmlMng::GetInstance()->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (size > 0 && block == nullptr) return 0;
  if (size > 0) std::memcpy(block, data, size);
  DialogManager* manager = DialogManager::GetInstance();
  if (CZL_RamDrive::GetInstance()->Insert("Fuzz.xml", block, static_cast<int>(size), 1, nullptr)) {
    manager->LoadDialogList("Fuzz.xml");
  }

  AsyncMessageResponse response;
  const char* fixedNames[] = {"Title", "Text", "MaxLenText", "Desc"};
  const int count = manager->GetDialogCount();
  for (int i = 0; i <= count && i < 64; ++i) {
    // One more than the table holds: a dialog that no list defines.
    const CObjectId dialog = i < count ? manager->GetDialogIdAt(i) : CObjectId("VirtualKeyboard");
    DialogManager::DialogParams params;
    DialogManager::ExpectedResponses expected;
    for (int p = 0; p < 4; ++p) {
      char name[16];
      char value[16];
      const std::size_t at = size > 0 ? (static_cast<std::size_t>(i) * 31u + static_cast<std::size_t>(p) * 7u) % size : 0;
      DialogListFuzzText(data, size, at, name);
      DialogListFuzzText(data, size, at + 3, value);
      KIV::GVariant variant;
      if ((p & 1) != 0) {
        variant.SetString(value);
      } else {
        KIV::TString<char16_t> wide;
        wide.AssignNarrow(value);
        variant.SetWString(wide.c_str());
      }
      params.Add(name[0] != '\0' ? name : fixedNames[p], variant);
      expected.Add(CObjectId(value));
    }
    const DialogRequestId id = manager->ShowMessageFull(dialog, &response, &expected, &params, nullptr, nullptr);
    if ((i & 1) != 0) manager->CloseMessage(id, &response, (i & 2) != 0);
    manager->Update();
    manager->CloseMessage(id, &response, true);
    manager->Update();
  }
  manager->CloseAllMessages();
  manager->Update();
  KIV::TSingleton<DialogManager>::DestroyInstance();
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
