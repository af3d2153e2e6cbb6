// The quick-race choice page of the game folder, read from the game's own descriptor list and played
// by the real movie player over the sample database: a controller fills the rider rows and the bike
// and track lists, the pad walks the page's machine through rider, bike and track, and the commit
// writes the choice into the player's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "ui/render/MT_Renderer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/behaviours/TextEntryResolver.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/fsm/FSMBehaviour.h"
#include "widgets/switches/Switch.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/views/DynamicTableView.h"
#include "xmllib/ZL_XmlDoc.h"

#if defined(ZEPH_GAME_DIR)

namespace quick_race_choice_page_tests {

namespace fs = std::filesystem;
using Widgets::Descriptors::CPageFactory;

// Scripted pad input: the player reads whatever the messages vector holds at each update. Nothing
// here removes a message once it is read, so the fixture's Press has to replace and clear the
// vector between frames.
class ChoicePad : public IZL_ZNavigationInput {
 public:
  void LockMessages() override {}
  void UnlockMessages() override {}
  int GetMessageCount() override { return static_cast<int>(messages.size()); }
  // Points into the vector's own storage, so the result holds only until messages is next changed.
  // The index is not checked and must stay below GetMessageCount().
  SInputMessage* GetMessage(int index) override { return &messages[static_cast<size_t>(index)]; }
  bool IsDefaultPad(int slot) override { return slot == 0; }
  void RefreshPad(int) override {}
  std::vector<SInputMessage> messages;
};

// A switch list of database entries: their keys and names, in order, not wrapping.
class EntryList : public ZTK_ListModel {
 public:
  // Keys and names grow together, so one index serves both. The commit relies on this when it uses
  // a switch's value as an index into keys.
  void Add(const CObjectId& key, const TextLib::TextEntry& name) {
    keys.push_back(key);
    names.push_back(name);
  }
  int GetFirstIndex() const override { return 0; }
  // An empty list gives -1, which is below the first index.
  int GetLastIndex() const override { return static_cast<int>(keys.size()) - 1; }
  // The last entry leads to itself: with three entries, stepping from 0 gives 1, 2, 2.
  int GetNextIndex(int i) const override { return i < GetLastIndex() ? i + 1 : i; }
  int GetPrevIndex(int i) const override { return i > 0 ? i - 1 : i; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
  // Only column 0 has text. On an empty list the last index is -1, so item 0 is refused as well,
  // and a refusal leaves the output untouched.
  bool GetText(int item, int column, TextLib::TextEntry* out) override {
    if (column != 0 || item < 0 || item > GetLastIndex()) return false;
    *out = names[static_cast<size_t>(item)];
    return true;
  }
  std::vector<CObjectId> keys;
  std::vector<TextLib::TextEntry> names;
};

// The page's controller over the database: the first six riders as rows, the riders' bikes (each
// once) and the tracks as the switches' lists; the focused rider follows the machine's moves, and
// the last confirmation writes rider, bike and track into the choice.
class ChoiceController : public IActionController {
 public:
  // An upper limit for Fill; the test demands at least this many riders in the database before it
  // expects six full rows.
  static constexpr int kRows = 6;
  ChoiceController(Widgets::DynamicTableView* page, GameData::PlayerChoice* choice) : m_page(page), m_choice(choice) {}

  // Writes the page's data and commits it, hands the rows to the table, then gives the switches
  // their lists. It returns void because gtest's ASSERT macros leave a function with a plain
  // return.
  void Fill() {
    // The qualified call reaches the page's own data model. A plain GetModel() on this class is
    // the table's model, the one that takes the rows as its source further down.
    Widgets::DataView::IModel* model = m_page->Widgets::View::GetModel();
    auto* rows = dynamic_cast<Widgets::DataView::IArrayModel*>(model->FindByPath("Riders"));
    ASSERT_NE(rows, nullptr) << "the page's data names its rider rows";
    const int count = std::min(kRows, DB::GetPilotCount());
    // The array gets its size before any value is written by a path such as "Riders/2/Name", which
    // addresses an element by index.
    rows->Resize(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      const DB::IPilot* pilot = DB::GetPilotAt(static_cast<KIV::uint32>(i));
      riders.push_back(pilot->GetId());
      const std::string at = "Riders/" + std::to_string(i) + "/";
      TextLib::TextEntry name = pilot->GetCompleteName();
      model->SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &name);
      // The place is made by adding to the character '1': i = 0 gives "1." and i = 5 gives "6.".
      // This holds for single digits only, so kRows must not go above nine without changing it.
      const std::u16string place = std::u16string(1, static_cast<char16_t>(u'1' + i)) + u".";
      TextLib::TextEntry position;
      // A literal carries its own text instead of a dictionary key, so the test can read it back
      // without dictionaries.
      position.SetLiteral(place.c_str());
      model->SetValueAt<TextLib::TextEntry>((at + "Position").c_str(), &position);
      model->SetBoolAt((at + "Enabled").c_str(), true);
      bool known = false;
      // Looks through the bikes already listed, so riders on bikes A, A, B give the list A, B in
      // order of first use. The first rider's bike therefore lands at index 0, which the test
      // checks.
      for (const CObjectId& key : m_bikes->keys) known = known || key == pilot->GetVehicleId();
      const DB::Vehicle* bike = DB::FindVehicle(pilot->GetVehicleId());
      // A rider whose bike is not in the database still gets a row, but adds nothing to the bike
      // list.
      if (!known && bike != nullptr) m_bikes->Add(bike->m_Key, bike->m_Name);
    }
    // Every track is added in database order, so a switch value is also the index for
    // DB::GetTrackAt.
    for (int i = 0; i < DB::GetTrackCount(); ++i) {
      const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i));
      m_tracks->Add(track->m_Key, track->m_Name);
    }
    model->SetValueAt("RiderCount", &count);
    model->Commit();
    m_page->GetModel().SetSourceModel(rows);
    m_page->GetTable().Refresh();
    // The cast gives null both for a missing child and for one of another class, so the checks
    // below cover both.
    bikeSwitch = dynamic_cast<Widgets::LabelSwitch*>(m_page->FindChild("BikeSwitch", true));
    trackSwitch = dynamic_cast<Widgets::LabelSwitch*>(m_page->FindChild("TrackSwitch", true));
    ASSERT_NE(bikeSwitch, nullptr);
    ASSERT_NE(trackSwitch, nullptr);
    bikeSwitch->SetModel(m_bikes);
    trackSwitch->SetModel(m_tracks);
  }

  // The page's machine decides which state comes next; this side only answers its actions with
  // data, focus and the final choice. Each name is logged before it is matched, so an unexpected
  // action would show up in heard too.
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId&) override {
    const std::string name = action.c_str();
    heard.push_back(name);
    Widgets::DataView::IModel* model = m_page->Widgets::View::GetModel();
    if (name == "RIDER_DOWN" || name == "RIDER_UP") {
      const int step = name == "RIDER_DOWN" ? 1 : -1;
      // Clamped at both ends: with six riders, going down from 5 stays at 5 and going up from 0
      // stays at 0.
      focus = std::max(0, std::min(static_cast<int>(riders.size()) - 1, focus + step));
      // The model gets the zero-based index, while the place line counts from one: focus 2 is
      // shown as place 3.
      model->SetValueAt("FocusIndex", &focus);
      model->Commit();
    } else if (name == "RIDER_CHOSEN") {
      // Focus moves to the switch's root button so that the next arrow presses act on this switch
      // and leave the other alone.
      bikeSwitch->GetRootButton()->RequestFocus();
    } else if (name == "BIKE_CHOSEN") {
      trackSwitch->GetRootButton()->RequestFocus();
    } else if (name == "CHOICE_COMMIT") {
      // The focus indexes riders, which Fill filled in row order, so row and rider id always
      // match.
      m_choice->SetPilotId(0, riders[static_cast<size_t>(focus)]);
      // The choice has no bike of its own: the page keeps it in the reserved id.
      m_choice->m_ReservedId = m_bikes->keys[static_cast<size_t>(bikeSwitch->GetValue())];
      m_choice->TrackId = m_tracks->keys[static_cast<size_t>(trackSwitch->GetValue())];
    }
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}

  // Every action name in order of arrival, compared as a whole at the end of the test.
  std::vector<std::string> heard;
  std::vector<CObjectId> riders;
  int focus = 0;
  // Both switches stay null until Fill has found them, so no action may arrive before that.
  Widgets::LabelSwitch* bikeSwitch = nullptr;
  Widgets::LabelSwitch* trackSwitch = nullptr;

 private:
  // The page and the choice are borrowed and must outlive the use of this controller.
  Widgets::DynamicTableView* m_page;
  GameData::PlayerChoice* m_choice;
  // Given to the switches, which delete them.
  EntryList* m_bikes = new EntryList();
  // The raw pointers are kept after the hand-over because the commit reads the keys through them,
  // so the switches must still be alive then.
  EntryList* m_tracks = new EntryList();
};

// The screen layers' side for a page opened by name: its data view, kept for the test.
class ChoiceDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  // The first call creates the data view from its id and later calls return that same one,
  // whatever id they pass. One instance therefore serves a single page, and the caller gets a
  // pointer it does not own.
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId&) override {
    if (m_model == nullptr) m_model.reset(CPageFactory::GetInstance()->CreateDataViewById(id));
    return m_model.get();
  }

 private:
  std::unique_ptr<Widgets::DataView::IModel> m_model;
};

// Narrows the text one UTF-16 unit at a time, which suits ASCII such as the "1." of a place. A
// missing text becomes an empty string.
std::string Utf8(const TextLib::TextEntry& entry) {
  const char16_t* text = entry.GetText(nullptr);
  return text != nullptr ? std::string(text, text + std::char_traits<char16_t>::length(text)) : std::string();
}

// The glyph quads of the game's font in the frame the player draws of the page.
int DrawnGlyphs(KIV::CEngine& engine, CZL_ZPlayer& player, Widgets::View* view) {
  CZL_Z2dManager* world = player.Get2dManager();
  // No real count is -1, so a missing 2D manager fails the comparison in the test.
  if (world == nullptr) return -1;
  CZL_ZFlashFile* file = view->GetFlashFile();
  // The page is first drawn into the 2D renderer between BeginFrame and EndFrame, with the vertex
  // managers locked. The device calls counted below come later, from RenderWorlds.
  file->GetDisplayList()->PostFramePlacedObjects();
  world->SetCurrentRenderer(CZL_Z2dManager::kDefaultRenderer);
  world->LockVertexManagers();
  world->GetCurrentRenderer()->BeginFrame();
  EXPECT_TRUE(file->Draw(1.0f / 30.0f));
  world->GetCurrentRenderer()->EndFrame();
  world->UnlockVertexManagers();
  engine.GetThreadManager()->RunSyncPoint();
  KIV::CRenderDevice* device = engine.GetRenderDevice();
  // Cleared just before rendering, so that only this frame's calls are counted.
  device->ClearDrawLog();
  engine.RenderWorlds(1.0f / 30.0f);
  int glyphs = 0;
  for (const auto& c : device->GetDrawLog()) {
    if ((c.call == "DrawIndexedPrimitive" || c.call == "DrawSprite") && c.textureName.find("Font") != std::string::npos) {
      // A quad is two triangles, so a call with 12 primitives stands for 6 glyphs.
      glyphs += static_cast<int>(c.primitives) / 2;
    }
  }
  return glyphs;
}

// The font draws one quad per character, a space too.
int Glyphs(const std::u16string& text) { return static_cast<int>(text.size()); }

// The glyphs of every text the page shows: the rows' names and places, the switches' values and the
// place line, as the game's texts build them.
int ShownGlyphs(CZL_ZTextDictionaryList* texts, Widgets::DynamicTableView* page, const std::vector<Widgets::Label*>& labels,
                std::string* shown) {
  int n = 0;
  // Adds to the running count and appends the text to shown with a separator. The string is never
  // cleared here, so a caller that reuses it must empty it first.
  const auto add = [&](const TextLib::TextEntry& text) {
    // Built on a copy, so that counting does not change the label's own entry.
    TextLib::TextEntry copy = text;
    copy.BuildText(texts);
    const char16_t* built = copy.GetText(texts);
    const std::u16string value = built != nullptr ? built : u"";
    n += Glyphs(value);
    *shown += std::string(value.begin(), value.end()) + "|";
  };
  for (int j = 0; j < page->GetTable().GetRowCount(); ++j) {
    ZTK_TableObjectSet* row = page->GetTable().GetRow(j)->GetVisibleSet();
    // A row without a visible set shows nothing and adds no glyphs.
    if (row == nullptr) continue;
    add(row->GetLabel(0)->GetText());
    add(row->GetLabel(1)->GetText());
  }
  for (Widgets::Label* label : labels) add(label->GetText());
  return n;
}

// Sets up the real game data, player and database for each test. The working directory, XML
// options, page layers and texts manager are process-wide, so SetUp saves them and TearDown puts
// them back.
class QuickRaceChoicePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    // Done before the archives are mounted and before the relative Data paths below are used.
    fs::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    // In place before the page is created, so that its data view comes from m_layers.
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    m_factory->SetPlayer(&m_player);
    engine.GetThreadManager()->RunSyncPoint();  // the 2D manager joins the engine's worlds
    m_player.GetTextDictionaries().LoadDictionaryList("Data\\DictionariesList.xml");
    // Saved because m_texts dies with the fixture and must not stay installed after it.
    m_previousTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
    m_player.SetNavigationInput(&m_pad);
    // As the menus' machine does, a button release that no transition takes is refused.
    m_player.SetTransitionBehaviour(&m_transitions);
    Widgets::RegisterWidgetClasses();
    ASSERT_TRUE(m_factory->LoadDescriptorList("Data\\UI\\DescriptorList.xml"));
  }
  // gtest runs this even when an ASSERT in SetUp has failed, hence the null checks on the view and
  // the factory.
  void TearDown() override {
    if (m_view != nullptr) {
      // The controller is a local of the test body and is gone by now, so the view must let go of
      // it before the updates below.
      m_view->SetController(nullptr);
      if (m_view->GetFlashFile() != nullptr) m_player.CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    }
    Frames(3);
    m_player.SetNavigationInput(nullptr);
    m_player.SetTransitionBehaviour(nullptr);
    TextLib::SetTextsManager(m_previousTexts);
    if (m_factory != nullptr) m_factory->SetPlayer(nullptr);
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    DB::DestroyDataBase();
    CZL_XmlMng::GetInstance()->SetOptions(m_options);
    fs::current_path(m_previous);
  }
  // Steps the player by a sixtieth of a second each time, without rendering; 120 steps make two
  // seconds.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player.Update(1.0f / 60.0f);
  }
  // Plays one full button press: a frame with the press, a frame with the release, then four idle
  // frames for the page to react before the test looks at it.
  void Press(int code) {
    SInputMessage press;
    press.pad = 0;
    press.code = static_cast<KIV::uint8>(code);
    press.value = 127;
    m_pad.messages = {press};
    Frames(1);
    SInputMessage release = press;
    release.released = 1;
    release.value = 0;
    m_pad.messages = {release};
    Frames(1);
    // Without this the release would be delivered again in each of the idle frames.
    m_pad.messages.clear();
    Frames(4);
  }
  // Reads one named parameter of a label's text. The fallback cannot be mistaken for a number, so
  // a missing parameter shows plainly in a failed comparison.
  std::string Param(Widgets::Label* label, const char16_t* name) {
    for (const TextLib::TextEntry::Param& p : label->GetText().GetParams()) {
      if (std::u16string(p.name.c_str()) == name) {
        const char16_t* v = p.value.text.c_str();
        return std::string(v, v + std::char_traits<char16_t>::length(v));
      }
    }
    return "<none>";
  }

  fs::path m_previous;
  int m_options = 0;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  ChoiceDataViews m_layers;
  // The order of these members matters: the player is built on the engine and the texts manager on
  // the player's dictionaries, and destruction runs in reverse.
  KIV::CEngine engine;
  CZL_ZPlayer m_player{&engine};
  DefaultTextsManager m_texts{&m_player.GetTextDictionaries()};
  TextsManager* m_previousTexts = nullptr;
  ChoicePad m_pad;
  CZL_ZDefaultTransitionBehaviour m_transitions;
  CPageFactory* m_factory = nullptr;
  // Set by the test body; TearDown detaches its controller and closes its movie file.
  Widgets::View* m_view = nullptr;
};

TEST_F(QuickRaceChoicePageTest, ThePadChoosesRiderBikeAndTrackAndTheCommitFillsThePlayersChoice) {
  m_view = m_factory->CreateViewByName("QuickRaceChoice");
  ASSERT_NE(m_view, nullptr) << "the game's descriptor list holds the page";
  auto* page = dynamic_cast<Widgets::DynamicTableView*>(m_view);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetFlashFile(), nullptr);
  // Waits until the page accepts navigation, since the presses below depend on it. The limit of
  // 120 frames keeps a page that never gets there from hanging the test.
  for (int frame = 0; frame < 120 && page->GetFlashFile()->GetNavigationManager()->IsNavigationDisabled(); ++frame) {
    Frames(1);
  }
  Frames(3);
  ASSERT_GE(DB::GetPilotCount(), ChoiceController::kRows);
  ASSERT_GE(DB::GetTrackCount(), 2);
  GameData::PlayerChoice choice;
  ChoiceController controller(page, &choice);
  m_view->SetController(&controller);
  controller.Fill();
  Frames(2);

  // The six rows show the database's first six riders and their places; the switches their first entries.
  ZTK_Table& table = page->GetTable();
  ASSERT_TRUE(table.IsCreated());
  ASSERT_EQ(table.GetRowCount(), 6);
  EXPECT_EQ(DB::GetPilotAt(0)->GetCompleteName().GetKey(), CObjectId("PIL_01_NAME"));
  for (int j = 0; j < 6; ++j) {
    ZTK_TableObjectSet* row = table.GetRow(j)->GetVisibleSet();
    ASSERT_NE(row, nullptr) << "row " << j;
    ASSERT_NE(row->GetPlacedObject(), nullptr) << "row " << j << " holds its clip";
    EXPECT_TRUE(row->GetPlacedObject()->IsVisible()) << "row " << j;
    EXPECT_EQ(table.GetRow(j)->GetState(), 0) << "row " << j;
    const DB::IPilot* pilot = DB::GetPilotAt(static_cast<KIV::uint32>(j));
    EXPECT_EQ(row->GetLabel(0)->GetText().GetKey(), pilot->GetCompleteName().GetKey()) << "row " << j;
    EXPECT_EQ(Utf8(row->GetLabel(1)->GetText()), std::to_string(j + 1) + ".") << "row " << j;
  }
  ASSERT_NE(controller.bikeSwitch->GetValueLabel().GetPlacedObject(), nullptr) << "the bike switch shows its value";
  EXPECT_EQ(controller.bikeSwitch->GetValue(), 0);
  EXPECT_EQ(controller.trackSwitch->GetValue(), 0);
  EXPECT_EQ(controller.trackSwitch->GetValueLabel().GetText().GetKey(), DB::GetTrackAt(0)->m_Name.GetKey());
  EXPECT_EQ(controller.bikeSwitch->GetValueLabel().GetText().GetKey(),
            DB::FindVehicle(DB::GetPilotAt(0)->GetVehicleId())->m_Name.GetKey());
  auto* place = dynamic_cast<Widgets::Label*>(m_view->FindChild("TXT_place", true));
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->GetText().GetKey(), CObjectId("QUICKRACE_CHOICE_PLACE"));
  EXPECT_EQ(Param(place, u"Place"), "1");
  EXPECT_EQ(Param(place, u"Count"), "6");
  // The drawn frame holds the glyphs of these texts, in the game's font.
  const std::vector<Widgets::Label*> values = {&controller.bikeSwitch->GetValueLabel(),
                                                &controller.trackSwitch->GetValueLabel(), place};
  std::string shown;
  const int before = ShownGlyphs(&m_player.GetTextDictionaries(), page, values, &shown);
  // Finding the count inside the sentence shows that the dictionary text was built with its
  // parameters filled in.
  EXPECT_NE(shown.find(" of 6"), std::string::npos) << shown;
  // Equality works both ways: every character of the listed texts is drawn, and nothing else on
  // the page is drawn in that font.
  EXPECT_EQ(DrawnGlyphs(engine, m_player, m_view), before) << shown;
  auto* machine = dynamic_cast<Widgets::FSMBehaviour*>(m_view->FindChild("ChoiceMachine", true));
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->GetCurrentState(), CObjectId("ChooseRider"));

  // Down twice: the third rider, whose place the line tells; OK moves on to the bike.
  Press(ZL_POV_DOWN);
  Press(ZL_POV_DOWN);
  EXPECT_EQ(controller.focus, 2);
  EXPECT_EQ(Param(place, u"Place"), "3") << "the third rider of six";
  Press(ZL_BUTTON_OK);
  // Read from the machine itself, so this checks the page's own transition and not just the
  // controller's change of focus.
  EXPECT_EQ(machine->GetCurrentState(), CObjectId("ChooseBike"));
  // The bike's next arrow: the riders' second bike.
  ASSERT_GE(controller.bikeSwitch->GetListModel()->GetLastIndex(), 1) << "the six riders ride two bikes";
  // Needs the second bike checked above: the list does not wrap, so with a single entry the value
  // would stay 0.
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(controller.bikeSwitch->GetValue(), 1);
  EXPECT_EQ(controller.trackSwitch->GetValue(), 0) << "only the focused switch moves";
  Press(ZL_BUTTON_OK);
  EXPECT_EQ(machine->GetCurrentState(), CObjectId("ChooseTrack"));
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(controller.trackSwitch->GetValue(), 1);
  EXPECT_EQ(controller.trackSwitch->GetValueLabel().GetText().GetKey(), DB::GetTrackAt(1)->m_Name.GetKey());
  Press(ZL_BUTTON_OK);
  shown.clear();
  // Counted afresh because the chosen bike and track may have names of another length than the
  // first ones.
  const int after = ShownGlyphs(&m_player.GetTextDictionaries(), page, values, &shown);
  EXPECT_NE(shown.find("Rider 3 of 6"), std::string::npos) << shown;
  EXPECT_EQ(DrawnGlyphs(engine, m_player, m_view), after) << shown;

  // The two presses to the right are absent: the switches change their values without sending the
  // controller an action.
  EXPECT_EQ(controller.heard, (std::vector<std::string>{"RIDER_DOWN", "RIDER_DOWN", "RIDER_CHOSEN", "BIKE_CHOSEN",
                                                        "CHOICE_COMMIT"}));
  EXPECT_EQ(choice.GetPilotId(0), DB::GetPilotAt(2)->GetId()) << "the third rider";
  EXPECT_EQ(choice.TrackId, DB::GetTrackAt(1)->m_Key);
  // The switch hands back the list that Fill gave it, so the cast reaches its keys; entry 1 is the
  // bike picked with the single step to the right.
  EXPECT_EQ(choice.m_ReservedId, dynamic_cast<EntryList*>(controller.bikeSwitch->GetListModel())->keys[1]);
}

}  // namespace quick_race_choice_page_tests

#endif
