#include "launcher/LauncherMessageBox.h"

#include <mutex>

#include "launcher/TextConvert.h"

namespace Vestibule {

namespace {

struct LauncherMessageSinkHolder {
  std::mutex lock;
  LauncherMessageSink sink;
};

LauncherMessageSinkHolder& LauncherMessageSinkInstance() {
  static LauncherMessageSinkHolder holder;
  return holder;
}

}  // namespace

const KIV::LogContext& LauncherLog() {
  static const KIV::LogContext context("/LAUNCHER");
  return context;
}

int LauncherMessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) {
  const std::string narrowText = Utf16ToUtf8(text);
  const std::string narrowCaption = Utf16ToUtf8(caption);
  KIV::LogContext::Level level = KIV::LogContext::kInfo;
  if ((flags & 0xF0) == kMessageIconError) {
    level = KIV::LogContext::kError;
  } else if ((flags & 0xF0) == kMessageIconWarning) {
    level = KIV::LogContext::kWarning;
  }
  LauncherLog().Log(level, "message box [%s]: %s", narrowCaption.c_str(), narrowText.c_str());

  LauncherMessageSink sink;
  {
    LauncherMessageSinkHolder& holder = LauncherMessageSinkInstance();
    std::lock_guard<std::mutex> guard(holder.lock);
    sink = holder.sink;
  }
  if (sink) sink(std::u16string(text), std::u16string(caption), flags);
  return kMessageAnswerOk;
}

void SetLauncherMessageSink(LauncherMessageSink sink) {
  LauncherMessageSinkHolder& holder = LauncherMessageSinkInstance();
  std::lock_guard<std::mutex> guard(holder.lock);
  holder.sink = std::move(sink);
}

}  // namespace Vestibule
