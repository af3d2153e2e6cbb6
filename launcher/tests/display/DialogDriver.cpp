// Test-only program: shows a skinned dialog with three settings pages and reports what it does on
// standard output, one line per event, so that a test driving it from outside (keys and mouse of
// an X server) can follow it:
//   "ready xid=<window> x=<left> y=<top>"   the dialog is on the screen
//   "page <index> tabs <states>"            a page was shown; states holds 1 for each pressed tab
// The dialog ends when standard input ends.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "launcher/ButtonST.h"
#include "launcher/DialogSK.h"
#include "launcher/GameSettings.h"
#include "launcher/GradientProgressBar.h"
#include "launcher/LauncherPageOwner.h"
#include "launcher/SubFormCollection.h"
#include "launcher/TabDialogTemplate.h"
#include "launcher/TransparentCheckBox.h"
#include "launcher/TransparentStatic.h"
#include "launcher/ZL_ComboBoxWithDescription.h"
#include "launcher/ZL_Localizator.h"
#include "launcher/xSkinButton.h"

namespace {

using Vestibule::kWsVisible;

// The pages and tabs are handed pointers to these fonts, so they sit at namespace scope and
// outlive the dialog, which is a local of main.
const Vestibule::LauncherFont kTextFont{"Sans", 14, false};
const Vestibule::LauncherFont kTitleFont{"Sans", 22, true};
const Vestibule::LauncherFont kTabFont{"Sans", 20, false};

// One class serves all three tabs. They share the labels, the check box and the wrapping note;
// m_kind picks what is added below: 0 a progress bar, 1 a combo box with its description, anything
// else a link button. Controls of the other kinds stay members but are never created.
class DriverPage : public TabDialogTemplate {
 public:
  DriverPage(int templateId, CLauncherWnd* parent, int kind, const char* caption)
      : TabDialogTemplate(templateId, parent), m_kind(kind), m_caption(caption) {}

  // Needs the page's window and both font pointers, because the controls take m_pTextFont while
  // they are built here. A false return makes the dialog's OnInitDialog fail too.
  bool InitPage() override {
    if (!AttachToOwner()) return false;
    if (!CreatePageLabels({20, 10, 556, 44}, {380, 300, 566, 324}, m_caption)) return false;
    m_box.Create(this, 1200, {20, 60, 300, 84}, kWsVisible, PageString("VSYNCH"));
    m_box.SetFont(m_pTextFont);
    m_note.Create(this, 1201, {20, 100, 300, 170}, kWsVisible,
                  u"A label of several words that wraps at word boundaries over the background & shows it.");
    m_note.SetFont(m_pTextFont);
    if (m_kind == 0) {
      m_bar.SetStartColor(Vestibule::LauncherRgb(200, 40, 20));
      m_bar.SetEndColor(Vestibule::LauncherRgb(250, 220, 40));
      m_bar.Create(this, 1202, {400, 60, 440, 280}, kWsVisible);
      m_bar.SetRange(0, 100);
      m_bar.SetPos(70);
    } else if (m_kind == 1) {
      // Created ahead of the list, which is then given its address. It is also declared before
      // m_list, so it is destroyed after it and the pointer stays good for the list's whole life.
      m_description.Create(this, 1203, {20, 230, 556, 290}, kWsVisible, u"");
      m_description.SetFont(m_pTextFont);
      m_list.Create(this, 1204, {20, 190, 220, 220}, kWsVisible);
      for (const char16_t* entry : {u"16", u"32", u"64"}) m_list.AddString(entry);
      m_list.SetCurSel(2);
      m_list.SetDescription(PageString("VOICESNUMBER_DESCRIPTION"));
      m_list.SetDescriptionTarget(&m_description);
    } else {
      m_link.Create(this, 1205, {20, 190, 220, 230}, kWsVisible);
      m_link.SetURL(u"http://example.invalid/");
      m_link.SetHandCursor(true);
      m_link.DrawTransparent(true);
      m_link.DrawBorder(false);
    }
    return LoadFromIni();
  }
  // The storage functions do nothing but report success. InitPage returns the result of
  // LoadFromIni, so a false there would keep the dialog from opening.
  bool SaveToIni() override { return true; }
  bool LoadFromIni() override { return true; }
  bool SaveToRecord() override { return true; }
  bool LoadFromRecord() override { return true; }
  bool ApplyTexts() override { return true; }
  void SetDefaults() override {}

 private:
  int m_kind;
  // Not copied: the text must outlive the page. The captions passed in are string literals.
  const char* m_caption;
  CTransparentCheckBox m_box;
  CTransparentStatic m_note;
  CTransparentStatic m_description;
  CGradientProgressBar m_bar;
  CZL_ComboBoxWithDescription m_list;
  CButtonST m_link;
};

// Acts both as the window and as the owner its pages turn to for texts, settings and page
// switching. Tab clicks, SwitchPage and the first display all go through ShowTab, so a test sees
// the same report for each.
class DriverDialog : public CDialogSK, public ILauncherPageOwner {
 public:
  // The string tables are filled here because the pages look up their texts while OnInitDialog
  // builds them.
  DriverDialog() {
    Vestibule::SetGameSettingsDefaults(m_settings);
    m_tables.LoadFromResource(Vestibule::GetVestibuleModule(), Vestibule::kStringTablesResource);
    m_tables.SetLanguage(9);
  }

  CZL_Localizator* GetPageLocalizator() override { return &m_tables; }
  const EngineDeviceInfo* GetPageDeviceInfo() override { return &m_devices; }
  const std::string& GetPageConfigIniPath() override { return m_ini; }
  const std::string& GetPageVersionText() override { return m_version; }
  GameSettingsStruct& GetPageSettings() override { return m_settings; }
  // The tests expect wrapping in both directions: forward from page 2 gives 0, backward from page
  // 0 gives 2.
  void SwitchPage(bool previous) override {
    ShowTab(Vestibule::NextPageIndex(m_pages.GetCurrentIndex(), m_pages.GetPageCount(), previous));
  }

  bool PreTranslateMessage(const Vestibule::LauncherKeyMessage& message) override {
    // Letting go of Ctrl gives the page the focus again.
    if (!message.down && message.key == Vestibule::LauncherKey::kControl) m_pages.FocusCurrentPage();
    return CDialogSK::PreTranslateMessage(message);
  }

 protected:
  bool OnInitDialog() override {
    gtk_window_set_title(GTK_WINDOW(GetWidget()), "Vestibule dialog test");
    SetLayoutStyle(Vestibule::kLayoutResize);
    SetBackgroundBitmap(162);
    SetColorKey(Vestibule::LauncherRgb(0, 255, 0), true);
    // One row per tab. The test compares the first column with unpressed tabs and the second with
    // the pressed one, for example 142 for the middle tab.
    static const unsigned faces[3][3] = {{138, 139, 140}, {141, 142, 143}, {144, 145, 146}};
    static const char* const captions[3] = {"LANGUAGESETTINGSDLG_CAPTION", "VIDEOSETTINGSDLG_CAPTION",
                                            "AUDIOSETTINGSDLG_CAPTION"};
    static const char* const tabTexts[3] = {"LANGUAGE", "VIDEO", "AUDIO"};
    for (int i = 0; i < 3; ++i) {
      CxSkinButton& tab = m_tabs[i];
      // The tabs are stacked 60 pixels apart: tab 1 covers y 170 to 230. The screenshot test
      // samples at these offsets, so moving a tab means changing the test as well.
      tab.Create(this, 1058 + i, {0, 110 + 60 * i, 270, 170 + 60 * i}, kWsVisible);
      tab.SetTextColor(Vestibule::LauncherRgb(230, 230, 230), Vestibule::LauncherRgb(255, 255, 255),
                       Vestibule::LauncherRgb(20, 20, 20));
      tab.SetTextOffset(10, 0);
      tab.SetSkin(faces[i][0], faces[i][1], faces[i][2], 0, 0, 153, 0, 0, 0);
      tab.SetFont(&kTabFont);
      // Widens char by char, which is right for ASCII texts only.
      tab.SetWindowText(std::u16string(tabTexts[i], tabTexts[i] + std::char_traits<char>::length(tabTexts[i])));
      // The index is captured by value, since the loop variable is gone by the time a click
      // arrives.
      tab.SetClickHandler([this, i] { ShowTab(i); });
    }
    m_pages.SetPlacementRect({-10, 105, 576, 435});
    m_pages.SetCentring(true);
    for (int i = 0; i < 3; ++i) {
      m_pageObjects.push_back(std::make_unique<DriverPage>(130 + i, this, i, captions[i]));
      DriverPage& page = *m_pageObjects.back();
      if (!page.CreateDialogWindow({0, 0, 576, 330})) return false;
      // The fonts must be set before InitPage, which passes them on to the controls.
      page.m_pTextFont = &kTextFont;
      page.m_pTitleFont = &kTitleFont;
      if (!page.InitPage()) return false;
      page.EnableClientDrag(false);
      page.SetLayoutStyle(Vestibule::kLayoutResize);
      m_pages.AddPage(&page, nullptr, 270, 105);
    }
    // Connected before the window is mapped, so the position and xid reported are those of a
    // window already on the screen. Returning FALSE lets other handlers see the event.
    g_signal_connect(GetWidget(), "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                       int x = 0;
                       int y = 0;
                       gtk_window_get_position(GTK_WINDOW(w), &x, &y);
                       std::printf("ready xid=%lu x=%d y=%d\n",
                                   static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(w))), x, y);
                       std::fflush(stdout);
                       gtk_window_present(GTK_WINDOW(w));
                       return FALSE;
                     }),
                     nullptr);
    // Reports "page 0 tabs 100" ahead of the "ready" line. The test waits in that order, and its
    // WaitFor drops lines that do not match, so swapping the two would lose one.
    ShowTab(0);
    return true;
  }

 private:
  // A refused page changes no tab and prints nothing. Otherwise the states are read back from the
  // buttons rather than derived from index, so a second tab left pressed would show up: page 1
  // should give "010".
  void ShowTab(int index) {
    if (!m_pages.ShowPage(index)) return;
    std::string states;
    for (int i = 0; i < 3; ++i) {
      m_tabs[i].SetState(i == index);
      states.push_back(m_tabs[i].GetState() ? '1' : '0');
    }
    std::printf("page %d tabs %s\n", m_pages.GetCurrentIndex(), states.c_str());
    // Standard output is a pipe under the test and therefore buffered; without the flush the line
    // would not arrive in time.
    std::fflush(stdout);
  }

  CZL_Localizator m_tables;
  EngineDeviceInfo m_devices{};
  std::string m_ini;
  std::string m_version = "v1.0001";
  GameSettingsStruct m_settings{};
  CxSkinButton m_tabs[3];
  std::vector<std::unique_ptr<DriverPage>> m_pageObjects;
  // Declared after m_pageObjects so that it is destroyed first, while the pages it was given
  // pointers to still exist.
  CSubFormCollection m_pages;
};

}  // namespace

// Exits with 0 when the dialog ended through kIdCancel, 1 for any other result and 3 without a
// display. The test's TearDown expects 0.
int main() {
  if (!Vestibule::OpenLauncherDisplay()) {
    std::fprintf(stderr, "no display\n");
    return 3;
  }
  DriverDialog dialog;
  // The test ends the dialog by closing standard input.
  GIOChannel* input = g_io_channel_unix_new(0);
  // G_IO_HUP is watched too, because a closed pipe may signal a hang-up without readable data.
  // Bytes that do arrive are read and dropped.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                 +[](GIOChannel* channel, GIOCondition, gpointer self) -> gboolean {
                   gchar buffer[256];
                   gsize read = 0;
                   const GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
                   if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
                     static_cast<DriverDialog*>(self)->EndDialog(CDialogSK::kIdCancel);
                     // Removes the watch; at end of input it would otherwise fire again on each
                     // turn of the main loop.
                     return FALSE;
                   }
                   return TRUE;
                 },
                 &dialog);
  // The watch holds its own reference to the channel.
  g_io_channel_unref(input);
  // An 845 by 512 window at 40,30. Even after the drag test moves it by 120,50 it ends at
  // 1005,592, inside the 1280x800 test screen.
  const int result = dialog.DoModal({40, 30, 40 + 845, 30 + 512});
  std::printf("ended %d\n", result);
  return result == CDialogSK::kIdCancel ? 0 : 1;
}
