#include "widgets/dataview/decorators/CompareDataRequesterDecorator.h"

#include <cstring>

#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

namespace {

// The low 32 bits of a wider result, as the 32-bit arithmetic would wrap (no overflow).
int Wrap(KIV::int64 value) { return static_cast<int>(static_cast<KIV::uint32>(static_cast<KIV::uint64>(value))); }

}  // namespace

CompareDataRequesterDecorator::CompareDataRequesterDecorator(const char* op, const KIV::GVariant& operand,
                                                             bool operandAfter)
    : op(op != nullptr ? op : ""), operand(operand), operandAfter(operandAfter) {}

CompareDataRequesterDecorator::CompareDataRequesterDecorator(const char* op, const KIV::TString<char>& text,
                                                             bool operandAfter)
    : op(op != nullptr ? op : ""), text(text), operandAfter(operandAfter) {
  operand.SetString(text.c_str());
}

bool CompareDataRequesterDecorator::OnModelChanged(IModel* model) {
  WrappedProperty<bool> flag(false);
  flag.SetChanged(true);
  WrappedProperty<int> number(0);
  number.SetChanged(true);

  switch (operand.GetType()) {
    case KIV::kVariantInt: {
      int v = 0;
      ReadAs<int>(model, &v);
      const int k = operand.GetInt();
      // The operand stands on the side it was written on.
      const KIV::int64 left = operandAfter ? v : k;
      const KIV::int64 right = operandAfter ? k : v;
      if (op == "==") {
        flag.value = v == k;
      } else if (op == "!=") {
        flag.value = v != k;
      } else if (op == ">") {
        flag.value = left > right;
      } else if (op == "<") {
        flag.value = left < right;
      } else if (op == ">=") {
        flag.value = left >= right;
      } else if (op == "<=") {
        flag.value = left <= right;
      } else {
        if (op == "+") {
          number.value = Wrap(left + right);
        } else if (op == "*") {
          number.value = Wrap(left * right);
        } else if (op == "-") {
          number.value = Wrap(left - right);
        } else if (op == "/" || op == "%") {
          // A zero divisor delivers nothing; 64-bit quotients and remainders truncate toward zero
          // as the 32-bit ones would, without the overflow of the lowest value divided by -1.
          if (right == 0) return false;
          number.value = op == "/" ? Wrap(left / right) : Wrap(left % right);
        }
        return Forward(&number);
      }
      return Forward(&flag);
    }
    case KIV::kVariantPointer:
      if (operand.GetPointer() == nullptr && model != nullptr) {
        if (op == "==") {
          flag.value = model->IsNull();
        } else if (op == "!=") {
          flag.value = !model->IsNull();
        }
      } else if (operand.GetPointer() == nullptr && op == "==") {
        flag.value = true;  // no model at all is null too
      }
      return Forward(&flag);
    case KIV::kVariantString: {
      const char* read = nullptr;
      ReadAsCString(model, &read);
      if (read == nullptr) read = "";
      if (op == "==") {
        flag.value = std::strcmp(read, text.c_str()) == 0;
      } else if (op == "!=") {
        flag.value = std::strcmp(read, text.c_str()) != 0;
      }
      return Forward(&flag);
    }
    default:
      return Forward(&flag);
  }
}

}  // namespace Widgets::DataView
