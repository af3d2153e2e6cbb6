/*
 * Maps the type names used in data to functions that make an empty model of that type, one table
 * for single values and one for lists. The getters hand out the static tables themselves; a caller
 * looks a name up, calls its function and owns the model it gets. Both tables cover the same
 * types, so a new type needs a row in each.
 */
#include "widgets/dataview/WrappedArray.h"

namespace Widgets::DataView {

namespace {

// Several names may share one instance: "string" and "string32" make the same model type, as do
// "color" and "vector4", so a type does not lead back to a single name.
template <class T>
IModel* Create() {
  return new WrappedProperty<T>();
}

// "string" is the fixed 32-character string ("dynstring" the growable one), "color" a 4-vector and
// "pstring" the character-pointer model.
const DataViewCreator kCreators[] = {
    {"int", &Create<int>},
    {"uint", &Create<unsigned int>},
    {"uint8", &Create<unsigned char>},
    {"bool", &Create<bool>},
    {"float", &Create<float>},
    {"pstring", &Create<const char*>},
    {"dynstring", &Create<KIV::TString<char>>},
    {"string", &Create<FixedString<32>>},
    {"string32", &Create<FixedString<32>>},
    {"string64", &Create<FixedString<64>>},
    {"string128", &Create<FixedString<128>>},
    {"color", &Create<KIV::GVector4>},
    {"vector4", &Create<KIV::GVector4>},
    {"vector2", &Create<KIV::GVector2>},
    {"TextEntry", &Create<TextLib::TextEntry>},
    {"NonLocalizableTextEntry", &Create<TextLib::NonLocalizableTextEntry>},
    {"objectid", &Create<CObjectId>},
};

// The list is given both the element type and the model type that wraps one element. A failed
// allocation of the list object gives null here, where Create throws.
template <class T>
IModel* CreateList() {
  return new (std::nothrow) WrappedArrayProperty<T, WrappedProperty<T>>();
}

// The list forms of the same names.
const DataViewCreator kListCreators[] = {
    {"list_int", &CreateList<int>},
    {"list_uint", &CreateList<unsigned int>},
    {"list_uint8", &CreateList<unsigned char>},
    {"list_bool", &CreateList<bool>},
    {"list_float", &CreateList<float>},
    {"list_pstring", &CreateList<const char*>},
    {"list_dynstring", &CreateList<KIV::TString<char>>},
    {"list_string", &CreateList<FixedString<32>>},
    {"list_string32", &CreateList<FixedString<32>>},
    {"list_string64", &CreateList<FixedString<64>>},
    {"list_string128", &CreateList<FixedString<128>>},
    {"list_color", &CreateList<KIV::GVector4>},
    {"list_vector4", &CreateList<KIV::GVector4>},
    {"list_vector2", &CreateList<KIV::GVector2>},
    {"list_TextEntry", &CreateList<TextLib::TextEntry>},
    {"list_NonLocalizableTextEntry", &CreateList<TextLib::NonLocalizableTextEntry>},
    {"list_objectid", &CreateList<CObjectId>},
};

}  // namespace

// The table has no end marker, so a caller that walks it needs the count; null is accepted from
// one that does not.
const DataViewCreator* GetListDataViewCreators(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(kListCreators) / sizeof(kListCreators[0]));
  return kListCreators;
}

// The count is computed from the array, so added rows are included without further change.
const DataViewCreator* GetDataViewCreators(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(kCreators) / sizeof(kCreators[0]));
  return kCreators;
}

}  // namespace Widgets::DataView
