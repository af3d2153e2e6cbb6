/*
 * Keeps the open movies in one list sorted by layer, sublayer and file number, steps them in that
 * order in Update and paints them in the same order in Draw. A movie gets there from disk or from
 * the preloaded ones, while imported movies live in a separate list counted by reference. Opening
 * and closing also keep the input locks: while a modal movie is open the others are silenced and
 * their former lock bytes are saved, so every way off the open list must pass through
 * RemoveOpenFile. Movies that finish in a step are closed after the stepping loop.
 */
#include "movieplayer/player/ZL_ZPlayer.h"

#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "ui/fonts/Font.h"

#include "kiv/render/ThreadWorldHelper.h"
#include "kiv/render/World.h"
#include "movieplayer/player/ZL_MenuPreloadQueue.h"
#include "movieplayer/player/ZL_Z2dManager.h"

#include <cstring>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GColor.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "genericlib/TextHelpers.h"
#include "ui/render/MT_Renderer.h"
#include "xmllib/ZL_XmlDoc.h"

#include "gamelibs/util/PathCompare.h"
#include "genericlib/text/TextLib.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/views/ZL_ZView.h"
#include "flow/worlds/I3dWorld.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerAsyncLoader.h"

namespace {
bool g_asyncTextureLoading = false;
// Seconds; 0 means that movies step with the real frame time.
float g_fixedFrameTime = 0.0f;

// The name with "/" turned into "\"; false when it is longer than a path may be.
bool NormalisePath(const char* name, char* out) {
  // The loop below also copies the terminator, so out needs room for kMaxPathLength + 1
  // characters.
  const std::size_t length = std::strlen(name);
  if (length > CZL_ZPlayer::kMaxPathLength) return false;
  for (std::size_t i = 0; i <= length; ++i) out[i] = name[i] == '/' ? '\\' : name[i];
  return true;
}

constexpr const char* kShowEvent = "FlashFile/Show";
constexpr const char* kHideEvent = "FlashFile/Hide";
constexpr const char* kStartFadeEvent = "UI/StartFade";
constexpr float kStartFadeTime = 0.1f;

void FireName(EventRegistry::EventNode* node, const char* name) {
  if (node == nullptr) return;
  // Handlers get the address of this local pointer, so it is good just for the duration of the
  // Fire call.
  const char* value = name;
  node->Fire(nullptr, &value);
}

// Ascending layer, then sublayer, then file number.
bool OpensBefore(const CZL_ZFlashFile* a, const CZL_ZFlashFile* b) {
  // Layer 1 with sublayer 5 comes before layer 2 with sublayer 0. File numbers grow with each
  // opening, so of two movies on equal layers the later one lies behind in the list and is painted
  // over the earlier.
  if (a->GetLayer() != b->GetLayer()) return a->GetLayer() < b->GetLayer();
  if (a->GetSublayer() != b->GetSublayer()) return a->GetSublayer() < b->GetSublayer();
  return a->GetFileNumber() < b->GetFileNumber();
}
}  // namespace

float CZL_ZPlayer::GetFixedFrameTime() { return g_fixedFrameTime; }
void CZL_ZPlayer::SetFixedFrameTime(float seconds) { g_fixedFrameTime = seconds > 0.0f && seconds < 1.0f ? seconds : 0.0f; }

// The constructor reads the flag once to decide on the loader, so a change affects players made
// afterwards.
void CZL_ZPlayer::SetAsyncTextureLoading(bool on) { g_asyncTextureLoading = on; }
bool CZL_ZPlayer::IsAsyncTextureLoading() { return g_asyncTextureLoading; }

CZL_ZPlayer::CZL_ZPlayer(KIV::CEngine* engine)
    : m_pEngine(engine), m_pPreloadQueue(std::make_unique<CZL_MenuPreloadQueue>()) {
  m_inputMng.SetOwner(this);
  m_pNavigationInput = &m_inputNavigation;
  InstallMouseNavigation();
  if (engine != nullptr) m_inputMng.SetInputManager(engine->GetInputManager());
  m_shared.Reserve(16);
  m_closing.Reserve(8);
  m_locks.reserve(16);
  m_fader.SetColour(0xFF000000u);
  m_fader.SetExponent(1.0f);
  TextLib::SetTextFolder("Text\\");
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  // Made before the texture manager, which takes the loader as an argument.
  if (g_asyncTextureLoading) m_pAsyncLoader = new UI::TextureManagerAsyncLoader(device, "ZPlayer Async Texture Loader");
  m_pTextures = new UI::TextureManager(device, "ZPlayer", m_pAsyncLoader);
  m_p2dManager = dynamic_cast<CZL_Z2dManager*>(KIV::CWorldManager::Create(CZL_Z2dManager::kClassId));
  // The player goes on without a 2D manager: opening and stepping still work, and Draw returns
  // early.
  if (m_p2dManager == nullptr) {
    ZPlayerLog().Error("the 2D manager cannot be created");
  } else {
    m_p2dManager->Init(engine);
    m_p2dManager->SetPlayer(this);
    if (engine != nullptr && !KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(m_p2dManager, engine, 1)) {
      ZPlayerLog().Error("the 2D manager cannot join the engine's worlds");
    } else {
      ZPlayerLog().Info("the 2D manager is made with its %d renderers", m_p2dManager->GetRendererCount());
    }
  }
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    m_pShowNode = registry->AcquireNode(kShowEvent, 0, false);
    m_pHideNode = registry->AcquireNode(kHideEvent, 0, false);
  }
  // In QA mode this replaces a fixed step set before the player was made.
  if (IsOfficialQAMode(true)) {
    float fixed = 0.0f;
    DebugIni.GetReal("FLINX_DEBUG", "FIX_DELTA_TIME", fixed);
    SetFixedFrameTime(fixed);
  }
  m_fadeHandler.Subscribe(kStartFadeEvent);
  m_fadeHandler.Bind(this, &CZL_ZPlayer::OnStartFade);
}

// One glyph cache for all users of a font, found by the font's identifier. It is allocated on its
// own so that the cache pointer handed out stays put while the map changes.
struct CZL_ZPlayer::FontTable {
  KIV::int32 references = 0;
  ZGlyphCache cache;
};

// Each successful call needs one ReleaseFontTable; the pointer is good until the last of them.
ZGlyphCache* CZL_ZPlayer::AcquireFontTable(UI::Font* font) {
  if (font == nullptr) return nullptr;
  // The lookup inserts a null entry for a font not seen yet, and the reference lets the code below
  // fill that entry in place.
  FontTable*& table = m_fontTables[font->GetId().ToUInt64()];
  if (table == nullptr) {
    table = new FontTable();
    table->cache.font = font;
  }
  ++table->references;
  return &table->cache;
}

void CZL_ZPlayer::ReleaseFontTable(UI::Font* font) {
  if (font == nullptr) return;
  const auto it = m_fontTables.find(font->GetId().ToUInt64());
  if (it == m_fontTables.end()) return;
  // After two acquires the first release leaves 1 and returns, the second reaches 0 and frees the
  // table.
  if (--it->second->references > 0) return;
  // Whoever fills the glyph array must therefore allocate it with new[].
  delete[] it->second->cache.glyphs;
  delete it->second;
  m_fontTables.erase(it);
}

KIV::int32 CZL_ZPlayer::GetFontTableReferences(const UI::Font* font) const {
  if (font == nullptr) return 0;
  const auto it = m_fontTables.find(font->GetId().ToUInt64());
  return it != m_fontTables.end() ? it->second->references : 0;
}

CZL_ZPlayer::~CZL_ZPlayer() {
  ZPlayerLog().Info("the movie player ran %u updates and %u draws", m_uUpdates, m_uDraws);
  // A worker waiting for a frame goes on (its loads undone) before the movies go.
  m_pPreloadQueue->Close();
  // From here on a fade event no longer reaches a player that is being taken apart.
  m_fadeHandler.Bind(nullptr, &CZL_ZPlayer::OnStartFade);
  // The open movies close as those that finish in a frame do; then the preloaded ones go.
  while (!m_open.IsEmpty()) {
    // RemoveOpenFile erases the entry, so index 0 is another movie on each pass and the loop ends.
    CZL_ZFlashFile* file = m_open[0];
    RemoveOpenFile(file);
    FinishClose(file);
  }
  while (!m_preloaded.empty()) UnloadFromMemory(m_preloaded.front().id);
  // The texture managers of the movies and of the player tell the loader when they go, so the
  // loader is deleted after them.
  while (!m_shared.IsEmpty()) {
    CZL_ZFlashFile* file = m_shared[0];
    // Off the list before the delete, so that a lookup made meanwhile cannot find a movie half
    // destroyed.
    m_shared.EraseAt(0);
    delete file;
  }
  // The menu libraries go once no movie holds a voice of theirs.
  m_soundMng.UnloadAll();
  delete m_pTextures;
  m_pTextures = nullptr;
  delete m_pAsyncLoader;
  m_pAsyncLoader = nullptr;
  m_textDictionaries.UnloadAll();
  // Tables still referenced go too; no cache pointer may be used past this point.
  for (auto& table : m_fontTables) {
    delete[] table.second->cache.glyphs;
    delete table.second;
  }
  m_fontTables.clear();
  // The worlds give their render textures back to the 2D manager while it is still there.
  for (auto& world : m_worlds) delete world.second;
  m_worlds.clear();
  if (m_p2dManager != nullptr) {
    // The manager can outlive the player until the engine lets it go, so its pointer back is
    // cleared first.
    m_p2dManager->SetPlayer(nullptr);
    // The engine lets the manager go at its next synchronisation point; the helper holds it until then.
    if (m_pEngine != nullptr) KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(m_p2dManager, m_pEngine, 0);
    KIV::SafeRelease(m_p2dManager);
  }
  // The nodes go last because RemoveOpenFile above still fires the hide event.
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    if (m_pShowNode != nullptr) registry->ReleaseNode(m_pShowNode);
    if (m_pHideNode != nullptr) registry->ReleaseNode(m_pHideNode);
  }
  m_pShowNode = m_pHideNode = nullptr;
}

// Returns the number by which the movie is found and closed later, or 0 when it could not be
// opened.
KIV::int32 CZL_ZPlayer::OpenFlashFile(const char* name, bool modal, ViewCreator creator, KIV::int32 layer,
                                      KIV::int32 sublayer, const KIV::CObjectId& renderer) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) {
    ZPlayerLog().Error("a movie name is longer than %d characters and is not opened", kMaxPathLength);
    return 0;
  }
  CZL_ZFlashFile* file = nullptr;
  for (const PreloadRecord& record : m_preloaded) {
    // A preloaded movie serves one opening at a time. While it is open, a second request for the
    // same path loads a separate copy from the file.
    if (IsOpen(record.file) || !ComparePathsNoCase(record.file->GetName(), path)) continue;
    file = record.file;
    file->SetFileNumber(m_iNextFileNumber++);
    break;
  }
  if (file == nullptr) {
    // The counter moves on after Open succeeded, so a failed opening uses up no number.
    file = new CZL_ZFlashFile(this, m_iNextFileNumber);
    if (!file->Open(path)) {
      ZPlayerLog().Error("%s cannot be opened", path);
      delete file;
      return 0;
    }
    ++m_iNextFileNumber;
  }
  // Observers run before the layer, renderer, modal flag and view of this opening are set and must
  // not rely on them. They must not add or remove observers here, as that would change the vector
  // being walked.
  for (IFileObserver* observer : m_observers) observer->OnFileOpened(file);
  file->SetLayer(layer, sublayer);
  file->SetRendererId(renderer);
  file->SetModal(modal);
  // The caller's creator wins over the player's default; with neither the movie runs without a
  // view.
  if (creator == nullptr) creator = m_pViewCreator;
  if (CZL_ZView* view = creator != nullptr ? creator(file, path) : nullptr) {
    file->SetView(view);
    view->Init();
    file->SetViewAttached(true);
  }
  // Navigation starts over, off until the movie reaches its "FRM_NAV_EN" label.
  if (CZL_ZNavigationMng* navigation = file->GetNavigationManager()) {
    navigation->Reset();
    navigation->SetInputEnabled(true);
    navigation->SetNavigationDisabled(true);
    // Its pads are bound to their menu maps as they are now (an input held through the page change
    // stays silent until let go).
    navigation->RefreshEnabledPads();
  }
  // A preloaded movie may still carry the lock byte of an earlier opening. It is cleared before
  // UpdateInputLocks, which may save the current byte as the one to restore.
  file->SetNavigationLock(0);
  file->SetActive(true);
  // The movie is not in the open list yet, so a handler running now does not find it by its
  // number.
  FireName(m_pShowNode, file->GetName());
  // The layer must be set by now, since it decides the place in the list.
  InsertOpenFile(file);
  if (m_p2dManager != nullptr) m_p2dManager->AddToDrawList(file, renderer, layer, sublayer);
  UpdateInputLocks(file);
  // With buffered inputs (QA) a page that opens must not take the presses meant for the last one.
  if (IsOfficialQAMode(true)) {
    bool shared = false;
    bool pages = false;
    DebugIni.GetBool("FLINX_DEBUG", "ENABLED_SHARED_BUFFER_INPUTS", shared);
    DebugIni.GetBool("FLINX_DEBUG", "ENABLED_PAGES_BUFFER_INPUTS", pages);
    if (shared || pages) {
      std::lock_guard<std::recursive_mutex> guard(m_inputMng.GetLock());
      m_inputMng.ResetMessageCount();
    }
  }
  return file->GetFileNumber();
}

// Searches the open list alone; preloaded movies that are not open and shared ones are not found.
CZL_ZFlashFile* CZL_ZPlayer::FindFlashFileById(KIV::int32 number) const {
  for (CZL_ZFlashFile* file : m_open) {
    if (file->GetFileNumber() == number) return file;
  }
  return nullptr;
}

void CZL_ZPlayer::CloseFlashFile(KIV::int32 number) {
  CZL_ZFlashFile* file = FindFlashFileById(number);
  if (file == nullptr) return;
  ReleaseModalFile(file);
  RemoveOpenFile(file);
  FinishClose(file);
}

void CZL_ZPlayer::SetFileLayer(CZL_ZFlashFile* file, KIV::int32 layer, KIV::int32 sublayer) {
  if (file == nullptr || (file->GetLayer() == layer && file->GetSublayer() == sublayer)) return;
  // The movie is taken out before its sort keys change and put back afterwards, which keeps the
  // list ordered. A movie that is not open just gets the new values.
  const int index = m_open.Find(file);
  if (index >= 0) m_open.EraseAt(index);
  file->SetLayer(layer, sublayer);
  if (index >= 0) InsertOpenFile(file);
}

void CZL_ZPlayer::SetFileRenderer(CZL_ZFlashFile* file, const KIV::CObjectId& renderer) {
  if (file == nullptr) return;
  if (m_p2dManager != nullptr) m_p2dManager->MoveToDrawList(file, renderer);
  file->SetRendererId(renderer);
}

bool CZL_ZPlayer::IsOpen(const CZL_ZFlashFile* file) const {
  for (const CZL_ZFlashFile* open : m_open) {
    if (open == file) return true;
  }
  return false;
}

void CZL_ZPlayer::InsertOpenFile(CZL_ZFlashFile* file) {
  int index = 0;
  while (index < m_open.Count() && OpensBefore(m_open[index], file)) ++index;
  // A movie already listed with unchanged keys stops the scan at itself, so a second insert does
  // nothing.
  if (index < m_open.Count() && m_open[index] == file) return;
  m_open.Insert(index, file);
}

void CZL_ZPlayer::RemoveOpenFile(CZL_ZFlashFile* file) {
  if (m_p2dManager != nullptr) m_p2dManager->RemoveFromDrawLists(file);
  const int index = m_open.Find(file);
  if (index >= 0) {
    // Fired just for a movie that really was on the list, and while it still is.
    FireName(m_pHideNode, file->GetName());
    m_open.EraseAt(index);
  }
  // The saved locks hold plain pointers, so no entry may outlive the movie's time on the list.
  ForgetFileLock(file);
  // For movies that end by themselves this is where the modal role passes on; CloseFlashFile has
  // done it beforehand.
  if (m_pModalFile == file) ReleaseModalFile(file);
}

// Does the part of a close that is visible to others but neither stops the frame processing nor
// releases the movie, so a movie can ask for it during its own step.
void CZL_ZPlayer::TakeOffOpenList(CZL_ZFlashFile* file) {
  if (file == nullptr) return;
  RemoveOpenFile(file);
  if (file->IsViewAttached()) {
    if (CZL_ZView* view = file->GetView()) view->Close();
    // Keeps FinishClose from closing the same view a second time.
    file->SetViewAttached(false);
  }
}

// The movie must be off the open list by now, and callers do not touch it afterwards.
void CZL_ZPlayer::FinishClose(CZL_ZFlashFile* file) {
  if (file->IsViewAttached()) {
    if (CZL_ZView* view = file->GetView()) view->Close();
    file->SetViewAttached(false);
  }
  file->StopFrameProcessing();
  file->Release();
}

// A movie locked twice has two entries: one with its own byte, then one with the 1 written by the
// first lock.
void CZL_ZPlayer::LockFileInput(CZL_ZFlashFile* file) {
  m_locks.push_back({file, file->GetNavigationLock()});
  file->SetNavigationLock(1);
}

void CZL_ZPlayer::LockOtherFiles(CZL_ZFlashFile* file) {
  for (CZL_ZFlashFile* open : m_open) {
    if (open != file) LockFileInput(open);
  }
}

void CZL_ZPlayer::UnlockFileInput(CZL_ZFlashFile* file) {
  for (std::size_t i = 0; i < m_locks.size(); ++i) {
    if (m_locks[i].file != file) continue;
    // A byte that is already 0 was unlocked by someone else in the meantime; restoring the saved
    // value could lock the movie again.
    if (file->GetNavigationLock() != 0) file->SetNavigationLock(m_locks[i].saved);
    // Removes the oldest entry alone, the one with the byte from before any lock.
    m_locks.erase(m_locks.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void CZL_ZPlayer::UnlockAllFiles() {
  // Latest first, so that a movie locked twice gets back the byte it had before the first lock.
  for (std::size_t i = m_locks.size(); i-- > 0;) {
    if (m_locks[i].file->GetNavigationLock() != 0) m_locks[i].file->SetNavigationLock(m_locks[i].saved);
  }
  m_locks.clear();
}

void CZL_ZPlayer::ClearInputLocks() { UnlockAllFiles(); }

void CZL_ZPlayer::ForgetFileLock(CZL_ZFlashFile* file) {
  // Walks backwards so that an erase moves just entries already checked. The lock byte itself is
  // left as it is.
  for (std::size_t i = m_locks.size(); i-- > 0;) {
    if (m_locks[i].file == file) m_locks.erase(m_locks.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Expects the movie to be on the open list with its final layer and modal flag.
void CZL_ZPlayer::UpdateInputLocks(CZL_ZFlashFile* file) {
  if (file->IsModal()) {
    if (m_pModalFile == nullptr) {
      // The first modal movie locks everything else that is open; movies opened after it are
      // locked one by one through the branches below.
      LockOtherFiles(file);
      m_pModalFile = file;
    } else if (file->GetLayer() >= m_pModalFile->GetLayer() && file->GetSublayer() >= m_pModalFile->GetSublayer()) {
      // The other movies are locked already, so just the former holder is added. With the holder
      // at layer 5, sublayer 0, a modal movie at 5 and 1 takes over, and so does one at 5 and 0;
      // one at 4 and 0 is locked itself.
      LockFileInput(m_pModalFile);
      m_pModalFile = file;
    } else {
      LockFileInput(file);
    }
  } else if (m_pModalFile != nullptr) {
    LockFileInput(file);
  }
}

CZL_ZFlashFile* CZL_ZPlayer::FindTopModalFile(const CZL_ZFlashFile* except) const {
  // From the end of the sorted list, so the first hit is the modal movie painted last.
  for (int i = m_open.Count() - 1; i >= 0; --i) {
    if (m_open[i] != except && m_open[i]->IsModal()) return m_open[i];
  }
  return nullptr;
}

void CZL_ZPlayer::ReleaseModalFile(CZL_ZFlashFile* file) {
  // Done first, so that UnlockAllFiles below does not write to the movie that is leaving.
  ForgetFileLock(file);
  if (m_pModalFile != file) return;
  CZL_ZFlashFile* next = FindTopModalFile(file);
  if (next != nullptr) {
    // Just the successor gets its input back; the rest stay locked until no modal movie is left.
    UnlockFileInput(next);
    m_pModalFile = next;
  } else {
    UnlockAllFiles();
    m_pModalFile = nullptr;
  }
}

// Returns a preload identifier for UnloadFromMemory, which is not a file number, or 0 on failure.
// The movie has file number 0 until OpenFlashFile takes it and gives it one.
KIV::int32 CZL_ZPlayer::LoadInMemory(const char* name, bool releaseCharacters) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) return 0;
  auto* file = new CZL_ZFlashFile(this, 0);
  file->SetPreloaded(true);
  file->SetReleaseCharacters(releaseCharacters);
  if (!file->Open(path)) {
    ZPlayerLog().Error("%s cannot be preloaded", path);
    delete file;
    return 0;
  }
  const KIV::int32 id = m_iNextPreloadId++;
  m_preloaded.push_back({file, id});
  return id;
}

bool CZL_ZPlayer::UnloadFromMemory(KIV::int32 id) {
  for (std::size_t i = 0; i < m_preloaded.size(); ++i) {
    if (m_preloaded[i].id != id) continue;
    CZL_ZFlashFile* file = m_preloaded[i].file;
    // The record goes first, so that no opening can pick up a movie that is being taken down.
    m_preloaded.erase(m_preloaded.begin() + static_cast<std::ptrdiff_t>(i));
    file->SetPreloaded(false);
    // A movie on screen goes through the full close with its events and locks; one that is merely
    // in memory is deleted directly.
    if (IsOpen(file)) {
      CloseFlashFile(file->GetFileNumber());
    } else {
      delete file;
    }
    return true;
  }
  return false;
}

void CZL_ZPlayer::Update(float dt) {
  if (m_uUpdates++ == 0) ZPlayerLog().Info("the movie player runs its first update");
  // The worker's preload requests, before the movies read the lists they change.
  m_pPreloadQueue->ServePending();
  // A pass of its own, so every view has had its PreUpdate before the first movie steps.
  for (CZL_ZFlashFile* file : m_open) {
    if (CZL_ZView* view = file->GetView()) view->PreUpdate();
  }
  m_fFrameTime = dt;
  // The engine makes its input manager when the program registers its first device.
  if (m_inputMng.GetInputManager() == nullptr && m_pEngine != nullptr) {
    if (KIV::CInputManager* input = m_pEngine->GetInputManager()) {
      m_inputMng.SetInputManager(input);
      m_inputMng.ResetAll();
    }
  }
  m_inputMng.Frame(dt);
  const float fixed = g_fixedFrameTime;
  // With a fixed step of 0.02 and a dt of 0.016 the movies advance by 0.02, while input, sound and
  // the fade still get 0.016.
  const float step = fixed != 0.0f ? fixed : dt;
  // A movie may take itself off the list in its step (a remove request): the next one moves up.
  for (int i = 0; i < m_open.Count();) {
    CZL_ZFlashFile* file = m_open[i];
    // Finished movies are collected here, since closing them inside the loop would shift the list
    // under the index.
    if (!file->Update(step)) m_closing.PushBack(file);
    // If B of A, B, C takes itself off at index 1, C now stands there, so the index stays and C is
    // not skipped.
    if (i < m_open.Count() && m_open[i] == file) ++i;
  }
  for (CZL_ZFlashFile* file : m_closing) {
    RemoveOpenFile(file);
    FinishClose(file);
  }
  m_closing.Clear();
  m_soundMng.Update(dt);
  // Runs after the closing pass, so just the movies that remain open are visited.
  for (CZL_ZFlashFile* file : m_open) {
    if (CZL_ZDisplayList* list = file->GetDisplayList()) list->PostFramePlacedObjects();
  }
  m_fader.Advance(dt);
}

// Each renderer gets the movies whose renderer identifier matches its own, in the order of the
// open list, so higher layers are painted later. The vertex managers stay locked across all
// renderers.
void CZL_ZPlayer::Draw(float dt) {
  ++m_uDraws;
  if (m_p2dManager == nullptr) return;
  m_p2dManager->LockVertexManagers();
  for (int i = 0; i < m_p2dManager->GetRendererCount(); ++i) {
    KIV::CObjectId id;
    UI::MT_Renderer* renderer = m_p2dManager->GetRendererAt(i, &id);
    if (renderer == nullptr) continue;
    m_p2dManager->SetCurrentRenderer(id);
    // Begun and ended even when no movie uses this renderer.
    renderer->BeginFrame();
    for (CZL_ZFlashFile* file : m_open) {
      if (file->GetRendererId() == id) file->Draw(dt);
    }
    // The fade goes over the pages of the renderer they are drawn in.
    if (id == CZL_Z2dManager::kDefaultRenderer) {
      const KIV::uint32 argb = m_fader.GetColour();
      // The top byte is the alpha: 0x80000000 is drawn, 0x00FFFFFF is skipped because nothing of
      // it would show.
      if ((argb >> 24) != 0) {
        const float w = CZL_ZPlayerCfg::GetLogicalWidth(), h = CZL_ZPlayerCfg::GetLogicalHeight();
        // The two corners at x = 0 come first, then the two at x = w, covering the whole logical
        // screen.
        const float corners[8] = {0.0f, 0.0f, 0.0f, h, w, 0.0f, w, h};
        const float uvs[8] = {};
        const KIV::GColor colour = KIV::GColor::FromArgb(argb);
        renderer->DrawQuad(corners, uvs, colour, nullptr, nullptr);
      }
    }
    renderer->EndFrame();
  }
  m_p2dManager->UnlockVertexManagers();
}

void CZL_ZPlayer::OnStartFade() {
  m_fader.Release(m_fader.Add(kStartFadeTime));
}

// On true the player owns the world and deletes it in its destructor. On false, for null or an
// identifier already taken, the earlier entry stays and the caller keeps the new world.
bool CZL_ZPlayer::RegisterWorldInterface(const KIV::CObjectId& id, I3dWorld* world) {
  if (world == nullptr) return false;
  return m_worlds.emplace(id.ToUInt64(), world).second;
}

I3dWorld* CZL_ZPlayer::FindRenderTarget(const KIV::CObjectId& id) const {
  auto it = m_worlds.find(id.ToUInt64());
  return it != m_worlds.end() ? it->second : nullptr;
}

// Duplicates are not filtered: an observer added twice is told twice and has to be removed twice.
void CZL_ZPlayer::AddFileObserver(IFileObserver* observer) {
  if (observer != nullptr) m_observers.push_back(observer);
}

void CZL_ZPlayer::RemoveFileObserver(IFileObserver* observer) {
  for (std::size_t i = 0; i < m_observers.size(); ++i) {
    if (m_observers[i] == observer) {
      m_observers.erase(m_observers.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// One movie per path serves all importers. Each successful call adds a reference that
// ReleaseSharedFlashFile must give back.
CZL_ZFlashFile* CZL_ZPlayer::LoadSharedFlashFile(const char* name) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) return nullptr;
  for (CZL_ZFlashFile* file : m_shared) {
    if (!ComparePathsNoCase(file->GetName(), path)) continue;
    // Still loading means that this call comes from inside its own first Update below. Returning
    // null breaks the circle.
    if (file->IsLoading()) {
      ZPlayerLog().Error("%s imports itself through the movies it imports", path);
      return nullptr;
    }
    file->SetSharedRefCount(file->GetSharedRefCount() + 1);
    return file;
  }
  auto* file = new CZL_ZFlashFile(this, m_iNextFileNumber);
  // Listed while its first frame plays, so that an import of itself finds it and binds nothing.
  file->SetLoading(true);
  file->SetSharedRefCount(1);
  if (!file->Open(path)) {
    delete file;
    return nullptr;
  }
  m_shared.PushBack(file);
  // Moved on before the first step, because an import loaded inside that Update takes the next
  // number for itself.
  ++m_iNextFileNumber;
  file->SetAlwaysStep(true);
  file->Update(0.0001f);
  file->SetLoading(false);
  return file;
}

bool CZL_ZPlayer::ReleaseSharedFlashFile(const char* name) {
  char path[kMaxPathLength + 1];
  if (name == nullptr || !NormalisePath(name, path)) return false;
  for (int i = 0; i < m_shared.Count(); ++i) {
    CZL_ZFlashFile* file = m_shared[i];
    if (!ComparePathsNoCase(file->GetName(), path)) continue;
    // With two importers the count goes from 2 to 1 and the movie stays; the next release brings
    // it to 0 and deletes it.
    file->SetSharedRefCount(file->GetSharedRefCount() - 1);
    if (file->GetSharedRefCount() <= 0) {
      m_shared.EraseAt(i);
      delete file;
    }
    return true;
  }
  return false;
}

namespace {
struct NavigationAction {
  const char* name;
  KIV::int32 code;
};
// The codes have gaps, "ZL_POV_RIGHT" being 3 and "ZL_JOY1_UP" 6, so a place in the table must not
// be taken for a code.
constexpr NavigationAction kNavigationActions[] = {
    {"ZL_POV_UP", 0},          {"ZL_POV_DOWN", 1},         {"ZL_POV_LEFT", 2},         {"ZL_POV_RIGHT", 3},
    {"ZL_JOY1_UP", 6},         {"ZL_JOY1_DOWN", 7},        {"ZL_JOY1_LEFT", 8},        {"ZL_JOY1_RIGHT", 9},
    {"ZL_JOY2_UP", 12},        {"ZL_JOY2_DOWN", 13},       {"ZL_JOY2_LEFT", 14},       {"ZL_JOY2_RIGHT", 15},
    {"ZL_BUTTON_OK", 22},      {"ZL_BUTTON_CANCEL", 23},   {"ZL_BUTTON_START", 24},    {"ZL_BUTTON_BACK", 25},
    {"ZL_BUTTON1", 27},        {"ZL_BUTTON2", 28},         {"ZL_BUTTON3", 29},         {"ZL_BUTTON4", 30},
    {"ZL_BUTTON5", 31},        {"ZL_BUTTON6", 32},         {"ZL_BUTTON7", 33},         {"ZL_BUTTON8", 34},
    {"ZL_BUTTON9", 35},
};

// The attribute as 8-bit text; false when it is missing, empty or does not fit.
bool NarrowAttribute(CZL_XmlElement* element, const char16_t* name, char* out, int size) {
  // Out is a terminated string on every return, also on false.
  out[0] = '\0';
  const char16_t* value = element->GetAttributeW(name);
  if (value == nullptr || value[0] == 0) return false;
  if (WStrToMultiByte(value, out, size) < 0) {
    out[0] = '\0';
    return false;
  }
  return out[0] != '\0';
}
}  // namespace

// Needs an exact match, capitals included; -1 for null or an unknown name, which no entry of the
// table uses.
KIV::int32 CZL_ZPlayer::ParseNavigationAction(const char* action) {
  if (action == nullptr) return -1;
  for (const NavigationAction& a : kNavigationActions) {
    if (std::strcmp(a.name, action) == 0) return a.code;
  }
  return -1;
}

// Can be called for several files, whose configurations add up in one map. True means that the
// file was read, even if it held no usable configuration.
bool CZL_ZPlayer::LoadNavigationInputConfigurations(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    ZPlayerDataLog().Warning("the navigation input configurations %s cannot be opened", fileName != nullptr ? fileName : "(null)");
    return false;
  }
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    ZPlayerDataLog().Warning("the navigation input configurations %s cannot be read", fileName);
    // Once the document is open, each way out has to close it.
    manager->Close(doc);
    return false;
  }
  int configurations = 0;
  for (CZL_XmlElement* element = doc->GetRoot()->GetFirstChild(); element != nullptr; element = element->GetNext()) {
    if (!element->IsElement()) continue;
    char tag[64];
    const char16_t* tagName = element->GetNameW();
    if (tagName == nullptr || WStrToMultiByte(tagName, tag, sizeof tag) < 0 ||
        std::strcmp(tag, "NavigationInputConfiguration") != 0) {
      continue;
    }
    if (!element->HasAttribute(u"Key")) continue;
    const char16_t* keyText = element->GetAttributeW(u"Key");
    if (keyText == nullptr) keyText = u"";
    char key[256];
    if (WStrToMultiByte(keyText, key, sizeof key) < 0) {
      ZPlayerDataLog().Warning("%s: a configuration key is too long", fileName);
      continue;
    }
    std::vector<NavigationBind> binds;
    for (CZL_XmlElement* bind = element->GetFirstChild(); bind != nullptr; bind = bind->GetNext()) {
      if (!bind->IsElement()) continue;
      char action[64];
      NavigationBind entry{};
      // An entry that lacks either attribute is skipped without a message; an unknown action is
      // logged below. Neither drops the rest of the configuration.
      if (!NarrowAttribute(bind, u"Action", action, sizeof action) ||
          !NarrowAttribute(bind, u"NavigationObj", entry.object, sizeof entry.object)) {
        continue;
      }
      entry.code = ParseNavigationAction(action);
      if (entry.code < 0) {
        ZPlayerDataLog().Warning("%s: %s: the action %s is not a navigation input", fileName, key, action);
        continue;
      }
      binds.push_back(entry);
    }
    // A key met again, in this file or an earlier one, replaces the whole former list instead of
    // adding to it.
    m_navigationConfigurations[KIV::CObjectId(key).ToUInt64()] = std::move(binds);
    ++configurations;
  }
  manager->Close(doc);
  ZPlayerDataLog().Info("%s: %d navigation input configurations", fileName, configurations);
  return true;
}

// Null means an unknown key; a known key without usable entries gives an empty list. The list
// stays the player's.
const std::vector<CZL_ZPlayer::NavigationBind>* CZL_ZPlayer::FindNavigationInputConfiguration(
    const KIV::CObjectId& key) const {
  auto it = m_navigationConfigurations.find(key.ToUInt64());
  return it != m_navigationConfigurations.end() ? &it->second : nullptr;
}

// Reaches the movies open at this moment; one opened later does not get the filter from here.
void CZL_ZPlayer::SetNavigationFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool refuse) {
  for (CZL_ZFlashFile* file : m_open) {
    if (CZL_ZNavigationMng* navigation = file->GetNavigationManager()) navigation->SetInputFilter(codes, refuse);
  }
}

void CZL_ZPlayer::ApplyNavigationInputConfiguration(CZL_ZNavigationMng* navigation, const KIV::CObjectId& key) const {
  if (navigation == nullptr) return;
  // Cleared before the lookup, so an unknown key leaves the movie without shortcuts instead of
  // with its former ones.
  navigation->ClearShortcuts();
  const std::vector<NavigationBind>* binds = FindNavigationInputConfiguration(key);
  if (binds == nullptr) return;
  // When two entries share a code, the later one in the file wins.
  for (const NavigationBind& bind : *binds) navigation->GetShortcut(bind.code) = bind.object;
}
