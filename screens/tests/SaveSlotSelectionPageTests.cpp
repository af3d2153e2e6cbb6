// The save-slot selection page behind the save system's selection UI, with the championship's row
// converter: the rows a player reads for the package's slots, and the pad's walk over them.

#include <gtest/gtest.h>

#include "flow/modes/ChampionshipSlotConverter.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "modules/saves/SaveHeaders.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/core/Enumeration.h"
#include "screens/frontend/SaveSelectionPageProvider.h"
#include "screens/frontend/SaveSelectionPageView.h"

namespace {

using SaveSystem::EnumeratedInstance;
using SaveSystem::SaveListEntry;

const CObjectId kPackage("Championship");

EnumeratedInstance* Slot(int slot, KIV::int32 state) {
  auto* entry = MemNew<EnumeratedInstance>(kPackage, false);
  entry->SetName("Championship");
  entry->SetSlot(slot);
  entry->m_iState = state;
  return entry;
}

TextLib::TextEntry::ParamValue Param(const TextLib::TextEntry& text, const char16_t* name) {
  for (const TextLib::TextEntry::Param& param : text.GetParams()) {
    if (param.name == TextLib::TextEntry::ParamName(name)) return param.value;
  }
  return {};
}

// What each slot reads as, by what the slot holds and what the shared header says.
TEST(ChampionshipSlotRows, EachSlotReadsAsEmptySavedEndedOrTheSeasonInProgress) {
  ChampionshipSlotConverter::SavedSeason season;
  season.m_iSlot = 1;
  season.m_iWeekend = 1;
  season.m_iWeekends = 4;
  struct Case {
    const char* name;
    int slot;
    KIV::int32 state;
    bool started;
    bool withSeason;
    int result;
    const char* key;
  };
  for (const Case& c : {Case{"unused slot", 0, SaveListEntry::kNotPresent, true, true, 0, "SAVESLOT_EMPTY"},
                        Case{"another slot's season", 0, SaveListEntry::kValid, true, true, 0, "SAVESLOT_SAVED"},
                        Case{"the header's season", 1, SaveListEntry::kValid, true, true, 0, "SAVESLOT_IN_PROGRESS"},
                        Case{"the header's season ended", 1, SaveListEntry::kValid, false, true, 0, "SAVESLOT_ENDED"},
                        Case{"no championship running", 1, SaveListEntry::kValid, true, false, 0, "SAVESLOT_SAVED"},
                        Case{"damaged slot", 1, SaveListEntry::kDamaged, true, true, 2, nullptr}}) {
    SCOPED_TRACE(c.name);
    season.m_bStarted = c.started;
    ChampionshipSlotConverter::SetSavedSeason(c.withSeason ? &season : nullptr);
    EnumeratedInstance* entry = Slot(c.slot, c.state);
    ChampionshipSlotConverter converter;
    TextLib::TextEntry row;
    EXPECT_EQ(converter.ConvertRow(row, entry), c.result);
    if (c.key != nullptr) {
      EXPECT_EQ(row.GetKey(), CObjectId(c.key));
      EXPECT_EQ(std::u16string(Param(row, u"slot").text.c_str()), c.slot == 0 ? u"1" : u"2");
    }
    if (c.key != nullptr && std::string(c.key) == "SAVESLOT_IN_PROGRESS") {
      EXPECT_EQ(std::u16string(Param(row, u"weekend").text.c_str()), u"2");
      EXPECT_EQ(std::u16string(Param(row, u"weekends").text.c_str()), u"4");
    }
    MemDelete(entry);
  }
  ChampionshipSlotConverter converter;
  TextLib::TextEntry row;
  EXPECT_EQ(converter.ConvertRow(row, nullptr), 2);
  ChampionshipSlotConverter::SetSavedSeason(nullptr);
}

// The shared header's slot is part of what it stores; one saved before the slots read as slot 0.
TEST(ChampionshipSlotRows, TheHeaderStoresTheSlotOfItsSeason) {
  const KIV::Metadata::Class* metadata = SaveGame::ChampSaveHeader::GetMetadata();
  ASSERT_NE(metadata->GetProperty("Slot"), nullptr);
  EXPECT_EQ(SaveGame::ChampSaveHeader().Slot, 0);
}

class SaveSlotPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ChampionshipSlotConverter::Register();
    m_provider = MemNew<SaveSelectionPageProvider>();
    ASSERT_TRUE(m_ui.RegisterProvider(CObjectId(SaveSelectionPageProvider::kId), m_provider, true));
    ASSERT_TRUE(m_ui.RegisterItemUI(kPackage, CObjectId(SaveSelectionPageProvider::kId),
                                    CObjectId(ChampionshipSlotConverter::kId)));
    m_season.m_iSlot = 0;
    m_season.m_bStarted = true;
    m_season.m_iWeekends = 2;
    ChampionshipSlotConverter::SetSavedSeason(&m_season);
    m_list.Push(Slot(0, SaveListEntry::kValid));
    m_list.Push(Slot(1, SaveListEntry::kNotPresent));
    m_list.Push(Slot(2, SaveListEntry::kDamaged));
    m_response = m_ui.CreateResponse();
    m_options = m_ui.CreateOptions();
  }
  void TearDown() override {
    ChampionshipSlotConverter::SetSavedSeason(nullptr);
    m_ui.DestroyResponse(m_response);
    m_ui.DestroyOptions(m_options);
    m_list.DeleteAll();
  }
  // Opened as the selection behaviour opens it.
  SaveSelectionPageView* Open(bool letSelectCorrupted) {
    KIV::GVariant value;
    value.SetBool(letSelectCorrupted);
    m_options->SetOption(CObjectId("LetSelectCorruptedItems"), value);
    value.SetInt(1);
    m_options->SetOption(CObjectId("MaxInstances"), value);
    m_ui.SetItemList(&m_list);
    if (!m_ui.Open(kPackage, m_response, m_options)) return nullptr;
    m_ui.AppendNewItems();
    m_ui.UpdateNewItemEntry();
    return SaveSelectionPageProvider::GetOpenView();
  }

  SaveGame::SaveItemSelectionUI m_ui;
  SaveSelectionPageProvider* m_provider = nullptr;
  ChampionshipSlotConverter::SavedSeason m_season;
  SaveSystem::EnumerationList m_list;
  SaveSystem::IItemSelectionUI::IItemSelectionResponse* m_response = nullptr;
  SaveSystem::IItemSelectionUI::IItemSelectionUIOptions* m_options = nullptr;
};

// Loading: only a slot that holds a season can be taken; UP and DOWN stop at the ends.
TEST_F(SaveSlotPage, ALoadTakesOnlyASlotThatHoldsASeason) {
  SaveSelectionPageView* view = Open(false);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetRowCount(), 3);
  EXPECT_EQ(view->GetRow(0).GetKey(), CObjectId("SAVESLOT_IN_PROGRESS"));
  EXPECT_EQ(view->GetRow(1).GetKey(), CObjectId("SAVESLOT_EMPTY"));
  EXPECT_EQ(view->GetRow(2).GetKey(), CObjectId("CORRUPTED_SAVE"));
  EXPECT_TRUE(view->IsElementEnabled("SelectionButton"));
  EXPECT_FALSE(view->MoveFocus(-1));
  EXPECT_TRUE(view->MoveFocus(1));
  EXPECT_FALSE(view->IsElementEnabled("SelectionButton"));
  EXPECT_FALSE(view->Accept());
  EXPECT_TRUE(view->MoveFocus(1));
  EXPECT_TRUE(view->IsElementEnabled("CorruptMessage"));
  EXPECT_FALSE(view->Accept());
  EXPECT_FALSE(view->MoveFocus(1));
  EXPECT_EQ(m_response->GetResponse(), SaveSystem::Ids::WAITING_RESPONSE);
  view->MoveFocus(-2);
  EXPECT_TRUE(view->Accept());
  EXPECT_EQ(m_response->GetResponse(), SaveSystem::Ids::ITEMSELECTED_RESPONSE);
  ASSERT_NE(m_response->GetSelectedItem(), nullptr);
  EXPECT_EQ(m_response->GetSelectedItem()->GetSlot(), 0);
  // The close takes the page away and the UI hears of it at once.
  EXPECT_TRUE(m_ui.Close(false));
  EXPECT_EQ(m_response->GetResponse(), SaveSystem::Ids::CLOSED_RESPONSE);
  EXPECT_EQ(SaveSelectionPageProvider::GetOpenView(), nullptr);
  EXPECT_EQ(m_ui.GetState(), 0);
}

// Saving: a slot that holds a season is overwritten on a second OK, an empty one on the first; BACK
// leaves without a choice, and the page opens again after.
TEST_F(SaveSlotPage, ASaveOverwritesOnASecondOkTakesAnEmptySlotAndBackLeaves) {
  KIV::GVariant confirm;
  confirm.SetBool(true);
  m_options->SetOption(CObjectId("NeedOverwriteConfirm"), confirm);
  SaveSelectionPageView* view = Open(true);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->Accept());
  EXPECT_TRUE(view->IsElementEnabled("OverwriteMessage"));
  EXPECT_EQ(m_response->GetResponse(), SaveSystem::Ids::WAITING_RESPONSE);
  // Moving away forgets the question.
  view->MoveFocus(1);
  EXPECT_FALSE(view->IsElementEnabled("OverwriteMessage"));
  view->MoveFocus(-1);
  EXPECT_FALSE(view->Accept());
  EXPECT_TRUE(view->Accept());
  ASSERT_NE(m_response->GetSelectedItem(), nullptr);
  EXPECT_EQ(m_response->GetSelectedItem()->GetSlot(), 0);
  m_ui.Close(false);

  m_response->SetResponse(CObjectId());
  view = Open(true);
  ASSERT_NE(view, nullptr);
  view->MoveFocus(1);
  EXPECT_TRUE(view->IsElementEnabled("SelectionButton"));
  EXPECT_TRUE(view->Accept());
  ASSERT_NE(m_response->GetSelectedItem(), nullptr);
  EXPECT_EQ(m_response->GetSelectedItem()->GetSlot(), 1);
  m_ui.Close(false);

  m_response->SetResponse(CObjectId());
  view = Open(true);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetRowCount(), 3);
  view->Back();
  EXPECT_EQ(m_response->GetResponse(), SaveSystem::Ids::BACK_RESPONSE);
  m_ui.Close(false);
  // A view that has closed takes no more of the pad.
  EXPECT_FALSE(view->Accept());
}

}  // namespace
