#pragma once
// The tag readers of bitmaps, sprites, control tags (exports and imports), fonts, and the three
// readers that claim nothing. Each checks every field against its body and ignores a tag that is
// too short for it.
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZBinBitmap : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;
};

class CZL_ZBinSprite : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;
};

// SetBackgroundColor (the display list's), FrameLabel (the parser's label handling), ExportAssets,
// ImportAssets and ImportAssets2.
class CZL_ZBinControl : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;

  // The name of the movie that an import names: the importing movie's directory ("Menu/" when its
  // drive begins with "DLC"), the URL's file name and ".kzf". False when it does not fit.
  static bool ImportedFileName(const char* importer, const char* url, char* out, int outSize);

 private:
  void ReadExports(const Kzf::TagView& tag);
  void ReadImports(const Kzf::TagView& tag);
};

// Fonts come from the program's font library: their tags are claimed and ignored.
class CZL_ZBinFont : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView& tag) override;
};

class CZL_ZBinGradient : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView&) override { return false; }
};

class CZL_ZBinMovie : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView&) override { return false; }
};

class CZL_ZBinShapeMorph : public CZL_ZBinBaseParserObj {
 public:
  using CZL_ZBinBaseParserObj::CZL_ZBinBaseParserObj;
  bool ParseTag(const Kzf::TagView&) override { return false; }
};
