/*
 * Measures and draws children for containers, placing one shared bitmap beneath each widget that
 * accepts focus. Without that bitmap, focusable widgets keep their own size but are still shifted.
 */
#include "ui/widgets/Skin.h"

#include "genericlib/MemoryHelpers.h"
#include "ui/widgets/BitmapWidget.h"

namespace UI {

GameSkin::GameSkin() : m_pFocus(MemNew<BitmapWidget>()) {
  if (m_pFocus != nullptr) {
    m_pFocus->Size = KIV::GVector3{500.0f, 50.0f, 0.0f};
    m_pFocus->Bitmap = CObjectId("Menu");
  }
}

GameSkin::~GameSkin() { MemDelete(m_pFocus); }

void GameSkin::ReleaseSprites() {
  if (m_pFocus == nullptr) return;
  const CObjectId wanted = m_pFocus->Bitmap;
  // The id is blank only for this Bind; putting it back lets the next DrawWidget bind the same
  // bitmap again.
  m_pFocus->Bitmap = CObjectId();
  m_pFocus->Bind(nullptr);
  m_pFocus->Bitmap = wanted;
}

GameSkin& GameSkin::Instance() {
  static GameSkin s_skin;
  return s_skin;
}

KIV::GVector3 GameSkin::GetWidgetExtent(const Widget* widget) {
  if (widget == nullptr) return KIV::GVector3{0.0f, 0.0f, 0.0f};
  if (widget->AcceptFocus && m_pFocus != nullptr) return m_pFocus->Size;
  return widget->Size;
}

void GameSkin::DrawWidget(Widget* widget, MT_Renderer* renderer) {
  if (widget == nullptr) return;
  if (!widget->AcceptFocus) {
    widget->Draw(renderer);
    return;
  }
  if (m_pFocus != nullptr) {
    // The skin's bitmap belongs to no page, so nothing else binds it: its sprite is taken here.
    m_pFocus->Bind(nullptr);
    m_pFocus->Position = widget->Position;
    m_pFocus->Draw(renderer);
  }
  // The shift lasts for one draw: x 100 draws at 170, then is restored so that shifts do not add
  // up.
  const KIV::GVector3 position = widget->Position;
  widget->Position.x = position.x + kFocusShift;
  widget->Draw(renderer);
  widget->Position = position;
}

}  // namespace UI
