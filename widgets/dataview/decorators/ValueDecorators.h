#pragma once
// The decorators that turn one read value into another without settings of their own beyond a
// flag: negation, int to shown number or to real, revolutions, sign, parity and emptiness. Each
// reads the changed model by value and forwards a stack model holding the result.
#include "genericlib/text/TextEntry.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

// The bool read, negated.
class NegationDataRequesterDecorator : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
};

template <class From, class To>
class ConverterDataRequesterDecorator;

// The int read, shown in decimal as a text entry.
template <>
class ConverterDataRequesterDecorator<int, TextLib::TextEntry> : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
};

// The int read, as a real.
template <>
class ConverterDataRequesterDecorator<int, float> : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
};

// The int read, times 9 (the factor the descriptors were written for; it is not 60).
class RpsToRpm : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
};

// Reads the value (a real for "real" models, else an int) and passes nothing on: the property
// keeps its value.
class SignDecorator : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
};

// Bit 0 of the int read ("IsOdd"), or its complement ("IsEven"); -3 is odd.
class IsOddDecorator : public DataRequesterDecorator {
 public:
  explicit IsOddDecorator(bool isOdd) : odd(isOdd) {}
  bool OnModelChanged(IModel* model) override;
  bool IsOdd() const { return odd; }

 private:
  bool odd;
};

// Whether the text read is null or empty ("IsEmpty"), or the opposite ("IsNotEmpty").
class IsEmptyDecorator : public DataRequesterDecorator {
 public:
  explicit IsEmptyDecorator(bool negated) : negate(negated) {}
  bool OnModelChanged(IModel* model) override;
  bool IsNegated() const { return negate; }

 private:
  bool negate;
};

}  // namespace Widgets::DataView
