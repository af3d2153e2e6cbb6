-- Bootstrap: run once when the script state is created, before any module registers its libraries.
-- It teaches "require" where the game's own scripts live: a module "a.b" is the file
-- "data/scripts/a/b.lua" of the game files.

package.path = "data/scripts/?.lua"

local function searchGameScripts(name)
  local path = string.gsub(package.path, "%?", (string.gsub(name, "%.", "/")))
  if not package.isReadable(path) then
    return "\n\tno file '" .. path .. "'"
  end
  local chunk, message = loadfile(path)
  if chunk == nil then
    error("error loading module '" .. name .. "' from file '" .. path .. "':\n\t" .. message, 2)
  end
  return chunk, path
end

table.insert(package.searchers, searchGameScripts)
