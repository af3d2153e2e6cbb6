/*
 * Models a window as a locked message queue plus focus, size, cursor and button state. A
 * process-wide registry lists the live windows and the focused one, and handles are resolved
 * through it. Input helpers such as MoveCursor and PostKey turn into posted messages, which wait
 * until PopMessage takes them in order. Each window's state has its own mutex; code that needs
 * both locks takes the registry's first, and neither mutex may be locked twice by one thread.
 */
#include "kiv/engine/VirtualWindow.h"

#include <algorithm>
#include <vector>

namespace KIV {

namespace {

// Live windows and the focused one. Lock order: this registry first, then a window's own mutex.
struct VirtualWindowRegistry {
  std::mutex mutex;
  std::vector<CVirtualWindow*> windows;
  CVirtualWindow* active = nullptr;
};

VirtualWindowRegistry& GetVirtualWindowRegistry() {
  // Never destroyed: windows may be destroyed during static destruction.
  static VirtualWindowRegistry* registry = new VirtualWindowRegistry;
  return *registry;
}

// The caller must hold the registry mutex. The handle is only compared with the live windows'
// addresses, never dereferenced, so a stale one yields null.
CVirtualWindow* FindVirtualWindowLocked(VirtualWindowRegistry& registry, const void* handle) {
  if (handle == nullptr) return nullptr;
  for (CVirtualWindow* window : registry.windows) {
    if (window->GetHandle() == handle) return window;
  }
  return nullptr;
}

// The shape that stands for the system's arrow cursor.
char g_virtualWindowArrowCursor = 0;

}  // namespace

CVirtualWindow::CVirtualWindow(const char* caption, uint32 clientWidth, uint32 clientHeight)
    : m_caption(caption != nullptr ? caption : ""),
      m_width(clientWidth),
      m_height(clientHeight),
      m_cursor(GetArrowCursor()) {
  // Registration comes last: once listed, the window can be reached from other threads, and by now
  // all its members are initialised.
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.windows.push_back(this);
  // A new window takes the focus, as a freshly shown top-level window does.
  registry.active = this;
}

CVirtualWindow::~CVirtualWindow() {
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  // Waits for a PostWindowMessage in progress, which holds this mutex while it posts. After the
  // erase no handle lookup finds the window, and only then are its members destroyed.
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.windows.erase(std::remove(registry.windows.begin(), registry.windows.end(), this),
                         registry.windows.end());
  if (registry.active == this) registry.active = nullptr;
}

void* CVirtualWindow::GetHandle() const { return const_cast<CVirtualWindow*>(this); }

// The lock ends with the call, so the pointer stays valid only as long as the window's owner keeps
// it alive.
CVirtualWindow* CVirtualWindow::FromHandle(const void* handle) {
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return FindVirtualWindowLocked(registry, handle);
}

CVirtualWindow* CVirtualWindow::GetActive() {
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.active;
}

bool CVirtualWindow::PostMessage(uint32 message, WindowParam wParam, WindowLParam lParam) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A refused message is dropped; those already waiting keep their places.
  if (!m_open || m_queue.size() >= kMaxQueuedMessages) return false;
  m_queue.push_back(SWindowMessage{message, wParam, lParam});
  return true;
}

bool CVirtualWindow::PopMessage(SWindowMessage& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // With an empty queue, out is left untouched.
  if (m_queue.empty()) return false;
  out = m_queue.front();
  m_queue.pop_front();
  return true;
}

size_t CVirtualWindow::GetQueuedCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queue.size();
}

void CVirtualWindow::RecordDefaultProcessed(const SWindowMessage& message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Makes room first, so the history never exceeds kHistorySize: the 257th message pushes out the
  // first.
  if (m_history.size() >= kHistorySize) m_history.pop_front();
  m_history.push_back(message);
}

std::deque<SWindowMessage> CVirtualWindow::GetDefaultProcessedHistory() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returns a copy, so the caller can walk it while further messages are recorded.
  return m_history;
}

void CVirtualWindow::ClearDefaultProcessedHistory() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_history.clear();
}

bool CVirtualWindow::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_open;
}

void CVirtualWindow::Close() {
  {
    VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Done in a scope of its own, so the registry mutex is free again before the window's is
    // taken. Only the focused window gives up the focus here.
    if (registry.active == this) registry.active = nullptr;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_open = false;
  m_active = false;
  // Messages still waiting are discarded, while the default-processing history remains readable.
  m_queue.clear();
}

void CVirtualWindow::GetClientSize(uint32& width, uint32& height) const {
  // One lock covers both values, so a width is never paired with the height of a different
  // SetClientSize call.
  std::lock_guard<std::mutex> lock(m_mutex);
  width = m_width;
  height = m_height;
}

void CVirtualWindow::SetClientSize(uint32 width, uint32 height) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_width = width;
  m_height = height;
}

bool CVirtualWindow::IsActive() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_active;
}

bool CVirtualWindow::IsMinimised() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_minimised;
}

void CVirtualWindow::SetActivationState(bool active, bool minimised) {
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  // Both locks are held so that the window's flag and the registry's focus change together.
  std::lock_guard<std::mutex> registryLock(registry.mutex);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_open) return;
  m_active = active;
  m_minimised = minimised;
  if (active) {
    registry.active = this;
  } else if (registry.active == this) {
    // A late deactivation must not take the focus from another window: if B became active after A,
    // deactivating A leaves B focused.
    registry.active = nullptr;
  }
}

bool CVirtualWindow::PostActivation(bool active, bool minimised) {
  return PostMessage(WM_ACTIVATE, MakeWindowParam(active ? WA_ACTIVE : WA_INACTIVE, minimised ? 1 : 0),
                     0);
}

void CVirtualWindow::GetCursorPosition(int& x, int& y) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  x = m_cursorX;
  y = m_cursorY;
}

bool CVirtualWindow::MoveCursor(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursorX = x;
    m_cursorY = y;
  }
  // Mouse moves are only reported to the window the cursor is over: first the cursor-shape
  // request for the client area, then the move itself.
  if (!IsCursorInClientArea()) return true;
  const WindowLParam setCursorInfo =
      static_cast<WindowLParam>(MakeWindowParam(kHitTestClient, WM_MOUSEMOVE));
  // If the first post is refused the move is not tried. If only the second is refused, the result
  // is false but WM_SETCURSOR stays queued.
  return PostMessage(WM_SETCURSOR, reinterpret_cast<WindowParam>(GetHandle()), setCursorInfo) &&
         PostMessage(WM_MOUSEMOVE, 0, MakePointLParam(x, y));
}

bool CVirtualWindow::SetMouseButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtonCount) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mouseButtons[button] = down;
  return true;
}

bool CVirtualWindow::IsMouseButtonDown(int button) const {
  if (button < 0 || button >= kMouseButtonCount) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_mouseButtons[button];
}

bool CVirtualWindow::IsCursorInClientArea() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The right and bottom edges are exclusive: at a width of 640, x = 639 is inside and 640 is not.
  // Widening to 64 bits keeps the comparison with the unsigned size a signed one.
  return m_cursorX >= 0 && m_cursorY >= 0 && static_cast<int64>(m_cursorX) < m_width &&
         static_cast<int64>(m_cursorY) < m_height;
}

int CVirtualWindow::ShowCursor(bool show) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Calls nest: from 0, two hides give -2, and it takes two shows to bring the cursor back.
  m_cursorDisplayCount += show ? 1 : -1;
  return m_cursorDisplayCount;
}

int CVirtualWindow::GetCursorDisplayCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cursorDisplayCount;
}

void* CVirtualWindow::SetCursor(void* cursor) {
  std::lock_guard<std::mutex> lock(m_mutex);
  void* previous = m_cursor;
  m_cursor = cursor;
  return previous;
}

void* CVirtualWindow::GetCursor() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cursor;
}

// Only the address identifies the shape; the byte behind it carries no meaning.
void* CVirtualWindow::GetArrowCursor() { return &g_virtualWindowArrowCursor; }

bool CVirtualWindow::PostKey(uint32 virtualKey, bool down, bool alt) {
  // With alt held, a press becomes WM_SYSKEYDOWN and its second argument is 0x20000000; without
  // alt it is WM_KEYDOWN with 0.
  uint32 message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Bit 29 of the second argument: the alt key was held.
  WindowLParam lParam = alt ? (WindowLParam{1} << 29) : 0;
  return PostMessage(message, virtualKey, lParam);
}

bool PostWindowMessage(const void* handle, uint32 message, WindowParam wParam, WindowLParam lParam) {
  VirtualWindowRegistry& registry = GetVirtualWindowRegistry();
  // Held while posting so that the window cannot go away in between.
  std::lock_guard<std::mutex> lock(registry.mutex);
  CVirtualWindow* window = FindVirtualWindowLocked(registry, handle);
  return window != nullptr && window->PostMessage(message, wParam, lParam);
}

WindowResult DefaultWindowProc(const void* handle, uint32 message, WindowParam, WindowLParam) {
  if (message == WM_CLOSE) {
    // FromHandle has already released the registry mutex, which Close locks again. An unknown
    // handle is ignored.
    if (CVirtualWindow* window = CVirtualWindow::FromHandle(handle)) window->Close();
  }
  return 0;
}

}  // namespace KIV
