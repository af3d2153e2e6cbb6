// The sample overprint page list of the game folder, loaded and driven in the race world's order: one
// page manager per render section, three frames, and the quads of the page's bitmap, bar gauge, disc
// gauge and both texts in the draw list of the written slot where the page file puts them. Shutting
// the managers down gives back every sprite and font the pages took.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/VertexBuffer.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/textures/TextureManager.h"
#include "ui/widgets/Skin.h"

namespace {

constexpr const char* kPageLists = "Data\\Overprint3d\\Overprints.xml";

struct RecordedQuad {
  float x[4], y[4];  // corners top-left, bottom-left, top-right, bottom-right, through the command's matrix
  float u0, v0, u3, v3;
  KIV::uint32 argb;
  KIV::ITexture* texture;
};

float Half(const KIV::uint8* p) {
  KIV::uint16 h;
  std::memcpy(&h, p, 2);
  const int exponent = (h >> 10) & 0x1F;
  const float mantissa = static_cast<float>(h & 0x3FF);
  if (exponent == 0) return mantissa / 1024.0f / 16384.0f;
  return (1.0f + mantissa / 1024.0f) * static_cast<float>(1 << exponent) / 32768.0f;
}

std::vector<RecordedQuad> QuadsOf(const UI::Renderer& list) {
  std::vector<RecordedQuad> quads;
  static constexpr int kVertexOfCorner[4] = {0, 1, 2, 4};  // triangles (0, 1, 2) and (1, 3, 2)
  for (int c = 0; c < list.GetCommandCount(); ++c) {
    const UI::DrawCommand& command = list.GetCommand(c);
    if (command.vertexBuffer == nullptr) continue;
    const KIV::GMatrix& m = command.transform;
    for (KIV::uint32 v = 0; v + 6 <= command.vertexCount; v += 6) {
      const KIV::uint8* base = command.vertexBuffer->GetData() + (command.firstVertex + v) * UI::VertexManager::kVertexSize;
      RecordedQuad q;
      for (int k = 0; k < 4; ++k) {
        float p[3];
        std::memcpy(p, base + kVertexOfCorner[k] * UI::VertexManager::kVertexSize, sizeof p);
        q.x[k] = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
        q.y[k] = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
      }
      q.u0 = Half(base + 12);
      q.v0 = Half(base + 14);
      q.u3 = Half(base + 4 * UI::VertexManager::kVertexSize + 12);
      q.v3 = Half(base + 4 * UI::VertexManager::kVertexSize + 14);
      std::memcpy(&q.argb, base + 16, 4);
      q.texture = command.texture;
      quads.push_back(q);
    }
  }
  return quads;
}

}  // namespace

class OverprintPageTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fonts = UI::FontManager::GetInstance();
    fonts->Clear();
    fonts->SetEngineAndDefaultFont(&engine, "FlinxDefaultFont", false);
    resources = UI::Resources::GetInstance();
    resources->CreateTextureManager(&engine);
    dictionaries.LoadDictionaryList("Data\\DictionariesList.xml");
    savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&texts);
    // The world's three vertex managers, one buffer of 4096 vertices each.
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : vertexManagers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
  }
  void TearDown() override {
    if (resources != nullptr) {
      managers.clear();
      TextLib::SetTextsManager(savedTexts);
      dictionaries.UnloadAll();
      resources->DestroyTextureManager();
      fonts->Clear();
    }
    startuptest::GameImagesTest::TearDown();
  }

  // Race loading: the page lists read, each list loaded on the manager of its render section.
  int LoadPageLists(const char* file, KIV::CGrowableArray<CObjectId>& loaded) {
    UI::PageManger::PageListCollection collection;
    XmlMetadataReader reader;
    if (reader.ReadFile(file, &collection, UI::PageManger::PageListCollection::GetMetadata()) == nullptr) return -1;
    int lists = 0;
    for (const UI::PageManger::PageList& list : collection.Lists) {
      const char* section = list.RenderSection.IsEmpty() ? UI::PageManger::kDefaultRenderSection : list.RenderSection.c_str();
      std::unique_ptr<UI::PageManger>& manager = managers[KIV::Hash64(section)];
      if (!manager) {
        manager = std::make_unique<UI::PageManger>();
        if (!manager->Init(&engine, vertexManagers)) return -1;
        manager->GetRenderer()->SetProperty("KIV_Category", section);
      }
      manager->LoadPageList(list, loaded);
      ++lists;
    }
    return lists;
  }
  // One game frame of the page layer.
  void Frame() {
    UI::VertexManager& written = vertexManagers[UI::MT_Renderer::GetWriteIndex()];
    written.Lock();
    for (auto& [section, manager] : managers) manager->UpdateAndDraw(1.0f / 60.0f);
    written.Unlock();
  }

  KIV::CEngine engine;
  UI::FontManager* fonts = nullptr;
  UI::Resources* resources = nullptr;
  CZL_ZTextDictionaryList dictionaries;
  DefaultTextsManager texts{&dictionaries};
  TextsManager* savedTexts = nullptr;
  UI::VertexManager vertexManagers[3];
  std::map<KIV::uint64, std::unique_ptr<UI::PageManger>> managers;
};

TEST_F(OverprintPageTest, SamplePageDrawsItsWidgetsWhereItsFileSaysAndGivesEverythingBack) {
  if (IsSkipped() || HasFatalFailure()) return;
  KIV::CGrowableArray<CObjectId> loaded;
  ASSERT_EQ(LoadPageLists(kPageLists, loaded), 2);
  ASSERT_EQ(managers.size(), 2u) << "the 2D overprint and the pages among the riders";
  ASSERT_EQ(managers.count(KIV::Hash64("GUI_NO_ZBUFFER")), 1u) << "a list that names no section";
  UI::PageManger& manager = *managers[KIV::Hash64("GUI_NO_ZBUFFER")];
  EXPECT_STREQ(manager.GetRenderer()->GetProperty("KIV_Category"), "GUI_NO_ZBUFFER");
  ASSERT_EQ(loaded.Count(), 8);
  EXPECT_EQ(loaded[0], CObjectId("Overprint3d"));
  EXPECT_EQ(loaded[1], CObjectId("Overprint3dStandings"));
  EXPECT_EQ(loaded[2], CObjectId("RevGauge3D"));
  EXPECT_EQ(loaded[3], CObjectId("NameTags3D"));
  EXPECT_EQ(loaded[4], CObjectId("Indicator3D"));
  EXPECT_EQ(loaded[5], CObjectId("NearRider3D"));
  EXPECT_EQ(loaded[6], CObjectId("RacingLine3D"));
  EXPECT_EQ(loaded[7], CObjectId("LineEnd3D"));
  UI::Font* font = fonts->FindFont(CObjectId("FlinxDefaultFont"));
  ASSERT_NE(font, nullptr);
  ASSERT_NE(resources->FindSprite(CObjectId("Overprint3d_Panel")), nullptr);
  resources->ReleaseTexture(CObjectId("Overprint3d_Panel"));

  for (int frame = 0; frame < 3; ++frame) Frame();
  const std::vector<RecordedQuad> quads = QuadsOf(*manager.GetRenderer()->GetWriteRenderer());

  std::vector<RecordedQuad> glyphs, sprites;
  for (const RecordedQuad& q : quads) (q.texture != nullptr && q.texture == font->FindGlyph('T')->GetTexture() ? glyphs : sprites).push_back(q);
  ASSERT_EQ(glyphs.size(), 3u + 4u + 2u) << "one quad per glyph of \"TCS\", the dictionary's \"High\" and \"GO\"";

  // The panel: anchored top right in the 320-wide root, its sprite's 64 x 32 texels.
  ASSERT_GE(sprites.size(), 4u);
  const RecordedQuad& panel = sprites[0];
  EXPECT_FLOAT_EQ(panel.x[0], 256.0f);
  EXPECT_FLOAT_EQ(panel.y[0], 0.0f);
  EXPECT_FLOAT_EQ(panel.x[3], 320.0f);
  EXPECT_FLOAT_EQ(panel.y[3], -32.0f);
  EXPECT_NEAR(panel.u0, 0.0f, 1e-3);
  EXPECT_NEAR(panel.u3, 0.5f, 1e-3);
  EXPECT_NEAR(panel.v3, 0.5f, 1e-3);
  EXPECT_EQ(panel.argb, 0xFFFFFFFFu);

  // The bar at its file value (no race session answers its query here): back on the right half, fill
  // on the left, each with its half of the sprite, in the gauge's colour.
  const RecordedQuad& back = sprites[1];
  const RecordedQuad& fill = sprites[2];
  EXPECT_FLOAT_EQ(back.x[0], 74.0f);
  EXPECT_FLOAT_EQ(back.x[3], 138.0f);
  EXPECT_FLOAT_EQ(back.y[0], -40.0f);
  EXPECT_FLOAT_EQ(back.y[3], -56.0f);
  EXPECT_NEAR(back.u0, 0.75f, 1e-3);
  EXPECT_NEAR(back.v3, 8.0f / 64.0f, 1e-3);
  EXPECT_FLOAT_EQ(fill.x[0], 10.0f);
  EXPECT_FLOAT_EQ(fill.x[3], 74.0f);
  EXPECT_NEAR(fill.u0, 0.5f, 1e-3);
  EXPECT_NEAR(fill.u3, 0.75f, 1e-3);
  EXPECT_NEAR(fill.v0, 8.0f / 64.0f, 1e-3);
  EXPECT_EQ(back.argb, 0xFFFFC000u);
  EXPECT_EQ(fill.argb, 0xFFFFC000u);

  // The disc's sectors all lie in its 64 x 64 box. The badges and the boost gauge follow them; the
  // standings rows are hidden while no standings answer their query.
  ASSERT_GE(sprites.size(), 3u + 5u);
  for (size_t i = 3; i < sprites.size() - 5; ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(sprites[i].x[k], 200.0f - 1e-3f) << i;
      EXPECT_LE(sprites[i].x[k], 264.0f + 1e-3f) << i;
      EXPECT_LE(sprites[i].y[k], -40.0f + 1e-3f) << i;
      EXPECT_GE(sprites[i].y[k], -104.0f - 1e-3f) << i;
    }
  }

  // The texts: the pen starts at each widget's position, each glyph at its offset with its UVs.
  struct Expected {
    size_t index;
    char16_t code;
    float penX;
    KIV::uint32 argb;
  } const expected[] = {{0, u'T', 10.0f, 0xFFFFFFFFu}, {3, u'H', 60.0f, 0xFF80FF80u}, {7, u'G', 120.0f, 0xFFFFFFFFu}};
  for (const Expected& e : expected) {
    const UI::Font::Glyph* glyph = font->FindGlyph(e.code);
    ASSERT_NE(glyph, nullptr);
    const RecordedQuad& q = glyphs[e.index];
    EXPECT_FLOAT_EQ(q.x[0], e.penX + glyph->GetOffset().x) << static_cast<char>(e.code);
    EXPECT_FLOAT_EQ(q.y[0], (e.code == u'G' ? -90.0f : -70.0f) - glyph->GetOffset().y);
    EXPECT_FLOAT_EQ(q.x[3], e.penX + glyph->GetOffset().x + glyph->GetSize().x);
    EXPECT_NEAR(q.u0, glyph->GetUV(0).x, 1e-3);
    EXPECT_NEAR(q.v3, glyph->GetUV(3).y, 1e-3);
    EXPECT_EQ(q.argb, e.argb);
  }

  // End of the race.
  for (auto& [section, pages] : managers) pages->Shutdown();
  managers.clear();
  EXPECT_EQ(fonts->GetReferenceCount(CObjectId("FlinxDefaultFont")), 0);
  EXPECT_EQ(resources->GetTextureManager()->GetEntryCount(), 0) << "no sprite stays referenced";
}

namespace {

// The race's started flag the "GO" pulses by, as the race publishes it under "Race".
struct SampleRace {
  KIV::GBool RaceStarted = true;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<SampleRace, 1>({"OverprintSampleRace"}, [](ClassProperties& p) {
      p.Add<GBool>("RaceStarted", offsetof(SampleRace, RaceStarted), sizeof(GBool));
    });
  }
};

// The riders' points the standings column sorts by.
struct SampleStandings {
  struct Rider {
    KIV::GInt Points = 0;
    static KIV::Metadata::Class* GetMetadata() {
      return DescribeClass<Rider, 1>({"OverprintSampleRider"}, [](ClassProperties& p) {
        p.Add<GInt>("Points", offsetof(Rider, Points), sizeof(GInt));
      });
    }
  };
  KIV::CGrowableArray<Rider> Riders;

  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<SampleStandings, 1>({"OverprintSampleStandings"}, [](ClassProperties& p) {
      p.AddArray<Rider>("Riders", offsetof(SampleStandings, Riders), sizeof(SampleStandings::Riders));
    });
  }
};

bool SameQuads(const std::vector<RecordedQuad>& a, const std::vector<RecordedQuad>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(a[i].x, b[i].x, sizeof a[i].x) != 0 || std::memcmp(a[i].y, b[i].y, sizeof a[i].y) != 0 ||
        a[i].u0 != b[i].u0 || a[i].v3 != b[i].v3 || a[i].argb != b[i].argb) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(OverprintPageTest, RowsTiltedGaugeAndStandingsColumnOverTwoMinutesOfFixedFrames) {
  if (IsSkipped() || HasFatalFailure()) return;
  SampleStandings standings;
  for (int points : {30, 20, 10}) standings.Riders.PushBack(SampleStandings::Rider{points});
  KIV::MetadataRegistry::AddEntry("Race.Standings", &standings, SampleStandings::GetMetadata());
  SampleRace raceFlags;
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Race", &raceFlags, SampleRace::GetMetadata()));
  constexpr int kFrames = 120;

  // One race: the list loaded, kFrames frames, the sprites of every frame kept, the managers shut down.
  // The glyph page tells the text quads from the sprite quads (all sprites share one page).
  auto race = [&](std::vector<std::vector<RecordedQuad>>& frames, const KIV::ITexture*& glyphPage) {
    KIV::CGrowableArray<CObjectId> loaded;
    ASSERT_EQ(LoadPageLists(kPageLists, loaded), 2);
    UI::Font* font = fonts->FindFont(CObjectId("FlinxDefaultFont"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->FindGlyph('G'), nullptr);
    glyphPage = font->FindGlyph('G')->GetTexture();
    UI::PageManger& manager = *managers[KIV::Hash64("GUI_NO_ZBUFFER")];
    for (int frame = 0; frame < kFrames; ++frame) {
      Frame();
      frames.push_back(QuadsOf(*manager.GetRenderer()->GetWriteRenderer()));
    }
    for (auto& [section, pages] : managers) pages->Shutdown();
    managers.clear();
  };
  std::vector<std::vector<RecordedQuad>> first, second;
  const KIV::ITexture* glyphPage = nullptr;
  race(first, glyphPage);
  ASSERT_EQ(first.size(), static_cast<size_t>(kFrames));
  auto split = [glyphPage](const std::vector<RecordedQuad>& quads, bool wantGlyphs) {
    std::vector<RecordedQuad> out;
    for (const RecordedQuad& q : quads) {
      if ((q.texture == glyphPage) == wantGlyphs) out.push_back(q);
    }
    return out;
  };

  // The badges streamed from the row's border with their gaps: x 12, 32 and 60, all at y -92.
  const std::vector<RecordedQuad> sprites = split(first.back(), false);
  ASSERT_GE(sprites.size(), 3u + 8u);
  const size_t badges = sprites.size() - 8;
  const float badgeX[3] = {12.0f, 32.0f, 60.0f};
  const float badgeW[3] = {16.0f, 24.0f, 16.0f};
  for (int i = 0; i < 3; ++i) {
    const RecordedQuad& b = sprites[badges + i];
    EXPECT_FLOAT_EQ(b.x[0], badgeX[i]) << "badge " << i;
    EXPECT_FLOAT_EQ(b.y[0], -92.0f) << "badge " << i;
    EXPECT_FLOAT_EQ(b.x[3], badgeX[i] + badgeW[i]) << "badge " << i;
    EXPECT_FLOAT_EQ(b.y[3], -100.0f) << "badge " << i;
  }

  // The boost gauge turned by 30 degrees about its centre (200 + 32, -110 - 4): its fill, 48 of 64.
  const RecordedQuad& fill = sprites[badges + 4];
  const float c = std::cos(3.14159265f / 6.0f), s = std::sin(3.14159265f / 6.0f);
  auto turned = [c, s](float x, float y) {
    const float dx = x - 32.0f, dy = y + 4.0f;
    return std::pair<float, float>{dx * c - dy * s + 232.0f, dx * s + dy * c - 114.0f};
  };
  const std::pair<float, float> corners[4] = {turned(0, 0), turned(0, -8), turned(48, 0), turned(48, -8)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(fill.x[k], corners[k].first, 1e-3f) << "corner " << k;
    EXPECT_NEAR(fill.y[k], corners[k].second, 1e-3f) << "corner " << k;
  }

  // The standings rows, drawn in child order (30, 20 and 10 points), slide until the fewest points
  // lead: row tops -41, -51 and -61 inside the column at (240, -40). The column is laid out once a
  // frame, by the root's pass over its children, and slides 2 units each time.
  std::vector<float> previous;
  int moving = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    const std::vector<RecordedQuad> all = split(first[frame], false);
    ASSERT_EQ(all.size(), sprites.size()) << frame;
    std::vector<float> ys;
    for (size_t i = all.size() - 3; i < all.size(); ++i) {
      EXPECT_FLOAT_EQ(all[i].x[0], 240.0f);
      ys.push_back(all[i].y[0]);
    }
    if (!previous.empty()) {
      for (int r = 0; r < 3; ++r) EXPECT_LE(std::fabs(ys[r] - previous[r]), 2.0f + 1e-4f) << frame;
      if (ys != previous) ++moving;
    }
    previous = ys;
  }
  EXPECT_EQ(previous, (std::vector<float>{-61.0f, -51.0f, -41.0f}));
  EXPECT_GE(moving, 12) << "three swaps of rows 10 apart at 2 a frame";
  const std::vector<RecordedQuad> start = split(first[0], false);
  EXPECT_FLOAT_EQ(start[start.size() - 3].y[0], -43.0f) << "first frame: query order, then one slide";
  EXPECT_FLOAT_EQ(start[start.size() - 2].y[0], -49.0f);
  EXPECT_FLOAT_EQ(start[start.size() - 1].y[0], -61.0f) << "the third row waits its turn";

  // "GO" pulses from red toward yellow once the race is on: green = 255 x (sin(3 t) / 2 + 1/2).
  for (int frame : {0, 29, 89}) {
    const std::vector<RecordedQuad> glyphs = split(first[frame], true);
    ASSERT_EQ(glyphs.size(), 9u);
    const float t = std::sin((frame + 1) / 60.0f * 3.0f) * 0.5f + 0.5f;
    const int green = static_cast<int>(255 * static_cast<int>(t * 65536.0f) / 65536);
    EXPECT_EQ(glyphs[7].argb, 0xFFFF0000u | (static_cast<KIV::uint32>(green) << 8)) << frame;
  }

  // The same race again draws the same lists.
  const KIV::ITexture* secondGlyphs = nullptr;
  race(second, secondGlyphs);
  ASSERT_EQ(second.size(), first.size());
  for (int frame = 0; frame < kFrames; ++frame) EXPECT_TRUE(SameQuads(first[frame], second[frame])) << frame;
  KIV::MetadataRegistry::RemoveEntry("Race.Standings");
  KIV::MetadataRegistry::RemoveEntry("Race");
}
