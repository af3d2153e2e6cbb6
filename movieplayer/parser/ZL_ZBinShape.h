#pragma once
// The reader of the four DefineShape tags: a shape character with its bounds, styles and records.
// A body cut short keeps the records that are whole.
#include "movieplayer/parser/ZL_ZBinParser.h"

struct FillStyle;
struct LineStyle;
class CZL_ZShape;

class CZL_ZBinShape : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

 private:
  bool ReadFillStyle(Kzf::Reader& r, FillStyle* out);
  // A line style of 6 bytes, or of 26 in DefineShape4's style table.
  static bool ReadLineStyle(Kzf::Reader& r, bool wide, LineStyle* out);
  void ReadRecords(Kzf::Reader& r, CZL_ZShape* shape, KIV::uint16 count);
};
