/*
 * Turns a queued request into text drawn on a destination texture. QueueWrite takes references to
 * the textures and registers one command; when that command runs, Write fits the text, draws the
 * glyphs into a target and converts the result into the destination. While a request is pending,
 * writer and command point at each other, and the destructor of either clears the other's pointer.
 * SetFont has to come first, as a request without a font is dropped.
 */
#include "gamelibs/textures/TextureWriter.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "gamelibs/GameLibraryLogs.h"
#include "gamelibs/textures/DrawTexturedQuad.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/textures/RenderAccess.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace {

constexpr KIV::uint32 kCameraClass = 0x31CE52B8u;
constexpr KIV::uint32 kWriterTargetClass = 0x5DF033FBu;
constexpr KIV::uint32 kClearAll = 7;
constexpr float kMinDimension = 0.01f;
constexpr float kEdge = 1e-5f;

// Width, height and advance of a glyph in texture pixels.
struct Measure {
  float w;
  float h;
  float advance;
};

Measure MeasureOf(const CGfxFont& font, const CGfxFont::Glyph& glyph) {
  Measure m;
  m.w = glyph.corners[3][0] - glyph.corners[0][0];
  m.h = glyph.corners[3][1] - glyph.corners[0][1];
  // A legacy font gives its spacing as a fraction of the glyph's height: 0.1 on a glyph 20 high
  // adds 2 pixels. Other fonts give it in pixels.
  const float spacing = font.IsLegacy() ? font.GetHorizontalSpacing() * m.h : font.GetHorizontalSpacing();
  m.advance = glyph.advanceExtra + m.w + spacing;
  return m;
}

// AddRef comes before the release, so that passing the texture the slot already holds cannot drop
// its last reference.
void ReplaceRef(KIV::ITexture*& slot, KIV::ITexture* texture) {
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(slot);
  slot = texture;
}

// Gives -1 for any other character, the terminating zero included; ParseColour relies on that to
// stop before it reads past the end.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// --- reflection

const KIV::Metadata::Enum* TextFormat::GetAlignmentEnum() {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"eLEFT", eLEFT}, {"eRIGHT", eRIGHT}, {"eCENTER", eCENTER}};
  static const KIV::Metadata::Enum s_enum("TextFormat::Alignment", kItems, 3);
  return &s_enum;
}

const KIV::Metadata::Enum* GetEnumMetadata(TextFormat::Alignment) { return TextFormat::GetAlignmentEnum(); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TEXT_FORMAT_MEMBER(m) offsetof(TextFormat, m), sizeof(TextFormat::m)

KIV::Metadata::Class* TextFormat::GetMetadata() {
  return DescribeClass<TextFormat, 6>({"TextFormat"}, [](ClassProperties& p) {
    p.Add<bool>("m_bMirrorVertically", TEXT_FORMAT_MEMBER(m_bMirrorVertically));
    p.Add<bool>("m_bMirrorHorizontally", TEXT_FORMAT_MEMBER(m_bMirrorHorizontally));
    p.Add<GReal>("m_fFontDimension", TEXT_FORMAT_MEMBER(m_fFontDimension));
    p.Add<GReal>("m_oStartPoint_horiz", TEXT_FORMAT_MEMBER(m_oStartPoint_horiz));
    p.Add<GReal>("m_oStartPoint_vert", TEXT_FORMAT_MEMBER(m_oStartPoint_vert));
    p.Add<Alignment>("m_iTextAlignment", TEXT_FORMAT_MEMBER(m_iTextAlignment));
  });
}

#undef TEXT_FORMAT_MEMBER
#pragma GCC diagnostic pop

// The record exists before any text-format file is read.
static const KIV::Metadata::Class* const g_forcedTextFormat = TextFormat::GetMetadata();

// --- command

TextureWriter::SynchCmdTexture::~SynchCmdTexture() {
  // Write clears the writer's pointer while this command still exists, and a later request may
  // have put a newer command there, which must stay.
  if (m_writer != nullptr && m_writer->m_pendingCommand == this) m_writer->m_pendingCommand = nullptr;
}

void TextureWriter::SynchCmdTexture::Run() {
  // A command whose writer went away has nothing left to do.
  m_result = m_writer == nullptr || m_writer->Write();
}

// --- writer

TextureWriter::TextureWriter(KIV::CEngine* engine) : m_engine(engine) {}

TextureWriter::~TextureWriter() {
  KIV::SafeRelease(m_background);
  if (m_pendingCommand != nullptr) {
    SynchCmdTexture* command = m_pendingCommand;
    // Cleared before Remove, so that the command's destructor, or a late Run, finds no writer and
    // does not reach into this object during its destruction.
    command->m_writer = nullptr;
    m_pendingCommand = nullptr;
    KIV::CThreadManager* threads = m_engine != nullptr ? m_engine->GetThreadManager() : nullptr;
    if (threads != nullptr) threads->Remove(command);
  }
  // A pending request's textures go with the writer.
  KIV::SafeRelease(m_explicitTarget);
  KIV::SafeRelease(m_destination);
  SetFont(nullptr);
}

void TextureWriter::SetFont(CGfxFont* font) {
  if (font != nullptr) font->AddRef();
  KIV::SafeRelease(m_font);
  m_font = font;
}

bool TextureWriter::LoadConfig(const char* path) {
  XmlMetadataReader reader;
  auto* format = static_cast<TextFormat*>(reader.ReadFile(path, nullptr, TextFormat::GetMetadata()));
  if (format == nullptr) return false;
  // The mirror flags are only switched on here: a file that says false leaves a flag set earlier
  // as it is.
  if (format->m_bMirrorHorizontally) m_mirrorHorizontally = true;
  if (format->m_bMirrorVertically) m_mirrorVertically = true;
  m_startX = format->m_oStartPoint_horiz;
  m_startY = format->m_oStartPoint_vert;
  m_alignment = format->m_iTextAlignment;
  m_fontDimension = format->m_fFontDimension;
  TextFormat::GetMetadata()->GetInstancer()->Destroy(format);
  return true;
}

void TextureWriter::ParseColour(const char* text, KIV::uint8 out[4]) {
  out[0] = out[1] = out[2] = out[3] = 255;
  if (text == nullptr) return;
  int digits[6];
  for (int i = 0; i < 6; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return;  // also at an early end of the text
  }
  // Reached only with six valid digits, so half a colour is never written. "FF8000" gives 255,
  // 128, 0, as 8 * 16 + 0 is 128; characters after the sixth are not looked at.
  for (int c = 0; c < 3; ++c) out[c] = static_cast<KIV::uint8>(digits[2 * c] * 16 + digits[2 * c + 1]);
}

void TextureWriter::SetColour(const KIV::uint8 colour[4]) {
  for (int i = 0; i < 4; ++i) m_colour[i] = colour[i];
}

void TextureWriter::QueueWrite(KIV::ITexture* background, KIV::ITexture* destination, const char16_t* text,
                               KIV::ITexture* target) {
  if (destination == nullptr || m_font == nullptr) return;
  ReplaceRef(m_background, background);
  ReplaceRef(m_explicitTarget, target);
  ReplaceRef(m_destination, destination);
  m_text = text != nullptr ? text : u"";
  // One command per writer: a request made while one is pending only changes what it will draw.
  if (m_pendingCommand == nullptr) {
    KIV::CThreadManager* threads = m_engine != nullptr ? m_engine->GetThreadManager() : nullptr;
    SynchCmdTexture* command = threads != nullptr ? threads->CreateSync<SynchCmdTexture>(this) : nullptr;
    // Without a command nothing would run Write, so the function leaves before it sets m_pending.
    if (command == nullptr) return;
    m_pendingCommand = command;
    threads->Add(command);
  }
  m_pending = true;
}

bool TextureWriter::Write() {
  if (!m_pending || m_destination == nullptr || m_font == nullptr) return false;
  KIV::CRenderDevice* device = EngineRenderDevice(m_engine);
  // A negative status leaves the request and its textures in place, so that a later call can still
  // draw it.
  if (device->GetCooperativeStatus() < 0) return false;

  KIV::ITexture* view = m_background != nullptr ? m_background : m_destination;
  KIV::CCamera* camera = KIV::CCameraManager::Create(kCameraClass, 0);
  if (camera != nullptr) camera->SetViewport(0, 0, static_cast<int>(view->GetWidth()), static_cast<int>(view->GetHeight()), 0.0f, 1.0f);
  KIV::ITexture* made = nullptr;
  KIV::ITexture* target = m_explicitTarget;
  if (target == nullptr) {
    made = device->CreateTexture(kWriterTargetClass, "TextureWriter", m_destination->GetWidth(), m_destination->GetHeight(),
                                 m_destination->GetLevelCount(), m_destination->GetFormat(), 5);
    target = made;
  }
  if (target == nullptr) {
    KIV::SafeRelease(camera);
    return false;
  }

  device->BeginScene("Target Rendering");
  if (camera != nullptr) camera->BeginUpdate(device);
  KIV::CRenderDeviceStateContext states(device, true);
  KIV::CRenderDeviceTargetContext targets(device);
  targets.SetOnlyTarget(target);
  const KIV::uint32 clearColour = m_alphaOnly ? 0x00FFFFFFu : 0u;
  // When the background is itself the target, clearing would wipe the picture the text goes over;
  // it is not drawn onto itself below either.
  if (target != m_background) device->ClearRenderTarget(kClearAll, clearColour, 1.0f, 0);
  states.SetRenderState(KIV::eRenderStateBlend, 33, 0);
  if (m_background != nullptr && m_background != target) {
    DrawTexturedQuad(device, m_background, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, KIV::MinMagMip_Linear_UVW_Clamp, false, nullptr);
  }
  states.SetRenderState(KIV::eRenderStateBlend, 33, 1);
  states.SetRenderState(KIV::eRenderStateBlend, 34, 4);
  states.SetRenderState(KIV::eRenderStateBlend, 35, 5);
  KIV::uint32 colourWrite = m_fullColourWrite ? 15u : 11u;
  if (m_alphaOnly) colourWrite &= 8u;
  states.SetRenderState(KIV::eRenderStatePixelTest, 0, colourWrite);

  // The characters in drawing order.
  std::vector<KIV::uint32> codes(m_text.begin(), m_text.end());
  // Half of the horizontal mirror: the order turns round here, and each glyph's u0 and u1 are
  // swapped when it is drawn. "AB" becomes a mirrored B followed by a mirrored A.
  if (m_mirrorHorizontally) std::reverse(codes.begin(), codes.end());
  const int n = static_cast<int>(codes.size());
  const float TW = static_cast<float>(target->GetWidth());
  const float TH = static_cast<float>(target->GetHeight());
  // The last character has no partner and gets 0, which also keeps codes[i + 1] inside the vector.
  const auto kerning = [&](int i) { return i + 1 < n ? m_font->GetKerning(codes[i], codes[i + 1]) : 0.0f; };

  // Fitting: shrink in steps of 0.01 until the text fits the target (or the step is the smallest).
  // The dimension is computed from the step count, so that hundredths do not drift, and a sum that
  // lands on the edge within rounding still fits.
  float s = m_fontDimension, sx = m_scaleX, sy = m_scaleY;
  float W = 0.0f, H = 0.0f;
  int steps = 0;
  for (bool again = true; again;) {
    again = false;
    W = 0.0f;
    H = 0.0f;
    for (int i = 0; i < n; ++i) {
      const CGfxFont::Glyph* glyph = m_font->FindGlyph(codes[i]);
      if (glyph == nullptr) continue;
      const Measure m = MeasureOf(*m_font, *glyph);
      // Sizes are fractions of the target: a 20-pixel advance on a 200-pixel target at s = 0.5 and
      // sx = 1 adds 0.05. The last character counts with its bare width.
      W += (i + 1 < n ? m.advance + kerning(i) : m.w) / TW * s * sx;
      H = std::max(H, m.h / TH * s * sy);
      // At the smallest dimension the text is accepted even if it is still too large, which ends
      // the loop. The exact comparison works because std::max below returns kMinDimension itself.
      if ((W < 0.0f || W > 1.0f + kEdge || H < 0.0f || H > 1.0f + kEdge) && s != kMinDimension) {
        ++steps;
        s = std::max(static_cast<float>(static_cast<double>(m_fontDimension) - 0.01 * steps), kMinDimension);
        again = true;
        break;
      }
    }
  }
  // Squeezes the width alone: W = 0.8 with a limit of 0.6 gives k = 0.75, so the glyphs get
  // narrower but keep their height.
  if (m_limitWidth && W > m_maxWidth) {
    const float k = m_maxWidth / W;
    W *= k;
    sx *= k;
  }
  if (m_fitBox && W > 0.0f && H > 0.0f) {
    // The smaller ratio wins, so one factor keeps the proportions and may also enlarge. A text of
    // 0.5 by 0.1 in a box of 1 by 0.3 has ratios 2 and 3 and is doubled.
    const float k = std::min(m_boxWidth / W, m_boxHeight / H);
    W *= k;
    sx *= k;
    sy *= k;
    m_startY += (m_boxHeight - k * H) * 0.5f;
    H *= k;
  }
  // Holds just the result of the stepwise shrinking; the width limit and the box act through sx
  // and sy and do not show in it.
  m_lastDimension = s;
  // The start point is the left end, right end or middle of the line, by alignment: centred text
  // with start 0.5 and W = 0.4 begins at 0.3.
  float x = m_startX;
  if (m_alignment == TextFormat::eRIGHT) x -= W;
  if (m_alignment == TextFormat::eCENTER) x -= W / 2;
  // All glyphs share this top edge, so m_startY is the middle of the tallest one.
  const float y = m_startY - H / 2;
  // The first byte goes lowest: 255, 128, 0, 255 packs to 0xFF0080FF.
  const KIV::uint32 colour = static_cast<KIV::uint32>(m_colour[0]) | (static_cast<KIV::uint32>(m_colour[1]) << 8) |
                             (static_cast<KIV::uint32>(m_colour[2]) << 16) | (static_cast<KIV::uint32>(m_colour[3]) << 24);
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    const CGfxFont::Glyph* glyph = m_font->FindGlyph(codes[i]);
    if (glyph == nullptr) continue;
    ++drawn;
    const Measure m = MeasureOf(*m_font, *glyph);
    float u0 = glyph->texCoords[0][0], u1 = glyph->texCoords[3][0];
    float v0 = glyph->texCoords[0][1], v1 = glyph->texCoords[3][1];
    if (m_mirrorHorizontally) std::swap(u0, u1);
    if (m_mirrorVertically) std::swap(v0, v1);
    // A glyph without a page draws nothing but still counts in drawn and moves x on.
    if (glyph->page != nullptr) {
      DrawTexturedQuad(device, glyph->page, x, y, x + m.w / TW * s * sx, y + m.h / TH * s * sy, u0, v0, u1, v1, colour,
                       KIV::MinMagMip_Linear_UVW_Clamp, false, &states);
    }
    x += (m.advance + kerning(i)) / TW * s * sx;
  }
  if (!m_fullColourWrite) states.SetRenderState(KIV::eRenderStatePixelTest, 0, 15);
  if (m_alphaFill) {
    states.SetRenderState(KIV::eRenderStatePixelTest, 0, 8);
    DrawTexturedQuad(device, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, KIV::MinMagMip_Linear_UVW_Clamp, false, &states);
    states.SetRenderState(KIV::eRenderStatePixelTest, 0, 15);
  }
  device->Resolve(0x10002);
  // Has to run before targets.Close(), while render target 0 is still the one drawn into.
  device->ConvertTexture(device->GetRenderTarget(0), m_destination);
  // Characters the font lacks are left out: the count shows a font that does not cover the text.
  GfxFontLog().Info("text written into %ux%u: %d of %d character(s) at size %.2f", m_destination->GetWidth(),
                    m_destination->GetHeight(), drawn, n, static_cast<double>(s));
  // Closed by hand in the reverse order of opening, since the scope of both contexts would end
  // only after EndScene.
  targets.Close();
  states.Close();
  if (camera != nullptr) camera->EndUpdate(device);
  device->EndScene();

  m_pending = false;
  KIV::SafeRelease(made);
  KIV::SafeRelease(m_explicitTarget);
  KIV::SafeRelease(m_destination);
  KIV::SafeRelease(camera);
  // With the pointer cleared, the next QueueWrite registers a new command instead of counting on
  // the one that just ran.
  m_pendingCommand = nullptr;
  return true;
}
