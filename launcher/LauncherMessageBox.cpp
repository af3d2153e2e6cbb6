#include "launcher/LauncherMessageBox.h"

#include <mutex>

#include "launcher/TextConvert.h"
#include "os/MessageBoxOs.h"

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
  // A box is what the player sees: it goes to standard error (the caption of a box without one is
  // the library's name).
  const std::string narrowText = Utf16ToUtf8(text);
  const std::string narrowCaption = Utf16ToUtf8(caption.empty() ? std::u16string_view(kLauncherCaption) : caption);
  os::ShowMessageBox(narrowCaption.c_str(), narrowText.c_str(), os::kMessageBoxOk);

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
