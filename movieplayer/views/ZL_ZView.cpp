/*
 * Steers one movie by its frame labels: go-to actions start the enter and exit animations, and the
 * exit's end label closes or rewinds the movie. The navigation label is the gate: until it is
 * heard, Exit is only noted and focus changes go unreported. Update works in a fixed order: the
 * one-shot enter jump, the focus report, then a pending transition. Layout binding, pad switches,
 * panning, the palette and the drawing transform sit beside this flow.
 */
#include "movieplayer/views/ZL_ZView.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"

namespace {
// Ignores case. The loop stops at the end of either text, so the last comparison holds only when
// both ended: "FRM_EXIT" against "FRM_EXIT_end" compares the terminator with '_' and fails.
bool LabelIs(const char* label, const char* name) {
  for (; *label != '\0' && *name != '\0'; ++label, ++name) {
    if (std::toupper(static_cast<unsigned char>(*label)) != std::toupper(static_cast<unsigned char>(*name))) return false;
  }
  return *label == *name;
}

// A label shorter than the prefix fails at its terminator, so nothing past its end is read.
bool StartsWith(const char* label, const char* prefix) {
  for (; *prefix != '\0'; ++label, ++prefix) {
    if (std::toupper(static_cast<unsigned char>(*label)) != std::toupper(static_cast<unsigned char>(*prefix))) return false;
  }
  return true;
}

// Null counts as an empty label. The target holds 63 characters and the terminator; a longer text
// is refused whole and the old label stays.
bool CopyLabel(char* out, const char* label) {
  if (label == nullptr) label = "";
  const std::size_t length = std::strlen(label);
  if (length > static_cast<std::size_t>(CZL_ZView::kMaxLabelLength)) {
    ZPlayerLog().Error("a view label longer than %d characters is refused: %s", CZL_ZView::kMaxLabelLength, label);
    return false;
  }
  std::memcpy(out, label, length + 1);
  return true;
}

IZL_ZMovieHost* HostOf(CZL_ZFlashFile* file) { return file != nullptr ? file->GetHost() : nullptr; }
}  // namespace

const char* const CZL_ZView::kLayoutNames[kLayoutCount] = {"LAYOUT_L_169", "LAYOUT_C_169", "LAYOUT_R_169",
                                                           "LAYOUT_L_43",  "LAYOUT_C_43",  "LAYOUT_R_43"};

CZL_ZView::CZL_ZView(CZL_ZFlashFile* file) : m_pFile(file) {
  if (file == nullptr) ZPlayerLog().Error("Unable to allocate a view interface without a file to refer at.");
  // The index doubles as the Layout value, so the names must stay in the enum's order.
  for (int i = 0; i < kLayoutCount; ++i) m_pLayouts[i] = new CZL_ZMovieInterface(kLayoutNames[i]);
  // The 4:3 layouts stay out of sight on the wide screens the game runs on.
  for (int i = kLeft43; i <= kRight43; ++i) {
    m_pLayouts[i]->SetEnable(false);
    m_pLayouts[i]->SetVisible(false);
  }
}

CZL_ZView::~CZL_ZView() {
  for (CZL_ZMovieInterface*& layout : m_pLayouts) {
    delete layout;
    layout = nullptr;
  }
}

// A transition requested before Init is dropped here.
void CZL_ZView::Init() { m_pPendingTransition = nullptr; }

void CZL_ZView::OnFrameLabel(const char* label) {
  if (label == nullptr || m_pFile == nullptr) return;
  bool navigation = LabelIs(label, "FRM_NAV_EN");
  // The prefix is 10 characters long, so label + 10 is the number. It is compared as text: with
  // navigation number 3, "FRM_NAV_EN3" matches and "FRM_NAV_EN03" does not. The default of -1
  // matches no numbered label.
  if (!navigation && std::strlen(label) > 10 && StartsWith(label, "FRM_NAV_EN")) {
    // A numbered navigation label is this view's when the number is its own.
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_iNavigationNumber);
    navigation = m_iNavigationNumber >= 0 && std::strcmp(label + 10, number) == 0;
  }
  if (navigation) {
    m_bNavigationOn = 1;
    if (m_bExitDeferred != 0) {
      m_bExitDeferred = 0;
      StartExit(false);
    }
    return;
  }
  if (LabelIs(label, "FRM_EXIT_end")) {
    // StartExit(true) leaves the hold set and so leads to the rewind; StartExit(false) leads to
    // the close.
    if (m_pFile->IsHoldingAtEnd()) {
      m_pFile->QueueAction(NewRewindAction(m_pFile, nullptr));
    } else {
      m_pFile->RequestClose();
    }
  }
}

void CZL_ZView::QueueGoToFrame(int frame) {
  CZL_ZActionGoToFrame* go = NewGoToFrameAction(m_pFile, nullptr);
  if (go == nullptr) return;
  // The frame is carried in 16 bits, so it must lie between 0 and 65535.
  go->SetFrame(static_cast<KIV::uint16>(frame));
  m_pFile->QueueAction(go);
}

void CZL_ZView::StartExit(bool stopAtEnd) {
  if (m_pFile == nullptr) return;
  // A hold left by an earlier exit is dropped first, and is set again only after the go-to step
  // below.
  m_pFile->SetHoldAtEnd(false);
  if (m_pFile->IsFrozen()) {
    m_pFile->RequestClose();
    return;
  }
  CZL_ZBinParser* parser = m_pFile->GetParser();
  // The view's own label is tried first, then "FRM_EXIT", then the last frame: a movie of 120
  // frames with neither label goes to frame 119. An empty movie queues nothing.
  int frame = parser != nullptr ? parser->FindFrameLabel(m_exitLabel, nullptr) : -1;
  if (frame < 0 && parser != nullptr) frame = parser->FindFrameLabel("FRM_EXIT", nullptr);
  if (frame < 0) {
    if (m_pFile->GetFrameCount() == 0) return;
    frame = m_pFile->GetFrameCount() - 1;
  }
  QueueGoToFrame(frame);
  m_pFile->SetHoldAtEnd(stopAtEnd);
}

void CZL_ZView::Exit() {
  if (m_bNavigationOn != 0) {
    // The page takes no more pad input while it leaves.
    if (CZL_ZNavigationMng* navigation = m_pFile != nullptr ? m_pFile->GetNavigationManager() : nullptr) {
      navigation->SetInputEnabled(false);
    }
    StartExit(false);
  } else {
    // OnFrameLabel picks this up and starts the exit when the navigation label arrives.
    m_bExitDeferred = 1;
  }
}

void CZL_ZView::Enter() {
  // GoToEnterLabel does nothing without this flag, and clears it, so the next Update does not
  // repeat the jump.
  m_bAutoEnter = 1;
  if (m_pFile != nullptr && m_pFile->IsFrozen()) {
    m_pFile->Unfreeze();
    m_pFile->ResetAccumulator();
    if (CZL_ZNavigationMng* navigation = m_pFile->GetNavigationManager()) {
      navigation->SetInputEnabled(m_pFile->GetSavedInputEnabled());
    }
  }
  GoToEnterLabel();
}

void CZL_ZView::GoToEnterLabel() {
  if (m_bAutoEnter == 0) return;
  // Spent even when the label is empty or not found; a label set later plays only once Enter or
  // SetAutomaticEnter(true) raises the flag again.
  m_bAutoEnter = 0;
  if (m_enterLabel[0] == '\0' || m_pFile == nullptr || m_pFile->GetParser() == nullptr) return;
  const int frame = m_pFile->GetParser()->FindFrameLabel(m_enterLabel, nullptr);
  if (frame >= 0) QueueGoToFrame(frame);
}

void CZL_ZView::Update(float /*dt*/) {
  GoToEnterLabel();
  // The focus is reported once navigation is on: a new focus, one that did not accept it, or the
  // first focus after none.
  CZL_ZNavigationMng* navigation = m_pFile != nullptr ? m_pFile->GetNavigationManager() : nullptr;
  IZL_ZNavigable* focus = navigation != nullptr ? navigation->GetFocus() : nullptr;
  if (m_bNavigationOn != 0 && focus != nullptr) {
    const bool accepted = focus->CanFocus();
    // An accepted, unchanged focus is reported once, a refusing one at each update. With
    // navigation on, a new focus that refuses twice and then accepts twice is reported three
    // times; the fourth update is silent.
    if (focus != m_pLastFocus || m_bLastFocusAccepted == 0 || !accepted || m_bNoFocus != 0) {
      ZNavigationFocus record;
      record.name = focus->GetName() != nullptr ? focus->GetName() : "";
      record.object = focus;
      OnFocusChanged(&record);
    }
    m_pLastFocus = focus;
    m_bLastFocusAccepted = accepted ? 1 : 0;
  }
  // The last focus pointer is kept while nothing has the focus, so this flag is what gets the same
  // object reported again when it returns.
  m_bNoFocus = focus == nullptr ? 1 : 0;
  // While navigation is locked, the pending transition waits for a later update.
  if (m_pFile == nullptr || m_pFile->GetNavigationLock() != 0) return;
  // A transition asked for by the screen code goes to the movie's transitions, as the movie end's.
  if (m_pPendingTransition != nullptr) {
    // SetPendingTransition stores only the pointer, so its text must stay alive at least until
    // this point.
    if (CZL_ZTransitionMng* transitions = m_pFile->GetTransitionManager()) {
      transitions->AddTransition(m_pPendingTransition, CZL_ZTransitionMng::kMovieEndKey, nullptr, KIV::CObjectId());
    }
    m_pPendingTransition = nullptr;
  }
}

bool CZL_ZView::BindLayout(CZL_ZPlacedObj* object) {
  // Precedence differs from the enum's order: the centre goes before left and right, and the 16:9
  // clips before the 4:3 ones.
  static constexpr Layout kOrder[kLayoutCount] = {kCentre169, kLeft169, kRight169, kCentre43, kLeft43, kRight43};
  for (Layout which : kOrder) {
    if (m_pLayouts[which]->LinkPlacedObj(object)) return true;
  }
  return false;
}

bool CZL_ZView::BindPlacedObj(CZL_ZPlacedObj* object) { return object != nullptr && BindLayout(object); }

void CZL_ZView::SetEnabledOnlyPad(KIV::uint32 slot) {
  if (CZL_ZNavigationMng* navigation = m_pFile != nullptr ? m_pFile->GetNavigationManager() : nullptr) {
    // A slot above 6 leaves every slot off.
    navigation->SetEnabledOnlyPad(slot < static_cast<KIV::uint32>(kPadSlots) ? static_cast<int>(slot) : kPadSlots, true);
  }
  IZL_ZMovieHost* host = HostOf(m_pFile);
  if (host == nullptr) return;
  // A slot of 7 or more equals no index, so the host is told to switch off all seven.
  for (KIV::uint32 i = 0; i < static_cast<KIV::uint32>(kPadSlots); ++i) host->SetPadEnabled(i, i == slot);
}

void CZL_ZView::SetPadEnabled(KIV::uint32 slot, bool on) {
  if (CZL_ZNavigationMng* navigation = m_pFile != nullptr ? m_pFile->GetNavigationManager() : nullptr) {
    if (slot < static_cast<KIV::uint32>(kPadSlots)) navigation->SetPadEnabled(static_cast<int>(slot), on);
  }
  if (IZL_ZMovieHost* host = HostOf(m_pFile)) host->SetPadEnabled(slot, on);
}

void CZL_ZView::SetPosition(float x, float y) {
  CZL_ZDisplayList* list = m_pFile != nullptr ? m_pFile->GetDisplayList() : nullptr;
  if (list == nullptr) return;
  list->SetRootPosition(x, y);
  list->InvalidateMatrices();
}

void CZL_ZView::SetPan(float h, float v) {
  CZL_ZDisplayList* list = m_pFile != nullptr ? m_pFile->GetDisplayList() : nullptr;
  if (list == nullptr || !list->IsPanEnabled()) return;
  const float width = list->GetStageWidth(), height = list->GetStageHeight();
  const float referenceWidth = CZL_ZPlayerCfg::GetViewWidth(), referenceHeight = CZL_ZPlayerCfg::GetViewHeight();
  // The pan is a share of what the stage has beyond the view: for a stage 1600 wide and a view of
  // 1280, h = 0.5 gives -160. A stage no larger than the view stays at 0 on that axis.
  const float x = width > referenceWidth ? -h * (width - referenceWidth) : 0.0f;
  const float y = height > referenceHeight ? -v * (height - referenceHeight) : 0.0f;
  list->SetRootOffset(x, y);
  list->InvalidateMatrices();
}

void CZL_ZView::SetTransformPosition(float x, float y) {
  m_transform.m[3][0] = x;
  m_transform.m[3][1] = y;
  m_transform.m[3][2] = 0.0f;
}

bool CZL_ZView::SetExitLabel(const char* label) { return CopyLabel(m_exitLabel, label); }
bool CZL_ZView::SetEnterLabel(const char* label) { return CopyLabel(m_enterLabel, label); }
bool CZL_ZView::SetFirstText(const char* text) { return CopyLabel(m_firstText, text); }

bool CZL_ZView::FormatExitLabel(const char* text, char* out, int outSize) {
  if (out == nullptr || outSize <= 0 || text == nullptr || text[0] == '\0') return false;
  const int n = std::snprintf(out, static_cast<std::size_t>(outSize), "FRM_exit_%s", text);
  // snprintf returns the full length even when it cuts the text, so n >= outSize means truncation.
  // The prefix takes 9 characters, which leaves 54 for the text.
  if (n < 0 || n >= outSize || n > kMaxLabelLength) {
    out[0] = '\0';
    return false;
  }
  return true;
}

void CZL_ZView::SetPaletteColour(int index, KIV::uint32 rgb) {
  if (index < 0 || index >= kPaletteSize) return;
  // Red is in bits 16 to 23, green in 8 to 15, blue in the lowest byte: 0xFF8000 gives 1.0, about
  // 0.502 and 0. The top byte is ignored.
  m_palette[index].r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
  m_palette[index].g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
  m_palette[index].b = static_cast<float>(rgb & 0xFF) / 255.0f;
  m_bPalette = 1;
}

// Multiplies what is there, so calls add up: 2 and then 3 scale by 6. The translation in row 3 is
// untouched.
void CZL_ZView::SetScale(float x, float y) {
  for (int c = 0; c < 4; ++c) {
    m_transform.m[0][c] *= x;
    m_transform.m[1][c] *= y;
  }
}

void CZL_ZView::SetAutomaticEnter(bool on) {
  // Switching it on arms the one-shot jump again for the next Update.
  m_bAutoEnter = on ? 1 : 0;
  if (m_pFile != nullptr) m_pFile->SetActive(on);
}
