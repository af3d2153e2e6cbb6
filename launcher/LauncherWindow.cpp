#include "launcher/LauncherWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>

#include "launcher/LauncherMessageBox.h"

namespace Vestibule {

namespace {

struct LauncherDisplayState {
  bool tried = false;
  bool open = false;
};

LauncherDisplayState& LauncherDisplay() {
  static LauncherDisplayState state;
  return state;
}

constexpr const char* kWindowObjectKey = "vestibule-window";

}  // namespace

bool OpenLauncherDisplay() {
  LauncherDisplayState& state = LauncherDisplay();
  if (state.tried) return state.open;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return false;
  state.tried = true;
  // The skinned windows need what X11 gives: shaped windows and positions of their own.
  gdk_set_allowed_backends("x11");
  state.open = gtk_init_check(nullptr, nullptr) != FALSE;
  if (!state.open) LauncherLog().Info("the display %s cannot be opened", display);
  return state.open;
}

bool LauncherDisplayIsOpen() { return LauncherDisplay().open; }

}  // namespace Vestibule

CLauncherWnd* CLauncherWnd::s_pFocus = nullptr;

namespace {

void WindowOnWidgetDestroyed(GtkWidget* widget, gpointer self) {
  CLauncherWnd* window = static_cast<CLauncherWnd*>(self);
  if (CLauncherWnd::FromWidget(widget) == window) g_object_set_data(G_OBJECT(widget), Vestibule::kWindowObjectKey, nullptr);
}

}  // namespace

CLauncherWnd::~CLauncherWnd() { DestroyWindow(); }

bool CLauncherWnd::Create(CLauncherWnd* parent, int controlId, const Vestibule::LauncherRect& rect, uint32_t style,
                          std::u16string_view text) {
  if (m_created || parent == nullptr || !parent->m_created) return false;
  m_pParent = parent;
  parent->m_children.push_back(this);
  m_controlId = controlId;
  m_rect = rect;
  m_style = style;
  m_text = std::u16string(text);
  m_visible = (style & 0x10000000u) != 0;
  m_created = true;
  if (Vestibule::LauncherDisplayIsOpen() && parent->GetChildContainer() != nullptr) {
    GtkWidget* widget = CreateWidget();
    if (widget != nullptr) {
      SetWidget(widget);
      gtk_widget_set_size_request(widget, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
      gtk_fixed_put(GTK_FIXED(parent->GetChildContainer()), widget, rect.left, rect.top);
      gtk_widget_set_visible(widget, m_visible);
    }
  }
  OnStateChanged();
  return true;
}

bool CLauncherWnd::CreateTopLevel(const Vestibule::LauncherRect& rect) {
  if (m_created) return false;
  m_rect = rect;
  m_created = true;
  if (Vestibule::LauncherDisplayIsOpen()) {
    GtkWidget* widget = CreateWidget();
    if (widget != nullptr) SetWidget(widget);
  }
  return true;
}

void CLauncherWnd::SetWidget(GtkWidget* widget) {
  m_widget = widget;
  g_object_set_data(G_OBJECT(widget), Vestibule::kWindowObjectKey, this);
  g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                     WindowOnWidgetDestroyed(w, self);
                     CLauncherWnd* window = static_cast<CLauncherWnd*>(self);
                     if (window->m_widget == w) window->m_widget = nullptr;
                   }),
                   this);
}

void CLauncherWnd::Detach() {
  if (m_pParent != nullptr) {
    auto& siblings = m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_pParent = nullptr;
  }
}

void CLauncherWnd::DestroyWindow() {
  // Children first: their objects may live longer than this window.
  while (!m_children.empty()) m_children.back()->DestroyWindow();
  Detach();
  if (m_widget != nullptr) {
    GtkWidget* widget = m_widget;
    m_widget = nullptr;
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_object_set_data(G_OBJECT(widget), Vestibule::kWindowObjectKey, nullptr);
    gtk_widget_destroy(widget);
  }
  if (s_pFocus == this) s_pFocus = nullptr;
  m_created = false;
  m_visible = false;
}

CLauncherWnd* CLauncherWnd::GetDlgItem(int controlId) const {
  for (CLauncherWnd* child : m_children) {
    if (child->m_controlId == controlId) return child;
  }
  return nullptr;
}

void CLauncherWnd::MoveWindow(int x, int y, int width, int height) {
  m_rect = {x, y, x + width, y + height};
  if (m_widget == nullptr) return;
  if (GTK_IS_WINDOW(m_widget)) {
    gtk_window_move(GTK_WINDOW(m_widget), x, y);
    gtk_widget_set_size_request(m_widget, width, height);
    gtk_window_resize(GTK_WINDOW(m_widget), std::max(width, 1), std::max(height, 1));
  } else {
    gtk_widget_set_size_request(m_widget, std::max(width, 0), std::max(height, 0));
    if (m_pParent != nullptr && m_pParent->GetChildContainer() != nullptr &&
        gtk_widget_get_parent(m_widget) == m_pParent->GetChildContainer()) {
      gtk_fixed_move(GTK_FIXED(m_pParent->GetChildContainer()), m_widget, x, y);
    }
  }
}

void CLauncherWnd::GetScreenPosition(int& x, int& y) const {
  if (m_pParent == nullptr) {
    x = m_rect.left;
    y = m_rect.top;
    if (m_widget != nullptr && GTK_IS_WINDOW(m_widget) && gtk_widget_get_realized(m_widget)) {
      gtk_window_get_position(GTK_WINDOW(m_widget), &x, &y);
    }
    return;
  }
  m_pParent->GetScreenPosition(x, y);
  x += m_rect.left;
  y += m_rect.top;
}

void CLauncherWnd::ShowWindow(bool show) {
  m_visible = show;
  if (!show && s_pFocus != nullptr) {
    // A hidden window keeps no focus.
    for (CLauncherWnd* w = s_pFocus; w != nullptr; w = w->m_pParent) {
      if (w == this) {
        s_pFocus = nullptr;
        break;
      }
    }
  }
  if (m_widget != nullptr) gtk_widget_set_visible(m_widget, show);
}

void CLauncherWnd::SetWindowText(std::u16string_view text) {
  m_text = std::u16string(text);
  if (m_created) OnStateChanged();
}

void CLauncherWnd::SetStyle(uint32_t style) {
  m_style = style;
  if (m_created) OnStateChanged();
}

void CLauncherWnd::SetFont(const Vestibule::LauncherFont* font) {
  m_pFont = font;
  if (m_created) OnStateChanged();
}

void CLauncherWnd::Invalidate() {
  if (m_widget != nullptr) gtk_widget_queue_draw(m_widget);
}

void CLauncherWnd::UpdateWindow() {
  // GTK draws at the next frame of its loop; the redraw is asked for at once.
  if (m_widget != nullptr) gtk_widget_queue_draw(m_widget);
}

void CLauncherWnd::SetFocus() {
  if (!m_created) return;
  s_pFocus = this;
  if (m_widget != nullptr) {
    if (gtk_widget_get_can_focus(m_widget)) {
      gtk_widget_grab_focus(m_widget);
    } else {
      gtk_widget_child_focus(m_widget, GTK_DIR_TAB_FORWARD);
    }
  }
  OnSetFocus();
}

void CLauncherWnd::NoteFocus() {
  s_pFocus = this;
  OnSetFocus();
}

bool CLauncherWnd::HasFocus() const { return s_pFocus == this; }

CLauncherWnd* CLauncherWnd::GetFocus() { return s_pFocus; }

bool CLauncherWnd::PreTranslateMessage(const Vestibule::LauncherKeyMessage&) { return false; }

CLauncherWnd* CLauncherWnd::FromWidget(GtkWidget* widget) {
  for (GtkWidget* w = widget; w != nullptr; w = gtk_widget_get_parent(w)) {
    if (auto* window = static_cast<CLauncherWnd*>(g_object_get_data(G_OBJECT(w), Vestibule::kWindowObjectKey))) {
      return window;
    }
  }
  return nullptr;
}

bool CLauncherWnd::RouteKeyMessage(const Vestibule::LauncherKeyMessage& message) {
  for (CLauncherWnd* w = s_pFocus; w != nullptr; w = w->m_pParent) {
    if (w->PreTranslateMessage(message)) return true;
  }
  return false;
}
