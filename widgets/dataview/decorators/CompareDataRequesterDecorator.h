#pragma once
// A comparison or an arithmetic step between the bound value and an operand written in the binding
// text, on either side of the path ('{Count}>3', '10-{Lap}', '{Name}==Bob', '{Ptr}==NULL').
// Comparisons pass on a bool, arithmetic an int.
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

class CompareDataRequesterDecorator : public DataRequesterDecorator {
 public:
  // An integer or pointer operand.
  CompareDataRequesterDecorator(const char* op, const KIV::GVariant& operand, bool operandAfter);
  // A text operand.
  CompareDataRequesterDecorator(const char* op, const KIV::TString<char>& text, bool operandAfter);

  bool OnModelChanged(IModel* model) override;

  const KIV::TString<char>& GetOperator() const { return op; }
  const KIV::TString<char>& GetText() const { return text; }
  const KIV::GVariant& GetOperand() const { return operand; }
  bool IsOperandAfter() const { return operandAfter; }

 private:
  KIV::TString<char> op;
  KIV::TString<char> text;
  KIV::GVariant operand;
  bool operandAfter;
};

}  // namespace Widgets::DataView
