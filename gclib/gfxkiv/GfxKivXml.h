#pragma once
// The graphic definition lists of riders, teams, vehicles and helmets: named entities whose graphic
// variants (colours, textures, numbers, categories) are free-form property trees. The base file is
// one content layer; every downloadable package that brings its own file adds a layer, and a lookup
// searches the newest layer first, so a package overrides or extends the base definitions.
//
//   <GfxKiv>
//     <Entities>
//       <Pilot key="PIL_01" id="Rider01">
//         <Category>MX1</Category>                       root property
//         <Suit><Texture>Suits\[id].dds</Texture></Suit>  sub-node with one property
//       </Pilot>
//     </Entities>
//   </GfxKiv>
#include <map>
#include <string>
#include <vector>

#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/ObjectId.h"

class CZL_XmlElement;
class CZL_XmlDoc;

class GfxKivXml : public IDataContentList {
 public:
  class Node {
   public:
    virtual ~Node() = default;
    // Every child element through ReadChild, in document order; true only when every one was.
    virtual bool Read(CZL_XmlElement* element);
    virtual CObjectId GetTypeId() const = 0;
    // Each answers false when the element's tag is not `tag` (ASCII case ignored), else parses the
    // text of its first child into out and answers true.
    virtual bool ReadString(std::string& out, CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadFloat(float& out, CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadInt(int& out, CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadBool(bool& out, CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadVector2(float out[2], CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadVector3(float out[3], CZL_XmlElement* element, const char16_t* tag);
    virtual bool ReadChild(CZL_XmlElement* element) = 0;
  };

  class EntityNode : public Node {
   public:
    // False without a "key" attribute (nothing is read then).
    bool Read(CZL_XmlElement* element) override;
    // Also replaces every "[id]" by the entity's name.
    bool ReadString(std::string& out, CZL_XmlElement* element, const char16_t* tag) override;

    CObjectId m_Key;
    std::string m_Name;
  };

  using NodeFactory = Node* (*)();
  using EntityFactory = EntityNode* (*)();

  struct ContentLayer {
    CObjectId package;
    std::string name;  // empty for the base layer
    std::map<CObjectId, EntityNode*, CObjectIdLess> entries;
  };

  GfxKivXml() = default;
  ~GfxKivXml() override;
  GfxKivXml(const GfxKivXml&) = delete;
  GfxKivXml& operator=(const GfxKivXml&) = delete;

  // Replaces all content with the file as the base layer; false when it can't be opened or parsed
  // (the list is empty then).
  bool Load(const char* path);
  // A package's file as a layer of its own (nothing when the package is held already).
  virtual void LoadContent(const char* path, const CObjectId& package);
  virtual void RemoveContent(const CObjectId& package);
  virtual void OnContentLoaded(const char* layerName) { (void)layerName; }
  void Clear();

  bool LoadPackage(const char* path, const CObjectId& package, const char*) override {
    LoadContent(path, package);
    return true;
  }
  void RemovePackage(const CObjectId& package) override { RemoveContent(package); }

  // The newest layer's entity of the key, or null.
  EntityNode* FindEntry(const CObjectId& key) const;
  bool IsFromExtraContent(const EntityNode* entry) const;
  // The name of the layer holding the entry; empty when none does.
  const std::string& GetContentLayerName(const EntityNode* entry) const;
  // Every entity of every layer, layers in order and keys in order within a layer.
  std::vector<EntityNode*> GetAllEntries() const;
  int GetLayerCount() const { return static_cast<int>(m_Layers.size()); }
  const ContentLayer& GetLayer(int index) const { return m_Layers[static_cast<size_t>(index)]; }
  const Node* FindTopLevelNode(const CObjectId& tag) const;

  void RegisterNodeFactory(const CObjectId& tag, NodeFactory factory) { m_NodeFactories[tag] = factory; }

 protected:
  bool ReadDocument(CZL_XmlDoc* document, ContentLayer& layer);
  static void DestroyLayer(ContentLayer& layer);

  std::map<CObjectId, NodeFactory, CObjectIdLess> m_NodeFactories;
  std::map<CObjectId, EntityFactory, CObjectIdLess> m_EntityFactories;
  std::vector<ContentLayer> m_Layers;
  std::map<CObjectId, Node*, CObjectIdLess> m_TopLevelNodes;
};

class GenericGfxKiv : public GfxKivXml {
 public:
  class VariantNode {
   public:
    VariantNode() = default;
    explicit VariantNode(const CObjectId& id) : m_Id(id) {}
    ~VariantNode();
    VariantNode(const VariantNode&) = delete;
    VariantNode& operator=(const VariantNode&) = delete;

    // Elements holding exactly one child with a text become properties, elements with children
    // sub-nodes read the same way; empty elements are skipped.
    void Read(CZL_XmlElement* element);
    std::string GetString(const CObjectId& property) const;
    void SetProperty(const CObjectId& id, const std::string& text) { m_Properties[id] = text; }
    const VariantNode* FindChild(const CObjectId& id) const;
    void Clear();

    CObjectId m_Id;
    std::vector<VariantNode*> m_Children;  // owned, in document order
    std::map<CObjectId, std::string, CObjectIdLess> m_Properties;
  };

  class GenericEntity : public EntityNode {
   public:
    GenericEntity() : m_Root(CObjectId("ROOT")) {}
    bool ReadChild(CZL_XmlElement* element) override;
    std::string GetString(const CObjectId& property) const { return m_Root.GetString(property); }

    VariantNode m_Root;
  };

  // False when a factory of that type was replaced.
  bool RegisterEntityFactory(const CObjectId& type, EntityFactory factory);
};

// The riders' graphic variants ("Pilot" entities) and the categories they name.
class ZE_GfxKivPilotXml : public GenericGfxKiv {
 public:
  class PilotEntity : public GenericEntity {
   public:
    CObjectId GetTypeId() const override { return CObjectId("Pilot"); }
  };

  ZE_GfxKivPilotXml();
  static ZE_GfxKivPilotXml* GetInstance();
  // Collects the "Category" of every entity; entries are never removed.
  void OnContentLoaded(const char* layerName) override;
  const std::map<CObjectId, std::string, CObjectIdLess>& GetCategories() const { return m_Categories; }

 private:
  std::map<CObjectId, std::string, CObjectIdLess> m_Categories;
};

// The helmets' graphic variants ("Helmet" entities).
class ZE_GfxKivHelmetXml : public GenericGfxKiv {
 public:
  class HelmetEntity : public GenericEntity {
   public:
    CObjectId GetTypeId() const override { return CObjectId("Helmet"); }
  };

  ZE_GfxKivHelmetXml();
  static ZE_GfxKivHelmetXml* GetInstance();
};

// The teams' graphic variants ("Team" entities).
class ZE_GfxKivTeamXml : public GenericGfxKiv {
 public:
  class TeamEntity : public GenericEntity {
   public:
    CObjectId GetTypeId() const override { return CObjectId("Team"); }
  };

  ZE_GfxKivTeamXml();
  static ZE_GfxKivTeamXml* GetInstance();
};

// The bikes' graphic variants ("Vehicle" entities).
class ZE_GfxKivVehicleXml : public GenericGfxKiv {
 public:
  class VehicleEntity : public GenericEntity {
   public:
    CObjectId GetTypeId() const override { return CObjectId("Vehicle"); }
  };

  ZE_GfxKivVehicleXml();
  static ZE_GfxKivVehicleXml* GetInstance();
};
