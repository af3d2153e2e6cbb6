#pragma once
// FillBar: a gauge of four clips: the bar and its top slide in by the percentage shown, the
// background slides the other way, and a size clip gives the length they slide over.
#include <memory>

#include "widgets/core/Widget.h"

namespace Widgets {

class FillBar : public Widget {
 public:
  FillBar(const char* name, View* ownerView);
  ~FillBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetPercentage(float percentage);
  float GetPercentage() const { return m_percentage; }
  void SetVertical(bool on) { m_vertical = on; }
  void SetBarName(const char* name) { m_bar->Rename(name); }
  void SetBkgBarName(const char* name) { m_background->Rename(name); }
  void SetBarTopName(const char* name) { m_top->Rename(name); }
  void SetSizeBarName(const char* name) { m_size->Rename(name); }
  // The length the bar slides over; 0 until measured.
  float GetLength() const { return m_length; }
  Widget& GetBar() { return *m_bar; }
  Widget& GetTop() { return *m_top; }
  Widget& GetBackground() { return *m_background; }
  Widget& GetSizeClip() { return *m_size; }

  // The size clip (then measured), the bar, the top, the background, else the widget's own offering.
  bool OfferChild(CZL_ZPlacedObj* object) override;
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 private:
  void Measure();
  void Fill();
  void PlaceBackground();
  float Clamped() const;

  std::unique_ptr<Widget> m_bar;
  std::unique_ptr<Widget> m_background;
  std::unique_ptr<Widget> m_top;
  std::unique_ptr<Widget> m_size;
  float m_percentage = 0.0f;
  float m_length = 0.0f;
  bool m_vertical = false;
};

const ClassID& FillBarClassId();

}  // namespace Widgets
