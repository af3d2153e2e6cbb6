/*
 * Runs one movie: it builds the managers a movie needs, plays its frames, draws it and takes
 * everything down again. Open and OpenFromMemory go through Prepare, which creates the parts, and
 * Finish, which keeps or closes them. Update then drives the parser frame by frame; actions wait
 * in the linked list m_pPending, run in RunPendingActions, and sit in m_setAside when they ask for
 * a delay. Close destroys the parts in a fixed order, since placed objects, characters, textures
 * and sounds lean on one another. Pointers to the parts are null while the movie is closed, so
 * most methods test them first.
 */
#include "movieplayer/parser/ZL_ZFlashFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamelibs/util/PathCompare.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/actions/ZL_ZBinAction.h"
#include "movieplayer/actions/ZL_ZValueStack.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZBinDisplayList.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/parser/ZL_ZBinButton.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZBinShape.h"
#include "movieplayer/parser/ZL_ZBinText.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/sound/ZL_ZBinSound.h"
#include "movieplayer/sound/ZL_ZSoundMng.h"
#include "movieplayer/views/ZL_ZView.h"
#include "ui/textures/TextureManager.h"

namespace {
// The folder part of path (up to and including its last separator); false when it has none.
bool DirectoryOf(const char* path, char* out, int outSize) {
  return SplitPath(path, nullptr, 0, out, outSize, nullptr, 0, nullptr, 0) && out[0] != '\0';
}
}  // namespace

CZL_ZFlashFile::CZL_ZFlashFile(CZL_ZPlayer* player, KIV::int32 fileNumber)
    : m_iFileNumber(fileNumber), m_pPlayer(player) {
  // A movie can exist without a player; Prepare then passes null or uses defaults for what the
  // player would supply.
  if (player != nullptr) m_pPools = &player->GetPools();
}

CZL_ZFlashFile::~CZL_ZFlashFile() {
  // The view is let go while the movie's parts still exist.
  SetView(nullptr);
  Close();
}

void CZL_ZFlashFile::SetView(CZL_ZView* view) {
  // Setting the same view again must not release it.
  if (view == m_pView) return;
  CZL_ZView* previous = m_pView;
  m_pView = view;
  m_bViewAttached = 0;
  // Released last, when m_pView already names the new view, so a call back into the movie does not
  // meet the old one.
  if (previous != nullptr) previous->Release();
}

// Puts the library in a GfxPak folder beside the movie's own folder: "data\gui\menu.gfx" gives
// "data\GfxPak\menu.lib", and "gui\menu.gfx" gives "GfxPak\menu.lib". A movie with no folder
// returns true with an empty name, so callers must test both.
bool CZL_ZFlashFile::SpriteLibraryName(const char* movie, char* out, int outSize) {
  if (outSize <= 0) return false;
  out[0] = '\0';
  char drive[256], directory[256], file[256];
  if (movie == nullptr ||
      !SplitPath(movie, drive, sizeof drive, directory, sizeof directory, file, sizeof file, nullptr, 0)) {
    return false;
  }
  char first[256];
  if (!DirectoryOf(directory, first, sizeof first)) return true;
  // Without its closing separator, "data\gui\" becomes "data\gui", and the next split yields the
  // parent "data\". DirectoryOf returned true, so the string is not empty and the index is valid.
  first[std::strlen(first) - 1] = '\0';
  char second[256];
  const int n = DirectoryOf(first, second, sizeof second)
                    ? std::snprintf(out, static_cast<std::size_t>(outSize), "%s%s%s%s", second, "GfxPak\\", file, ".lib")
                    : std::snprintf(out, static_cast<std::size_t>(outSize), "%s%s%s", "GfxPak\\", file, ".lib");
  // A name that did not fit is discarded whole instead of being used cut short.
  if (n < 0 || n >= outSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool CZL_ZFlashFile::Open(const char* name) {
  if (!Prepare(name)) return false;
  // The parser is given the movie's own copy of the name, made by Prepare.
  return Finish(m_pParser->Open(m_pName));
}

bool CZL_ZFlashFile::OpenFromMemory(const char* name, const void* data, std::size_t size) {
  if (!Prepare(name)) return false;
  return Finish(m_pParser->OpenFromMemory(data, size));
}

bool CZL_ZFlashFile::Finish(bool opened) {
  if (!opened) {
    // A failed open leaves no half-built movie behind: all that Prepare made is destroyed again.
    Close();
    return false;
  }
  // Makes the next Update play a frame even when too little time has passed for one.
  m_bFirstUpdate = 1;
  return true;
}

bool CZL_ZFlashFile::Prepare(const char* name) {
  // Opening always starts from a closed movie, so the parts created below overwrite no live
  // pointers. A null or overlong name therefore still closes the previous movie.
  Close();
  if (name == nullptr) return false;
  const std::size_t length = std::strlen(name);
  if (length > kMaxNameLength) {
    ZPlayerLog().Error("movie name too long: %s", name);
    return false;
  }
  m_pName = new char[length + 1];
  std::memcpy(m_pName, name, length + 1);
  m_uFrameCount = 0;
  m_fFrameRate = 0.0f;
  m_dAccumulator = 0.0;
  m_bActive = 1;

  if (m_pPlayer != nullptr) {
    m_pTextDictionary = CZL_ZTextDictionary::Load(&m_pPlayer->GetTextDictionaries(), m_pName, nullptr);
  }
  m_pCharacters = new CZL_ZCharacterMng(this);
  m_pDisplayList = new CZL_ZDisplayList(this);
  m_pNavigation = new CZL_ZNavigationMng(m_pPlayer != nullptr ? m_pPlayer->GetNavigationInput() : nullptr, this);
  m_pTransitions = new CZL_ZTransitionMng(this);
  m_pSoundMng = new CZL_ZSoundMng(this, m_pPlayer != nullptr ? &m_pPlayer->GetSoundMng() : nullptr);
  m_pStack = new CZL_ZValueStack();
  KIV::CRenderDevice* device = m_pPlayer != nullptr && m_pPlayer->GetEngine() != nullptr
                                   ? m_pPlayer->GetEngine()->GetRenderDevice()
                                   : nullptr;
  // With no player or engine to ask, the default render device serves the textures.
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  m_pTextures = new UI::TextureManager(device, m_pName, m_pPlayer != nullptr ? m_pPlayer->GetAsyncLoader() : nullptr);

  char library[256];
  // The result of the load is ignored: a movie without a sprite library opens all the same.
  if (SpriteLibraryName(m_pName, library, sizeof library) && library[0] != '\0') {
    m_pTextures->LoadSpriteLibrary(library, 4, false);
  }

  ReleaseActions();
  // The parser comes last because its work needs the other parts: InstallReaders hands m_pSoundMng
  // to the sound reader, and SetHeaderValues passes the stage size to the display list.
  m_pParser = new CZL_ZBinParser(this);
  return true;
}

void CZL_ZFlashFile::Close() {
  // Before the sound characters go with their voices: a click of the closing page plays on.
  if (m_pSoundMng != nullptr) m_pSoundMng->StopSounds(m_bSoundHandOver != 0);
  ReleaseActions();
  // The placed objects go before the characters they show.
  delete m_pDisplayList;
  m_pDisplayList = nullptr;
  // A second pass, for actions that may have been queued while the display list was being
  // destroyed.
  ReleaseActions();
  // After the display list: its button instances unregister from the navigation.
  delete m_pNavigation;
  m_pNavigation = nullptr;
  delete m_pTransitions;
  m_pTransitions = nullptr;
  if (m_pCharacters != nullptr) {
    // Cleared while m_pCharacters is still set, so characters being destroyed can still reach
    // their manager through the movie.
    m_pCharacters->Clear();
    delete m_pCharacters;
    m_pCharacters = nullptr;
  }
  if (m_pTextDictionary != nullptr) {
    // The dictionary came from Load with the player's table of dictionaries, so it is given back
    // with Unload and not deleted.
    m_pTextDictionary->Unload();
    m_pTextDictionary = nullptr;
  }
  // Textures and the sound manager outlive the characters, whose destructors may still refer to
  // them.
  delete m_pTextures;
  m_pTextures = nullptr;
  if (m_pSoundMng != nullptr) {
    delete m_pSoundMng;
    m_pSoundMng = nullptr;
  }
  delete m_pStack;
  m_pStack = nullptr;
  if (m_pParser != nullptr) {
    m_pParser->Release();
    delete m_pParser;
    m_pParser = nullptr;
  }
  delete[] m_pName;
  m_pName = nullptr;
  m_bRemoveRequest = 0;
  m_bFramePending = 0;
  // Shared movies go last: the dictionary above could hold characters that belong to them.
  ReleaseSharedFiles();
}

void CZL_ZFlashFile::Release() {
  // A movie that is not preloaded deletes itself, so callers must not touch it afterwards. A
  // preloaded one is rewound and stays in memory with its characters and textures for the next
  // showing.
  if (m_bPreloaded == 0) {
    delete this;
    return;
  }
  Restart();
  if (m_pNavigation != nullptr) m_pNavigation->Reset();
  StopSounds(m_bSoundHandOver != 0);
  if (m_pTransitions != nullptr) m_pTransitions->Reset();
  // The view lets itself go; the root goes back to the origin, keeping its pan offsets.
  SetView(nullptr);
  if (m_pDisplayList != nullptr) {
    m_pDisplayList->SetRootPosition(0.0f, 0.0f);
    m_pDisplayList->InvalidateMatrices();
  }
  ReleaseActions();
  m_bModal = 0;
  m_bFrozen = 0;
  m_bNavigationLock = 0;
  ReleaseSharedFiles();
}

void CZL_ZFlashFile::SetHeaderValues(const Kzf::Header& header) {
  m_fFrameRate = header.frameRate;
  m_uFrameCount = header.frameCount;
  std::memcpy(m_uHeaderWords1, header.words1, sizeof m_uHeaderWords1);
  std::memcpy(m_uHeaderWords2, header.words2, sizeof m_uHeaderWords2);
  // Called with the parsed header; the display list must exist by then, which Prepare sees to.
  if (m_pDisplayList != nullptr) {
    m_pDisplayList->SetStageSize(static_cast<float>(header.StageWidth()), static_cast<float>(header.StageHeight()));
  }
}

void CZL_ZFlashFile::InstallReaders(CZL_ZBinParser* parser) {
  // Each reader takes a fixed slot in the parser. This class keeps no pointer to them.
  parser->SetReader(CZL_ZBinParser::kDisplayListReader, new CZL_ZBinDisplayList(parser, this));
  parser->SetReader(CZL_ZBinParser::kActionReader, new CZL_ZBinAction(parser, this));
  parser->SetReader(CZL_ZBinParser::kShapeReader, new CZL_ZBinShape(parser, this));
  parser->SetReader(CZL_ZBinParser::kButtonReader, new CZL_ZBinButton(parser, this));
  parser->SetReader(CZL_ZBinParser::kSoundReader, new CZL_ZBinSound(parser, this, m_pSoundMng));
  parser->SetReader(CZL_ZBinParser::kTextReader, new CZL_ZBinText(parser, this));
}

bool CZL_ZFlashFile::Draw(float dt) {
  // False is returned for an inactive movie only, not for one that has nothing to draw.
  if (m_bActive == 0) return false;
  if (m_pView == nullptr) {
    if (m_pDisplayList != nullptr) m_pDisplayList->Render(dt, KIV::GMatrix::IDENTITY);
    return true;
  }
  if (m_pView->PreDraw(dt) && m_pDisplayList != nullptr) m_pDisplayList->Render(dt, m_pView->GetTransform());
  // PostDraw follows even when PreDraw refused the drawing, so the two calls stay paired.
  m_pView->PostDraw(dt);
  return true;
}

void CZL_ZFlashFile::StopSounds(bool handOver) {
  if (m_pSoundMng != nullptr) m_pSoundMng->StopSounds(handOver);
}

// Takes over the action in every case. The action is returned only when it became the head of an
// empty list; null means that it was appended or dropped, so null is no sign of failure, and the
// caller must not use the action after it.
CZL_ZAction* CZL_ZFlashFile::QueueAction(CZL_ZAction* action) {
  if (action == nullptr) return nullptr;
  int count = 0;
  CZL_ZAction** end = &m_pPending;
  CZL_ZAction* last = nullptr;
  for (CZL_ZAction* a = m_pPending; a != nullptr; a = a->GetNext()) {
    last = a;
    ++count;
  }
  // From here a non-null end means that the list is empty.
  if (last != nullptr) end = nullptr;
  if (count >= kMaxPendingActions) {
    if (m_bOverflowReported == 0) {
      ZPlayerLog().Error("%s: more than %d actions wait at once: further ones are dropped", GetName(), kMaxPendingActions);
      // The flag limits the message to one, however many actions are dropped.
      m_bOverflowReported = 1;
    }
    CZL_ZAction::ReleaseChain(action, this);
    return nullptr;
  }
  if (end != nullptr) {
    *end = action;
    return action;
  }
  last->SetNext(action);
  return nullptr;
}

// Counts the waiting list alone; the running action and those set aside are not in it.
int CZL_ZFlashFile::CountPendingActions() const {
  int n = 0;
  for (CZL_ZAction* a = m_pPending; a != nullptr; a = a->GetNext()) ++n;
  return n;
}

void CZL_ZFlashFile::RunPendingActions() {
  // Update calls this several times. Once the limit is hit, the flag turns the remaining calls
  // away until the next Update clears it.
  if (m_bPassLimitHit != 0) return;
  int budget = kMaxActionsPerPass;
  while (m_pPending != nullptr) {
    // Exactly kMaxActionsPerPass actions run; the check trips on the one after them, which stays
    // in the list.
    if (budget-- == 0) {
      m_bPassLimitHit = 1;
      ZPlayerLog().Error("%s: more than %d actions in one pass (actions that queue themselves again): the rest "
                         "wait for the next update",
                         GetName(), kMaxActionsPerPass);
      return;
    }
    // The action leaves the list before it runs (what it runs may change the list), keeping its
    // link for a look at the action behind it.
    CZL_ZAction* action = m_pPending;
    m_pPending = action->GetNext();
    m_pRunning = action;
    if (m_pHost != nullptr) m_pHost->OnActionRun(*action);
    action->DoAction(this);
    m_pRunning = nullptr;
    // The link is cut before the action is released or set aside, so neither step can reach the
    // actions behind it.
    action->SetNext(nullptr);
    if (action->GetResult() == CZL_ZAction::kDelay) {
      // A delayed action is kept out of m_pPending, or this loop would take it up again at once.
      m_setAside.PushBack(action);
    } else {
      action->Release(this);
    }
  }
}

// Drops later stop actions aimed at the same timeline as the first action. With a running action
// on T and a list of stop(T), play(T), stop(U), the list becomes play(T), stop(U).
void CZL_ZFlashFile::CancelPendingStops() {
  // The first pending action is the running one (it has left the list to run), or the list's head.
  CZL_ZAction* first = m_pRunning != nullptr ? m_pRunning : m_pPending;
  if (first == nullptr || first->GetTarget() == nullptr) return;
  SpritePlayback* target = first->GetTarget();
  CZL_ZAction** link = m_pRunning != nullptr ? &m_pPending : nullptr;
  // With nothing running, the head is the first action and is kept, so previous starts there and
  // is never null; link is needed only when an action is running.
  CZL_ZAction* previous = m_pRunning != nullptr ? nullptr : m_pPending;
  CZL_ZAction* a = m_pRunning != nullptr ? m_pPending : m_pPending->GetNext();
  while (a != nullptr) {
    CZL_ZAction* next = a->GetNext();
    if (a->IsStop() && a->GetTarget() != nullptr && a->GetTarget() == target) {
      if (previous != nullptr) {
        previous->SetNext(next);
      } else {
        *link = next;
      }
      a->SetNext(nullptr);
      a->Release(this);
    } else {
      previous = a;
    }
    a = next;
  }
}

// Must be called before a timeline goes away: waiting, set-aside and running actions may all point
// to it.
void CZL_ZFlashFile::RemoveActionsFor(const SpritePlayback* playback) {
  if (playback == nullptr) return;
  CZL_ZAction* previous = nullptr;
  for (CZL_ZAction* a = m_pPending; a != nullptr;) {
    CZL_ZAction* next = a->GetNext();
    if (a->GetTarget() == playback) {
      if (previous != nullptr) {
        previous->SetNext(next);
      } else {
        m_pPending = next;
      }
      a->SetNext(nullptr);
      a->Release(this);
    } else {
      previous = a;
    }
    a = next;
  }
  // The set-aside list is rebuilt instead of being edited while the loop walks it.
  KIV::CGrowableArray<CZL_ZAction*> kept;
  for (CZL_ZAction* a : m_setAside) {
    if (a->GetTarget() == playback) {
      a->Release(this);
    } else {
      kept.PushBack(a);
    }
  }
  m_setAside = std::move(kept);
  // The running action keeps running; it no longer names the timeline.
  if (m_pRunning != nullptr && m_pRunning->GetTarget() == playback) m_pRunning->SetTarget(nullptr);
}

void CZL_ZFlashFile::ForgetObject(const IZL_ZActionScriptInterface* object) {
  if (m_pStack != nullptr) m_pStack->Forget(object);
}

// The running action is not touched, as RunPendingActions still holds it and deals with it after
// DoAction.
void CZL_ZFlashFile::ReleaseActions() {
  CZL_ZAction::ReleaseChain(m_pPending, this);
  m_pPending = nullptr;
  for (CZL_ZAction* a : m_setAside) a->Release(this);
  m_setAside = KIV::CGrowableArray<CZL_ZAction*>();
}

void CZL_ZFlashFile::RestoreSetAside() {
  if (m_setAside.Count() == 0) return;
  // The list is moved to a local first, so anything set aside in the meantime goes to a fresh
  // list. The actions join the end of the queue in their old order.
  KIV::CGrowableArray<CZL_ZAction*> waiting = std::move(m_setAside);
  m_setAside = KIV::CGrowableArray<CZL_ZAction*>();
  for (CZL_ZAction* a : waiting) QueueAction(a);
}

void CZL_ZFlashFile::Freeze() {
  m_bFrozen = 1;
  m_dAccumulator = 0.0;
  if (m_pNavigation != nullptr) {
    // Remembers whether input was on, so that the state can be put back when the movie thaws.
    m_bSavedInputEnabled = m_pNavigation->IsInputEnabled() ? 1 : 0;
    m_pNavigation->SetInputEnabled(false);
  }
}

// Plays the frames that are due. False tells the caller that the movie is over: a close was
// requested, or its end was reached without being held.
bool CZL_ZFlashFile::Update(float dt) {
  m_bPassLimitHit = 0;
  if (m_bCloseRequest != 0) return false;
  // A long pause is not caught up in full: at 30 frames a second, 0.2 seconds make about 6 frames.
  if (dt > 0.2f) dt = 0.2f;
  if (m_bFrozen != 0) {
    // A frozen movie moves its view only; no time gathers, so thawing brings no burst of frames.
    if (m_pView != nullptr) m_pView->Update(dt);
    return true;
  }
  if (m_pTextures != nullptr) m_pTextures->Update();
  if (m_pParser == nullptr) return true;
  int frames = 0;
  if (m_fFrameRate > 0.0f) {
    m_dAccumulator += dt;
    // A frame rate out of all measure (a damaged header) plays no more frames than a timeline has.
    const double due = std::trunc(static_cast<double>(m_fFrameRate) * m_dAccumulator);
    frames = due < kMaxFramesPerUpdate ? static_cast<int>(due) : kMaxFramesPerUpdate;
    // The unused part of the time carries over. At 12 frames a second, 0.1 seconds give 1.2, so
    // one frame plays and about 0.017 seconds remain.
    m_dAccumulator -= static_cast<double>(frames) / static_cast<double>(m_fFrameRate);
    // Written as a negated test so that NaN is reset to zero along with small negative rounding
    // errors.
    if (!(m_dAccumulator >= 0.0)) m_dAccumulator = 0.0;
  }
  if (m_bFirstUpdate != 0) {
    // This frame is not taken from the accumulator, so it comes on top of those that are due.
    ++frames;
    m_bFirstUpdate = 0;
  }
  if (frames == 0 && m_bAlwaysStep != 0) frames = 1;
  const float frameTime = m_fFrameRate > 0.0f ? 1.0f / m_fFrameRate : 0.0f;
  for (int i = 0; i < frames; ++i) {
    // Parse gives -1 at the end of the movie. The remaining frames, navigation, view and
    // transitions are then skipped, but delayed actions are put back first.
    if (m_pParser->Parse(nullptr) == -1 && !OnMovieEnd()) {
      RestoreSetAside();
      return m_bHoldAtEnd != 0;
    }
    // Actions run after the frame's tags are read and before placed objects advance, so objects
    // move on from the state the scripts left.
    RunPendingActions();
    if (m_pDisplayList != nullptr) m_pDisplayList->FramePlacedObjects(frameTime);
    if (m_pSoundMng != nullptr) m_pSoundMng->Update(frameTime);
  }
  if (m_pNavigation != nullptr) {
    // A modal movie above this one keeps its navigation off for the step.
    CZL_ZFlashFile* modal = m_pPlayer != nullptr ? m_pPlayer->GetModalFile() : nullptr;
    // The movie's own setting is saved and put back, because the modal movie may only block it for
    // this one step.
    const bool disabled = m_pNavigation->IsNavigationDisabled();
    if (modal != nullptr && modal != this) m_pNavigation->SetNavigationDisabled(true);
    // Navigation runs once per update with the real time, while the frame loop and the view use
    // whole frames.
    m_pNavigation->Frame(dt);
    if (modal != nullptr && modal != this) m_pNavigation->SetNavigationDisabled(disabled);
  }
  // Runs what navigation queued, such as button actions, in the same update.
  RunPendingActions();
  // The view is tested on each pass, as an action run below may have removed it.
  for (int i = 0; i < frames && m_pView != nullptr; ++i) {
    m_pView->Update(frameTime);
    RunPendingActions();
  }
  if (m_pTransitions != nullptr) m_pTransitions->Frame();
  if (m_bRemoveRequest != 0) {
    // Off the screen but not released: whoever asked for the removal keeps the movie.
    if (m_pPlayer != nullptr) m_pPlayer->TakeOffOpenList(this);
    if (m_pDisplayList != nullptr) m_pDisplayList->Clear();
  }
  // After the last pass, so delayed actions wait for the next Update and do not run again in this
  // one.
  RestoreSetAside();
  return true;
}

// Brings the movie back to its start without reloading: the characters stay, the placed objects
// go, and the next Update plays a first frame at once.
void CZL_ZFlashFile::Restart() {
  if (m_pDisplayList != nullptr) m_pDisplayList->Clear();
  if (m_pParser != nullptr) m_pParser->Close();
  m_dAccumulator = 0.0;
  m_bFirstUpdate = 1;
  m_bCloseRequest = 0;
}

bool CZL_ZFlashFile::OnMovieEnd() {
  if (m_bHoldAtEnd == 0) StopSounds(m_bSoundHandOver != 0);
  // The running exit completes here, or the end itself is a transition ("MOVIEEND").
  if (m_pTransitions != nullptr) m_pTransitions->OnMovieEnd();
  if (m_bHoldAtEnd != 0) {
    Restart();
    // Freeze is not repeated on a frozen movie, because a second call would save the input state
    // that the first had already switched off.
    if (m_bFrozen == 0) Freeze();
  }
  return false;
}

CZL_ZFlashFile* CZL_ZFlashFile::GetImportedFile(const char* name) {
  if (name == nullptr) return nullptr;
  for (CZL_ZFlashFile* file : m_imported) {
    // Each movie is listed once, whatever the case of its path, so it is loaded once from the
    // player and given back once by ReleaseSharedFiles.
    if (ComparePathsNoCase(file->GetName(), name)) return file;
  }
  CZL_ZFlashFile* file = m_pPlayer != nullptr ? m_pPlayer->LoadSharedFlashFile(name) : nullptr;
  // A failed load is not recorded; the next request for the name tries again.
  if (file != nullptr) m_imported.PushBack(file);
  return file;
}

void CZL_ZFlashFile::ReleaseSharedFiles() {
  // The list is emptied first: releasing a shared movie may release movies it imported in turn.
  KIV::CGrowableArray<CZL_ZFlashFile*> imported = std::move(m_imported);
  m_imported = KIV::CGrowableArray<CZL_ZFlashFile*>();
  for (CZL_ZFlashFile* file : imported) {
    if (m_pPlayer != nullptr) m_pPlayer->ReleaseSharedFlashFile(file->GetName());
  }
}

bool CZL_ZFlashFile::LoadTexture(const char* name, bool flag) {
  // With the movie closed there is no texture manager, and the answer is false.
  return m_pTextures != nullptr && m_pTextures->LoadTexture(name, 4, flag);
}

bool CZL_ZFlashFile::LoadSpriteLibrary(const char* name) {
  return m_pTextures != nullptr && m_pTextures->LoadSpriteLibrary(name, 4, false);
}
