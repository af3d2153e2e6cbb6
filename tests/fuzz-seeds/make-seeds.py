#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target: tests/fuzz-seeds/<target>/<seed>.

    python3 tests/fuzz-seeds/make-seeds.py [BUILD]

The seeds come from the sample data under data/ (the XML text as it is, or its binary image, texture,
archive, dictionary or movie as the data build of BUILD, default build/, made it in data/stage/) and
from small hand-written inputs. Each target's reader takes its input in its own layout (a first byte
choosing the reader or the form, parts cut by "----" lines or by share bytes): the table below builds
the seeds in that layout. The seeds are small on purpose: the test command runs every target over
its seeds in the normal and the sanitizer builds, and scripts/fuzz.sh starts libFuzzer from them.
Run it again after changing a sample file a seed is made from; the seeds are committed. Files it does
not make (hand-written seeds, the inputs of mended findings as "finding-<what>") are left as they are.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "fuzz-seeds")
DATA = os.path.join(ROOT, "data")
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
STAGE = os.path.join(BUILD, "data", "stage")
LIMIT = 48 * 1024  # a seed larger than this is a mistake: pick a smaller sample


def text(path):
    """A sample file of data/ as it is."""
    with open(os.path.join(DATA, path), "rb") as f:
        return f.read()


def staged(path):
    """A file of the data build (binary images, textures, archives, dictionaries, movies)."""
    full = os.path.join(STAGE, path)
    if not os.path.isfile(full):
        sys.exit("make-seeds: %s is missing: build the data first (cmake --build %s --target game_data)" % (full, BUILD))
    with open(full, "rb") as f:
        return f.read()


def game(path):
    """A file of the game folder the data build made (the archives)."""
    full = os.path.join(BUILD, "game", path)
    if not os.path.isfile(full):
        sys.exit("make-seeds: %s is missing: build the data first (cmake --build %s --target game_data)" % (full, BUILD))
    with open(full, "rb") as f:
        return f.read()


SMALL_TRACK = """# A small loop of about 130 m for the terrain and spline readers' seeds.
name SeedLoop
step 5
width 4
point -20 -15
point 20 -15
point 30 0
point 20 15
point -20 15
point -30 0
stretch 0 DIRT
stretch 60 TARMAC
height 0 0
height 60 1
jump 30 4 4 1
apron 3 GRASS
border GRAVEL
"""
_small_track = {}


def small_track(kind):
    """The small loop's terrain (".adj", ".hmt", ".mht") or spline package (".buf"), by trackmake."""
    if not _small_track:
        import subprocess
        import tempfile
        tool = os.path.join(BUILD, "tools", "trackmake", "trackmake")
        if not os.path.isfile(tool):
            sys.exit("make-seeds: %s is missing: build it first (cmake --build %s --target trackmake)" % (tool, BUILD))
        with tempfile.TemporaryDirectory() as folder:
            src = os.path.join(folder, "SeedLoop.track")
            with open(src, "w") as f:
                f.write(SMALL_TRACK)
            out = {k: os.path.join(folder, "SeedLoop." + k) for k in ("adj", "hmt", "mht", "buf")}
            subprocess.run([tool, src, out["adj"], "--hmt", out["hmt"], "--mht", out["mht"], "--buf", out["buf"]],
                           check=True, stdout=subprocess.DEVNULL)
            for k, path in out.items():
                with open(path, "rb") as f:
                    _small_track[k] = f.read()
    return _small_track[kind]


def subset(path, keep):
    """A sample XML file with only the root's children at the indices `keep` (comments dropped)."""
    import xml.etree.ElementTree as ET
    root = ET.parse(os.path.join(DATA, path)).getroot()
    for i, child in reversed(list(enumerate(list(root)))):
        if i not in keep:
            root.remove(child)
    return b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root)


def image(path):
    """The binary image of a sample XML file (or ".fnt" description)."""
    return staged(os.path.splitext(path)[0] + ".bml")


def joined(*parts):
    """Parts cut by "----" lines."""
    return b"\n----\n".join(parts)


def shares(*parts, pad=b"\n"):
    """Parts cut by share bytes (fuzzsupport::Split): each of the first n - 1 bytes gives its part's
    share of what is left after them, in 256ths. A part no share gives exactly gets `pad` bytes at its
    end, or the last part does when the rest is too short (the readers take blank lines after a
    document as nothing)."""
    parts = list(parts)
    head = bytearray()
    for i in range(len(parts) - 1):
        while True:
            left = sum(len(p) for p in parts[i:])
            exact = [b for b in range(256) if left * b // 256 == len(parts[i])]
            if exact:
                head.append(exact[0])
                break
            if len(parts[i]) > left * 255 // 256:
                parts[-1] += pad  # the rest is too short for any share to leave it out
            else:
                parts[i] += pad
    return bytes(head) + b"".join(parts)


def cut_at(first, second):
    """Two parts cut by one byte: the first part takes (size - 1) * byte / 256 of the rest. A second
    part too short for any byte to leave out gets blank lines."""
    while True:
        rest = len(first) + len(second)
        for b in range(256):
            if rest * b // 256 == len(first):
                return bytes([b]) + first + second
        second += b"\n"


def b(*values):
    return bytes(values)


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


ZEROS = bytes(64)
RAMP = bytes(range(256))
ONES = b"\xff" * 32


def generic():
    """Any bytes: for the stream and state readers, which take raw records."""
    return {"zeros": ZEROS, "ramp": RAMP, "ones": ONES}


def picks(count, payload=RAMP[1:129]):
    """A first byte choosing one of `count` readers, then the same bytes for each."""
    return {"pick%d" % k: bytes([k]) + payload for k in range(count)}


def doc(name, path, sel=0, with_image=True):
    """A document behind a first byte, as its XML text (bit 3) and as its binary image."""
    seeds = {name + "-text": bytes([sel | 8]) + text(path)}
    if with_image:
        seeds[name + "-image"] = bytes([sel & ~8]) + image(path)
    return seeds


def merge(*dicts):
    out = {}
    for d in dicts:
        out.update(d)
    return out


LAUNCHER_CONFIG = (b"[Language]\r\nLanguageID=9\r\n[Video Configuration]\r\nDeviceID=0\r\nWideScreen=1\r\n"
                   b"Windowed=0\r\nVSync=1\r\nWidth=1024\r\nHeight=768\r\nRefreshRate=60\r\n"
                   b"[Audio Configuration]\r\nDeviceID=0\r\nVoices=64\r\nMute=0\r\nSpeakers=Stereo\r\n"
                   b"[Graphic Configuration]\r\nHeightmap Preset=1\r\n")
INPUT_SCRIPT = (b"# a pad joins and presses, a wheel comes and goes\n"
                b"frame 1: connect pad0\nframe 2: press pad0 PAD_A\nframe 5: release pad0 PAD_A\n"
                b"frame 6: connect pad1 wheel \"Wheel\"\nframe 7: press pad1 WHEEL_THROTTLE 64\n"
                b"frame 9 : press keyboard KEY_RETURN\nframe 40: disconnect pad1\n")
# Lua operations: a string, a number, a table holding both and itself, every conversion on it.
LUA_OPS = (b"\x02" + b"\x00\x03key" + b"\x01" + struct.pack("<d", 2.5) + b"\x03" + b"\x04" + b"\x07"
           + b"\x05" + struct.pack("<Q", 1 << 40) + b"\x07" + b"\x06\x07")


def compact_xml(data):
    """An XML text without its comments and the blanks between its tags (fuzz inputs are small)."""
    import re
    data = re.sub(rb"<!--.*?-->", b"", data, flags=re.S)
    return re.sub(rb">\s+<", b"><", data).strip()


BEHAVIOUR_KEYS_PAGE = b"""<ViewList><View Type="View" Name="Keys"><Property Name="FlashFile" Value="Menu\\MainMenu.kzf"/>
<Widget Type="Button" Name="PLAY"><Plugin Type="ActivationOnFocusBehaviour" Name="F"><Property Name="AddBehaviourManaged" Value="C"/>
<Property Name="AddBehaviourManaged" Value="OPTIONS,C"/></Plugin><Plugin Type="ControllerActionBehaviour" Name="C">
<Property Name="AddAction" Value="A,B,3,int"/><Property Name="AddPropagateAction" Value="A,B,x"/><Property Name="AddFSMAction" Value="A,B"/>
<Property Name="AddGlobalAction" Value="A,UI/Fuzz,Nothing.Here"/></Plugin><Plugin Type="ButtonPressBehaviour" Name="P">
<Property Name="PressAction" Value="A,OPTIONS"/></Plugin><Plugin Type="ButtonReleaseBehaviour" Name="R"><Property Name="ReleaseAction" Value="A"/></Plugin>
<Plugin Type="NumberAnimationBehaviour" Name="N"><Property Name="Value" Value="10"/><Property Name="StepSize" Value="nan"/><Property Name="TargetProperty" Value="Alpha"/></Plugin>
<Plugin Type="HirarchyPickerBehaviour" Name="H"><Property Name="AddMultipleHierarchyRoot" Value="Tab"/><Property Name="State" Value="a,b"/><Property Name="Labels" Value="x,y,z"/>
<Property Name="UseIndexPropertyAsCoef" Value="true"/><Property Name="KindOfAction" Value="HierarchyWidget_SetFocus"/><Property Name="Index" Value="7"/></Plugin>
<Plugin Type="LinkPosObjectBehaviour" Name="L"><Property Name="AddLinkPosObject" Value="PLAY,QGE,Right,Offset 4 0,YOnly"/><Property Name="ForceCache" Value="true"/></Plugin></Widget>
<Widget Type="List" Name="LIST"><Plugin Type="UpdaterBehaviour" Name="U"><Property Name="Offset" Value="-5"/><Property Name="BehavioursDependencies" Value="a,b"/></Plugin>
<Plugin Type="NoneLinearUpdaterBehaviour" Name="G"><Property Name="SizeOfLine" Value="0"/><Property Name="AddNoneLinearOffset" Value="1e30,-1e30"/></Plugin></Widget>
<Plugin Type="InputBehaviour" Name="I"><Property Name="InputPressAction" Value="ZL_BUTTON_OK,A,REPEAT_OFF"/><Property Name="InputReleaseAction" Value="ZL_POV_UP,B"/>
<Property Name="VirtualInputPressAction" Value="T,A"/><Property Name="IncludeOnlyInputAction" Value="A,ZL_BUTTON_OK,NOPE"/><Property Name="ExcludeOnlyInputAction" Value="B"/>
<Property Name="CurrentPad" Value="0,9,-4,x,1,2,3,4"/><Property Name="PressOneAtATime" Value="1"/></Plugin>
<Plugin Type="TickBehaviour" Name="T"><Property Name="Time" Value="0"/><Property Name="Count" Value="-1"/><Property Name="ActualCount" Value="2147483647"/></Plugin>
<Plugin Type="AnimationBehaviour" Name="M"><Property Name="AnimationAction" Value="A,FRM_EXIT,99999999999,PLAY"/><Property Name="AnimationActionFrame" Value="A,70000"/>
<Property Name="FrameLabelAction" Value="FRM_NAV_EN,T"/></Plugin><Plugin Type="ViewControlBehaviour" Name="V"/>
<Plugin Type="CoefScaleBehaviour" Name="S"><Property Name="AxeToScale" Value="XY"/><Property Name="CoefPropertyName" Value="#c"/><Property Name="HandleObjectName" Value="PLAY"/>
<Property Name="TargetObjectName" Value="QGE"/></Plugin></View></ViewList>"""


def seeds():
    t = {}
    # Archives, lists and the file layer.
    t["async_archive_fuzz"] = {
        "sound": shares(b"stored entry bytes " * 4, b"compressed text entry, " * 12,
                        b"\x00" + b"\x00\x05\x01\x02\x02\x00\x03\x00\x00\xc8\x02\x01\x01\x09"),
        "damaged": shares(b"stored " * 8, b"packed " * 20, b"\x01\x10\x07\x30\x21" + b"\x00\x05\x01\x03\x02\x02"),
    }
    t["mix_directory_fuzz"] = {"gfxpak": game("GfxPak.mix"), "media": game("Media.mix"), "menu": game("Menu.mix")}
    t["mixfiles_list_fuzz"] = {
        "main-only": shares(b"Data.mix\n", b""),
        "main-and-patch": shares(b"Data.mix\r\nMissing.mix\n", b"Data.mix\n"),
    }
    t["pak_bundle_fuzz"] = picks(3) | {"plain-text": b"\x01hello pak\n"}
    t["textstruct_ini_fuzz"] = {
        "backend-ini": b"\x00" + text("Data/BackEnd.ini"),
        "track-ini": b"\x00" + text("Data/Tracks/SampleTrack/SampleTrack.ini"),
        "txt0": b"\x01" + b"2\n1 2.5 abc\n3 4.5 def\n",
        "bin1": b"\x04" + RAMP[:64],
    }
    t["text_dictionary_fuzz"] = {"menu": b"\x00" + staged("Menu/Text/MainMenu.ztd"),
                                 "game-qa": b"\x01" + staged("Data/Text/Game.ztd")}
    t["ztd_dictionary_fuzzer"] = {"menu": staged("Menu/Text/MainMenu.ztd"), "game": staged("Data/Text/Game.ztd")}
    t["game_data_fuzz"] = {
        "fsm-list": b"\x00" + image("Data/FSM/FSMDescriptorList.xml"),
        "fsm-machine": b"\x01" + image("Data/FSM/MainMenuFSM.xml"),
        "automation": b"\x02" + image("Data/UI/DescriptorList.xml"),
        "input-config": b"\x03" + image("Data/InputConfiguration.xml"),
        "input-icons": b"\x04" + image("Data/InputIconConfiguration.xml"),
        "dictionaries": b"\x05" + image("Data/DictionariesList.xml"),
    }
    # XML text and images.
    t["bml_image_fuzzer"] = {"game-config": image("Data/GameConfig.xml"), "weather": image("Data/Race/Weather.xml")}
    t["xml_text_fuzzer"] = {"narrow": b"\x00" + text("Data/GameConfig.xml"),
                            "wide": b"\x01" + text("Data/Race/Weather.xml"),
                            "narrow-2": b"\x02" + text("Data/ZOptions.xml")}
    t["zoptions_fuzz"] = {"zoptions": text("Data/ZOptions.xml")}
    t["named_xml_data_fuzz"] = {"online": text("Data/Online.xml")}
    t["resource_list_fuzz"] = {"descriptors": text("Data/ResourceDescriptors.xml")}
    t["set_data_fuzz"] = {"sets": text("Data/ResourceSetZe.xml")}
    t["scene_file_fuzz"] = {"track": text("Data/Tracks/SampleTrack/SampleTrack.scn")}
    t["scene_target_fuzz"] = {"menu-targets": text("Data/Menu/MenuCameraTargets.xml")}
    t["text_format_fuzz"] = {"nick": text("Data/Graphic/Customization/NickWriter.xml"),
                             "number": text("Data/Graphic/Customization/NumberWriter.xml")}
    t["layered_data_fuzz"] = {"env": joined(text("Data/EnvSettingsDataLayout.xml"), text("Data/Env/Default.xml"),
                                            text("Data/Env/SampleTrack_ENV.xml"))}
    t["composed_texture_fuzz"] = {"suit": joined(text("Data/Graphic/Customization/SuitLayers.xml"),
                                                 text("Media/Shaders/CTBlend.fx"))}
    t["gfx_font_fuzz"] = {"riders": text("Data/Graphic/Fonts/SerpentineSerifEF-BoldIta20.fnt"),
                          "trio": joined(text("Data/Graphic/Fonts/SerpentineSerifEF-BoldIta20.fnt"), RAMP[:64], RAMP[64:96])}
    t["input_item_fuzz"] = {"cheats": text("Data/Cheats.xml"), "cheats-keys": joined(text("Data/Cheats.xml"), RAMP[:48])}
    t["ui_font_fuzz"] = {"flinx-text": b"\x00" + shares(text("Menu/Font/FlinxDefaultFont.fnt"), b"", b""),
                         "riders-image": b"\x01" + shares(image("Data/Graphic/Fonts/SerpentineSerifEF-BoldIta20.fnt"), RAMP[:64], RAMP[:32])}
    t["ui_sprite_table_fuzz"] = {"main-menu": b"\x00" + text("GfxPak/MainMenu/MainMenu.lib"),
                                 "txt1": b"\x01" + text("GfxPak/MainMenu/MainMenu.lib")}
    page_list = b'<List><Descriptor file="a.xml"/></List>'
    t["page_descriptor_fuzz"] = {"main-menu": shares(page_list, compact_xml(text("Data/UI/MainMenu.xml")), b""),
                                 "behaviour-keys": shares(page_list, BEHAVIOUR_KEYS_PAGE, b"")}
    t["ui_page_fuzz"] = {"overprint": shares(text("Data/Overprint3d/OverprintPage.xml"),
                                             text("Data/Overprint3d/Overprints.xml"),
                                             text("Data/Overprint3d/OverprintResources.xml")),
                         "empty-parts": shares(b"<Page/>", b"<PageListCollection/>", b"<ResourceDictionary/>")}
    t["dds_header_fuzz"] = {"default": staged("Data/Graphic/Textures/Default.dds")[:512], "ramp": RAMP}
    t["bin_archive_fuzz"] = {"menu-scene": staged("Data/Menu/MenuScene.bin")}
    t["object_registration_fuzz"] = {"track": staged("Data/Tracks/SampleTrack/SampleTrack.bin")}
    t["light_probe_fuzz"] = picks(2)
    t["lua_conversion_fuzz"] = {"ops": LUA_OPS, "ramp": RAMP[:64]}
    t["spherical_filter_fuzz"] = {"steady": f32(0.1, 0.5, 2.0, 1, 0, 0, 0, 1, 0, 0.016) * 3, "ramp": RAMP}
    t["kzf_movie_fuzz"] = {"message": staged("Menu/Dialogs/GenericMessage1.kzf")}
    t["afx_config_fuzz"] = {}  # the readers' test fixtures, kept as they were written (see below)
    # Databases and game data.
    t["db_table_fuzz"] = {"tracks": b"\x00" + text("Data/DB/DB_Tracks.xml"),
                          "real-events": b"\x00" + text("Data/DB/DB_RealEvents.xml"),
                          "nations-image": b"\x01" + image("Data/DB/DB_Nations.xml")}
    t["db_condition_fuzz"] = {"xp-actions": b"\x00" + text("Data/DB/MyZE/DB_XPConditionActions.xml"),
                              "unlockables": b"\x00" + text("Data/DB/MyZE/DB_UnlockableTeams.xml"),
                              "cheat-map": b"\x00" + text("Data/CheatConfig.xml")}
    t["db_online_fuzz"] = {"ranks": b"\x00" + text("Data/OnlineRanks.xml"),
                           "colours": b"\x00" + text("Data/OnlinePlayersColors.xml"),
                           "match-params": b"\x01" + image("Data/DB/DB_OLMatchParamsConfig.xml")}
    t["axis_configuration_fuzz"] = {"axes": b"\x00" + text("Data/SteeringWheelAxisConfiguration.xml"),
                                    "axes-image": b"\x01" + image("Data/SteeringWheelAxisConfiguration.xml")}
    t["profile_load_fuzz"] = {"options": b"\x01" + text("Data/DB/DB_DefaultOptions.xml"),
                              "empty-profile": b"\x01<MainMenuConfig><FirstTimeDone>1</FirstTimeDone></MainMenuConfig>"}
    t["save_config_fuzz"] = {"core": b"\x00" + text("Data/Saves/SaveSystemCore.xml"),
                             "flows": b"\x00" + text("Data/Saves/SaveSystemFlows.xml"),
                             "binders": b"\x00" + text("Data/Saves/SaveSystemBinders.xml"),
                             "platform-image": b"\x01" + image("Data/Saves/PlatformProperties.xml")}
    t["content_browser_config_fuzz"] = {"text": b"\x00" + text("Data/ContentBrowser.xml"),
                                        "image": b"\x01" + image("Data/ContentBrowser.xml")}
    t["dlc_package_fuzz"] = picks(3, b"<Package Name=\"Pack\" Version=\"1\"/>\x00<Resources><File Name=\"a.txt\"/></Resources>")
    t["dialog_list_fuzz"] = {"generic": text("Data/GenericDialogs.xml"), "saves": text("Data/SaveDialogs.xml")}
    t["action_map_fuzz"] = {"cheats": text("Data/CheatActionMap.qdl"), "pad": text("Data/Input/PadScript.qdl"),
                            "grabber": text("Media/ActionMaps/KIV_EnGrabberActionMap.xml")}
    t["input_script_fuzz"] = {"pads": INPUT_SCRIPT}
    t["launcher_files_fuzz"] = {"config": cut_at(LAUNCHER_CONFIG, b""), "both": cut_at(LAUNCHER_CONFIG, RAMP[:96])}
    # Physics and vehicles.
    t["materials_file_fuzz"] = {"materials": image("Data/Materials.xml"), "groups": image("Data/MaterialsGroups.xml")}
    t["physics_data_fuzz"] = {"terrains": text("Data/Physics/Terrains.xml"),
                              "material-physics": text("Data/Physics/MaterialPhysics.xml"),
                              "tyres": text("Data/Physics/Tyres/MXTyres.xml"),
                              "tyre-catalogs": text("Data/Physics/TyresCatalogCollection.xml"),
                              "vehicles": text("Data/Physics/VehicleProperties.xml"),
                              "behaviours": text("Data/Physics/CollisionBehaviourTypes.xml")}
    t["physics_world_fuzz"] = {"ragdoll": text("Data/Physics/RagdollConfig.xml"),
                               "behaviours": text("Data/Physics/CollisionBehaviourTypes.xml")}
    bike = text("Data/Physics/Vehicles/Standard/MX250.xml")
    buggy = text("Data/Physics/Vehicles/Standard/BUGGY.xml")
    # Even lengths ride the bike, odd ones the four-wheeled vehicle.
    t["bike_tuning_fuzz"] = {"bike": bike + (b"\n" if len(bike) % 2 else b""),
                             "buggy": buggy + (b"" if len(buggy) % 2 else b"\n")}
    t["vehicle_tuning_fuzz"] = {"bike": bike, "player-bike": text("Data/Physics/Vehicles/PlayerData/MX250.xml")}
    t["tuning_catalog_fuzz"] = {"player-bike": text("Data/Physics/Vehicles/PlayerData/MX250.xml"),
                                "road-bike": text("Data/Physics/Vehicles/PlayerData/STRADA600.xml")}
    t["physics_component_fuzz"] = {"player-bike": text("Data/Physics/Vehicles/PlayerData/MX250.xml")}
    t["damage_settings_fuzz"] = {"sample": text("Data/DamageComponentSettings.xml")}
    t["dirt_properties_fuzz"] = {"sample": text("Data/DirtProperties.xml")}
    t["feedback_files_fuzz"] = {"force-feedback": b"\x00" + text("Data/Physics/ForceFeedback.xml"),
                                "rumble": b"\x01" + text("Data/Physics/Rumble.xml")}
    t["terrain_file_fuzz"] = {"adjacency": b"\x00" + small_track("adj"), "height": b"\x01" + small_track("hmt"),
                              "multi-height": b"\x02" + small_track("mht")}
    t["spline_package_fuzz"] = {"loop": b"\x05" + small_track("buf")}
    t["collidable_settings_fuzz"] = {"text": b"\x01" + text("Data/Physics/CollidableObjects.xml"),
                                     "image": b"\x00" + image("Data/Physics/CollidableObjects.xml"),
                                     "online-text": b"\x03" + text("Data/Physics/CollidableObjects.xml"),
                                     "static-image": b"\x04" + image("Data/Physics/CollidableObjects.xml")}
    t["collidable_record_fuzz"] = doc("collidables", "Data/Physics/CollidableObjects.xml")
    # Race logic.
    # The sample set holds 22 configurations: a quick race, a practice session and a time attack.
    t["race_configs_fuzz"] = {"quick-race": b"\x08" + subset("Data/Race/RaceConfigs.xml", {0}),
                              "practice-time-attack": b"\x08" + subset("Data/Race/RaceConfigs.xml", {2, 10})}
    t["track_markers_fuzz"] = merge(doc("checkpoints", "Data/Tracks/SampleTrack/SampleTrack_checkpoints.xml", 0),
                                    doc("markers", "Data/Tracks/SampleTrack/SampleTrack_markers.xml", 1))
    t["race_loading_fuzz"] = {"track": b"\x08" + shares(text("Data/Tracks/SampleTrack/SampleTrack_extra.xml"),
                                                        text("Data/Tracks/SampleTrack/SampleTrack_checkpoints.xml"))}
    # First byte: the reader (modulo 3), bit 3 the text form.
    t["race_track_files_fuzz"] = {"weather": b"\x09" + text("Data/Race/Weather.xml"),
                                  "sections": b"\x0a" + text("Data/Tracks/SampleTrack/SampleTrack_markers.xml"),
                                  "deformation": b"\x08" + text("Data/Tracks/SampleTrack/SampleTrack_deformation.xml"),
                                  "weather-image": b"\x00" + image("Data/Race/Weather.xml")}
    t["race_record_readers_fuzz"] = {"game-config": b"\x0a" + text("Data/GameConfig.xml"),
                                     "cockpits": b"\x0b" + text("Data/Game_Vehicles.xml"),
                                     "set-up": b"\x0c" + text("Data/Physics/BoxSettings.xml"),
                                     "race-settings": b"\x08" + text("Data/Race/SampleRace_MX2.xml"),
                                     "rumble": b"\x09" + text("Data/rumbleEffect.qdl")}
    # First byte modulo 5: the snapshot, the state header, the vehicles' state, the scheduler, the
    # components; bit 3 the text form (8 and 9 are 3 and 4 modulo 5), bit 4 a start sequence.
    t["race_snapshot_fuzz"] = merge(picks(3), {"snapshot-lights": b"\x10" + RAMP[1:129],
                                               "scheduler": b"\x08" + text("Data/RaceSchedulerConfiguration.xml"),
                                               "components": b"\x09" + text("Data/ComponentsConfiguration.xml")})
    t["race_element_settings_fuzz"] = {
        "race": b"\x08\x03\x01\x00\x02" + text("Data/Race/SampleRace_MX2.xml"),
        "race-image": b"\x05\x00" + image("Data/Race/SampleRace_MX2.xml")}
    t["race_setup_fuzz"] = {"box-skills": b"\x01\x10\x20\x30\x40" + shares(text("Data/Physics/BoxSettings.xml"),
                                                                           text("Data/Physics/SkillSettings.xml")),
                            "images": b"\x06\x01\x02\x03\x04" + shares(image("Data/Physics/BoxSettings.xml"),
                                                                       image("Data/Physics/SkillSettings.xml"))}
    t["presentation_files_fuzz"] = {"physics-objects": b"\x08" + text("Data/Tracks/SampleTrack/SampleTrack_phy.xml"),
                                    "modules": b"\x09" + text("Data/GraphicManager.xml")}
    t["highlight_files_fuzz"] = {"detectors": b"\x08" + text("Data/Race/Highlights/HighlightsDetector.xml"),
                                 "events": b"\x09" + text("Data/Race/Highlights/HighlightEvents.xml"),
                                 "detectors-as-events": b"\x09" + text("Data/Race/Highlights/HighlightsDetector.xml"),
                                 "events-as-detectors": b"\x08" + text("Data/Race/Highlights/HighlightEvents.xml")}
    t["challenge_config_fuzz"] = merge(doc("checkpoint-races", "Data/Race/Challenges/CheckpointChallengeRaces.xml"),
                                       doc("ghost-rider", "Data/Race/Challenges/GhostChallengeRider.xml", 0, False),
                                       doc("speed-rider", "Data/Race/Challenges/SpeedChallengeRider.xml", 0, False))
    markers = b"".join(bytes([g]) + f32(x, z) for g, x, z in ((0, 0.0, 50.0), (0, 0.0, 150.0), (1, 1.0, 300.0)))
    t["challenge_elements_fuzz"] = {
        "settings": b"\x04\x03" + markers + text("Data/Race/Challenges/GhostChallengeGhost.xml"),
        "checkpoint-settings": b"\x05\x03" + markers + text("Data/Race/Challenges/CheckpointChallengeRaces.xml"),
        "element": b"\x06\x00" + text("Data/Race/Challenges/SpeedChallengeRider.xml"),
        "checkpoint-element": b"\x07\x02" + markers[:18] + text("Data/Race/Challenges/FreestyleChallengeRider.xml")}
    t["phantom_config_fuzz"] = merge(doc("spline", "Data/PhantomSplineConfiguration.xml"),
                                     doc("ghost", "Data/Race/Challenges/GhostChallengeGhost.xml", 0, False))
    t["play_element_settings_fuzz"] = {"stamina": b"\x02" + text("Data/Physics/SkillSettings.xml"),
                                       "eliminator": b"\x03" + text("Data/Race/SampleRace_MX2.xml")}
    # AI.
    t["ai_config_fuzz"] = {"class-params": b"\x00" + image("Data/AIParams_MX2.xml"),
                           "class-params-track": b"\x04" + image("Data/AIParams.xml"),
                           "drivers": b"\x01" + image("Data/AI_Drivers.xml"),
                           "difficulties": b"\x02" + image("Data/AI_Difficulties.xml")}
    # Sound.
    t["sound_data_fuzz"] = {"manager": b"\x00" + image("Sfx/AudioManagerSettings.xml"),
                            "wave-pack": b"\x01" + image("Sfx/Common.xml"),
                            "wave-bank": b"\x02" + staged("Sfx/Common.xwb"),
                            "stream": b"\x03" + staged("Music/Loading1.wav"),
                            "album": b"\x04" + text("Music/Menu.alb"),
                            "jukebox": b"\x05" + image("Music/JukeBox.xml")}
    t["game_audio_config_fuzz"] = {"audio-config": b"\x00" + image("Sfx/AudioConfig.xml"),
                                   "vehicle-binding": b"\x01" + image("Sfx/Scripts/SoundScriptVehicleBinding.xml"),
                                   "ambience": b"\x02" + image("Sfx/AmbienceSongsTracksBinding.xml"),
                                   "listener": b"\x03" + image("Sfx/SoundListenerConfig.xml")}
    t["environment_voice_fuzz"] = {"environment": b"\x00" + text("Data/Tracks/SampleTrack/SampleTrack.ens"),
                                   "environment-2": b"\x01" + text("Data/Tracks/SampleTrack/SampleTrack.ens"),
                                   "codriver": b"\x02" + image("Sfx/Codriver/VoiceScripts.xml"),
                                   "message": b"\x03" + image("Sfx/Codriver/Scripts/Start.xml")}
    t["event_sound_fuzz"] = {"settings-text": b"\x08" + text("Sfx/EventSoundManagerSettings.xml"),
                             "settings-image": b"\x00" + image("Sfx/EventSoundManagerSettings.xml"),
                             "parameters": b"\x01" + RAMP[1:129]}
    t["vehicle_sound_fuzz"] = {"car": b"\x00" + text("Sfx/Scripts/Vehicles/MX250.txt"),
                               "engine": b"\x01" + text("Sfx/Scripts/Engines/MX250.eng"),
                               "defaults": b"\x02" + image("Sfx/DefaultVehicleConfig.xml"),
                               "oscillator": b"\x03" + image("Sfx/RPMOscillator.xml"),
                               "turbine": b"\x04" + RAMP[1:129],
                               "wheels": b"\x05" + text("Sfx/Scripts/Wheels/MXTyres.whl"),
                               "collisions": b"\x06" + text("Sfx/Scripts/Collisions/MX.col"),
                               "damage": b"\x07" + text("Sfx/Scripts/Damage/MX.dmg")}
    # Replays.
    t["replay_settings_fuzz"] = {"sample": image("Data/ReplaySettings.xml")}
    # Stream and state readers take raw records: a few plain patterns, and a first byte for each reader
    # where the first byte chooses.
    for name in ("action_counter_state_fuzz", "ai_state_fuzz", "bike_state_fuzz", "car_state_fuzz",
                 "tarvex_state_fuzz", "manouver_state_fuzz", "flag_state_fuzz", "play_state_fuzz",
                 "scrub_state_fuzz", "damage_state_fuzz", "dirt_state_fuzz", "game_fsm_record_fuzz",
                 "challenge_list_fuzz", "weekend_participants_fuzz", "save_stream_fuzz", "net_bitstream_fuzz",
                 "steam_stats_fuzz", "ghost_file_fuzz", "huffman_fuzz", "mesh_skinning_fuzz",
                 "motion_sampling_fuzz", "vehicle_sync_fuzz", "race_lights_sync_fuzz", "attribute_text_fuzz",
                 "collidable_properties_fuzz", "replay_stream_fuzz", "championship_grid_fuzz",
                 "results_wire_fuzz", "phantom_slot_fuzz", "save_container_fuzz"):
        t[name] = generic()
    for name, count in (("play_element_state_fuzz", 2), ("handler_net_state_fuzz", 4), ("event_tree_fuzz", 3),
                        ("online_player_data_fuzz", 3), ("online_session_data_fuzz", 4),
                        ("wavelet_chunk_fuzz", 7), ("controller_replay_fuzz", 3), ("replay_state_fuzz", 3),
                        ("attribute_records_fuzz", 2), ("net_syncmessage_fuzz", 8)):
        t[name] = merge(generic(), picks(count))
    t["save_enum_fuzz"] = merge(generic(), picks(2), {"operation": b"\x02Save", "operation-2": b"\x02Load|Delete"})
    return t


def main():
    table = seeds()
    large = ["%s/%s (%d bytes)" % (t, n, len(d)) for t, files in table.items() for n, d in files.items() if len(d) > LIMIT]
    if large:
        sys.exit("make-seeds: too large, pick smaller samples: " + ", ".join(sorted(large)))
    for target, files in sorted(table.items()):
        folder = os.path.join(OUT, target)
        if target == "afx_config_fuzz":
            continue  # hand-written fixtures, not made here
        # Only the seeds made here are written: hand-written ones and the inputs of mended findings
        # ("finding-*") beside them stay.
        os.makedirs(folder, exist_ok=True)
        for name, data in sorted(files.items()):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    print("make-seeds: %d targets" % len(table))


if __name__ == "__main__":
    main()
