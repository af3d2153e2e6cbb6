#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace {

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

}  // namespace

const DataViewCreator* GetDataViewCreators(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof(kCreators) / sizeof(kCreators[0]));
  return kCreators;
}

}  // namespace Widgets::DataView
