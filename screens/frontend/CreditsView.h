#pragma once
// CreditsView: the credits page. Its rows scroll under one transform, set as the extra matrix of the
// clip that carries them; when the page lets the pad in ("FRM_NAV_EN") its controller learns the row
// count (25) and the first row shown (6).
#include "genericlib/math/GMatrix.h"
#include "widgets/views/View.h"

namespace Widgets {
class FastWidget;
}

class CreditsView : public Widgets::View {
 public:
  static constexpr int kRowsCount = 25;
  static constexpr int kInitialFirst = 6;
  static const ClassID& StaticClassId();  // "CreditsView", parent View

  CreditsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent) : View(file, name, parent) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The transform becomes the extra matrix of the widget's clip.
  void AttachTransform(Widgets::FastWidget* widget);
  KIV::GMatrix& GetTransform() { return m_transform; }

 protected:
  void OnMovieFrameLabel(const char* label) override;

 private:
  KIV::GMatrix m_transform = KIV::GMatrix::IDENTITY;
};
