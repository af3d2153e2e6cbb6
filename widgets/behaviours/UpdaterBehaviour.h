#pragma once
// The list updaters: on the list's "UPDATE_NEEDED" they bind the list's item widgets to the data
// items its window shows and answer "UPDATE_FINISHED". UpdaterBehaviour maps the items to
// consecutive data indices from CurrentIndex - "Offset"; NoneLinearUpdaterBehaviour moves each item
// by its own offset inside a grid of lines of "SizeOfLine" items.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/List.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& UpdaterBehaviourClassId();
const ClassID& NoneLinearUpdaterBehaviourClassId();

class UpdaterBehaviour : public TBehaviour<List> {
 public:
  using Parameters = DataView::StringArray<256>;

  UpdaterBehaviour(const char* name, View* ownerView);
  ~UpdaterBehaviour() override;

  const ClassID& GetClassID() const override { return UpdaterBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void UpdateItems();

  void SetOffset(int offset);
  int GetOffset() { return m_offset; }
  // name, text: both non-empty.
  void AddDependency(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);
  const KIV::MapArray<CObjectId, KIV::TString<char>, CObjectIdLess>& GetDependencies() const { return m_dependencies; }

 private:
  int m_offset = 0;
  DataView::UIProperty<int> m_offsetProperty{"Offset", 0};
  KIV::MapArray<CObjectId, KIV::TString<char>, CObjectIdLess> m_dependencies;
};

class NoneLinearUpdaterBehaviour : public TBehaviour<List> {
 public:
  NoneLinearUpdaterBehaviour(const char* name, View* ownerView);
  ~NoneLinearUpdaterBehaviour() override;

  const ClassID& GetClassID() const override { return NoneLinearUpdaterBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // Does nothing (and sends nothing) while "SizeOfLine" is below 1.
  void UpdateItems();
  // The data index of item i, or -1 when there is none.
  int DataIndexOf(int item, int currentIndex, int dataCount) const;

  void SetOffset(int offset);
  void AddNoneLinearOffset(const KIV::GVector2& offset) { m_itemOffsets.PushBack(offset); }
  static void RegisterProperties(CPropertiesRegister& r);

  DataView::UIProperty<int> sizeOfLine{"SizeOfLine", 3};

 private:
  KIV::int32 m_offset = 0;
  KIV::CGrowableArray<KIV::GVector2> m_itemOffsets;
};

}  // namespace Widgets
