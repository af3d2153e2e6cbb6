// Composed textures: the layer file, the set-up of the output, and the composition at the
// synchronisation point as the headless render device records it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelibs/textures/ComposedTexture.h"
#include "kiv/core/Registry.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Draw = KIV::CRenderDevice::DrawCall;

// A ".." removes the part before it, so "Graphic/../Textures" becomes "Textures"; with no part
// left to remove it is dropped, as in "../../Suit.tga". Empty parts from doubled separators and
// "." parts vanish too.
TEST(NormalizeTexturePathTest, FoldsSeparatorsAndDotParts) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Data\\Graphic\\Suit.tga", "Data/Graphic/Suit.tga"},
      {"Data//Graphic/./Suit.tga", "Data/Graphic/Suit.tga"},
      {"Data/Graphic/../Textures/Suit.tga", "Data/Textures/Suit.tga"},
      {"../../Suit.tga", "Suit.tga"},
      {"C:\\Game\\.\\Data\\x.tga", "C:Game/Data/x.tga"},
      {"Suit.tga", "Suit.tga"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeTexturePath(in), out) << in;
}

// Gives each test a folder with small pictures and text effect files, plus a renderer on the
// headless device. The tests read the outcome from the device's draw log, so they check the order
// and targets of the calls, not pixels.
class ComposedTextureTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    m_device = KIV::CRenderDevice::GetDefault();
    // The default device is shared by the tests, and one of them changes this status, so it is set
    // again before each test.
    m_device->SetCooperativeStatus(0);
    for (const char* name : {"Base", "Nick", "Number", "Logo", "Mask", "Logo2"}) Picture(std::string("Tex/") + name + ".tga");
    // The technique names written here are the ones the tests expect back from Techniques(). The
    // files must exist before m_renderer.Init reads the folder.
    Write("Shaders/CTProjectUV.fx",
          "technique Generic_border 1\ntechnique Generic_tileUV 1\ntechnique ConstAlphaAsMask 1\n"
          "param g_v4MultiplyColor\nparam g_v4AlphaScaleOffset\nparam g_channelsSelector\nparam g_v2TexHalfpixel\n");
    Write("Shaders/CTExpand.fx", "technique ExpandAlphaMask 2\nparam g_v2InverseTexture\nparam g_v4AlphaScaleOffset\n");
    // Normal is the only technique in this file, so the blend of a Multiply layer is logged under
    // that name as well.
    Write("Shaders/CTBlend.fx", "technique Normal 1\nparam g_Pass0_Texture\nparam g_v4MultiplyColor\nparam g_channelsSelector\n");
    m_renderer.Init(m_device, "Shaders/");
    // Drops whatever earlier tests and the set-up logged, so that counts start at zero.
    m_device->ClearDrawLog();
  }
  static void Picture(const std::string& name) {
    std::vector<KIV::uint8> bytes;
    // Each picture is 32 by 16; the size checks on the output rest on these unequal numbers, which
    // would show swapped sides.
    KIV::WriteTga(32, 16, bytes);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  // A composed texture of the layer file, set up over a base with its own output.
  CComposedTexture* Compose(const std::string& layers) {
    // Each call overwrites Layers.xml, so a texture must have loaded its layers before the next
    // call. The caller owns the returned texture and ends with Release.
    Write("Layers.xml", "<Layers>" + layers + "</Layers>");
    CComposedTexture* texture = CComposedTexture::Create();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(texture->LoadLayers("Layers.xml", "Tex\\", m_device));
    return texture;
  }
  // Gives the texture a base, an output and the engine whose thread manager takes its compose
  // command. Models and meshes are handed over as they are now, so a test that wants geometry
  // fills both arrays first.
  void SetUpOutput(CComposedTexture* texture) {
    KIV::ITexture* base = m_device->CreateTextureFromFile("Tex/Base.tga", "Base", 4, 3, 0, 1);
    ASSERT_NE(base, nullptr);
    texture->Setup(m_models, m_meshes, base, 2);
    // Only the test's own reference goes; the base is still drawn by later updates.
    base->Release();
    texture->SetEngine(&m_engine);
  }
  // The techniques in the order they were begun, which shows how layers were grouped into batches.
  std::vector<std::string> Techniques() const {
    std::vector<std::string> names;
    for (const Draw& draw : m_device->GetDrawLog()) {
      if (draw.call == "BeginTechnique") names.push_back(draw.label);
    }
    return names;
  }
  int Count(const char* call) const {
    int n = 0;
    for (const Draw& draw : m_device->GetDrawLog()) n += draw.call == call ? 1 : 0;
    return n;
  }

  // Declared before the other members and so destroyed after them; textures with a pending command
  // must be released by the test while the engine still exists.
  KIV::CEngine m_engine;
  KIV::CRenderDevice* m_device = nullptr;
  CComposedTextureRender m_renderer;
  KIV::CGrowableArray<KIV::CLODModel3d*> m_models;
  KIV::CGrowableArray<KIV::CMesh*> m_meshes;
};

// Of seven elements three survive: a layer without a picture, an unknown element, a 3D layer
// without a mask and a layer whose file is missing are skipped without making the load fail. The
// survivors keep their file order.
TEST_F(ComposedTextureTest, LayerFileKeepsTheLayersThatLoad) {
  CComposedTexture* texture = Compose(
      "<Layer2D name=\"a\" texture=\"Base\"/>"
      "<Layer2D name=\"no picture\"/>"
      "<Other texture=\"Base\"/>"
      "<Layer3D name=\"no mask\" texture=\"Logo\"/>"
      "<Layer2D name=\"missing file\" texture=\"Gone\"/>"
      "<Layer3D name=\"b\" texture=\"Logo\" mask=\"Mask\"/>"
      "<Layer2D name=\"c\" texture=\"Nick\"/>");
  ASSERT_EQ(texture->GetLayerCount(), 3);
  EXPECT_EQ(texture->GetLayer(0)->m_name, "a");
  EXPECT_EQ(texture->GetLayer(1)->m_name, "b");
  EXPECT_TRUE(texture->GetLayer(1)->Is3D());
  EXPECT_EQ(texture->GetLayer(2)->m_name, "c");
  EXPECT_TRUE(texture->GetLayer(2)->m_enabled);
  EXPECT_STREQ(texture->GetLayer(2)->m_texture->GetName(), "Nick");
  texture->Release();

  // A missing layer file counts as an empty list: the load succeeds with zero layers.
  CComposedTexture* none = CComposedTexture::Create();
  EXPECT_TRUE(none->LoadLayers("Nothing.xml", "Tex\\", m_device));
  EXPECT_EQ(none->GetLayerCount(), 0);
  none->Release();
}

// Well-formed attributes are taken over, while malformed or out-of-range ones leave the default in
// place instead of dropping the layer, so all six layers exist.
TEST_F(ComposedTextureTest, LayerAttributes) {
  CComposedTexture* texture = Compose(
      "<Layer2D name=\"m\" texture=\"Base\" blend=\"Multiply\" color=\"10,20,30\"/>"
      "<Layer2D name=\"lower\" texture=\"Base\" blend=\"multiply\" color=\"10,20\"/>"
      "<Layer2D name=\"channels\" texture=\"Base\" text_channel=\"2\" alpha_channel=\"3\"/>"
      "<Layer2D name=\"bad channel\" texture=\"Base\" text_channel=\"7\" alpha_channel=\"-1\"/>"
      "<Layer3D name=\"tiled\" texture=\"Logo\" mask=\"Mask\" tile=\"TRUE\" matrix=\"1,2,3,4,5,6,7,8,9,10,11\" mask_channel=\"2\"/>"
      "<Layer3D name=\"matrix\" texture=\"Logo\" mask=\"Mask\" tile=\"true\" tileV=\"no\" matrix=\"1,2,3,4,5,6,7,8,9,10,11,12\"/>");
  ASSERT_EQ(texture->GetLayerCount(), 6);
  const CLayer2D* multiply = texture->FindLayer("m");
  EXPECT_EQ(multiply->m_blendMode, CLayer2D::kMultiply);
  // Three numbers set the colour and leave the fourth at 255; the two numbers of the layer "lower"
  // are too few, and its colour stays white.
  EXPECT_EQ(std::vector<int>(multiply->m_colour, multiply->m_colour + 4), (std::vector<int>{10, 20, 30, 255}));
  const CLayer2D* lower = texture->FindLayer("lower");
  EXPECT_EQ(lower->m_blendMode, CLayer2D::kOther);  // names compare exactly
  EXPECT_EQ(std::vector<int>(lower->m_colour, lower->m_colour + 4), (std::vector<int>{255, 255, 255, 255}));

  const float* channels = texture->FindLayer("channels")->m_channels;
  // Four rows of four. text_channel 2 puts ones into the first three columns of row 2 (indices 8
  // to 10), and alpha_channel 3 puts a one into the last column of row 3 (index 15). The remaining
  // identity entries are cleared.
  const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<float>(channels, channels + 16), expected);
  // Channels 7 and -1 lie outside 0 to 3, so the matrix remains the identity.
  const float* untouched = texture->FindLayer("bad channel")->m_channels;
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<float>(untouched, untouched + 16), identity);

  // FindLayer answers the 2D base type; the cast holds because this element is a Layer3D. The tile
  // value is read regardless of case and covers both directions unless tileV says otherwise, as in
  // the layer "matrix".
  const auto* tiled = static_cast<const CLayer3D*>(texture->FindLayer("tiled"));
  EXPECT_TRUE(tiled->m_tileU && tiled->m_tileV);
  EXPECT_EQ(std::vector<float>(tiled->m_projector, tiled->m_projector + 16), identity);  // eleven numbers
  EXPECT_EQ(std::vector<float>(tiled->m_maskChannel, tiled->m_maskChannel + 4), (std::vector<float>{0, 0, 1, 0}));
  const auto* matrix = static_cast<const CLayer3D*>(texture->FindLayer("matrix"));
  EXPECT_TRUE(matrix->m_tileU);
  EXPECT_FALSE(matrix->m_tileV);
  // Twelve numbers fill four rows of three, and the fourth column is completed with 0, 0, 0, 1:
  // the 4 lands at index 4 and the 10 at index 12. Eleven numbers, as in "tiled", are refused as a
  // whole.
  EXPECT_EQ(std::vector<float>(matrix->m_projector, matrix->m_projector + 16),
            (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}));
  texture->Release();
}

TEST_F(ComposedTextureTest, SetupNamesInOrderAndMakesTheOutput) {
  CComposedTexture* first = Compose("");
  CComposedTexture* second = Compose("");
  SetUpOutput(first);
  SetUpOutput(second);
  int a = -1, b = -1;
  ASSERT_EQ(std::sscanf(first->GetName(), "Composed %i", &a), 1);
  ASSERT_EQ(std::sscanf(second->GetName(), "Composed %i", &b), 1);
  // The number depends on how many textures the process has set up before, so only the difference
  // is fixed.
  EXPECT_EQ(b, a + 1);
  ASSERT_NE(first->GetOutputTexture(), nullptr);
  EXPECT_STREQ(first->GetOutputTexture()->GetName(), "TextureComposer");
  EXPECT_EQ(first->GetWidth(), 32u);
  EXPECT_EQ(first->GetHeight(), 16u);
  // The size is that of the current output, so it falls to 0 without one.
  first->SetOutputTexture(nullptr);
  EXPECT_EQ(first->GetWidth(), 0u);
  first->Release();
  second->Release();
  using TextureRegistry = KIV::TRegistry<KIV::ITexture, unsigned int>;
  EXPECT_TRUE(TextureRegistry::Instance().Contains(CComposedTexture::kClassId));
}

TEST_F(ComposedTextureTest, NormalThreeDLayersFormOneBatchAndMultiplySplitsThem) {
  CComposedTexture* texture = Compose(
      "<Layer3D name=\"one\" texture=\"Logo\" mask=\"Mask\"/>"
      "<Layer3D name=\"two\" texture=\"Logo2\" mask=\"Mask\"/>");
  // One model with one mesh gives the projections something to draw; both arrays are filled before
  // SetUpOutput passes them on.
  KIV::CLODModel3d* model = KIV::NewObject<KIV::CLODModel3d>("Rider");
  KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("Suit", 300);
  m_models.PushBack(model);
  m_meshes.PushBack(mesh);
  SetUpOutput(texture);
  texture->Update(&m_renderer, false);
  // One batch: both projections, then the constant-alpha pass with the second layer only, and one
  // blend; at the end of the list the expansion needs an intermediate target, which there is not.
  EXPECT_EQ(Techniques(), (std::vector<std::string>{"Generic_border", "Generic_border", "ConstAlphaAsMask", "Normal"}));
  EXPECT_STREQ(m_renderer.m_projection->GetTexture(0x264084FEu)->GetName(), "Logo2");
  // One mesh drawn three times: once for each of the two projections and once for the
  // constant-alpha pass.
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 3);
  texture->Release();
  // The arrays hold plain pointers for the next SetUpOutput, so they are emptied before the
  // objects are released. Without geometry the second half logs no projection techniques, only
  // expansions and blends.
  m_models.Clear();
  m_meshes.Clear();
  model->Release();
  mesh->Release();

  m_device->ClearDrawLog();
  texture = Compose(
      "<Layer3D name=\"one\" texture=\"Logo\" mask=\"Mask\"/>"
      "<Layer3D name=\"split\" texture=\"Logo\" mask=\"Mask\" blend=\"Multiply\"/>"
      "<Layer3D name=\"two\" texture=\"Logo2\" mask=\"Mask\"/>");
  SetUpOutput(texture);
  texture->Update(&m_renderer, false);
  // Batch, offscreen multiply layer, batch: three blends; the inner flush and the offscreen layer expand.
  EXPECT_EQ(Techniques(), (std::vector<std::string>{"ExpandAlphaMask", "Normal", "ExpandAlphaMask", "Normal", "Normal"}));
  texture->Release();
}

// A texture loaded from a file cannot be rendered into, so the composition takes a detour over a
// temporary target and is then converted into the output.
TEST_F(ComposedTextureTest, OutputThatIsNoTargetIsComposedThroughATemporaryTexture) {
  CComposedTexture* texture = Compose("<Layer2D name=\"a\" texture=\"Nick\"/>");
  SetUpOutput(texture);
  KIV::ITexture* plain = m_device->CreateTextureFromFile("Tex/Logo.tga", "Plain", 4, 3, 0, 1);
  texture->SetOutputTexture(plain);
  plain->Release();
  texture->Update(&m_renderer, true);
  // A copy of the log, which keeps the Draw pointers taken below valid.
  const auto log = m_device->GetDrawLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().call, "BeginScene");
  EXPECT_EQ(log.front().label, "CComposedTexture::Update");
  // The base first, into the temporary target, then the layer, then the copy into the output.
  const Draw* base = nullptr;
  const Draw* convert = nullptr;
  for (const Draw& draw : log) {
    // Keeps the first such draw only, since the base has to come before the layers.
    if (draw.call == "DrawIndexedPrimitiveUP" && base == nullptr) base = &draw;
    if (draw.call == "ConvertTexture") convert = &draw;
  }
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->textureName, "Base");
  EXPECT_EQ(base->targetName, "TextureComposer");
  // The name alone does not tell the temporary target from an output made by Setup, which is
  // called TextureComposer too, so the pointers are compared.
  EXPECT_NE(base->target, texture->GetOutputTexture());
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert->target, texture->GetOutputTexture());
  EXPECT_EQ(Count("DrawFullscreenQuad2d"), 1);
  texture->Release();
}

// Follows one compose command through its life: queued once, kept while the device is unavailable,
// run and removed when it returns, and withdrawn when its texture is released first.
TEST_F(ComposedTextureTest, CommandWaitsForTheDeviceAndGoesWithTheTexture) {
  CComposedTexture* texture = Compose("<Layer2D name=\"a\" texture=\"Nick\"/>");
  SetUpOutput(texture);
  const int before = m_engine.GetThreadManager()->GetSyncCount();
  texture->RequestCompose(&m_renderer, true);
  auto* command = texture->GetPendingCommand();
  texture->RequestCompose(&m_renderer, true);  // served by the same command
  EXPECT_EQ(texture->GetPendingCommand(), command);
  EXPECT_EQ(m_engine.GetThreadManager()->GetSyncCount(), before + 1);
  // With the device unavailable the synchronisation point draws nothing and keeps the command, so
  // the request is not lost.
  m_device->SetCooperativeStatus(-1);
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(Count("BeginScene"), 0);
  EXPECT_EQ(texture->GetPendingCommand(), command);
  m_device->SetCooperativeStatus(0);
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(Count("BeginScene"), 1);
  EXPECT_EQ(texture->GetPendingCommand(), nullptr);
  EXPECT_EQ(m_engine.GetThreadManager()->GetSyncCount(), before);

  texture->RequestCompose(&m_renderer, true);
  texture->Release();  // takes its pending command with it
  EXPECT_EQ(m_engine.GetThreadManager()->GetSyncCount(), before);
  // The count stays at 1, the scene from before: nothing is left in the thread manager that could
  // reach the released texture.
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(Count("BeginScene"), 1);
}

// Two degrees of missing parts: without an output not even a scene is begun, while without the
// blend effect the scene is begun but the layer's quad is left out.
TEST_F(ComposedTextureTest, WithoutOutputOrBlendEffectNothingIsDrawn) {
  CComposedTexture* texture = Compose("<Layer2D name=\"a\" texture=\"Nick\"/>");
  texture->Update(&m_renderer, true);
  EXPECT_TRUE(m_device->GetDrawLog().empty());
  SetUpOutput(texture);
  CComposedTextureRender bare;  // no shaders
  bare.Init(m_device, "NoShaders/");
  texture->Update(&bare, true);
  EXPECT_EQ(Count("BeginScene"), 1);
  EXPECT_EQ(Count("DrawFullscreenQuad2d"), 0);
  texture->Release();
}

}  // namespace
