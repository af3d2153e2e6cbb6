#pragma once
// The kit's two material kinds: the standard material with its texture layers and the FX material
// with its named shader parameters. Actors hold them per level of detail through shared handles.
#include <cstdint>

#include "animation/kit/SharedObjectHandle.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class Material {
 public:
  explicit Material(const char* name);
  virtual ~Material() = default;
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // 1 standard, 2 FX.
  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  // A deep copy in a new handle.
  virtual SharedObjectHandle Clone() const = 0;

  void SetName(const char* name);
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }

 private:
  int32_t m_nameId = -1;
};

class StandardMaterialLayer {
 public:
  enum : int32_t {
    LAYERTYPE_UNKNOWN = 0,
    LAYERTYPE_AMBIENT = 1,
    LAYERTYPE_DIFFUSE = 2,
    LAYERTYPE_SPECULAR = 3,
    LAYERTYPE_OPACITY = 4,
    LAYERTYPE_BUMP = 5,
    LAYERTYPE_SELFILLUM = 6,
    LAYERTYPE_SHINE = 7,
    LAYERTYPE_SHINESTRENGTH = 8,
    LAYERTYPE_FILTERCOLOR = 9,
    LAYERTYPE_REFLECT = 10,
    LAYERTYPE_REFRACT = 11,
    LAYERTYPE_ENVIRONMENT = 12,
    LAYERTYPE_DISPLACEMENTCOLOR = 13,
    LAYERTYPE_DISPLACEMENTFACTOR = 14,
    LAYERTYPE_NORMALMAP = 15,
  };

  StandardMaterialLayer() = default;
  StandardMaterialLayer(int32_t mapType, const char* textureName, float amount);

  const char* GetTextureName() const;
  void SetTextureName(const char* name);
  // "Unknown" for a value outside the table.
  const char* GetTypeString() const;
  // "" for a value outside the table.
  const char* GetBlendModeString() const;

  int32_t textureId = -1;
  int32_t mapType = LAYERTYPE_UNKNOWN;
  float amount = 1.0f;
  float uOffset = 0.0f;
  float vOffset = 0.0f;
  float uTiling = 1.0f;
  float vTiling = 1.0f;
  float rotation = 0.0f;
  uint8_t blendMode = 0;
};

class StandardMaterial : public Material {
 public:
  MCORE_MEMORYOBJECTCATEGORY(201)

  explicit StandardMaterial(const char* name);

  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "StandardMaterial"; }
  SharedObjectHandle Clone() const override;

  StandardMaterialLayer* AddLayer();
  // Growing adds default layers, shrinking destroys the surplus.
  void SetNumLayers(uint32_t n) { m_layers.Resize(n); }
  uint32_t GetNumLayers() const { return m_layers.GetLength(); }
  StandardMaterialLayer& GetLayer(uint32_t i) { return m_layers[i]; }
  const StandardMaterialLayer& GetLayer(uint32_t i) const { return m_layers[i]; }

  Colour ambient{0.2f, 0.2f, 0.2f, 1.0f};
  Colour diffuse{1.0f, 0.0f, 0.0f, 1.0f};
  Colour specular{1.0f, 1.0f, 1.0f, 1.0f};
  Colour emissive{1.0f, 0.0f, 0.0f, 1.0f};
  float shine = 100.0f;
  float shineStrength = 1.0f;
  float opacity = 1.0f;
  float indexOfRefraction = 1.5f;
  bool doubleSided = true;
  bool wireframe = false;

 private:
  MCore::Array<StandardMaterialLayer> m_layers;
};

class FXMaterial : public Material {
 public:
  MCORE_MEMORYOBJECTCATEGORY(201)

  template <typename Value>
  struct Parameter {
    Value value{};
    int32_t nameId = -1;
    const char* GetName() const;
  };

  explicit FXMaterial(const char* name);

  uint32_t GetType() const override { return 2; }
  const char* GetTypeString() const override { return "FXMaterial"; }
  SharedObjectHandle Clone() const override;

  void AddStringParameter(const char* name, const char* value);
  void AddColorParameter(const char* name, const Colour& value);
  void AddVector3Parameter(const char* name, const MCore::Vector3& value);
  void AddIntParameter(const char* name, int32_t value);
  void AddFloatParameter(const char* name, float value);
  void AddBoolParameter(const char* name, bool value);
  const MCore::Array<Parameter<MCore::String>>& GetStringParameters() const { return m_strings; }
  const MCore::Array<Parameter<Colour>>& GetColorParameters() const { return m_colours; }
  const MCore::Array<Parameter<MCore::Vector3>>& GetVector3Parameters() const { return m_vectors; }
  const MCore::Array<Parameter<int32_t>>& GetIntParameters() const { return m_ints; }
  const MCore::Array<Parameter<float>>& GetFloatParameters() const { return m_floats; }
  const MCore::Array<Parameter<uint8_t>>& GetBoolParameters() const { return m_bools; }

  void SetEffectFile(const char* name);
  const char* GetEffectFile() const;
  void SetShaderTechnique(const char* name);
  const char* GetShaderTechnique() const;

 private:
  MCore::Array<Parameter<MCore::String>> m_strings;
  MCore::Array<Parameter<Colour>> m_colours;
  MCore::Array<Parameter<MCore::Vector3>> m_vectors;
  MCore::Array<Parameter<int32_t>> m_ints;
  MCore::Array<Parameter<float>> m_floats;
  MCore::Array<Parameter<uint8_t>> m_bools;
  int32_t m_effectFileId = -1;
  int32_t m_techniqueId = -1;
};

// Phoneme sets: a 12-bit classification of speech sounds for lip animation.
enum : uint32_t {
  PHONEMESET_NONE = 0,
  PHONEMESET_NEUTRAL_POSE = 0x1,
  PHONEMESET_M_B_P_X = 0x2,
  PHONEMESET_AA_AO_OW = 0x4,
  PHONEMESET_IH_AE_AH_EY_AY_H = 0x8,
  PHONEMESET_AW = 0x10,
  PHONEMESET_N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH = 0x20,
  PHONEMESET_IY_EH_Y = 0x40,
  PHONEMESET_UW_UH_OY = 0x80,
  PHONEMESET_F_V = 0x100,
  PHONEMESET_L_E = 0x200,
  PHONEMESET_W = 0x400,
  PHONEMESET_R_ER = 0x800,
};
// The set a phoneme text selects (letter case ignored, but "x" is the neutral pose and "X" is not);
// 0 for a text that names none.
uint32_t PhonemeSetFromString(const char* text);
// The names of the set bits, joined by commas; bits above 0x800 are ignored.
MCore::String PhonemeSetToString(uint32_t sets);

}  // namespace AnimKit
