/*
 * Turns a model change into a computed value: a local preset to false, zero or null is filled from
 * the model, transformed and sent on through Forward, whose answer is returned. If the read leaves
 * the local untouched, the preset is what gets transformed. The sign decorator stops after reading
 * and returns false.
 */
#include "widgets/dataview/decorators/ValueDecorators.h"

#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace {

// Hands value on in a stack model of its type, marked changed.
template <class T>
bool PassValue(DataRequesterDecorator& decorator, const T& value) {
  // The model lives in this stack frame, so a receiver may use it during Forward but must not keep
  // its address.
  WrappedProperty<T> temporary(value);
  temporary.SetChanged(true);
  return decorator.Forward(&temporary);
}

}  // namespace

bool NegationDataRequesterDecorator::OnModelChanged(IModel* model) {
  bool value = false;
  TryGetBool(model, &value);
  return PassValue<bool>(*this, !value);
}

bool ConverterDataRequesterDecorator<int, TextLib::TextEntry>::OnModelChanged(IModel* model) {
  int value = 0;
  ReadAs<int>(model, &value);
  WrappedProperty<TextLib::TextEntry> temporary;
  temporary.value.SetInt(value, 0);
  temporary.SetChanged(true);
  return Forward(&temporary);
}

bool ConverterDataRequesterDecorator<int, float>::OnModelChanged(IModel* model) {
  int value = 0;
  ReadAs<int>(model, &value);
  return PassValue<float>(*this, static_cast<float>(value));
}

// An input of 100 goes on as 900.
bool RpsToRpm::OnModelChanged(IModel* model) {
  int value = 0;
  ReadAs<int>(model, &value);
  // Wraps like the 32-bit product instead of overflowing.
  return PassValue<int>(*this, static_cast<int>(static_cast<KIV::uint32>(value) * 9u));
}

bool SignDecorator::OnModelChanged(IModel* model) {
  if (model != nullptr && model->GetValueTypeId() == ValueTypeId(ValueType::kReal)) {
    float value = 0.0f;
    ReadAs<float>(model, &value);
  } else {
    int value = 0;
    ReadAs<int>(model, &value);
  }
  return false;
}

bool IsOddDecorator::OnModelChanged(IModel* model) {
  int value = 0;
  ReadAs<int>(model, &value);
  // The unsigned form of -3 is 4294967293, whose bit 0 is set.
  const bool isOdd = (static_cast<KIV::uint32>(value) & 1u) != 0;
  return PassValue<bool>(*this, odd ? isOdd : !isOdd);
}

bool IsEmptyDecorator::OnModelChanged(IModel* model) {
  const char* text = nullptr;
  ReadAsCString(model, &text);
  const bool empty = text == nullptr || text[0] == '\0';
  return PassValue<bool>(*this, negate ? !empty : empty);
}

}  // namespace Widgets::DataView
