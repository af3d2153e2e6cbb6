#pragma once
// ComputeScrollCoefBehaviour: sizes the thumb of a scroll bar. The bar is three widgets below the
// target, named under the keys "KeyBoundingBox" (the track), "KeyBarStart" and "KeyBarEnd" (the
// thumb's end pieces). From the wanted share of the track ("TargetCoef", derived from "WindowSize"
// over a value range on "RecomputeTargetCoef") it computes the share of the thumb's middle part
// ("ComputeCoef") and writes the scroller's range into two properties of the target.
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& ComputeScrollCoefBehaviourClassId();

class ComputeScrollCoefBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<64>;

  ComputeScrollCoefBehaviour(const char* name, View* ownerView);
  ~ComputeScrollCoefBehaviour() override;

  const ClassID& GetClassID() const override { return ComputeScrollCoefBehaviourClassId(); }
  // "RefreshScrollCoef" and "RecomputeTargetCoef"; never consumes the action.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

  // Never below the minimum; refreshes.
  void SetTargetCoef(float coef);
  float GetTargetCoef() { return m_targetCoef; }
  // Recomputes the target coefficient, then raises "WindowSizeChanged".
  void SetWindowSize(float size);
  float GetWindowSize() { return m_windowSize; }
  // Exactly two non-empty items: a key and a widget name.
  void SetObjectAtKey(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);

  // The share of the track the end pieces take, plus 0.01; 0 without the three widgets, 0.01 for a
  // track without area.
  float MinimumCoef();
  // "ComputeCoef" and the scroller's range; "ScrollCoefRefreshFinish" once computed.
  void Refresh();
  // WindowSize / (max - min), at most 1; nothing for a window of 0 or a range that is not above 0.
  void RecomputeTargetCoef();
  // The placed widget stored under the key, or null.
  Widget* FindKeyWidget(const char* key);

  DataView::UIProperty<float> computeCoef{"ComputeCoef", 50.0f};
  DataView::UIProperty<bool> isVertical{"IsVertical", false};
  DataView::UIProperty<Text> minValueName{"MinValueName"};
  DataView::UIProperty<Text> maxValueName{"MaxValueName"};
  DataView::UIProperty<float> coefByItem{"CoefByItem", 0.0f};
  DataView::UIProperty<Text> minCoefName{"MinCoefName"};
  DataView::UIProperty<Text> maxCoefName{"MaxCoefName"};

 private:
  struct Geometry {
    float box = 0.0f, start = 0.0f, end = 0.0f;
    bool empty = true;  // the track has no width or no height
  };
  // False unless the three widgets are there.
  bool ReadGeometry(Geometry* out);

  float m_targetCoef = 50.0f;
  float m_windowSize = 5.0f;
  KIV::MapArray<CObjectId, Text, CObjectIdLess> m_keys;
  DataView::UIProperty<float> m_targetCoefProperty{"TargetCoef", 50.0f};
  DataView::UIProperty<float> m_windowSizeProperty{"WindowSize", 5.0f};
};

}  // namespace Widgets
