#pragma once
// LuaModule: the game's script state, created by the start-up phase's controller and found by
// other modules through ILuaModule. The environment is restricted: the base, coroutine, table,
// string, bit32 and math libraries, no input/output, operating-system or debug library, and file
// access ("loadfile", "dofile", "require" through "package.searchers") only through the game's
// file system. "data/scripts/bootstrap.lua" runs once at creation.
//
// The state allocates from its own pool so that script garbage does not fragment the engine heap.
// It is used from the main thread only.
#include <iosfwd>
#include <string>

#include "kiv/core/TlsfAllocatorPolicy.h"
#include "modules/ModuleInterfaces.h"

class LuaModule : public ILuaModule {
 public:
  static const ClassID s_ClassID;  // "LuaModule", parent "ILuaModule"
  static constexpr const char* kBootstrapScript = "data/scripts/bootstrap.lua";
  static constexpr size_t kInitialPoolSize = 0x100000;
  // Script text is read from the game files in pieces of this size.
  static constexpr size_t kReadBufferSize = 4096;

  // Builds the environment and runs the bootstrap script (a missing or failing one is reported and
  // leaves the environment without bootstrap code).
  LuaModule();
  ~LuaModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }

  bool RunLoaded() override;
  bool LoadString(const char* text) override;
  bool LoadFile(const char* path) override;
  void RequireLibrary(const char* name, NativeFunction opener, bool global) override;
  void RegisterLibrary(const char* name, const Function* functions) override;
  void RegisterFunction(const char* name, NativeFunction function) override;
  void SetRegistryValue(const char* name, void* value) override;
  FunctionCall GetFunction(const char* name) override;

  lua_State* GetState() const { return m_pState; }
  // Set once an allocation of the state could not be served.
  bool IsOutOfMemory() const { return m_bOutOfMemory; }
  KIV::TlsfAllocatorPolicy& GetMemory() { return m_Memory; }
  // The message of the last failed load or run ("" when none failed yet).
  const std::string& GetLastError() const { return m_LastError; }
  // Whether the bootstrap script loaded and ran without an error.
  bool HasRunBootstrap() const { return m_bBootstrapRan; }

  // How a file load ended.
  enum class FileLoad { Loaded, NotOpened, LoadError };
  // Loads the file of the game file system as a chunk named "@path". Loaded: the chunk is on top of
  // the stack; LoadError: the message is; NotOpened: nothing is pushed.
  static FileLoad LoadGameFile(lua_State* state, const char* path);

  // Writes the value at the stack index as text: a boolean as 1 or 0, a number as a float, a string
  // between quotes, a table as "{", its entries and "}", anything else as its type name. A table
  // that is already being written (one that holds itself) or one nested deeper than kMaxDumpDepth
  // is written as "{...}".
  static std::ostream& DumpValue(lua_State* state, std::ostream& out, int index, int depth);
  // Writes each entry of the table at the index on its own line, indented by "   " per depth level:
  // "[", the key, "] : ", the value.
  static void DumpTable(lua_State* state, std::ostream& out, int index, int depth);
  static constexpr int kMaxDumpDepth = 32;

 private:
  static void* Allocate(void* user, void* block, size_t oldSize, size_t newSize);
  void OpenEnvironment();
  // Keeps and reports the message on top of the stack, then pops it.
  void PopError(const char* what);

  lua_State* m_pState = nullptr;
  KIV::TlsfAllocatorPolicy m_Memory;
  bool m_bOutOfMemory = false;
  bool m_bBootstrapRan = false;
  std::string m_LastError;
};
