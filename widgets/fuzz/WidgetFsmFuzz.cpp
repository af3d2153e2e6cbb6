// Fuzz target of the widget state machine behaviour: descriptor keys with any state, transition,
// state-action and transformation texts, then 60 updates with actions drawn from the input (among
// them "INIT" and the names the texts used). Nothing may crash, leak or loop without end.
#include <cstdint>
#include <string>
#include <vector>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/fsm/FSMBehaviour.h"
#include "widgets/plugins/Plugin.h"

namespace {

std::vector<std::string> FsmFuzzLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// A behaviour named like the targets the texts may name, answering nothing.
class FsmFuzzSink : public Widgets::TBehaviour<Widgets::UIElement> {
 public:
  explicit FsmFuzzSink(const char* name) : TBehaviour(name, nullptr) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static CPropertiesRegister* s_register = [] {
    auto* r = new CPropertiesRegister();
    Widgets::FSMBehaviour::RegisterProperties(*r);
    return r;
  }();
  static const char* const kKeys[] = {"AddState", "StartingState", "ActionToSend", "Transition", "TransitionEvaluation",
                                      "TransitionTime", "TransitionCondition", "TimeOut", "OnEnter", "OnEnterFrom",
                                      "OnFrame", "OnExit", "OnExitTo", "TransformAction", "TransformGlobalAction"};
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = FsmFuzzLines(text);

  Widgets::UIElementCommon page("page", nullptr);
  auto* gauge = new Widgets::Plugin("gauge", nullptr);
  Widgets::DataView::UIProperty<int> count("Count", static_cast<int>(size % 11));
  gauge->RegisterElement(&count);
  page.AddChild(gauge);
  page.AddChild(new FsmFuzzSink("Menu"));
  auto* fsm = new Widgets::FSMBehaviour("Machine", nullptr);
  page.AddChild(fsm);

  // Every line but the last: a key (by its first byte) and the rest as its value.
  std::vector<std::string> names = {"INIT", "DoNothing", "Back", "Confirm"};
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    const char* key = kKeys[static_cast<unsigned char>(line[0]) % (sizeof(kKeys) / sizeof(kKeys[0]))];
    const std::string value = line.substr(1);
    s_register->SetProperty(Widgets::FSMBehaviourClassId().GetId(), fsm, CObjectId(key), value.c_str());
    const size_t colon = value.find(':');
    if (colon != std::string::npos) names.push_back(value.substr(colon + 1, value.find(',', colon) - colon - 1));
  }
  // The last line drives the frames: each byte an action (or none) and a frame time.
  const std::string& drive = lines.back();
  for (int frame = 0; frame < 60; ++frame) {
    const unsigned char byte = drive.empty() ? 0 : static_cast<unsigned char>(drive[static_cast<size_t>(frame) % drive.size()]);
    if ((byte & 3) != 0) {
      fsm->HandleAction(CObjectId(names[byte % names.size()].c_str()), Widgets::Behaviour::NoValue(),
                        CObjectId((byte & 4) != 0 ? "Menu" : "Pad"));
    }
    if (byte == 0x7F) fsm->SetEnabled(!fsm->IsEnabled());
    count.Set(static_cast<int>(byte % 7));
    fsm->Update(static_cast<float>(byte % 5) * 0.25f);
  }
  gauge->ClearElements();
  return 0;
}
