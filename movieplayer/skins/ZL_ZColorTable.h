#pragma once
// CZL_ZColorTable: the movie player's named colours, filled once from "Data\ColorsDictionary.xml".
// Texts, HUD and menu code look colours up by name; skins write the "SKIN" entry when they apply a
// colour by name. A colour is 32 bits holding the bytes r, g, b, a from the lowest address up.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZColorTable {
 public:
  static constexpr const char* kFileName = "Data\\ColorsDictionary.xml";
  // Colours one load adds at most.
  static constexpr int kMaxColorsPerLoad = 128;

  // The colour of bytes r, g, b, a.
  static KIV::uint32 MakeColor(KIV::uint8 r, KIV::uint8 g, KIV::uint8 b, KIV::uint8 a) {
    return static_cast<KIV::uint32>(r) | (static_cast<KIV::uint32>(g) << 8) | (static_cast<KIV::uint32>(b) << 16) |
           (static_cast<KIV::uint32>(a) << 24);
  }

  // Reads the colour file: each child element of the root is one colour ("Name" with "Template" or
  // "r", "g", "b", "a"). The first definition of a name wins. False when the file cannot be read
  // (the table keeps what it had).
  bool Load(const char* fileName);
  bool Find(const KIV::CObjectId& id, KIV::uint32* out) const;
  // Replaces the colour of id or inserts it in order.
  void Set(const KIV::CObjectId& id, KIV::uint32 colour);
  // Set(target, colour of source) when the source is known.
  void CopyColor(const KIV::CObjectId& target, const KIV::CObjectId& source);
  int Count() const { return m_entries.Count(); }
  void Clear() { m_entries.Free(); }

 private:
  struct Entry {
    KIV::CObjectId id;
    KIV::uint32 colour;
  };
  // The index of the first entry not below id.
  int LowerBound(const KIV::CObjectId& id) const;

  KIV::CGrowableArray<Entry> m_entries;
};
