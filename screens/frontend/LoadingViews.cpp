/*
 * Drives the loading screens from the loading manager's close request to the moment the page
 * leaves. The base view only notes the request in OnNotify and acts on it in its next Update: it
 * either finishes at once or shows the confirm button and waits for the click in OnMovieEvent.
 * Texts are set up through OnDataOpen, which ClearPendingFocus calls with the page's data text.
 * Clips of the movie are offered to one part after another until one takes them, so the order in
 * each BindPlacedObj matters. Tips are drawn from a clock seed, again each time the label reports
 * the end of its run.
 */
#include "screens/frontend/LoadingViews.h"

#include <cstdio>

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "flow/controllers/LoadingManager.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "os/PerformanceCounter.h"

namespace {

const KIV::LogContext& LoadingViewsLog() {
  static const KIV::LogContext log("/UI/SCREENS/LOADING");
  return log;
}

LoadingTipSettings& TipSettingsStore() {
  static LoadingTipSettings settings;
  return settings;
}
// While true, the store holds values given by SetLoadingTipSettings and the database is not read.
bool g_tipSettingsSet = false;

// A part takes the clip when it has none yet and the clip is its own.
bool OfferLoadingPart(Widgets::FastWidget& part, CZL_ZPlacedObj* object) {
  // The test for a free part comes first, so a part that is already bound keeps its clip and the
  // new one goes on to the next candidate.
  return part.GetPlacedObject() == nullptr && part.LinkPlacedObj(object);
}

constexpr const char* kNavigationIcons = "GfxPak/IconsBtnNav.lib";

}  // namespace

namespace {
LoadingSeedClock g_loadingSeedClock = nullptr;
}  // namespace

// Replaces the time source of every seed taken through LoadingSeedFromClock, the controllers'
// included; null goes back to the performance counter.
void SetLoadingSeedClock(LoadingSeedClock clock) { g_loadingSeedClock = clock; }

// Keeps the low 32 bits of the time: 4294967301 microseconds, which is 2^32 + 5, give the seed 5.
// Times with bit 31 set give a negative seed.
KIV::int32 LoadingSeedFromClock() {
  const long long microseconds = g_loadingSeedClock != nullptr ? g_loadingSeedClock() : os::GetPerformanceTimeMicroseconds();
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<unsigned long long>(microseconds) & 0xFFFFFFFFull));
}

// Until settings are set by hand, each call rebuilds the store from the defaults and the database.
// The result refers to that shared store, so a later call can change what an earlier caller still
// holds.
const LoadingTipSettings& GetLoadingTipSettings() {
  LoadingTipSettings& settings = TipSettingsStore();
  if (g_tipSettingsSet) return settings;
  // The database's globals hold them; without their element the defaults stay.
  settings = LoadingTipSettings{};
  if (const DB::LoadingTipsConfig* config = DB::GetLoadingTipsConfig()) {
    settings.scrolling = config->m_Scrolling;
    settings.speed = config->m_ScrollSpeed;
    settings.scrollParam1 = config->m_ScrollParam1;
    settings.scrollParam2 = config->m_ScrollParam2;
    settings.pause = config->m_ScrollPause;
    // A negative count in the database leaves the default count in place.
    if (config->m_NumTips >= 0) settings.tipCount = static_cast<KIV::uint32>(config->m_NumTips);
  }
  return settings;
}
// The flag makes the given values win over the database until ResetLoadingTipSettings.
void SetLoadingTipSettings(const LoadingTipSettings& settings) {
  TipSettingsStore() = settings;
  g_tipSettingsSet = true;
}
// The old values stay in the store until the next GetLoadingTipSettings overwrites them.
void ResetLoadingTipSettings() { g_tipSettingsSet = false; }

// ---- LoadingTipsBehaviour

LoadingTipsBehaviour::LoadingTipsBehaviour(LoadingBaseView* view)
    : m_tips(std::make_unique<Widgets::Label>("TXT_tips", view)),
      m_title(std::make_unique<Widgets::Label>("TXT_title_tips", view)),
      m_table(std::make_unique<Widgets::Widget>("MOV_table", view)),
      m_pView(view) {
  // The label reports the ends of its scrolling to OnNotify, which then changes the tip.
  m_tips->AddObserver(this);
}

// Runs before the members are destroyed, so the label still exists when the observer is taken off.
LoadingTipsBehaviour::~LoadingTipsBehaviour() { m_tips->RemoveObserver(this); }

// Keys count from 1 with at least two digits: index 0 gives LOADING_TIP_01 and index 11 gives
// LOADING_TIP_12. The buffer holds the prefix and any int.
KIV::TString<char> LoadingTipsBehaviour::TipKey(int index) {
  char key[32];
  std::snprintf(key, sizeof key, "LOADING_TIP_%02d", index + 1);
  return KIV::TString<char>(key);
}

// The factor keeps the index below n even if u reaches 1: with n 20, a u of 1.0 gives 19.998 and
// so 19, and a u of 0.5 gives 9.999 and so 9. With n 0 the index is 0. The state is local, so the
// same seed and count give the same tip, and two draws in a row may repeat one.
int LoadingTipsBehaviour::DrawTip(KIV::int32 seed, KIV::uint32 n) {
  KIV::int32 state = seed;
  const float u = Ran0Random::NextFloat(state);
  return static_cast<int>(u * 0.9999f * static_cast<float>(n));
}

// Hiding the parts does not end the setup: the labels still get their texts and scroll values, and
// a tip is still drawn.
void LoadingTipsBehaviour::Setup(bool noTips) {
  if (noTips) {
    m_tips->SetVisible(false);
    m_title->SetVisible(false);
    m_table->SetVisible(false);
  }
  const LoadingTipSettings& settings = GetLoadingTipSettings();
  if (settings.scrolling) {
    // The sign of the speed gives the direction; the label's further scroll values pass through.
    m_tips->SetScrollingSpeed(settings.speed);
    // These two settings are stored as floats but serve as switches here: 0.0 is off, any other
    // value is on.
    m_tips->SetVerticalScroll(settings.scrollParam1 != 0.0f);
    m_tips->SetForceScrolling(settings.scrollParam2 != 0.0f);
    m_tips->SetTimeBeforeScrolling(settings.pause);
    m_tips->SetTextOffset(KIV::GVector2{0.0f, 0.0f});
  }
  // Must be stored before ShowTip, which draws from it now and again on each later notification.
  m_uiNumTips = settings.tipCount;
  m_title->SetTextKey("TIP", 0);
  ShowTip();
}

// Takes a fresh seed from the clock at each call, so no random state is kept between tips.
void LoadingTipsBehaviour::ShowTip() {
  const KIV::TString<char> key = TipKey(DrawTip(LoadingSeedFromClock(), m_uiNumTips));
  m_tips->SetTextKey(key.c_str(), 0);
  LoadingViewsLog().Info("tip \"%s\" shown on \"%s\"", key.c_str(), m_pView != nullptr ? m_pView->GetName() : "");
}

// Stops at the first part that takes the clip, so one clip is bound to one part.
bool LoadingTipsBehaviour::Offer(CZL_ZPlacedObj* object) {
  return OfferLoadingPart(*m_tips, object) || OfferLoadingPart(*m_title, object) || OfferLoadingPart(*m_table, object);
}

// Only two pairs of kind and value change the tip, (0, 1) and (1, -1); (0, -1) and (1, 1), for
// instance, leave it.
void LoadingTipsBehaviour::OnNotify(IObject* source, int kind, int value) {
  if (source != static_cast<IObject*>(m_tips.get())) return;
  // The label's run ended forwards, or began again backwards.
  if ((kind == 0 && value == 1) || (kind == 1 && value == -1)) ShowTip();
}

// ---- LoadingGenericBehaviour

LoadingGenericBehaviour::LoadingGenericBehaviour(LoadingBaseView* view)
    : m_tips(std::make_unique<Widgets::Label>("TXT_tips", view)),
      m_title(std::make_unique<Widgets::Label>("TXT_title_tips", view)),
      m_table(std::make_unique<Widgets::Widget>("MOV_table", view)) {}

// Works on the same three clip names as the tips behaviour, but with a fixed text and no table. No
// view here holds both, so they do not compete for the clips.
void LoadingGenericBehaviour::Setup() {
  m_tips->SetTextKey("PLEASE_WAIT", 0);
  m_title->SetTextKey("PLEASE_WAIT", 0);
  m_table->SetVisible(false);
}

bool LoadingGenericBehaviour::Offer(CZL_ZPlacedObj* object) {
  return OfferLoadingPart(*m_tips, object) || OfferLoadingPart(*m_title, object) || OfferLoadingPart(*m_table, object);
}

// ---- LoadingRandomBackgroundsBehaviour

LoadingRandomBackgroundsBehaviour::LoadingRandomBackgroundsBehaviour(LoadingBaseView* view)
    : m_background(std::make_unique<Widgets::Bitmap>("IMG_sfondo", view)) {}

bool LoadingRandomBackgroundsBehaviour::Offer(CZL_ZPlacedObj* object) { return OfferLoadingPart(*m_background, object); }

// ---- LoadingBaseView

const ClassID& LoadingBaseView::StaticClassId() {
  static const ClassID id("LoadingBaseView", &Widgets::View::StaticClassId());
  return id;
}

LoadingBaseView::LoadingBaseView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : View(file, name, parent),
      m_loadingText(std::make_unique<Widgets::Label>("TXT_loading", this)),
      m_loadingMovie(std::make_unique<Widgets::Widget>("MOV_loading", this)),
      m_confirm(std::make_unique<Widgets::OldButton>("BTN_confirm", this)) {
  // The page starts with its animation showing and the button hidden; Update swaps them on pages
  // that wait for the player.
  m_loadingText->SetTextKey("LOADING", 0);
  m_confirm->SetText(TextLib::TextEntry::FromKey("PROCEED", 0));
  m_confirm->SetImage("icon_confirm");
  m_confirm->SetVisible(false);
  m_loadingMovie->SetVisible(true);
  if (CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance()) manager->AddObserver(this);
}

// Takes the view off the manager before it is gone, so that no later notification reaches a
// destroyed observer.
LoadingBaseView::~LoadingBaseView() {
  if (CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance()) {
    manager->RemoveObserver(this);
    manager->ForgetView(this);
  }
}

// Called by the two views that wait for the player at the confirm button. Without a file nothing
// is loaded.
void LoadingBaseView::LoadNavigationIcons() {
  if (CZL_ZFlashFile* file = GetFlashFile()) file->LoadSpriteLibrary(kNavigationIcons);
}

// This is where the texts of the derived pages get set up. It may run more than once, so an
// OnDataOpen that acquires something has to check whether it already holds it.
void LoadingBaseView::ClearPendingFocus() {
  View::ClearPendingFocus();
  OnDataOpen(m_dataText.c_str());
}

void LoadingBaseView::OnNotify(IObject* source, int kind, int value) {
  (void)value;
  CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance();
  // The null test is needed as well: with no manager, a null source would otherwise compare equal
  // to it.
  if (source == nullptr || source != manager) return;
  // Only a flag is set, so Finish is not called from inside the manager's own notification; Update
  // does the work.
  if (kind == CZL_LoadingManager::kCloseRequested) m_bLoadingDone = true;
}

void LoadingBaseView::Update(float dt) {
  if (m_bLoadingDone) {
    // Cleared before acting, so one request is handled once even if the calls below lead to
    // another notification.
    m_bLoadingDone = false;
    CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance();
    if (m_bAutoProceed) {
      LoadingViewsLog().Info("\"%s\": the loading is complete, the page leaves%s", GetName(),
                             m_loadingMovie->GetPlacedObject() != nullptr ? " (its animation on the movie)" : "");
      if (manager != nullptr) manager->Finish();
    } else {
      LoadingViewsLog().Info("\"%s\": the loading is complete, the page waits for the player", GetName());
      m_confirm->SetVisible(true);
      m_loadingMovie->SetVisible(false);
      // Tells the manager's observers that the close request is dealt with, though the page stays
      // until the click. If it comes back to this view, OnNotify ignores the kind.
      if (manager != nullptr) manager->Notify(CZL_LoadingManager::kCloseDone, 0);
    }
  }
  View::Update(dt);
}

// Kept apart from the virtual BindPlacedObj so that derived views can try their own parts first
// and then fall back to the base's parts and View.
bool LoadingBaseView::BindBasePlacedObj(CZL_ZPlacedObj* object) {
  if (OfferLoadingPart(*m_loadingText, object) || OfferLoadingPart(*m_loadingMovie, object) ||
      OfferLoadingPart(*m_confirm, object)) {
    return true;
  }
  return View::BindPlacedObj(object);
}

bool LoadingBaseView::BindPlacedObj(CZL_ZPlacedObj* object) { return BindBasePlacedObj(object); }

int LoadingBaseView::OnMovieEvent(const KIV::CObjectId& event) {
  if (event == m_confirm->GetElementId()) {
    // On a page that leaves by itself the click is swallowed: it returns 0 without finishing or
    // passing the event on.
    if (!m_bAutoProceed) {
      LoadingViewsLog().Info("\"%s\": confirmed", GetName());
      if (CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance()) manager->Finish();
    }
    return 0;
  }
  return View::OnMovieEvent(event);
}

// ---- LoadingTipsView

const ClassID& LoadingTipsView::StaticClassId() {
  static const ClassID id("LoadingTipsView", &LoadingBaseView::StaticClassId());
  return id;
}

LoadingTipsView::LoadingTipsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : LoadingBaseView(file, name, parent), m_tips(this) {
  // The page stays after loading until BTN_confirm is pressed, hence the icons loaded next.
  m_bAutoProceed = false;
  LoadNavigationIcons();
}

// A text equal to "NoTips" hides the tips; any other text leaves them showing.
void LoadingTipsView::OnDataOpen(const char* text) { m_tips.Setup(KIV::TString<char>(text).Equals("NoTips")); }

bool LoadingTipsView::BindPlacedObj(CZL_ZPlacedObj* object) {
  return m_tips.Offer(object) || BindBasePlacedObj(object);
}

// ---- LoadingGenericTipsView

const ClassID& LoadingGenericTipsView::StaticClassId() {
  static const ClassID id("LoadingGenericTipsView", &LoadingBaseView::StaticClassId());
  return id;
}

LoadingGenericTipsView::LoadingGenericTipsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : LoadingBaseView(file, name, parent), m_backgrounds(this), m_tips(this) {
  // No confirmation here: the Update after the close request calls Finish.
  m_bAutoProceed = true;
}

void LoadingGenericTipsView::OnDataOpen(const char* text) { m_tips.Setup(KIV::TString<char>(text).Equals("NoTips")); }

bool LoadingGenericTipsView::BindPlacedObj(CZL_ZPlacedObj* object) {
  return m_backgrounds.Offer(object) || m_tips.Offer(object) || BindBasePlacedObj(object);
}

// ---- LoadingGenericView

const ClassID& LoadingGenericView::StaticClassId() {
  static const ClassID id("LoadingGenericView", &LoadingBaseView::StaticClassId());
  return id;
}

LoadingGenericView::LoadingGenericView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : LoadingBaseView(file, name, parent), m_backgrounds(this), m_generic(this) {
  m_bAutoProceed = true;
}

void LoadingGenericView::OnDataOpen(const char* text) {
  (void)text;
  // The page's text has no effect, since the generic texts are fixed.
  m_generic.Setup();
}

bool LoadingGenericView::BindPlacedObj(CZL_ZPlacedObj* object) {
  // The base's own parts first, then the background and the generic texts.
  if (OfferLoadingPart(GetLoadingText(), object) || OfferLoadingPart(GetLoadingMovie(), object) ||
      OfferLoadingPart(GetConfirm(), object)) {
    return true;
  }
  // Goes straight to View, because the base's own parts have already been offered above.
  return m_backgrounds.Offer(object) || m_generic.Offer(object) || View::BindPlacedObj(object);
}

// ---- LoadingLegalsView

const ClassID& LoadingLegalsView::StaticClassId() {
  static const ClassID id("LoadingLegalsView", &LoadingBaseView::StaticClassId());
  return id;
}

LoadingLegalsView::LoadingLegalsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : LoadingBaseView(file, name, parent), m_legal(std::make_unique<Widgets::Label>("TXT_legal", this)) {
  m_bAutoProceed = true;
  // The legal text does not depend on the page's data, so it is set once here and needs no
  // OnDataOpen.
  m_legal->SetTextKey("LEGALS", 0);
}

bool LoadingLegalsView::BindPlacedObj(CZL_ZPlacedObj* object) {
  return OfferLoadingPart(*m_legal, object) || BindBasePlacedObj(object);
}

// ---- LoadingChallenge

const ClassID& LoadingChallenge::StaticClassId() {
  static const ClassID id("LoadingChallenge", &LoadingBaseView::StaticClassId());
  return id;
}

LoadingChallenge::Row::Row(const char* clip, const char* titleKey, const char* descriptionKey, Widgets::View* owner)
    : Widget(clip, owner),
      m_description(std::make_unique<Widgets::Label>("TXT_descript", owner)),
      m_title(std::make_unique<Widgets::Label>("TXT_title", owner)) {
  // The labels are made with the page as owner, not the row, but get their clips through the row's
  // OfferChild.
  m_title->SetTextKey(titleKey, 0);
  m_description->SetTextKey(descriptionKey, 0);
}

// All rows use the same two clip names, so these labels are offered here and not in the page's
// BindPlacedObj, where the first row could take another row's clip.
bool LoadingChallenge::Row::OfferChild(CZL_ZPlacedObj* object) {
  return OfferLoadingPart(*m_description, object) || OfferLoadingPart(*m_title, object) || Widget::OfferChild(object);
}

LoadingChallenge::LoadingChallenge(CZL_ZFlashFile* file, const char* name, Widgets::View* parent)
    : LoadingBaseView(file, name, parent),
      m_tips(this),
      m_title(std::make_unique<Widgets::Label>("TXT_title", this)),
      m_help(std::make_unique<Widgets::Label>("TXT_help", this)) {
  // Each line holds the clip, the title key and the description key. The keys are spelled out
  // because they follow no single pattern, as HANDBRAKE_TITLE and HANDBRAKING_DESCRIPTION show.
  // Raising kRowCount without a new line here would pass null strings to the added row.
  static const char* const kRows[kRowCount][3] = {
      {"MOV_spline_accelerate", "ACCELERATION_TITLE", "ACCELERATION_DESCRIPTION"},
      {"MOV_spline_decelerate", "DECELERATION_TITLE", "DECELERATION_DESCRIPTION"},
      {"MOV_spline_brake", "BRAKING_TITLE", "BRAKING_DESCRIPTION"},
      {"MOV_spline_jump", "JUMP_TITLE", "JUMP_DESCRIPTION"},
      {"MOV_spline_handbrake", "HANDBRAKE_TITLE", "HANDBRAKING_DESCRIPTION"}};
  for (int i = 0; i < kRowCount; ++i) m_rows[i] = std::make_unique<Row>(kRows[i][0], kRows[i][1], kRows[i][2], this);
  m_title->SetTextKey("CHALLENGE_LOADING_TITLE", 0);
  m_help->SetTextKey("CAR_AID_DESCRIPTION", 0);
  m_bAutoProceed = false;
  LoadNavigationIcons();
}

// Covers a view destroyed without ReleaseInterfaces; after that call the id is 0 and this does
// nothing.
LoadingChallenge::~LoadingChallenge() { ReleaseExtraMovie(); }

// An id of 0 means no movie is held, so opening again does not load it twice, and a load that
// returns 0 is tried again at the next open. The tips show whatever the text says.
void LoadingChallenge::OnDataOpen(const char* text) {
  (void)text;
  // Preloaded, so that the challenge's page opens from memory once the loading ends.
  if (m_iExtraMoviePreload == 0 && GetPlayer() != nullptr) m_iExtraMoviePreload = GetPlayer()->LoadInMemory(kExtraMovie, false);
  m_tips.Setup(false);
}

void LoadingChallenge::ReleaseExtraMovie() {
  if (m_iExtraMoviePreload == 0) return;
  const KIV::int32 id = m_iExtraMoviePreload;
  // Cleared before the unload, so a second release finds nothing to do. Without a player the id is
  // simply dropped.
  m_iExtraMoviePreload = 0;
  if (GetPlayer() != nullptr) GetPlayer()->UnloadFromMemory(id);
}

void LoadingChallenge::ReleaseInterfaces() {
  // Comes before the base's release because the unload goes through GetPlayer.
  ReleaseExtraMovie();
  LoadingBaseView::ReleaseInterfaces();
}

// Rows go first, then the page's own title and help. The tips come last, unlike in the other tip
// views, so they get only what neither the base's parts nor View has taken.
bool LoadingChallenge::BindPlacedObj(CZL_ZPlacedObj* object) {
  for (auto& row : m_rows) {
    if (OfferLoadingPart(*row, object)) return true;
  }
  if (OfferLoadingPart(*m_title, object) || OfferLoadingPart(*m_help, object)) return true;
  return BindBasePlacedObj(object) || m_tips.Offer(object);
}
