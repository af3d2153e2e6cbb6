/*
 * Turns pad presses into the dialog's answer and moves the second player's controls to another
 * pad. Init makes a widget from a template first, so that BindPlacedObj can offer the movie's
 * objects to it before the base class gets them. OnInputPressed unpacks the pad and the button,
 * answers, and for a start press lets HandOverSecondPlayer swap the devices, reset the input and
 * raise the swap event.
 */
#include "widgets/dialogs/PlayerDisconnectionDialog.h"

#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "widgets/core/FastWidget.h"
#include "widgets/descriptors/PageFactory.h"

namespace Widgets {

namespace {

const KIV::LogContext& DisconnectionLog() {
  static const KIV::LogContext log("/UI/DIALOG/DISCONNECTION");
  return log;
}

}  // namespace

const ClassID& PlayerDisconnectionDialog::StaticClassId() {
  static const ClassID s_id("PlayerDisconnectionDialog", &DialogViewBase::StaticClassId());
  return s_id;
}

PlayerDisconnectionDialog::PlayerDisconnectionDialog(CZL_ZFlashFile* file) : DialogViewBase(file) {}

// Defined here, where FastWidget is a complete type: the header only declares it, and the
// unique_ptr member has to delete it.
PlayerDisconnectionDialog::~PlayerDisconnectionDialog() = default;

void PlayerDisconnectionDialog::Init() {
  SetUp();
  DialogViewBase::Init();
  // A movie hears the default pad only; the new controller can be any pad.
  if (CZL_ZFlashFile* file = GetFlashFile()) {
    if (CZL_ZNavigationMng* navigation = file->GetNavigationManager()) navigation->SetEnabledOnlyPad(-1, true);
  }
}

void PlayerDisconnectionDialog::SetUp() {
  if (m_setUp) return;
  // Set before the work, so a second Init neither loads the textures again nor makes a second
  // widget, even when the template was missing the first time.
  m_setUp = true;
  CZL_ZPlayer* player = GetDialogPlayer();
  if (player != nullptr && player->GetTextureManager() != nullptr) {
    TextureLibrarySets::GetInstance()->LoadLibrariesForTexture(player->GetTextureManager(), CObjectId(kIconTextures));
  }
  Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance();
  FastWidget* made = factory != nullptr ? factory->CreateWidgetById(CObjectId(kTemplate)) : nullptr;
  if (made == nullptr) {
    DisconnectionLog().Warning("no widget template \"%s\": the dialog binds its movie by name only", kTemplate);
    // m_widget stays null, and BindPlacedObj then passes each object straight to the base class.
    return;
  }
  m_widget.reset(made);
  m_widget->Rename(kWidgetName);
}

bool PlayerDisconnectionDialog::BindPlacedObj(CZL_ZPlacedObj* object) {
  // Children come before the widget itself. A child that already holds an object is passed over,
  // so a later object goes to the next free child that accepts it.
  if (m_widget != nullptr && m_widget->GetChildCountOfClass(FastWidget::StaticClassId()) > 0) {
    for (unsigned i = 0; i < m_widget->GetChildCount(); ++i) {
      UIElement* child = m_widget->GetChild(i);
      if (child == nullptr || !child->IsA(FastWidget::StaticClassId())) continue;
      auto* widget = static_cast<FastWidget*>(child);
      if (widget->GetPlacedObject() == nullptr && widget->LinkPlacedObj(object)) return true;
    }
  }
  if (m_widget != nullptr && m_widget->GetPlacedObject() == nullptr && m_widget->LinkPlacedObj(object)) return true;
  return DialogViewBase::BindPlacedObj(object);
}

bool PlayerDisconnectionDialog::OnInputPressed(KIV::int32 input) {
  // The low byte is the pad, read as signed, so 0xFF becomes -1; the next byte is the button code.
  // 0x1802 is pad 2 with code 24, a start press, and 0x1900 is pad 0 with code 25, the back press.
  const int pad = static_cast<KIV::int8>(static_cast<KIV::uint32>(input) & 0xFF);
  const KIV::uint8 code = static_cast<KIV::uint8>((static_cast<KIV::uint32>(input) >> 8) & 0xFF);
  if (pad >= 1 && (code == kStartInput || code == kAlternativeStartInput)) {
    Answer(CObjectId("PRESS_START"), KIV::GVariant());
    HandOverSecondPlayer(pad);
  } else if (pad == 0 && code == kBackInput) {
    Answer(CObjectId("GO_BACK"), KIV::GVariant());
  }
  // The base class sees the press whether or not it gave an answer.
  return DialogViewBase::OnInputPressed(input);
}

void PlayerDisconnectionDialog::HandOverSecondPlayer(int pad) {
  CZL_ZPlayer* player = GetDialogPlayer();
  KIV::CInputManager* input =
      player != nullptr && player->GetEngine() != nullptr ? player->GetEngine()->GetInputManager() : nullptr;
  // Pad 1 is the second player's device already, so nothing is swapped, but the reset and the
  // event below still happen. The maps are swapped one by one: a failure is logged and the others
  // still move.
  if (input != nullptr && pad != kSecondPlayerDevice) {
    for (const char* map : kSwappedMaps) {
      if (!input->SwapDevice(map, kSecondPlayerDevice, pad)) {
        DisconnectionLog().Warning("the second player's \"%s\" cannot move to pad %d", map, pad);
      }
    }
  }
  if (player != nullptr) player->GetInputMng().ResetAll();
  DisconnectionLog().Info("pad %d takes the second player's controls", pad);
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kSwapEvent, nullptr, nullptr);
}

}  // namespace Widgets
