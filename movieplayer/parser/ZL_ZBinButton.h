#pragma once
// CZL_ZBinButton: the reader of DefineButton, DefineButton2 and DefineButtonSound. Records, action
// lists and conditional actions go to a new button character in file order; a body too short for a
// field ends the definition there, with an error, keeping what was read.
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZButton;

class CZL_ZBinButton : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

 private:
  // The records up to their zero byte; false when the body ends first.
  bool ReadRecords(Kzf::Reader& r, CZL_ZButton* button, bool withColor);
  void ReadButton(const Kzf::TagView& tag);
  void ReadButton2(const Kzf::TagView& tag);
  void ReadSound(const Kzf::TagView& tag);
};
