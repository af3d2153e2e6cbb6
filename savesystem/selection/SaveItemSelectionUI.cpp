/*
 * Runs the save selection screen between three sides: the caller, which supplies the entry list,
 * response and options, the provider's view, which shows rows, and the kind's converter, which
 * turns entries into texts. The caller sets the list, opens the screen for a registered kind, then
 * keeps appending entries and refreshing the new-item row while the list grows. The view calls
 * back with row numbers, which are mapped to list indexes and written into the response that the
 * caller polls. The closed callback ends the cycle and clears the per-screen pointers, so the list
 * has to be set again before the next opening.
 */
#include "savesystem/selection/SaveItemSelectionUI.h"

#include "genericlib/MemoryHelpers.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/core/Enumeration.h"

namespace SaveGame {

using SaveSystem::SaveListEntry;
namespace Ids = SaveSystem::Ids;

namespace {

const CObjectId kMaxInstances("MaxInstances");
const CObjectId kLetShowNewInstanceButton("LetShowNewInstanceButton");
const CObjectId kLetSelectCorruptedItems("LetSelectCorruptedItems");
const CObjectId kNewItemId("NewItemId");
// This and the three message identifiers below name view elements to switch on or off, whereas the
// first three constants are keys into the caller's options.
const CObjectId kSelectionButton("SelectionButton");
const CObjectId kCorruptMessage("CorruptMessage");
const CObjectId kMissingDLCMessage("MissingDLCMessage");
const CObjectId kNewItemMessage("NewItemMessage");

}  // namespace

// --- options

KIV::GVariant SaveItemSelectionUI::SaveItemSelectionUIOptions::GetOption(const CObjectId& id) const {
  const KIV::GVariant* value = m_Options.Find(id);
  return value != nullptr ? *value : KIV::GVariant();
}

void SaveItemSelectionUI::SaveItemSelectionUIOptions::SetOption(const CObjectId& id, const KIV::GVariant& value) {
  m_Options.InsertOrAssign(id, value);
}

// --- the UI

SaveItemSelectionUI::SaveItemSelectionUI()
    : m_ChosenCallback(this, &SaveItemSelectionUI::OnItemChosen),
      m_FocusCallback(this, &SaveItemSelectionUI::OnItemFocused),
      m_ClosedCallback(this, &SaveItemSelectionUI::OnViewClosed) {
  m_DetailTexts.Reserve(16);
}

SaveItemSelectionUI::~SaveItemSelectionUI() {
  DestroyConverter();
  // Providers registered as not owned stay alive, since their registrant keeps responsibility for
  // them.
  for (auto& entry : m_Providers) {
    if (entry.value.m_bOwned) MemDelete(entry.value.m_pProvider);
  }
}

IItemSelectionUI::IItemSelectionResponse* SaveItemSelectionUI::CreateResponse() {
  return MemNew<SaveItemSelectionResponse>();
}

IItemSelectionUI::IItemSelectionUIOptions* SaveItemSelectionUI::CreateOptions() {
  return MemNew<SaveItemSelectionUIOptions>();
}

void SaveItemSelectionUI::DestroyResponse(IItemSelectionResponse*& response) {
  if (response == nullptr) return;
  // The UI forgets the object before it is deleted; otherwise a later view callback would write
  // its result into freed memory.
  if (response == m_pResponse) m_pResponse = nullptr;
  MemDelete(response);
  response = nullptr;
}

void SaveItemSelectionUI::DestroyOptions(IItemSelectionUIOptions*& options) {
  if (options == nullptr) return;
  // OnItemFocused reads the options on each focus change, so the pointer must not outlive them
  // here.
  if (options == m_pOptions) m_pOptions = nullptr;
  MemDelete(options);
  options = nullptr;
}

bool SaveItemSelectionUI::SetItemList(SaveSystem::EnumerationList* list) {
  m_pItemList = list;
  return true;
}

bool SaveItemSelectionUI::IsViewBusy() { return m_pView != nullptr && m_pView->IsBusy(); }

bool SaveItemSelectionUI::RegisterItemUI(const CObjectId& kindId, const CObjectId& providerId,
                                         const CObjectId& converterId) {
  // A kind whose converter cannot be made could never show its entries.
  if (!ItemUIConverterRegistry::Instance().Contains(converterId.ToUInt64())) return false;
  // The provider is not checked here, so it may be registered after the kind; Open looks it up by
  // this identifier.
  m_ItemKinds.InsertOrAssign(kindId, ItemKind{converterId, providerId});
  return true;
}

bool SaveItemSelectionUI::RegisterProvider(const CObjectId& providerId, ISaveSelectionProvider* provider, bool owned) {
  if (provider == nullptr) return false;
  if (ProviderEntry* old = m_Providers.Find(providerId)) {
    // Registering the same pointer again must not delete it, as it stays in use; only its
    // ownership flag changes then.
    if (old->m_bOwned && old->m_pProvider != provider) MemDelete(old->m_pProvider);
    *old = ProviderEntry{provider, owned};
    return true;
  }
  return m_Providers.Insert(providerId, ProviderEntry{provider, owned}).first != nullptr;
}

// Goes from the kind to its converter identifier and from there to the registry's creator. The
// caller owns the result and ends it through DestroyConverter.
IItemUIConverter* SaveItemSelectionUI::CreateConverter(const CObjectId& kindId) const {
  const ItemKind* kind = m_ItemKinds.Find(kindId);
  return kind != nullptr ? ItemUIConverterRegistry::Instance().Create(kind->m_ConverterId.ToUInt64()) : nullptr;
}

void SaveItemSelectionUI::DestroyConverter() {
  MemDelete(m_pConverter);
  m_pConverter = nullptr;
}

bool SaveItemSelectionUI::Open(const CObjectId& kindId, IItemSelectionResponse* response,
                               IItemSelectionUIOptions* options) {
  if (response == nullptr) return false;
  const ItemKind* kind = m_ItemKinds.Find(kindId);
  const ProviderEntry* provider = kind != nullptr ? m_Providers.Find(kind->m_ProviderId) : nullptr;
  if (provider != nullptr) {
    ISaveSelectionView* view = provider->m_pProvider->CreateView(m_iViewParameter);
    if (view != nullptr) {
      m_pProvider = provider->m_pProvider;
      m_pResponse = response;
      m_pView = view;
      // The view gets pointers to functors that are members of this object, so the UI must outlive
      // any use the view makes of them.
      view->SetFocusCallback(&m_FocusCallback);
      view->SetChosenCallback(&m_ChosenCallback);
      view->SetClosedCallback(&m_ClosedCallback);
      DestroyConverter();
      m_pConverter = CreateConverter(kindId);
      m_pOptions = options;
      view->SetOptions(options);
      if (options != nullptr) {
        // The limit and the permission for the new-item row are read once, at opening; later
        // changes to these two options have no effect on the open screen.
        m_iMaxInstances = options->GetOption(kMaxInstances).GetInt();
        m_bNewItemRowAllowed = options->GetOption(kLetShowNewInstanceButton).GetBool();
      }
      // Shows the entries that the list already holds. The new-item row is not added here but by
      // UpdateNewItemEntry.
      AppendNewItems();
    }
  }
  if (m_pView == nullptr || m_pResponse == nullptr) return false;
  m_pResponse->SetResponse(Ids::WAITING_RESPONSE);
  m_iState = 1;
  return true;
}

// Adds just the entries behind the last appended index, so it can be called repeatedly while the
// list grows. With last index 2 and a count of 5 it adds entries 3 and 4 and remembers 4.
bool SaveItemSelectionUI::AppendNewItems() {
  const int count = m_pItemList != nullptr ? m_pItemList->Count() : 0;
  for (int i = m_iLastAppended + 1; i < count; ++i) {
    const SaveListEntry* entry = m_pItemList->GetAt(static_cast<unsigned>(i));
    TextLib::TextEntry text;
    // An entry that no converter reads is shown as damaged.
    const int converted = entry == nullptr         ? IItemUIConverter::kFine
                          : m_pConverter != nullptr ? m_pConverter->ConvertRow(text, entry)
                                                    : IItemUIConverter::kCorrupted;
    if (converted == IItemUIConverter::kCorrupted) text.SetKeyName("CORRUPTED_SAVE", 0);
    if (converted == IItemUIConverter::kMissingContent) text.SetKeyName("MISSING_DLC_SAVE", 0);
    // Null, damaged and missing-content entries get a row as well, because the callbacks derive
    // the list index from the row number.
    if (m_pView != nullptr) m_pView->AddRow(text, -1);
  }
  if (count - 1 > m_iLastAppended) m_iLastAppended = count - 1;
  return true;
}

bool SaveItemSelectionUI::UpdateNewItemEntry() {
  if (m_pView == nullptr) return false;
  // The row appears only while there is room for another instance: with a limit of 4, a list of 3
  // shows it and a list of 4 does not. Once shown, it stays until the view has closed.
  if (!m_bNewItemRowShown && m_bNewItemRowAllowed && m_pItemList != nullptr && m_iMaxInstances > 0 &&
      m_pItemList->Count() < m_iMaxInstances) {
    m_bNewItemRowShown = true;
    m_pView->ShowNewItemRow(true);
    // Position 0 puts the row in front of the entries, which moves each of them down by one; the
    // flag set above makes the callbacks allow for that.
    m_pView->AddSpecialRow(kNewItemId, 0);
  }
  return m_pView->Refresh();
}

void SaveItemSelectionUI::OnItemChosen(int row) {
  if (row < 0) {
    if (m_pResponse != nullptr) m_pResponse->SetResponse(Ids::BACK_RESPONSE);
    return;
  }
  // With the new-item row shown, row 3 means entry 2, and row 0 becomes -1, which yields the null
  // item that stands for a new instance.
  if (m_bNewItemRowShown) --row;
  if (m_pResponse == nullptr) return;
  SaveListEntry* item = row >= 0 && m_pItemList != nullptr ? m_pItemList->GetAt(static_cast<unsigned>(row)) : nullptr;
  m_pResponse->SetSelectedItem(item);
  m_pResponse->SetResponse(Ids::ITEMSELECTED_RESPONSE);
}

void SaveItemSelectionUI::SetSelectionEnabled(bool enabled) {
  if (m_pView != nullptr) m_pView->SetElementEnabled(kSelectionButton, enabled);
}

void SaveItemSelectionUI::OnItemFocused(int row) {
  if (m_pView == nullptr) return;
  bool newItemFocus = false;
  if (m_bNewItemRowShown) {
    if (row == 0) {
      SetSelectionEnabled(true);
      newItemFocus = true;
    }
    // Focus on the new-item row leaves -1 here, so the entry part below is skipped.
    --row;
  }
  if (row >= 0) {
    const bool letSelect = m_pOptions != nullptr && m_pOptions->GetOption(kLetSelectCorruptedItems).GetBool();
    const SaveListEntry* entry = m_pItemList != nullptr ? m_pItemList->GetAt(static_cast<unsigned>(row)) : nullptr;
    bool corrupted = false;
    bool missing = false;
    if (entry != nullptr) {
      m_DetailTexts.Clear();
      if (entry->m_iState == SaveListEntry::kValid) {
        // When Open got no converter, one is tried from the entry's own kind and kept for later
        // rows until the screen closes.
        if (m_pConverter == nullptr) m_pConverter = CreateConverter(entry->GetKindId());
        const int converted = m_pConverter != nullptr ? m_pConverter->ConvertDetails(m_DetailTexts, entry)
                                                      : IItemUIConverter::kCorrupted;
        corrupted = converted == IItemUIConverter::kCorrupted;
        missing = converted == IItemUIConverter::kMissingContent;
        // Drops whatever the converter wrote before it reported a problem, so no partial details
        // are shown.
        if (corrupted || missing) m_DetailTexts.Clear();
        SetSelectionEnabled(corrupted || missing ? letSelect : true);
      } else {
        corrupted = entry->m_iState == SaveListEntry::kDamaged;
        SetSelectionEnabled(letSelect);
      }
      // Also called with an empty list, which replaces the details of the previously focused
      // entry.
      m_pView->ShowDetails(m_DetailTexts);
    }
    if (corrupted) {
      m_pView->SetElementEnabled(kCorruptMessage, true);
      return;
    }
    if (missing) {
      m_pView->SetElementEnabled(kMissingDLCMessage, true);
      return;
    }
  }
  if (newItemFocus) {
    m_pView->SetElementEnabled(kNewItemMessage, true);
    return;
  }
  m_pView->SetElementEnabled(kCorruptMessage, false);
  m_pView->SetElementEnabled(kNewItemMessage, false);
}

bool SaveItemSelectionUI::Close(bool value) {
  // Set before the provider is called: a view that reports its end within CloseView runs
  // OnViewClosed, which sets 0, and a later write of 2 would undo that.
  m_iState = 2;
  if (m_pProvider == nullptr) return false;
  if (m_pResponse != nullptr) m_pResponse->SetResponse(Ids::CLOSING_RESPONSE);
  m_pProvider->CloseView(value);
  return true;
}

void SaveItemSelectionUI::OnViewClosed() {
  // Must precede the reset of the pointer below, as this is the last result the caller can read
  // from its response. The response and options objects themselves are left for the caller to
  // destroy.
  if (m_pResponse != nullptr) m_pResponse->SetResponse(Ids::CLOSED_RESPONSE);
  m_bNewItemRowShown = false;
  // Makes the next opening append from entry 0 again.
  m_iLastAppended = -1;
  m_pItemList = nullptr;
  m_pResponse = nullptr;
  m_pProvider = nullptr;
  m_pView = nullptr;
  m_pOptions = nullptr;
  DestroyConverter();
  m_DetailTexts.Clear();
  m_iState = 0;
}

}  // namespace SaveGame
