// Formatting into text entries: numbers, times, ordinals and the names of input controls.
#include <climits>
#include <cstdio>

#include "genericlib/TextHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/input/InputTypes.h"

namespace TextEntryFormatDetail {

using FormatText = KIV::TString<char16_t, KIV::FixedArray<char16_t, 16>>;

// Counts the digits of the magnitude only, without the sign: 0 gives 1, and -1234 passes through
// 1234, 123, 12 and 1 and gives 4. The value is widened to 64 bits before it is negated because
// the magnitude of the smallest 32-bit integer does not fit in an int32.
KIV::uint32 DecimalDigits(KIV::int32 value) {
  KIV::int64 v = value < 0 ? -static_cast<KIV::int64>(value) : value;
  KIV::uint32 digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

// One row of the name table, found by virtualKey. Several codes may share a name: 16 and 160 both
// read "Shift", while 161 reads "Right Shift".
struct KeyName {
  KIV::uint32 virtualKey;
  const char16_t* name;
};

// Our names of the keyboard keys by virtual-key code (a US layout, as the key caps read).
constexpr KeyName kKeyNames[] = {
    {8, u"Backspace"},      {9, u"Tab"},           {12, u"Num 5"},        {13, u"Enter"},
    {16, u"Shift"},         {17, u"Ctrl"},         {18, u"Alt"},          {19, u"Pause"},
    {20, u"Caps Lock"},     {27, u"Esc"},          {32, u"Space"},        {33, u"Page Up"},
    {34, u"Page Down"},     {35, u"End"},          {36, u"Home"},         {37, u"Left"},
    {38, u"Up"},            {39, u"Right"},        {40, u"Down"},         {44, u"Print Screen"},
    {45, u"Insert"},        {46, u"Delete"},       {48, u"0"},            {49, u"1"},
    {50, u"2"},             {51, u"3"},            {52, u"4"},            {53, u"5"},
    {54, u"6"},             {55, u"7"},            {56, u"8"},            {57, u"9"},
    {65, u"A"},             {66, u"B"},            {67, u"C"},            {68, u"D"},
    {69, u"E"},             {70, u"F"},            {71, u"G"},            {72, u"H"},
    {73, u"I"},             {74, u"J"},            {75, u"K"},            {76, u"L"},
    {77, u"M"},             {78, u"N"},            {79, u"O"},            {80, u"P"},
    {81, u"Q"},             {82, u"R"},            {83, u"S"},            {84, u"T"},
    {85, u"U"},             {86, u"V"},            {87, u"W"},            {88, u"X"},
    {89, u"Y"},             {90, u"Z"},            {91, u"Left Windows"}, {92, u"Right Windows"},
    {93, u"Application"},   {96, u"Num 0"},        {97, u"Num 1"},        {98, u"Num 2"},
    {99, u"Num 3"},         {100, u"Num 4"},       {101, u"Num 5"},       {102, u"Num 6"},
    {103, u"Num 7"},        {104, u"Num 8"},       {105, u"Num 9"},       {106, u"Num *"},
    {107, u"Num +"},        {109, u"Num -"},       {110, u"Num Del"},     {111, u"Num /"},
    {112, u"F1"},           {113, u"F2"},          {114, u"F3"},          {115, u"F4"},
    {116, u"F5"},           {117, u"F6"},          {118, u"F7"},          {119, u"F8"},
    {120, u"F9"},           {121, u"F10"},         {122, u"F11"},         {123, u"F12"},
    {124, u"F13"},          {125, u"F14"},         {126, u"F15"},         {127, u"F16"},
    {128, u"F17"},          {129, u"F18"},         {130, u"F19"},         {131, u"F20"},
    {132, u"F21"},          {133, u"F22"},         {134, u"F23"},         {135, u"F24"},
    {144, u"Num Lock"},     {145, u"Scroll Lock"}, {160, u"Shift"},       {161, u"Right Shift"},
    {162, u"Ctrl"},         {163, u"Right Ctrl"},  {164, u"Alt"},         {165, u"Right Alt"},
    {186, u";"},            {187, u"="},           {188, u","},           {189, u"-"},
    {190, u"."},            {191, u"/"},           {192, u"`"},           {219, u"["},
    {220, u"\\"},           {221, u"]"},           {222, u"'"},           {226, u"\\"},
};

// Searches the table from the start, so the order of its rows does not affect the result. A code
// without a row gives null, and the caller must supply its own substitute.
const char16_t* KeyboardKeyName(KIV::uint32 virtualKey) {
  for (const KeyName& key : kKeyNames) {
    if (key.virtualKey == virtualKey) return key.name;
  }
  return nullptr;
}

}  // namespace TextEntryFormatDetail

namespace TextLib {

// Only the number of digits in sizeHint matters: 100 and 999 both reserve room for three
// characters. The text-changed mark is set even when the new digits equal the old ones; HoldsInt
// lets a caller detect that case beforehand.
void TextEntry::SetInt(KIV::int32 value, KIV::int32 sizeHint) {
  ReplaceKeyKeepingText(CObjectId());
  ReserveText(sizeHint == 0 ? kIntTextLength : TextEntryFormatDetail::DecimalDigits(sizeHint));
  if (m_text == nullptr) return;
  m_text->Format(u"%d", value);
  m_textChanged = true;
}

// Compares digit by digit against the stored text, without formatting a string or changing the
// entry. The room check belongs to the answer because SetInt with no hint would still have to
// reserve more.
bool TextEntry::HoldsInt(KIV::int32 value) const {
  if (m_text == nullptr || m_key != CObjectId() || m_reservedLength < kIntTextLength) return false;
  // The longest value has ten digits and a sign, 11 characters in all.
  char16_t reversed[12];
  int n = 0;
  // Unsigned subtraction yields the right magnitude for the smallest integer too, where a signed
  // negation would overflow.
  KIV::uint32 magnitude = value < 0 ? 0u - static_cast<KIV::uint32>(value) : static_cast<KIV::uint32>(value);
  // The digits come out lowest first and the sign is added last, so -45 is held as 5, 4, - and
  // compared from the back. The loop body runs at least once, which gives 0 its single digit.
  do {
    reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  if (value < 0) reversed[n++] = u'-';
  if (m_text->Length() != n) return false;
  for (int i = 0; i < n; ++i) {
    if ((*m_text)[i] != reversed[n - 1 - i]) return false;
  }
  return true;
}

void TextEntry::SetReal(float value) {
  ReplaceKeyKeepingText(CObjectId());
  ReserveText(16);
  if (m_text == nullptr) return;
  m_text->Format(u"%2.1f", static_cast<double>(value));
  m_textChanged = true;
}

// Unlike SetInt, this leaves the key as it is. The sign counts towards the width, so -5 at width 4
// becomes "-005"; a number longer than the width is written in full.
void TextEntry::SetIntPadded(KIV::int32 value, KIV::uint16 width) {
  if (EnsureText() == nullptr) return;
  m_text->Format(u"%0*d", static_cast<int>(width), value);
  m_textChanged = true;
}

void TextEntry::SetParamUInt(const ParamName& name, KIV::uint32 value) {
  ParamText text;
  text.Format(u"%u", value);
  SetParamText(name, text);
}

void TextEntry::SetParamInt(const ParamName& name, KIV::int32 value) {
  ParamText text;
  text.Format(u"%d", value);
  SetParamText(name, text);
}

// Even the largest finite float, with 39 digits before the point, a sign and one decimal, takes 42
// characters and fits the 64-character buffer.
void TextEntry::SetParamReal1(const ParamName& name, float value) {
  ParamText text;
  text.Format(u"%2.1f", static_cast<double>(value));
  SetParamText(name, text);
}

void TextEntry::SetTime(TextEntry& entry, KIV::uint32 minutes, KIV::uint32 seconds, KIV::uint32 fraction,
                        KIV::uint8 decimals, bool negative, KIV::uint32 flags, const char* keyName, KIV::uint16 row) {
  const CObjectId key(keyName);
  if (key != entry.m_key) entry.SetKey(key, row);
  bool showMinutes = (flags & kTimeMinutes) != 0;
  bool showSeconds = (flags & kTimeSeconds) != 0;
  // The fraction has no flag of its own; it goes along with minutes or seconds.
  bool showFraction = (flags & (kTimeMinutes | kTimeSeconds)) != 0;
  if (decimals == 0 && fraction > 0) {
    // Without decimals the fraction rounds to the nearest second; the largest time shown stays
    // 99:59.
    showSeconds = true;
    showFraction = true;
    const bool roundUp = fraction >= 500 && !(minutes >= 99 && seconds >= 59);
    fraction = 0;
    // The carry can reach the minutes, which are then written even if their flag is not set. For
    // example, 1:59 with fraction 500 and no decimals becomes "02" and "00".
    if (roundUp && ++seconds >= 60) {
      ++minutes;
      seconds = 0;
      showMinutes = true;
    }
  }
  ParamText text;
  if (showMinutes) {
    text.Format(u"%0*u", 2, minutes);
    entry.SetParamText(u"mm", text);
  }
  if (showSeconds) {
    text.Format(u"%0*u", 2, seconds);
    entry.SetParamText(u"ss", text);
  }
  if (showFraction) {
    // The first `decimals` digits of the three, right-aligned in a field of that width.
    ParamText digits;
    // The zero padding keeps each digit in its decimal place: 45 thousandths must read "045"
    // before the leading digits are taken.
    digits.Format(u"%0*u", 3, fraction);
    TextEntryFormatDetail::FormatText format;
    // Builds the format for the next line, with decimals as the precision: 2 gives "%*.2ls", which
    // turns "045" into "04". Further digits are cut, not rounded. With 0 decimals the result is an
    // empty text, so "ms" is still set but shows nothing.
    format.Format(u"%ls%uls", u"%*.", static_cast<unsigned>(decimals));
    text.Format(format.c_str(), static_cast<int>(decimals), digits.c_str());
    entry.SetParamText(u"ms", text);
  }
  if ((flags & kTimeSign) != 0) entry.SetParamText(u"sign", negative ? u"-" : u"+");
}

// The split works on the absolute value, so the sign is taken from the original argument. For
// example, -75.25 with two decimals gives "01", "15", "25" and "-".
void TextEntry::SetTimeSeconds(TextEntry& entry, float seconds, KIV::uint8 decimals, const char* keyName,
                               KIV::uint16 row) {
  KIV::uint32 minutes = 0;
  KIV::uint32 wholeSeconds = 0;
  KIV::uint32 thousandths = 0;
  SplitSecondsToMinSecMs(seconds, &minutes, &wholeSeconds, &thousandths);
  SetTime(entry, minutes, wholeSeconds, thousandths, decimals, seconds < 0.0f,
          kTimeMinutes | kTimeSeconds | kTimeSign, keyName, row);
}

// The numbers are written without leading zeros, unlike those of SetTime: 5 minutes read "5".
void TextEntry::SetDaysHoursMinutes(TextEntry& entry, KIV::uint32 days, KIV::uint32 hours, KIV::uint32 minutes,
                                    const char* keyName, KIV::uint16 row) {
  const CObjectId key(keyName);
  if (key != entry.m_key) entry.SetKey(key, row);
  entry.SetParamUInt(u"dd", days);
  entry.SetParamUInt(u"hh", hours);
  entry.SetParamUInt(u"mm", minutes);
}

void TextEntry::SetOrdinal(const char* keyName, KIV::uint16 row, const char16_t* numberParamName,
                           const char16_t* suffixParamName, KIV::uint32 number, TextEntry& entry) {
  entry.SetKey(CObjectId(keyName), row);
  KIV::uint32 suffixRow = number % 10;
  const KIV::uint32 lastTwo = number % 100;
  // Numbers ending in 11 to 13 take the general row 0 despite their last digit: 21 uses row 1, but
  // 11 and 112 use row 0, as does 4.
  if ((lastTwo >= 11 && lastTwo <= 13) || suffixRow < 1 || suffixRow > 3) suffixRow = 0;
  TextsManager* manager = GetTextsManager();
  // The suffix is looked up now and handed over as text, not as a reference to the dictionary.
  const char16_t* suffix = manager != nullptr ? manager->GetString("NUMBER_SUFFIX", suffixRow) : UndefinedText;
  entry.SetParamUInt(numberParamName, number);
  entry.SetParamText(suffixParamName, suffix);
}

// The dictionary name of the control takes precedence, and the entry then refers to it by key.
// Only if the control has no name, or the list is null or lacks its text, does the keyboard name
// from the table become the entry's own text; an unlisted key reads "[?]".
void TextEntry::SetButtonName(TextEntry& entry, CZL_ZTextDictionaryList* list, KIV::uint32 virtualKey,
                              KIV::uint32 control) {
  const KIV::SInputData* input = KIV::FindInputData(static_cast<int>(control), 0);
  if (input != nullptr && input->m_szName != nullptr) {
    char keyName[512];
    std::snprintf(keyName, sizeof keyName, "BUTTON_NAME_%s", input->m_szName);
    const CObjectId key(keyName);
    if (list != nullptr && list->HasString(key, 0)) {
      entry.SetKey(key, 0);
      return;
    }
  }
  const char16_t* name = TextEntryFormatDetail::KeyboardKeyName(virtualKey);
  if (name == nullptr) name = u"[?]";
  if (entry.m_text != nullptr && entry.m_text->Equals(name)) return;
  entry.StoreText(name);
}

}  // namespace TextLib

void SplitSecondsToMinSecMs(float seconds, KIV::uint32* minutes, KIV::uint32* wholeSeconds,
                            KIV::uint32* thousandths) {
  float v = seconds < 0.0f ? -seconds : seconds;
  // Comparisons with a NaN are false, so the negated test catches it where v < 0.0f would not.
  if (!(v >= 0.0f)) v = 0.0f;  // not a number
  // The limit must come before the conversion to an integer, which is undefined for values out of
  // range.
  if (v > 6000.0f) v = 6000.0f;
  // Adding half a thousandth before the split lets the rounding carry into seconds and minutes:
  // 59.9996 becomes 60.0001 and gives 1 minute, 0 seconds and 0 thousandths, not 59 seconds and
  // 1000.
  v = static_cast<float>(v + 0.0005);
  const KIV::uint32 whole = static_cast<KIV::uint32>(v);
  KIV::uint32 m = whole / 60;
  KIV::uint32 s = whole % 60;
  KIV::uint32 t = static_cast<KIV::uint32>((v - static_cast<float>(whole)) * 1000.0f);
  if (m > 99) {
    m = 99;
    s = 59;
    t = 999;
  }
  if (minutes != nullptr) *minutes = m;
  if (wholeSeconds != nullptr) *wholeSeconds = s;
  if (thousandths != nullptr) *thousandths = t;
}

// Negative times and NaN fail both comparisons and count as 0; times from 2^32 seconds upwards are
// held at the largest 32-bit value, since converting them would be undefined. Left-over seconds
// are dropped: 93784 gives 1 day, 2 hours and 3 minutes. A null output pointer is skipped.
void SplitSecondsToDaysHoursMinutes(float seconds, KIV::uint32* days, KIV::uint32* hours, KIV::uint32* minutes) {
  KIV::uint32 s = 0;
  if (seconds >= 4294967296.0f) {
    s = UINT_MAX;
  } else if (seconds > 0.0f) {
    s = static_cast<KIV::uint32>(seconds);
  }
  if (minutes != nullptr) *minutes = (s / 60) % 60;
  if (hours != nullptr) *hours = (s / 3600) % 24;
  if (days != nullptr) *days = s / 86400;
}
