#pragma once
// The engine's window. There is no screen: the window is a message queue and the state a window
// would have (open, active, minimised, client size, cursor), which the engine and the game read and
// tests drive.
//
// Any thread may post messages; the engine delivers them on its own thread, once per frame, to the
// game's window hook and then to the window's default processing (CEngine::Run). The window's
// handle is what the engine record carries; KIV::PostWindowMessage finds the window from it and
// refuses handles of windows that do not exist (any more).
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "kiv/core/Types.h"
#include "kiv/engine/WindowMessages.h"

namespace KIV {

struct SWindowMessage {
  uint32 m_message = 0;
  WindowParam m_wParam = 0;
  WindowLParam m_lParam = 0;
};

class KIV_API CVirtualWindow {
 public:
  // At most this many messages wait in the queue; a post beyond it is refused, as a full queue of
  // the original platform refuses it.
  static constexpr size_t kMaxQueuedMessages = 10000;
  // The default-processing history keeps the latest messages only.
  static constexpr size_t kHistorySize = 256;

  CVirtualWindow(const char* caption, uint32 clientWidth, uint32 clientHeight);
  ~CVirtualWindow();
  CVirtualWindow(const CVirtualWindow&) = delete;
  CVirtualWindow& operator=(const CVirtualWindow&) = delete;

  // The handle stored in the engine record; never null.
  void* GetHandle() const;
  // The live window with this handle, or null.
  static CVirtualWindow* FromHandle(const void* handle);
  // The window that has the focus (the last one activated and not deactivated since), or null.
  static CVirtualWindow* GetActive();

  // Message queue. PostMessage is false when the window is closed or the queue is full.
  bool PostMessage(uint32 message, WindowParam wParam, WindowLParam lParam);
  bool PopMessage(SWindowMessage& out);
  size_t GetQueuedCount() const;

  // Messages that reached the default processing (not handled by the game's hook), oldest first.
  void RecordDefaultProcessed(const SWindowMessage& message);
  std::deque<SWindowMessage> GetDefaultProcessedHistory() const;
  void ClearDefaultProcessedHistory();

  // Open until closed; a closed window takes no more messages.
  bool IsOpen() const;
  void Close();

  const std::string& GetCaption() const { return m_caption; }
  // Client rectangle: (0, 0) to (width, height).
  void GetClientSize(uint32& width, uint32& height) const;
  void SetClientSize(uint32 width, uint32 height);

  // Focus state, as WM_ACTIVATE reports it.
  bool IsActive() const;
  bool IsMinimised() const;
  void SetActivationState(bool active, bool minimised);
  // Posts WM_ACTIVATE as the system would when the window gains or loses the focus (the state
  // itself changes when the engine delivers the message).
  bool PostActivation(bool active, bool minimised);

  // Cursor, in client coordinates (may lie outside the client rectangle).
  void GetCursorPosition(int& x, int& y) const;
  // Moves the cursor; when it lies inside the client rectangle, posts WM_SETCURSOR (first argument
  // the window, second the hit-test code kHitTestClient and WM_MOUSEMOVE) and WM_MOUSEMOVE.
  bool MoveCursor(int x, int y);
  bool IsCursorInClientArea() const;
  // Display counter: the cursor shows while it is 0 or more. Returns the new counter.
  int ShowCursor(bool show);
  int GetCursorDisplayCount() const;
  // The cursor shape over the client area; null hides it. Returns the previous shape.
  void* SetCursor(void* cursor);
  void* GetCursor() const;
  // The engine's standard arrow shape, the initial one.
  static void* GetArrowCursor();

  // Mouse buttons as the system's asynchronous key state reports them: 0 left, 1 right, 2 middle.
  static constexpr int kMouseButtonCount = 3;
  // False for a button outside 0 to 2.
  bool SetMouseButton(int button, bool down);
  bool IsMouseButtonDown(int button) const;

  // Posts a key press or release (WM_KEYDOWN/WM_KEYUP, or the system forms when alt is held).
  bool PostKey(uint32 virtualKey, bool down, bool alt);

 private:
  mutable std::mutex m_mutex;
  std::string m_caption;
  std::deque<SWindowMessage> m_queue;
  std::deque<SWindowMessage> m_history;
  uint32 m_width;
  uint32 m_height;
  int m_cursorX = 0;
  int m_cursorY = 0;
  int m_cursorDisplayCount = 0;
  bool m_mouseButtons[kMouseButtonCount] = {};
  void* m_cursor;
  bool m_open = true;
  bool m_active = true;
  bool m_minimised = false;
};

// Posts a message to the window with this handle; false when there is no such window or it refuses
// the message.
KIV_API bool PostWindowMessage(const void* handle, uint32 message, WindowParam wParam,
                               WindowLParam lParam);

// The default processing of a message by the window: WM_CLOSE closes it; everything else answers 0.
KIV_API WindowResult DefaultWindowProc(const void* handle, uint32 message, WindowParam wParam,
                                       WindowLParam lParam);

}  // namespace KIV
