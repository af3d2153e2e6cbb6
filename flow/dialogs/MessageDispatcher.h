#pragma once
// IMessageDispatcher: how any part of the game asks for a message box.
//
// A caller names a dialog by identifier, may hand over named parameters that fill the dialog's texts,
// the responses it expects, and a response object that receives the answer; it gets back a request
// identifier with which it can withdraw the dialog. The records it hands over stay the caller's: the
// dispatcher copies the parameters and never keeps the expected responses.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace KIV {
class GVariant;
}

// A request identifier: a 64-bit sequence number held as two 32-bit words. Both words all-ones stand
// for no request.
struct DialogRequestId {
  KIV::uint32 low = 0xFFFFFFFFu;
  KIV::uint32 high = 0xFFFFFFFFu;

  static constexpr DialogRequestId None() { return DialogRequestId{}; }
  static constexpr DialogRequestId FromUInt64(KIV::uint64 value) {
    return DialogRequestId{static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32)};
  }
  constexpr KIV::uint64 ToUInt64() const { return (static_cast<KIV::uint64>(high) << 32) | low; }
  constexpr bool IsNone() const { return low == 0xFFFFFFFFu && high == 0xFFFFFFFFu; }
  constexpr bool operator==(const DialogRequestId& other) const { return low == other.low && high == other.high; }
  constexpr bool operator!=(const DialogRequestId& other) const { return !(*this == other); }
};

class IMessageDispatcher {
 public:
  // The named parameters of a request; names hold at most 15 characters.
  class IMessageParams {
   public:
    virtual ~IMessageParams() = default;
    // False when the name exists already (or does not fit), else inserted.
    virtual bool Add(const char* name, const KIV::GVariant& value) = 0;
    // False when the name is missing, else assigned.
    virtual bool Set(const char* name, const KIV::GVariant& value) = 0;
    // The value, or a shared empty variant when missing.
    virtual const KIV::GVariant& Get(const char* name) const = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
  };

  // The responses a caller expects; they become the buttons of a dialog that no list defines.
  class IExpectedResponses {
   public:
    virtual ~IExpectedResponses() = default;
    virtual int GetCount() const = 0;
    // Appends the identifier; always true.
    virtual bool Add(const CObjectId& response) = 0;
    // The identifier at the index; past the count the empty-name identifier.
    virtual CObjectId GetAt(int index) const = 0;
    virtual void Clear() = 0;
  };

  // The object that receives the answer.
  class IMessageResponse {
   public:
    virtual ~IMessageResponse() = default;
    virtual void SetResponse(const CObjectId& response, const KIV::GVariant& value) = 0;
    virtual CObjectId GetResponseId() const = 0;
    virtual KIV::GVariant GetValue() const = 0;
    // Back to the empty-name identifier and an empty value.
    virtual void Reset() = 0;
  };

  class IMessageObj;

  // Optional listener handed to the dialog view.
  class IMessageEventListener {
   public:
    virtual ~IMessageEventListener() = default;
    // The view that took the listener announces itself; null when the view forgets the listener.
    virtual void OnMessageObj(IMessageObj* view) { (void)view; }
    // The view's events: "DialogClosed".
    virtual void OnMessageEvent(const char* event) { (void)event; }
  };

  // The dialog view side.
  class IMessageObj {
   public:
    virtual ~IMessageObj() = default;
    // The view keeps the listener and announces itself to it.
    virtual void SetEventListener(IMessageEventListener* listener) = 0;
    // Clears the kept listener when it is the one given; returns the one kept.
    virtual IMessageEventListener* ClearEventListener(IMessageEventListener* listener) = 0;
    // Forgets the response (the request's response first, else the closing response) and returns it.
    virtual IMessageResponse* ForgetResponse(IMessageResponse* response) = 0;
  };

  // Optional information on the shown dialog, returned to the caller.
  class IMessageAdditionalInfos {
   public:
    virtual ~IMessageAdditionalInfos() = default;
  };

  virtual ~IMessageDispatcher() = default;

  // Each destroys the object through its virtual destructor and gives its memory back to the engine
  // allocator; null is ignored.
  virtual void ReleaseResponse(IMessageResponse* response) = 0;
  virtual void ReleaseExpectedResponses(IExpectedResponses* responses) = 0;
  virtual void ReleaseParams(IMessageParams* params) = 0;
  virtual void ReleaseAdditionalInfos(IMessageAdditionalInfos* infos) = 0;
  virtual IMessageResponse* CreateResponse() = 0;
  virtual IExpectedResponses* CreateExpectedResponses() = 0;
  virtual IMessageParams* CreateParams() = 0;
  virtual IMessageAdditionalInfos* CreateAdditionalInfos() = 0;

  virtual DialogRequestId ShowMessage(const CObjectId& dialog, IMessageAdditionalInfos* infos,
                                      IMessageEventListener* listener) = 0;
  virtual DialogRequestId ShowMessageWithParams(const CObjectId& dialog, const IMessageParams* params,
                                                IMessageAdditionalInfos* infos, IMessageEventListener* listener) = 0;
  virtual DialogRequestId ShowMessageWithResponse(const CObjectId& dialog, IMessageResponse* response,
                                                  const IExpectedResponses* expected, IMessageAdditionalInfos* infos,
                                                  IMessageEventListener* listener) = 0;
  virtual DialogRequestId ShowMessageFull(const CObjectId& dialog, IMessageResponse* response,
                                          const IExpectedResponses* expected, const IMessageParams* params,
                                          IMessageAdditionalInfos* infos, IMessageEventListener* listener) = 0;
  // Withdraws a queued or shown request; every caller passes closeView set.
  virtual void CloseMessage(const DialogRequestId& request, IMessageResponse* response, bool closeView) = 0;
  virtual void CloseAllMessages() = 0;
  // Clears the response from every withdrawal still to be served.
  virtual void ForgetResponse(IMessageResponse* response) = 0;
};

// The fixed response identifiers.
namespace DialogResponses {
// Set on a response when its request is made.
inline constexpr CObjectId kWaiting{"WAITING_RESPONSE"};
// A dialog on screen is being withdrawn.
inline constexpr CObjectId kClosing{"CLOSING_RESPONSE"};
// The dialog was withdrawn before it was shown, or has closed.
inline constexpr CObjectId kClosed{"CLOSED_RESPONSE"};
// The results of a text entry.
inline constexpr CObjectId kAbort{"Abort"};
inline constexpr CObjectId kTextEntered{"Text_Entered"};
}  // namespace DialogResponses
