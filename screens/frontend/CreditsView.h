#pragma once
// CreditsView: the credits page. Its rows scroll under one transform, set as the extra matrix of the
// clip that carries them; when the page lets the pad in ("FRM_NAV_EN") its controller learns the row
// count (25) and the first row shown (6). Each frame the rows move by 30 units per row scrolling
// time; each whole row passed asks the controller for the next window ("FILL_NEW_ROWS"). The page's
// data request reads the controller's "RowScrollingTime" and "RowsToDisplay" and shows each row in
// its label pair: levels 0 and 1 in "TXT_TitleRow%02d", deeper rows in "TXT_Row%02d".
#include "genericlib/math/GMatrix.h"
#include "widgets/views/View.h"

namespace Widgets {
class FastWidget;
}

struct CreditsPublishedRows;
namespace KIV {
class MetadataRegistryContext;
}

class CZL_ZColorTable;
class CreditsRow;

class CreditsView : public Widgets::View {
 public:
  static constexpr int kRowsCount = 25;
  static constexpr int kInitialFirst = 6;
  // The height of one row in offset units.
  static constexpr float kRowHeight = 30.0f;
  static const ClassID& StaticClassId();  // "CreditsView", parent View

  CreditsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent) : View(file, name, parent) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The transform becomes the extra matrix of the widget's clip.
  void AttachTransform(Widgets::FastWidget* widget);
  KIV::GMatrix& GetTransform() { return m_transform; }
  float GetOffset() const { return m_fOffset; }
  float GetRowScrollingTime() const { return m_fRowScrollingTime; }

  // Scrolls by the frame's share of a row.
  void Update(float dt) override;
  // Reads the controller's rows through the page's registry context and fills the labels.
  void RequestData(void* provider) override;
  // Finds the label pairs and hides them all.
  void Refresh() override;
  // The credits controller's published rows in the context ("Controller" of the credits class), or
  // null.
  static const CreditsPublishedRows* FindPublishedRows(KIV::MetadataRegistryContext* context);
  // The named colours of the rows: the movie player's table unless one is given.
  void SetColorTable(const CZL_ZColorTable* table) { m_pColorTable = table; }

 protected:
  void OnMovieFrameLabel(const char* label) override;

 private:
  void FillRows(void* provider);
  // True when the label took a named colour.
  bool ApplyColor(Widgets::FastWidget& label, const CreditsRow& row);
  void RunPhotoCommands(const CreditsRow& row);
  const CZL_ZColorTable* ColorTable() const;

  float m_fRowScrollingTime = 1.0f;
  float m_fOffset = 0.0f;
  KIV::GMatrix m_transform = KIV::GMatrix::IDENTITY;
  const CZL_ZColorTable* m_pColorTable = nullptr;
};
