/*
 * Scrolls the credits by moving a fixed set of labels within one row's height and changing what
 * they show. Each frame adds to an offset; for each row height passed, the offset drops back by
 * that height and the controller is told to step its window. The page's data request then refills
 * the labels from the controller's published record. Refresh prepares the labels by hiding them
 * and tying them to the matrix that Update writes, so it has to run before the scrolling can show.
 */
#include "screens/frontend/CreditsView.h"

#include <cstdio>
#include <cstring>

#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "screens/frontend/CreditsController.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/core/FastWidget.h"

const ClassID& CreditsView::StaticClassId() {
  static const ClassID s_id("CreditsView", &Widgets::ViewClassId());
  return s_id;
}

void CreditsView::AttachTransform(Widgets::FastWidget* widget) {
  if (widget == nullptr) return;
  // The clip is handed the address of the view's own matrix; Update later changes only that matrix
  // and does not call SetExtraMatrix again.
  if (CZL_ZPlacedObj* clip = widget->GetPlacedObject()) clip->SetExtraMatrix(&m_transform);
}

void CreditsView::OnMovieFrameLabel(const char* label) {
  if (label != nullptr && std::strcmp(label, "FRM_NAV_EN") == 0) {
    if (IActionController* controller = GetController()) {
      KIV::GVariant value;
      value.SetInt(kRowsCount);
      controller->OnAction(IActionController::ActionName("INIT_ROWS_COUNT"), value, CObjectId(""));
      value.SetInt(kInitialFirst);
      controller->OnAction(IActionController::ActionName("INIT_INITIAL_FIRST"), value, CObjectId(""));
    }
  }
  // The base class gets every label, the one handled above included.
  View::OnMovieFrameLabel(label);
}

namespace {

KIV::LogContext& CreditsViewLog() {
  static KIV::LogContext s_log("/GAME/SCREENS/CREDITS");
  return s_log;
}

// The label of a pair in the view: "TXT_TitleRow%02d" or "TXT_Row%02d".
Widgets::Label* CreditsLabel(CreditsView& view, const char* format, int index) {
  char name[32];
  std::snprintf(name, sizeof(name), format, index);
  // The static cast relies on the search being limited to the Label class. Index 7 looks for
  // "TXT_TitleRow07" or "TXT_Row07".
  return static_cast<Widgets::Label*>(view.FindChildOfClass(name, Widgets::Label::StaticClassId(), true));
}

}  // namespace

void CreditsView::Update(float dt) {
  View::Update(dt);
  // At one second per row, a frame of 1/60 s adds 0.5 units. The divisor starts at 1 and FillRows
  // replaces it only with positive values, so it is never zero.
  m_fOffset += dt * kRowHeight / m_fRowScrollingTime;
  IActionController* controller = GetController();
  KIV::GVariant forward;
  // Each whole row passed moves the window by one; a long frame may pass several.
  while (m_fOffset > kRowHeight) {
    // An offset of 80 gives two steps and ends at 20; exactly 30 waits for the next frame. The
    // offset is reduced even without a controller, so the labels stay within their row.
    m_fOffset -= kRowHeight;
    forward.SetBool(true);
    if (controller != nullptr) controller->OnAction(IActionController::ActionName("FILL_NEW_ROWS"), forward, CObjectId(""));
  }
  // Only a negative dt takes the offset below zero: -5 becomes 25 with one step back.
  while (m_fOffset < 0.0f) {
    m_fOffset += kRowHeight;
    forward.SetBool(false);
    if (controller != nullptr) controller->OnAction(IActionController::ActionName("FILL_NEW_ROWS"), forward, CObjectId(""));
  }
  m_transform.m[3][0] = 0.0f;
  // Row 3 of the matrix holds the translation. After the loops the offset lies between 0 and 30,
  // so the shift lies between 0 and -30.
  m_transform.m[3][1] = -m_fOffset;
}

void CreditsView::RequestData(void* provider) {
  FillRows(provider);
  View::RequestData(provider);
}

const CreditsPublishedRows* CreditsView::FindPublishedRows(KIV::MetadataRegistryContext* context) {
  if (context == nullptr) return nullptr;
  // The query of the entry gives the controller's record itself; the window is read from it whole,
  // as a query of the list would leave out its empty slots.
  const MetadataRegistryHandle handle{context};
  QueryResultHolder holder;
  if (!ExecuteMetadataQuery(&handle, "Controller", holder)) return nullptr;
  // The result is an untyped pointer, so its class is checked before the cast below.
  if (holder.GetResult().GetClass() != CreditsPublishedRows::GetMetadata()) return nullptr;
  return static_cast<const CreditsPublishedRows*>(holder.GetResult().GetVoidPtr(0));
}

void CreditsView::FillRows(void* provider) {
  // The provider must be a MetadataRegistryContext or null, since the cast cannot check it.
  const CreditsPublishedRows* published = FindPublishedRows(static_cast<KIV::MetadataRegistryContext*>(provider));
  if (published == nullptr) return;
  if (published->RowScrollingTime > 0.0f) m_fRowScrollingTime = published->RowScrollingTime;
  const KIV::CGrowableArray<CreditsRow*>& rows = published->RowsToDisplay;
  // A window shorter than 25 leaves the remaining label pairs as they were.
  const int count = rows.Count() < kRowsCount ? rows.Count() : kRowsCount;
  int shownCount = 0;
  int colouredCount = 0;
  for (int i = 0; i < count; ++i) {
    Widgets::Label* title = CreditsLabel(*this, "TXT_TitleRow%02d", i);
    Widgets::Label* plain = CreditsLabel(*this, "TXT_Row%02d", i);
    if (title == nullptr || plain == nullptr) continue;
    const CreditsRow* row = rows[i];
    if (row == nullptr) {
      title->SetVisible(false);
      plain->SetVisible(false);
      continue;
    }
    const bool heading = row->Hierarchy <= 1;
    // The two labels of a pair share one slot, which may hold a heading now and a plain row after
    // the next step, so the other label has to be hidden each time.
    Widgets::Label* shown = heading ? title : plain;
    (heading ? plain : title)->SetVisible(false);
    shown->SetVisible(true);
    shown->SetTextEntry(row->Text);
    ++shownCount;
    if (ApplyColor(*shown, *row)) ++colouredCount;
    // Photo commands run when their row stands in the middle slot, index 12 of 25. A further data
    // request without a step in between finds the same row there and runs them again.
    if (i == rows.Count() / 2) RunPhotoCommands(*row);
  }
  if (shownCount > 0) CreditsViewLog().Info("%d row(s) shown, %d in a named colour", shownCount, colouredCount);
}

const CZL_ZColorTable* CreditsView::ColorTable() const {
  // A table given through SetColorTable wins over the player's; with neither, ApplyColor falls
  // back to the label's own colour.
  if (m_pColorTable != nullptr) return m_pColorTable;
  CZL_ZPlayer* player = GetPlayer();
  return player != nullptr ? &player->GetColorTable() : nullptr;
}

bool CreditsView::ApplyColor(Widgets::FastWidget& label, const CreditsRow& row) {
  KIV::uint32 colour = 0;
  const CZL_ZColorTable* table = ColorTable();
  // Labels are reused as the window moves, so a row without a named colour must reset the label,
  // or it would keep the colour of the row before it. "Default" is sorted out before the lookup,
  // so a table entry of that name would have no effect.
  const bool named = !row.m_ColorName.IsEmpty() && std::strcmp(row.m_ColorName.c_str(), CreditsRow::kDefaultColor) != 0;
  if (named && table != nullptr && table->Find(CObjectId(row.m_ColorName.c_str()), &colour)) {
    label.SetColorTransform(colour);
    return true;
  }
  // "Default", or a name the table does not know: the label's own colour.
  label.ResetColorTransform();
  return false;
}

void CreditsView::RunPhotoCommands(const CreditsRow& row) {
  if (row.m_PhotoCommands.IsEmpty()) return;
  auto* photo = static_cast<Widgets::FastWidget*>(FindChildOfClass("MOV_photo", Widgets::FastWidget::StaticClassId(), true));
  if (photo == nullptr) return;
  for (const CreditsPhotoCommand& command : row.m_PhotoCommands) {
    auto* target = static_cast<Widgets::Bitmap*>(
        photo->FindChildOfClass(command.where.c_str(), Widgets::Bitmap::StaticClassId(), true));
    // A command whose "where" names no bitmap is dropped whole, without moving the photo clip.
    if (target == nullptr) continue;
    if (command.start) {
      target->SetImageByName(command.image.c_str());
      target->SetVisible(true);
      photo->QueueGoToLabel("FRM_Photo_Start", nullptr, GetFlashFile(), 0);
      CreditsViewLog().Info("the photo \"%s\" comes in at \"%s\"", command.image.c_str(), command.where.c_str());
    } else {
      // A stop only queues the exit label; the bitmap's image and visibility are left alone.
      photo->QueueGoToLabel("FRM_Photo_Exit", nullptr, GetFlashFile(), 0);
      CreditsViewLog().Info("the photo at \"%s\" goes out", command.where.c_str());
    }
  }
}

void CreditsView::Refresh() {
  View::Refresh();
  // Both labels of every pair start hidden, and FillRows later shows at most one of each.
  for (int i = 0; i < kRowsCount; ++i) {
    for (const char* format : {"TXT_TitleRow%02d", "TXT_Row%02d"}) {
      if (Widgets::Label* label = CreditsLabel(*this, format, i)) {
        label->SetVisible(false);
        AttachTransform(label);
      }
    }
  }
}
