#pragma once
// The colour transform of an object set: a table or menu list recolours each item widget it fills by
// the item's key. Keys found in a map give the widget that colour; any other key resets the widget to
// its own colours, so an item that loses its entry looks normal again on the next fill.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace Widgets {

class FastWidget;

class IObjectSetTransform {
 public:
  virtual ~IObjectSetTransform() = default;
  virtual void ApplyByIndex(KIV::int32 ignored, KIV::int32 key, FastWidget* widget) = 0;
  virtual void ApplyBySecondKey(KIV::int32 key, KIV::int32 ignored, FastWidget* widget) = 0;
  virtual void Clear() = 0;
};

class DefaultObjectSetTransform : public IObjectSetTransform {
 public:
  struct Entry {
    KIV::int32 key;
    KIV::uint32 colour;  // packed as the widgets' colour transform takes it
  };
  using ColourMap = KIV::CGrowableArray<Entry>;

  void ApplyByIndex(KIV::int32 ignored, KIV::int32 key, FastWidget* widget) override;
  void ApplyBySecondKey(KIV::int32 key, KIV::int32 ignored, FastWidget* widget) override;
  void Clear() override;

  // Filling: a key given again takes the later colour.
  void SetIndexColour(KIV::int32 key, KIV::uint32 colour) { Set(m_index, key, colour); }
  void SetSecondKeyColour(KIV::int32 key, KIV::uint32 colour) { Set(m_secondKey, key, colour); }
  const ColourMap& GetIndexMap() const { return m_index; }
  const ColourMap& GetSecondKeyMap() const { return m_secondKey; }

 private:
  static void Set(ColourMap& map, KIV::int32 key, KIV::uint32 colour);
  static const Entry* Find(const ColourMap& map, KIV::int32 key);
  static void Apply(const ColourMap& map, KIV::int32 key, FastWidget* widget);

  ColourMap m_index;
  ColourMap m_secondKey;
};

}  // namespace Widgets
