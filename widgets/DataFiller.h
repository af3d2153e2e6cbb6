#pragma once
// DataFiller: a plug-in whose descriptor keys write into the models reachable from the element it is
// attached to: "Resize" (path, count) sizes an array model, "Fill" (path, text) sets a model from a
// text and "FillFunction" (path, name[, argument]) runs a filler registered on the page factory. A
// page uses it to show test data before the game provides real data. Paths are looked up when a key
// is applied, through the binders above the filler; a filler not yet attached changes nothing.
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& DataFillerClassId();

class DataFiller : public Plugin {
 public:
  DataFiller(const char* name, View* ownerView) : Plugin(name, ownerView) {}
  const ClassID& GetClassID() const override { return DataFillerClassId(); }

  void Resize(const DataView::StringArray<256>& values);
  void Fill(const DataView::StringArray<256>& values);
  // (path, function name[, argument]), each text at most 63 characters.
  void FillFunction(const DataView::StringArray<64>& values);
};

// The three keys, for the class and its descendants.
void RegisterDataFillerProperties(CPropertiesRegister& propertiesRegister);
// Registers "FillTest" on the page factory: a localised-text model takes the text "FILL_TEST".
void RegisterTestFiller();

}  // namespace Widgets
