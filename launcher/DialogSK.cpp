#include "launcher/DialogSK.h"

#include <gtk/gtk.h>

#include <cmath>

namespace Vestibule {

void DialogSizeForLayout(int style, const LauncherBitmap* background, int& width, int& height) {
  if (style == kLayoutResize && background != nullptr) {
    width = background->width;
    height = background->height;
  }
}

}  // namespace Vestibule

namespace {

// The bitmap as a cairo surface over its own pixels; destroy it before the bitmap goes.
cairo_surface_t* DialogBitmapSurface(const Vestibule::LauncherBitmap& bitmap) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels.data())), CAIRO_FORMAT_RGB24, bitmap.width,
      bitmap.height, bitmap.width * 4);
}

Vestibule::LauncherKeyMessage DialogKeyMessage(const GdkEventKey* event) {
  Vestibule::LauncherKeyMessage message;
  message.down = event->type == GDK_KEY_PRESS;
  switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
      message.key = Vestibule::LauncherKey::kTab;
      break;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      message.key = Vestibule::LauncherKey::kControl;
      break;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      message.key = Vestibule::LauncherKey::kShift;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      message.key = Vestibule::LauncherKey::kReturn;
      break;
    case GDK_KEY_Escape:
      message.key = Vestibule::LauncherKey::kEscape;
      break;
    default:
      break;
  }
  message.control = (event->state & GDK_CONTROL_MASK) != 0;
  message.shift = (event->state & GDK_SHIFT_MASK) != 0;
  message.alt = (event->state & GDK_MOD1_MASK) != 0;
  return message;
}

}  // namespace

CDialogSK::CDialogSK(int templateId, CLauncherWnd* parent) : m_templateId(templateId), m_pTemplateParent(parent) {}

CDialogSK::~CDialogSK() {
  // The window goes before the background it draws.
  DestroyWindow();
  if (m_modalLoop != nullptr) {
    g_main_loop_unref(m_modalLoop);
    m_modalLoop = nullptr;
  }
}

GtkWidget* CDialogSK::CreateWidget() {
  GtkWidget* fixed = gtk_fixed_new();
  g_signal_connect(fixed, "draw", G_CALLBACK(OnDrawThunk), this);
  if (GetParent() != nullptr) {
    m_container = fixed;
    g_signal_connect(fixed, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<CDialogSK*>(self)->m_container = nullptr;
                     }),
                     this);
    return fixed;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show(fixed);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
  g_signal_connect(window, "button-press-event", G_CALLBACK(OnButtonPressThunk), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyThunk), this);
  g_signal_connect(window, "key-release-event", G_CALLBACK(OnKeyThunk), this);
  g_signal_connect(window, "set-focus", G_CALLBACK(OnSetFocusThunk), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteThunk), this);
  g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     CDialogSK& dialog = *static_cast<CDialogSK*>(self);
                     dialog.ApplyShape();
                     // A focus given before the window was on the screen reached no control, and the
                     // toolkit gave it to the first one: it goes where the dialog put it.
                     if (CLauncherWnd* focus = dialog.m_pInitialFocus) {
                       dialog.m_pInitialFocus = nullptr;
                       if (focus != &dialog && focus->HasWindow()) focus->SetFocus();
                     }
                     (void)w;
                     return FALSE;
                   }),
                   this);
  m_container = fixed;
  g_signal_connect(fixed, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<CDialogSK*>(self)->m_container = nullptr;
                   }),
                   this);
  return window;
}

bool CDialogSK::CreateDialogWindow(const Vestibule::LauncherRect& rect) {
  bool created;
  if (m_pTemplateParent != nullptr) {
    created = Create(m_pTemplateParent, m_templateId, rect, 0);
  } else {
    created = CreateTopLevel(rect);
    if (created) MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  }
  if (!created) return false;
  ApplyLayout();
  if (!OnInitDialog()) {
    DestroyWindow();
    return false;
  }
  return true;
}

int CDialogSK::DoModal(const Vestibule::LauncherRect& rect) {
  if (!Vestibule::OpenLauncherDisplay()) return -1;
  m_modalResult = kIdCancel;
  if (m_modalLoop == nullptr) m_modalLoop = g_main_loop_new(nullptr, FALSE);
  if (!CreateDialogWindow(rect)) return -1;
  if (GetWidget() == nullptr) {
    DestroyWindow();
    return -1;
  }
  m_pInitialFocus = CLauncherWnd::GetFocus();
  ShowWindow(true);
  g_main_loop_run(m_modalLoop);
  m_pInitialFocus = nullptr;
  DestroyWindow();
  g_main_loop_unref(m_modalLoop);
  m_modalLoop = nullptr;
  return m_modalResult;
}

void CDialogSK::EndDialog(int result) {
  m_modalResult = result;
  if (m_modalLoop != nullptr) g_main_loop_quit(m_modalLoop);
}

void CDialogSK::SetBackgroundBitmap(unsigned resourceId) {
  m_background = Vestibule::LoadLauncherBitmap(resourceId);
  ApplyLayout();
  ApplyShape();
  Invalidate();
}

void CDialogSK::SetLayoutStyle(int style) {
  m_layoutStyle = style;
  ApplyLayout();
  Invalidate();
}

void CDialogSK::ApplyLayout() {
  if (!HasWindow()) return;
  const Vestibule::LauncherRect rect = GetWindowRect();
  int width = rect.Width();
  int height = rect.Height();
  Vestibule::DialogSizeForLayout(m_layoutStyle, m_background.get(), width, height);
  // The window keeps its place.
  if (width != rect.Width() || height != rect.Height()) MoveWindow(rect.left, rect.top, width, height);
}

bool CDialogSK::SetColorKey(Vestibule::LauncherColor colour, bool enable) {
  // Only top-level windows are shaped, and only where the window system can.
  GtkWidget* widget = GetWidget();
  if (widget == nullptr || GetParent() != nullptr || !gdk_display_supports_shapes(gdk_display_get_default())) {
    return false;
  }
  m_colorKey = colour;
  m_colorKeyOn = enable;
  ApplyShape();
  gtk_widget_queue_draw(widget);
  return true;
}

void CDialogSK::ApplyShape() {
  GtkWidget* widget = GetWidget();
  if (widget == nullptr || GetParent() != nullptr) return;
  if (!m_colorKeyOn || m_background == nullptr) {
    gtk_widget_shape_combine_region(widget, nullptr);
    gtk_widget_input_shape_combine_region(widget, nullptr);
    return;
  }
  const std::vector<Vestibule::LauncherRect> shape = Vestibule::ColorKeyShape(*m_background, m_colorKey);
  const Vestibule::LauncherRect window = GetWindowRect();
  // A stretched background stretches its cut-outs with it.
  const bool stretch = m_layoutStyle == Vestibule::kLayoutStretch && window.Width() > 0 && window.Height() > 0;
  const double sx = stretch ? static_cast<double>(window.Width()) / m_background->width : 1.0;
  const double sy = stretch ? static_cast<double>(window.Height()) / m_background->height : 1.0;
  cairo_region_t* region = cairo_region_create();
  for (const Vestibule::LauncherRect& r : shape) {
    const int left = static_cast<int>(std::lround(r.left * sx));
    const int top = static_cast<int>(std::lround(r.top * sy));
    const cairo_rectangle_int_t part{left, top, static_cast<int>(std::lround(r.right * sx)) - left,
                                     static_cast<int>(std::lround(r.bottom * sy)) - top};
    if (part.width > 0 && part.height > 0) cairo_region_union_rectangle(region, &part);
  }
  gtk_widget_shape_combine_region(widget, region);
  gtk_widget_input_shape_combine_region(widget, region);
  // The toolkit sets a top-level window's input shape again when it maps it; the window's own
  // region is set as well, once it exists.
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_input_shape_combine_region(window, region, 0, 0);
  cairo_region_destroy(region);
}

bool CDialogSK::GetControlTextColor(const CLauncherWnd&, Vestibule::LauncherColor&) const { return false; }

int CDialogSK::OnDrawThunk(GtkWidget* widget, void* cairo, void* self) {
  CDialogSK& dialog = *static_cast<CDialogSK*>(self);
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  if (dialog.m_background == nullptr) return FALSE;
  const Vestibule::LauncherBitmap& bitmap = *dialog.m_background;
  cairo_surface_t* surface = DialogBitmapSurface(bitmap);
  cairo_save(cr);
  if (dialog.m_layoutStyle == Vestibule::kLayoutStretch) {
    const double width = gtk_widget_get_allocated_width(widget);
    const double height = gtk_widget_get_allocated_height(widget);
    cairo_scale(cr, width / bitmap.width, height / bitmap.height);
  }
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  return FALSE;  // the controls draw over it
}

int CDialogSK::OnButtonPressThunk(GtkWidget* widget, void* event, void* self) {
  CDialogSK& dialog = *static_cast<CDialogSK*>(self);
  const GdkEventButton* press = static_cast<const GdkEventButton*>(event);
  if (press->type != GDK_BUTTON_PRESS || press->button != 1) return FALSE;
  // A press on a child dialog (a page) drags only where that dialog allows it.
  const int x = static_cast<int>(press->x);
  const int y = static_cast<int>(press->y);
  bool drag = dialog.m_clientDrag;
  for (CLauncherWnd* child : dialog.GetChildren()) {
    auto* page = dynamic_cast<CDialogSK*>(child);
    if (page != nullptr && page->IsWindowVisible() && page->GetWindowRect().Contains(x, y)) {
      drag = page->m_clientDrag;
      break;
    }
  }
  if (!drag) return FALSE;
  gtk_window_begin_move_drag(GTK_WINDOW(widget), 1, static_cast<int>(press->x_root), static_cast<int>(press->y_root),
                             press->time);
  return TRUE;
}

int CDialogSK::OnKeyThunk(GtkWidget*, void* event, void* self) {
  CDialogSK& dialog = *static_cast<CDialogSK*>(self);
  const Vestibule::LauncherKeyMessage message = DialogKeyMessage(static_cast<const GdkEventKey*>(event));
  // The key goes to the control that has the focus in the window system, then to its parents.
  if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.GetWidget()))) {
    if (CLauncherWnd* window = CLauncherWnd::FromWidget(focus); window != nullptr && window != CLauncherWnd::GetFocus()) {
      window->NoteFocus();
    }
  }
  if (CLauncherWnd::GetFocus() == nullptr ? dialog.PreTranslateMessage(message)
                                           : CLauncherWnd::RouteKeyMessage(message)) {
    return TRUE;
  }
  if (message.down && message.key == Vestibule::LauncherKey::kEscape) {
    dialog.EndDialog(kIdCancel);
    return TRUE;
  }
  return FALSE;
}

void CDialogSK::OnSetFocusThunk(GtkWidget*, GtkWidget* focus, void*) {
  CLauncherWnd* window = focus != nullptr ? CLauncherWnd::FromWidget(focus) : nullptr;
  if (window != nullptr && window != CLauncherWnd::GetFocus()) {
    window->NoteFocus();
  }
}

int CDialogSK::OnDeleteThunk(GtkWidget*, void*, void* self) {
  static_cast<CDialogSK*>(self)->EndDialog(kIdCancel);
  return TRUE;
}
