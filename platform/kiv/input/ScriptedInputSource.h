#pragma once
// KIV::CScriptedInputSource: timed inputs replayed from a text file, so that a run without a person
// (tests, the headless game with --input-script FILE) can plug devices in and press buttons.
//
// The file is UTF-8 text, one event per line:
//
//   frame N: press DEVICE INPUT [VALUE]
//   frame N: release DEVICE INPUT
//   frame N: connect DEVICE [wheel] ["NAME"]
//   frame N: disconnect DEVICE
//   frame N: mouse move X Y
//   frame N: mouse down BUTTON
//   frame N: mouse up BUTTON
//
//   N       the engine frame the event belongs to (CEngine::GetFrameId: 1 is the first frame), a
//           decimal number from 1 to 4294967295; the lines must come in non-decreasing N. The
//           events of a frame are applied in file order at the start of that frame, before the
//           input state is updated and before the game's behaviours run.
//   DEVICE  keyboard, pad0, pad1, pad2 or pad3 (a wheel is a pad).
//   INPUT   the name of one of the device's inputs (kiv/input/InputData.cpp): KEY_RETURN, KEY_A,
//           PAD_A, PAD_START, WHEEL_THROTTLE, ...
//   VALUE   how far the input is pressed, 1 to 128 (the default, fully pressed).
//   wheel   the pad is a wheel; NAME (in double quotes, at most 63 UTF-16 units, no '"' inside) is
//           the name the device reports. The keyboard takes neither.
//   X Y     the pointer's position in the window's client area, pixels, -32768 to 32767 each.
//   BUTTON  LEFT, RIGHT or MIDDLE.
//
// Mouse events act on the window the input manager is given (CInputManager::SetWindow: the
// engine's window); without one they change nothing.
//
// Words are case-sensitive; the colon may also stand apart ("frame 12 : ..."). Blank lines and everything from a '#' outside quotes to the end of the
// line are skipped. A line that does not follow these rules makes the whole file refused, with an
// error naming the file and the line; the source then keeps what it held before.
//
// What a replayed event does depends on the run: pressing an input of a device that is not
// connected, or connecting a pad twice, changes nothing (the input log says so).
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class CInputManager;

class KIV_API CScriptedInputSource {
 public:
  enum EEventKind : int { kPress, kRelease, kConnect, kDisconnect, kMouseMove, kMouseDown, kMouseUp };

  struct SEvent {
    uint32 m_uFrame = 0;
    EEventKind m_eKind = kPress;
    int m_iDevice = 0;  // device key: 0 to 3 pads, 4 keyboard
    int m_iCode = 0;    // press and release; the mouse button (0 left, 1 right, 2 middle)
    int m_iX = 0;       // mouse move
    int m_iY = 0;
    int32 m_iValue = 0; // press
    bool m_bWheel = false;    // connect
    std::u16string m_name;    // connect; empty: the default name
    int m_iLine = 0;
  };

  // Reads a script file (a host path). False, with the reason in *error when given, for a file that
  // cannot be read or a malformed line; what the source held is then kept.
  bool LoadFile(const char* path, std::string* error);
  // The same for a script in memory; sourceName names it in errors.
  bool LoadText(const std::string& text, const char* sourceName, std::string* error);
  // Drops every event.
  void Clear();

  // Applies, in file order, every event not applied yet whose frame is at most `frame`; the number
  // of events applied.
  int ApplyUpTo(uint32 frame, CInputManager& manager);

  bool IsEmpty() const { return m_events.empty(); }
  // Whether the script plays (presses, releases, mouse events) rather than only plugging devices
  // in and out.
  bool HasPlayEvents() const;
  // The frame of the last event (0 for an empty script).
  uint32 GetLastFrame() const { return m_events.empty() ? 0 : m_events.back().m_uFrame; }
  size_t GetEventCount() const { return m_events.size(); }
  size_t GetPendingCount() const { return m_events.size() - m_next; }
  const std::vector<SEvent>& GetEvents() const { return m_events; }
  const std::string& GetSourceName() const { return m_sourceName; }

 private:
  std::vector<SEvent> m_events;
  size_t m_next = 0;
  std::string m_sourceName;
};

}  // namespace KIV
