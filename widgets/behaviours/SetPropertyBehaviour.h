#pragma once
// SetPropertyBehaviour: writes a list of property values below its target on "SetPropertyStart"
// (constants, other properties, a built-in text function, or a text with "#" parts resolved), and
// from "RuntimeLinkStart" on keeps pairs of properties linked: each change of a source property is
// copied to its destination, converted between the value types named by the descriptor.
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& SetPropertyBehaviourClassId();

class SetPropertyBehaviour : public TBehaviour<UIElement>, public DataView::UIPropertyListener {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<256>;
  enum Kind : KIV::int32 { kValue = 0, kReference = 1, kFunction = 2, kPathResolution = 3 };

  struct Assignment {
    Text destination;
    KIV::int32 kind = kValue;
    CObjectId function;
    Text value;
    Text source;
    KIV::eVariantType sourceType = KIV::kVariantNone;
    KIV::eVariantType destinationType = KIV::kVariantNone;
    DataView::UIGenericInterfaceProperty* linkedSource = nullptr;
  };
  using TextFunction = Text (*)(SetPropertyBehaviour* behaviour);

  SetPropertyBehaviour(const char* name, View* ownerView);
  ~SetPropertyBehaviour() override;

  const ClassID& GetClassID() const override { return SetPropertyBehaviourClassId(); }
  // "SetPropertyStart" and "RuntimeLinkStart"; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // A linked source changed: its links are copied again.
  void OnPropertyChanged(DataView::UIGenericInterfaceProperty* property) override;
  using TBehaviour::OnPropertyChanged;

  // Descriptor keys; lists shorter than stated are ignored.
  void AddPropertyToSet(const Parameters& items);             // destination, value
  void AddPropertyToSetByReference(const Parameters& items);  // destination, source, type [, type]
  void AddPropertyToSetByFunction(const Parameters& items);   // destination, function
  void AddRuntimeLink(const Parameters& items);                // destination, source, type [, type]
  static void RegisterProperties(CPropertiesRegister& r);

  const KIV::CGrowableArray<Assignment>& GetAssignments() const { return m_assignments; }
  const KIV::CGrowableArray<Assignment>& GetRuntimeLinks() const { return m_links; }
  // Copies source to destination through the two types; false when nothing was written.
  static bool Copy(UIElement* element, const Assignment& assignment);

 private:
  void Apply(UIElement* element, const Assignment& assignment);
  void ConnectLinks(UIElement* element);
  static Assignment Reference(const Parameters& items);

  KIV::CGrowableArray<Assignment> m_assignments;
  KIV::CGrowableArray<Assignment> m_links;
  KIV::MapArray<CObjectId, TextFunction, CObjectIdLess> m_functions;
};

}  // namespace Widgets
