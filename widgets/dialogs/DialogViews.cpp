// The widget side of the dialog manager: the player dialog views open in, the choice of a request's
// dialog movie, the views' handles and the default view creator of dialog movies.
#include <atomic>
#include <cstring>
#include <strings.h>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/texts/ZL_ZTextLayout.h"
#include "ui/fonts/FontManager.h"
#include "flow/dialogs/InputDialogs.h"
#include "widgets/dialogs/AutoSizeDialogView.h"
#include "widgets/dialogs/DialogView.h"
#include "widgets/dialogs/PlayerDisconnectionDialog.h"

namespace Widgets {

namespace {

const KIV::LogContext& DialogViewsLog() {
  static const KIV::LogContext log("/GAME/DIALOGS/VIEWS");
  return log;
}

// Stored and loaded atomically, so setting and reading the player need no lock of their own.
std::atomic<CZL_ZPlayer*> g_player{nullptr};
// The player's layer of dialogs.
constexpr KIV::int32 kDialogLayer = 3;

// The request's main text as the fit test measures it: with the request's parameters.
TextLib::TextEntry MainTextWithParams(const DialogTemplate& request, const TextLib::TextEntry& textParams) {
  // The parameters go into a copy. The request keeps its text as it came, and SetUpRequest is
  // later given textParams separately.
  TextLib::TextEntry text(request.mainText);
  for (const TextLib::TextEntry::Param& param : textParams.GetParams()) text.SetParam(param.name, param.value);
  return text;
}

// The calls here carry handles, not view pointers, so each one looks the view up again. A view
// that has gone is an ordinary case: it counts as finished and as closing, and there is nothing to
// arm or detach.
class ViewsAccess : public IDialogViewAccess {
 public:
  void SetDialogPlayer(CZL_ZPlayer* player) override { Widgets::SetDialogPlayer(player); }
  DialogViewHandle OpenDialogView(const DialogTemplate& request, IMessageDispatcher::IMessageResponse* response,
                                  const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos,
                                  IMessageDispatcher::IMessageEventListener* listener) override {
    // Cleared before each attempt, so that a success, or a failure of another kind, does not
    // report the movie name of an earlier one.
    m_unreadableMovie = nullptr;
    return Widgets::OpenDialogView(request, response, textParams, infos, listener, &m_unreadableMovie);
  }
  const char* GetUnreadableMovie() const override { return m_unreadableMovie; }
  bool Exists(DialogViewHandle view) override { return DialogViewBase::Find(view) != nullptr; }
  bool IsFinished(DialogViewHandle view) override {
    // Held to the end of the method because the view is used after the lookup. The returned value
    // is computed before the lock's destructor runs, so the view is read under the lock.
    Locked lock;
    DialogViewBase* found = DialogViewBase::Find(view);
    // A missing view counts as finished, so a caller that waits for the end is not held up by a
    // view already destroyed.
    return found == nullptr || found->IsClosed();
  }
  bool IsClosing(DialogViewHandle view) override {
    Locked lock;
    DialogViewBase* found = DialogViewBase::Find(view);
    // True from the first answer on, while the movie may still be on the screen. IsFinished
    // becomes true later, when the view is closed or gone.
    return found == nullptr || found->IsAnswered();
  }
  void SetCloseResponse(DialogViewHandle view, IMessageDispatcher::IMessageResponse* response) override {
    Locked lock;
    if (DialogViewBase* found = DialogViewBase::Find(view)) found->ArmClose(response);
  }
  void DetachResponses(DialogViewHandle view) override {
    Locked lock;
    if (DialogViewBase* found = DialogViewBase::Find(view)) found->DetachResponses();
  }
  void DetachAllDialogViews() override { Widgets::DetachAllDialogViews(); }

 private:
  // Not owned: it points into the name of the dialog model whose movie failed to open, and is null
  // after any other outcome.
  const char* m_unreadableMovie = nullptr;

  // Scope guard that pairs the lock with its release on each way out of a method.
  struct Locked {
    Locked() { DialogViewBase::LockDialogViews(); }
    ~Locked() { DialogViewBase::UnlockDialogViews(); }
  };
};

}  // namespace

void SetDialogPlayer(CZL_ZPlayer* player) { g_player.store(player); }
CZL_ZPlayer* GetDialogPlayer() { return g_player.load(); }

// Works in the order choose, open, find the view, set up, because each step needs the result of
// the one before. A failure on the way returns 0, and a movie that opened without a dialog view is
// closed again first.
DialogViewHandle OpenDialogView(const DialogTemplate& request, IMessageDispatcher::IMessageResponse* response,
                                const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos,
                                IMessageDispatcher::IMessageEventListener* listener, const char** unreadableMovie) {
  CZL_ZPlayer* player = GetDialogPlayer();
  if (player == nullptr) return 0;
  const CZL_ZDialogFamily* family = CZL_ZPlayerCfg::FindDialogFamily(request.family.c_str());
  // The test for an empty family also protects the index Count() - 1 below, which would otherwise
  // be -1.
  if (family == nullptr || family->IsEmpty()) {
    DialogViewsLog().Warning("no dialog movie for the type \"%s\"", request.family.c_str());
    return 0;
  }
  const TextLib::TextEntry mainText = MainTextWithParams(request, textParams);
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  const CZL_ZTextDictionary* dictionary = player->GetTextDictionaries().GetSlot(0);
  // The last model is the fallback. With models A, B and C, the loop stops at B when A does not
  // fit and B does; when none fits, C stays chosen.
  const CZL_ZDialogModel* chosen = (*family)[family->Count() - 1];
  for (const CZL_ZDialogModel* model : *family) {
    // The number of choices goes into the fit test, so the same text can lead to another movie
    // when the request has more buttons.
    if (DialogTextFits(*model, mainText, dictionary, static_cast<KIV::uint32>(request.buttons.Count()), fonts)) {
      chosen = model;
      break;
    }
  }
  const ZRect rect = MeasureDialogText(mainText, dictionary, fonts, *(*family)[family->Count() - 1]);

  const KIV::int32 number = player->OpenFlashFile(chosen->m_name.c_str(), request.exclusiveNavigation, nullptr,
                                                  kDialogLayer, DialogTemplate::DepthOfPriority(request.priority),
                                                  CObjectId("DEFAULT_2D_RENDERER"));
  // Number 0 stands for a movie that was not opened. A number whose file cannot be found ends in
  // the same failure branch.
  CZL_ZFlashFile* file = number != 0 ? player->FindFlashFileById(number) : nullptr;
  if (file == nullptr) {
    DialogViewsLog().Warning("the dialog movie %s could not be opened", chosen->m_name.c_str());
    if (unreadableMovie != nullptr) *unreadableMovie = chosen->m_name.c_str();
    return 0;
  }
  // The cast gives null both for a file without a view and for a view of another kind, so one test
  // covers the two cases.
  auto* view = dynamic_cast<DialogViewBase*>(file->GetView());
  if (view == nullptr) {
    DialogViewsLog().Error("Missing dialog view for %s", chosen->m_name.c_str());
    // A movie nobody answers would stay on the screen for good.
    player->CloseFlashFile(number);
    return 0;
  }
  // Used when the caller passed no DialogInfo. It lives only until this function returns, so a
  // view must not keep the pointer it gets in SetUpRequest. When the caller did pass one, that
  // object is filled and the caller can read the rectangle from it.
  DialogInfo local;
  DialogInfo* info = dynamic_cast<DialogInfo*>(infos);
  if (info == nullptr) info = &local;
  info->left = rect.x0;
  info->top = rect.y0;
  info->right = rect.x1;
  info->bottom = rect.y1;
  // Set before the request, so that an event raised during the set-up can already reach the
  // listener.
  if (listener != nullptr) view->SetEventListener(listener);
  const DialogViewHandle handle = view->SetUpRequest(request, textParams, response, info);
  DialogViewsLog().Info("%s open for the type \"%s\": %d choices, focus on %d", chosen->m_name.c_str(),
                        request.family.c_str(), request.buttons.Count(), request.defaultButton);
  return handle;
}

// One object for the whole program, built at first use. Its address is what the uninstall
// compares, to tell its own access from another one.
static ViewsAccess& OwnAccess() {
  static ViewsAccess s_access;
  return s_access;
}

void InstallDialogViewAccess() {
  // An access installed already (a test's) stays.
  if (GetDialogViewAccess() == nullptr) SetDialogViewAccess(&OwnAccess());
}

void UninstallDialogViewAccess() {
  if (GetDialogViewAccess() == &OwnAccess()) SetDialogViewAccess(nullptr);
}

// Names are compared by prefix and without regard to case: "MENU\DialogSave.kzf" matches the 16
// characters of "Menu\dialogsave." and gives a DialogView. The view is made with new and handed to
// the caller.
CZL_ZView* CreateDialogView(CZL_ZFlashFile* file, const char* name) {
  if (name == nullptr) return nullptr;
  enum Kind { kAutoSize, kDisconnection, kDialog, kBase, kKeyboard };
  // Each length must equal the character count of its prefix, since only that many characters are
  // compared. The final dot counts too: it keeps "Menu\dialogloadgame.kzf" from matching the
  // "Menu\dialogload." row, where the 16th character is a dot and not a "g".
  static const struct {
    const char* prefix;
    std::size_t length;
    Kind kind;
  } kRows[] = {{"Menu\\dialogdynamic.", 19, kAutoSize},      {"Menu\\PleaseWait.", 16, kDisconnection},
               {"Menu\\dialogsave.", 16, kDialog},           {"Menu\\dialogload.", 16, kDialog},
               {"Menu\\dialogloadgame.", 20, kDialog},       {"Menu\\bkg_dark.", 14, kBase},
               {"Menu\\virtualkeyboard.kzf", 24, kKeyboard}};
  for (const auto& row : kRows) {
    if (strncasecmp(name, row.prefix, row.length) != 0) continue;
    switch (row.kind) {
      case kAutoSize: return new AutoSizeDialogView(file);
      case kDialog: return new DialogView(file);
      case kBase: return new DialogViewBase(file);
      case kKeyboard: {
        // Without a player the keyboard view is still made, with a null engine.
        CZL_ZPlayer* player = GetDialogPlayer();
        return new InputDialogKeyboard(file, player != nullptr ? player->GetEngine() : nullptr);
      }
      case kDisconnection: return new PlayerDisconnectionDialog(file);
    }
  }
  return nullptr;
}

}  // namespace Widgets
