/*
 * Moves eight HUD settings between the options module and the page's value lists by way of two
 * index maps, one for the choices on screen and one for those found on entry. Entering matches
 * each module value against its list and stores the index in both maps; list events then change
 * only the current map. Back or OK compares the maps and, on a difference, turns the indices back
 * into module values before asking for the save. The option table's order ties these steps
 * together, because a row's position is also its option number.
 */
#include "screens/frontend/VideoOptionsController.h"

#include "modules/ModuleInterfaces.h"
#include "screens/options/OptionLists.h"
#include "widgets/dataview/IArrayModel.h"

namespace {

constexpr const char* kVideoOptionsDataView = "VideoOptionsDV";

enum class VideoOptionField { kBool, kId };

// The eight options in writing order: the identifier name, its value list and the field of the list's
// elements that holds a choice's value.
struct VideoOptionRow {
  const char* name;
  const char* list;
  VideoOptionField field;
};
// VideoOptionFlag and VideoOptionWriteFlag switch on the row's position, so a row moved here must
// move in both switches too.
constexpr VideoOptionRow kVideoOptionRows[VideoOptionsController::kOptionCount] = {
    {"LENGTH_UNITS_ID", "UnitsOfLengthValues", VideoOptionField::kBool},
    {"DIRECTIONAL_HELP_ID", "DirectionalHelpValues", VideoOptionField::kId},
    {"POSITION_INDICATOR_ID", "PositionIndicatorValues", VideoOptionField::kBool},
    {"TIMING_INDICATOR_ID", "TimingValues", VideoOptionField::kBool},
    {"LAP_INDICATOR_ID", "LapIndicatorValues", VideoOptionField::kBool},
    {"GAUGE_INDICATOR_ID", "GaugeValues", VideoOptionField::kBool},
    {"RIDER_NAME_INDICATOR_ID", "RiderNameValues", VideoOptionField::kBool},
    {"INFO_BOX_ID", "InfoBoxValues", VideoOptionField::kBool},
};

// The argument must be 0, 1 or 2, since it indexes the array directly.
const CObjectId& VideoHelpId(int which) {
  static const CObjectId s_ids[] = {CObjectId("MAP_HELP"), CObjectId("ARROWS_HELP"), CObjectId("NO_HELP")};
  return s_ids[which];
}

// The module's value of option i: a flag, or for the directional help its identifier.
bool VideoOptionFlag(IOptionsModule& options, int i) {
  // Option 1 has no case because its row is of kind kId: Fill and Apply handle it through
  // identifiers instead of flags.
  switch (i) {
    case 0: return options.GetMeterUnit();
    case 2: return options.GetPositionIndicator();
    case 3: return options.GetTiming();
    case 4: return options.GetLapIndicator();
    case 5: return options.GetGauge();
    case 6: return options.GetShowPlayerIndicator();
    case 7: return options.GetInfoBox();
    default: return false;
  }
}
void VideoOptionWriteFlag(IOptionsModule& options, int i, bool value) {
  switch (i) {
    case 0: options.SetMeterUnit(value); break;
    case 2: options.SetPositionIndicator(value); break;
    case 3: options.SetTiming(value); break;
    case 4: options.SetLapIndicator(value); break;
    case 5: options.SetGauge(value); break;
    case 6: options.SetShowPlayerIndicator(value); break;
    case 7: options.SetInfoBox(value); break;
    default: break;
  }
}
// The map flag is tested first, so it wins if the module has both flags set; with neither set the
// result is NO_HELP.
const CObjectId& VideoOptionHelp(IOptionsModule& options) {
  if (options.GetMapDirectional()) return VideoHelpId(0);
  if (options.GetArrowsDirectional()) return VideoHelpId(1);
  return VideoHelpId(2);
}

}  // namespace

const ClassID& VideoOptionsController::StaticClassId() {
  static const Screens::PageClassId id("VideoOptionsController");
  return id;
}

VideoOptionsController::VideoOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args), m_focusListId("VideOptionsFocusChanged") {
  m_current.Reserve(10);
  m_entry.Reserve(10);
  // The identifiers keep the table's order, so m_optionIds[i] and kVideoOptionRows[i] speak of the
  // same option.
  for (int i = 0; i < kOptionCount; ++i) m_optionIds[i] = CObjectId(kVideoOptionRows[i].name);
  Screens::SubscribeListEvent(m_listChanged, this, Screens::kListItemChanged, &VideoOptionsController::OnListChanged);
}

VideoOptionsController::~VideoOptionsController() { m_listChanged.Leave(); }

void VideoOptionsController::OnEnter() {
  Fill();
  // Fill returns early without the module or the view; on a first entry the map is then still
  // empty and there are no choices to log.
  if (m_current.Count() != kOptionCount) return;
  KIV::uint32 at[kOptionCount];
  for (int i = 0; i < kOptionCount; ++i) at[i] = GetCurrentIndex(kVideoOptionRows[i].name);
  Screens::OptionsPageLog().Info("the HUD page opens on the choices %u %u %u %u %u %u %u %u", at[0], at[1], at[2], at[3],
                                 at[4], at[5], at[6], at[7]);
}

void VideoOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("BACK_PRESSED") || name.Equals("OK_PRESSED")) {
    // Both buttons save alike. Apply comes before the action goes out, so the module already holds
    // the new values when SAVE_OPTIONS is handled.
    if (HasChanges()) {
      Apply();
      SendAction("SAVE_OPTIONS");
    } else {
      SendAction("BACK");
    }
  } else if (name.Equals("BACK_CONFIRM")) {
    // Leaves without Apply, so the choices made on the page do not reach the module.
    SendAction("BACK");
  }
}

// Compares positions with those found on entry, not a history of events: an option entered at 2,
// moved to 3 and back to 2 counts as unchanged. An option with no entry index counts as changed,
// which happens when a list event arrives although Fill has stored nothing.
bool VideoOptionsController::HasChanges() const {
  for (int i = 0; i < m_current.Count(); ++i) {
    const KIV::uint32* entry = m_entry.Find(m_current[i].key);
    if (entry == nullptr || *entry != m_current[i].value) return true;
  }
  return false;
}

KIV::uint32 VideoOptionsController::GetCurrentIndex(const char* optionName) const {
  const KIV::uint32* index = m_current.Find(CObjectId(optionName));
  return index != nullptr ? *index : 0u;
}

void VideoOptionsController::OnListChanged(Widgets::ListEventParam& param) {
  if (param.m_szName == nullptr) return;
  const CObjectId list(param.m_szName);
  // Focus events come through the same subscription and carry no choice, so they are dropped
  // before the option lookup.
  if (list == m_focusListId) return;
  for (const CObjectId& option : m_optionIds) {
    if (option != list) continue;
    // A negative item is stored as 0, so -1 selects the first element instead of wrapping to a
    // huge unsigned index.
    m_current.InsertOrAssign(option, static_cast<KIV::uint32>(param.m_iItem < 0 ? 0 : param.m_iItem));
    return;
  }
}

// Rebuilds both maps from the module, dropping choices that were not applied. Without the module
// or the view it leaves the maps and the rows untouched.
void VideoOptionsController::Fill() {
  IOptionsModule* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kVideoOptionsDataView);
  if (options == nullptr || view == nullptr) return;
  m_current.Clear();
  m_entry.Clear();
  for (int i = 0; i < kOptionCount; ++i) {
    const VideoOptionRow& row = kVideoOptionRows[i];
    Widgets::DataView::IArrayModel* values = Screens::FindArrayChild(view, row.list);
    // Stays 0 if the list is absent or no element matches, so the option then shows its first
    // element.
    KIV::uint32 found = 0;
    const unsigned count = values != nullptr ? values->GetCount() : 0u;
    for (unsigned e = 0; e < count; ++e) {
      Widgets::DataView::IModel* element = values->GetItem(e);
      bool match = false;
      if (row.field == VideoOptionField::kBool) {
        bool value = false;
        // The element must have a readable value and that value must agree. With the module's flag
        // true and a list of false, true, element 0 fails and element 1 gives the index 1.
        match = Screens::ReadValueAt(element, "BoolValue", value) && value == VideoOptionFlag(*options, i);
      } else {
        CObjectId value;
        match = Screens::ReadValueAt(element, "IDValue", value) && value == VideoOptionHelp(*options);
      }
      if (match) {
        found = e;
        break;
      }
    }
    // Both maps get the same index, so HasChanges is false straight after filling, even for an
    // option that matched nothing.
    m_current.InsertOrAssign(m_optionIds[i], found);
    m_entry.InsertOrAssign(m_optionIds[i], found);
  }
  if (Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options")) {
    for (unsigned r = 0; r < rows->GetCount(); ++r) {
      KIV::TString<char> optionId;
      Screens::ReadValueAt(rows->GetItem(r), "OptionId", optionId);
      // Rows are found by their OptionId, so their order in the view need not follow the table; a
      // row with an unknown identifier gets index 0.
      const KIV::uint32* index = m_current.Find(CObjectId(optionId.c_str()));
      Screens::SetRowValue(rows, r, "CurrentIndex", index != nullptr ? *index : 0u);
    }
  }
  view->Commit();
}

void VideoOptionsController::Apply() {
  IOptionsModule* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kVideoOptionsDataView);
  if (options == nullptr || view == nullptr) return;
  // Every option is written, changed or not. One whose module value matched no element on entry
  // therefore takes the value of element 0 as soon as another option's change leads here.
  for (int i = 0; i < kOptionCount; ++i) {
    const VideoOptionRow& row = kVideoOptionRows[i];
    Widgets::DataView::IArrayModel* values = Screens::FindArrayChild(view, row.list);
    const KIV::uint32 index = GetCurrentIndex(row.name);
    // A stored index past the list writes false, or the empty-name identifier (no help).
    Widgets::DataView::IModel* element = values != nullptr && index < values->GetCount() ? values->GetItem(index) : nullptr;
    if (row.field == VideoOptionField::kBool) {
      bool value = false;
      Screens::ReadValueAt(element, "BoolValue", value);
      VideoOptionWriteFlag(*options, i, value);
    } else {
      CObjectId help("");
      Screens::ReadValueAt(element, "IDValue", help);
      // Both flags are cleared first, so at most one is switched on below, and any identifier
      // other than the map or arrows one leaves both off.
      options->SetMapDirectional(false);
      options->SetArrowsDirectional(false);
      if (help == VideoHelpId(0)) {
        options->SetMapDirectional(true);
      } else if (help == VideoHelpId(1)) {
        options->SetArrowsDirectional(true);
      }
    }
  }
  view->Commit();
}
