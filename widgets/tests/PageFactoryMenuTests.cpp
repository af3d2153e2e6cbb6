// The main menu page of the game folder built by the page factory as the program sets it up: the
// framework's registrations, the movie player, the sample descriptor list; the page is built by
// name, plays its movie, its buttons hold their clips where the movie places them, and the page
// survives a reload of the descriptors through the factory's reflected action.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

#if defined(ZEPH_GAME_DIR)

namespace page_factory_menu_tests {

namespace fs = std::filesystem;
using Widgets::FastWidget;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;

// The layers' side as the layer manager gives it: one data view per (id, key), made by the factory
// and kept until the layers go.
class SharedDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  ~SharedDataViews() override {
    for (auto& entry : m_models) delete entry.second;
  }
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId& key) override {
    Widgets::DataView::IModel*& model = m_models[{id.ToUInt64(), key.ToUInt64()}];
    if (model == nullptr) model = CPageFactory::GetInstance()->CreateDataViewById(id);
    return model;
  }

 private:
  std::map<std::pair<KIV::uint64, KIV::uint64>, Widgets::DataView::IModel*> m_models;
};

class PageFactoryMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
  }
  void TearDown() override {
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    if (CPageFactory* factory = CPageFactory::GetInstance()) factory->SetPlayer(nullptr);
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }

  fs::path m_previous;
  int m_options = 0;
  SharedDataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
};

// Where the movie put the clip: the translation of its matrix.
std::string PlaceOf(const FastWidget* widget) {
  if (widget == nullptr || widget->GetPlacedObject() == nullptr) return "(no clip)";
  KIV::GMatrix m;
  widget->GetPlacedObject()->GetMatrix(&m);
  return std::to_string(static_cast<int>(m.m[3][0])) + "," + std::to_string(static_cast<int>(m.m[3][1]));
}

TEST_F(PageFactoryMenuTest, TheMainMenuPageIsBuiltByNameAndPlaysItsMovie) {
  CPageFactory* factory = CPageFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  CZL_ZPlayer player(nullptr);
  factory->SetPlayer(&player);
  Widgets::RegisterWidgetClasses();
  ASSERT_TRUE(factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  ASSERT_NE(factory->FindViewDescriptor(CObjectId("MainMenuPage")), nullptr);

  View* view = factory->CreateViewByName("MainMenuPage");
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetFlashFile(), nullptr);
  EXPECT_STREQ(view->GetFlashFile()->GetName(), "Menu\\MainMenu.kzf");
  EXPECT_EQ(view->GetFlashFile()->GetView(), view) << "the view is the movie's";
  EXPECT_EQ(view->GetFlashFile()->GetLayer(), 1);
  EXPECT_EQ(view->GetPlayer(), &player);
  ASSERT_NE(view->GetFlashFile()->GetDisplayList(), nullptr);
  EXPECT_TRUE(view->GetFlashFile()->GetDisplayList()->IsBackgroundFill()) << "\"BackgroundVisible\" true";

  // The buttons, the controls and the numbered row markers.
  auto* play = dynamic_cast<FastWidget*>(view->FindChild("PLAY", false));
  auto* options = dynamic_cast<FastWidget*>(view->FindChild("OPTIONS", false));
  auto* quit = dynamic_cast<FastWidget*>(view->FindChild("QGE", false));
  auto* logo = dynamic_cast<FastWidget*>(view->FindChild("Logo", false));
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(play, nullptr);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_NE(view->FindChild("MainMenuControls", false), nullptr);
  for (const char* row : {"MainMenuRow0", "MainMenuRow1", "MainMenuRow6"}) {
    auto* marker = dynamic_cast<FastWidget*>(view->FindChild(row, false));
    ASSERT_NE(marker, nullptr) << row;
    EXPECT_FALSE(marker->IsVisible()) << row << " takes its definition's properties";
  }
  EXPECT_EQ(play->GetColorTransform().multAlpha, 255) << "the page's constant reached the template's property";

  // The page's data view, bound to the view.
  ASSERT_NE(view->GetModel(), nullptr);
  const int* count = nullptr;
  ASSERT_TRUE(Widgets::DataView::PeekAs<int>(view->GetModel()->FindByPath("ButtonCount"), &count));
  EXPECT_EQ(*count, 7);

  // The movie places the logo at once and the buttons at "FRM_NAV_EN": the widgets take their
  // clips ("I_DEFAULT_PLAY" is the clip "PLAY" placed interactive and focused first).
  for (int frame = 0; frame < 60 && play->GetPlacedObject() == nullptr; ++frame) player.Update(1.0f / 30.0f);
  EXPECT_EQ(PlaceOf(logo), "640,200");
  EXPECT_EQ(PlaceOf(play), "544,288");
  EXPECT_EQ(PlaceOf(options), "544,568");
  EXPECT_EQ(PlaceOf(quit), "544,624");

  // "ReloadXml" through the reflected class reads the list again; the built page is not touched.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("ZiduDI.Views.PageFactory");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, factory);
  const KIV::Metadata::Action* reload = entry->m_pClass->GetAction("ReloadXml");
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(reload->Invoke(entry->m_pObject));
  EXPECT_NE(factory->FindViewDescriptor(CObjectId("MainMenuPage")), nullptr);
  for (int frame = 0; frame < 5; ++frame) player.Update(1.0f / 30.0f);
  EXPECT_EQ(PlaceOf(play), "544,288");
  EXPECT_EQ(view->GetFlashFile()->GetView(), view);

  player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  EXPECT_EQ(player.GetOpenFileCount(), 0);
}

// Fixture pages over the game's movies: layers, and nested views with movies of their own.
TEST_F(PageFactoryMenuTest, ViewsOpenTheirMoviesOnTheLayersTheyName) {
  const fs::path folder = fs::temp_directory_path() / ("page_layers_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string list = (folder / "list.xml").string();
  const std::string page = (folder / "page.xml").string();
  std::ofstream(page) << R"(<ViewList>
    <View Type="View" Name="DialogPage"><Property Name="FlashFile" Value="Menu\MainMenu.kzf"/>
      <Property Name="LayerType" Value="dialog"/><Property Name="LayerPosition" Value="top"/>
      <View Type="View" Name="Nested"><Property Name="FlashFile" Value="Menu\MainMenu.kzf"/>
        <Property Name="LayerType" Value="always_on_top"/></View>
      <View Type="View" Name="NoMovie"/>
    </View>
    <View Type="View" Name="WrongCase"><Property Name="FlashFile" Value="Menu\MainMenu.kzf"/>
      <Property Name="LayerType" Value="Dialog"/><Property Name="LayerPosition" Value="USE_DEFAULT"/>
      <Property Name="BackgroundVisible" Value="false"/></View>
    <View Type="NoSuchClass" Name="Classless"><Property Name="FlashFile" Value="Menu\MainMenu.kzf"/></View>
  </ViewList>)";
  std::ofstream(list) << "<List><Descriptor file=\"" << page << "\"/></List>";
  CZL_XmlMng::GetInstance()->SetOptions(m_options | CZL_AbsXmlMng::kOptionParseText);
  SetThreadDefaultDevice(kFileDeviceFoldersThenArchives);

  Widgets::RegisterWidgetClasses();  // the framework's view creator, taken from the singleton
  CPageFactory factory;
  CZL_ZPlayer player(nullptr);
  factory.SetPlayer(&player);
  factory.RegisterViewCreator(CPageFactory::GetInstance()->FindViewCreator(Widgets::ViewClassId().GetId()),
                              Widgets::ViewClassId().GetId());
  ASSERT_TRUE(factory.LoadDescriptorList(list.c_str()));

  View* dialog = factory.CreateViewByName("DialogPage", "");
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetFlashFile(), nullptr);
  EXPECT_EQ(dialog->GetFlashFile()->GetLayer(), 3);
  EXPECT_EQ(dialog->GetFlashFile()->GetSublayer(), 19);
  EXPECT_TRUE(dialog->GetFlashFile()->GetDisplayList()->IsBackgroundFill()) << "no \"BackgroundVisible\": shown";
  auto* nested = dynamic_cast<View*>(dialog->FindChild("Nested", false));
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(nested->GetFlashFile(), nullptr);
  EXPECT_NE(nested->GetFlashFile(), dialog->GetFlashFile()) << "a nested view opens its own movie";
  EXPECT_EQ(nested->GetFlashFile()->GetLayer(), 2);
  EXPECT_FALSE(nested->GetFlashFile()->GetDisplayList()->IsBackgroundFill()) << "nested movies stay without background";
  auto* bare = dynamic_cast<View*>(dialog->FindChild("NoMovie", false));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetFlashFile(), nullptr) << "only the top-level view takes the movie passed in";
  EXPECT_EQ(player.GetOpenFileCount(), 2);

  // The movie given to the call replaces the top-level view's own; the comparison is exact; the
  // open mode reaches the player.
  EXPECT_FALSE(dialog->GetFlashFile()->IsModal());
  View* wrongCase = factory.CreateViewById(CObjectId("WrongCase"), nullptr, nullptr, "Menu\\MainMenu.kzf", true);
  ASSERT_NE(wrongCase, nullptr);
  EXPECT_TRUE(wrongCase->GetFlashFile()->IsModal());
  EXPECT_EQ(wrongCase->GetFlashFile()->GetLayer(), 1);
  EXPECT_EQ(wrongCase->GetFlashFile()->GetSublayer(), 1);
  EXPECT_FALSE(wrongCase->GetFlashFile()->GetDisplayList()->IsBackgroundFill());
  // A view class with no creator leaves no movie open behind it.
  EXPECT_EQ(factory.CreateViewByName("Classless"), nullptr);
  EXPECT_EQ(player.GetOpenFileCount(), 3);

  for (View* view : {wrongCase, nested, dialog}) player.CloseFlashFile(view->GetFlashFile()->GetFileNumber());
  for (int frame = 0; frame < 3; ++frame) player.Update(1.0f / 30.0f);
  EXPECT_EQ(player.GetOpenFileCount(), 0);
  SetThreadDefaultDevice(kFileDeviceDefault);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace page_factory_menu_tests

#endif
