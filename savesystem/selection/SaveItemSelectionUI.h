#pragma once
// SaveGame::SaveItemSelectionUI: the game's save-item selection screen. Each item kind (the package
// identifier of the entries) has a converter that turns entries into row and detail texts and a
// provider that makes the selection view; the player's choice comes back through the response.
//
//   ISaveSelectionProvider   makes and closes the views (registered with RegisterProvider);
//   ISaveSelectionView       the rows, details and elements the player sees;
//   IItemUIConverter         texts of one kind of entries, created by id from its registry.
//
// States: -1 never opened, 1 open, 2 closing, 0 closed. All on the main thread; the entry list is
// read under its lock, one read at a time.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Registry.h"
#include "savesystem/selection/ItemSelectionUI.h"

namespace SaveGame {

using SaveSystem::IItemSelectionUI;

struct SaveDetailText {
  CObjectId m_FieldId;
  TextLib::TextEntry m_Text;
};
using SaveDetailTexts = KIV::CGrowableArray<SaveDetailText>;

class ISaveSelectionView {
 public:
  virtual ~ISaveSelectionView() = default;
  virtual void SetOptions(IItemSelectionUI::IItemSelectionUIOptions* options) = 0;
  virtual void ShowNewItemRow(bool show) = 0;
  // Position -1 appends.
  virtual void AddRow(const TextLib::TextEntry& text, int position) = 0;
  virtual void AddSpecialRow(const CObjectId& id, int position) = 0;
  virtual void ShowDetails(const SaveDetailTexts& details) = 0;
  // "SelectionButton", "CorruptMessage", "MissingDLCMessage", "NewItemMessage".
  virtual void SetElementEnabled(const CObjectId& elementId, bool enabled) = 0;
  virtual bool IsBusy() = 0;
  virtual bool Refresh() = 0;
  virtual void SetFocusCallback(KIV::GFunctor1<int>* callback) = 0;
  virtual void SetChosenCallback(KIV::GFunctor1<int>* callback) = 0;
  virtual void SetClosedCallback(KIV::GFunctor* callback) = 0;
};

class ISaveSelectionProvider {
 public:
  virtual ~ISaveSelectionProvider() = default;
  virtual ISaveSelectionView* CreateView(KIV::int32 viewParameter) = 0;
  // The view reports through its closed callback once it is gone.
  virtual void CloseView(bool value) = 0;
};

class IItemUIConverter {
 public:
  enum EConversion : int { kFine = 0, kMissingContent = 1, kCorrupted = 2 };
  virtual int ConvertRow(TextLib::TextEntry& text, const SaveSystem::SaveListEntry* entry) = 0;
  virtual int ConvertDetails(SaveDetailTexts& details, const SaveSystem::SaveListEntry* entry) = 0;
  virtual ~IItemUIConverter() = default;
};
using ItemUIConverterRegistry = KIV::TRegistry<IItemUIConverter, unsigned long long>;

class SaveItemSelectionUI : public IItemSelectionUI {
 public:
  class SaveItemSelectionResponse : public IItemSelectionResponse {
   public:
    CObjectId GetResponse() const override { return m_Response; }
    SaveSystem::SaveListEntry* GetSelectedItem() const override { return m_pSelected; }
    void SetSelectedItem(SaveSystem::SaveListEntry* item) override { m_pSelected = item; }
    void SetResponse(const CObjectId& id) override { m_Response = id; }

   private:
    CObjectId m_Response;
    SaveSystem::SaveListEntry* m_pSelected = nullptr;
  };

  class SaveItemSelectionUIOptions : public IItemSelectionUIOptions {
   public:
    KIV::GVariant GetOption(const CObjectId& id) const override;
    void SetOption(const CObjectId& id, const KIV::GVariant& value) override;

   private:
    KIV::MapArray<CObjectId, KIV::GVariant, CObjectIdLess> m_Options;
  };

  SaveItemSelectionUI();
  ~SaveItemSelectionUI() override;

  IItemSelectionResponse* CreateResponse() override;
  IItemSelectionUIOptions* CreateOptions() override;
  void DestroyResponse(IItemSelectionResponse*& response) override;
  void DestroyOptions(IItemSelectionUIOptions*& options) override;
  bool SetItemList(SaveSystem::EnumerationList* list) override;
  bool IsViewBusy() override;
  bool UpdateNewItemEntry() override;
  bool AppendNewItems() override;
  bool Open(const CObjectId& kindId, IItemSelectionResponse* response, IItemSelectionUIOptions* options) override;
  bool Close(bool value) override;
  void ClearResponseCallback() override { m_pResponse = nullptr; }

  // Inserts or replaces the kind's converter and provider; false for a converter without creator.
  bool RegisterItemUI(const CObjectId& kindId, const CObjectId& providerId, const CObjectId& converterId);
  // Inserts or replaces the provider of the id (an owned one is destroyed with the UI); false for none.
  bool RegisterProvider(const CObjectId& providerId, ISaveSelectionProvider* provider, bool owned);
  void SetViewParameter(KIV::int32 value) { m_iViewParameter = value; }

  // The view's callbacks.
  void OnItemChosen(int row);
  void OnItemFocused(int row);
  void OnViewClosed();

  KIV::int32 GetState() const { return m_iState; }
  KIV::int32 GetMaxInstances() const { return m_iMaxInstances; }
  bool IsNewItemRowShown() const { return m_bNewItemRowShown; }
  const SaveDetailTexts& GetDetailTexts() const { return m_DetailTexts; }

 private:
  struct ItemKind {
    CObjectId m_ConverterId;
    CObjectId m_ProviderId;
  };
  struct ProviderEntry {
    ISaveSelectionProvider* m_pProvider = nullptr;
    bool m_bOwned = false;
  };

  // The converter of the kind, created; null when the kind or its creator is unknown.
  IItemUIConverter* CreateConverter(const CObjectId& kindId) const;
  void DestroyConverter();
  void SetSelectionEnabled(bool enabled);

  KIV::int32 m_iMaxInstances = -1;
  KIV::int32 m_iLastAppended = -1;
  bool m_bNewItemRowShown = false;
  bool m_bNewItemRowAllowed = false;
  SaveSystem::EnumerationList* m_pItemList = nullptr;
  IItemSelectionResponse* m_pResponse = nullptr;
  KIV::GFunctor1C<SaveItemSelectionUI, int> m_ChosenCallback;
  KIV::GFunctor1C<SaveItemSelectionUI, int> m_FocusCallback;
  KIV::GFunctorC<SaveItemSelectionUI> m_ClosedCallback;
  ISaveSelectionProvider* m_pProvider = nullptr;
  ISaveSelectionView* m_pView = nullptr;
  IItemSelectionUIOptions* m_pOptions = nullptr;
  IItemUIConverter* m_pConverter = nullptr;
  KIV::int32 m_iState = -1;
  KIV::int32 m_iViewParameter = 0;
  SaveDetailTexts m_DetailTexts;
  KIV::MapArray<CObjectId, ItemKind, CObjectIdLess> m_ItemKinds;
  KIV::MapArray<CObjectId, ProviderEntry, CObjectIdLess> m_Providers;
};

}  // namespace SaveGame
