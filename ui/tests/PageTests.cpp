// Pages and the page manager: loading with resource dictionaries, refusals, per-frame update and
// draw order, placement and scale, page behaviours, and the release of every font and sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "gamelibs/input/InputItem.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/pages/PageManger.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/textures/Resources.h"
#include "ui/textures/TextureManager.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Skin.h"
#include "xmllib/ZL_XmlDoc.h"

using KIV::GVector3;

namespace {

// A 64 x 32 page (its own library name: sprite tables are parsed once per process) with the sprites "Menu" (32 x 32) and "Box" (16 x 8), and an ".fnt" font of 'A'.
constexpr const char* kLibrary =
    "TXT1\nNumTex\n1\nNumSpr\n2\n"
    "szSprite Menu\niTexNr 0\naiX 0 32\naiY 0 32\nbRot 0\nEndStruct\n"
    "szSprite Box\niTexNr 0\naiX 32 48\naiY 0 8\nbRot 0\nEndStruct\n";
// The font is asked for as "Page Font", while its files are written with an underscore.
constexpr const char* kFont =
    "<font><info spacing=\"0,0\"/><common lineHeight=\"10\" pages=\"1\"/>"
    "<pages><page id=\"0\" file=\"Page_Font_0.png\"/></pages>"
    "<chars><char id=\"65\" x=\"0\" y=\"0\" width=\"8\" height=\"10\" xadvance=\"9\" page=\"0\"/></chars></font>";
// Names one font and one sprite library, so the font's reference count and the loaded library show
// whether some page still holds this dictionary.
constexpr const char* kDictionary =
    "<ResourceDictionary><Font FileName=\"Page Font\"/><Texture FileName=\"Lib/PageTest.lib\"/></ResourceDictionary>";

// A page whose root is a 200 x 100 container holding one "Box" bitmap.
std::string PageText(const std::string& attributes, const std::string& inner = "") {
  // The attributes go into the Page tag itself and inner follows the root widget, so a test can
  // add resources, behaviours or input items. The root's size of 200 x 100 is the basis of the
  // expected pivots and scales.
  return "<Page ClassID=\"Page\" " + attributes +
         "><Widget ClassID=\"Container\" Size=\"200,100,0\"><Widget ClassID=\"BitmapWidget\" Bitmap=\"Box\" "
         "Position=\"10,-10,0\"/></Widget>" +
         inner + "</Page>";
}

}  // namespace

// Each test gets its own page manager on top of the shared font manager, texture resources and
// skin. Because those outlive a test, many checks compare reference and entry counts to show that
// pages gave back what they took.
class PageManagerTest : public UiDataFolderTest {
 protected:
  void SetUp() override {
    UiDataFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("Lib/PageTest.lib", kLibrary);
    // The library's page texture lives in a folder named after the library, with the page number
    // added to the file name.
    WriteDds("Lib/PageTest/PageTest00.dds", 64, 32);
    Write("Menu/Font/Page_Font.fnt", kFont);
    WriteDds("Menu/Font/Page_Font_0.dds", 16, 16);
    Write("Dictionary.xml", kDictionary);
    fonts = UI::FontManager::GetInstance();
    fonts->Clear();
    fonts->SetEngineAndDefaultFont(nullptr, "Page Font", false);
    resources = UI::Resources::GetInstance();
    resources->CreateTextureManager(nullptr);
    const KIV::uint32 counts[] = {4096};
    // One vertex manager for each of the renderer's write slots; Frame picks the one whose turn it
    // is.
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
  }
  void TearDown() override {
    // Pages go first, because letting them go hands sprites and fonts back to the managers
    // destroyed or cleared below.
    pages.reset();
    resources->DestroyTextureManager();
    fonts->Clear();
    UiDataFolderTest::TearDown();
  }
  UI::PageManger& Manager() {
    // Created on first use, so that it comes after the set-up of fonts and resources and not
    // together with the fixture's members.
    if (!pages) pages = std::make_unique<UI::PageManger>();
    return *pages;
  }
  // Separate from SetUp, since some tests load pages without a renderer being initialised.
  bool InitManager() { return Manager().Init(&engine, managers); }
  // One frame in the race world's order.
  void Frame(float dt = 1.0f / 60.0f) {
    UI::VertexManager& written = managers[UI::MT_Renderer::GetWriteIndex()];
    // Drawing writes vertices into this manager, so it stays locked for the whole of
    // UpdateAndDraw.
    written.Lock();
    Manager().UpdateAndDraw(dt);
    written.Unlock();
  }
  UI::Renderer* List() { return Manager().GetRenderer()->GetWriteRenderer(); }
  int QuadCount() {
    int n = 0;
    // A quad is two triangles, hence six vertices; one command may hold several quads.
    for (int c = 0; c < List()->GetCommandCount(); ++c) n += static_cast<int>(List()->GetCommand(c).vertexCount) / 6;
    return n;
  }
  int SpriteCount(const char* id) { return resources->GetTextureManager()->GetCount(CObjectId(id)); }

  KIV::CEngine engine;
  UI::VertexManager managers[3];
  std::unique_ptr<UI::PageManger> pages;
  UI::FontManager* fonts = nullptr;
  UI::Resources* resources = nullptr;
};

TEST_F(PageManagerTest, LoadedPagesHoldTheirResourcesUntilUnloadAll) {
  const int fontsBefore = fonts->GetFontCount();
  Write("Hud.xml", PageText("ID=\"Hud\""));
  Write("Embedded.xml", PageText("ID=\"Embedded\"", "<Resources><Texture FileName=\"Loose.dds\"/></Resources>"));
  WriteDds("Loose.dds", 8, 8);
  ASSERT_TRUE(InitManager());
  UI::PageManger::PageList list;
  for (const char* file : {"Hud.xml", "Embedded.xml"}) {
    UI::PageManger::PageEntry entry;
    entry.PageFileName = file;
    // Only Hud gets the separate dictionary; Embedded brings one inside its page file.
    entry.ResourceFile = std::strcmp(file, "Hud.xml") == 0 ? "Dictionary.xml" : "";
    list.Entries.PushBack(entry);
  }
  KIV::CGrowableArray<CObjectId> loaded;
  EXPECT_EQ(Manager().LoadPageList(list, loaded), 2);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded[0], CObjectId("Hud"));
  EXPECT_EQ(loaded[1], CObjectId("Embedded"));
  // One reference, because only Hud's dictionary names the font.
  EXPECT_EQ(fonts->GetReferenceCount(CObjectId("Page Font")), 1);
  EXPECT_TRUE(resources->GetTextureManager()->IsLibraryLoaded(CObjectId("Lib/PageTest.lib")));
  EXPECT_EQ(SpriteCount("Loose.dds"), 1);
  ASSERT_NE(Manager().FindPage(CObjectId("Embedded"))->GetResources(), nullptr)
      << "an empty resource file still loads the page's own dictionary";

  Frame();
  // Embedded does not name the sprite library itself. Its "Box" comes from the one loaded with
  // Hud, as all pages share one texture manager.
  EXPECT_EQ(QuadCount(), 2) << "one bitmap per page";
  EXPECT_GT(SpriteCount("Box"), 0);

  Manager().UnloadAll();
  EXPECT_EQ(Manager().GetPageCount(), 0);
  EXPECT_EQ(fonts->GetFontCount(), fontsBefore);
  EXPECT_EQ(resources->GetTextureManager()->GetEntryCount(), 0) << "pages and the skin gave every sprite back";
  EXPECT_FALSE(resources->GetTextureManager()->IsLibraryLoaded(CObjectId("Lib/PageTest.lib")));
}

TEST_F(PageManagerTest, FilesThatCannotBeReadLeaveTheirPageOut) {
  Write("Good.xml", PageText("ID=\"Good\""));
  // The class exists but is a widget, so creating it succeeds or fails apart from the question
  // whether it is a page; the entry has to be refused either way.
  Write("Widget.xml", "<Page ClassID=\"BitmapWidget\" ID=\"NotAPage\" Bitmap=\"Box\"/>");
  Write("Unknown.xml", "<Page ClassID=\"NoSuchPage\" ID=\"Unknown\"/>");
  Write("Broken.xml", "<Page ID=\"Broken\"");
  struct Case {
    const char* page;
    const char* resources;
  } const cases[] = {
      {"Good.xml", "Missing.xml"},     // the dictionary cannot be read: the page is not even read
      {"Missing.xml", "Dictionary.xml"},
      {"Broken.xml", "Dictionary.xml"},
      {"Widget.xml", "Dictionary.xml"},  // a widget class is not a page
      {"Unknown.xml", ""},
  };
  UI::PageManger::PageList list;
  for (const Case& c : cases) {
    UI::PageManger::PageEntry entry;
    entry.PageFileName = c.page;
    entry.ResourceFile = c.resources;
    list.Entries.PushBack(entry);
  }
  UI::PageManger::PageEntry last;
  // The same file as in the first case, this time without a dictionary, which shows that the
  // dictionary was what kept it out.
  last.PageFileName = "Good.xml";
  list.Entries.PushBack(last);
  KIV::CGrowableArray<CObjectId> loaded;
  // The result counts the entries worked through, five failures and one success, not the pages
  // loaded; the loaded array tells those.
  EXPECT_EQ(Manager().LoadPageList(list, loaded), 6);
  ASSERT_EQ(loaded.Count(), 1) << "the entry after the failures still loads";
  EXPECT_EQ(loaded[0], CObjectId("Good"));
  EXPECT_EQ(Manager().GetPageCount(), 1);
  // Three refused entries had a readable dictionary, which is loaded before the page and so must
  // be undone. The page that did load has none, so any reference left would come from them.
  EXPECT_EQ(fonts->GetReferenceCount(CObjectId("Page Font")), 0) << "refused pages released their dictionary";
  EXPECT_EQ(resources->GetTextureManager()->GetEntryCount(), 0);
}

TEST_F(PageManagerTest, PagesAreFoundAndRemovedByIdFirstLoadedFirst) {
  Write("A.xml", PageText("ID=\"Twin\" Visible=\"false\""));
  Write("B.xml", PageText("ID=\"Twin\""));
  // Two pages may share an id. Being invisible does not affect the lookup, which goes by load
  // order.
  UI::Page* first = Manager().LoadPage("A.xml", "Dictionary.xml");
  UI::Page* second = Manager().LoadPage("B.xml", "");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Manager().FindPage(CObjectId("Twin")), first);
  EXPECT_EQ(Manager().FindPage(CObjectId("Nobody")), nullptr);
  EXPECT_FALSE(Manager().RemovePage(CObjectId("Nobody")));
  EXPECT_EQ(Manager().GetPageCount(), 2);
  EXPECT_TRUE(Manager().RemovePage(CObjectId("Twin")));
  EXPECT_EQ(Manager().GetPage(0), second) << "later entries move up";
  // The remaining page was loaded without a dictionary, so the count falls to 0 although a page is
  // still there.
  EXPECT_EQ(fonts->GetReferenceCount(CObjectId("Page Font")), 0) << "the removed page's dictionary was released";
  EXPECT_EQ(Manager().FindPage(CObjectId("Twin")), second);
}

// Counts its updates and what it was attached to.
int g_updates = 0;
class CountingBehaviour : public UI::PageBehaviour {
 public:
  // The count is global and covers all instances, so each test sets it to 0 before its frames.
  void Update(float) override { ++g_updates; }
};

TEST_F(PageManagerTest, UpdateAndDrawBeforeInitUpdatesButDrawsNothing) {
  Write("Hud.xml", PageText("ID=\"Hud\""));
  UI::Page* page = Manager().LoadPage("Hud.xml", "Dictionary.xml");
  ASSERT_NE(page, nullptr);
  page->Behaviours.PushBack(MemNew<CountingBehaviour>());
  g_updates = 0;
  Manager().UpdateAndDraw(0.1f);
  EXPECT_EQ(g_updates, 1);
  // Without Init there is no list to draw into, so updating must not depend on one.
  EXPECT_EQ(Manager().GetRenderer()->GetRenderer(0), nullptr);
  EXPECT_FLOAT_EQ(page->GetRoot()->Position.x, 0.0f) << "not prepared either";
}

TEST_F(PageManagerTest, EnableBehaviourDisablesAPageThatThenKeepsItsLastLayout) {
  Write("Hud.xml", PageText("ID=\"Hud\" Pivot=\"0.5,0.5,0\"",
                            "<Behaviours ClassID=\"EnablePageBehaviour\" ExitsEntry=\"PageTestRace\"/>"));
  ASSERT_TRUE(InitManager());
  UI::Page* page = Manager().LoadPage("Hud.xml", "Dictionary.xml");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Behaviours.Count(), 1);
  EXPECT_EQ(page->Behaviours[0]->GetPage(), page) << "attached at load";

  // The behaviour looks only for an entry of the given name, so the contents of this object do not
  // matter.
  struct Holder {
    int value = 0;
  } holder;
  static KIV::Metadata::Class* holderClass = DescribeClass<Holder>({"PageTestHolder"});
  KIV::MetadataRegistry::AddEntry("PageTestRace", &holder, holderClass);
  Frame();
  EXPECT_TRUE(page->Enabled);
  // The root moves by its size times the pivot: -200 * 0.5 = -100 in x and, as y points up, 100 *
  // 0.5 = 50 in y.
  EXPECT_FLOAT_EQ(page->GetRoot()->Position.x, -100.0f) << "the pivot puts the root's centre at the origin";
  EXPECT_FLOAT_EQ(page->GetRoot()->Position.y, 50.0f);
  EXPECT_EQ(QuadCount(), 1);

  KIV::MetadataRegistry::RemoveEntry("PageTestRace");
  // The behaviour still runs in this frame, finds no entry and switches its page off.
  Frame();
  EXPECT_FALSE(page->Enabled);
  page->GetRoot()->Position = {1, 2, 3};
  // With a pivot of 0 any new layout would move the root to 0, 0, so the position set by hand
  // would not survive it.
  page->Pivot = {0, 0, 0};
  KIV::MetadataRegistry::AddEntry("PageTestRace", &holder, holderClass);
  Frame();
  EXPECT_FALSE(page->Enabled) << "a disabled page runs no behaviours, so it cannot enable itself again";
  EXPECT_FLOAT_EQ(page->GetRoot()->Position.x, 1.0f) << "neither placed nor laid out";
  EXPECT_EQ(QuadCount(), 1) << "but still drawn";
  KIV::MetadataRegistry::RemoveEntry("PageTestRace");

  // Enabled governs updating and layout, Visible governs drawing; a disabled page leaves the
  // screen only when this is cleared.
  page->Visible = false;
  Frame();
  EXPECT_EQ(QuadCount(), 0);
}

TEST_F(PageManagerTest, PageSizeScalesTheRootOntoThePageUnits) {
  // The scale is the page size divided by the root's 200 x 100: 400 / 200 = 2 and 50 / 100 = 0.5.
  // A zero side takes the scale of the other, so 2,0 gives 2 / 200 = 0.01 for both, and two zeros
  // mean no scaling.
  struct Case {
    const char* size;
    float sx, sy;
  } const cases[] = {
      {"1,1,0", 1.0f / 200.0f, 1.0f / 100.0f},  // the default: the unit square
      {"0,0,0", 1.0f, 1.0f},
      {"2,0,0", 0.01f, 0.01f},
      {"0,4,0", 0.04f, 0.04f},
      {"400,50,0", 2.0f, 0.5f},
  };
  ASSERT_TRUE(InitManager());
  for (const Case& c : cases) {
    Write("Scaled.xml", PageText(std::string("ID=\"Scaled\" Size=\"") + c.size + "\""));
    UI::Page* page = Manager().LoadPage("Scaled.xml", "Dictionary.xml");
    ASSERT_NE(page, nullptr) << c.size;
    // A shift of 5 in the page's own transform shows the order of the product: if the scale came
    // last, the shift would shrink with it, to 0.025 in the first case.
    page->m_Transform.m[3][0] = 5.0f;
    Frame();
    EXPECT_FLOAT_EQ(page->GetScale().x, c.sx) << c.size;
    EXPECT_FLOAT_EQ(page->GetScale().y, c.sy) << c.size;
    const KIV::GMatrix m = page->GetMatrix();
    EXPECT_FLOAT_EQ(m.m[0][0], c.sx) << c.size;
    EXPECT_FLOAT_EQ(m.m[1][1], c.sy) << c.size;
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f) << c.size;
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f) << "the scale comes before the transform";
    ASSERT_GT(List()->GetCommandCount(), 0);
    EXPECT_FLOAT_EQ(List()->GetCommand(0).transform.m[0][0], c.sx) << "the root is drawn through the page matrix";
    // Every case uses the same id, so the page is removed to make the next one the only page and
    // its root the first command.
    EXPECT_TRUE(Manager().RemovePage(CObjectId("Scaled")));
  }
}

TEST_F(PageManagerTest, PageWithoutRootIsUpdatedButNotDrawn) {
  Write("Empty.xml", "<Page ClassID=\"Page\" ID=\"Empty\"/>");
  Write("Hud.xml", PageText("ID=\"Hud\""));
  ASSERT_TRUE(InitManager());
  UI::Page* empty = Manager().LoadPage("Empty.xml", "");
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(Manager().LoadPage("Hud.xml", "Dictionary.xml"), nullptr);
  // The page without a root comes first in the list, so stopping the loop at it would also lose
  // the page behind it.
  empty->Behaviours.PushBack(MemNew<CountingBehaviour>());
  g_updates = 0;
  Frame();
  Frame();
  EXPECT_EQ(g_updates, 2);
  EXPECT_EQ(QuadCount(), 1) << "the next page is still drawn";
}

TEST_F(PageManagerTest, ShutdownDetachesTheRendererAndUnloadsEveryPage) {
  Write("Hud.xml", PageText("ID=\"Hud\""));
  ASSERT_TRUE(InitManager());
  ASSERT_NE(Manager().LoadPage("Hud.xml", "Dictionary.xml"), nullptr);
  // The skin is one shared instance; sprites it may hold from earlier are given back here, so the
  // entry count at the end reflects this test's own frame.
  UI::GameSkin::Instance().ReleaseSprites();
  Frame();
  Manager().Shutdown();
  EXPECT_EQ(Manager().GetPageCount(), 0);
  EXPECT_EQ(resources->GetTextureManager()->GetEntryCount(), 0);
  EXPECT_EQ(fonts->GetReferenceCount(CObjectId("Page Font")), 0);
}

// Records the context it is updated with.
struct InputSeen {
  int updates = 0;
  void* context = nullptr;
  const KIV::Metadata::Class* contextClass = nullptr;
  float frameTime = 0.0f;
  bool destroyed = false;
};
InputSeen g_input;
class RecordingInputItem : public Input::InputItem {
 public:
  ~RecordingInputItem() override { g_input.destroyed = true; }
  // Copies the fields instead of keeping the pointer, as nothing here says the parameters outlive
  // the call.
  void Update(const Input::InputUpdateParams* params) override {
    ++g_input.updates;
    g_input.context = params->m_pContext;
    g_input.contextClass = params->m_pContextClass;
    g_input.frameTime = params->m_fFrameTime;
  }
};

TEST_F(PageManagerTest, InputItemsRunWithTheirPageWhileItIsEnabledAndGoWithIt) {
  // An empty element is enough to give the page an input item list, which the test then fills by
  // hand.
  Write("Hud.xml", PageText("ID=\"Hud\"", "<InputItems/>"));
  ASSERT_TRUE(InitManager());
  UI::Page* page = Manager().LoadPage("Hud.xml", "Dictionary.xml");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->InputItems, nullptr);
  page->InputItems->m_InputItems.PushBack(MemNew<RecordingInputItem>());
  // Reset after the item is created and before the first frame, so a destroyed flag seen later can
  // only come from this item.
  g_input = InputSeen();
  Frame(0.25f);
  EXPECT_EQ(g_input.updates, 1);
  EXPECT_EQ(g_input.context, page);
  // The page is passed as an untyped pointer, and the class beside it tells an item what the
  // pointer refers to.
  EXPECT_EQ(g_input.contextClass, UI::Page::GetMetadata());
  EXPECT_FLOAT_EQ(g_input.frameTime, 0.25f);
  page->Enabled = false;
  Frame();
  EXPECT_EQ(g_input.updates, 1) << "a disabled page runs no input items";
  EXPECT_TRUE(Manager().RemovePage(CObjectId("Hud")));
  EXPECT_TRUE(g_input.destroyed) << "the page owns its input items";
}
