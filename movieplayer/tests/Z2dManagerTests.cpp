// The 2D manager: its renderers, 16:9 viewports and bars, the render-target pool, gamma, and the
// render sections through which other worlds draw it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderTargets.h"
#include "movieplayer/player/FlinxRenderSection.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"

namespace {

using Manager = CZL_Z2dManager;

// Textures made through Target() stay with the fixture until tear-down, so a test can hand raw
// pointers to managers and devices without releasing them itself.
class Z2dManagerTest : public movietest::DrawTest {
 protected:
  KIV::ITexture* Target(KIV::uint32 w, KIV::uint32 h) {
    KIV::CRenderTexture* t = KIV::CTextureManager::Create(KIV::kTextureType2d);
    t->Create(w, h, 1, 2, 0, 1, 4, 0, 0);
    m_owned.push_back(t);
    return t;
  }
  // The fixture's own textures are released before the base class takes down its set-up.
  void TearDown() override {
    for (KIV::ITexture* t : m_owned) t->Release();
    DrawTest::TearDown();
  }
  // Picks the log entries of one call, in the order they were logged, and gives each as its label
  // or, when that is empty, as its texture's name. An empty result means the log holds no such
  // call.
  std::vector<std::string> Calls(const KIV::CRenderDevice& device, const char* which) const {
    std::vector<std::string> out;
    for (const auto& c : device.GetDrawLog()) {
      if (c.call == which) out.push_back(c.label.empty() ? c.textureName : c.label);
    }
    return out;
  }
  std::vector<KIV::ITexture*> m_owned;
};

TEST_F(Z2dManagerTest, TheFourRenderersAreOrderedByTheirKeysIdentifiers) {
  std::vector<std::string> names;
  for (int i = 0; i < m_manager->GetRendererCount(); ++i) names.push_back(m_manager->GetRendererAt(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"BackgroundFlinx", "FrontFlinx", "RenderToTextureFlinx", "DEFAULT_2D_RENDERER"}));
  EXPECT_EQ(m_manager->GetCurrentRenderer(), m_manager->GetRenderer(Manager::kDefaultRenderer));
  // A new manager has one active renderer; the gamma test builds on this, with the front renderer
  // inactive at first.
  EXPECT_EQ(m_manager->GetActiveRendererCount(), 1);
  EXPECT_EQ(Manager::GetInstance(), m_manager);
  // The engine's world registry makes the manager by its class.
  KIV::CWorld* made = KIV::CWorldManager::Create(Manager::kClassId);
  // A second manager takes over as the process's instance, and its release leaves none: the first
  // does not come back by itself, though m_manager still points to it.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassID(), Manager::kClassId);
  EXPECT_EQ(Manager::GetInstance(), made);
  made->Release();
  EXPECT_EQ(Manager::GetInstance(), nullptr);
  m_manager->Release();
  m_manager = nullptr;
}

TEST_F(Z2dManagerTest, ViewportsAreTheLargestCentred169Rectangles) {
  struct Case {
    KIV::uint32 w, h;
    int x, y, width, height;
  };
  // 1920x1200 keeps its width: 1920 * 9 / 16 = 1080 rows, with (1200 - 1080) / 2 = 60 above them.
  // 2560x1080 keeps its height: 1080 * 16 / 9 = 1920 columns, with (2560 - 1920) / 2 = 320 to the
  // left. 1280x720 fits exactly and gets no offset.
  for (const Case& c : {Case{1920, 1200, 0, 60, 1920, 1080}, Case{1280, 1024, 0, 152, 1280, 720},
                        Case{2560, 1080, 320, 0, 1920, 1080}, Case{1280, 720, 0, 0, 1280, 720}}) {
    const Manager::Viewport v = Manager::Centered169(c.w, c.h);
    EXPECT_EQ(v.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
  }
  // The manager's own viewport follows the size of the target it was given.
  m_manager->SetPlainTargets(Target(1920, 1200), nullptr);
  EXPECT_EQ(m_manager->GetViewport(false).y, 60);
}

TEST_F(Z2dManagerTest, TheRenderStepCompositesTheFrameBetweenBlackBars) {
  KIV::CRenderDevice device;
  KIV::ITexture* screen = Target(1920, 1200);
  screen->SetName("Screen");
  KIV::ITexture* frame = Target(1920, 1200);
  frame->SetName("Frame");
  device.SetRenderTarget(0, screen);
  // The manager draws into a frame of its own while the device holds the screen, so Render has to
  // copy the frame over as a sprite.
  m_manager->SetAntialiasedTargets(frame, nullptr);
  EXPECT_EQ(m_manager->Render(&device, nullptr, 0.0f), 1);
  EXPECT_EQ(Calls(device, "DrawSprite"), (std::vector<std::string>{"Frame"}));
  // The upper bar is 61 rows high and so covers the first row of the picture, which starts at 60;
  // the lower one starts at 60 + 1080 = 1140 and takes the remaining 60 rows.
  EXPECT_EQ(Calls(device, "ClearRect"), (std::vector<std::string>{"0 0 1920 61", "0 1140 1920 60"}));
  for (const auto& c : device.GetDrawLog()) {
    if (c.call == "DrawSprite") {
      // Vertices 0 and 3 lie on the sprite's upper and lower edges, which must match the viewport
      // and not the full 1200 rows.
      EXPECT_FLOAT_EQ(c.vertices[0].y, 60.0f);
      EXPECT_FLOAT_EQ(c.vertices[3].y, 1140.0f);
    }
  }
  // Whatever Render binds on the way, the caller gets its own target back and no scene left open.
  EXPECT_EQ(device.GetRenderTarget(0), screen);
  EXPECT_FALSE(device.IsInScene());
  // Without a pair of its own the frame stays in the device's target, with its bars.
  KIV::CRenderDevice plain;
  plain.SetRenderTarget(0, Target(1280, 1024));
  m_manager->SetAntialiasedTargets(nullptr, nullptr);
  m_manager->Render(&plain, nullptr, 0.0f);
  EXPECT_TRUE(Calls(plain, "DrawSprite").empty());
  // The same rule at 1280x1024: 152 + 1 = 153 rows above, and the lower bar from 152 + 720 = 872.
  EXPECT_EQ(Calls(plain, "ClearRect"), (std::vector<std::string>{"0 0 1280 153", "0 872 1280 152"}));
  EXPECT_EQ(m_manager->GetCurrentCamera()->GetViewport()[1], 152);
}

TEST_F(Z2dManagerTest, ThePoolLendsReusesAndRefuses) {
  KIV::ITexture* first = m_manager->AcquireRenderTarget(512, 256, "One", KIV::CObjectId("one"));
  KIV::ITexture* second = m_manager->AcquireRenderTarget(512, 256, "Two", KIV::CObjectId("two"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(m_manager->GetRenderTargetCamera(first), nullptr);
  EXPECT_EQ(m_manager->GetRenderTargetCamera(nullptr), nullptr);
  m_manager->ReleaseRenderTarget(first);
  // The name is overwritten on return, so an idle pool texture can be told from a lent one.
  EXPECT_STREQ(first->GetName(), "UNUSED");
  // The request has the size of the returned texture, so the pool lends that one again instead of
  // making a third.
  std::vector<KIV::ITexture*> lent = {second, m_manager->AcquireRenderTarget(512, 256, "Three", KIV::CObjectId())};
  EXPECT_EQ(lent[1], first);
  // Two textures are out already, so counting from 2 brings the number lent to exactly kPoolSize.
  for (int i = 2; i < Manager::kPoolSize; ++i) {
    lent.push_back(m_manager->AcquireRenderTarget(16, 16, "Small", KIV::CObjectId()));
    EXPECT_NE(lent.back(), nullptr) << i;
  }
  // With every slot lent the pool answers null; it neither grows nor takes a texture back from a
  // borrower.
  EXPECT_EQ(m_manager->AcquireRenderTarget(16, 16, "Seventeenth", KIV::CObjectId()), nullptr);
  for (KIV::ITexture* t : lent) m_manager->ReleaseRenderTarget(t);
}

TEST_F(Z2dManagerTest, ThePoolRefusesNewTexturesPastItsMemoryAndUnmadeOnes) {
  std::vector<KIV::ITexture*> lent = {m_manager->AcquireRenderTarget(2000, 1999, "Big", KIV::CObjectId()),
                                      m_manager->AcquireRenderTarget(1, 1, "Tiny", KIV::CObjectId()),  // 15,992,004 bytes
                                      m_manager->AcquireRenderTarget(2, 1000, "Last", KIV::CObjectId())};
  // At four bytes a pixel the three add up to 15,992,000 + 4 + 8,000 = 16,000,004. The third is
  // still granted although it carries the sum past 16,000,000; the request after it is the one
  // refused.
  for (KIV::ITexture* t : lent) ASSERT_NE(t, nullptr);
  EXPECT_EQ(m_manager->AcquireRenderTarget(1, 1, "Refused", KIV::CObjectId()), nullptr);  // 16,000,004 bytes
  for (KIV::ITexture* t : lent) m_manager->ReleaseRenderTarget(t);
  // A new manager has an empty pool, so the request below must create a texture and cannot reuse
  // one.
  Manager* fresh = static_cast<Manager*>(Manager::Create());
  KIV::CTextureManager::SetFailingCreation(1);
  EXPECT_EQ(fresh->AcquireRenderTarget(64, 64, "Failed", KIV::CObjectId()), nullptr);
  KIV::CTextureManager::SetFailingCreation(0);
  // A failed creation leaves the slot empty, which lets the next request fill that same slot.
  EXPECT_EQ(fresh->GetPoolTexture(0), nullptr);
  KIV::ITexture* made = fresh->AcquireRenderTarget(64, 64, "Made", KIV::CObjectId());
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(fresh->GetPoolTexture(0), made);
  fresh->ReleaseRenderTarget(made);
  fresh->Release();
  // The test's manager is the process's one again for the tear-down.
  KIV::SafeRelease(m_manager);
}

struct Observer : Manager::ZRTTextureObserver {
  std::vector<std::string> heard;
  void OnTextureLent(const Manager::TextureEvent& e) override {
    // The identifier is reduced to "gauge" or "?", so the expected list shows which identifier
    // each event carried.
    heard.push_back(std::string("lent ") + (e.id == KIV::CObjectId("gauge") ? "gauge" : "?"));
  }
  void OnTextureReturned(const Manager::TextureEvent& e) override {
    heard.push_back(std::string("returned ") + (e.id == KIV::CObjectId("gauge") ? "gauge" : "?"));
  }
};

TEST_F(Z2dManagerTest, TextureObserversHearLendingAndReturnUnderTheLentIdentifier) {
  Observer observer;
  SubscriberHelper<Manager::ZRTTextureObserver> subscription(&observer);
  subscription.Subscribe(&m_manager->GetTextureObservers());
  KIV::ITexture* t = m_manager->AcquireRenderTarget(64, 64, "Gauge", KIV::CObjectId("gauge"));
  m_manager->ReleaseRenderTarget(t);
  m_manager->ReleaseRenderTarget(t);  // given back already: the pool alone holds it
  // The second return is still announced, but no longer as "gauge": the first one ended the loan
  // and its identifier.
  EXPECT_EQ(observer.heard, (std::vector<std::string>{"lent gauge", "returned gauge", "returned ?"}));
  // One reference is left after both returns, so the surplus call did not take away the pool's
  // own.
  EXPECT_EQ(t->GetRefCount(), 1);
}

TEST_F(Z2dManagerTest, GammaGoesToTheActiveRenderersAsAnExponent) {
  UI::MT_Renderer* front = m_manager->GetRenderer(Manager::kFrontRenderer);
  m_manager->SetGamma(0.0f);
  for (KIV::uint32 i = 0; i < UI::MT_Renderer::kRingSize; ++i) {
    // The exponent is the inverse of the setting, 2 giving 1 / 2 = 0.5; a setting of 0 gives 1000
    // instead of a division by zero. It must reach each renderer of the ring.
    EXPECT_FLOAT_EQ(Renderer()->GetRenderer(i)->GetGamma(), 1000.0f);
    // The front renderer is inactive here and keeps its neutral exponent of 1.
    EXPECT_FLOAT_EQ(front->GetRenderer(i)->GetGamma(), 1.0f);
  }
  m_manager->SetRendererActive(Manager::kFrontRenderer, true);
  m_manager->SetGamma(2.0f);
  EXPECT_FLOAT_EQ(front->GetRenderer(0)->GetGamma(), 0.5f);
  m_manager->SetRendererActive(Manager::kDefaultRenderer, false);
  m_manager->SetRendererActive(Manager::kFrontRenderer, false);
  m_manager->SetGamma(4.0f);
  // An active renderer would now hold 1 / 4 = 0.25; the inactive one keeps the 0.5 from before.
  EXPECT_FLOAT_EQ(front->GetRenderer(0)->GetGamma(), 0.5f);
  // The result is the setting that took effect: a request for antialiasing counts only where the
  // configuration allows it, while switching it off reports false.
  EXPECT_EQ(m_manager->SetAntialias(true), CZL_ZPlayerCfg::IsAntialiasAllowed());
  EXPECT_FALSE(m_manager->SetAntialias(false));
}

TEST_F(Z2dManagerTest, RenderSectionsDrawTheirRendererWithAnOrthographicCamera) {
  auto* registry = RenderLib::CWorldRenderSection::GetRegistry();
  for (KIV::uint32 id : {FlinxRenderSection::kClassId, FlinxBackgroundRenderSection::kClassId}) {
    RenderLib::CWorldRenderSection* made = registry->Create(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassId(), id);
    auto* section = static_cast<FlinxRenderSection*>(made);
    KIV::CRenderDevice device;
    EXPECT_EQ(section->Initialize(&device, nullptr), 1);
    // Initialize ties each section class to one renderer of the manager, so the class identifier
    // alone decides what the section draws.
    EXPECT_EQ(section->GetRenderer(), m_manager->GetRenderer(id == FlinxRenderSection::kClassId
                                                                 ? Manager::kFrontRenderer
                                                                 : Manager::kBackgroundRenderer));
    ASSERT_NE(section->GetCamera(), nullptr);
    EXPECT_TRUE(section->GetCamera()->IsOrthographic());
    EXPECT_FLOAT_EQ(section->GetCamera()->GetFrustumParams()[0], CZL_ZPlayerCfg::GetViewWidth());
    EXPECT_EQ(section->Render(&device, nullptr, 0, nullptr, 0, 0.0f, 0.0f), 1);
    // Element 2 of the viewport is its width.
    EXPECT_EQ(section->GetCamera()->GetViewport()[2], 1280);
    // The caller owns what the registry creates, and the section goes before the device it was
    // initialized with.
    MemDelete(made);
  }
}

}  // namespace
