#pragma once
// KIV::EffectWrapper: a headless effect. Its file is a small text form naming what a shader offers:
//
//   # comment
//   technique NAME PASSES
//   param NAME
//   resource SEMANTIC     (a number, or a name standing for its hash)
//
// Techniques are begun and their passes drawn through the render device, which records them;
// parameter values are kept by name so that they can be read back.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class CRenderDevice;
class ITexture;

struct SInitEffectParams {
  uint32 flags = 0;
  static const SInitEffectParams DEFAULT;
};

class KIV_API EffectWrapper : public Object {
 public:
  // A new effect read from the text form, with one reference; null when the file cannot be read or
  // names nothing.
  static EffectWrapper* Load(const char* path);
  // False for a malformed line (nothing is kept then).
  bool Parse(const std::string& text);
  // A new effect with one reference, as the load of this effect's file made it: the same file name,
  // techniques, parameters, handles and resources, and none of this effect's parameter values,
  // textures or begun technique. The file is not read again.
  EffectWrapper* CloneDefinition() const;

  const std::string& GetFileName() const { return m_fileName; }
  bool HasTechnique(const char* name) const;
  bool HasParam(const char* name) const;
  // The resources the shader reads by semantic (the materials drawing with it have a slot for each),
  // in text order.
  const std::vector<uint32>& GetResourceSemantics() const { return m_resources; }
  int GetPassCount(const char* name) const;
  // The techniques in the order the text names them; null for an index outside them.
  int GetTechniqueCount() const { return static_cast<int>(m_techniques.size()); }
  const char* GetTechniqueNameAt(int index) const;

  // The pass count of the technique, 0 when the effect has none of that name.
  int BeginTechnique(CRenderDevice* device, const char* name);
  void BeginPass(int pass);
  void EndPass();
  void EndTechnique();
  const std::string& GetCurrentTechnique() const { return m_current; }
  int GetCurrentPass() const { return m_pass; }

  // Values of declared parameters (others are ignored and answer false).
  bool SetFloats(const char* name, const float* values, int count);
  bool SetTexture(const char* name, ITexture* texture);
  bool GetFloats(const char* name, std::vector<float>& out) const;
  ITexture* GetTexture(const char* name) const;

  // Handles of techniques and parameters: 1 and up, in the order the text names them; 0 for a name
  // the effect does not have. The handle operations answer false (or do nothing) for handle 0.
  uint32 GetTechniqueHandle(const char* name) const;
  uint32 GetParameterHandle(const char* name) const;
  // The name of a handle, null for an unknown one.
  const char* GetHandleName(uint32 handle) const;
  // The kept values of a parameter handle, null for a technique or an unknown handle.
  std::vector<float>* HandleFloats(uint32 handle) const;
  bool SetMatrixA(uint32 handle, const float* matrix);
  bool SetFloat4(uint32 handle, const float* values);
  bool SetFloat1(uint32 handle, float value);
  bool SetFloat3Array(uint32 handle, const float* values, int count);
  bool SetSampler(uint32 handle, ITexture* texture);
  // The technique of a handle; its pass count, 0 for an unknown handle.
  int BeginTechnique(CRenderDevice* device, uint32 technique, uint32 flags);
  void BeginPassFromIndex(int pass) { BeginPass(pass); }
  // Hands the parameters set since the last commit to the draw that follows (recorded).
  void CommitChanges();

 private:
  std::string m_fileName;
  std::vector<std::string> m_handleNames;  // handle - 1
  // Searched by the caller's name as it is, without making a string of it first.
  std::map<std::string, int, std::less<>> m_techniques;
  std::map<std::string, std::vector<float>, std::less<>> m_floats;
  std::vector<uint32> m_resources;
  std::map<std::string, ITexture*, std::less<>> m_textures;  // not held: set for the draw that follows
  // By handle - 1: the handle's value in m_floats (null for a technique), and its texture slot in
  // m_textures once one was set through the handle. Map nodes stay put, so the handle operations
  // reach the values without a name search.
  std::vector<std::vector<float>*> m_handleFloats;
  std::vector<ITexture**> m_handleTextures;
  // By handle - 1: the pass count of the technique of the handle's name, 0 for none. The techniques
  // and handles change only where LinkHandles runs after them.
  std::vector<int> m_handlePasses;
  void LinkHandles();
  CRenderDevice* m_device = nullptr;
  std::string m_current;
  int m_pass = -1;
};

}  // namespace KIV
