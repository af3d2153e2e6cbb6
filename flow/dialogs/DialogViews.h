#pragma once
// What the dialog manager asks of the widget layer, where the dialog views live.
//
// The widget controls install their side here; with nothing installed a shown request has no view
// (it stays shown until it is withdrawn), so that the game runs headless. Tests install their own.
#include "flow/dialogs/MessageDispatcher.h"
#include "kiv/core/Types.h"

class CZL_ZPlayer;
struct DialogTemplate;

namespace TextLib {
class TextEntry;
}

namespace Widgets {

// The widget layer's reference to a dialog view; it may outlive the view. 0 is the empty handle.
using DialogViewHandle = KIV::uint64;

class IDialogViewAccess {
 public:
  virtual ~IDialogViewAccess() = default;
  // The movie player in which dialog views are created.
  virtual void SetDialogPlayer(CZL_ZPlayer* player) = 0;
  // Opens the view of a request at the depth of its priority (DialogTemplate::DepthOfPriority): its
  // texts, buttons and response, the text parameters; the view's information goes into infos (a local
  // record when null). After the view opens, the player's suspended files are put back. The empty
  // handle when the movie could not be opened.
  virtual DialogViewHandle OpenDialogView(const DialogTemplate& request, IMessageDispatcher::IMessageResponse* response,
                                          const TextLib::TextEntry& textParams,
                                          IMessageDispatcher::IMessageAdditionalInfos* infos,
                                          IMessageDispatcher::IMessageEventListener* listener) = 0;
  // After an open that gave the empty handle because its movie cannot be read: that movie's name;
  // null after any other open.
  virtual const char* GetUnreadableMovie() const { return nullptr; }
  // Whether the handle still resolves to a view.
  virtual bool Exists(DialogViewHandle view) = 0;
  // True when the view no longer exists or its end flag is set.
  virtual bool IsFinished(DialogViewHandle view) = 0;
  virtual bool IsClosing(DialogViewHandle view) = 0;
  // Gives an existing view the response to notify when it finishes closing and marks it closing.
  virtual void SetCloseResponse(DialogViewHandle view, IMessageDispatcher::IMessageResponse* response) = 0;
  // The view lets go of its responses (no effect without a view); it is not asked to close.
  virtual void DetachResponses(DialogViewHandle view) = 0;
  // Every registered dialog view lets go of its responses, under the registry's lock.
  virtual void DetachAllDialogViews() = 0;
};

// The installed widget side, or null (no views).
IDialogViewAccess* GetDialogViewAccess();
void SetDialogViewAccess(IDialogViewAccess* access);

}  // namespace Widgets
