/*
 * Draws a flat button on a GTK drawing area and opens its stored address on a click. The setters
 * keep their value and then redraw or set the cursor, while CreateWidget connects the handlers
 * that read those values. A click is a press followed by a release inside the area, and it goes
 * through OnClicked to BrowserLauncher.
 */
#include "launcher/ButtonST.h"

#include <gtk/gtk.h>

#include "launcher/BrowserLauncher.h"

void CButtonST::SetURL(std::u16string_view url) {
  m_url = std::u16string(url.substr(0, kUrlMaxLength));
}

void CButtonST::SetHandCursor(bool hand) {
  m_handCursor = hand;
  ApplyCursor();
}

void CButtonST::DrawTransparent(bool transparent) {
  m_transparent = transparent;
  Invalidate();
}

void CButtonST::DrawBorder(bool border) {
  m_border = border;
  Invalidate();
}

void CButtonST::OnClicked() {
  if (m_url.empty()) return;
  BrowserLauncher launcher;
  // The launcher can be a local: with false it looks up no browser, and the started program does
  // not depend on it.
  launcher.Open(m_url, false);
}

void CButtonST::ApplyCursor() {
  GtkWidget* widget = GetWidget();
  if (widget == nullptr) return;
  GdkWindow* window = gtk_widget_get_window(widget);
  // There is no window before the widget is realized, so an earlier SetHandCursor only stores its
  // flag and the realize handler applies it.
  if (window == nullptr) return;
  GdkCursor* cursor = m_handCursor ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer") : nullptr;
  gdk_window_set_cursor(window, cursor);
  // The window holds its own reference to the cursor, so the one made here is given back. A null
  // cursor makes the window use its parent's.
  if (cursor != nullptr) g_object_unref(cursor);
}

void CButtonST::OnStateChanged() { Invalidate(); }

GtkWidget* CButtonST::CreateWidget() {
  GtkWidget* area = gtk_drawing_area_new();
  // A drawing area does not ask for button events by itself; without this the press and release
  // handlers would not run.
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(area, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<CButtonST*>(self)->ApplyCursor();
                   }),
                   this);
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer self) -> gboolean {
                     const CButtonST& button = *static_cast<CButtonST*>(self);
                     // The parent's picture shows through; a plain button fills its face.
                     const double width = gtk_widget_get_allocated_width(w);
                     const double height = gtk_widget_get_allocated_height(w);
                     if (!button.m_transparent) {
                       cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
                       cairo_paint(cr);
                     }
                     if (button.m_border) {
                       cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
                       // The half-pixel inset centres the line on the pixels: at a width of 100 it
                       // runs from 0.5 to 99.5 and fills columns 0 and 99 sharply.
                       cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
                       cairo_set_line_width(cr, 1);
                       cairo_stroke(cr);
                     }
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     if (e->button != 1) return FALSE;
                     static_cast<CButtonST*>(self)->m_pressed = true;
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area, "button-release-event",
                   G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer self) -> gboolean {
                     CButtonST& button = *static_cast<CButtonST*>(self);
                     if (e->button != 1 || !button.m_pressed) return FALSE;
                     // Cleared before the position test, so a release outside cancels the press.
                     // GTK sends the release here even when the pointer has left the area, which
                     // is why the position is checked.
                     button.m_pressed = false;
                     if (e->x >= 0 && e->y >= 0 && e->x < gtk_widget_get_allocated_width(w) &&
                         e->y < gtk_widget_get_allocated_height(w)) {
                       button.OnClicked();
                     }
                     return TRUE;
                   }),
                   this);
  return area;
}
