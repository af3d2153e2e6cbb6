#pragma once
// DialogManager: the one service through which every part of the game asks for a message box.
//
// It keeps the dialog definitions read from the dialog lists, queues requests under one recursive
// lock (callers on other threads may ask), and once per frame, on the main thread, turns every queued
// request into a dialog view of the widget layer and reaps the dialogs that ended.
//
// Dialog lists (LoadDialogList), read in order; later dialogs and later files replace earlier ones:
//   <root>
//     <ParamList> <Param Name="n" Type="Text|TextEntry|Data"> <Value Name="v">text</Value> </Param> </ParamList>
//     <DialogList>
//       <Dialog id="..." priority="low|high|default" family="..." inheritedFrom="..." exclusive_navigation="true">
//         <TimeRestrictions> <Time DeltaTime="ms" MinDisplayTime="ms"/> </TimeRestrictions>
//         <ParamList> ... </ParamList>
//         <Title id="KEY" row="1"/> <Subtitle .../> <MainText .../>
//         <ButtonList> <Button> <Text id="KEY" row="0"/> <Response>YES</Response> <Param>value</Param>
//                               <ImageIcon>name</ImageIcon> <DefaultButton/> </Button> </ButtonList>
//       </Dialog>
//     </DialogList>
//   </root>
// A request for "VirtualKeyboard" or "DeviceSelector" becomes a request for "VIRTUAL_KEYBOARD".
#include "flow/dialogs/DialogTemplate.h"
#include "flow/dialogs/DialogViews.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "os/CriticalSection.h"

namespace KIV {
class LogContext;
}

class CZL_XmlElement;
class CZL_ZPlayer;

class DialogManager : public IMessageDispatcher, public KIV::TSingleton<DialogManager> {
 public:
  using ParamName = KIV::TString<char, KIV::FixedArray<char, 16>>;

  struct ParamNameLess {
    bool operator()(const ParamName& a, const ParamName& b) const;
  };

  class DialogParams : public IMessageParams {
   public:
    bool Add(const char* name, const KIV::GVariant& value) override;
    bool Set(const char* name, const KIV::GVariant& value) override;
    const KIV::GVariant& Get(const char* name) const override;
    int GetCount() const override { return m_entries.Count(); }
    void Clear() override { m_entries.Clear(); }

    // Entries in name order.
    const KIV::MapArray<ParamName, KIV::GVariant, ParamNameLess>& GetEntries() const { return m_entries; }

   private:
    KIV::MapArray<ParamName, KIV::GVariant, ParamNameLess> m_entries;
  };

  class ExpectedResponses : public IExpectedResponses {
   public:
    int GetCount() const override { return m_responses.Count(); }
    bool Add(const CObjectId& response) override;
    CObjectId GetAt(int index) const override;
    void Clear() override { m_responses.Clear(); }
    bool Reserve(int capacity) { return m_responses.Reserve(capacity); }

   private:
    KIV::CGrowableArray<CObjectId> m_responses;
  };

  // A parameter that a dialog list declares.
  struct DialogParamDescriptor {
    enum Kind : KIV::int32 { kText = 1, kTextEntry = 2, kData = 3 };
    CObjectId id;
    KIV::int32 kind = kText;
    KIV::MapArray<CObjectId, CObjectId, CObjectIdLess> values;
  };
  using ParamTable = KIV::MapArray<CObjectId, DialogParamDescriptor, CObjectIdLess>;

  struct DialogEntry {
    DialogTemplate dialog;
    ParamTable params;
  };

  struct DialogRequest {
    DialogTemplate dialog;
    IMessageResponse* response = nullptr;
    IMessageAdditionalInfos* infos = nullptr;
    DialogParams params;
    DialogRequestId id;
    IMessageEventListener* listener = nullptr;
    CObjectId dialogId;
  };

  struct ShownDialog {
    DialogRequestId id;
    Widgets::DialogViewHandle view = 0;
    CObjectId dialogId;
  };

  struct PendingClose {
    DialogRequestId id;
    IMessageResponse* response = nullptr;
  };

  static DialogManager* GetInstance() { return KIV::TSingleton<DialogManager>::GetInstance(); }

  ~DialogManager() override;

  // IMessageDispatcher.
  void ReleaseResponse(IMessageResponse* response) override;
  void ReleaseExpectedResponses(IExpectedResponses* responses) override;
  void ReleaseParams(IMessageParams* params) override;
  void ReleaseAdditionalInfos(IMessageAdditionalInfos* infos) override;
  IMessageResponse* CreateResponse() override;
  IExpectedResponses* CreateExpectedResponses() override;
  IMessageParams* CreateParams() override;
  IMessageAdditionalInfos* CreateAdditionalInfos() override { return nullptr; }
  DialogRequestId ShowMessage(const CObjectId& dialog, IMessageAdditionalInfos* infos,
                              IMessageEventListener* listener) override;
  DialogRequestId ShowMessageWithParams(const CObjectId& dialog, const IMessageParams* params,
                                        IMessageAdditionalInfos* infos, IMessageEventListener* listener) override;
  DialogRequestId ShowMessageWithResponse(const CObjectId& dialog, IMessageResponse* response,
                                          const IExpectedResponses* expected, IMessageAdditionalInfos* infos,
                                          IMessageEventListener* listener) override;
  DialogRequestId ShowMessageFull(const CObjectId& dialog, IMessageResponse* response,
                                  const IExpectedResponses* expected, const IMessageParams* params,
                                  IMessageAdditionalInfos* infos, IMessageEventListener* listener) override;
  void CloseMessage(const DialogRequestId& request, IMessageResponse* response, bool closeView) override;
  void CloseAllMessages() override;
  // Clears the response from the withdrawals, the queued requests and the keyboard request. Takes the
  // lock, so that a response destroyed on another thread is never set after its end.
  void ForgetResponse(IMessageResponse* response) override;

  // Once per frame on the main thread: reaps the ended dialogs, serves the withdrawals, shows the
  // queued requests.
  void Update();
  // False when the list does not open or parse (nothing is read then).
  bool LoadDialogList(const char* path);
  // The movie player in which the widget layer creates the dialog views.
  void SetUIPlayer(CZL_ZPlayer* player);

  // The keyboard dialog's state keeps the caller's response here; its end clears it.
  void ClearKeyboardResponse(IMessageResponse* response);

  // --- inspection (under the lock)
  int GetQueuedCount();
  int GetShownCount();
  int GetPendingCloseCount();
  bool IsShown(const DialogRequestId& request);
  bool IsQueued(const DialogRequestId& request);
  // The dialog of a queued or shown request; false when there is none.
  bool GetDialogOfRequest(const DialogRequestId& request, CObjectId& dialog);
  // The first shown request of the dialog; false when none is shown.
  bool FindShownRequest(const CObjectId& dialog, DialogRequestId& request);
  DialogRequestId GetRequestCounter();
  void SetRequestCounter(const DialogRequestId& counter);
  // The dialog table, in identifier order (written only while the lists load).
  int GetDialogCount() const { return m_dialogs.Count(); }
  CObjectId GetDialogIdAt(int index) const {
    return index >= 0 && index < m_dialogs.Count() ? m_dialogs[index].key : CObjectId();
  }
  // The dialog table's entry, or null.
  const DialogEntry* FindDialog(const CObjectId& dialog) const;
  // The text of a hashed parameter name or value, or null.
  const char* FindString(const CObjectId& id) const;
  IMessageResponse* GetKeyboardResponse();

  // The text parameters of a request's parameters (what the view receives).
  void BuildTextParams(const CObjectId& dialog, const DialogParams& params, TextLib::TextEntry& out) const;

 private:
  friend class KIV::TSingleton<DialogManager>;
  DialogManager();
  DialogManager(const DialogManager&) = delete;
  DialogManager& operator=(const DialogManager&) = delete;

  DialogRequestId MakeRequest(const CObjectId& dialog, IMessageResponse* response, const IExpectedResponses* expected,
                              const IMessageParams* params, IMessageAdditionalInfos* infos,
                              IMessageEventListener* listener);
  DialogRequestId MakeKeyboardRequest(IMessageResponse* response, const IMessageParams* params);
  void ReadDialog(CZL_XmlElement* element);
  void ReadParamList(CZL_XmlElement* element, ParamTable& table);
  void ReadButtons(CZL_XmlElement* element, DialogTemplate& dialog);
  void AddString(const char* text);
  int FindShown(const DialogRequestId& request) const;
  int FindQueued(const DialogRequestId& request) const;
  bool IsClosePending(const DialogRequestId& request) const;
  static void SetResponse(IMessageResponse* response, const CObjectId& id);
  // A response that the manager holds remembers it, so that its destruction clears it here; the
  // link goes once nothing here holds the response any more.
  void LinkResponse(IMessageResponse* response);
  void UnlinkResponse(IMessageResponse* response);
  bool HoldsResponse(const IMessageResponse* response) const;

  mutable os::CriticalSection m_lock;
  DialogRequestId m_counter{0, 0};
  KIV::MapArray<CObjectId, DialogEntry, CObjectIdLess> m_dialogs;
  ParamTable m_globalParams;
  KIV::MapArray<CObjectId, KIV::TString<char>, CObjectIdLess> m_strings;
  KIV::CGrowableArray<DialogRequest*> m_queue;
  KIV::CGrowableArray<ShownDialog> m_shown;
  KIV::CGrowableArray<PendingClose> m_closeStack;
  CZL_ZPlayer* m_pUIPlayer = nullptr;
  // The last keyboard request.
  IMessageResponse* m_pKeyboardResponse = nullptr;
  KIV::GVariant m_keyboardTitle;
  KIV::GVariant m_keyboardDesc;
  KIV::GVariant m_keyboardText;
  KIV::int32 m_iKeyboardMaxLen = 0;
};

// "/GAME/DIALOGS"
const KIV::LogContext& DialogsLog();
