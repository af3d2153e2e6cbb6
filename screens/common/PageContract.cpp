/*
 * Gives pages shared steps for finding data views through the layer manager, reading and writing
 * typed values below them, and publishing a page in its registry context. The fill functions copy
 * options and database texts into a view, skipping a value whose source is missing. They open no
 * commit guard, so the commit is left to the caller, while MoveListFocus holds its own.
 */
#include "screens/common/PageContract.h"

#include <cstring>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/layers/LayerManager.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/views/ViewActions.h"
#include "kiv/meta/MetadataRegistry.h"

namespace Screens {

// Two null names do not match: null on either side gives false, since strcmp needs both strings.
bool IsListEventFor(const char* eventListName, const char* listName) {
  if (eventListName == nullptr || listName == nullptr) return false;
  return std::strcmp(eventListName, listName) == 0;
}

Widgets::DataView::IModel* FindDataView(const char* name) {
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  if (layers == nullptr || name == nullptr) return nullptr;
  return layers->FindSharedDataViewOf(CObjectId(name));
}

Widgets::DataView::IArrayModel* FindArrayChild(Widgets::DataView::IModel* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  Widgets::DataView::IModel* child = parent->FindByPath(name);
  // The type id is compared before the cast, so a plain value of that name gives null, as a
  // missing child does.
  if (child == nullptr || child->GetValueTypeId() != Widgets::DataView::ArrayTypeId()) return nullptr;
  return dynamic_cast<Widgets::DataView::IArrayModel*>(child);
}

bool ReadIntChild(Widgets::DataView::IModel* parent, const char* name, int& out) {
  return ReadValueAt<int>(parent, name, out);
}

int ComputeStartingIndex(Widgets::DataView::IModel* listView, int current, int rows) {
  int focus = 0;
  if (!ReadIntChild(listView, "FocusIndex", focus)) return 0;
  int start = current - focus;
  // The loop below would never end with a row count of zero or less, so here a negative start just
  // becomes 0 and a positive one is kept.
  if (rows <= 0) return start < 0 ? 0 : start;
  while (start < 0) start += rows;
  // With current 1, focus 3 and 5 rows, start goes from -2 to 3. A start at or past the row count
  // is not reduced.
  return start;
}

PublishedController::PublishedController(KIV::MetadataRegistryContext* context, void* page,
                                         KIV::Metadata::Class* metadata)
    : m_pContext(nullptr) {
  if (context == nullptr || page == nullptr || metadata == nullptr) return;
  // The context is remembered only when the entry was added, so the destructor removes nothing
  // this object did not publish. The context must outlive this object.
  if (context->AddEntry(kEntryName, page, metadata)) m_pContext = context;
}

PublishedController::~PublishedController() {
  if (m_pContext != nullptr) m_pContext->RemoveEntry(kEntryName);
}

}  // namespace Screens

namespace Screens {

KIV::int32 FillRaceOptionRows(Widgets::DataView::IModel* view, IOptionsModule* options, IRaceOptionsModule* raceOptions) {
  static const char* const kDifficultyKeys[] = {"AI_DIFFICULTY_EASY", "AI_DIFFICULTY_MEDIUM", "AI_DIFFICULTY_HARD",
                                                "AI_DIFFICULTY_REALISTIC"};
  if (options != nullptr) {
    if (const DB::SimulationLevel* level = DB::FindSimulationLevel(options->GetSimulationLevelId())) {
      SetValue(view, "Simulation", level->m_Text);
    }
  }
  // The simulation row is already written at this point, even when -1 is returned.
  if (raceOptions == nullptr) return -1;
  const KIV::int32 difficulty = raceOptions->GetAiDifficulty();
  if (difficulty >= 0 && difficulty < 4) {
    SetValue(view, "Difficulty", TextLib::TextEntry::FromKey(kDifficultyKeys[difficulty], 0));
  }
  if (const DB::OptionWeekendSessionSet* sessions = DB::FindOptionWeekendSessionSet(raceOptions->GetWeekendSession())) {
    SetValue(view, "Session", sessions->m_Name);
  }
  // The raw value is returned, also when it lies outside 0 to 3 and no difficulty text was
  // written.
  return difficulty;
}

bool LoadTextureDirectly(ViewController& page, const KIV::TString<char>& image) {
  ActionRequest request = page.QueryDefaultProvider(Widgets::ViewActionId(Widgets::kDirectLoadTexture));
  if (!request.IsValid()) return false;
  KIV::GVariant name;
  name.SetString(image.c_str());
  KIV::GVariant direct;
  direct.SetBool(true);
  // The provider receives the arguments by position: the image name first, then the direct flag.
  // The true returned below means the request was sent, not that the texture has loaded.
  request.AddArgument(name);
  request.AddArgument(direct);
  request.Send();
  return true;
}

bool MoveListFocus(ViewController& page, Widgets::DataView::IModel* view, unsigned item, unsigned& was, bool& restarted) {
  restarted = false;
  // The index must be an unsigned model; one of another type counts as missing.
  if (!ReadValueAt(view, "CurrentIndex", was) || was == item) return false;
  // Opened after the early return, so an unchanged focus commits nothing, and held until the reset
  // and the new index are both done.
  Widgets::DataView::ModelCommitGuard commit(view);
  ActionRequest reset = page.QueryDefaultProvider(Widgets::ViewActionId(Widgets::kSetResetAllAction));
  restarted = reset.IsValid();
  if (restarted) reset.Send();
  SetValue(view, "CurrentIndex", item);
  return true;
}

void FillRidingHelpsData(Widgets::DataView::IModel* view, IOptionsModule* options) {
  if (view == nullptr || options == nullptr) return;
  if (const DB::SimulationLevel* level = DB::FindSimulationLevel(options->GetSimulationLevelId())) {
    SetValue(view, "SimulationLevel", level->m_Text);
  }
  // The cast makes SetValue write an int, because the template takes the model's type from its
  // argument.
  SetValue(view, "AutoBrake", static_cast<int>(options->GetAutoBrake(true)));
  SetValue(view, "JointsBrake", options->GetJointBrakes(true));
  SetValue(view, "AutoRiderWeight", options->GetAutoRiderWeight(true));
  SetValue(view, "AutoTrasmission", options->GetAutoTransmission(true));
}

}  // namespace Screens
