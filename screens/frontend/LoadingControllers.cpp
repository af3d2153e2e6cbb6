/*
 * Turns a loading context from the database into the rows of two data views, once per page entry.
 * The base OnEnter reads the page's parameters, finds the player's choices and calls the virtual
 * Fill, so the track page reaches its own fill by the same path. Both fills settle m_bTrackMode
 * before they call ChooseRows, because that flag decides whether the drawn indices stay or give
 * way to plain order. The random state and the row limit live in the base class and are changed by
 * the draw.
 */
#include "screens/frontend/LoadingControllers.h"


#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/frontend/LoadingViews.h"

namespace {

const KIV::LogContext& LoadingPagesLog() {
  static const KIV::LogContext log("/UI/SCREENS/LOADING");
  return log;
}

constexpr const char* kTipsDataView = "LoadingTipsDataView";
constexpr const char* kTracksDataView = "LoadingTracksDataView";

// Null without the choices module or when the lookup finds no track, so callers test the result.
const DB::Track* SelectedTrackOf(IPlayerChoices* choices) {
  return choices != nullptr ? DB::FindTrack(choices->GetTrackId()) : nullptr;
}

// "LENGTH_PARAM" with the number ("%u" metres or "%2.1f" miles) and the unit's short name.
TextLib::TextEntry LoadingTrackLengthText(KIV::int32 metres, bool metric) {
  // The number and its unit are entries nested in this one: 5000 metres give 5000 with
  // METERS_SHORT, or 5000 * 0.00062150403, about 3.1, with MILES_SHORT.
  TextLib::TextEntry text = TextLib::TextEntry::FromKey("LENGTH_PARAM", 0);
  TextLib::TextEntry number;
  if (metric) {
    number.SetInt(static_cast<KIV::int32>(static_cast<KIV::uint32>(metres < 0 ? 0 : metres)), 0);
  } else {
    // One decimal ("%2.1f").
    number.SetReal(static_cast<float>(metres) * TrackLoadingController::kMilesPerMetre);
  }
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"Length"), number);
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"LengthUnit"),
                     TextLib::TextEntry::FromKey(metric ? "METERS_SHORT" : "MILES_SHORT", 0));
  return text;
}

}  // namespace

// ---- LoadingController

const ClassID& LoadingController::StaticClassId() {
  static const Screens::PageClassId id("LoadingController");
  return id;
}

// The clock seeds the draw; calling SetRandomState before OnEnter makes the choice of tips
// repeatable.
LoadingController::LoadingController(const ViewControllerCreationArgs& args)
    : ViewController(args), m_oContext(""), m_uiRandomState(LoadingSeedFromClock()) {}

void LoadingController::OnEnter() {
  KIV::GVariant value;
  if (GetParam("Context", value) && value.GetType() == KIV::kVariantObjectId) m_oContext = value.GetId();
  // A negative count turns into a very large unsigned one, -1 into 4294967295, and ChooseTips then
  // cuts it to the number of entries.
  if (GetParam("MaxNumTips", value) && value.GetType() == KIV::kVariantInt) {
    m_uiMaxNumTips = static_cast<KIV::uint32>(value.GetInt());
  }
  m_pPlayerChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  // Last, since Fill reads the context, the limit and the choices set above.
  Fill();
}

// Draws until k different indices are found and drops repeats, so more draws are wasted as k nears
// n. With maxTips 10 and n 4, k is 4 and out ends as some order of 0 to 3. With n 0, k is 0 and
// the modulo by n is not reached.
void LoadingController::ChooseTips(KIV::int32& state, KIV::uint32& maxTips, KIV::uint32 n, KIV::CGrowableArray<int>& out) {
  out.Clear();
  const KIV::uint32 k = maxTips < n ? maxTips : n;
  maxTips = k;
  while (static_cast<KIV::uint32>(out.Count()) < k) {
    Ran0Random::NextInt(state);
    const int index = static_cast<int>(static_cast<KIV::uint32>(state) % n);
    if (out.Find(index) < 0) out.PushBack(index);
  }
}

void LoadingController::ChooseRows(const DB::LoadingContext& context, KIV::CGrowableArray<int>& rows) {
  ChooseTips(m_uiRandomState, m_uiMaxNumTips, static_cast<KIV::uint32>(context.m_LoadingInfos.m_Entries.Count()), rows);
  // In track mode the draw only settles how many rows there are: a limit of 3 on 6 entries gives
  // 0, 1, 2.
  if (!m_bTrackMode) return;
  for (int i = 0; i < rows.Count(); ++i) rows[i] = i;
}

void LoadingController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kTipsDataView);
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, "Items");
  if (items == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const DB::LoadingContext* context = nullptr;
  // Without the choices module, "Tracks" is looked up like any other context id and the rows are
  // drawn.
  if (m_oContext == CObjectId("Tracks") && m_pPlayerChoices != nullptr) {
    const DB::Track* track = SelectedTrackOf(m_pPlayerChoices);
    if (track == nullptr) return;
    context = DB::FindLoadingContext(track->m_LoadingContext);
    m_bTrackMode = true;
  } else {
    context = DB::FindLoadingContext(m_oContext);
  }
  if (context == nullptr) return;
  KIV::CGrowableArray<int> rows;
  ChooseRows(*context, rows);
  items->Resize(static_cast<unsigned>(rows.Count()));
  for (int i = 0; i < rows.Count(); ++i) {
    const DB::LoadingInfo& entry = *context->m_LoadingInfos.m_Entries[rows[i]];
    const unsigned row = static_cast<unsigned>(i);
    Screens::SetRowValue(items, row, "Title", entry.m_Title);
    Screens::SetRowValue(items, row, "Info", entry.m_Info);
    Screens::SetRowValue(items, row, "Image", entry.m_SmallImage);
    if (m_bTrackMode) Screens::SetRowValue(items, row, "ImageTrack", entry.m_LargeImage);
  }
  LoadingPagesLog().Info("%d loading tip(s) shown", rows.Count());
}

// ---- TrackLoadingController

const ClassID& TrackLoadingController::StaticClassId() {
  static const Screens::PageClassId id("TrackLoadingController", LoadingController::StaticClassId());
  return id;
}

TrackLoadingController::TrackLoadingController(const ViewControllerCreationArgs& args) : LoadingController(args) {
  m_pOptions = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
}

void TrackLoadingController::OnEnter() {
  // The macro controller may have got its modules after the page was made.
  if (m_pOptions == nullptr) m_pOptions = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  // Comes after the lookup because the base's OnEnter runs the overridden Fill, which needs
  // m_pOptions for the length's unit.
  LoadingController::OnEnter();
}

void TrackLoadingController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kTracksDataView);
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, "Items");
  if (items == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const DB::Track* track = SelectedTrackOf(m_pPlayerChoices);
  CObjectId contextId("");
  // The track's own context is only a candidate: it stays for "Tracks", while any other page
  // context replaces it below. The track's name and length are still shown in that case.
  if (m_pPlayerChoices != nullptr && track != nullptr) contextId = track->m_LoadingContext;
  if (m_oContext == CObjectId("Tracks") && m_pPlayerChoices != nullptr) {
    m_bTrackMode = true;
  } else {
    contextId = m_oContext;
  }
  const DB::LoadingContext* context = DB::FindLoadingContext(contextId);
  KIV::CGrowableArray<int> rows;
  if (context != nullptr) {
    ChooseRows(*context, rows);
    items->Resize(static_cast<unsigned>(rows.Count()));
    if (track != nullptr) {
      Screens::SetValue(view, "TrackName", track->m_Name);
      Screens::SetValue(view, "Terrain", track->m_Terrain);
      if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) Screens::SetValue(view, "Flag", nation->m_BigImage);
    }
  }
  // The length needs the track and the options but no context, so it is written before the return
  // for a missing context.
  if (m_pOptions != nullptr && track != nullptr) {
    Screens::SetValue(view, "TrackLength", LoadingTrackLengthText(track->m_LengthMt, m_pOptions->GetMeterUnit()));
  }
  if (context == nullptr) return;
  for (int i = 0; i < rows.Count(); ++i) {
    const DB::LoadingInfo& entry = *context->m_LoadingInfos.m_Entries[rows[i]];
    const unsigned row = static_cast<unsigned>(i);
    Screens::SetRowValue(items, row, "Image", entry.m_SmallImage);
    if (m_bTrackMode) Screens::SetRowValue(items, row, "ImageTrack", entry.m_LargeImage);
  }
  LoadingPagesLog().Info("track loading page: %d row(s)%s", rows.Count(), track != nullptr ? ", the track's data" : "");
}
