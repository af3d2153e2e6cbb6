/*
 * Compares layer records at two strengths, same layer or fully equal, and searches, counts and
 * empties the slots of a layer table.
 */
#include "flow/layers/LayerRecord.h"

namespace Layers {

bool LayerRecord::IsSameLayer(const LayerRecord& other) const {
  return slotIndex == other.slotIndex && pageName.Equals(other.pageName.c_str()) &&
         secondName.Equals(other.secondName.c_str());
}

bool LayerRecord::operator==(const LayerRecord& other) const {
  return IsSameLayer(other) && controllerName.Equals(other.controllerName.c_str()) &&
         initialAction.Equals(other.initialAction.c_str()) && rendererId == other.rendererId && focus == other.focus &&
         reload == other.reload;
}

int LayerTable::CountUsed() const {
  int used = 0;
  for (ViewLayer* layer : slots) used += layer != nullptr ? 1 : 0;
  return used;
}

void LayerTable::Clear() {
  // Only the pointers are dropped; no layer or controller is destroyed here.
  for (ViewLayer*& layer : slots) layer = nullptr;
  mainController = nullptr;
}

int LayerTable::IndexOf(const ViewLayer* layer) const {
  // Without this test a null layer would match the first empty slot.
  if (layer == nullptr) return -1;
  for (int i = 0; i < kLayerSlots; ++i) {
    if (slots[i] == layer) return i;
  }
  return -1;
}

}  // namespace Layers
