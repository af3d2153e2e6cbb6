/*
 * Holds the entries and the selected index itself and treats the GTK combo box as a mirror, so the
 * list can be filled and queried before a widget exists. Changes made in code go to both; choices
 * made by the user come back through the "changed" handler.
 */
#include "launcher/ZL_ComboBoxWithDescription.h"

#include <gtk/gtk.h>

#include "launcher/TextConvert.h"

CZL_ComboBoxWithDescription::~CZL_ComboBoxWithDescription() { DestroyWindow(); }

int CZL_ComboBoxWithDescription::AddString(std::u16string_view text) {
  m_entries.emplace_back(text);
  if (GtkWidget* widget = GetWidget()) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), Vestibule::Utf16ToUtf8(text).c_str());
  }
  return static_cast<int>(m_entries.size()) - 1;
}

void CZL_ComboBoxWithDescription::ResetContent() {
  m_entries.clear();
  m_selection = -1;
  if (GtkWidget* widget = GetWidget()) {
    // Removing the active row emits "changed"; the flag keeps the handler from writing m_selection
    // meanwhile.
    m_updating = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
    m_updating = false;
  }
}

bool CZL_ComboBoxWithDescription::SetCurSel(int index) {
  // An index out of range leaves both the stored selection and the widget as they were.
  if (index < -1 || index >= GetCount()) return false;
  m_selection = index;
  if (GtkWidget* widget = GetWidget()) {
    m_updating = true;
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), index);
    m_updating = false;
  }
  return true;
}

std::u16string CZL_ComboBoxWithDescription::GetLBText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return m_entries[static_cast<size_t>(index)];
}

void CZL_ComboBoxWithDescription::OnSetFocus() {
  // The target is a borrowed pointer: it must outlive this list or be reset to null.
  if (m_pDescriptionTarget != nullptr) m_pDescriptionTarget->SetWindowText(m_description);
}

GtkWidget* CZL_ComboBoxWithDescription::CreateWidget() {
  GtkWidget* combo = gtk_combo_box_text_new();
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer self) {
                     CZL_ComboBoxWithDescription& list = *static_cast<CZL_ComboBoxWithDescription*>(self);
                     if (!list.m_updating) list.m_selection = gtk_combo_box_get_active(box);
                   }),
                   this);
  // The entries added before the window existed.
  for (const std::u16string& entry : m_entries) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), Vestibule::Utf16ToUtf8(entry).c_str());
  }
  // Runs after the rows are appended, since a row must exist to become active. The handler is
  // already connected here and merely stores the same index again.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), m_selection);
  return combo;
}
