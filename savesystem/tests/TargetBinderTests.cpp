// Save targets and target binders, and the binder registry over a small configured package set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Action.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/stream/Serializer.h"
#include "savesystem/targets/Targets.h"
#include "SaveTestRecords.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using namespace SaveSystem;

// A record whose base class alone declares "OnPreSave".
struct CountedBase {
  // OnPreSave raises this by one, so a test can tell a hook that ran once from one that was
  // skipped or ran twice.
  int preSaves = 0;
  void OnPreSave() { ++preSaves; }
  static KIV::Metadata::Class* GetMetadata() {
    // These function statics are initialised in the order written. The list points at the action,
    // the container at the list and the class at the container, so the order must stay.
    static KIV::Metadata::ActionImpl<CountedBase> s_preSave("OnPreSave", &CountedBase::OnPreSave);
    static const KIV::Metadata::Action* const s_list[] = {&s_preSave};
    static KIV::Metadata::ActionContainer<CountedBase> s_actions(s_list, 1);
    static KIV::Metadata::Class s_class(sizeof(CountedBase), nullptr, 0, "savetest::CountedBase", nullptr, 0, nullptr,
                                        nullptr, &s_actions);
    return &s_class;
  }
};
// Declares no actions of its own: its class passes null for them and names CountedBase as parent.
// OnPreSave can therefore be reached only by walking up to the base metadata.
struct CountedRecord : CountedBase {
  KIV::int32 value = 0;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(CountedRecord), nullptr, 0, "savetest::CountedRecord",
                                        CountedBase::GetMetadata(), 0, nullptr, nullptr, nullptr);
    static KIV::Metadata::Property s_properties[1];
    // The class and property array are statics shared by every call, so the property is filled in
    // and attached on the first pass only. Later calls return the finished class.
    if (build.First()) {
      savetest::Saved(MakeProperty<GInt>(s_properties[0], "Value", offsetof(CountedRecord, value), 4, false));
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

// Shows the two call orders. Saving is SetObject, Prepare, Open, read the buffer, Close; loading
// is SetObject, SetLoadSize, Open, fill the buffer, Close.
TEST(SaveTargetTest, MetadataTargetSavesLoadsAndRunsBaseActionOnce) {
  SerializerRegistry registry;
  CountedRecord record;
  record.value = 77;
  MetadataElementTarget save(&registry);
  save.SetObject(CountedRecord::GetMetadata(), &record);
  ASSERT_TRUE(save.Prepare());
  KIV::uint8* buffer = nullptr;
  ASSERT_EQ(save.Open(ElementTarget::kModeSave, &buffer), SUCCESS);
  // The count covers Prepare and Open together, so it would be 2 if both ran the hook.
  EXPECT_EQ(record.preSaves, 1);
  // The bytes are copied before Close, so the copy does not depend on the target keeping its
  // buffer afterwards.
  std::vector<KIV::uint8> bytes(buffer, buffer + save.GetSize());
  EXPECT_EQ(save.Close(), SUCCESS);

  CountedRecord loaded;
  MetadataElementTarget load(&registry);
  load.SetObject(CountedRecord::GetMetadata(), &loaded);
  // The size has to be known before Open, because Open hands out the buffer that the memcpy then
  // fills with that many bytes.
  load.SetLoadSize(bytes.size());
  ASSERT_EQ(load.Open(ElementTarget::kModeLoad, &buffer), SUCCESS);
  std::memcpy(buffer, bytes.data(), bytes.size());
  EXPECT_EQ(load.Close(), SUCCESS);
  EXPECT_EQ(loaded.value, 77);

  // A damaged block fails as corrupted and leaves the object.
  CountedRecord other;
  MetadataElementTarget damaged(&registry);
  damaged.SetObject(CountedRecord::GetMetadata(), &other);
  damaged.SetLoadSize(bytes.size());
  ASSERT_EQ(damaged.Open(ElementTarget::kModeLoad, &buffer), SUCCESS);
  std::memcpy(buffer, bytes.data(), bytes.size());
  // The XOR flips the top bit of the last byte, so the byte differs from the saved one whatever it
  // held: 0x05 would become 0x85.
  buffer[bytes.size() - 1] ^= 0x80;
  // Open succeeded before the bytes arrived, so damage can first be reported here, when the filled
  // buffer is read.
  EXPECT_EQ(damaged.Close(), CORRUPTED);
}

TEST(SaveTargetTest, BufferSizeRules) {
  // Memory target bound to 100 bytes, block of 120.
  std::vector<KIV::uint8> hundred(100);
  MemBufferElementTarget memory;
  ASSERT_TRUE(memory.Bind(hundred.data(), hundred.size(), nullptr));
  memory.SetLoadSize(120);
  // 120 bytes do not fit in the 100 bound, and the refusal comes from Open rather than from
  // SetLoadSize.
  EXPECT_EQ(memory.Open(ElementTarget::kModeLoad, nullptr), BUFFER_TOO_SMALL);
  // A null buffer with a nonzero size is refused, and the earlier binding to the 100 bytes is
  // dropped as well, as the next check shows.
  EXPECT_FALSE(memory.Bind(nullptr, 5, nullptr));
  EXPECT_FALSE(memory.IsBound());

  // Raw buffer of 64 bytes beside an object that serialises to 60.
  SerializerRegistry registry;
  savetest::OneInt record;
  SerializerContext context{&registry, true, 0};
  // Guards the premise of this case: if the record ever serialised to exactly 64 bytes, the raw
  // buffer would match and the error expected below would prove nothing.
  ASSERT_NE(context.CalculateSize(savetest::OneInt::GetMetadata(), &record), 64);
  std::vector<KIV::uint8> raw(64);
  MetadataElementTarget target(&registry);
  target.SetObject(savetest::OneInt::GetMetadata(), &record);
  target.SetExternalBuffer(raw.data(), raw.size());
  // Prepare accepts the pair; the size mismatch is reported only by Open.
  ASSERT_TRUE(target.Prepare());
  EXPECT_EQ(target.Open(ElementTarget::kModeSave, nullptr), CORRUPTED);
  target.Close();

  // Unbound metadata target without raw binding.
  MetadataElementTarget unbound(&registry);
  EXPECT_FALSE(unbound.Prepare());
  EXPECT_EQ(unbound.Open(ElementTarget::kModeSave, nullptr), INVALID_TARGETS);

  // Text target of capacity 4 given ten characters.
  char16_t text[4] = {u'x', u'x', u'x', u'x'};
  TextDeviceTarget name;
  // Nothing is bound yet, so there is nowhere to put the text and SetText returns false.
  EXPECT_FALSE(name.SetText(u"abc"));
  name.BindWideBuffer(text, 4);
  // The capacity of 4 includes the terminator, so three characters are kept and the cut still
  // counts as success. The array starts full of x, so the terminator has to come from SetText.
  EXPECT_TRUE(name.SetText(u"0123456789"));
  EXPECT_EQ(std::u16string(name.GetText()), u"012");
  TextLib::TextEntry entry;
  TextDeviceTarget described;
  described.BindTextEntry(&entry);
  // Also ten characters, but a bound TextEntry keeps them all, unlike the four-unit buffer above.
  EXPECT_TRUE(described.SetText(u"Lap record"));
  EXPECT_EQ(std::u16string(described.GetText()), u"Lap record");

  FileElementTarget file;
  // A path of blanks and tabs counts as no path, while a leading blank before a real name does not
  // stop the binding.
  file.SetPath("  \t ");
  EXPECT_FALSE(file.IsBound());
  file.SetPath(" a.sav");
  EXPECT_TRUE(file.IsBound());
}

// A core with one package: "Header" serializable, "Body" memory, user-defined name.
class BinderRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* package = MemNew<PackageDescriptor>();
    package->m_PackageId = CObjectId("Pack");
    package->m_bHasUserDefinedName = true;
    for (auto [id, contains] : {std::pair{"Header", 1}, std::pair{"Body", 2}}) {
      auto* file = MemNew<SaveFileDescriptor>();
      file->m_Id = CObjectId(id);
      file->m_iContains = contains;
      package->m_SaveFiles.PushBack(file);
    }
    // The package goes into the core before CreatePackageMaps runs, since the registry builds its
    // maps from the core it was given.
    m_core.InsertPackage(package);
    m_registry.SetCore(&m_core);
    m_registry.CreatePackageMaps();
  }

  // Members are destroyed in reverse order, so the registry, which holds a pointer to the core,
  // goes before it.
  SaveSystemCore m_core;
  BinderRegistry m_registry;
  const CObjectId m_pack{"Pack"};
  const CObjectId m_header{"Header"};
  const CObjectId m_body{"Body"};
};

TEST_F(BinderRegistryTest, RegistrationRules) {
  auto* raw = MemNew<RawBufferTargetBinder>();
  // The refused binder stays alive and with the caller: the same pointer is registered for "Body"
  // next.
  EXPECT_FALSE(m_registry.Register(m_pack, m_header, raw));  // serializable element
  EXPECT_TRUE(m_registry.Register(m_pack, m_body, raw));
  auto* second = MemNew<RawBufferTargetBinder>();
  EXPECT_TRUE(m_registry.Register(m_pack, m_body, second));  // taken: kept, not used
  EXPECT_EQ(m_registry.Find(m_pack, m_body), raw);
  // This binder lives on the stack, so a refused Register must not take ownership of it. The same
  // holds for notText below.
  RawBufferTargetBinder unknownPackage;
  EXPECT_FALSE(m_registry.Register(CObjectId("Other"), m_body, &unknownPackage));
  auto* text = MemNew<TextTargetBinder>();
  EXPECT_TRUE(m_registry.Register(m_pack, CustomNameId(), text));
  EXPECT_FALSE(m_registry.Register(m_pack, CustomDescriptionId(), text));  // no user-defined description
  RawBufferTargetBinder notText;
  EXPECT_FALSE(m_registry.Register(m_pack, CustomNameId(), &notText));

  // The mended Unregister: the first binder goes; the unused second one stays owned and usable.
  const int records = m_registry.GetRecordCount();
  m_registry.Unregister(raw);
  EXPECT_EQ(m_registry.GetRecordCount(), records - 1);
  // The second binder does not move up by itself when the first goes; it has to be registered
  // again.
  EXPECT_EQ(m_registry.Find(m_pack, m_body), nullptr);
  EXPECT_TRUE(m_registry.Register(m_pack, m_body, second));
  EXPECT_EQ(m_registry.Find(m_pack, m_body), second);
  m_registry.Unregister(second);
  // Registering the second binder again added no record, or the count here would be records - 1.
  EXPECT_EQ(m_registry.GetRecordCount(), records - 2);

  // A binder that was never registered is destroyed (the sanitizer build sees a leak otherwise).
  m_registry.Unregister(MemNew<RawBufferTargetBinder>());
  EXPECT_EQ(TemplateBinderFactory::GetInstance()->Create(0x1234), nullptr);
}

// The same package and group id are bound twice, with the group's file list changed in between, to
// show that a metadata binder uses its object only for a listed element.
TEST_F(BinderRegistryTest, GroupsDecideWhetherTheObjectIsUsed) {
  auto* groups = m_registry.CreateGroupList(m_pack);
  ASSERT_NE(groups, nullptr);
  auto* group = MemNew<BinderGroup>();
  group->m_GroupId = CObjectId("HeaderOnly");
  group->m_FileIds.PushBack(m_header);
  groups->PushBack(group);

  savetest::OneInt object;
  auto* metadata = MemNew<MetadataTargetBinder>();
  // The object is on the stack, so the last argument leaves its ownership with the test.
  metadata->SetObject(&object, savetest::OneInt::GetMetadata(), false);
  ASSERT_TRUE(m_registry.Register(m_pack, m_header, metadata));
  std::vector<KIV::uint8> body(16);
  auto* raw = MemNew<RawBufferTargetBinder>();
  raw->SetBuffer(body.data(), body.size(), nullptr);
  ASSERT_TRUE(m_registry.Register(m_pack, m_body, raw));

  SerializerRegistry serializers;
  MetadataElementTarget header(&serializers);
  header.SetElementId(m_header);
  MemBufferElementTarget bodyTarget;
  bodyTarget.SetElementId(m_body);
  BaseTarget* targets[] = {&header, &bodyTarget};
  const CObjectId groupId("HeaderOnly");
  EXPECT_TRUE(m_registry.BindTargets(m_pack, &groupId, targets, 2, nullptr, nullptr));
  EXPECT_TRUE(header.IsBound());
  // "Body" is not in the group either, yet it binds, because its binder already has a raw buffer.
  EXPECT_TRUE(bodyTarget.IsBound());

  // A group that leaves "Header" out: the metadata binder needs a raw buffer and has none.
  group->m_FileIds[0] = m_body;
  // The group was edited through the pointer already handed to the list, so BindTargets must read
  // the list at call time. A fresh target shows the result without the earlier binding.
  MetadataElementTarget header2(&serializers);
  header2.SetElementId(m_header);
  BaseTarget* second[] = {&header2};
  EXPECT_FALSE(m_registry.BindTargets(m_pack, &groupId, second, 1, nullptr, nullptr));
  EXPECT_FALSE(header2.IsBound());
  // Ending the operation succeeds even after a failed bind.
  EXPECT_TRUE(m_registry.EndOperation());
}

TEST_F(BinderRegistryTest, OwnedObjectIsReleasedAtTheEndOfTheOperation) {
  auto* metadata = MemNew<MetadataTargetBinder>();
  // No object is passed, only the class and the ownership flag, and the binder reports ownership
  // at once, before anything is bound.
  metadata->SetObject(nullptr, savetest::Node::GetMetadata(), true);
  EXPECT_TRUE(metadata->OwnsObject());
  ASSERT_TRUE(m_registry.Register(m_pack, m_header, metadata));
  EXPECT_TRUE(m_registry.EndOperation());
  // The binder stays registered and can still be queried; only its object is gone.
  EXPECT_FALSE(metadata->OwnsObject());
}

}  // namespace
