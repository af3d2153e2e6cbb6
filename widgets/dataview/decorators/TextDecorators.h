#pragma once
// The decorators that make shown texts: a position with its ordinal suffix, a time (or time gap)
// and a printf-formatted number or text.
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace TextLib {
class TextEntry;
}

namespace Widgets::DataView {

template <class T>
class WrappedProperty;

using DecoratorText64 = KIV::TString<char, KIV::FixedArray<char, 64>>;

// The int read n as "NUMBER_SUFFIX" row 4 with the parameters "pos" (n) and "suffix" (the suffix
// row of n), built by the current texts manager.
class IntToPositionTextEntry : public DataRequesterDecorator {
 public:
  bool OnModelChanged(IModel* model) override;
  KIV::uint16 GetIndex() const { return index; }

 private:
  KIV::uint16 index = 4;
};

// The real read as a time of "TIME_FORMAT" (row index), as a signed gap, or as
// "INVALID_TIME_FORMAT" when it equals the invalid value. Every instance hands out the same shared
// model, so a receiver takes the value during the call.
class RealToTimeTextEntry : public DataRequesterDecorator {
 public:
  RealToTimeTextEntry(const KIV::uint16& index, const KIV::uint8& digits, bool gapFormat, bool alwaysMinutes,
                      bool checkInvalid, float invalidValue);
  bool OnModelChanged(IModel* model) override;

  // The model all instances overwrite and hand out; built at start-up.
  static WrappedProperty<TextLib::TextEntry>& SharedOutput();

  KIV::uint16 GetIndex() const { return index; }
  KIV::uint8 GetDigits() const { return digits; }
  bool IsGapFormat() const { return gapFormat; }
  bool IsAlwaysMinutes() const { return alwaysMinutes; }
  bool IsCheckInvalid() const { return checkInvalid; }
  float GetInvalidValue() const { return invalidValue; }

 private:
  KIV::uint16 index;
  KIV::uint8 digits;
  bool gapFormat;
  bool alwaysMinutes;
  bool checkInvalid;
  float invalidValue;
};

// The value read (int, unsigned, real or text by the model's type) formatted into a text of 64
// characters, kept between calls. The format comes from a descriptor, so it is used only when it
// holds exactly one conversion that fits the value read (flags, width and precision allowed, "%%"
// as text); any other format, and an empty result, pass nothing on.
class PrintfDecorator : public DataRequesterDecorator {
 public:
  explicit PrintfDecorator(const DecoratorText64& formatText) : format(formatText) {}
  bool OnModelChanged(IModel* model) override;

  // What a format's single conversion takes, or kNone when it may not be used.
  enum class Conversion { kNone, kInteger, kReal, kText };
  static Conversion Classify(const char* formatText);

  const DecoratorText64& GetFormat() const { return format; }
  const DecoratorText64& GetOutput() const { return output; }

 private:
  DecoratorText64 format;
  DecoratorText64 output;
};

}  // namespace Widgets::DataView
