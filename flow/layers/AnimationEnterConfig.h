#pragma once
// Layers::AnimationEnterConfig: which enter or exit animation each layer of a layered state plays,
// picked by page name or slot, with a default name for the rest.
#include "flow/layers/LayerRecord.h"
#include "kiv/meta/GVariant.h"

namespace Layers {

class AnimationEnterConfig : public IEnterLayeredStateListener {
 public:
  using AnimationName = KIV::TString<char, KIV::FixedArray<char, 32>>;
  struct Entry {
    AnimationName animation;
    // A text key names a page (compared exactly); an integer key a slot.
    KIV::GVariant key;
  };

  explicit AnimationEnterConfig(const char* defaultName = "");

  void AddEntry(const KIV::GVariant& key, const char* animation);
  // The animation of the first entry whose key is the layer's page name or its slot; empty when
  // none.
  const char* Pick(const LayerRecord& record) const;
  // Every active layer holding the view gets its animation (or, when asked, the default name) as
  // its view's enter label.
  void ApplyEnter(const LayerTable& active, const Widgets::View* view, bool useDefault) const;
  // Every active layer with a view gets its animation (or, when asked, the default name formatted
  // into the view's exit label pattern) as its view's exit label.
  void ApplyExit(const LayerTable& active, bool useDefault) const;

  const char* GetDefaultName() const { return m_Default.c_str(); }
  int GetEntryCount() const { return m_Entries.Count(); }

 private:
  AnimationName m_Default;
  KIV::CGrowableArray<Entry> m_Entries;
};

}  // namespace Layers
