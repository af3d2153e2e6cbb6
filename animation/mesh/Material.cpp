/*
 * Implements the two material kinds and the text conversion for phoneme sets. Material, texture
 * and shader parameter names are kept as ids from MCore's string table: setters turn text into an
 * id and getters look the text up again. Both Clone methods build a fresh object from the name,
 * fill it and return it in a handle made for the Material base type. The phoneme functions stand
 * apart from the materials and work from constant tables, of which kSetNames is indexed by bit
 * number.
 */
#include "animation/mesh/Material.h"

#include <strings.h>

#include <cstring>

#include "animation/mcore/Core.h"

namespace AnimKit {
namespace {

constexpr uint16_t kMaterialCategory = 201;

// Indexed by mapType - 1, since type 0 has no entry here.
const char* const kLayerTypeNames[] = {"Ambient",  "Diffuse",     "Specular",   "Opacity",      "Bumpmap",
                                       "Self Illumination", "Shininess", "Shine Strength", "Filter Color",
                                       "Reflection", "Refraction", "Environment Map", "Displacement Color Map",
                                       "Displacement Factor Map", "Normal Map"};
// Indexed by blendMode itself; a new entry means raising the limit in GetBlendModeString too.
const char* const kBlendModeNames[] = {"None",     "Over",    "In",      "Out",      "Add",        "Substract", "Multiply",
                                       "Difference", "Lighten", "Darken", "Saturate", "Desaturate", "Illuminate"};

struct PhonemeSet {
  uint32_t bit;
  const char* name;
  const char* const* texts;  // null-terminated
};

// Each list holds the single sounds and then, where there are several, the joined set name, so one
// such name written by PhonemeSetToString can be read back.
const char* const kAw[] = {"AW", nullptr};
const char* const kUwUhOy[] = {"UW", "UH", "OY", "UW_UH_OY", nullptr};
const char* const kAaAoOw[] = {"AA", "AO", "OW", "AA_AO_OW", nullptr};
const char* const kIhAe[] = {"IH", "AE", "AH", "EY", "AY", "H", "IH_AE_AH_EY_AY_H", nullptr};
const char* const kIyEhY[] = {"IY", "EH", "Y", "IY_EH_Y", nullptr};
const char* const kLE[] = {"L", "E", "L_E", nullptr};
const char* const kNNg[] = {"N", "NG", "CH", "J", "DH", "D", "G", "T", "K", "Z", "ZH", "TH", "S", "SH",
                            "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH", nullptr};
const char* const kREr[] = {"R", "ER", "R_ER", nullptr};
const char* const kMBPX[] = {"M", "B", "P", "X", "M_B_P_X", nullptr};
const char* const kFV[] = {"F", "V", "F_V", nullptr};
const char* const kW[] = {"W", nullptr};

// In the order the texts are tested (after the neutral pose).
const PhonemeSet kTestOrder[] = {
    {PHONEMESET_AW, "AW", kAw},           {PHONEMESET_UW_UH_OY, "UW_UH_OY", kUwUhOy},
    {PHONEMESET_AA_AO_OW, "AA_AO_OW", kAaAoOw}, {PHONEMESET_IH_AE_AH_EY_AY_H, "IH_AE_AH_EY_AY_H", kIhAe},
    {PHONEMESET_IY_EH_Y, "IY_EH_Y", kIyEhY}, {PHONEMESET_L_E, "L_E", kLE},
    {PHONEMESET_N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH, "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH", kNNg},
    {PHONEMESET_R_ER, "R_ER", kREr},     {PHONEMESET_M_B_P_X, "M_B_P_X", kMBPX},
    {PHONEMESET_F_V, "F_V", kFV},         {PHONEMESET_W, "W", kW},
};

// In bit order.
const char* const kSetNames[] = {"NEUTRAL_POSE", "M_B_P_X",  "AA_AO_OW", "IH_AE_AH_EY_AY_H", "AW",  "N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH",
                                 "IY_EH_Y",      "UW_UH_OY", "F_V",      "L_E",              "W",   "R_ER"};

}  // namespace

Material::Material(const char* name) { SetName(name); }

// A null name is stored as the empty string.
void Material::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name ? name : ""); }

const char* Material::GetName() const { return MCore::GetStringById(m_nameId); }

// --- Standard material -------------------------------------------------------------------------

StandardMaterialLayer::StandardMaterialLayer(int32_t type, const char* textureName, float layerAmount)
    : textureId(MCore::GenerateStringId(textureName)), mapType(type), amount(layerAmount) {}

const char* StandardMaterialLayer::GetTextureName() const { return MCore::GetStringById(textureId); }

void StandardMaterialLayer::SetTextureName(const char* name) { textureId = MCore::GenerateStringId(name); }

const char* StandardMaterialLayer::GetTypeString() const {
  // Type 5 reads entry 4, "Bumpmap"; 0, negative values and anything above 15 give "Unknown".
  return mapType >= 1 && mapType <= 15 ? kLayerTypeNames[mapType - 1] : "Unknown";
}

const char* StandardMaterialLayer::GetBlendModeString() const { return blendMode <= 12 ? kBlendModeNames[blendMode] : ""; }

StandardMaterial::StandardMaterial(const char* name) : Material(name), m_layers(kMaterialCategory) {}

StandardMaterialLayer* StandardMaterial::AddLayer() {
  m_layers.Add(StandardMaterialLayer());
  // The pointer leads into the layer array, so use it before layers are added or their number is
  // changed again.
  return &m_layers.GetLast();
}

SharedObjectHandle StandardMaterial::Clone() const {
  // Fields are copied one by one: a field added to the class has to be added here, or clones keep
  // its default. The layers come over whole through the array assignment, texture ids included.
  StandardMaterial* copy = new StandardMaterial(GetName());
  copy->ambient = ambient;
  copy->diffuse = diffuse;
  copy->specular = specular;
  copy->emissive = emissive;
  copy->shine = shine;
  copy->shineStrength = shineStrength;
  copy->opacity = opacity;
  copy->indexOfRefraction = indexOfRefraction;
  copy->doubleSided = doubleSided;
  copy->wireframe = wireframe;
  copy->m_layers = m_layers;
  return SharedObjectHandle::Create<Material>(copy);
}

// --- FX material -------------------------------------------------------------------------------

template <typename Value>
const char* FXMaterial::Parameter<Value>::GetName() const {
  return MCore::GetStringById(nameId);
}
// GetName is defined here and not in the header, so other source files can link to it only for the
// types instantiated here. A new parameter type needs its own line.
template struct FXMaterial::Parameter<MCore::String>;
template struct FXMaterial::Parameter<Colour>;
template struct FXMaterial::Parameter<MCore::Vector3>;
template struct FXMaterial::Parameter<int32_t>;
template struct FXMaterial::Parameter<float>;
template struct FXMaterial::Parameter<uint8_t>;

FXMaterial::FXMaterial(const char* name)
    : Material(name),
      m_strings(kMaterialCategory),
      m_colours(kMaterialCategory),
      m_vectors(kMaterialCategory),
      m_ints(kMaterialCategory),
      m_floats(kMaterialCategory),
      m_bools(kMaterialCategory) {}

// The Add methods append without looking for the name, so adding one twice leaves two entries.
void FXMaterial::AddStringParameter(const char* name, const char* value) {
  Parameter<MCore::String> p;
  p.nameId = MCore::GenerateStringId(name);
  p.value = value;
  m_strings.Add(p);
}
void FXMaterial::AddColorParameter(const char* name, const Colour& value) {
  // The braces follow the member order of Parameter: value, then nameId.
  m_colours.Add(Parameter<Colour>{value, MCore::GenerateStringId(name)});
}
void FXMaterial::AddVector3Parameter(const char* name, const MCore::Vector3& value) {
  m_vectors.Add(Parameter<MCore::Vector3>{value, MCore::GenerateStringId(name)});
}
void FXMaterial::AddIntParameter(const char* name, int32_t value) {
  m_ints.Add(Parameter<int32_t>{value, MCore::GenerateStringId(name)});
}
void FXMaterial::AddFloatParameter(const char* name, float value) {
  m_floats.Add(Parameter<float>{value, MCore::GenerateStringId(name)});
}
void FXMaterial::AddBoolParameter(const char* name, bool value) {
  // Stored as a byte holding exactly 0 or 1; Clone turns it back into a bool.
  m_bools.Add(Parameter<uint8_t>{static_cast<uint8_t>(value ? 1 : 0), MCore::GenerateStringId(name)});
}

void FXMaterial::SetEffectFile(const char* name) { m_effectFileId = MCore::GenerateStringId(name); }
const char* FXMaterial::GetEffectFile() const { return MCore::GetStringById(m_effectFileId); }
void FXMaterial::SetShaderTechnique(const char* name) { m_techniqueId = MCore::GenerateStringId(name); }
const char* FXMaterial::GetShaderTechnique() const { return MCore::GetStringById(m_techniqueId); }

SharedObjectHandle FXMaterial::Clone() const {
  FXMaterial* copy = new FXMaterial(GetName());
  // An id below zero means no name was set; it is carried over as -1 without a lookup in the
  // string table.
  copy->m_effectFileId = m_effectFileId < 0 ? -1 : MCore::GenerateStringId(GetEffectFile());
  copy->m_techniqueId = m_techniqueId < 0 ? -1 : MCore::GenerateStringId(GetShaderTechnique());
  for (const auto& p : m_strings) copy->AddStringParameter(p.GetName(), p.value.AsChar());
  for (const auto& p : m_colours) copy->AddColorParameter(p.GetName(), p.value);
  for (const auto& p : m_vectors) copy->AddVector3Parameter(p.GetName(), p.value);
  for (const auto& p : m_ints) copy->AddIntParameter(p.GetName(), p.value);
  for (const auto& p : m_floats) copy->AddFloatParameter(p.GetName(), p.value);
  for (const auto& p : m_bools) copy->AddBoolParameter(p.GetName(), p.value != 0);
  return SharedObjectHandle::Create<Material>(copy);
}

// --- Phoneme sets ------------------------------------------------------------------------------

uint32_t PhonemeSetFromString(const char* text) {
  // The exact test for "x" has to come before the loop, where letter case is ignored: there "x"
  // would match the "X" of M_B_P_X and give 0x2, as "X" does.
  if (!text || text[0] == '\0' || std::strcmp(text, "x") == 0) {
    return PHONEMESET_NEUTRAL_POSE;
  }
  // No text stands in two lists, so the first match is the only one; "zh" gives 0x20.
  for (const PhonemeSet& set : kTestOrder) {
    for (const char* const* t = set.texts; *t; ++t) {
      if (strcasecmp(text, *t) == 0) {
        return set.bit;
      }
    }
  }
  return PHONEMESET_NONE;
}

MCore::String PhonemeSetToString(uint32_t sets) {
  MCore::String result;
  // Only the twelve known bits are tested, lowest first: 0x12 has bits 1 and 4 and gives
  // "M_B_P_X,AW". With none set the result stays empty.
  for (uint32_t bit = 0; bit < 12; ++bit) {
    if (sets & (1u << bit)) {
      if (!result.IsEmpty()) {
        result.Append(',');
      }
      result.Append(kSetNames[bit]);
    }
  }
  return result;
}

}  // namespace AnimKit
