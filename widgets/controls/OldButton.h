#pragma once
// OldButton: a composite push button over a named clip, with a text label ("TXT_menu" by default) and
// an icon bitmap ("IMG_icon", hidden until it gets an image). A completed press queues the clip's own
// transition and sends the response text to the view, but notifies no behaviour. Dialogs and the
// multi-state text button switch it on and off with Activate and Deactivate.
#include <memory>

#include "genericlib/text/TextEntry.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"

namespace Widgets {

class OldButton : public Widget {
 public:
  enum Alignment { kLeft = 0, kCentre = 1, kRight = 2 };

  // The label stays unnamed.
  OldButton();
  // The label is named labelName.
  OldButton(const char* name, View* ownerView, const char* labelName = "TXT_menu");
  ~OldButton() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  Label& GetLabel() { return *m_label; }
  Bitmap& GetIcon() { return *m_icon; }

  // ---- descriptor properties
  void SetText(const TextLib::TextEntry& text) { m_label->SetTextEntry(text); }
  void SetDescription(const TextLib::TextEntry& text) { m_description = text; }
  void SetLongDescription(const TextLib::TextEntry& text) { m_longDescription = text; }
  const TextLib::TextEntry& GetDescription() const { return m_description; }
  const TextLib::TextEntry& GetLongDescription() const { return m_longDescription; }
  // "Left", "Center", "Right" (any case); other texts leave the alignment.
  void SetDescriptionAlignment(const char* text);
  int GetDescriptionAlignment() const { return m_descriptionAlignment; }
  void SetResponse(const char* text) { m_response = text != nullptr ? text : ""; }
  const char* GetResponse() const { return m_response.c_str(); }
  // The icon shows that texture.
  void SetImage(const char* name);
  void SetTextScaleIfTooBig(const KIV::GVector2& scale) { m_label->SetTextScaleIfTooBig(scale); }
  void SetAutomaticScaleIfTooBig(bool on) { m_label->SetAutomaticScaleIfTooBig(on); }
  void SetCanHaveFocus(bool on);
  bool GetCanHaveFocus() const { return m_canHaveFocus; }

  // ---- focus and activation
  // Whether the clip's navigation manager took the request now; otherwise the clip's init replays it.
  bool RequestFocus();
  // A request not carried out yet is not replayed.
  void CancelFocusRequest() { m_focusRequest = false; }
  bool HasFocusRequest() const { return m_focusRequest; }
  // Disabled, hidden, its clip out of the pad navigation (per its can-have-focus flag).
  void Deactivate();
  void Activate();
  bool IsDeactivated() const { return m_deactivated; }

  // ---- the movie's side
  void OnAction(const KIV::CObjectId& action) override;
  using FastWidget::OnAction;
  void OnPlacedObjInit() override;
  // The label, then the icon, then the widget's own offering.
  bool OfferChild(CZL_ZPlacedObj* object) override;
  void RegisterBindableProperties() override;

 private:
  void CopyFocusFlag();
  bool OnTextData(DataView::IModel* model);
  bool OnFocusData(DataView::IModel* model);
  bool OnResponseData(DataView::IModel* model);
  bool OnImageData(DataView::IModel* model);
  bool OnAutoScaleData(DataView::IModel* model);

  std::unique_ptr<Label> m_label;
  std::unique_ptr<Bitmap> m_icon;
  TextLib::TextEntry m_description;
  TextLib::TextEntry m_longDescription;
  int m_descriptionAlignment = kCentre;
  bool m_canHaveFocus = true;
  bool m_deactivated = false;
  bool m_focusRequest = false;
  KIV::TString<char> m_response;
};

const ClassID& OldButtonClassId();

}  // namespace Widgets
