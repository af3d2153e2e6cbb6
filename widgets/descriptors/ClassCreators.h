#pragma once
// The one rule every creator of the page factory follows: allocate, answer null when there is no
// memory, construct with the creator's arguments. A constructor that throws gives its memory back
// (the new-expression frees it) and the exception goes on to the caller. The element tree deletes
// its children with delete, so the memory comes from new.
#include <new>

#include "widgets/descriptors/PageFactory.h"

namespace Widgets::Descriptors {

template <class T>
View* CreateViewOf(CZL_ZFlashFile* movie, const CPageFactory::ViewName& name, View* owner) {
  return new (std::nothrow) T(movie, name.c_str(), owner);
}
template <class T>
Plugin* CreatePluginOf(const char* name, View* owner) {
  return new (std::nothrow) T(name, owner);
}
template <class T>
FastWidget* CreateWidgetOf(const char* name) {
  return new (std::nothrow) T(name, nullptr);
}
template <class T>
DataView::IModel* CreateDataViewOf() {
  return new (std::nothrow) T();
}

// A row of the framework's creator table, in registration order. A row with a class identifier and
// no creator is an abstract base that only takes part in the property inheritance; a row with
// neither names a class of the framework that the program does not have yet.
template <class Creator>
struct ClassCreatorRow {
  const char* name;
  const ClassID& (*classId)();
  Creator creator;
};
using ViewCreatorRow = ClassCreatorRow<CPageFactory::ViewCreator>;
using PluginCreatorRow = ClassCreatorRow<CPageFactory::PluginCreator>;
using WidgetCreatorRow = ClassCreatorRow<CPageFactory::WidgetCreator>;
struct DataViewCreatorRow {
  const char* name;
  CPageFactory::DataViewCreator creator;
};

// The tables RegisterWidgetClasses enters; count receives the number of rows.
const ViewCreatorRow* GetViewCreatorRows(int* count);
const PluginCreatorRow* GetPluginCreatorRows(int* count);
const WidgetCreatorRow* GetWidgetCreatorRows(int* count);
const DataViewCreatorRow* GetDataViewCreatorRows(int* count);

}  // namespace Widgets::Descriptors
