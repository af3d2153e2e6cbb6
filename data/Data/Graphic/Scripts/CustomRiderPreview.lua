-- The player's own rider on show on his pages: the pages fill the first menu rider record with his
-- looks and raise "CutScene/CustomRider/RiderChanged"; each time the menus' set is asked for a
-- "CustomRider" of those looks (the rider model tinted in his colour). Run by the graphic start-up
-- script.

CustomRiderPreview = CustomRiderPreview or {}

local record = "Menu.MenuRiders/RiderData[0]/"

-- The request for the rider the record describes; nil and the reason when there is no record.
function CustomRiderPreview.request()
  local ok, custom = pcall(Metadata.query, record .. "IsCustom")
  if not ok or custom == nil then return nil, "no menu rider record" end
  if not custom then return nil, "the first menu rider is not the player's own" end
  local nickname = Metadata.query(record .. "Nickname") or ""
  local number = Metadata.query(record .. "Number") or 0
  local colour = Metadata.query(record .. "NumberColor") or { 255, 255, 255, 255 }
  return {
    resourceType = "CustomRider",
    resourceParams = {
      Nickname = nickname,
      Number = tostring(number),
      Color = string.format("%02X%02X%02X", colour[1], colour[2], colour[3]),
    },
  }
end

-- Asks for the rider; the set's change tells when he is built. A request made while an earlier one
-- is still loading replaces it (the set holds one preview rider).
function CustomRiderPreview.show()
  local request, reason = CustomRiderPreview.request()
  if request == nil then
    print("custom rider preview: nothing to build (" .. reason .. ")")
    return
  end
  local looks = request.resourceParams
  local described = "\"" .. looks.Nickname .. "\", number " .. looks.Number .. ", colour " .. looks.Color
  ResourceManager.changeSet("Menu", { request }, function(succeeded)
    local built = ResourceManager.findResource("CustomRider", looks) ~= nil
    if succeeded and built then
      print("custom rider preview: rider built for " .. described)
    else
      print("custom rider preview: rider not built for " .. described)
    end
  end)
end
