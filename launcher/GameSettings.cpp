#include "launcher/GameSettings.h"

#include <cstring>

namespace Vestibule {

namespace {

void SettingsPutInt32(uint8_t* out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t SettingsGetInt32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

void SettingsPutInt64(uint8_t* out, int64_t value) {
  const uint64_t v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int64_t SettingsGetInt64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<int64_t>(v);
}

void SettingsSetWide(char16_t* out, size_t capacity, const char16_t* text) {
  std::memset(out, 0, capacity * sizeof(char16_t));
  for (size_t i = 0; i + 1 < capacity && text[i] != 0; ++i) out[i] = text[i];
}

// The integer fields in record order.
template <typename Settings>
auto SettingsIntField(Settings& s, int index) -> decltype(&s.m_iFog) {
  decltype(&s.m_iFog) fields[] = {&s.m_iFog,          &s.m_iDepthOfField,        &s.m_iWetEffects,
                       &s.m_iFixedOn,      &s.m_iDynamicShadows,      &s.m_iParticles,
                       &s.m_iMotionBlur,   &s.m_iReserved,            &s.m_iHiResTextures,
                       &s.m_iHeightmapPresetIndex, &s.m_iHeightmapPreset};
  return fields[index];
}

constexpr int kSettingsIntFieldCount = 11;

}  // namespace

void SetAudioSubSettingsDefaults(AudioSubSettings& audio) {
  SettingsSetWide(audio.m_wszNameA, 64, u"None");
  SettingsSetWide(audio.m_wszNameB, 64, u"None");
  for (int64_t& value : audio.m_aValues) value = 0;
  audio.m_iParamA = 90;
  audio.m_iParamB = 90;
}

void SetGameSettingsDefaults(GameSettingsStruct& settings) {
  for (int i = 0; i < kSettingsIntFieldCount; ++i) *SettingsIntField(settings, i) = 1;
  std::memset(settings.m_szAccountId, 0, sizeof settings.m_szAccountId);
  std::memset(settings.m_szAccountEmail, 0, sizeof settings.m_szAccountEmail);
  std::memset(settings.m_szAccountPassword, 0, sizeof settings.m_szAccountPassword);
  settings.m_padding = 0;
  SetAudioSubSettingsDefaults(settings.m_AudioSub);
}

void ToggleAccountText(char field[kAccountTextSize]) {
  for (size_t i = 0; i + 1 < kAccountTextSize; ++i) field[i] = static_cast<char>(~field[i]);
  field[kAccountTextSize - 1] = field[kAccountTextSize - 1] == 0 ? 1 : 0;
}

void StoreAccountText(char field[kAccountTextSize], std::string_view text) {
  const size_t length = text.size() < kAccountTextMaxLength ? text.size() : kAccountTextMaxLength;
  std::memset(field, 0, kAccountTextSize);
  std::memcpy(field, text.data(), length);
  for (size_t i = 0; i + 1 < kAccountTextSize; ++i) field[i] = static_cast<char>(~field[i]);
  field[kAccountTextSize - 1] = 1;
}

std::string ReadAccountText(const char field[kAccountTextSize]) {
  if (field[0] == 0) return std::string();
  const bool complemented = field[kAccountTextSize - 1] != 0;
  std::string text;
  for (size_t i = 0; i + 1 < kAccountTextSize && text.size() < kAccountTextMaxLength; ++i) {
    const char c = complemented ? static_cast<char>(~field[i]) : field[i];
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

bool IsAccountTextEmpty(const char field[kAccountTextSize]) { return ReadAccountText(field).empty(); }

void TerminateAccountText(char field[kAccountTextSize]) {
  if (field[0] == 0) return;
  const char zero = field[kAccountTextSize - 1] != 0 ? static_cast<char>(0xFF) : 0;
  for (size_t i = 0; i + 1 < kAccountTextSize; ++i) {
    if (field[i] == zero) return;
  }
  field[kAccountTextSize - 2] = zero;
}

void EncodeGameSettings(const GameSettingsStruct& settings, uint8_t out[kGameSettingsSize]) {
  std::memset(out, 0, kGameSettingsSize);
  for (int i = 0; i < kSettingsIntFieldCount; ++i) {
    SettingsPutInt32(out + 4 * i, *SettingsIntField(settings, i));
  }
  std::memcpy(out + kAccountIdOffset, settings.m_szAccountId, kAccountTextSize);
  std::memcpy(out + kAccountEmailOffset, settings.m_szAccountEmail, kAccountTextSize);
  std::memcpy(out + kAccountPasswordOffset, settings.m_szAccountPassword, kAccountTextSize);
  out[239] = 0;  // padding
  uint8_t* audio = out + kAudioSubOffset;
  for (size_t i = 0; i < 64; ++i) {
    audio[2 * i] = static_cast<uint8_t>(settings.m_AudioSub.m_wszNameA[i]);
    audio[2 * i + 1] = static_cast<uint8_t>(settings.m_AudioSub.m_wszNameA[i] >> 8);
    audio[128 + 2 * i] = static_cast<uint8_t>(settings.m_AudioSub.m_wszNameB[i]);
    audio[128 + 2 * i + 1] = static_cast<uint8_t>(settings.m_AudioSub.m_wszNameB[i] >> 8);
  }
  for (int i = 0; i < 4; ++i) SettingsPutInt64(audio + 256 + 8 * i, settings.m_AudioSub.m_aValues[i]);
  SettingsPutInt32(audio + 288, settings.m_AudioSub.m_iParamA);
  SettingsPutInt32(audio + 292, settings.m_AudioSub.m_iParamB);
}

size_t DecodeGameSettings(const uint8_t* bytes, size_t size, GameSettingsStruct& settings) {
  if (bytes == nullptr) return 0;
  if (size > kGameSettingsSize) size = kGameSettingsSize;
  size_t taken = 0;
  auto covers = [&](size_t offset, size_t width) {
    if (offset + width > size) return false;
    if (offset + width > taken) taken = offset + width;
    return true;
  };
  for (int i = 0; i < kSettingsIntFieldCount; ++i) {
    if (covers(4 * i, 4)) *SettingsIntField(settings, i) = SettingsGetInt32(bytes + 4 * i);
  }
  char* texts[] = {settings.m_szAccountId, settings.m_szAccountEmail, settings.m_szAccountPassword};
  const size_t offsets[] = {kAccountIdOffset, kAccountEmailOffset, kAccountPasswordOffset};
  for (int i = 0; i < 3; ++i) {
    if (!covers(offsets[i], kAccountTextSize)) continue;
    std::memcpy(texts[i], bytes + offsets[i], kAccountTextSize);
    TerminateAccountText(texts[i]);
  }
  if (covers(239, 1)) settings.m_padding = 0;
  const uint8_t* audio = bytes + kAudioSubOffset;
  char16_t* names[] = {settings.m_AudioSub.m_wszNameA, settings.m_AudioSub.m_wszNameB};
  for (int n = 0; n < 2; ++n) {
    if (!covers(kAudioSubOffset + 128 * n, 128)) continue;
    for (size_t i = 0; i < 64; ++i) {
      names[n][i] = static_cast<char16_t>(audio[128 * n + 2 * i] | (audio[128 * n + 2 * i + 1] << 8));
    }
    names[n][63] = 0;
  }
  for (int i = 0; i < 4; ++i) {
    if (covers(kAudioSubOffset + 256 + 8 * i, 8)) {
      settings.m_AudioSub.m_aValues[i] = SettingsGetInt64(audio + 256 + 8 * i);
    }
  }
  if (covers(kAudioSubOffset + 288, 4)) settings.m_AudioSub.m_iParamA = SettingsGetInt32(audio + 288);
  if (covers(kAudioSubOffset + 292, 4)) settings.m_AudioSub.m_iParamB = SettingsGetInt32(audio + 292);
  return taken;
}

}  // namespace Vestibule
