#pragma once
// The graphic definitions of the tracks: for every track key the scene files to load (one per
// condition: weather or light), the folders of its particles and dirt sets, its terrain type and its
// streaming and rendering switches. Definitions come from XML files added per content package, so
// downloadable packages can bring tracks of their own.
//
//   <Tracks>
//     <CommonDefinitions key="Common" id="Common"/>
//     <Track key="SampleTrack" id="SampleTrack">
//       <BasePath>Tracks\[id]\</BasePath>
//       <SceneFile condition="Sunny">SampleTrack.scn</SceneFile>
//       <MaxStreamingMemory>256</MaxStreamingMemory>
//     </Track>
//   </Tracks>
#include <map>

#include "genericlib/CObjectId.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

class CBasicGfxKivObj {
 public:
  virtual ~CBasicGfxKivObj() = default;
  // Reads one child element; true when the tag is known.
  virtual bool ReadChild(CZL_XmlElement* element) = 0;
  // Key and name from the attributes, then every child element; true.
  bool Read(CZL_XmlElement* element);

  CObjectId m_Key;
  KIV::TString<char> m_Name;
};

class CCommonTrackGfxKiv : public CBasicGfxKivObj {
 public:
  bool ReadChild(CZL_XmlElement*) override { return false; }
};

class CTrackGfxKiv : public CBasicGfxKivObj {
 public:
  struct SceneFile {
    CObjectId condition;
    KIV::TString<char> file;
  };

  bool ReadChild(CZL_XmlElement* element) override;
  // The scene file of the first entry of that condition, else the first entry's; empty without any.
  const char* FindTextById(const CObjectId& condition) const;
  // Every "[id]" of the text replaced by the track's name.
  KIV::TString<char> ReplaceIdTag(const char* text) const;
  void SetCommonDefinitions(const CCommonTrackGfxKiv* common) { m_pCommon = common; }
  const CCommonTrackGfxKiv* GetCommonDefinitions() const { return m_pCommon; }

  KIV::TString<char> m_TerrainType;
  KIV::TString<char> m_BasePath;
  KIV::TString<char> m_ParticlesDirectory;
  KIV::TString<char> m_DirtSet;
  KIV::CGrowableArray<SceneFile> m_SceneFiles;  // in document order
  bool m_bReflection = false;
  bool m_bDisableDynShadow = false;
  bool m_bIsArena = false;
  bool m_bRainy = false;
  bool m_bNight = false;
  bool m_bPreCacheTrackPreviewStreaming = true;
  KIV::int32 m_iMaxStreamingMemory = -1;  // bytes; -1: no limit given
  CObjectId m_TerrainTypeId;
  const CCommonTrackGfxKiv* m_pCommon = nullptr;
};

class CTrackGfxKivMng : public IDataContentList {
 public:
  CTrackGfxKivMng() = default;
  ~CTrackGfxKivMng() override;
  CTrackGfxKivMng(const CTrackGfxKivMng&) = delete;
  CTrackGfxKivMng& operator=(const CTrackGfxKivMng&) = delete;

  // The game's manager, made on first use.
  static CTrackGfxKivMng* GetInstance();

  // The common definitions, then the tracks of the file under the package. A file that cannot be
  // read adds no track.
  void LoadContent(const char* path, const CObjectId& package);
  void RemoveContent(const CObjectId& package);
  bool LoadPackage(const char* path, const CObjectId& package, const char*) override {
    LoadContent(path, package);
    return true;
  }
  void RemovePackage(const CObjectId& package) override { RemoveContent(package); }

  // Every package's tracks go (the common definitions stay); the manager can load again.
  void DeleteAllObjects();
  int CountObjects() const;
  // Whether tracks of that package are held.
  bool HasContent(const CObjectId& package) const;
  // Counted over the packages in key order and the tracks in file order; null beyond the end.
  CTrackGfxKiv* GetByIndex(int index) const;
  // The first track with that key, or null.
  CTrackGfxKiv* FindTrack(const CObjectId& key) const;
  int GetCommonCount() const { return m_Common.Count(); }
  const CCommonTrackGfxKiv* GetCommonAt(int index) const { return index >= 0 && index < m_Common.Count() ? &m_Common[index] : nullptr; }

 private:
  void ReadCommonDefinitions(const char* path);
  void RelinkCommon();

  KIV::CGrowableArray<CCommonTrackGfxKiv> m_Common;
  std::map<CObjectId, KIV::CGrowableArray<CTrackGfxKiv*>, CObjectIdLess> m_Tracks;
};
