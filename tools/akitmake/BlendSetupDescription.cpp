// akitmake's blend setup files: the description is turned into a blend setup through the kit's
// object factory, then written as a blend setup file; --dump prints every object of a loaded one.
//
// blendsetup
//   setup <name> [description]
//   parameter <display name> <interface type> <min> <max> <default> [internal <name>] [values <text>...]
//   node <name> <type string> <parent|-> [disabled] [virtualfinal] [entry] [set "<parameter string>"]
//        (entry: the node is its parent state machine's entry state; set: attribute values as in
//        "-name value" pairs, a value that starts with '-' in \"quotes\")
//   transition <state machine> <source|*> <target> [layout A B C D] [set "<parameter string>"]
//   condition <type string> [set "<parameter string>"]        (of the transition before it)
//   connect <source node> <source port id> <target node> <target port id>
//   group <name> <node|->...
//   parametergroup <name> <parameter index>...
//   preset <name> [active]
//   presetparameter <axis> <value> <enabled 0|1> <parameter name>
//   presetbutton <button> <mode> <text>
#include "tools/akitmake/BlendSetupDescription.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animation/attributes/Attribute.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendTree.h"
#include "animation/importer/BlendSetupWriter.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"

namespace AkitMakeBlendSetup {

namespace {

using namespace AnimKit;

// Returns false only for a quote that is never closed. A blank or comment line succeeds with an
// empty list, so callers test for that separately. '\r' counts as a blank because the files are
// read in binary mode and may carry CRLF line ends.
bool Split(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    // This test runs only where a token would start, so '#' inside a word or inside quotes stays
    // text: a#b is one token, while a #b is just a.
    if (line[i] == '#') break;
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string token;
    // A quote opens a quoted text only at the start of a token. An empty pair "" still yields an
    // empty token, which keeps the positions of the later arguments.
    if (line[i] == '"') {
      // \" inside quotes is a quote of the text (parameter strings quote their values).
      ++i;
      while (i < line.size() && line[i] != '"') {
        // Only a backslash directly before a quote is dropped; other backslashes are kept. Thus
        // "-name \"Left Arm\"" becomes -name "Left Arm" in a single token.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') ++i;
        token += line[i++];
      }
      if (i >= line.size()) return false;
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token += line[i++];
    }
    out.push_back(token);
  }
  return true;
}

// Builds one blend setup from a description, a line at a time. Statements refer to earlier ones by
// name, or by position for conditions and preset entries, so the order of lines matters. Anything
// already attached to the setup is freed with it; a method that fails before attaching its object
// deletes it itself.
class Builder {
 public:
  explicit Builder(const std::string& path) : m_path(path) {}
  ~Builder() { delete m_setup; }

  // Always returns false, so a method can report and leave in one statement.
  bool Fail(const std::string& why) {
    std::fprintf(stderr, "akitmake: %s:%d: %s\n", m_path.c_str(), m_line, why.c_str());
    return false;
  }

  bool Line(int number, const std::string& text) {
    // Stored before anything can fail, since Fail prints it.
    m_line = number;
    std::vector<std::string> t;
    if (!Split(text, t)) return Fail("a text in quotes is not closed");
    if (t.empty()) return true;
    const std::string& k = t[0];
    // The header word is accepted before the setup check below because it comes ahead of the
    // 'setup' line.
    if (k == "blendsetup") return true;
    if (k == "setup") {
      if (t.size() < 2) return Fail("setup wants <name> [description]");
      delete m_setup;
      m_setup = new BlendSetup(t[1].c_str());
      if (t.size() > 2) m_setup->SetDescription(t[2].c_str());
      return true;
    }
    // The statement methods use m_setup without testing it; this is the check they rely on.
    if (!m_setup) return Fail("'" + k + "' before 'setup'");
    if (k == "parameter") return Parameter(t);
    if (k == "node") return Node(t);
    if (k == "transition") return Transition(t);
    if (k == "condition") return Condition(t);
    if (k == "connect") return Connect(t);
    if (k == "group") return Group(t);
    if (k == "parametergroup") return ParameterGroupLine(t);
    // The three preset statements share a method, which looks at t[0] again to tell them apart.
    if (k == "preset" || k == "presetparameter" || k == "presetbutton") return Preset(t);
    return Fail("unknown statement '" + k + "'");
  }

  BlendSetup* Setup() const { return m_setup; }

 private:
  // Sees only nodes from earlier lines, so a parent, state or connected node must be declared
  // before it is named. Returns null for an unknown name.
  BlendSetupNode* Find(const std::string& name) {
    for (BlendSetupNode* n : m_nodes) {
      if (name == n->GetName()) return n;
    }
    return nullptr;
  }
  // The rest of the tokens after 'set', if any.
  static std::string Settings(const std::vector<std::string>& t, size_t from) {
    // Gives the one token behind the first 'set'. A 'set' at the end of the line has no such token
    // and gives the same empty result as no 'set' at all, which callers take as nothing to apply.
    for (size_t i = from; i + 1 < t.size(); ++i) {
      if (t[i] == "set") return t[i + 1];
    }
    return "";
  }
  // Null means the type string is not registered. The result can be any kind of object, so Node
  // and Condition check its base type before they cast it.
  BlendSetupObject* Make(const std::string& type) {
    BlendSetupObjectFactory* factory = GetBlendSetupManager()->GetObjectFactory();
    const int32_t i = factory->FindRegisteredObjectIndex(type.c_str());
    return i < 0 ? nullptr : factory->CreateObjectByTypeString(m_setup, type.c_str());
  }

  bool Parameter(const std::vector<std::string>& t) {
    if (t.size() < 6) return Fail("parameter wants <display name> <interface type> <min> <max> <default>");
    const uint32_t interfaceType = static_cast<uint32_t>(std::strtoul(t[2].c_str(), nullptr, 10));
    const uint32_t type = BlendSetupObject::GetAttributeTypeForInterfaceType(interfaceType);
    MCore::AttributeFactory* attributes = MCore::GetAttributeFactory();
    MCore::Attribute* values[3] = {nullptr, nullptr, nullptr};
    // Tokens 3, 4 and 5 are min, max and default. Each must parse as the attribute type that
    // belongs to the interface type; a type of 0 means there is none and fails on the first value.
    for (int i = 0; i < 3; ++i) {
      values[i] = type ? attributes->CreateAttributeByType(type) : nullptr;
      if (!values[i] || !values[i]->InitFromString(t[3 + i].c_str())) {
        // Frees what was made so far; entries not reached are still null, which delete accepts. If
        // max does not parse, min and max are freed and default is null.
        for (MCore::Attribute* v : values) delete v;
        return Fail("parameter '" + t[1] + "': '" + t[3 + i] + "' is no value of interface type " + t[2]);
      }
    }
    auto* p = new MCore::AttributeSettings();
    p->SetName(t[1].c_str());
    // The display name serves as the internal name unless an 'internal' option replaces it below.
    p->SetInternalName(t[1].c_str());
    p->SetInterfaceType(interfaceType);
    p->SetMinValue(values[0]);
    p->SetMaxValue(values[1]);
    p->SetDefaultValue(values[2]);
    for (size_t i = 6; i < t.size(); ++i) {
      if (t[i] == "internal" && i + 1 < t.size()) {
        // The increment steps over the name, so a parameter whose internal name is the word values
        // does not start the value list.
        p->SetInternalName(t[++i].c_str());
      } else if (t[i] == "values") {
        while (++i < t.size()) p->AddComboValue(t[i].c_str());
      }
    }
    m_setup->AddParameter(p);
    return true;
  }

  bool Node(const std::vector<std::string>& t) {
    if (t.size() < 4) return Fail("node wants <name> <type string> <parent|->");
    // Later lines find nodes by name alone, so a second node of the same name could never be
    // reached.
    if (Find(t[1])) return Fail("node '" + t[1] + "' is named twice");
    BlendSetupObject* o = Make(t[2]);
    // The cast below is valid only for the node base type. Deleting a null object here is
    // harmless.
    if (!o || o->GetBaseType() != BlendSetupObject::BASETYPE_NODE) {
      delete o;
      return Fail("'" + t[2] + "' is no node type of the kit");
    }
    auto* node = static_cast<BlendSetupNode*>(o);
    node->SetName(t[1].c_str());
    if (t[3] == "-") {
      if (m_setup->GetRootStateMachine()) {
        // The node is not attached yet, so nothing else would free it. The same holds for the
        // parent check below.
        delete node;
        return Fail("a second root node");
      }
      m_setup->SetRootStateMachine(node);
    } else {
      BlendSetupNode* parent = Find(t[3]);
      // The new node is not in m_nodes yet, so it cannot name itself as parent.
      if (!parent || !parent->CanHaveChildren()) {
        delete node;
        return Fail("node '" + t[1] + "': '" + t[3] + "' is no earlier node that holds children");
      }
      parent->AddChildNode(node);
    }
    // Recorded only once the setup holds the node; the list is for lookup and never frees.
    m_nodes.push_back(node);
    // The words may come in any order. 'virtualfinal' counts only under a blend tree and 'entry'
    // only under a state machine; elsewhere they are passed over without an error. The type checks
    // also make the casts valid.
    for (size_t i = 4; i < t.size(); ++i) {
      BlendSetupNode* parent = node->GetParentNode();
      if (t[i] == "disabled") {
        node->SetIsDisabled(true);
      } else if (t[i] == "virtualfinal" && parent && parent->GetType() == BlendTree::TYPE_ID) {
        static_cast<BlendTree*>(parent)->SetVirtualFinalNode(node);
      } else if (t[i] == "entry" && parent && parent->GetType() == BlendSetupStateMachine::TYPE_ID) {
        static_cast<BlendSetupStateMachine*>(parent)->SetEntryState(node);
      }
    }
    if (parent_is_tree_and_final(node)) {
      static_cast<BlendTree*>(node->GetParentNode())->SetFinalNode(node);
    }
    const std::string settings = Settings(t, 4);
    // Attributes are applied after the node has its parent. The two calls below run even without
    // 'set', and the builder makes them nowhere else, so parameter lines placed before the node
    // are already in the setup when they run.
    if (!settings.empty()) node->InitAttributesFromCommandLine(settings.c_str());
    node->OnUpdateAttributes();
    node->OnParametersChanged();
    return true;
  }
  static bool parent_is_tree_and_final(const BlendSetupNode* node) {
    return node->GetType() == 1 && node->GetParentNode() && node->GetParentNode()->GetType() == BlendTree::TYPE_ID;
  }

  bool Transition(const std::vector<std::string>& t) {
    if (t.size() < 4) return Fail("transition wants <state machine> <source|*> <target>");
    BlendSetupNode* machine = Find(t[1]);
    // The type check is what allows the cast to a state machine at the end.
    if (!machine || machine->GetType() != BlendSetupStateMachine::TYPE_ID) return Fail("'" + t[1] + "' is no state machine");
    BlendSetupNode* source = t[2] == "*" ? nullptr : Find(t[2]);
    BlendSetupNode* target = Find(t[3]);
    // Find and '*' both lead to a null source, so the text is compared again to tell a wildcard
    // from an unknown name.
    if ((t[2] != "*" && !source) || !target) return Fail("a transition names an unknown state");
    auto* transition = static_cast<BlendSetupDefaultTransition*>(Make("BlendSetupDefaultTransition"));
    transition->SetWildcard(source == nullptr);
    transition->SetSourceState(source);
    transition->SetTargetState(target);
    // The bound guarantees four tokens after 'layout'. In transition M A B layout 1 2 3 4 there
    // are nine tokens and 'layout' is at 4, so 4 + 4 < 9 holds; with one number fewer the layout
    // is skipped.
    for (size_t i = 4; i + 4 < t.size(); ++i) {
      if (t[i] == "layout") {
        transition->SetLayout(std::atoi(t[i + 1].c_str()), std::atoi(t[i + 2].c_str()), std::atoi(t[i + 3].c_str()),
                              std::atoi(t[i + 4].c_str()));
      }
    }
    const std::string settings = Settings(t, 4);
    if (!settings.empty()) transition->InitAttributesFromCommandLine(settings.c_str());
    static_cast<BlendSetupStateMachine*>(machine)->AddTransition(transition);
    // Stays set until the next transition, so conditions attach here even if other statements come
    // between.
    m_lastTransition = transition;
    return true;
  }

  bool Condition(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("condition wants <type string>");
    if (!m_lastTransition) return Fail("a condition before any transition");
    BlendSetupObject* o = Make(t[1]);
    if (!o || o->GetBaseType() != BlendSetupObject::BASETYPE_CONDITION) {
      delete o;
      return Fail("'" + t[1] + "' is no condition type of the kit");
    }
    const std::string settings = Settings(t, 2);
    if (!settings.empty()) o->InitAttributesFromCommandLine(settings.c_str());
    m_lastTransition->AddCondition(static_cast<BlendSetupTransitionCondition*>(o));
    return true;
  }

  bool Connect(const std::vector<std::string>& t) {
    if (t.size() != 5) return Fail("connect wants <source node> <source port id> <target node> <target port id>");
    BlendSetupNode* source = Find(t[1]);
    BlendSetupNode* target = Find(t[3]);
    if (!source || !target) return Fail("connect names an unknown node");
    // The description names ports by id, but AddConnection takes indices. A negative index means
    // the node has no port with that id.
    const int32_t out = source->FindOutputPortIndex(static_cast<uint32_t>(std::strtoul(t[2].c_str(), nullptr, 10)));
    const int32_t in = target->FindInputPortIndex(static_cast<uint32_t>(std::strtoul(t[4].c_str(), nullptr, 10)));
    if (out < 0 || in < 0) return Fail("connect names a port id the node does not have");
    target->AddConnection(source, static_cast<uint32_t>(out), static_cast<uint32_t>(in));
    return true;
  }

  bool Group(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("group wants <name> <node|->...");
    // One slot per token after the name: group Arms L - R has five tokens and gets three slots.
    auto* group = new BlendSetupNodeGroup(t[1].c_str(), static_cast<uint32_t>(t.size() - 2));
    // Added before it is filled, so the setup already holds the group if an unknown node ends the
    // loop early.
    m_setup->AddNodeGroup(group);
    for (size_t i = 2; i < t.size(); ++i) {
      BlendSetupNode* n = t[i] == "-" ? nullptr : Find(t[i]);
      if (t[i] != "-" && !n) return Fail("group names an unknown node '" + t[i] + "'");
      // Slots store name ids rather than pointers, with -1 for an empty slot.
      group->SetNode(static_cast<uint32_t>(i - 2), n ? n->GetNameId() : -1);
    }
    return true;
  }

  bool ParameterGroupLine(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("parametergroup wants <name> <parameter index>...");
    auto* group = new ParameterGroup(t[1].c_str());
    group->SetNumParameters(static_cast<uint32_t>(t.size() - 2));
    for (size_t i = 2; i < t.size(); ++i) {
      // Indices are read as signed, so -1 is accepted and stored as 0xFFFFFFFF.
      group->SetParameter(static_cast<uint32_t>(i - 2), static_cast<uint32_t>(std::strtol(t[i].c_str(), nullptr, 10)));
    }
    m_setup->AddParameterGroup(group);
    return true;
  }

  bool Preset(const std::vector<std::string>& t) {
    GameControllerSettings& pad = m_setup->GetGameControllerSettings();
    if (t[0] == "preset") {
      if (t.size() < 2) return Fail("preset wants <name> [active]");
      // The old count is the index of the new preset: with two presets the array grows to three
      // and the new one goes into slot 2.
      const uint32_t n = pad.GetNumPresets();
      pad.SetNumPresets(n + 1);
      m_preset = new GameControllerSettings::Preset(t[1].c_str());
      pad.SetPreset(n, m_preset);
      if (t.size() > 2 && t[2] == "active") pad.SetActivePreset(m_preset);
      return true;
    }
    if (!m_preset) return Fail("'" + t[0] + "' before any preset");
    if (t[0] == "presetparameter") {
      if (t.size() != 5) return Fail("presetparameter wants <axis> <value> <enabled 0|1> <parameter name>");
      auto* info = new ParameterInfo();
      info->axis = static_cast<uint8_t>(std::atoi(t[1].c_str()));
      // Keeps the low byte, so -1 becomes 255 and 256 becomes 0.
      info->value = std::atoi(t[2].c_str()) & 0xFF;
      // A text comparison: anything other than exactly 0 enables the entry.
      info->enabled = t[3] != "0";
      info->parameterName = t[4].c_str();
      m_preset->GetParameterInfos().Add(info);
      return true;
    }
    // Only presetbutton gets this far, since Line sends three statements here and two have
    // returned.
    if (t.size() != 4) return Fail("presetbutton wants <button> <mode> <text>");
    auto* info = new ButtonInfo();
    info->buttonIndex = static_cast<uint32_t>(std::atoi(t[1].c_str()) & 0xFF);
    info->mode = static_cast<uint32_t>(std::atoi(t[2].c_str()) & 0xFF);
    info->text = t[3].c_str();
    m_preset->GetButtonInfos().Add(info);
    return true;
  }

  std::string m_path;
  int m_line = 0;
  // Owned; freed by the destructor or by a new 'setup' line.
  BlendSetup* m_setup = nullptr;
  std::vector<BlendSetupNode*> m_nodes;
  BlendSetupDefaultTransition* m_lastTransition = nullptr;
  GameControllerSettings::Preset* m_preset = nullptr;
};

void PrintObject(const BlendSetupObject* o, const char* indent) {
  std::printf("%s%s %s\n", indent, o->GetTypeString(), o->CreateParameterString().AsChar());
}

}  // namespace

// The first line that holds a token decides. Blank and comment lines are skipped, and an
// unreadable or empty file gives false.
bool IsBlendSetupDescription(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::vector<std::string> t;
  while (std::getline(in, line)) {
    if (!Split(line, t)) return false;
    if (!t.empty()) return t[0] == "blendsetup";
  }
  return false;
}

// Errors travel through ok instead of early returns, so the shutdown calls run on every path. The
// inner block destroys the builder, and with it the setup, while the kit is still up. out is left
// untouched if the description fails; otherwise it is filled even if the writer reports failure,
// so go by the return value.
bool WriteBlendSetup(const std::string& path, bool bigEndian, std::vector<uint8_t>& out) {
  MCore::Initialize();
  AnimKit::InitializeAnimKit();
  bool ok = false;
  {
    std::ifstream in(path, std::ios::binary);
    Builder b(path);
    std::string line;
    int number = 0;
    ok = static_cast<bool>(in);
    if (!in) std::fprintf(stderr, "akitmake: cannot read %s\n", path.c_str());
    while (ok && std::getline(in, line)) ok = b.Line(++number, line);
    if (ok && (!b.Setup() || !b.Setup()->GetRootStateMachine())) {
      ok = b.Fail("a blend setup needs 'setup' and a root node");
    }
    if (ok) {
      AnimKit::KitFileWriter w(bigEndian);
      // Version 2 node records: a Parameters node then makes its ports on load.
      ok = AnimKit::WriteBlendSetupFile(*b.Setup(), w, 2);
      out = w.Data();
    }
  }
  AnimKit::ShutdownAnimKit();
  MCore::Shutdown();
  return ok;
}

// Returns 0 or 1 in the style of an exit code. Unlike WriteBlendSetup it does not start or shut
// down the kit, which is left to the caller.
int DumpBlendSetup(const char* path) {
  BlendSetup* setup = AnimKit::GetImporter()->LoadBlendSetupFromFile(path);
  if (!setup) {
    std::fprintf(stderr, "akitmake: %s is not a blend setup file the importer loads\n", path);
    return 1;
  }
  std::printf("blend setup '%s' nodes %u parameters %u groups %u parameter groups %u presets %u\n", setup->GetName(),
              setup->GetNumNodeObjects(), setup->GetNumParameters(), setup->GetNumNodeGroups(),
              setup->GetNumParameterGroups(), setup->GetGameControllerSettings().GetNumPresets());
  for (uint32_t i = 0; i < setup->GetNumParameters(); ++i) {
    const MCore::AttributeSettings* p = setup->GetParameter(i);
    MCore::String value;
    // A parameter without a default value prints an empty text.
    if (p->GetDefaultValue()) p->GetDefaultValue()->ConvertToString(value);
    std::printf("parameter '%s' internal '%s' interface %u default %s\n", p->GetName(), p->GetInternalName(),
                p->GetInterfaceType(), value.AsChar());
  }
  for (uint32_t i = 0; i < setup->GetNumNodeObjects(); ++i) {
    const BlendSetupNode* n = setup->GetNode(i);
    std::printf("node '%s' parent '%s' connections %u: ", n->GetName(), n->GetParentNode() ? n->GetParentNode()->GetName() : "",
                n->GetNumConnections());
    PrintObject(n, "");
    for (uint32_t t = 0; t < n->GetNumTransitions(); ++t) {
      const auto* tr = static_cast<const BlendSetupDefaultTransition*>(n->GetTransition(t));
      // A null source prints as '*', the same sign the description uses for a wildcard.
      std::printf("  transition '%s' -> '%s': ", tr->GetSourceState() ? tr->GetSourceState()->GetName() : "*",
                  tr->GetTargetState() ? tr->GetTargetState()->GetName() : "");
      PrintObject(tr, "");
      for (uint32_t c = 0; c < tr->GetNumConditions(); ++c) PrintObject(tr->GetCondition(c), "    condition ");
    }
  }
  for (uint32_t i = 0; i < setup->GetNumNodeGroups(); ++i) {
    std::printf("group '%s' nodes %u\n", setup->GetNodeGroup(i)->GetName(), setup->GetNodeGroup(i)->GetNumNodes());
  }
  // The loaded setup belongs to this function; the names printed above are read from it, so it
  // goes last.
  delete setup;
  return 0;
}

}  // namespace AkitMakeBlendSetup
