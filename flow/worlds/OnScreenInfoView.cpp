/*
 * Binds the numbered labels and boxes of one page to indexes and writes text into them on request.
 * Both constructors end in Collect(), which fills the two pointer vectors once; SetLine() and
 * Count() then work on those vectors alone. The pointers are borrowed from the page, so they are
 * valid only as long as it lives. Without a page both vectors stay empty and calls do nothing.
 */
#include "flow/worlds/OnScreenInfoView.h"

#include <cstdio>

#include "genericlib/CObjectId.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "genericlib/text/TextEntry.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Label.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/views/View.h"

OnScreenInfoView::OnScreenInfoView() {
  if (Widgets::Descriptors::CPageFactory* factory = Widgets::Descriptors::CPageFactory::GetInstance()) {
    m_view.reset(factory->CreateViewById(CObjectId(kPageName)));
  }
  Collect();
}

OnScreenInfoView::OnScreenInfoView(Widgets::View* page) : m_view(page) { Collect(); }

OnScreenInfoView::~OnScreenInfoView() {
  // A page over a movie belongs to its movie, which releases it when it closes; deleting it here
  // would leave the player holding a view that is gone.
  if (m_view == nullptr) return;
  CZL_ZFlashFile* file = m_view->GetFlashFile();
  CZL_ZPlayer* player = m_view->GetPlayer();
  // The pointer comparison makes sure the player still has this very file under that number;
  // otherwise the unique_ptr deletes the page as usual.
  if (file != nullptr && player != nullptr && player->FindFlashFileById(file->GetFileNumber()) == file) {
    // Ownership has to be given up before the close, or the unique_ptr would delete the page a
    // second time.
    Widgets::View* view = m_view.release();
    (void)view;
    player->CloseFlashFile(file->GetFileNumber());
  }
}

// Each loop stops at the first gap or wrong class, so a vector index equals the number in the
// name: with 00, 01 and 03 present, only two are taken.
void OnScreenInfoView::Collect() {
  if (m_view == nullptr) return;
  char name[32];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(name, sizeof(name), "%s%02d", "TXT_info_", i);
    Widgets::UIElement* found = m_view->FindChild(name, true);
    if (found == nullptr || !found->IsA(Widgets::LabelClassId())) break;
    m_labels.push_back(static_cast<Widgets::Label*>(found));
  }
  for (int i = 0; i < 100; ++i) {
    std::snprintf(name, sizeof(name), "%s%02d", "QA_code_", i);
    Widgets::UIElement* found = m_view->FindChild(name, true);
    if (found == nullptr || !found->IsA(Widgets::BoxClassId())) break;
    auto* box = static_cast<Widgets::Box*>(found);
    box->SetVisible(false);
    m_boxes.push_back(box);
  }
}

namespace {

void ScreenInfoWrite(Widgets::Label* label, const char16_t* text) {
  TextLib::TextEntry entry;
  // Null text blanks an information line; for a code box, SetLine() handles null earlier by hiding
  // the box.
  entry.SetLiteral(text != nullptr ? text : u"");
  label->SetTextEntry(entry);
}

}  // namespace

void OnScreenInfoView::SetLine(const char16_t* text, unsigned int index, int kind) {
  if (kind == kInfoLine) {
    if (index < m_labels.size()) ScreenInfoWrite(m_labels[index], text);
    return;
  }
  if (kind != kCodeBox || index >= m_boxes.size()) return;
  Widgets::Box* box = m_boxes[index];
  if (text == nullptr) {
    box->SetVisible(false);
    return;
  }
  box->SetVisible(true);
  // The box is shown even when it has no label to carry the text.
  Widgets::UIElement* child = box->GetChildOfClass(0, Widgets::LabelClassId());
  if (child != nullptr) ScreenInfoWrite(static_cast<Widgets::Label*>(child), text);
}

unsigned int OnScreenInfoView::Count(int kind) const {
  if (kind == kInfoLine) return static_cast<unsigned int>(m_labels.size());
  if (kind == kCodeBox) return static_cast<unsigned int>(m_boxes.size());
  return 0;
}
