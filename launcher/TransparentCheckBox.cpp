/*
 * Keeps a check state that outlives any widget and mirrors it into a GTK check button when one
 * exists. SetCheck pushes the state to the widget, the "toggled" handler brings user clicks back,
 * and OnStateChanged restyles the button through CSS from the window's text, font and parent.
 */
#include "launcher/TransparentCheckBox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "launcher/DialogSK.h"
#include "launcher/TextConvert.h"

CTransparentCheckBox::~CTransparentCheckBox() {
  // The widget's handler holds a plain pointer to this object, so the window goes before the
  // members do.
  DestroyWindow();
  if (m_style != nullptr) g_object_unref(m_style);
}

void CTransparentCheckBox::SetCheck(bool checked) {
  m_checked = checked;
  if (GtkWidget* widget = GetWidget()) {
    // GTK emits "toggled" inside the call below when the state changes; the flag tells the handler
    // that this is no user click.
    m_updating = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), checked);
    m_updating = false;
  }
}

void CTransparentCheckBox::OnStateChanged() {
  GtkWidget* widget = GetWidget();
  if (widget == nullptr) return;
  const std::string text = Vestibule::Utf16ToUtf8(GetWindowText());
  gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
  // With mnemonics off, an underscore in the text is shown as written.
  gtk_button_set_use_underline(GTK_BUTTON(widget), FALSE);
  std::string css = "checkbutton, checkbutton label { background: transparent; background-image: none; }";
  Vestibule::LauncherColor colour = 0;
  const auto* dialog = dynamic_cast<const CDialogSK*>(GetParent());
  // Without a parent of this class, or without an answer from it, no colour rule is added and the
  // theme's colour stays.
  if (dialog != nullptr && dialog->GetControlTextColor(*this, colour)) {
    char rule[96];
    std::snprintf(rule, sizeof rule, " checkbutton label { color: #%02x%02x%02x; }", Vestibule::LauncherRed(colour),
                  Vestibule::LauncherGreen(colour), Vestibule::LauncherBlue(colour));
    css += rule;
  }
  if (const Vestibule::LauncherFont* font = GetFont()) {
    char rule[160];
    std::snprintf(rule, sizeof rule, " checkbutton label { font-family: \"%s\"; font-size: %dpx; font-weight: %s; }",
                  font->family.c_str(), font->height, font->bold ? "bold" : "normal");
    css += rule;
  }
  // One provider per box, given new rules at each change.
  const bool added = m_style != nullptr;
  if (!added) m_style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(m_style, css.c_str(), -1, nullptr);
  if (!added) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(m_style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A provider added to a style context serves that widget alone, not its children, so the label
    // inside the button needs it as well.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget))) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(m_style),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
  }
}

GtkWidget* CTransparentCheckBox::CreateWidget() {
  GtkWidget* box = gtk_check_button_new_with_label("");
  // Set before the handler is connected, so the starting state raises no callback.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), m_checked);
  g_signal_connect(box, "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer self) {
                     CTransparentCheckBox& box = *static_cast<CTransparentCheckBox*>(self);
                     if (!box.m_updating) box.m_checked = gtk_toggle_button_get_active(button) != FALSE;
                   }),
                   this);
  return box;
}
