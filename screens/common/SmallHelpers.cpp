/*
 * Small lookups over sorted arrays, plus text helpers for pages. The binary searches share one
 * half-open range scheme and rely on ascending order, which the insert functions and
 * NamedParameterMap::At keep by inserting at the position the search returns. Misses are reported
 * differently: an insertion point, the count, or null, depending on the function.
 */
#include "screens/common/SmallHelpers.h"

#include <cstring>

#include "gamelib/race/ParticipantId.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace Screens {

// Returns the first position whose 64-bit value is not less than the id's, or count when all are
// smaller. For values 10, 20, 30 and id 20 the range shrinks from 0..3 to 0..1 to 1..1, giving 1.
// The caller must still compare the entry to know whether it matches.
int LowerBoundByObjectId8(const CObjectId* ids, int count, const CObjectId& id) {
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (ids[middle].ToUInt64() < id.ToUInt64()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// A miss gives count, not an insertion point. The names must be in strcmp order and name must not
// be null.
int FindSortedName64(const Name64* names, int count, const char* name) {
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (std::strcmp(names[middle].c_str(), name) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < count && std::strcmp(names[low].c_str(), name) == 0 ? low : count;
}

int LowerBoundName16(const NamedParameter* entries, int count, const char* name) {
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (std::strcmp(entries[middle].name.c_str(), name) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Finds or creates the entry. A null name is treated as the empty name. A later insertion can
// shift the entries, so use the returned pointer before adding another name.
KIV::GVariant* NamedParameterMap::At(const char* name) {
  // Searching with the Name16 form compares names just as they are stored.
  const Name16 key(name != nullptr ? name : "");
  const int at = LowerBoundName16(m_Entries.Data(), m_Entries.Count(), key.c_str());
  if (at < m_Entries.Count() && m_Entries[at].name == key) return &m_Entries[at].value;
  NamedParameter entry;
  entry.name = key;
  if (!m_Entries.Insert(at, entry)) return nullptr;
  return &m_Entries[at].value;
}

// Unlike At, a missing name gives null and adds nothing.
const KIV::GVariant* NamedParameterMap::Find(const char* name) const {
  const Name16 key(name != nullptr ? name : "");
  const int at = LowerBoundName16(m_Entries.Data(), m_Entries.Count(), key.c_str());
  return at < m_Entries.Count() && m_Entries[at].name == key ? &m_Entries[at].value : nullptr;
}

// Needs no order, as it scans from the front and returns the first match. A miss gives the count,
// not -1.
int IndexOfObjectId(const KIV::CGrowableArray<CObjectId>& ids, const CObjectId& id) {
  for (int i = 0; i < ids.Count(); ++i) {
    if (ids[i] == id) return i;
  }
  return ids.Count();
}

bool ContainsParticipantId(const KIV::CGrowableArray<ParticipantId>& ids, const ParticipantId& id) {
  for (const ParticipantId& entry : ids) {
    if (entry == id) return true;
  }
  return false;
}

// The flag is false both for an id already present and for a failed insertion; in the first case
// the index is that of the existing entry.
std::pair<int, bool> InsertSortedId(KIV::CGrowableArray<CObjectId>& ids, const CObjectId& id) {
  const int at = LowerBoundByObjectId8(ids.Data(), ids.Count(), id);
  if (at < ids.Count() && ids[at] == id) return {at, false};
  return {at, ids.Insert(at, id)};
}

// With 2, 5, 9 held, adding 5 gives {1, false} and adding 6 gives {2, true}, leaving 2, 5, 6, 9.
std::pair<int, bool> InsertSortedInt(KIV::CGrowableArray<KIV::int32>& values, KIV::int32 value) {
  int low = 0;
  int high = values.Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (values[middle] < value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < values.Count() && values[low] == value) return {low, false};
  return {low, values.Insert(low, value)};
}

// Entries must ascend by the 64-bit value of their ids. Null can mean a missing id or an entry
// that stores a null pointer.
void* FindPointerById(const IdPointer* entries, int count, const CObjectId& id) {
  int low = 0;
  int high = count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (entries[middle].m_Id.ToUInt64() < id.ToUInt64()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < count && entries[low].m_Id == id ? entries[low].m_pPointer : nullptr;
}

// A 0 result does not tell a missing value from a stored zero.
float FloatArrayValueAt(const float* const* values, int count, int index) {
  if (values == nullptr || index < 0 || index >= count || values[index] == nullptr) return 0.0f;
  return *values[index];
}

// This getter and the four after it build their id on the first call and return the same object
// from then on, so the reference may be kept.
const CObjectId& GetWidgetParameterBehaviourId() {
  static const CObjectId id("WidgetParameterBehaviour");
  return id;
}
const CObjectId& GetStillCameraId() {
  static const CObjectId id("StillCamera");
  return id;
}
const CObjectId& GetAnalogicInputItemId() {
  static const CObjectId id("AnalogicInputItem");
  return id;
}
const CObjectId& GetVehicleElementId() {
  static const CObjectId id("VehicleElement");
  return id;
}
const CObjectId& GetPlaylistSetId() {
  static const CObjectId id("PlaylistSet");
  return id;
}

void TrimWideWhitespace(KIV::TString<char16_t>& text) {
  // Only tab, newline and space count as blank; a carriage return stops the trimming.
  auto blank = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u' '; };
  const char16_t* chars = text.c_str();
  int begin = 0;
  int end = text.Length();
  while (begin < end && blank(chars[begin])) ++begin;
  while (end > begin && blank(chars[end - 1])) --end;
  if (begin == 0 && end == text.Length()) return;
  // The characters are copied out first because chars points into the text that is about to be
  // assigned. For two spaces, "ab" and one space, begin is 2 and end is 4, so two characters
  // remain.
  const KIV::TString<char16_t> trimmed(chars + begin, end - begin);
  text = trimmed;
}

// Reads key=value pairs separated by '|' and returns the value of AlphaRef or ColorRef,
// case-sensitive. The scan runs to the end, so the last match wins: "ColorRef=a|AlphaRef=b" gives
// "b".
KIV::TString<char> ParseMaterialRefText(const char* text) {
  KIV::TString<char> found;
  if (text == nullptr) return found;
  const char* pair = text;
  while (*pair != '\0') {
    const char* end = std::strchr(pair, '|');
    const int length = end != nullptr ? static_cast<int>(end - pair) : static_cast<int>(std::strlen(pair));
    // The search is bounded by the pair's length, so a pair without '=' cannot borrow one from the
    // next pair.
    const char* equals = static_cast<const char*>(std::memchr(pair, '=', static_cast<size_t>(length)));
    if (equals != nullptr) {
      const int keyLength = static_cast<int>(equals - pair);
      if ((keyLength == 8 && std::strncmp(pair, "AlphaRef", 8) == 0) ||
          (keyLength == 8 && std::strncmp(pair, "ColorRef", 8) == 0)) {
        // For "ColorRef=red" the length is 12 and the key 8, leaving 3 characters. Any further '='
        // stays in the value.
        found = KIV::TString<char>(equals + 1, length - keyLength - 1);
      }
    }
    if (end == nullptr) break;
    pair = end + 1;
  }
  return found;
}

std::string ShownTextUtf8(const TextLib::TextEntry& entry) {
  const char16_t* text = nullptr;
  // A copy takes the parameters in, as the page's text does when it is drawn; the entry itself keeps
  // its pattern.
  TextLib::TextEntry built = entry;
  TextsManager* texts = TextLib::GetTextsManager();
  if (texts != nullptr) text = texts->GetBuiltText(&built);
  if (text != nullptr && *text != 0 && !TextLib::IsUndefinedText(text)) {
    return KIV::TStringW(text).ToUtf8().c_str();
  }
  // Without a usable built text, the entry's own text is tried, then the text stored under its key
  // and row. These are returned without building, and an undefined or empty one gives an empty
  // string.
  text = nullptr;
  if (entry.HasText()) {
    text = entry.GetOwnText()->c_str();
  } else if (texts != nullptr) {
    text = texts->GetStringById(entry.GetKey().m_low, entry.GetKey().m_high, entry.GetRow());
  }
  if (text == nullptr || TextLib::IsUndefinedText(text) || *text == 0) return std::string();
  return KIV::TStringW(text).ToUtf8().c_str();
}

}  // namespace Screens
