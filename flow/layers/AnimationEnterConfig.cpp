/*
 * Gives the views of active layers their enter and exit animations, taken from keyed entries or
 * from one default name. Pick searches the entries in the order they were added and matches a
 * record by page name or slot number. An empty name leaves the view's animation as it is.
 */
#include "flow/layers/AnimationEnterConfig.h"

#include "flow/layers/ViewLayer.h"

namespace Layers {

AnimationEnterConfig::AnimationEnterConfig(const char* defaultName) : m_Default(defaultName != nullptr ? defaultName : "") {}

void AnimationEnterConfig::AddEntry(const KIV::GVariant& key, const char* animation) {
  Entry entry;
  entry.animation.Assign(animation != nullptr ? animation : "");
  entry.key = key;
  m_Entries.PushBack(entry);
}

const char* AnimationEnterConfig::Pick(const LayerRecord& record) const {
  for (const Entry& entry : m_Entries) {
    const KIV::eVariantType type = entry.key.GetType();
    // A key without a value counts as the empty page name.
    if (type == KIV::kVariantString || type == KIV::kVariantNone) {
      const char* key = type == KIV::kVariantString ? entry.key.GetString().c_str() : "";
      // The first match ends the search, even when its animation is empty.
      if (record.pageName.Equals(key)) return entry.animation.c_str();
    } else if (type == KIV::kVariantInt || type == KIV::kVariantUInt) {
      // In 64 bits an unsigned key of 4294967295 keeps its value and cannot match slot -1.
      const KIV::int64 slot = type == KIV::kVariantInt ? entry.key.GetInt() : static_cast<KIV::int64>(entry.key.GetUInt());
      if (slot == record.slotIndex) return entry.animation.c_str();
    }
  }
  return "";
}

void AnimationEnterConfig::ApplyEnter(const LayerTable& active, const Widgets::View* view, bool useDefault) const {
  for (ViewLayer* layer : active.slots) {
    if (layer == nullptr || layer->GetView() == nullptr || layer->GetView() != view) continue;
    const char* name = useDefault ? m_Default.c_str() : Pick(layer->GetRecord());
    if (name[0] != '\0') layer->GetView()->SetEnterAnimation(name);
  }
}

void AnimationEnterConfig::ApplyExit(const LayerTable& active, bool useDefault) const {
  for (ViewLayer* layer : active.slots) {
    if (layer == nullptr || layer->GetView() == nullptr) continue;
    if (useDefault) {
      char label[CZL_ZView::kMaxLabelLength + 1];
      // Only the default name is formatted into an exit label; picked names are set unchanged. If
      // formatting fails, the layer is passed over.
      if (CZL_ZView::FormatExitLabel(m_Default.c_str(), label, static_cast<int>(sizeof(label)))) {
        layer->GetView()->SetExitAnimation(label);
      }
      continue;
    }
    const char* name = Pick(layer->GetRecord());
    if (name[0] != '\0') layer->GetView()->SetExitAnimation(name);
  }
}

}  // namespace Layers
