#pragma once
// DynamicModelView: a view that shows a dynamic metadata model; it holds the model's query set
// from its "StateQuery", "ImageQuery", "TextQuery" and "WidgetQuery" keys.
#include "widgets/tables/DynamicMetadataModel.h"
#include "widgets/views/View.h"

namespace Widgets {

class DynamicModelView : public View {
 public:
  DynamicModelView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~DynamicModelView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  ModelQuerySet& GetQuerySet() { return m_querySet; }

  // ---- descriptor keys
  void AddWidgetQuery(const Text& value);
  void AddImageQuery(const Text& value);
  void AddTextQuery(const Text& value);
  void SetStateQuery(const Text& value);
  static void RegisterProperties(CPropertiesRegister& r);

 protected:
  ModelQuerySet m_querySet;
};

const ClassID& DynamicModelViewClassId();

}  // namespace Widgets
