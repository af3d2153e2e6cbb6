#pragma once
// DialogViewBase: the screen of one dialog movie. It keeps a copy of its request, places the movie
// from the request's alignment parameters, takes one answer (a choice, or the dialog manager's
// withdrawal), plays the movie's exit once the request's close time has come, and when the player
// closes the movie gives the answer to the requester ("CLOSED_RESPONSE" when none was given) and to
// the dialog manager's record.
//
// Every dialog view is entered in one program-wide list of open dialog views, guarded by its own
// lock; views are found there by handle (a serial number, never reused), so a handle outlives its view.
#include <cstdint>

#include "flow/dialogs/DialogTemplate.h"
#include "flow/dialogs/DialogViews.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "genericlib/ClassID.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/GVariant.h"
#include "movieplayer/views/ZL_ZPluginView.h"

namespace Widgets {

// The additional information of a shown dialog: the text rectangle of the chosen movie.
class DialogInfo : public IMessageDispatcher::IMessageAdditionalInfos {
 public:
  static const ClassID& StaticClassId();
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// The clock of the close times, in microseconds (the performance counter unless a test or the
// fixed-step run sets another; null restores the counter).
using DialogClock = std::int64_t (*)();
void SetDialogClock(DialogClock clock);
std::int64_t DialogClockMicroseconds();

class DialogViewBase : public CZL_ZPluginView, public IMessageDispatcher::IMessageObj {
 public:
  using Response = IMessageDispatcher::IMessageResponse;
  static constexpr KIV::int64 kNoDeadline = -1;
  static constexpr KIV::uint8 kCancelInput = 25;

  explicit DialogViewBase(CZL_ZFlashFile* file);
  ~DialogViewBase() override;

  // "DialogViewBase", a root class; each dialog view answers its own, child of this one.
  static const ClassID& StaticClassId();
  virtual const ClassID& GetClassID() const { return StaticClassId(); }

  // ---- the movie view's operations
  // The view attached to its movie: BindNames.
  void Init() override;
  // The player closes the view: "DialogClosed", then the answer.
  void Close() override;
  void OnFrameLabel(const char* label) override;
  void Update(float dt) override;
  bool OnInputReleased(KIV::int32 input) override;

  // ---- the message object
  void SetEventListener(IMessageDispatcher::IMessageEventListener* listener) override;
  IMessageDispatcher::IMessageEventListener* ClearEventListener(IMessageDispatcher::IMessageEventListener* listener) override;
  Response* ForgetResponse(Response* response) override;

  // ---- the request
  // Copies the request, links its requester, lays the view out and returns the view's handle.
  DialogViewHandle SetUpRequest(const DialogTemplate& request, const TextLib::TextEntry& textParams, Response* requester,
                                IMessageDispatcher::IMessageAdditionalInfos* infos);
  virtual void Layout(const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos);
  virtual void BindNames() {}
  // The choice's answer; an index past the choices is ignored.
  virtual void SelectChoice(int index);

  // The first answer is kept and arms the close; later ones are ignored.
  void Answer(const CObjectId& response, const KIV::GVariant& value);
  // The withdrawal of the dialog manager: the record to tell when the view has closed.
  void ArmClose(Response* record);
  bool IsCloseDue();
  void PlayExit();
  void MarkClosed();
  void DeliverAnswer();
  void OnNavigationEnabled();
  // Both responses are let go of; the view is not asked to close.
  void DetachResponses();

  // The request's type text, or null when it is empty.
  const char* GetTypeText() const;
  const DialogTemplate& GetRequest() const { return m_request; }
  DialogViewHandle GetHandle() const { return m_handle; }
  bool IsClosed() const { return m_closed; }
  bool IsAnswered() const { return m_answered; }
  bool IsCloseArmed() const { return m_closeArmed; }
  bool IsNavigationEnabled() const { return m_navigationEnabled; }
  bool IsExitPlayed() const { return m_exitPlayed; }
  KIV::int64 GetDeadline() const { return m_deadline; }
  const CObjectId& GetPendingAnswer() const { return m_answerId; }
  // The choice that answered, -1 while none did.
  int GetAnswerIndex() const { return m_answerIndex; }
  Response* GetRequester() const { return m_pRequester; }
  Response* GetRecord() const { return m_pRecord; }

  // ---- the list of open dialog views
  // The view of the handle, or null. Call under LockDialogViews when the view is used afterwards.
  static DialogViewBase* Find(DialogViewHandle handle);
  static void LockDialogViews();
  static void UnlockDialogViews();
  static int GetOpenCount();

  // "__NO__RESPONSE__"
  static const CObjectId& NoResponseId();

 protected:
  // The text parameters of the request applied to a text of the view.
  static void ApplyTextParams(TextLib::TextEntry& text, const TextLib::TextEntry& textParams);
  // Whether a text of the request shows anything: a key or a literal.
  static bool IsTextSet(const TextLib::TextEntry& text);
  KIV::int64 ElapsedMilliseconds() const;

  DialogTemplate m_request;

 private:
  void Link(Response* response);
  void Unlink(Response* response);

  Response* m_pRequester = nullptr;
  Response* m_pRecord = nullptr;
  IMessageDispatcher::IMessageEventListener* m_pListener = nullptr;
  CObjectId m_answerId;
  KIV::GVariant m_answerValue;
  KIV::int64 m_deadline = kNoDeadline;
  std::int64_t m_clockStart = 0;
  DialogViewHandle m_handle = 0;
  int m_answerIndex = -1;
  bool m_closeArmed = false;
  bool m_answered = false;
  bool m_navigationEnabled = false;
  bool m_exitPlayed = false;
  bool m_closed = false;
};

// The player in which dialog views are created.
void SetDialogPlayer(CZL_ZPlayer* player);
CZL_ZPlayer* GetDialogPlayer();

// Chooses the request's dialog movie (its family's first model that fits the main text, else the
// last), opens it on the dialog layer at the depth of the request's priority and sets its view up.
// The empty handle when no movie could be opened (its name then goes to unreadableMovie, when given)
// or it has no dialog view.
DialogViewHandle OpenDialogView(const DialogTemplate& request, IMessageDispatcher::IMessageResponse* response,
                                const TextLib::TextEntry& textParams, IMessageDispatcher::IMessageAdditionalInfos* infos,
                                IMessageDispatcher::IMessageEventListener* listener,
                                const char** unreadableMovie = nullptr);
// Every open dialog view lets go of its responses; none is asked to close.
void DetachAllDialogViews();

// The dialog manager's access to the views: installed by the program at start-up (unless another is
// installed already), removed when the program's player goes (only when it is still this one).
void InstallDialogViewAccess();
void UninstallDialogViewAccess();

// The view of a dialog movie by its name ("Menu\dialogdynamic.", "Menu\dialogsave.", ...); null for
// any other movie. The player's default view creator.
CZL_ZView* CreateDialogView(CZL_ZFlashFile* file, const char* name);

}  // namespace Widgets
