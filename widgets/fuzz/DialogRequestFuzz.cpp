// Dialog requests built from the input (texts, text parameters, choices, icons, close times, focus
// and type) into OpenDialogView, then into a dialog view and an auto-size dialog view that take 30
// steps of labels, answers, pad input, clip events, withdrawals and clock jumps. Nothing may crash,
// read past the choices or close twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <cstring>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "xmllib/ZL_XmlDoc.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/dialogs/AutoSizeDialogView.h"
#include "widgets/dialogs/DialogView.h"

namespace {

// The time dialogs read through SetDialogClock. Drive alone advances it, so timing depends on the
// input bytes and not on real time.
std::int64_t g_now = 0;
std::int64_t FuzzClock() { return g_now; }

// Cursor over the fuzz bytes. Past the end Byte gives 0 and stays put, so a short input still
// makes a complete request, with zero counts and empty texts for the rest.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Big-endian: bytes 01 02 03 04 give 0x01020304.
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  // The first byte modulo most + 1 is the length: with most = 40, a byte of 50 gives 9 units.
  // Units are arbitrary, so lone surrogates occur, and a zero unit ends the text early for a
  // reader of c_str().
  std::u16string Text(size_t most) {
    std::u16string text;
    for (size_t n = Byte() % (most + 1); n > 0; --n) text.push_back(static_cast<char16_t>(Byte() | (Byte() << 8)));
    return text;
  }
  std::string Narrow(size_t most) {
    std::string text;
    for (size_t n = Byte() % (most + 1); n > 0; --n) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

const char16_t* const kParams[] = {u"ALIGNMENT_H", u"ALIGNMENT_V", u"ABS_POS_X_START", u"ABS_POS_X_END",
                                   u"ABS_POS_Y_START", u"ABS_POS_Y_END", u"result", u"mode"};
const char* const kFamilies[] = {"generic", "WARNING", "", "dynamic"};

// Leaves the entry untouched, gives it a key name with a number from 0 to 255, or gives it a
// literal, so each text field is tried in all three states.
void SetText(TextLib::TextEntry& entry, Input& in) {
  switch (in.Byte() % 3) {
    case 0: break;
    case 1: entry.SetKeyName(in.Narrow(24).c_str(), static_cast<KIV::uint16>(in.Byte())); break;
    default: entry.SetLiteral(in.Text(40).c_str());
  }
}

// Sets up the request once, then each step moves the clock, sends at most one event and calls
// Update, so an event is followed by an update at the new time. The last Close may come after one
// already made by a step.
void Drive(Widgets::DialogViewBase& view, Input& in, const DialogTemplate& request, const TextLib::TextEntry& params) {
  AsyncMessageResponse requester;
  AsyncMessageResponse record;
  Widgets::DialogInfo info;
  // Gives 0 to 9999.9 here and 0 to 99.9 for bottom, in tenths.
  info.right = static_cast<float>(in.Word() % 100000) / 10.0f;
  info.bottom = static_cast<float>(in.Word() % 1000) / 10.0f;
  view.SetUpRequest(request, params, &requester, &info);
  for (int step = 0; step < 30; ++step) {
    // Usually adds 0 to 255000; when the second byte is a multiple of 8 the step is 100 times
    // longer, up to 25500000. Once the input has run out the clock stands still.
    g_now += static_cast<std::int64_t>(in.Byte()) * 1000 * (in.Byte() % 8 == 0 ? 100 : 1);
    switch (in.Byte() % 8) {
      case 0: view.OnFrameLabel("FRM_NAV_EN"); break;
      // The cast makes bytes from 128 up negative (200 becomes -56), so indexes on both sides of
      // the valid range are tried.
      case 1: view.SelectChoice(static_cast<int8_t>(in.Byte())); break;
      case 2: view.OnInputReleased(ZInputRecordPack(0, in.Byte() % 40, 0)); break;
      case 3: {
        char name[32];
        // Names run from BTN_CHOICE00 to BTN_CHOICE19, beyond the 16 buttons of the larger
        // configured model.
        std::snprintf(name, sizeof name, "BTN_CHOICE%02u", static_cast<unsigned>(in.Byte() % 20));
        view.OnNamedMovieEvent(name);
        break;
      }
      case 4: view.ArmClose(in.Byte() % 2 != 0 ? &record : nullptr); break;
      case 5: view.DetachResponses(); break;
      case 6: view.Close(); break;
      default: break;
    }
    view.Update(1.0f / 60.0f);
  }
  view.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Widgets::SetDialogClock(&FuzzClock);
  // Two dialog types whose movies are not there: the choice and measure of a model still run.
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  static const char kOptions[] =
      "<FlinxConfig><Dialog><Family Name=\"generic\"><Model Name=\"Menu\\dialogsave.kzf\" NButtons=\"16\" "
      "MainTextFont=\"FlinxDefaultFont\" MainTextWidth=\"640\" MainTextHeight=\"120\"/>"
      "<Model Name=\"Menu\\dialogload.kzf\" NButtons=\"2\"/></Family></Dialog></FlinxConfig>";
  // Leaves out the terminating zero that sizeof counts, so the block holds only the XML text.
  const int size = static_cast<int>(sizeof kOptions - 1);
  if (unsigned char* block = CZL_RamDrive::AllocateBlock(size)) {
    std::memcpy(block, kOptions, static_cast<size_t>(size));
    if (CZL_RamDrive::GetInstance()->Insert("Data\\FuzzOptions.xml", block, size, 1, nullptr)) {
      CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
      const KIV::uint32 options = mng->GetOptions();
      // The changed options apply to this load only; the saved value is put back right after it.
      mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
      CZL_ZPlayerCfg::LoadOptions("Data\\FuzzOptions.xml");
      mng->SetOptions(options);
    }
  }
  // Static, so the player outlives this function and serves every later input.
  static CZL_ZPlayer s_player(nullptr);
  Widgets::SetDialogPlayer(&s_player);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  Input in(data, size);
  DialogTemplate request;
  request.family.Assign(kFamilies[in.Byte() % 4]);
  request.priority = static_cast<int8_t>(in.Byte());
  request.defaultButton = static_cast<int8_t>(in.Byte());
  request.exclusiveNavigation = in.Byte() % 2 != 0;
  SetText(request.title, in);
  SetText(request.subtitle, in);
  SetText(request.mainText, in);
  for (int n = in.Byte() % 9; n > 0; --n) {
    DialogTimeRestriction restriction;
    // The word fills the upper half and is then shifted down by 0 to 63, which spreads the values
    // over all magnitudes: a shift of 32 gives the word itself, a shift of 63 leaves 0 or 1.
    restriction.deltaTime = (static_cast<KIV::uint64>(in.Word()) << 32) >> (in.Byte() % 64);
    request.timeRestrictions.PushBack(restriction);
  }
  // Up to 39 buttons, more than either configured model has.
  for (int n = in.Byte() % 40; n > 0; --n) {
    DialogButton button;
    SetText(button.label, in);
    button.response = CObjectId(in.Narrow(8).c_str());
    button.image.Assign(in.Narrow(12).c_str());
    request.buttons.PushBack(button);
  }
  TextLib::TextEntry params;
  // Names are drawn with repetition, so one parameter may be set more than once.
  for (int n = in.Byte() % 8; n > 0; --n) {
    const std::u16string value = in.Text(20);
    params.SetParam(TextLib::TextEntry::ParamName(kParams[in.Byte() % 8]), TextLib::TextEntry::ParamValue(value.c_str()));
  }
  // Each run starts from the same time, so an input replays alike whatever ran before it.
  g_now = 0;
  (void)Widgets::OpenDialogView(request, nullptr, params, nullptr, nullptr);
  {
    Widgets::DialogView view(nullptr);
    view.BindNames();
    Drive(view, in, request, params);
  }
  {
    // Gets the same request, but the cursor and the clock carry on from where the first view left
    // them, so its steps differ.
    Widgets::AutoSizeDialogView view(nullptr);
    view.BindNames();
    Drive(view, in, request, params);
  }
  return 0;
}
