#pragma once
// SaveSystem::IItemSelectionUI: the screen through which the save behaviours let the player pick an
// entry of an EnumerationList. The selection behaviour creates a response and options, sets the
// options, hands the list and opens the screen for an item kind; while the list grows it appends the
// new entries and updates the new-item row; it reads the response each frame, then closes the screen
// and destroys the response and the options.
//
// Response ids: "WAITING_RESPONSE" (open), "ITEMSELECTED_RESPONSE" (the selected item is the chosen
// entry, null for the new-item row), "BACK_RESPONSE", "CLOSING_RESPONSE", "CLOSED_RESPONSE".
#include "genericlib/CObjectId.h"
#include "kiv/meta/GVariant.h"

namespace SaveSystem {

class EnumerationList;
class SaveListEntry;

class IItemSelectionUI {
 public:
  class IItemSelectionResponse {
   public:
    virtual ~IItemSelectionResponse() = default;
    virtual CObjectId GetResponse() const = 0;
    virtual SaveListEntry* GetSelectedItem() const = 0;
    virtual void SetSelectedItem(SaveListEntry* item) = 0;
    virtual void SetResponse(const CObjectId& id) = 0;
  };

  class IItemSelectionUIOptions {
   public:
    virtual ~IItemSelectionUIOptions() = default;
    // A copy of the option, or an empty variant.
    virtual KIV::GVariant GetOption(const CObjectId& id) const = 0;
    virtual void SetOption(const CObjectId& id, const KIV::GVariant& value) = 0;
  };

  virtual ~IItemSelectionUI() = default;
  virtual IItemSelectionResponse* CreateResponse() = 0;
  virtual IItemSelectionUIOptions* CreateOptions() = 0;
  // Destroy the object (when any) and null the pointer.
  virtual void DestroyResponse(IItemSelectionResponse*& response) = 0;
  virtual void DestroyOptions(IItemSelectionUIOptions*& options) = 0;
  virtual bool SetItemList(EnumerationList* list) = 0;
  virtual bool IsViewBusy() = 0;
  virtual bool UpdateNewItemEntry() = 0;
  virtual bool AppendNewItems() = 0;
  // False, with nothing shown, when the kind or its provider is unknown.
  virtual bool Open(const CObjectId& kindId, IItemSelectionResponse* response, IItemSelectionUIOptions* options) = 0;
  virtual bool Close(bool value) = 0;
  // Forgets the response object.
  virtual void ClearResponseCallback() = 0;
};

}  // namespace SaveSystem
