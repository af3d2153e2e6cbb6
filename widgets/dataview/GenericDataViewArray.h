#pragma once
// IArrayModel: a model holding a numbered list of items. GenericDataViewArray makes its items as
// clones of a prototype, names them "0", "1", ... and keeps their count in the child "Count"; each
// generic item knows its place in its child "ItemIndex".
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

class GenericDataViewArray : public IArrayModel {
 public:
  // Takes the prototype (may be null: the array then stays empty).
  explicit GenericDataViewArray(IModel* prototype);
  ~GenericDataViewArray() override;
  GenericDataViewArray(const GenericDataViewArray&) = delete;
  GenericDataViewArray& operator=(const GenericDataViewArray&) = delete;

  IModel* Clone() const override;
  unsigned GetCount() const override { return static_cast<unsigned>(m_items.Count()); }
  // count fresh clones of the prototype, each a child under its decimal index.
  void Resize(unsigned count) override;
  IModel* GetItem(unsigned index) const override;
  // The two items change places, lose their requesters and are marked changed.
  void SwapItems(unsigned a, unsigned b) override;

  // Deletes every item; only "Count" stays a child (its value is left).
  void Clear();
  // A generic item's "ItemIndex" (made when missing) takes index.
  static void SetItemIndex(IModel* item, unsigned index);

  const WrappedProperty<unsigned int>& GetCountModel() const { return m_countModel; }
  IModel* GetPrototype() const { return m_pPrototype; }
  // Lends the array a prototype it does not own (the old one is not deleted): whoever lends one
  // takes it back with SetPrototype(nullptr) before the array could delete it.
  void SetPrototype(IModel* prototype) { m_pPrototype = prototype; }

 private:
  void AddItemChild(IModel* item, unsigned index);

  KIV::CGrowableArray<IModel*> m_items;
  WrappedProperty<unsigned int> m_countModel;
  IModel* m_pPrototype = nullptr;
};

}  // namespace Widgets::DataView
