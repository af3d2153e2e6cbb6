/*
 * Turns a text script of input events into a list ordered by frame and plays it into an input
 * manager. Each line is split into tokens, parsed word by word into one event and checked in full,
 * and the first fault ends loading with a message naming the line. Playing walks the list with a
 * cursor that only moves forward, so a script is loaded once and then applied with rising frame
 * numbers. Key, pad and connection events go to the manager, mouse events to the manager's window.
 */
#include "kiv/input/ScriptedInputSource.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "kiv/core/Utf8Check.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/input/InputManager.h"

namespace KIV {

namespace {

const LogContext g_inputScriptLog("/ENGINE/INPUT/SCRIPT");

// A script is a hand-written list of events; anything this large is not one.
constexpr long kInputScriptMaxFileSize = 16L * 1024 * 1024;

// The quoted flag keeps names apart from keywords: "wheel" in quotes is a device name, without
// quotes it is the option.
struct InputScriptToken {
  std::string text;
  bool quoted = false;
};

// Reports the first fault of a script as "input script "NAME", line L: ...".
struct InputScriptErrorSink {
  // Both pointers are borrowed, so the sink must not outlive the load call that made it. A null
  // error drops the message.
  const char* source;
  std::string* error;

  bool Fail(int line, const char* format, ...) const __attribute__((format(printf, 3, 4))) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // The words quoted from a damaged line stay readable.
    const std::string shown = EscapeForMessage(message);
    char full[1024];
    if (line > 0) {
      std::snprintf(full, sizeof(full), "input script \"%s\", line %d: %s", source, line, shown.c_str());
    } else {
      std::snprintf(full, sizeof(full), "input script \"%s\": %s", source, shown.c_str());
    }
    if (error != nullptr) *error = full;
    return false;
  }
};

// Counting '\r' as space lets scripts with CRLF line ends load, since lines are cut at '\n' only.
bool InputScriptIsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into words and quoted texts; a '#' outside quotes ends it.
bool InputScriptTokenize(const std::string& line, std::vector<InputScriptToken>& tokens, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (InputScriptIsSpace(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    InputScriptToken token;
    if (c == '"') {
      // Quoted text has no escapes: it runs to the next quote, and a '#' or space inside belongs
      // to the name.
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        why = "a quoted name is not closed";
        return false;
      }
      token.text = line.substr(i + 1, end - i - 1);
      token.quoted = true;
      i = end + 1;
      if (i < line.size() && !InputScriptIsSpace(line[i]) && line[i] != '#') {
        why = "a quoted name must be followed by a space";
        return false;
      }
    } else {
      const size_t start = i;
      while (i < line.size() && !InputScriptIsSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          why = "a '\"' inside a word";
          return false;
        }
        ++i;
      }
      token.text = line.substr(start, i - start);
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// Decimal digits only, from `low` to `high`.
bool InputScriptNumber(const std::string& text, uint64 low, uint64 high, uint64& out) {
  // Ten digits reach at most 9999999999, which fits 64 bits, so the sum below cannot overflow
  // before the range check. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  uint64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64>(c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool InputScriptDevice(const std::string& text, int& device) { return FindInputDeviceByName(text.c_str(), device); }

const char* InputScriptDeviceName(int device) {
  // The order follows the device keys: pads 0 to 3, then the keyboard as 4.
  static const char* const names[] = {"pad0", "pad1", "pad2", "pad3", "keyboard"};
  return device >= 0 && device < kInputDeviceCount ? names[device] : "?";
}

// A signed decimal coordinate from -32768 to 32767.
bool InputScriptCoordinate(const std::string& text, int& out) {
  if (text.empty()) return false;
  const bool negative = text[0] == '-';
  uint64 value = 0;
  // The sign is cut off and the magnitude checked against its own limit: "-32768" passes, "32768"
  // does not. A lone "-" leaves an empty text, which the number parser refuses, and so is a
  // leading '+'.
  if (!InputScriptNumber(negative ? text.substr(1) : text, 0, negative ? 32768 : 32767, value)) return false;
  out = negative ? -static_cast<int>(value) : static_cast<int>(value);
  return true;
}

// The rest of a "mouse" line: "move X Y", "down BUTTON" or "up BUTTON".
bool InputScriptMouse(const std::vector<InputScriptToken>& tokens, size_t t, CScriptedInputSource::SEvent& event,
                      int lineNumber, const InputScriptErrorSink& sink) {
  // Null for a quoted token as well as past the end, so a keyword or number in quotes is not
  // accepted.
  const auto word = [&](size_t index) -> const char* {
    return index < tokens.size() && !tokens[index].quoted ? tokens[index].text.c_str() : nullptr;
  };
  const char* action = word(t);
  if (action == nullptr) return sink.Fail(lineNumber, "expected \"mouse move X Y\", \"mouse down BUTTON\" or \"mouse up BUTTON\"");
  ++t;
  if (std::strcmp(action, "move") == 0) {
    event.m_eKind = CScriptedInputSource::kMouseMove;
    if (word(t) == nullptr || word(t + 1) == nullptr || !InputScriptCoordinate(tokens[t].text, event.m_iX) ||
        !InputScriptCoordinate(tokens[t + 1].text, event.m_iY)) {
      return sink.Fail(lineNumber, "expected two coordinates from -32768 to 32767 after \"mouse move\"");
    }
    t += 2;
  } else if (std::strcmp(action, "down") == 0 || std::strcmp(action, "up") == 0) {
    // Only "down" and "up" get this far, so the first letter is enough to tell them apart.
    event.m_eKind = action[0] == 'd' ? CScriptedInputSource::kMouseDown : CScriptedInputSource::kMouseUp;
    const char* button = word(t);
    if (button != nullptr && std::strcmp(button, "LEFT") == 0) {
      event.m_iCode = 0;
    } else if (button != nullptr && std::strcmp(button, "RIGHT") == 0) {
      event.m_iCode = 1;
    } else if (button != nullptr && std::strcmp(button, "MIDDLE") == 0) {
      event.m_iCode = 2;
    } else {
      return sink.Fail(lineNumber, "expected LEFT, RIGHT or MIDDLE after \"mouse %s\"", action);
    }
    ++t;
  } else {
    return sink.Fail(lineNumber, "unknown mouse event \"%s\" (expected move, down or up)", action);
  }
  if (t < tokens.size()) {
    return sink.Fail(lineNumber, "unexpected \"%s\" at the end of the line", tokens[t].text.c_str());
  }
  // Playback sends mouse events to the window and does not read this device key for them.
  event.m_iDevice = kInputKeyboardDevice;
  return true;
}

}  // namespace

bool FindInputDeviceByName(const char* text, int& device) {
  if (text == nullptr) return false;
  if (std::strcmp(text, "keyboard") == 0) {
    device = kInputKeyboardDevice;
    return true;
  }
  // The length test comes first so that "pad12" is refused rather than read as pad1. On false the
  // caller's device is left as it was.
  if (std::strlen(text) == 4 && std::strncmp(text, "pad", 3) == 0 && text[3] >= '0' &&
      text[3] < '0' + kInputPadSlotCount) {
    device = text[3] - '0';
    return true;
  }
  return false;
}

bool CScriptedInputSource::LoadFile(const char* path, std::string* error) {
  const InputScriptErrorSink sink{path != nullptr ? path : "", error};
  if (path == nullptr || path[0] == '\0') return sink.Fail(0, "no file name");
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return sink.Fail(0, "cannot be opened");
  std::string text;
  char chunk[4096];
  bool tooLarge = false;
  bool readError = false;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof(chunk), file);
    text.append(chunk, got);
    // Checked after each chunk, so an oversized file is given up at most one chunk past the limit
    // instead of being read whole.
    if (static_cast<long>(text.size()) > kInputScriptMaxFileSize) {
      tooLarge = true;
      break;
    }
    if (got < sizeof(chunk)) {
      // A short read means either the end of the file or a failure. The stream's error flag tells
      // which, and it has to be read before the file is closed.
      readError = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (tooLarge) return sink.Fail(0, "is larger than %ld bytes", kInputScriptMaxFileSize);
  if (readError) return sink.Fail(0, "cannot be read");
  return LoadText(text, path, error);
}

// Events are gathered in a local list and replace the current ones only after the last line has
// passed. A failed load therefore leaves the previous script and its play position intact. Empty
// text is a valid script with no events.
bool CScriptedInputSource::LoadText(const std::string& text, const char* sourceName, std::string* error) {
  const InputScriptErrorSink sink{sourceName != nullptr ? sourceName : "", error};
  std::vector<SEvent> events;
  uint32 lastFrame = 0;
  int lastFrameLine = 0;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line needs no newline. The next start then lies past the end of the text, which
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // The words are compared as C strings further down, which stop at a zero byte, so anything
    // after one would go unnoticed.
    if (line.find('\0') != std::string::npos) return sink.Fail(lineNumber, "contains a zero byte");
    // An editor's invisible mark in front of the first word.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      return sink.Fail(lineNumber, "begins with a UTF-8 byte-order mark (\\xEF\\xBB\\xBF): save the script without it");
    }

    std::vector<InputScriptToken> tokens;
    std::string why;
    if (!InputScriptTokenize(line, tokens, why)) return sink.Fail(lineNumber, "%s", why.c_str());
    if (tokens.empty()) continue;

    size_t t = 0;
    const auto word = [&](size_t index) -> const char* {
      return index < tokens.size() && !tokens[index].quoted ? tokens[index].text.c_str() : nullptr;
    };
    if (word(t) == nullptr || std::strcmp(word(t), "frame") != 0) {
      return sink.Fail(lineNumber, "expected \"frame N: ...\", not \"%s\"", tokens[t].text.c_str());
    }
    ++t;
    if (word(t) == nullptr) return sink.Fail(lineNumber, "expected a frame number after \"frame\"");
    std::string frameText = tokens[t].text;
    ++t;
    // The colon may be attached or stand alone: "frame 12: press" and "frame 12 : press" both give
    // 12. "frame 12:press" is refused, because "12:press" is one token that does not end in a
    // colon.
    if (!frameText.empty() && frameText.back() == ':') {
      frameText.pop_back();
    } else if (word(t) != nullptr && std::strcmp(word(t), ":") == 0) {
      ++t;
    } else {
      return sink.Fail(lineNumber, "expected ':' after the frame number");
    }
    uint64 frame = 0;
    if (!InputScriptNumber(frameText, 1, 0xFFFFFFFFull, frame)) {
      return sink.Fail(lineNumber, "the frame \"%s\" is not a number from 1 to 4294967295", frameText.c_str());
    }
    // Equal frames are allowed and keep their order in the text. Playback depends on this order,
    // as it stops at the first event of a later frame.
    if (frame < lastFrame) {
      return sink.Fail(lineNumber, "frame %llu comes after frame %u of line %d; lines must be in frame order",
                       static_cast<unsigned long long>(frame), lastFrame, lastFrameLine);
    }

    SEvent event;
    event.m_uFrame = static_cast<uint32>(frame);
    event.m_iLine = lineNumber;
    const char* verb = word(t);
    if (verb == nullptr) return sink.Fail(lineNumber, "expected press, release, connect, disconnect or mouse");
    ++t;
    // A mouse line names no device, so it branches off before the device is parsed and does its
    // own end-of-line check and frame bookkeeping.
    if (std::strcmp(verb, "mouse") == 0) {
      if (!InputScriptMouse(tokens, t, event, lineNumber, sink)) return false;
      lastFrame = event.m_uFrame;
      lastFrameLine = lineNumber;
      events.push_back(std::move(event));
      continue;
    }
    if (std::strcmp(verb, "press") == 0) {
      event.m_eKind = kPress;
    } else if (std::strcmp(verb, "release") == 0) {
      event.m_eKind = kRelease;
    } else if (std::strcmp(verb, "connect") == 0) {
      event.m_eKind = kConnect;
    } else if (std::strcmp(verb, "disconnect") == 0) {
      event.m_eKind = kDisconnect;
    } else {
      return sink.Fail(lineNumber, "unknown event \"%s\" (expected press, release, connect, disconnect or mouse)",
                       verb);
    }

    const char* deviceWord = word(t);
    if (deviceWord == nullptr || !InputScriptDevice(deviceWord, event.m_iDevice)) {
      return sink.Fail(lineNumber, "expected a device (keyboard, pad0, pad1, pad2 or pad3)%s%s%s",
                       t < tokens.size() ? ", not \"" : "", t < tokens.size() ? tokens[t].text.c_str() : "",
                       t < tokens.size() ? "\"" : "");
    }
    ++t;
    // Pads and wheels share the pad inputs, so the script need not know which of them is in the
    // slot.
    const int inputType = event.m_iDevice == kInputKeyboardDevice ? kInputDeviceTypeKeyboard : kInputDeviceTypePad;

    if (event.m_eKind == kPress || event.m_eKind == kRelease) {
      const char* inputWord = word(t);
      if (inputWord == nullptr) return sink.Fail(lineNumber, "expected the name of an input of %s", deviceWord);
      const SInputData* input = FindInputDataByName(inputWord, inputType);
      if (input == nullptr) return sink.Fail(lineNumber, "%s has no input \"%s\"", deviceWord, inputWord);
      ++t;
      event.m_iCode = input->m_iCode;
      // A press without a number is a full press: "press pad0 PAD_A" gives 128, "press pad0 PAD_A
      // 64" gives 64. Zero is refused as a press value, and a number after a release is caught as
      // leftover text.
      event.m_iValue = event.m_eKind == kPress ? kInputFullValue : 0;
      if (event.m_eKind == kPress && word(t) != nullptr) {
        uint64 value = 0;
        if (!InputScriptNumber(tokens[t].text, 1, static_cast<uint64>(kInputFullValue), value)) {
          return sink.Fail(lineNumber, "the value \"%s\" is not a number from 1 to %d", tokens[t].text.c_str(),
                           kInputFullValue);
        }
        event.m_iValue = static_cast<int32>(value);
        ++t;
      }
    } else if (event.m_eKind == kConnect && event.m_iDevice != kInputKeyboardDevice) {
      if (word(t) != nullptr && std::strcmp(word(t), "wheel") == 0) {
        event.m_bWheel = true;
        ++t;
      }
      if (t < tokens.size() && tokens[t].quoted) {
        if (tokens[t].text.empty()) return sink.Fail(lineNumber, "an empty device name");
        const TString<char16_t> name = TString<char16_t>::FromUtf8(tokens[t].text.c_str());
        // The length is counted in UTF-16 units, not characters, and one place is kept for the
        // terminating zero: 63 units fit, 64 do not. A character outside the basic plane takes
        // two.
        if (name.Length() >= kInputDeviceNameSize) {
          return sink.Fail(lineNumber, "the device name is longer than %d UTF-16 units", kInputDeviceNameSize - 1);
        }
        event.m_name.assign(name.c_str(), static_cast<size_t>(name.Length()));
        ++t;
      }
    }
    // Whatever no branch has consumed is an error, so a misspelled option is reported instead of
    // ignored.
    if (t < tokens.size()) {
      return sink.Fail(lineNumber, "unexpected %s\"%s\" at the end of the line", tokens[t].quoted ? "name " : "",
                       tokens[t].text.c_str());
    }
    lastFrame = event.m_uFrame;
    lastFrameLine = lineNumber;
    events.push_back(std::move(event));
  }

  m_events = std::move(events);
  m_next = 0;
  m_sourceName = sourceName != nullptr ? sourceName : "";
  g_inputScriptLog.Info("\"%s\": %zu events", m_sourceName.c_str(), m_events.size());
  return true;
}

void CScriptedInputSource::Clear() {
  m_events.clear();
  m_next = 0;
  m_sourceName.clear();
}

// True once the script holds a press, a release or a mouse event. An empty script, or one that
// only connects and disconnects devices, gives false.
bool CScriptedInputSource::HasPlayEvents() const {
  for (const SEvent& event : m_events) {
    if (event.m_eKind != kConnect && event.m_eKind != kDisconnect) return true;
  }
  return false;
}

// Applies the events not yet played whose frame has been reached, each once. With events at frames
// 3 and 5, a first call with 6 applies both, and a later call with 4 applies nothing. The result
// counts events taken from the list, including those that had no effect.
int CScriptedInputSource::ApplyUpTo(uint32 frame, CInputManager& manager) {
  int applied = 0;
  while (m_next < m_events.size() && m_events[m_next].m_uFrame <= frame) {
    const SEvent& event = m_events[m_next++];
    ++applied;
    bool done = false;
    switch (event.m_eKind) {
      case kPress:
      case kRelease:
        done = manager.SetInputState(event.m_iDevice, event.m_iCode, event.m_iValue);
        break;
      case kConnect:
        if (event.m_iDevice == kInputKeyboardDevice) {
          done = manager.SetKeyboardConnected(true);
        } else {
          SInputPadDesc desc;
          desc.m_bWheel = event.m_bWheel;
          // A null name asks for the default name of a pad or wheel.
          desc.m_szName = event.m_name.empty() ? nullptr : event.m_name.c_str();
          done = manager.ConnectPad(event.m_iDevice, desc);
        }
        break;
      case kDisconnect:
        done = event.m_iDevice == kInputKeyboardDevice ? manager.SetKeyboardConnected(false)
                                                       : manager.DisconnectPad(event.m_iDevice);
        break;
      case kMouseMove:
        // Without a window the event is still used up; done stays false and leads to the warning
        // below.
        if (CVirtualWindow* window = manager.GetWindow()) done = window->MoveCursor(event.m_iX, event.m_iY);
        break;
      case kMouseDown:
      case kMouseUp:
        if (CVirtualWindow* window = manager.GetWindow()) {
          done = window->SetMouseButton(event.m_iCode, event.m_eKind == kMouseDown);
        }
        break;
    }
    // This comparison relies on the mouse kinds having the highest values of the event enum. A new
    // kind that is not a mouse event must be placed before them.
    if (!done && event.m_eKind >= kMouseMove) {
      g_inputScriptLog.Warning("\"%s\", line %d (frame %u): no window for the mouse", m_sourceName.c_str(),
                               event.m_iLine, frame);
    } else if (!done) {
      g_inputScriptLog.Warning("\"%s\", line %d (frame %u): nothing to do for %s", m_sourceName.c_str(),
                               event.m_iLine, frame, InputScriptDeviceName(event.m_iDevice));
    }
  }
  return applied;
}

}  // namespace KIV
