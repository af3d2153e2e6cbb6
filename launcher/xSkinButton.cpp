/*
 * Draws a button from bitmaps and turns mouse and key signals into clicks. CreateWidget connects
 * the GTK signals to the mouse methods, which change the hover and down flags and ask for a
 * repaint; OnDrawThunk then works out face, text colour and text place anew from those flags. The
 * kept state from SetState is a separate flag that outranks the mouse. One mask serves twice:
 * ApplyMask limits where the widget takes input, and the draw handler clips to the same shape.
 */
#include "launcher/xSkinButton.h"

#include <gtk/gtk.h>

#include "launcher/TextConvert.h"

CxSkinButton::CxSkinButton() = default;
// The signal handlers hold a bare pointer to this object, so the widget must not outlive it.
CxSkinButton::~CxSkinButton() { DestroyWindow(); }

void CxSkinButton::SetTextColor(Vestibule::LauncherColor normal, Vestibule::LauncherColor hover,
                                Vestibule::LauncherColor pressed) {
  m_textNormal = normal;
  m_textHover = hover;
  m_textPressed = pressed;
  Invalidate();
}

void CxSkinButton::SetTextOffset(int x, int y) {
  m_offsetX = x;
  m_offsetY = y;
  Invalidate();
}

void CxSkinButton::SetTextAlign(HorizontalAlign horizontal, VerticalAlign vertical) {
  m_horizontal = horizontal;
  m_vertical = vertical;
  Invalidate();
}

bool CxSkinButton::SetSkin(unsigned normal, unsigned pressed, unsigned hover, unsigned, unsigned, unsigned mask, int,
                           int, int) {
  // An identifier of 0 clears the face, so a second call replaces the whole skin and keeps nothing
  // of the first. A missing pressed or hover face doesn't change the result, since FaceBitmap
  // falls back to the normal one.
  m_normal = normal != 0 ? Vestibule::LoadLauncherBitmap(normal) : nullptr;
  m_pressed = pressed != 0 ? Vestibule::LoadLauncherBitmap(pressed) : nullptr;
  m_hover = hover != 0 ? Vestibule::LoadLauncherBitmap(hover) : nullptr;
  m_mask = mask != 0 ? Vestibule::LoadLauncherBitmap(mask) : nullptr;
  // Without a widget this does nothing; the realize handler applies the mask later.
  ApplyMask();
  Invalidate();
  return m_normal != nullptr;
}

void CxSkinButton::SetState(bool pressed) {
  if (m_keptPressed == pressed) return;
  m_keptPressed = pressed;
  Invalidate();
}

CxSkinButton::Face CxSkinButton::CurrentFace() const {
  // A mouse press counts only while the pointer is inside, so dragging out of a held button shows
  // the normal face and dragging back shows the pressed one. The kept state is tested first and
  // hides hovering.
  if (m_keptPressed || (m_mouseDown && m_hovering)) return Face::kPressed;
  if (m_hovering) return Face::kHover;
  return Face::kNormal;
}

Vestibule::LauncherColor CxSkinButton::CurrentTextColor() const {
  switch (CurrentFace()) {
    case Face::kPressed: return m_textPressed;
    case Face::kHover: return m_textHover;
    case Face::kNormal: break;
  }
  return m_textNormal;
}

Vestibule::LauncherRect CxSkinButton::TextRect(int width, int height) const {
  // A positive y offset lifts the text: for a 100 by 40 button with offsets 2 and 3 the rectangle
  // runs from (2, -3) to (102, 37), the same size but moved.
  return {m_offsetX, -m_offsetY, width + m_offsetX, height - m_offsetY};
}

const Vestibule::LauncherBitmap* CxSkinButton::FaceBitmap(Face face) const {
  // A state without a face of its own shows the normal one.
  if (face == Face::kPressed && m_pressed) return m_pressed.get();
  if (face == Face::kHover && m_hover) return m_hover.get();
  return m_normal.get();
}

void CxSkinButton::OnMouseEnter() {
  m_hovering = true;
  Invalidate();
}

void CxSkinButton::OnMouseLeave() {
  // m_mouseDown stays set, so a press that leaves and returns can still end in a click.
  m_hovering = false;
  Invalidate();
}

void CxSkinButton::OnMouseDown() {
  m_mouseDown = true;
  // A press proves that the pointer is inside, even if no enter event came before it.
  m_hovering = true;
  Invalidate();
}

void CxSkinButton::OnMouseUp(bool inside) {
  const bool wasDown = m_mouseDown;
  m_mouseDown = false;
  m_hovering = inside;
  Invalidate();
  // A release counts as a click only if the press began here and ended inside. The flags are
  // settled first, so the click handler finds the button already up.
  if (wasDown && inside) OnClicked();
}

void CxSkinButton::OnClicked() {
  if (m_onClick) m_onClick();
}

void CxSkinButton::OnStateChanged() {
  if (GtkWidget* widget = GetWidget()) {
    const std::string text = Vestibule::Utf16ToUtf8(GetWindowText());
    // Screen readers read the button by its text.
    if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, text.c_str());
  }
  Invalidate();
}

void CxSkinButton::ApplyMask() {
  GtkWidget* widget = GetWidget();
  if (widget == nullptr) return;
  if (m_mask == nullptr) {
    // A null region removes the input shape, so the full widget takes the mouse again.
    gtk_widget_input_shape_combine_region(widget, nullptr);
    return;
  }
  cairo_region_t* region = cairo_region_create();
  for (const Vestibule::LauncherRect& r : Vestibule::MaskShape(*m_mask)) {
    const cairo_rectangle_int_t part{r.left, r.top, r.Width(), r.Height()};
    cairo_region_union_rectangle(region, &part);
  }
  gtk_widget_input_shape_combine_region(widget, region);
  cairo_region_destroy(region);
}

int CxSkinButton::OnDrawThunk(GtkWidget* widget, void* cairo, void* self) {
  const CxSkinButton& button = *static_cast<CxSkinButton*>(self);
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_save(cr);
  // The rectangles gather in one path, and a single clip limits face and text alike to their
  // union.
  if (button.m_mask) {
    // Outside the mask the parent's picture shows.
    for (const Vestibule::LauncherRect& r : Vestibule::MaskShape(*button.m_mask)) {
      cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    }
    cairo_clip(cr);
  }
  if (const Vestibule::LauncherBitmap* face = button.FaceBitmap(button.CurrentFace())) {
    // The surface borrows the bitmap's pixels without copying them, so the bitmap must live until
    // the painting is done. RGB24 takes four bytes a pixel and ignores the top one, so the face is
    // opaque and only the mask gives it a shape.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(face->pixels.data())), CAIRO_FORMAT_RGB24, face->width,
        face->height, face->width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
  }
  if (!button.GetWindowText().empty()) {
    const std::string text = Vestibule::Utf16ToUtf8(button.GetWindowText());
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    if (const Vestibule::LauncherFont* font = button.GetFont()) {
      PangoFontDescription* description = pango_font_description_new();
      pango_font_description_set_family(description, font->family.c_str());
      // The absolute size is in device units times PANGO_SCALE, not in points, so the font height
      // doesn't depend on the screen's resolution setting.
      pango_font_description_set_absolute_size(description, font->height * PANGO_SCALE);
      pango_font_description_set_weight(description, font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_layout_set_font_description(layout, description);
      pango_font_description_free(description);
    }
    const Vestibule::LauncherRect area = button.TextRect(width, height);
    // Pango aligns lines within the layout's width, so right and centre alignment need it set.
    pango_layout_set_width(layout, area.Width() * PANGO_SCALE);
    pango_layout_set_alignment(layout, button.m_horizontal == HorizontalAlign::kLeft    ? PANGO_ALIGN_LEFT
                                       : button.m_horizontal == HorizontalAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                                        : PANGO_ALIGN_CENTER);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // With height 40, y offset 3 and a text 16 high, centring gives -3 + (40 - 16) / 2 = 9, and
    // bottom alignment gives 37 - 16 = 21.
    const int y = button.m_vertical == VerticalAlign::kBottom ? area.bottom - textHeight
                                                              : area.top + (area.Height() - textHeight) / 2;
    const Vestibule::LauncherColor colour = button.CurrentTextColor();
    cairo_set_source_rgb(cr, Vestibule::LauncherRed(colour) / 255.0, Vestibule::LauncherGreen(colour) / 255.0,
                         Vestibule::LauncherBlue(colour) / 255.0);
    cairo_move_to(cr, area.left, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_restore(cr);
  return TRUE;
}

GtkWidget* CxSkinButton::CreateWidget() {
  GtkWidget* area = gtk_drawing_area_new();
  // Key events reach only a widget that can hold the focus.
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                  GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(area, "draw", G_CALLBACK(OnDrawThunk), this);
  g_signal_connect(area, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<CxSkinButton*>(self)->ApplyMask();
                   }),
                   this);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<CxSkinButton*>(self)->OnMouseEnter();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<CxSkinButton*>(self)->OnMouseLeave();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     // GTK adds a double-press event to the ordinary presses of a double click. It
                     // is consumed without action, so two clicks don't count as three presses.
                     if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return e->button == 1;
                     static_cast<CxSkinButton*>(self)->OnMouseDown();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area, "button-release-event",
                   G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer self) -> gboolean {
                     if (e->button != 1) return FALSE;
                     // GTK keeps sending the pointer's events here while the button is held, so a
                     // release may lie outside and its position has to be checked.
                     const bool inside = e->x >= 0 && e->y >= 0 && e->x < gtk_widget_get_allocated_width(w) &&
                                         e->y < gtk_widget_get_allocated_height(w);
                     static_cast<CxSkinButton*>(self)->OnMouseUp(inside);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(area, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                     if (e->keyval != GDK_KEY_space && e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter) {
                       return FALSE;
                     }
                     // A key clicks at once without passing through the down state, so the pressed
                     // face isn't shown for it.
                     static_cast<CxSkinButton*>(self)->OnClicked();
                     return TRUE;
                   }),
                   this);
  return area;
}
