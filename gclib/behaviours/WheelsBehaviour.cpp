/*
 * Keeps the list of graphic items that match an input's wheels, and reads key=value fields out of
 * parameter text. The wheel count alone decides whether the list is collected again, and the flag
 * set here tells derived classes to rebuild their parts.
 */
#include "gclib/behaviours/WheelsBehaviour.h"

#include "gclib/behaviours/VehicleInputs.h"
#include "genericlib/CObjectId.h"

namespace GCLib {

void WheelsBehaviourInterface::Update(BehaviourInput* input) {
  if (input == nullptr || input->GetClassId() != BehaviourInputVehicle::kClassId) return;
  const auto& wheels = static_cast<BehaviourInputVehicle*>(input)->m_Wheels;
  if (wheels.Count() == m_WheelItems.Count()) {
    m_bWheelsChanged = false;
    return;
  }
  m_WheelItems.Clear();
  for (const VehicleWheelInput& wheel : wheels) {
    // With 4 wheels and only 3 held items the counts differ each time, so the list is collected on
    // every such update and the flag stays set.
    if (GraphicItem* item = FindGraphicItem(wheel.m_uiGraphicItemId)) m_WheelItems.PushBack(item);
  }
  m_bWheelsChanged = true;
}

bool ParameterFields::Get(const char* key, std::string& value) const {
  const std::string wanted = key != nullptr ? key : "";
  size_t start = 0;
  // In "a=1|b=2" the first field ends at 3 and the next starts at 4. A start equal to the size
  // yields one empty field, which has no equals sign.
  while (start <= m_Text.size()) {
    size_t end = m_Text.find('|', start);
    if (end == std::string::npos) end = m_Text.size();
    const std::string field = m_Text.substr(start, end - start);
    const size_t equals = field.find('=');
    if (equals != std::string::npos && field.compare(0, equals, wanted) == 0 && equals == wanted.size()) {
      value = field.substr(equals + 1);
      return !value.empty();
    }
    start = end + 1;
  }
  return false;
}

KIV::uint64 ParameterFields::GetId(const char* key) const {
  std::string value;
  return Get(key, value) ? CObjectId::ValueOfName(value.c_str()) : KIV::kEmptyNameHash64;
}

}  // namespace GCLib
