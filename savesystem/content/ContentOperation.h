#pragma once
// ContentOperation: what a menu hands to a content source to receive the work of one operation. The
// menus implement it; the sources use only what is declared here. Items given to the operation
// belong to the menu.
//
// A source answers every operation with one result word (SetResult, the identifiers of
// ContentBrowserIds). A save source whose device goes away tells the abort listener (OnSourceLost)
// and sets the aborted flag from the save core's worker thread; everything else runs on the main
// thread.
#include <atomic>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class ContentItem;

class ContentOperation {
 public:
  // One save file of a save's header, as a populate read it (the data belong to the source).
  struct HeaderField {
    CObjectId m_ItemId;
    const KIV::uint8* m_pData = nullptr;
    KIV::uint64 m_uiSize = 0;
  };
  using HeaderFieldList = KIV::CGrowableArray<HeaderField>;

  ContentOperation() = default;
  ContentOperation(const ContentOperation&) = delete;
  ContentOperation& operator=(const ContentOperation&) = delete;
  virtual ~ContentOperation();

  virtual void SetResult(const CObjectId& result) = 0;
  // Inserts or replaces the item at the index.
  virtual void AddItem(KIV::uint32 index, ContentItem* item) = 0;
  // Marks the item at (index offset + index) ready.
  virtual void MarkReady(KIV::uint32 index) = 0;
  // Fills the item from the header data of its save.
  virtual void ReadHeader(ContentItem* item, const HeaderFieldList& fields) = 0;
  // Takes the item a load filled, the raw buffer it read and the size read.
  virtual void ReceiveBuffer(ContentItem* item, const KIV::uint8* buffer, KIV::uint64 size) = 0;
  // The source of the operation went away (called on the abort listener, on the save core's thread).
  virtual void OnSourceLost() {}

  // While set, a save source creates and fills no items for the operation.
  KIV::uint8 m_bIgnore = 0;
  std::atomic<KIV::uint8> m_bAborted{0};
  ContentOperation* m_pAbortListener = nullptr;
};
