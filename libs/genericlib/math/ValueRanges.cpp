/*
 * Tests a value against each range in turn, stopping at the first match.
 */
#include "genericlib/math/ValueRanges.h"

bool IsValueInRanges(const KIV::CGrowableArray<ValueRange>& ranges, float x) {
  const double v = x;
  for (const ValueRange& range : ranges) {
    const double upper = range.Upper;
    const double lower = range.Lower;
    if (upper > lower) {
      if (lower <= v && v <= upper) return true;
    } else if (range.Wrap) {
      // Upper 100 and Lower 900 hold 50 and 950, not 500.
      if (v <= upper || v >= lower) return true;
    }
  }
  return false;
}
