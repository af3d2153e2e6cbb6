// The colour table read from its file, and the skins that recolour by name.
#include <gtest/gtest.h>

#include <string>

#include "movieplayer/skins/ISkinManager.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "ui/render/Renderer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

class ColorTableTest : public xmltest::XmlFolderTest {
 protected:
  bool Load(const std::string& entries) {
    // The image must land where kFileName is looked up, or the Load below finds nothing. A false
    // result can therefore mean a failed set-up as well as a failed load.
    if (!MakeImage("Data/ColorsDictionary.xml", "<Colors>" + entries + "</Colors>")) return false;
    return m_table.Load(CZL_ZColorTable::kFileName);
  }
  static std::string Rgba(const std::string& name, int r, int g, int b, int a) {
    // Channels are written as plain decimals without a range check, so a test can pass values
    // above 255.
    return "<Color Name=\"" + name + "\" r=\"" + std::to_string(r) + "\" g=\"" + std::to_string(g) + "\" b=\"" +
           std::to_string(b) + "\" a=\"" + std::to_string(a) + "\"/>";
  }
  KIV::uint32 Get(const char* name) const {
    // The marker shows when Find wrote nothing: an unknown name fails the expectation here and
    // usually the caller's comparison as well.
    KIV::uint32 c = 0xDEADBEEF;
    EXPECT_TRUE(m_table.Find(KIV::CObjectId(name), &c)) << name;
    return c;
  }
  CZL_ZColorTable m_table;
};

TEST_F(ColorTableTest, EntriesAreReadByNameTemplateOrChannels) {
  ASSERT_TRUE(Load(Rgba("Red", 255, 0, 0, 255) + "<!-- a comment -->" + Rgba("Red", 1, 2, 3, 4) +
                   "<Color Name=\"Alert\" Template=\"Red\" r=\"9\" g=\"9\" b=\"9\" a=\"9\"/>" +
                   "<Color Name=\"Ghost\" Template=\"Nobody\"/>" + Rgba("Wrap", 257, 0, 0, 511)));
  // Five Color elements and a comment give four entries: the comment is passed over and the second
  // "Red" is not added.
  EXPECT_EQ(m_table.Count(), 4);
  EXPECT_EQ(Get("Red"), CZL_ZColorTable::MakeColor(255, 0, 0, 255));  // the first of a name wins
  EXPECT_EQ(Get("Alert"), Get("Red"));                                 // the template wins over r, g, b, a
  EXPECT_EQ(Get("Ghost"), 0u);                                         // an unknown template: transparent black
  // 257 is 256 + 1 and keeps 1; 511 is 256 + 255 and keeps 255.
  EXPECT_EQ(Get("Wrap"), CZL_ZColorTable::MakeColor(1, 0, 0, 255));     // the low 8 bits
}

TEST_F(ColorTableTest, OneLoadAddsAtMost128Colours) {
  std::string entries;
  for (int i = 0; i < 200; ++i) entries += Rgba("C" + std::to_string(i), i, 0, 0, 255);
  ASSERT_TRUE(Load(entries));
  // The entries are C0 to C199 in file order, so C127 is the 128th and last one taken and C128 the
  // first one dropped. Find accepts a null result pointer when just the presence of a name
  // matters.
  EXPECT_EQ(m_table.Count(), 128);
  EXPECT_TRUE(m_table.Find(KIV::CObjectId("C127"), nullptr));
  EXPECT_FALSE(m_table.Find(KIV::CObjectId("C128"), nullptr));
}

TEST_F(ColorTableTest, AMissingFileLeavesTheTableAsItWas) {
  // Set directly, without a file, so there is something a failing Load could have wiped out.
  m_table.Set(KIV::CObjectId("Kept"), 5);
  EXPECT_FALSE(m_table.Load("Data\\Missing.xml"));
  EXPECT_EQ(m_table.Count(), 1);
}

TEST_F(ColorTableTest, SkinsApplyNamedColoursOnlyWhenAllAreKnown) {
  m_table.Set(KIV::CObjectId("A"), 0x11);
  m_table.Set(KIV::CObjectId("B"), 0x22);
  RGBTechniqueSkinManager skin(&m_table, KIV::CObjectId("B"));
  const KIV::uint32 start[4] = {1, 2, 3, 4};
  skin.SetColors(start);
  const KIV::CObjectId withUnknown[4] = {KIV::CObjectId("A"), KIV::CObjectId("B"), KIV::CObjectId("X"),
                                         KIV::CObjectId("A")};
  // "X" is not in the table, so the whole call has no effect: colour 0 keeps its 1 although "A" is
  // known, and no "SKIN" entry appears in the table.
  skin.SetColorsByName(withUnknown);
  EXPECT_EQ(skin.GetColor(0), 1u);
  EXPECT_FALSE(m_table.Find(KIV::CObjectId("SKIN"), nullptr));
  const KIV::CObjectId known[4] = {KIV::CObjectId("B"), KIV::CObjectId("A"), KIV::CObjectId("A"), KIV::CObjectId("B")};
  // All four names resolve this time. Colour 1 becomes the value of "A", and the call also writes
  // an entry named "SKIN" to the shared table, here with 0x22, the value of "B".
  skin.SetColorsByName(known);
  EXPECT_EQ(skin.GetColor(1), 0x11u);
  EXPECT_EQ(Get("SKIN"), 0x22u);
  // A single name replaces the "SKIN" entry made by the call before, from 0x22 to 0x11.
  skin.SetColorByName(KIV::CObjectId("A"));
  EXPECT_EQ(Get("SKIN"), 0x11u);
  // The name given to the constructor is used again, so the 0x11 of "A" gives way to 0x22 both in
  // the skin and in the table.
  skin.Reapply();  // its own name, "B"
  EXPECT_EQ(skin.GetColor(3), 0x22u);
  EXPECT_EQ(Get("SKIN"), 0x22u);
  RGBTechniqueSkinManager tableless(nullptr, KIV::CObjectId());
  // Without a table no name can be resolved; the call is harmless and the colour stays 0.
  tableless.SetColorByName(KIV::CObjectId("A"));
  EXPECT_EQ(tableless.GetColor(0), 0u);
}

TEST_F(ColorTableTest, GetColorsWritesThreeColoursAndLeavesTheRest) {
  RGBTechniqueSkinManager skin(nullptr, KIV::CObjectId());
  const KIV::uint32 colours[4] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
  skin.SetColors(colours);
  UI::ColorTransform record;
  record.kind = UI::ColorTransform::kPalette;
  // A value outside the colours, set beforehand, that GetColors must not touch.
  record.tint[0].Set(9, 9, 9, 9);
  skin.GetColors(&record);
  EXPECT_EQ(record.kind, UI::ColorTransform::kPalette);
  // The packed words are unpacked into the record's colours, and packing them again must give the
  // same words. Index 2 is the last colour copied.
  EXPECT_EQ(record.colors[0].ToPacked(), 0x01020304u);
  EXPECT_EQ(record.colors[2].ToPacked(), 0x090A0B0Cu);
  EXPECT_FLOAT_EQ(record.tint[0].x, 9.0f);
}

}  // namespace
