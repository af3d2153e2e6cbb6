// The texture writer and the movie-texture release, run at the synchronisation point of an engine
// whose draws the headless render device records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelibs/textures/FMVResourceHelper.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/textures/TextureWriter.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Draw = KIV::CRenderDevice::DrawCall;

// Runs texture writes and movie-texture work against a render device that records its draws.
// Requests do not draw at once: they leave a command with the engine's thread manager, SyncPoint
// executes it, and the tests then read the log through Calls. Syncs tells how many commands are
// still queued. The device is shared, so set-up clears its log, and the ready status is restored
// at both ends. The writer tests add a small font and a helper that makes writers, while the movie
// tests use the bare fixture.
class RenderSyncTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_device = KIV::CRenderDevice::GetDefault();
    m_device->SetCooperativeStatus(0);
    m_device->ClearDrawLog();
    m_destination = m_device->CreateTexture(0x8E6B3A0Fu, "Destination", 128, 32, 1, 0, 0);
  }
  void TearDown() override {
    KIV::SafeRelease(m_destination);
    // A test that fails while the device counts as lost must not leave it lost for the next one.
    m_device->SetCooperativeStatus(0);
    xmltest::XmlFolderTest::TearDown();
  }
  // The result holds copies in log order, so it stays usable after the log is cleared.
  std::vector<Draw> Calls(const char* call) const {
    std::vector<Draw> found;
    for (const Draw& draw : m_device->GetDrawLog()) {
      if (draw.call == call) found.push_back(draw);
    }
    return found;
  }
  void SyncPoint() { m_engine.GetThreadManager()->RunSyncPoint(); }
  // Tests compare this with a value taken earlier rather than with 0, so commands already queued
  // in the engine do not disturb them.
  int Syncs() { return m_engine.GetThreadManager()->GetSyncCount(); }

  KIV::CEngine m_engine;
  KIV::CRenderDevice* m_device = nullptr;
  KIV::ITexture* m_destination = nullptr;
};

// A font of 32-pixel glyphs 'A' and 'B' (advance 32) on a 256 x 64 page; the pair (B, A) kerns by -4.
class TextureWriterTest : public RenderSyncTest {
 protected:
  void SetUp() override {
    RenderSyncTest::SetUp();
    KIV::DdsInfo info;
    info.width = 256;
    info.height = 64;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    // The .fnt file names its page Writer_0.png, while the file on disk is the .dds of the same
    // base name.
    Write("Writer_0.dds", std::string(bytes.begin(), bytes.end()));
    // The ids are character codes: 65 is A at x 0, 66 is B at x 32, so B covers u from 32/256 to
    // 64/256. The kerning is stored for B followed by A, the order in which mirrored "AB" is
    // drawn.
    Write("Writer.fnt",
          "<font><pages><page file=\"Writer_0.png\"/></pages><chars>"
          "<char id=\"65\" x=\"0\" y=\"0\" width=\"32\" height=\"32\" xoffset=\"0\" yoffset=\"0\" xadvance=\"32\" page=\"0\"/>"
          "<char id=\"66\" x=\"32\" y=\"0\" width=\"32\" height=\"32\" xoffset=\"0\" yoffset=\"0\" xadvance=\"32\" page=\"0\"/>"
          "</chars><kernings><kerning first=\"66\" second=\"65\" amount=\"-4\"/></kernings></font>");
    m_font = KIV::NewObject<CGfxFont>(nullptr, "", "Writer");
    ASSERT_NE(m_font->FindGlyph('A'), nullptr);
  }
  void TearDown() override {
    KIV::SafeRelease(m_font);
    RenderSyncTest::TearDown();
  }
  // A writer with the font and the format; the caller deletes it.
  TextureWriter* MakeWriter(const char* alignment, float startX, float dimension, bool mirror = false) {
    // The start point is a fraction of the target, with the vertical one fixed at the middle.
    // std::to_string writes six decimals, enough for the values used here. Each call overwrites
    // the file, which the writer reads straight away.
    Write("Format.xml", std::string("<TextFormat m_bMirrorHorizontally=\"") + (mirror ? "true" : "false") +
                            "\" m_fFontDimension=\"" + std::to_string(dimension) + "\" m_oStartPoint_horiz=\"" +
                            std::to_string(startX) + "\" m_oStartPoint_vert=\"0.5\" m_iTextAlignment=\"" + alignment + "\"/>");
    auto* writer = new TextureWriter(&m_engine);
    writer->SetFont(m_font);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(writer->LoadConfig("Format.xml"));
    return writer;
  }
  // The glyph quads drawn, as target x ranges.
  std::vector<std::pair<float, float>> GlyphSpans() const {
    std::vector<std::pair<float, float>> spans;
    for (const Draw& draw : Calls("DrawIndexedPrimitiveUP")) {
      // Skips indexed draws that do not use the font's page.
      if (draw.texture != m_font->GetPage(0)) continue;
      // Vertex x runs from -1 to 1 across the target, so (x + 1) / 2 makes it a fraction of the
      // width: -1 gives 0, 0 gives 0.5, 1 gives 1. Vertices 0 and 1 are the left and right ends.
      spans.emplace_back((draw.vertices[0].x + 1) / 2, (draw.vertices[1].x + 1) / 2);
    }
    return spans;
  }

  CGfxFont* m_font = nullptr;
};

TEST_F(TextureWriterTest, ConfigFileSetsTheFormat) {
  TextureWriter* writer = MakeWriter("eRIGHT", 0.9f, 0.75f, true);
  EXPECT_EQ(writer->GetAlignment(), TextFormat::eRIGHT);
  EXPECT_FLOAT_EQ(writer->GetStartX(), 0.9f);
  EXPECT_FLOAT_EQ(writer->GetStartY(), 0.5f);
  EXPECT_FLOAT_EQ(writer->GetFontDimension(), 0.75f);
  EXPECT_TRUE(writer->IsMirroredHorizontally());
  EXPECT_FALSE(writer->IsMirroredVertically());
  // A load that fails returns false and leaves the earlier format in place, as the alignment
  // shows.
  EXPECT_FALSE(writer->LoadConfig("Missing.xml"));
  EXPECT_EQ(writer->GetAlignment(), TextFormat::eRIGHT);
  delete writer;
}

TEST_F(TextureWriterTest, WideTextShrinksInHundredthsUntilItFits) {
  TextureWriter* writer = MakeWriter("eLEFT", 0.0f, 1.0f);
  // Five glyphs of 32 pixels on a 128-pixel target: 160 / 128 at dimension 1, so 0.8 is the first fit.
  writer->QueueWrite(nullptr, m_destination, u"AAAAA", nullptr);
  SyncPoint();
  // At 0.81 the text would still be 129.6 pixels wide; at 0.80 it is exactly 128. The tolerance
  // absorbs the rounding of repeated small steps.
  EXPECT_NEAR(writer->GetLastDimension(), 0.8f, 1e-4f);
  const auto spans = GlyphSpans();
  ASSERT_EQ(spans.size(), 5u);
  // The last glyph ends at the right edge of the target, so the fit leaves no gap.
  EXPECT_NEAR(spans.back().second, 1.0f, 1e-3f);
  delete writer;
}

TEST_F(TextureWriterTest, RightAlignedTextEndsAtTheStartPoint) {
  TextureWriter* writer = MakeWriter("eRIGHT", 0.9f, 1.0f);
  writer->QueueWrite(nullptr, m_destination, u"AA", nullptr);
  SyncPoint();
  auto spans = GlyphSpans();
  ASSERT_EQ(spans.size(), 2u);
  // Two glyphs take 64 of 128 pixels, half the width, so the text runs from 0.4 to 0.9.
  EXPECT_NEAR(spans[1].second, 0.9f, 1e-5f);
  EXPECT_NEAR(spans[0].first, 0.9f - 64.0f / 128.0f, 1e-5f);
  delete writer;

  // Without this the spans of the right-aligned text would be counted again.
  m_device->ClearDrawLog();
  writer = MakeWriter("eCENTER", 0.5f, 1.0f);
  writer->QueueWrite(nullptr, m_destination, u"AA", nullptr);
  SyncPoint();
  spans = GlyphSpans();
  ASSERT_EQ(spans.size(), 2u);
  // Half the width centred on 0.5 runs from 0.25 to 0.75.
  EXPECT_NEAR(spans[0].first, 0.25f, 1e-5f);
  EXPECT_NEAR(spans[1].second, 0.75f, 1e-5f);
  delete writer;
}

TEST_F(TextureWriterTest, MirroredTextDrawsBackwardsWithThePairsKerning) {
  TextureWriter* writer = MakeWriter("eLEFT", 0.0f, 1.0f, true);
  writer->QueueWrite(nullptr, m_destination, u"AB", nullptr);
  SyncPoint();
  std::vector<Draw> glyphs;
  for (const Draw& draw : Calls("DrawIndexedPrimitiveUP")) {
    if (draw.texture == m_font->GetPage(0)) glyphs.push_back(draw);
  }
  ASSERT_EQ(glyphs.size(), 2u);
  // B first, its u running right to left.
  EXPECT_FLOAT_EQ(glyphs[0].vertices[0].s, 64.0f / 256.0f);
  EXPECT_FLOAT_EQ(glyphs[0].vertices[1].s, 32.0f / 256.0f);
  // A is flipped as well: it starts at its right edge, 32/256, instead of at 0.
  EXPECT_FLOAT_EQ(glyphs[1].vertices[0].s, 32.0f / 256.0f);
  // A starts after B's advance and the (B, A) kerning.
  const float aStart = (glyphs[1].vertices[0].x + 1) / 2;
  const float bStart = (glyphs[0].vertices[0].x + 1) / 2;
  // The distance is B's advance of 32 pixels less the kerning of 4. Looking the pair up in reading
  // order, as (A, B), would find no kerning and give 32.
  EXPECT_NEAR(aStart - bStart, 28.0f / 128.0f, 1e-5f);
  delete writer;
}

TEST_F(TextureWriterTest, WriteClearsATargetAndConvertsItIntoTheDestination) {
  TextureWriter* writer = MakeWriter("eCENTER", 0.5f, 1.0f);
  const KIV::uint8 orange[4] = {255, 128, 0, 255};
  writer->SetColour(orange);
  // An empty text is still a request: the target is cleared and converted, which leaves the
  // destination without any text.
  writer->QueueWrite(nullptr, m_destination, u"", nullptr);
  EXPECT_TRUE(writer->IsPending());
  SyncPoint();
  EXPECT_FALSE(writer->IsPending());
  const auto clears = Calls("Clear");
  ASSERT_EQ(clears.size(), 1u);
  // The text is drawn into the writer's own target and converted from there, so the destination
  // need not be a render target; this one was made without that usage.
  EXPECT_EQ(clears[0].targetName, "TextureWriter");
  EXPECT_TRUE(GlyphSpans().empty());  // an empty text draws nothing
  const auto converts = Calls("ConvertTexture");
  ASSERT_EQ(converts.size(), 1u);
  EXPECT_EQ(converts[0].textureName, "TextureWriter");
  EXPECT_EQ(converts[0].target, m_destination);
  const auto log = m_device->GetDrawLog();
  // The first and last entries of the log are the scene's begin and end, so no recorded draw falls
  // outside it.
  EXPECT_EQ(log.front().call, "BeginScene");
  EXPECT_EQ(log.front().label, "Target Rendering");
  EXPECT_EQ(log.back().call, "EndScene");
  delete writer;
}

TEST_F(TextureWriterTest, LostDeviceDefersTheWrite) {
  TextureWriter* writer = MakeWriter("eLEFT", 0.0f, 1.0f);
  const int before = Syncs();
  writer->QueueWrite(nullptr, m_destination, u"A", nullptr);
  // A negative status makes the device count as lost.
  m_device->SetCooperativeStatus(-1);
  SyncPoint();
  EXPECT_TRUE(Calls("BeginScene").empty());
  // The command stays queued and keeps its request, so nothing has to be asked for again.
  EXPECT_TRUE(writer->IsPending());
  EXPECT_EQ(Syncs(), before + 1);
  m_device->SetCooperativeStatus(0);
  SyncPoint();
  // The same request is carried out once the device is ready, and its command then leaves the
  // queue.
  EXPECT_EQ(GlyphSpans().size(), 1u);
  EXPECT_EQ(Syncs(), before);
  delete writer;
}

TEST_F(TextureWriterTest, OneCommandPerWriterRemovedWithIt) {
  TextureWriter* writer = MakeWriter("eLEFT", 0.0f, 1.0f);
  const int before = Syncs();
  writer->QueueWrite(nullptr, m_destination, u"A", nullptr);
  TextureWriter::SynchCmdTexture* command = writer->GetPendingCommand();
  writer->QueueWrite(nullptr, m_destination, u"AB", nullptr);
  // A second request before the sync point reuses the waiting command, so the queue grows by one
  // and not by two.
  EXPECT_EQ(writer->GetPendingCommand(), command);
  EXPECT_EQ(Syncs(), before + 1);
  // The queued command refers to its writer, so deleting the writer has to withdraw it; otherwise
  // the next sync point would reach into freed memory.
  delete writer;
  EXPECT_EQ(Syncs(), before);
  SyncPoint();  // nothing left that points at the writer
  EXPECT_TRUE(Calls("BeginScene").empty());
}

TEST_F(TextureWriterTest, RequestsNeedADestinationAndAFont) {
  auto* writer = new TextureWriter(&m_engine);
  const int before = Syncs();
  writer->QueueWrite(nullptr, m_destination, u"A", nullptr);  // no font
  writer->SetFont(m_font);
  writer->QueueWrite(nullptr, nullptr, u"A", nullptr);  // no destination
  EXPECT_FALSE(writer->IsPending());
  EXPECT_EQ(Syncs(), before);
  // A direct write without an accepted request reports failure.
  EXPECT_FALSE(writer->Write());
  delete writer;
}

TEST(TextureWriterColourTest, SixHexDigitsOrWhite) {
  struct Case {
    const char* text;
    KIV::uint8 rgba[4];
  };
  // The digits are pairs for red, green and blue: FF8000 gives 255, 128, 0. Alpha is 255 in each
  // case, and small letters are accepted. A wrong digit or a wrong length turns the whole colour
  // white, with no partial result.
  const Case cases[] = {
      {"FF8000", {255, 128, 0, 255}}, {"00ff7f", {0, 255, 127, 255}}, {"GG0000", {255, 255, 255, 255}},
      {"FF80", {255, 255, 255, 255}}, {"", {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    // The starting values match no expected channel, so a channel left unwritten would fail.
    KIV::uint8 out[4] = {1, 2, 3, 4};
    TextureWriter::ParseColour(c.text, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.rgba[i]) << c.text << " channel " << i;
  }
}

// A movie player that only counts how often it is closed. A count instead of a flag also reveals a
// second Close. The integer belongs to the test and has to outlive the player.
class Player : public CFMVResourceHelper::IPlayer {
 public:
  explicit Player(int* closed) : m_closed(closed) {}
  void Close() override { ++*m_closed; }

 private:
  int* m_closed;
};

using FMVResourceHelperTest = RenderSyncTest;

TEST_F(FMVResourceHelperTest, PlayerWithoutTextureClosesWithoutDrawing) {
  int closed = 0;
  const int before = Syncs();
  // The texture is null, yet a command is queued: the player still has to be closed, and that
  // waits for the sync point.
  CFMVResourceHelper::QueueTextureSync(&m_engine, KIV::NewObject<Player>(&closed), nullptr, 0);
  EXPECT_EQ(Syncs(), before + 1);
  SyncPoint();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(m_device->GetDrawLog().empty());
  EXPECT_EQ(Syncs(), before);
}

TEST_F(FMVResourceHelperTest, TextureIsClearedToTheColour) {
  const int refs = m_destination->GetRefCount();
  const int before = Syncs();
  CFMVResourceHelper::QueueTextureClear(&m_engine, m_destination, 0xFF102030u);
  // The waiting command holds its own reference, so the texture stays alive until the sync point
  // even if its owner lets go of it.
  EXPECT_EQ(m_destination->GetRefCount(), refs + 1);
  SyncPoint();
  const auto clears = Calls("Clear");
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].target, m_destination);
  EXPECT_EQ(clears[0].colour, 0xFF102030u);
  ASSERT_EQ(Calls("Resolve").size(), 1u);
  EXPECT_EQ(Calls("Resolve")[0].flags, 31u);
  EXPECT_EQ(m_device->GetRenderTarget(0), nullptr);  // the saved targets are back
  // The command gives its reference back once it has run.
  EXPECT_EQ(m_destination->GetRefCount(), refs);
  EXPECT_EQ(Syncs(), before);
}

TEST_F(FMVResourceHelperTest, NothingToDoQueuesNothing) {
  const int before = Syncs();
  // With neither player nor texture there is nothing to release, and the next call has no engine
  // to queue on. Both must return without leaving a command.
  CFMVResourceHelper::QueueTextureSync(&m_engine, nullptr, nullptr, 0);
  CFMVResourceHelper::QueueTextureClear(nullptr, m_destination, 0);
  EXPECT_EQ(Syncs(), before);
}

}  // namespace
