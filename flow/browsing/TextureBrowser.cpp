/*
 * Turns bound model values into an image list and browsing settings, and keeps a BrowsingWindow
 * placed on the current index. The setters for the list, the index and the sizes store their
 * value, ask UpdateLoadingAllowed whether loading may start, mark what changed and end in
 * RefreshWindow. That method configures and moves the window once the sizes, the names and a
 * texture manager are there. Its marks survive an early return, so the settings need not arrive in
 * a fixed order.
 */
#include "flow/browsing/TextureBrowser.h"

#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerBrowser.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets {

const ClassID& TextureBrowserClassId() {
  static const ClassID s_id("TextureBrowser", &PluginClassId());
  return s_id;
}
const ClassID& TextureBrowser::StaticClassId() { return TextureBrowserClassId(); }

TextureBrowser::TextureBrowser(const char* name, View* ownerView) : Plugin(name, ownerView) {
  // "CallLoadFirst", "LoadWindowFirst" and "CircularList" start on.
  m_window.SetReleasesAfterLoads(true);
  m_window.SetWindowBeforeBuffers(true);
  m_window.SetCircular(true);
}

// The body runs before the members are destroyed, so the window still has its content object while
// it frees the textures.
TextureBrowser::~TextureBrowser() { m_window.ReleaseAll(); }

void TextureBrowser::RegisterBindableProperties() {
  using Handler = bool (TextureBrowser::*)(DataView::IModel*);
  // One row per bindable value; a new one needs a handler of this signature and a row here.
  static const struct {
    const char* name;
    Handler handler;
  } kProperties[] = {{"ImagesSource", &TextureBrowser::OnImagesSourceData},
                     {"CurrentIndex", &TextureBrowser::OnCurrentIndexData},
                     {"WindowSize", &TextureBrowser::OnWindowSizeData},
                     {"StepSize", &TextureBrowser::OnStepSizeData},
                     {"BackwardBuffer", &TextureBrowser::OnBackwardBufferData},
                     {"ForwardBuffer", &TextureBrowser::OnForwardBufferData},
                     {"CallLoadFirst", &TextureBrowser::OnCallLoadFirstData},
                     {"LoadWindowFirst", &TextureBrowser::OnLoadWindowFirstData},
                     {"CircularList", &TextureBrowser::OnCircularListData},
                     {"WaitFirstSetOfIndex", &TextureBrowser::OnWaitFirstSetOfIndexData},
                     {"SynchronousAtFirstRefresh", &TextureBrowser::OnSynchronousAtFirstRefreshData}};
  for (const auto& property : kProperties) {
    auto* requester = new DataView::DataRequesterFunctor<TextureBrowser>(this, property.handler);
    // A requester that was not accepted still belongs to this loop and is deleted here.
    if (!AddDataRequester(property.name, requester)) delete requester;
  }
}

namespace {

// On false, out is untouched: the handlers then skip the setter, so a null model or one of another
// type leaves the last good setting in force.
bool TextureBrowserReadUnsigned(DataView::IModel* model, unsigned int& out) {
  const unsigned int* value = nullptr;
  if (model == nullptr || model->IsNull() || !DataView::PeekAs<unsigned int>(model, &value)) return false;
  out = *value;
  return true;
}

bool TextureBrowserReadBool(DataView::IModel* model, bool& out) {
  const bool* value = nullptr;
  if (model == nullptr || model->IsNull() || !DataView::PeekAs<bool>(model, &value)) return false;
  out = *value;
  return true;
}

// Null stands for no readable name. The pointer is the model's own value, so SetImagesSource
// copies the text into a std::string at once.
const char* TextureBrowserNameOf(DataView::IModel* model) {
  const char* const* text = nullptr;
  if (model == nullptr || model->IsNull() || !DataView::PeekAs<const char*>(model, &text)) return nullptr;
  return *text;
}

}  // namespace

// Unlike the other handlers this one passes a null model on, because an absent source has a
// meaning: it empties the list.
bool TextureBrowser::OnImagesSourceData(DataView::IModel* model) {
  SetImagesSource(model);
  return false;
}
bool TextureBrowser::OnCurrentIndexData(DataView::IModel* model) {
  unsigned int v = 0;
  if (TextureBrowserReadUnsigned(model, v)) SetCurrentIndex(v);
  return false;
}
bool TextureBrowser::OnWindowSizeData(DataView::IModel* model) {
  unsigned int v = 0;
  if (TextureBrowserReadUnsigned(model, v)) SetWindowSize(v);
  return false;
}
bool TextureBrowser::OnStepSizeData(DataView::IModel* model) {
  unsigned int v = 0;
  if (TextureBrowserReadUnsigned(model, v)) SetStepSize(v);
  return false;
}
bool TextureBrowser::OnBackwardBufferData(DataView::IModel* model) {
  unsigned int v = 0;
  if (TextureBrowserReadUnsigned(model, v)) SetBackwardBuffer(v);
  return false;
}
bool TextureBrowser::OnForwardBufferData(DataView::IModel* model) {
  unsigned int v = 0;
  if (TextureBrowserReadUnsigned(model, v)) SetForwardBuffer(v);
  return false;
}
bool TextureBrowser::OnCallLoadFirstData(DataView::IModel* model) {
  bool v = false;
  if (TextureBrowserReadBool(model, v)) SetCallLoadFirst(v);
  return false;
}
bool TextureBrowser::OnLoadWindowFirstData(DataView::IModel* model) {
  bool v = false;
  if (TextureBrowserReadBool(model, v)) SetLoadWindowFirst(v);
  return false;
}
bool TextureBrowser::OnCircularListData(DataView::IModel* model) {
  bool v = false;
  if (TextureBrowserReadBool(model, v)) SetCircularList(v);
  return false;
}
bool TextureBrowser::OnWaitFirstSetOfIndexData(DataView::IModel* model) {
  bool v = false;
  if (TextureBrowserReadBool(model, v)) SetWaitFirstSetOfIndex(v);
  return false;
}
bool TextureBrowser::OnSynchronousAtFirstRefreshData(DataView::IModel* model) {
  bool v = false;
  if (TextureBrowserReadBool(model, v)) SetSynchronousAtFirstRefresh(v);
  return false;
}

// A manager set from code wins. Otherwise the parent's movie is asked at each call, since nothing
// is kept from a failed lookup; the IsA test is what makes the static_cast valid.
UI::TextureManager* TextureBrowser::Manager() const {
  if (m_pManager != nullptr) return m_pManager;
  UIElement* parent = GetUIParent();
  if (parent == nullptr || !parent->IsA(FastWidgetClassId())) return nullptr;
  CZL_ZFlashFile* movie = static_cast<FastWidget*>(parent)->GetMovie();
  return movie != nullptr ? movie->GetTextureManager() : nullptr;
}

void TextureBrowser::SetTextureManager(UI::TextureManager* manager) {
  if (m_content != nullptr) return;  // the loaded textures belong to the first one
  m_pManager = manager;
}

bool TextureBrowser::EnsureContent() {
  if (m_content != nullptr) return true;
  UI::TextureManager* manager = Manager();
  // Not final: the marks in RefreshWindow stay set, and the next refresh tries again.
  if (manager == nullptr) return false;
  m_content = std::make_unique<UI::TextureManagerBrowser>(manager);
  m_content->SetNames(&m_namePointers);
  m_window.SetContent(m_content.get());
  return true;
}

void TextureBrowser::UpdateLoadingAllowed(bool indexArrived) {
  // Permission is given once and not taken back. With WaitFirstSetOfIndex on, only SetCurrentIndex
  // passes true: a WindowSize of 5 is merely stored, then an index of 2 opens loading and the
  // window is configured with the 5.
  if (m_loadingAllowed || (m_waitFirstSetOfIndex && !indexArrived)) return;
  m_loadingAllowed = true;
  // The sizes set while loading waited were not marked: the window takes them now, not its defaults.
  m_geometryChanged = true;
}

void TextureBrowser::SetImagesSource(DataView::IModel* source) {
  const std::size_t before = m_names.size();
  m_names.clear();
  if (source != nullptr && !source->IsNull()) {
    if (source->GetValueTypeId() == DataView::ArrayTypeId()) {
      auto* array = static_cast<DataView::IArrayModel*>(source);
      for (unsigned i = 0; i < array->GetCount(); ++i) {
        const char* name = TextureBrowserNameOf(array->GetItem(i));
        // An unreadable item keeps its place, so that positions in the array and in the window
        // stay equal: "a", unreadable, "c" gives three entries, the middle one empty.
        m_names.emplace_back(name != nullptr ? name : "");
      }
    } else if (const char* name = TextureBrowserNameOf(source)) {
      m_names.emplace_back(name);
    }
  }
  // The pointers are taken only when m_names is complete, because a growing vector moves its
  // strings and can invalidate earlier c_str() results. An empty name is handed on as null.
  m_namePointers.clear();
  for (const std::string& name : m_names) m_namePointers.push_back(name.empty() ? nullptr : name.c_str());
  // The content object releases the indices whose name changed.
  if (m_content != nullptr) m_content->SetNames(&m_namePointers);
  // Only a change of length resets the window; a list of the same length with other names is left
  // to SetNames above.
  if (m_names.size() != before) {
    m_window.SetItemCount(static_cast<KIV::uint32>(m_names.size()));
    m_window.Reset();
  }
  // A new list does not count as an index, so it cannot end the wait by itself. While the wait
  // lasts nothing is marked, only stored.
  UpdateLoadingAllowed(false);
  if (m_loadingAllowed) {
    m_refreshPending = true;
    m_geometryChanged = true;
    m_sourceChanged = true;
  }
  RefreshWindow();
}

void TextureBrowser::SetCurrentIndex(unsigned int index) {
  m_currentIndex = index;
  // The call itself ends the wait, whatever the value: an index of 0 counts too.
  UpdateLoadingAllowed(true);
  if (m_loadingAllowed) m_refreshPending = true;
  RefreshWindow();
}

// The common path of the four sizes; field is the member to overwrite. It has to be stored before
// RefreshWindow, which reads all four members.
void TextureBrowser::SetGeometry(unsigned int& field, unsigned int value) {
  field = value;
  UpdateLoadingAllowed(false);
  if (m_loadingAllowed) {
    m_geometryChanged = true;
    m_refreshPending = true;
  }
  RefreshWindow();
}

void TextureBrowser::SetWindowSize(unsigned int value) { SetGeometry(m_windowSize, value); }
void TextureBrowser::SetStepSize(unsigned int value) { SetGeometry(m_stepSize, value); }
void TextureBrowser::SetBackwardBuffer(unsigned int value) { SetGeometry(m_backwardBuffer, value); }
void TextureBrowser::SetForwardBuffer(unsigned int value) { SetGeometry(m_forwardBuffer, value); }
// This flag and the next go straight to the window and start no refresh.
void TextureBrowser::SetCallLoadFirst(bool value) { m_window.SetReleasesAfterLoads(value); }
void TextureBrowser::SetLoadWindowFirst(bool value) { m_window.SetWindowBeforeBuffers(value); }
void TextureBrowser::SetCircularList(bool value) {
  m_window.SetCircular(value);
  m_window.Reset();
}

void TextureBrowser::RefreshWindow() {
  // A window or step of 0 means not set yet, while the two buffers may be 0. The marks are kept
  // for the call that completes the settings.
  if (m_windowSize == 0 || m_stepSize == 0 || m_names.empty()) return;
  if (!EnsureContent()) return;
  if (m_geometryChanged) {
    // Configuring forgets the lists: what they hold is freed first, or it would stay loaded.
    m_window.ReleaseAll();
    m_window.Configure(m_windowSize, m_stepSize, m_backwardBuffer, m_forwardBuffer);
    m_geometryChanged = false;
    // After a new configuration the window holds nothing, so the move must count as a source
    // change even if the index is the same.
    m_sourceChanged = true;
  }
  if (!m_refreshPending) return;
  // False only while no move has succeeded yet and SynchronousAtFirstRefresh is on; after the
  // first success it is true for good.
  const bool loadFlag = !(m_firstRefresh && m_synchronousAtFirstRefresh);
  // The marks are cleared only on success. A failed move keeps them, and the first-refresh state,
  // for the next call.
  if (m_window.MoveTo(static_cast<KIV::int32>(m_currentIndex), m_sourceChanged, loadFlag)) {
    m_refreshPending = false;
    m_sourceChanged = false;
    m_firstRefresh = false;
  }
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_textureBrowserIdsBuilt = (TextureBrowserClassId(), true);
}  // namespace

}  // namespace Widgets
