// Fuzz target: any bytes as input items and automata from XML, then updated with scripted keys.
//
// The input is an XML document, optionally followed by a line "----" and key bytes. The document is
// read as an "InputItemContainer" and as an "AutomaContainer"; each key byte is one frame: its low
// bits choose a key of the test map "Keys" (A, B, C, UP, DOWN), its high bits the key's state, and
// the frame lasts a multiple of 1/60 s (0 included).
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/input/Automa.h"
#include "gamelibs/input/InputItem.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t split = all.find("\n----\n");
  const std::string xml = all.substr(0, split);
  const std::string keys = split == std::string::npos ? std::string() : all.substr(split + 6);
  const std::string path = fuzzfiles::WriteInput("InputItems.xml", reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return 0;
  manager->SetOptions(CZL_AbsXmlMng::kOptionParseText);

  static const char* const kKeys[] = {"KEY_A", "KEY_B", "KEY_C", "KEY_UP", "KEY_DOWN"};
  static const char* const kActions[] = {"A", "B", "C", "UP", "DOWN"};
  KIV::CInputManager input;
  const int map = input.CreateActionMap("Keys", KIV::kInputKeyboardDevice);
  for (int i = 0; i < 5; ++i) input.AddAction(map, kActions[i], {kKeys[i]});

  XmlMetadataReader reader;
  auto* items = static_cast<Input::InputItemContainer*>(reader.ReadFile(path.c_str(), nullptr, Input::InputItemContainer::GetMetadata()));
  auto* automata = static_cast<Input::AutomaContainer*>(reader.ReadFile(path.c_str(), nullptr, Input::AutomaContainer::GetMetadata()));
  if (automata != nullptr) automata->Bind();
  Input::InputUpdateParams params;
  params.m_pInputManager = &input;
  for (size_t i = 0; i < keys.size() && i < 4096; ++i) {
    const uint8_t b = static_cast<uint8_t>(keys[i]);
    input.SetInputState(KIV::kInputKeyboardDevice, KIV::FindInputDataByName(kKeys[b % 5], 0)->m_iCode, (b >> 3) * 4);
    input.Update(0.0f);
    params.m_fFrameTime = static_cast<float>((b >> 5) & 3) / 60.0f;
    if (items != nullptr) items->Update(&params);
    if (automata != nullptr) {
      automata->Update(&params);
      if ((b & 0xE0) == 0xE0) automata->Reset();
    }
  }
  if (items != nullptr) Input::InputItemContainer::GetMetadata()->GetInstancer()->Destroy(items);
  if (automata != nullptr) Input::AutomaContainer::GetMetadata()->GetInstancer()->Destroy(automata);
  return 0;
}
