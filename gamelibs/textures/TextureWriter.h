#pragma once
// TextureWriter: writes one line of text into a texture with a bitmap font (the rider's name and
// number on the suit). A request is queued as a synchronisation command and drawn at the engine's
// synchronisation point, where the render device may be used.
#include <string>

#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

class CGfxFont;
namespace KIV {
class CEngine;
class ITexture;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

// The record of a text-format file.
struct TextFormat {
  enum Alignment : KIV::int32 { eLEFT = 0, eRIGHT = 1, eCENTER = 2 };
  bool m_bMirrorVertically = false;
  bool m_bMirrorHorizontally = false;
  float m_fFontDimension = 0.0f;
  float m_oStartPoint_horiz = 0.0f;
  float m_oStartPoint_vert = 0.0f;
  Alignment m_iTextAlignment = eLEFT;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::Metadata::Enum* GetAlignmentEnum();
};

class TextureWriter {
 public:
  class SynchCmdTexture : public KIV::ThreadSync {
   public:
    explicit SynchCmdTexture(TextureWriter* writer) : m_writer(writer) {}
    ~SynchCmdTexture() override;
    void ExecutePhaseTwo() override { Run(); }
    bool ExecuteSynchronize() override { return m_result; }
    void RunPhaseTwo() override { Run(); }
    bool Synchronize() override { return m_result; }
    void Run();

    TextureWriter* m_writer;  // null once the writer went away
    bool m_result = false;
  };

  explicit TextureWriter(KIV::CEngine* engine);
  ~TextureWriter();
  TextureWriter(const TextureWriter&) = delete;
  TextureWriter& operator=(const TextureWriter&) = delete;

  void SetFont(CGfxFont* font);
  CGfxFont* GetFont() const { return m_font; }
  // Applies a text-format file; a file that does not read changes nothing.
  bool LoadConfig(const char* path);
  // Nothing without a destination or a font. A request made while one is pending updates that one.
  void QueueWrite(KIV::ITexture* background, KIV::ITexture* destination, const char16_t* text, KIV::ITexture* target);
  // Draws the pending request; false when none is pending or the device is lost.
  bool Write();

  // "RRGGBB" in hexadecimal gives those bytes and alpha 255; any other text gives white.
  static void ParseColour(const char* text, KIV::uint8 out[4]);
  void SetColour(const KIV::uint8 colour[4]);

  bool IsPending() const { return m_pending; }
  SynchCmdTexture* GetPendingCommand() const { return m_pendingCommand; }
  float GetFontDimension() const { return m_fontDimension; }
  // The dimension of the last write after fitting.
  float GetLastDimension() const { return m_lastDimension; }
  bool IsMirroredVertically() const { return m_mirrorVertically; }
  bool IsMirroredHorizontally() const { return m_mirrorHorizontally; }
  float GetStartX() const { return m_startX; }
  float GetStartY() const { return m_startY; }
  TextFormat::Alignment GetAlignment() const { return m_alignment; }

 private:
  friend class SynchCmdTexture;

  std::u16string m_text;
  CGfxFont* m_font = nullptr;
  float m_fontDimension = 1.0f;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  bool m_mirrorVertically = false;
  bool m_mirrorHorizontally = false;
  bool m_alphaFill = false;
  bool m_fullColourWrite = true;
  bool m_alphaOnly = false;
  bool m_limitWidth = false;
  float m_maxWidth = 1.0f;
  bool m_fitBox = false;
  float m_boxWidth = 1.0f;
  float m_boxHeight = 1.0f;
  TextFormat::Alignment m_alignment = TextFormat::eCENTER;
  float m_startX = 0.0f;
  float m_startY = 0.0f;
  KIV::CEngine* m_engine;
  SynchCmdTexture* m_pendingCommand = nullptr;
  KIV::ITexture* m_background = nullptr;
  KIV::ITexture* m_explicitTarget = nullptr;
  KIV::ITexture* m_destination = nullptr;
  bool m_pending = false;
  KIV::uint8 m_colour[4] = {255, 255, 255, 255};
  float m_lastDimension = 0.0f;
};
