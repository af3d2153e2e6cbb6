#pragma once
// Bars: Progress (a value in a range shown by sliding its "Bar" clip in its "BoundingBox" clip, or
// by a frame of its clip) and CircularProgressBar (a ring filled by turning two half-masks).
#include "genericlib/events/EventRegistry.h"
#include "widgets/core/Widget.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Widgets {

struct ProgressEventParam {
  const char* m_szName = nullptr;
  float m_fValue = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

class Progress : public Widget {
 public:
  Progress(const char* name, View* ownerView);
  ~Progress() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The one just set moves by 1 to keep the minimum below the maximum.
  void SetRangeMin(float value);
  void SetRangeMax(float value);
  void SetRange(const KIV::GVector2& range);
  float GetRangeMin() const { return m_min; }
  float GetRangeMax() const { return m_max; }
  void SetRangeValue(float value);
  float GetRangeValue() const { return m_value; }
  // The readers of the bound "RangeMin", "RangeMax" and "RangeValue": the range behaviours that
  // step a bar read its value and its bounds through them.
  float ReadRangeMin() { return m_min; }
  float ReadRangeMax() { return m_max; }
  float ReadRangeValue() { return m_value; }
  float GetShownValue() const { return m_shown; }
  void SetCoef(float coef);
  float GetCoef() const { return m_coef; }
  void SetMinCoef(float value) { m_minCoef = value; }
  void SetMaxCoef(float value) { m_maxCoef = value; }
  void SetIsMaxExclude(bool on) { m_maxExclude = on; }
  void SetIsVertical(bool on) { m_vertical = on; }
  void SetIsFrameProgress(bool on) { m_frameProgress = on; }
  void SetFrameNumber(int count) { m_frameNumber = count; }
  void SetCanUpdateRangeValue(bool on) { m_canUpdateValue = on; }
  int GetLastFrame() const { return m_lastFrame; }

  // Moves the bar (or the clip's frame) to the value; false when a child it needs is missing.
  bool Update();
  // The elements of the roles "Bar" and "BoundingBox": entries of a role and an element name
  // ("Bar,MOV_slider"); an entry without both is skipped. Without entries the roles' own names.
  void SetObjectName(const DataView::StringArray<256>& entries);
  Widget* GetBar() const { return m_pBar; }
  Widget* GetBoundingBox() const { return m_pBox; }
  bool AreChildrenLocated() const { return m_located; }

  bool OfferChild(CZL_ZPlacedObj* object) override;
  void OnPlacedObjInit() override;

  void RaiseNotification(const CObjectId& notification) override;
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 protected:
  void AfterDelivery(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

 private:
  void Raise(const char* name) { Notify(CObjectId(name), KIV::GVariant()); }
  void Fire(EventRegistry::EventNode* node);
  // "UPDATE_FINISHED" and "SELECTED" fire the bar's events, "UPDATE_NEEDED" updates it.
  void ReactToNotification(const CObjectId& notification);
  bool LocateChildren();
  bool UpdateBar();

  float m_min = 0.0f, m_max = 100.0f, m_value = 50.0f, m_coef = 0.0f, m_minCoef = 0.0f, m_maxCoef = 1.0f;
  bool m_maxExclude = true, m_vertical = false, m_frameProgress = false;
  int m_frameNumber = 1;
  bool m_canUpdateValue = true, m_needsUpdate = true;
  float m_shown = 0.0f;
  float m_lastFired = -1000000.0f;
  int m_lastFrame = -1;
  KIV::TString<char> m_barName{"Bar"};
  KIV::TString<char> m_boxName{"BoundingBox"};
  Widget* m_pBar = nullptr;
  Widget* m_pBox = nullptr;
  bool m_located = false;
  EventRegistry::EventNode* m_pSelected = nullptr;
  EventRegistry::EventNode* m_pChanged = nullptr;
};

class CircularProgressBar : public Widget {
 public:
  CircularProgressBar(const char* name, View* ownerView);

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetCurrentValue(float value);
  void SetMinValue(float value);
  void SetMaxValue(float value);
  Widget* GetFirstMask() const { return m_pMask1; }
  Widget* GetSecondMask() const { return m_pMask2; }
  float GetFirstRotation() const { return m_rotation1; }
  float GetSecondRotation() const { return m_rotation2; }

  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 private:
  void Refresh();

  Widget* m_pMask1 = nullptr;  // "MOV_Mask01", a child
  Widget* m_pMask2 = nullptr;  // "MOV_Mask02", a child
  float m_current = 0.0f, m_min = 0.0f, m_max = 1.0f;
  float m_rotation1 = 0.0f, m_rotation2 = 0.0f;
};

const ClassID& ProgressClassId();
const ClassID& CircularProgressBarClassId();

}  // namespace Widgets
