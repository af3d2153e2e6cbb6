#pragma once
// The reader of DefineText, DefineText2 (static texts) and DefineEditText (edit texts). Texts name
// their fonts and the keys of their movie's dictionary texts; a body cut short keeps the text records
// that are whole.
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZText;

class CZL_ZBinText : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

  // The fewest bytes a text record takes: flags, glyph count and an empty counted string.
  static constexpr std::size_t kMinRecordSize = 5;

 private:
  void ReadText(const Kzf::TagView& tag);
  void ReadEditText(const Kzf::TagView& tag);
  bool ReadRecord(Kzf::Reader& r, CZL_ZText* text, KIV::uint32 index);
};
