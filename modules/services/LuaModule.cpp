/*
 * Runs the game's Lua scripts in one restricted state. The constructor creates the state on its
 * own memory pool, opens the chosen libraries, puts native replacements over the file functions,
 * runs the bootstrap script and then adds the game's libraries. Loading and running are two steps
 * joined by the Lua stack: a load leaves a chunk on top and RunLoaded consumes it. Native
 * functions called by scripts raise Lua errors, while the methods called by the engine report
 * failure through their result and the log and remove the error message from the stack.
 */
#include "modules/services/LuaModule.h"

#include "gamelibs/lua/LuaGame.h"
#include "gamelibs/lua/LuaGworld.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

#include "gamelibs/lua/LuaLog.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/FileSystem.h"

const ClassID LuaModule::s_ClassID("LuaModule", &ILuaModule::s_ClassID);

// The environment's native functions (named apart: folders compile their files together).
namespace LuaModuleEnvironment {

constexpr const char* kPackageConfig = "/\n;\n?\n!\n-\n";

// Lives in LoadGameFile's frame for the whole lua_load, because Lua still reads the returned
// buffer after the reader function has returned.
struct FileReader {
  KIV::GFile* file;
  char buffer[LuaModule::kReadBufferSize];
};

const char* ReadGameFile(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<FileReader*>(data);
  *size = KIV::fread(reader->buffer, 1, sizeof(reader->buffer), reader->file);
  // A null piece tells Lua that the text has ended, so an empty file loads as an empty chunk.
  return *size > 0 ? reader->buffer : nullptr;
}

// "print": the arguments through the global "tostring", joined by tabs, as one log line.
int Print(lua_State* L) {
  const int count = lua_gettop(L);
  if (count == 0) return 0;
  std::string text;
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= count; ++i) {
    // The global "tostring" stays on top between rounds. Its copy is consumed by the call, and
    // popping the result brings the original back to -1.
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* piece = lua_tolstring(L, -1, &length);
    if (piece == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) text += '\t';
    text.append(piece, length);
    lua_pop(L, 1);
  }
  text += '\n';
  // The log ends its lines itself.
  LuaForKiv::LuaLog().Info("%.*s", static_cast<int>(text.size() - 1), text.c_str());
  return 0;
}

int LoadFileFunction(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  switch (LuaModule::LoadGameFile(L, path)) {
    case LuaModule::FileLoad::Loaded:
      return 1;
    case LuaModule::FileLoad::LoadError:
      lua_pushnil(L);
      // Puts nil below the message, so that the script receives nil first and the message second.
      lua_insert(L, -2);
      return 2;
    case LuaModule::FileLoad::NotOpened:
      break;
  }
  return luaL_error(L, "Unable to open file %s", path);
}

int DoFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // Drops extra arguments so that only the path lies below the chunk. If the chunk returns 3
  // values the top is 4, and 4 - 1 gives the 3 results to hand back.
  lua_settop(L, 1);
  switch (LuaModule::LoadGameFile(L, path)) {
    case LuaModule::FileLoad::Loaded:
      lua_call(L, 0, LUA_MULTRET);
      return lua_gettop(L) - 1;
    case LuaModule::FileLoad::LoadError:
      // The load message is already on top of the stack, which is where lua_error takes its value
      // from.
      return lua_error(L);
    case LuaModule::FileLoad::NotOpened:
      break;
  }
  return luaL_error(L, "Unable to open file %s", path);
}

// The tables being written, outermost first: a table met again while it is being written holds
// itself and is not entered a second time.
using DumpPath = std::vector<const void*>;

void DumpValueOn(lua_State* L, std::ostream& out, int index, int depth, DumpPath& path);

void DumpTableOn(lua_State* L, std::ostream& out, int index, int depth, DumpPath& path) {
  // The key and value pushed below would shift a relative index, so it is made absolute first.
  index = lua_absindex(L, index);
  // Returning here, before the path grows, keeps its push and pop paired.
  if (!lua_checkstack(L, 3)) return;
  path.push_back(lua_topointer(L, index));
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    for (int i = 0; i < depth; ++i) out << "   ";
    out << '[';
    DumpValueOn(L, out, -2, depth, path);
    out << "] : ";
    DumpValueOn(L, out, -1, depth, path);
    out << '\n';
    // Removes the value only: lua_next needs the key on top to find the next entry.
    lua_pop(L, 1);
  }
  // Leaving the path here lets a table that two sibling entries share be written in full both
  // times; only a table inside itself is cut short.
  path.pop_back();
}

void DumpValueOn(lua_State* L, std::ostream& out, int index, int depth, DumpPath& path) {
  char number[64];
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      out << (lua_toboolean(L, index) != 0 ? '1' : '0');
      break;
    case LUA_TNUMBER:
      // The value passes through float precision, so 16777217 is written as 16777216.000000. The
      // longest finite float takes 47 characters with its sign and six decimals, which fits the
      // buffer.
      std::snprintf(number, sizeof(number), "%f", static_cast<double>(static_cast<float>(lua_tonumber(L, index))));
      out << number;
      break;
    case LUA_TSTRING: {
      size_t length = 0;
      // Reached for real strings only. lua_tolstring would turn a number key into a string in
      // place and so confuse the lua_next loop of DumpTableOn.
      const char* text = lua_tolstring(L, index, &length);
      out << '\'';
      out.write(text, static_cast<std::streamsize>(length));
      out << '\'';
      break;
    }
    case LUA_TTABLE: {
      const void* table = lua_topointer(L, index);
      if (depth >= LuaModule::kMaxDumpDepth || std::find(path.begin(), path.end(), table) != path.end()) {
        out << "{...}";
        break;
      }
      out << "{\n";
      DumpTableOn(L, out, index, depth + 1, path);
      out << '}';
      break;
    }
    default:
      out << luaL_typename(L, index);
      break;
  }
}

int StackDump(lua_State* L) {
  std::ostringstream stream;
  const int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) LuaModule::DumpValue(L, stream, i, 0) << '\n';
  const std::string out = stream.str();
  // An empty stack logs nothing, and the check also keeps size() - 1 from wrapping around.
  // Otherwise the last newline is left off.
  if (!out.empty()) LuaForKiv::LuaLog().Info("%.*s", static_cast<int>(out.size() - 1), out.c_str());
  return 0;
}

int IsReadable(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  KIV::GFile* file = KIV::fopen(path, KIV::kFileRead);
  if (file != nullptr) KIV::fclose(file);
  lua_pushboolean(L, file != nullptr);
  return 1;
}

// "require", with the "package" table as its upvalue.
int Require(lua_State* L) {
  // The stack slots are fixed from here on: 1 is the name, 2 the table of loaded modules and 3 the
  // searchers. A module already loaded is returned without asking a searcher.
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");  // 2
  lua_getfield(L, 2, name);
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "searchers");  // 3
  if (!lua_istable(L, 3)) return luaL_error(L, "package.searchers must be a table");
  luaL_Buffer explanations;
  luaL_buffinit(L, &explanations);  // may take a stack slot: the searchers stay at 3
  for (int i = 1;; ++i) {
    lua_rawgeti(L, 3, i);
    // The first nil entry ends the list. OpenEnvironment leaves the list empty, so until a
    // searcher is added a module that is not loaded yet ends here with no explanation after the
    // colon.
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      luaL_pushresult(&explanations);
      return luaL_error(L, "module not found: %s", lua_tostring(L, -1));
    }
    lua_pushstring(L, name);
    lua_call(L, 1, 2);
    if (lua_isfunction(L, -2)) break;  // the loader and its extra value
    if (lua_isstring(L, -2)) {
      // Drops the extra value so that the searcher's explanation is on top, where luaL_addvalue
      // expects it.
      lua_pop(L, 1);
      luaL_addvalue(&explanations);
    } else {
      lua_pop(L, 2);
    }
  }
  // The loader and its extra value are on top: call it with the name and that value.
  lua_pushstring(L, name);
  // Turns loader, extra value, name into loader, name, extra value, the order the call needs.
  lua_insert(L, -2);
  lua_call(L, 2, 1);
  if (!lua_isnil(L, -1)) lua_setfield(L, 2, name);
  // Read again because the loader may have stored the module itself and returned nil. If there is
  // still nothing, true is stored, so that a later "require" does not run the loader again.
  lua_getfield(L, 2, name);
  if (lua_isnil(L, -1)) {
    lua_pushboolean(L, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, 2, name);
  }
  return 1;
}

struct StandardLibrary {
  const char* name;
  lua_CFunction open;
};
const StandardLibrary kStandardLibraries[] = {
    {"_G", luaopen_base},     {"coroutine", luaopen_coroutine}, {"table", luaopen_table},
    {"string", luaopen_string}, {"bit32", luaopen_bit32},       {"math", luaopen_math},
};

}  // namespace LuaModuleEnvironment

using namespace LuaModuleEnvironment;

// Expects the function, and any arguments already counted, on the stack as GetFunction left them.
// lua_pcall removes them whether it succeeds or fails, leaving either the results or one message,
// and both are popped here. ReadResults therefore has to leave the results in place.
bool ILuaModule::FunctionCall::operator()(CallArguments& arguments) {
  if (m_state == nullptr) return false;
  const int argumentCount = m_argumentCount + arguments.Push(m_state);
  const int results = arguments.GetResultCount();
  if (lua_pcall(m_state, argumentCount, results, 0) != LUA_OK) {
    const char* message = lua_tostring(m_state, -1);
    LuaForKiv::LuaLog().Warning("a script call failed: %s", message != nullptr ? message : "(no message)");
    lua_pop(m_state, 1);
    return false;
  }
  arguments.ReadResults(m_state, results);
  lua_pop(m_state, results);
  return true;
}

LuaModule::LuaModule() : m_Memory(kInitialPoolSize, KIV::Hash64("LuaAlloc")) {
  // Lua allocates during this call, so the pool must already be built; members are initialized
  // before the constructor's body runs.
  m_pState = lua_newstate(&LuaModule::Allocate, this);
  if (m_pState == nullptr) {
    LuaForKiv::LuaLog().Error("the script state could not be created");
    return;
  }
  OpenEnvironment();
  // Runs before "Game" and "Gworld" are registered, so the script's top-level code cannot use
  // those globals.
  if (LoadFile(kBootstrapScript)) m_bBootstrapRan = RunLoaded();
  // The game's own libraries, as globals.
  RequireLibrary("Game", LuaForKiv::OpenGame, true);
  RequireLibrary("Gworld", LuaForKiv::OpenGworld, true);
  LuaForKiv::LuaLog().Info("the script state is created (\"%s\" %s)", kBootstrapScript,
                           m_bBootstrapRan ? "ran" : "did not run");
}

LuaModule::~LuaModule() {
  // Closing frees every block through Allocate, so it has to happen here, while m_Memory still
  // exists.
  if (m_pState != nullptr) lua_close(m_pState);
  m_pState = nullptr;
}

// Follows Lua's allocator contract: size 0 frees the block, and a null block asks for a new one.
// After a null result Lua collects garbage and tries again, so the out-of-memory flag can be set
// although the script went on.
void* LuaModule::Allocate(void* user, void* block, size_t, size_t newSize) {
  auto* module = static_cast<LuaModule*>(user);
  if (newSize == 0) {
    module->m_Memory.Free(block);
    return nullptr;
  }
  void* result = module->m_Memory.Reallocate(block, newSize);
  if (result == nullptr) module->m_bOutOfMemory = true;
  return result;
}

void LuaModule::OpenEnvironment() {
  lua_State* L = m_pState;
  // The libraries come first because the base library brings its own "print", "loadfile" and
  // "dofile", which the registrations below replace. Opening it later would bring the originals
  // back.
  for (const StandardLibrary& library : kStandardLibraries) RequireLibrary(library.name, library.open, true);
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_PRELOAD");
  lua_pop(L, 1);

  RegisterFunction("print", Print);
  RegisterFunction("loadfile", LoadFileFunction);
  RegisterFunction("dofile", DoFile);
  RegisterFunction("stackDump", StackDump);

  lua_createtable(L, 0, 8);
  lua_pushstring(L, kPackageConfig);
  lua_setfield(L, -2, "config");
  // The same table that Require and luaL_requiref use, not a copy, so a script that clears an
  // entry makes the next "require" load that module again.
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_setfield(L, -2, "loaded");
  luaL_getsubtable(L, LUA_REGISTRYINDEX, "_PRELOAD");
  lua_setfield(L, -2, "preload");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "searchpath");
  lua_newtable(L);
  lua_setfield(L, -2, "searchers");
  lua_pushcfunction(L, IsReadable);
  lua_setfield(L, -2, "isReadable");
  // One reference becomes the global and the other Require's upvalue. Assigning a new global
  // "package" leaves "require" unchanged, while replacing package.searchers takes effect.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "package");
  lua_pushcclosure(L, Require, 1);
  lua_setglobal(L, "require");
}

std::ostream& LuaModule::DumpValue(lua_State* state, std::ostream& out, int index, int depth) {
  DumpPath path;
  DumpValueOn(state, out, index, depth, path);
  return out;
}

void LuaModule::DumpTable(lua_State* state, std::ostream& out, int index, int depth) {
  if (lua_type(state, index) != LUA_TTABLE) return;
  DumpPath path;
  DumpTableOn(state, out, index, depth, path);
}

LuaModule::FileLoad LuaModule::LoadGameFile(lua_State* state, const char* path) {
  FileReader reader;
  reader.file = KIV::fopen(path, KIV::kFileRead);
  if (reader.file == nullptr) return FileLoad::NotOpened;
  // The "@" marks the chunk name as a file name, so Lua's messages show the path and line.
  const std::string chunkName = std::string("@") + path;
  const int status = lua_load(state, ReadGameFile, &reader, chunkName.c_str(), nullptr);
  // lua_load returns errors as a status instead of raising them, so the file is closed after a
  // failed load too.
  KIV::fclose(reader.file);
  return status == LUA_OK ? FileLoad::Loaded : FileLoad::LoadError;
}

void LuaModule::PopError(const char* what) {
  const char* message = lua_tostring(m_pState, -1);
  // Copied before the pop, since Lua may collect the string once it is off the stack. An error
  // value that is neither string nor number gives no text.
  m_LastError = message != nullptr ? message : "(no message)";
  LuaForKiv::LuaLog().Warning("%s: %s", what, m_LastError.c_str());
  lua_pop(m_pState, 1);
}

// Runs the chunk on top of the stack and discards its results. The chunk is consumed even on
// failure, so running it again needs another load.
bool LuaModule::RunLoaded() {
  if (m_pState == nullptr || lua_gettop(m_pState) == 0) return false;
  if (lua_pcall(m_pState, 0, 0, 0) == LUA_OK) return true;
  PopError("a script failed");
  return false;
}

bool LuaModule::LoadString(const char* text) {
  if (m_pState == nullptr || text == nullptr) return false;
  if (luaL_loadstring(m_pState, text) == LUA_OK) return true;
  PopError("a script text did not load");
  return false;
}

bool LuaModule::LoadFile(const char* path) {
  if (m_pState == nullptr || path == nullptr) return false;
  switch (LoadGameFile(m_pState, path)) {
    case FileLoad::Loaded:
      return true;
    case FileLoad::LoadError:
      PopError("a script file did not load");
      return false;
    case FileLoad::NotOpened:
      break;
  }
  // Nothing was pushed in this case, so PopError would remove a value that belongs to someone
  // else.
  m_LastError = std::string("Unable to open file ") + path;
  LuaForKiv::LuaLog().Warning("the script \"%s\" could not be opened", path);
  return false;
}

void LuaModule::RequireLibrary(const char* name, NativeFunction opener, bool global) {
  if (m_pState == nullptr) return;
  luaL_requiref(m_pState, name, opener, global ? 1 : 0);
  lua_pop(m_pState, 1);
}

void LuaModule::RegisterLibrary(const char* name, const Function* functions) {
  if (m_pState == nullptr) return;
  int count = 0;
  // The array must end with an entry whose name is null or empty. A null array registers an empty
  // table.
  for (const Function* f = functions; f != nullptr && f->name != nullptr && f->name[0] != '\0'; ++f) ++count;
  lua_createtable(m_pState, 0, count);
  for (int i = 0; i < count; ++i) {
    lua_pushcfunction(m_pState, functions[i].function);
    lua_setfield(m_pState, -2, functions[i].name);
  }
  // Also entered among the loaded modules, so "require" with this name returns the table without a
  // searcher.
  luaL_getsubtable(m_pState, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushvalue(m_pState, -2);
  lua_setfield(m_pState, -2, name);
  lua_pop(m_pState, 1);
  lua_setglobal(m_pState, name);
}

void LuaModule::RegisterFunction(const char* name, NativeFunction function) {
  if (m_pState == nullptr) return;
  lua_pushcfunction(m_pState, function);
  lua_setglobal(m_pState, name);
}

void LuaModule::SetRegistryValue(const char* name, void* value) {
  if (m_pState == nullptr) return;
  // Lua keeps only the address and does not own the object, which must outlive its use by scripts.
  lua_pushlightuserdata(m_pState, value);
  lua_setfield(m_pState, LUA_REGISTRYINDEX, name);
}

ILuaModule::FunctionCall LuaModule::GetFunction(const char* name) {
  if (m_pState == nullptr) return FunctionCall(nullptr, 0);
  // An undefined name pushes nil. That shows only when the call is made, which then fails and is
  // logged.
  lua_getglobal(m_pState, name);
  return FunctionCall(m_pState, 0);
}
