#pragma once
// Small helpers shared by the screens and their neighbours: searches over small sorted tables, id
// arrays, class identifiers by fixed name and a few text helpers.
//
// Identifiers are ordered as unsigned 64-bit numbers (high word first, CObjectIdLess); names as
// their bytes. A missing entry gives what each row says: the end (the count), null, or false.
#include <string>
#include <utility>

#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/ObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"

class ParticipantId;
namespace TextLib {
class TextEntry;
}

namespace Screens {

// The pointer whose value is larger; the second on a tie.
inline const float* MaxOfFloats(const float* a, const float* b) { return *a > *b ? a : b; }

// The first index whose identifier is not below id (count when every one is).
int LowerBoundByObjectId8(const CObjectId* ids, int count, const CObjectId& id);

// Names of 16 and of 64 characters, kept sorted by their bytes.
using Name16 = KIV::TString<char, KIV::FixedArray<char, 16>>;
using Name64 = KIV::TString<char, KIV::FixedArray<char, 64>>;
// The index of the name in a sorted array; count when absent.
int FindSortedName64(const Name64* names, int count, const char* name);

// A named value of a parameter list.
struct NamedParameter {
  Name16 name;
  KIV::GVariant value;
};
// The first entry whose name is not below name (count when every one is).
int LowerBoundName16(const NamedParameter* entries, int count, const char* name);

// Named values kept in name order.
class NamedParameterMap {
 public:
  // The value of the name, a new empty one inserted in its place when absent; null only when
  // memory ran out.
  KIV::GVariant* At(const char* name);
  const KIV::GVariant* Find(const char* name) const;
  int Count() const { return m_Entries.Count(); }
  const NamedParameter& GetAt(int index) const { return m_Entries[index]; }

 private:
  KIV::CGrowableArray<NamedParameter> m_Entries;
};

// The last entry (searched from the end) whose leading identifier m_Id equals id; null when none.
template <class Entry>
Entry* FindEntryById(Entry* entries, int count, const CObjectId& id) {
  for (int i = count - 1; i >= 0; --i) {
    if (entries[i].m_Id == id) return &entries[i];
  }
  return nullptr;
}

// The index of the identifier in an unsorted array; the count when absent.
int IndexOfObjectId(const KIV::CGrowableArray<CObjectId>& ids, const CObjectId& id);
bool ContainsParticipantId(const KIV::CGrowableArray<ParticipantId>& ids, const ParticipantId& id);

// Inserts into a sorted array unless the value is there: its position, and whether it went in (a
// refused insert gives the position of the one present).
std::pair<int, bool> InsertSortedId(KIV::CGrowableArray<CObjectId>& ids, const CObjectId& id);
std::pair<int, bool> InsertSortedInt(KIV::CGrowableArray<KIV::int32>& values, KIV::int32 value);

// An identifier with what it stands for, in sorted tables.
struct IdPointer {
  CObjectId m_Id;
  void* m_pPointer = nullptr;
};
// The pointer kept under the identifier in a sorted table; null when absent.
void* FindPointerById(const IdPointer* entries, int count, const CObjectId& id);

// One float setter on every object of a pointer array (null entries are passed over).
template <class T>
void ForEachSetFloat(T* const* objects, int count, void (T::*setter)(float), float value) {
  for (int i = 0; i < count; ++i) {
    if (objects[i] != nullptr) (objects[i]->*setter)(value);
  }
}
// The float the pointer at index points to; 0 outside the array or for a null pointer.
float FloatArrayValueAt(const float* const* values, int count, int index);

// ---- class identifiers by fixed name, each computed once
const CObjectId& GetWidgetParameterBehaviourId();  // "WidgetParameterBehaviour"
const CObjectId& GetStillCameraId();               // "StillCamera"
const CObjectId& GetAnalogicInputItemId();         // "AnalogicInputItem"
const CObjectId& GetVehicleElementId();            // "VehicleElement"
const CObjectId& GetPlaylistSetId();               // "PlaylistSet"

// ---- small text helpers
// Removes leading and trailing tabs, line feeds and spaces in place.
void TrimWideWhitespace(KIV::TString<char16_t>& text);
// The value of the last "AlphaRef" or "ColorRef" of a "key=value|key=value" text; empty when neither.
KIV::TString<char> ParseMaterialRefText(const char* text);

// The text as the game shows it, in UTF-8 (its own text, else its key's row in the game's texts,
// with its parameters put in); empty when neither gives one. For the pages' log lines.
std::string ShownTextUtf8(const TextLib::TextEntry& entry);

}  // namespace Screens
