#pragma once
// CoefScaleBehaviour: scales a handle clip ("HandleObjectName") so that it covers the fraction
// "CoefPropertyName" of a target clip ("TargetObjectName") along "AxeToScale" ("X", "Y", "XY"). It
// scales on "RefreshScaleHandle", and from the handle's draw hook each time the handle is drawn.
// Names holding "#" are looked up again at every update unless "ForceCache" is set.
#include "kiv/core/TString.h"
#include "movieplayer/views/ZL_ZDrawInterface.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

class FastWidget;

const ClassID& CoefScaleBehaviourClassId();

class CoefScaleBehaviour : public TBehaviour<UIElement>, public CZL_ZDrawInterface {
 public:
  using Text = KIV::TString<char>;

  CoefScaleBehaviour(const char* name, View* ownerView);
  ~CoefScaleBehaviour() override;

  const ClassID& GetClassID() const override { return CoefScaleBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  // The draw hook: the handle is scaled before it is drawn.
  bool PreDraw(float dt) override;
  void PostDraw(float) override {}
  // False when it stopped before the scaling step.
  bool UpdateScale();

  void SetCoefName(Text name);
  void SetHandleName(Text name);
  void SetTargetName(Text name);
  Text GetCoefName() { return m_coefName; }
  Text GetHandleName() { return m_handleName; }
  Text GetTargetName() { return m_targetName; }
  static void RegisterProperties(CPropertiesRegister& r);

  DataView::UIProperty<CObjectId> axeToScale{"AxeToScale", CObjectId("X")};
  DataView::UIProperty<bool> forceCache{"ForceCache", false};

 private:
  FastWidget* Lookup(const Text& name);

  Text m_coefName, m_handleName, m_targetName;
  bool m_coefHash = false, m_handleHash = false, m_targetHash = false;
  DataView::UIGenericInterfaceProperty* m_pCoef = nullptr;
  FastWidget* m_pHandle = nullptr;
  FastWidget* m_pTarget = nullptr;
  bool m_updatedOnce = false;
  DataView::UIProperty<Text> m_coefProperty{"CoefPropertyName"};
  DataView::UIProperty<Text> m_handleProperty{"HandleObjectName"};
  DataView::UIProperty<Text> m_targetProperty{"TargetObjectName"};
};

}  // namespace Widgets
