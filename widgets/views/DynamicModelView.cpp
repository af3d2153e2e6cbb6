/*
 * Gives a view a set of row queries that are filled from its descriptor keys. RegisterProperties
 * binds each key to a method that hands the text to m_querySet, and text the set refuses is logged
 * with the view's name. Nothing here runs the queries: a derived view applies the set to its row
 * model.
 */
#include "widgets/views/DynamicModelView.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"

namespace Widgets {

const ClassID& DynamicModelViewClassId() {
  // Naming the View id as parent places this class below View; the function-local static is built
  // on first call.
  static const ClassID s_id("DynamicModelView", &ViewClassId());
  return s_id;
}
const ClassID& DynamicModelView::StaticClassId() { return DynamicModelViewClassId(); }
const ClassID& DynamicModelView::GetClassID() const { return DynamicModelViewClassId(); }

namespace {

const KIV::LogContext& ModelViewLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/MODELVIEW");
  return s_log;
}

// Only logs: the caller carries on, and the view stays usable with its other queries.
void ReportBadQuery(const char* view, const char* key, const char* value) {
  ModelViewLog().Error("View \"%s\": \"%s\" value \"%s\" is not \"query, column[, function]\"", view, key, value);
}

}  // namespace

DynamicModelView::DynamicModelView(CZL_ZFlashFile* file, const char* name, View* parent) : View(file, name, parent) {}
DynamicModelView::~DynamicModelView() = default;

void DynamicModelView::AddWidgetQuery(const Text& value) {
  if (!m_querySet.AddWidgetQuery(value.c_str())) ReportBadQuery(GetName(), "WidgetQuery", value.c_str());
}

void DynamicModelView::AddImageQuery(const Text& value) {
  if (!m_querySet.AddImageQuery(value.c_str())) ReportBadQuery(GetName(), "ImageQuery", value.c_str());
}

void DynamicModelView::AddTextQuery(const Text& value) {
  if (!m_querySet.AddTextQuery(value.c_str())) ReportBadQuery(GetName(), "TextQuery", value.c_str());
}

// The state query is set, where the widget, image and text queries are added.
void DynamicModelView::SetStateQuery(const Text& value) {
  if (!m_querySet.SetStateQuery(value.c_str())) ReportBadQuery(GetName(), "StateQuery", value.c_str());
}

void DynamicModelView::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<DynamicModelView, Text>("StateQuery", &DynamicModelView::SetStateQuery, none);
  r.RegisterProperty<DynamicModelView, Text>("ImageQuery", &DynamicModelView::AddImageQuery, none);
  r.RegisterProperty<DynamicModelView, Text>("TextQuery", &DynamicModelView::AddTextQuery, none);
  r.RegisterProperty<DynamicModelView, Text>("WidgetQuery", &DynamicModelView::AddWidgetQuery, none);
}

namespace {
// Forces the id to be built during static initialization.
[[maybe_unused]] const bool g_dynamicModelViewIdBuilt = (DynamicModelViewClassId(), true);
}

}  // namespace Widgets
