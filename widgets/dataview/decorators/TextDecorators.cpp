/*
 * Turns numbers and texts into display text and forwards the outcome to the decorated requester.
 * Positions and times become text entries, while the printf variant writes into a buffer of its
 * own. That variant first checks its format against the type of the model, because the format
 * comes from the binding text and a mismatched argument would be undefined behaviour.
 */
#include "widgets/dataview/decorators/TextDecorators.h"

#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace Widgets::DataView {

namespace {

// Calling the function here builds the shared entry along with this file's globals instead of at
// the first time value.
[[maybe_unused]] const bool g_sharedTimeOutputBuilt = (RealToTimeTextEntry::SharedOutput(), true);

}  // namespace

bool IntToPositionTextEntry::OnModelChanged(IModel* model) {
  int value = 0;
  ReadAs<int>(model, &value);
  WrappedProperty<TextLib::TextEntry> temporary;
  // The cast wraps negative values: -1 becomes 4294967295.
  TextLib::TextEntry::SetOrdinal("NUMBER_SUFFIX", index, u"pos", u"suffix", static_cast<KIV::uint32>(value),
                                 temporary.value);
  // Without a manager the entry is still forwarded, just not built.
  if (TextsManager* manager = TextLib::GetTextsManager(); manager != nullptr) manager->BuildText(&temporary.value);
  temporary.SetChanged(true);
  return Forward(&temporary);
}

RealToTimeTextEntry::RealToTimeTextEntry(const KIV::uint16& index, const KIV::uint8& digits, bool gapFormat,
                                         bool alwaysMinutes, bool checkInvalid, float invalidValue)
    : index(index),
      digits(digits),
      gapFormat(gapFormat),
      alwaysMinutes(alwaysMinutes),
      checkInvalid(checkInvalid),
      invalidValue(invalidValue) {}

// One entry serves all time decorators, so each change overwrites the last one; a receiver that
// needs the text later must copy it.
WrappedProperty<TextLib::TextEntry>& RealToTimeTextEntry::SharedOutput() {
  static WrappedProperty<TextLib::TextEntry> s_output;
  return s_output;
}

bool RealToTimeTextEntry::OnModelChanged(IModel* model) {
  float value = 0.0f;
  ReadAs<float>(model, &value);
  WrappedProperty<TextLib::TextEntry>& shared = SharedOutput();
  TextLib::TextEntry& entry = shared.value;
  entry.Clear();
  // An exact float comparison, made before the gap format is considered, so the invalid text wins
  // over both time formats.
  if (checkInvalid && value == invalidValue) {
    entry.SetKeyName("INVALID_TIME_FORMAT", index);
  } else if (gapFormat) {
    FormatTimeGapText(entry, value, digits, alwaysMinutes);
  } else {
    TextLib::TextEntry::SetTimeSeconds(entry, value, digits, "TIME_FORMAT", index);
  }
  shared.SetChanged(true);
  return Forward(&shared);
}

// Accepts a format only if it takes exactly one argument of a known kind. "%03d" is kInteger,
// while "%d/%d" and a text without a conversion are kNone.
PrintfDecorator::Conversion PrintfDecorator::Classify(const char* formatText) {
  if (formatText == nullptr) return Conversion::kNone;
  Conversion found = Conversion::kNone;
  int conversions = 0;
  for (const char* at = formatText; *at != '\0'; ++at) {
    if (*at != '%') continue;
    ++at;
    // "%%" prints a percent sign and consumes no argument, so it is not counted.
    if (*at == '%') continue;
    while (*at == '-' || *at == '+' || *at == ' ' || *at == '#' || *at == '0') ++at;
    // Widths and precisions past three digits only make the formatter pad far beyond the 64
    // characters kept.
    int digits = 0;
    while (*at >= '0' && *at <= '9') {
      ++at;
      // "%999d" passes and "%1000d" is refused; leading zeros were already skipped as flags.
      if (++digits > 3) return Conversion::kNone;
    }
    if (*at == '.') {
      ++at;
      digits = 0;
      while (*at >= '0' && *at <= '9') {
        ++at;
        if (++digits > 3) return Conversion::kNone;
      }
    }
    // A '%' at the very end meets the terminator here and returns through the default, before the
    // loop could step past the end.
    switch (*at) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
        found = Conversion::kInteger;
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        found = Conversion::kReal;
        break;
      case 's':
        found = Conversion::kText;
        break;
      default:
        // Length modifiers, "*", "%n", "%p" and anything unknown.
        return Conversion::kNone;
    }
    if (++conversions > 1) return Conversion::kNone;
  }
  return conversions == 1 ? found : Conversion::kNone;
}

bool PrintfDecorator::OnModelChanged(IModel* model) {
  // A null model counts as text, as do all types other than the two integers and the real.
  const CObjectId& type = model != nullptr ? model->GetValueTypeId() : UnknownTypeId();
  const Conversion wanted = type == ValueTypeId(ValueType::kInteger) || type == ValueTypeId(ValueType::kUInteger)
                                ? Conversion::kInteger
                            : type == ValueTypeId(ValueType::kReal) ? Conversion::kReal
                                                                    : Conversion::kText;
  output.Clear();
  // On a mismatch output stays empty, and the check below then forwards nothing.
  if (Classify(format.c_str()) == wanted) {
    if (type == ValueTypeId(ValueType::kInteger)) {
      int value = 0;
      ReadAs<int>(model, &value);
      output.Format(format.c_str(), value);
    } else if (type == ValueTypeId(ValueType::kUInteger)) {
      unsigned int value = 0;
      ReadAs<unsigned int>(model, &value);
      output.Format(format.c_str(), value);
    } else if (type == ValueTypeId(ValueType::kReal)) {
      float value = 0.0f;
      ReadAs<float>(model, &value);
      // A float passed through variable arguments arrives as a double, which is what the real
      // conversions expect.
      output.Format(format.c_str(), static_cast<double>(value));
    } else {
      const char* text = nullptr;
      ReadAsCString(model, &text);
      output.Format(format.c_str(), text != nullptr ? text : "");
    }
  }
  if (output.IsEmpty()) return false;
  // The temporary holds only a pointer into output, whose text changes with the next model change.
  WrappedProperty<const char*> temporary(output.c_str());
  temporary.SetChanged(true);
  return Forward(&temporary);
}

}  // namespace Widgets::DataView
