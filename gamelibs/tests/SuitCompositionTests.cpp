// End to end on the repository's sample data: at one synchronisation point of a running engine the
// rider's number and nickname are written with the sample font, and the sample suit layers are
// composed over them into the suit's output texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamelibs/textures/ComposedTexture.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/textures/TextureWriter.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Draw = KIV::CRenderDevice::DrawCall;

// Follows a rider's suit from data files to its finished texture. The fixture copies XML, font and
// shader files from the repository into the test folder and makes the pictures from their text
// forms. The test queues two text writes and then a composition, runs a single sync point and
// reads the device's draw log. The order matters: the written textures are layers of the suit, so
// they must be filled before the composition samples them.
class SuitCompositionTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    const char* testData = std::getenv("ZEPH_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    // Data lies beside the folder two levels above the one in the variable: /r/a/b/c leads to
    // /r/data. Being made absolute before the base SetUp, a relative value counts from the folder
    // the run was started in.
    m_data = (std::filesystem::absolute(testData) / ".." / ".." / ".." / "data").lexically_normal();
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // A file that cannot be opened gives an empty string and raises no error here.
  std::string Read(const std::string& relative) const {
    std::ifstream in(m_data / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Copy(const std::string& relative) { Write(relative, Read(relative)); }
  // A picture or texture made from its text form, as the data build makes it.
  void Build(const std::string& relative) {
    std::istringstream source(Read(relative + ".txt"));
    std::string kind;
    KIV::uint32 width = 0, height = 0;
    // A source that begins with "tga 64 32" gives a width of 64 and a height of 32. Nothing after
    // the size is read, so the picture takes only its format and dimensions from the text. A kind
    // other than tga is written as DDS.
    source >> kind >> width >> height;
    std::vector<KIV::uint8> bytes;
    if (kind == "tga") {
      KIV::WriteTga(width, height, bytes);
    } else {
      KIV::DdsInfo info;
      info.width = width;
      info.height = height;
      KIV::WriteDds(info, bytes, 0);
    }
    ASSERT_FALSE(bytes.empty()) << relative;
    Write(relative, std::string(bytes.begin(), bytes.end()));
  }

  std::filesystem::path m_data;
};

TEST_F(SuitCompositionTest, NumberAndNicknameAreComposedIntoTheSuit) {
  const std::string custom = "Data/Graphic/Customization/";
  for (const char* file : {"SuitLayers.xml", "NickWriter.xml", "NumberWriter.xml"}) Copy(custom + file);
  for (const char* picture : {"SuitPattern", "NickPlaceholder", "NumberPlaceholder", "ChestLogo", "ChestMask"}) {
    // The source keeps the full name: ChestLogo.tga is made from ChestLogo.tga.txt.
    Build(custom + "Suit/" + picture + ".tga");
  }
  Copy("Data/Graphic/Fonts/SerpentineSerifEF-BoldIta20.fnt");
  Build("Data/Graphic/Fonts/SerpentineSerifEF-BoldIta20_0.dds");
  for (const char* shader : {"CTProjectUV.fx", "CTExpand.fx", "CTBlend.fx"}) Copy(std::string("Media/Shaders/") + shader);

  KIV::CEngine engine;
  KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
  // The default device is shared with other tests, so the status is set here whatever they left
  // behind.
  device->SetCooperativeStatus(0);
  CGfxFont* font = KIV::NewObject<CGfxFont>(device, "Data/Graphic/Fonts/", "SerpentineSerifEF-BoldIta20");
  ASSERT_NE(font->FindGlyph('7'), nullptr);
  // The font's page is needed again below, where it tells glyph draws from the other draws in the
  // log.
  ASSERT_NE(font->GetMainTexture(), nullptr);

  TextureWriter nickWriter(&engine);
  TextureWriter numberWriter(&engine);
  nickWriter.SetFont(font);
  numberWriter.SetFont(font);
  ASSERT_TRUE(nickWriter.LoadConfig((custom + "NickWriter.xml").c_str()));
  ASSERT_TRUE(numberWriter.LoadConfig((custom + "NumberWriter.xml").c_str()));
  EXPECT_TRUE(nickWriter.IsMirroredHorizontally());
  KIV::ITexture* nick = device->CreateTexture(0x8E6B3A0Fu, "Nick", 256, 64, 1, 0, KIV::CRenderDevice::kUsageRenderTarget);
  KIV::ITexture* number = device->CreateTexture(0x8E6B3A0Fu, "Number", 128, 128, 1, 0, KIV::CRenderDevice::kUsageRenderTarget);

  CComposedTexture* suit = CComposedTexture::Create();
  ASSERT_TRUE(suit->LoadLayers((custom + "SuitLayers.xml").c_str(), custom.c_str(), device));
  ASSERT_EQ(suit->GetLayerCount(), 4);
  // The customisation step swaps the named layers' pictures for the written textures.
  suit->FindLayer("custom_nick")->SetTexture(nick);
  suit->FindLayer("custom_number")->SetTexture(number);
  KIV::CLODModel3d* rider = KIV::NewObject<KIV::CLODModel3d>("Rider");
  KIV::CMesh* body = KIV::NewObject<KIV::CMesh>("Body", 900);
  KIV::CGrowableArray<KIV::CLODModel3d*> models;
  KIV::CGrowableArray<KIV::CMesh*> meshes;
  models.PushBack(rider);
  meshes.PushBack(body);
  // Read after the layers are loaded, because the base texture handed to Setup is the pattern
  // layer's own picture.
  KIV::ITexture* base = suit->FindLayer("pattern")->m_texture;
  suit->SetEngine(&engine);
  suit->Setup(models, meshes, base, 2);
  CComposedTextureRender renderer;
  renderer.Init(device, "Media/Shaders/");
  // The effects come from the .fx files copied above.
  ASSERT_NE(renderer.m_blend, nullptr);
  ASSERT_NE(renderer.m_projection, nullptr);

  // Both writes are queued ahead of the composition, and the nickname ahead of the number; the
  // checks on the log expect this order.
  nickWriter.QueueWrite(nullptr, nick, u"SPEEDY", nullptr);
  numberWriter.QueueWrite(nullptr, number, u"27", nullptr);
  suit->RequestCompose(&renderer, false);
  // Dropping the draws of the set-up leaves only those of the sync point to count.
  device->ClearDrawLog();
  engine.GetThreadManager()->RunSyncPoint();

  // A copy of the log, which also keeps the pointer taken into it below valid.
  const std::vector<Draw> log = device->GetDrawLog();
  std::vector<std::string> converted;  // the textures that received a result, in order
  std::vector<std::string> blended;    // the textures the composition blended, in order
  int glyphs = 0;
  bool composing = false;
  for (const Draw& draw : log) {
    // The label of the composition's scene divides the log: earlier draws with the font's page are
    // glyphs, later fullscreen quads are layers. The flag is never cleared, since the composition
    // was queued last.
    if (draw.call == "BeginScene" && draw.label == "CComposedTexture::Update") composing = true;
    if (draw.call == "ConvertTexture") converted.push_back(draw.targetName);
    if (draw.call == "DrawIndexedPrimitiveUP" && !composing && draw.texture == font->GetMainTexture()) ++glyphs;
    if (draw.call == "DrawFullscreenQuad2d" && composing) blended.push_back(draw.textureName);
  }
  // Six glyphs and two glyphs, one quad for each character.
  EXPECT_EQ(glyphs, 8);  // "SPEEDY" and "27"
  EXPECT_EQ(converted, (std::vector<std::string>{"Nick", "Number"}));
  // The layers in file order; the projected logo is blended from its projection target.
  ASSERT_GE(blended.size(), 3u);
  // Only the first three blends are compared by name and the size check is a lower bound, which
  // leaves open how many quads the projected layer adds.
  EXPECT_EQ(blended[0], "SuitPattern");
  EXPECT_EQ(blended[1], "Nick");
  EXPECT_EQ(blended[2], "Number");
  // The suit's output, a render target, received the composition directly.
  const Draw* last = nullptr;
  // Finds the final fullscreen quad. Its target is the suit's output, and the list of conversions
  // holds only the two text textures, so no conversion of the suit followed.
  for (const Draw& draw : log) {
    if (draw.call == "DrawFullscreenQuad2d") last = &draw;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->target, suit->GetOutputTexture());
  // One sync point was enough: neither this writer nor the suit has a command left over.
  EXPECT_FALSE(nickWriter.IsPending());
  EXPECT_EQ(suit->GetPendingCommand(), nullptr);

  // Drops the test's references, the suit first because it was given the others to work with.
  suit->Release();
  rider->Release();
  body->Release();
  nick->Release();
  number->Release();
  font->Release();
}

}  // namespace
