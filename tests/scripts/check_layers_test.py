#!/usr/bin/env python3
"""The layer check on tiny trees of its own: a clean tree passes, and each kind of breach
(an upward include, an upward link, a platform-only header above platform/, an upward link
of a test, the farm model including a control or screen (the game's or tandry's) or linking
tandry's controls, a room or a farm test linking a room above, an arrow up or a circle between
the game's rooms) is reported with its file."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def write(root, relative_path, text):
    path = os.path.join(root, relative_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def clean_tree(root):
    write(root, "platform/CMakeLists.txt", "harvora_library(platform PRIVATE_DEPS PkgConfig::SDL2)\n")
    write(root, "platform/window.cpp", '#include <SDL.h>\n#include "platform/window.h"\n')
    write(root, "platform/window.h", "#pragma once\n")
    write(root, "framework/display/CMakeLists.txt", "harvora_library(framework_display DEPS harvora_platform)\n")
    write(root, "framework/display/Image.h", '#pragma once\n#include <vector>\n#include "platform/window.h"\n')
    write(root, "framework/app/CMakeLists.txt",
          "harvora_library(framework_app DEPS harvora_framework_display harvora_platform)\n")
    write(root, "framework/app/App.cpp", '#include "framework/display/Image.h"\n')
    write(root, "tests/framework/display/CMakeLists.txt",
          "harvora_test(framework_display LIBS harvora_framework_display)\n")
    write(root, "tests/framework/display/image_test.cpp", '#include <png.h>\n#include "framework/display/Image.h"\n')
    write(root, "tandry/skin/skin.h", '#pragma once\n#include "tandry/base/paths.h"\n')
    write(root, "tandry/CMakeLists.txt",
          "harvora_library(tandry_core SUBDIRS_ONLY SUBDIRS base skin DEPS harvora_framework_app)\n"
          "harvora_library(tandry SUBDIRS_ONLY SUBDIRS screens DEPS harvora_tandry_core)\n")
    write(root, "tandry/base/paths.h", "#pragma once\n")
    write(root, "tandry/screens/screen.cpp", '#include "tandry/skin/skin.h"\n')
    write(root, "game/base/data_paths.h", "#pragma once\n")
    write(root, "game/base/CMakeLists.txt", "harvora_library(game_base DEPS harvora_tandry_core)\n")
    write(root, "game/world/CMakeLists.txt", "harvora_library(game_world DEPS harvora_game_base)\n")
    write(root, "game/zeda/CMakeLists.txt", "harvora_library(game_zeda DEPS harvora_game_world)\n")
    write(root, "game/app/CMakeLists.txt", "harvora_library(game DEPS harvora_game_zeda)\n")
    write(root, "tests/game/zeda/CMakeLists.txt", "harvora_test(game_zeda LIBS harvora_game_zeda)\n")
    write(root, "game/world/game.h", '#pragma once\n#include "game/base/data_paths.h"\n')
    write(root, "game/zeda/zeda.cpp", '#include "game/world/game.h"\n#include "tandry/skin/skin.h"\n')
    write(root, "game/shop/shop_item.cpp", '#include "game/zeda/zeda.h"\n')
    write(root, "game/controls/field_control.cpp", '#include "game/zeda/zeda.h"\n#include "game/shop/shop_item.h"\n')
    write(root, "game/towns/town.cpp", '#include "game/controls/item_stat_control.h"\n')
    write(root, "game/screens/game_screen.cpp", '#include "game/controls/field_control.h"\n#include "game/towns/town.h"\n')
    write(root, "game/app/game_parts.cpp", '#include "game/zeda/zeda.h"\n#include "game/screens/game_screen.h"\n')
    write(root, "game/main.cpp", '#include "game/app/entry.h"\n')
    write(root, "tools/pack/pack.cpp", '#include <vorbis/vorbisenc.h>\n#include "tandry/screens/screen.h"\n')


def run_check(root):
    result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
    return result.returncode, result.stdout


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        clean_tree(self.root)

    def tearDown(self):
        self.folder.cleanup()

    def test_clean_tree_passes(self):
        code, output = run_check(self.root)
        self.assertEqual(code, 0, output)

    def test_each_breach_is_reported(self):
        cases = [
            ("upward include", "framework/display/Image.cpp", '#include "framework/app/App.h"\n',
             "framework/display/Image.cpp:1: framework/display includes framework/app/App.h"),
            ("upward link", "framework/display/CMakeLists.txt",
             "harvora_library(framework_display DEPS harvora_platform\n  harvora_framework_app)\n",
             "framework/display/CMakeLists.txt: framework/display links harvora_framework_app"),
            ("SDL above platform", "framework/app/Input.cpp", '#include <SDL2/SDL_events.h>\n',
             "framework/app/Input.cpp:1: framework/app includes <SDL2/SDL_events.h>"),
            ("sockets above platform", "framework/app/Net.cpp", '  #  include <sys/socket.h>\n',
             "framework/app/Net.cpp:1: framework/app includes <sys/socket.h>"),
            ("test links upward", "tests/framework/display/CMakeLists.txt",
             "harvora_test(framework_display LIBS harvora_framework_display harvora_framework_app)\n",
             "tests/framework/display/CMakeLists.txt: framework/display links harvora_framework_app"),
            ("test includes upward", "tests/framework/display/scene_test.cpp", '#include "framework/app/App.h"\n',
             "tests/framework/display/scene_test.cpp:1: framework/display includes framework/app/App.h"),
            ("tandry room includes a room above", "tandry/base/paths.h", '#pragma once\n#include "tandry/skin/skin.h"\n',
             "tandry/base/paths.h:2: tandry/base includes tandry/skin/skin.h"),
            ("tandry room includes a room of its own line", "tandry/skin/skin.cpp",
             '#include "tandry/screens/screen.h"\n',
             "tandry/skin/skin.cpp:1: tandry/skin includes tandry/screens/screen.h"),
            ("the farm includes a control", "game/zeda/zeda.cpp", '#include "game/controls/field_control.h"\n',
             "game/zeda/zeda.cpp:1: game/zeda includes game/controls/field_control.h"),
            ("the world includes the farm", "game/world/game.cpp", '#include "game/zeda/zeda.h"\n',
             "game/world/game.cpp:1: game/world includes game/zeda/zeda.h"),
            ("a control includes a screen", "game/controls/shop_control.cpp", '#include "game/screens/place_tooltip.h"\n',
             "game/controls/shop_control.cpp:1: game/controls includes game/screens/place_tooltip.h"),
            ("a room includes the composition root", "game/screens/entry_screen.cpp", '#include "game/app/game_parts.h"\n',
             "game/screens/entry_screen.cpp:1: game/screens includes game/app/game_parts.h"),
            ("a room links a room above", "game/world/CMakeLists.txt",
             "harvora_library(game_world DEPS harvora_game_base harvora_game_zeda)\n",
             "game/world/CMakeLists.txt: game/world links harvora_game_zeda from the layer above, game/zeda"),
            ("the model links tandry's controls", "game/base/CMakeLists.txt",
             "harvora_library(game_base DEPS harvora_tandry_core harvora_tandry)\n",
             "game/base/CMakeLists.txt: game/base links harvora_tandry from the layer above, tandry"),
            ("the farm includes a tandry screen", "game/zeda/zeda_view.cpp", '#include "tandry/screens/screen.h"\n',
             "game/zeda/zeda_view.cpp:1: game/zeda includes tandry/screens/screen.h"),
            ("a farm test links the whole game", "tests/game/zeda/CMakeLists.txt",
             "harvora_test(game_zeda LIBS harvora_game)\n",
             "tests/game/zeda/CMakeLists.txt: game/zeda links harvora_game from the layer above, game/app"),
            ("two rooms include each other", "game/zeda/zeda_shop.cpp", '#include "game/shop/shop_item.h"\n',
             "circle between rooms: game/zeda -> game/shop -> game/zeda (game/zeda/zeda_shop.cpp:1, "
             "game/shop/shop_item.cpp:1)"),
            ("three rooms in a circle", "game/world/world_town.cpp", '#include "game/towns/town.h"\n',
             "circle between rooms: game/world -> game/towns -> game/controls -> game/zeda -> game/world"),
            ("a farm test includes a screen", "tests/game/zeda/zeda_test.cpp", '#include "game/screens/game_screen.h"\n',
             "tests/game/zeda/zeda_test.cpp:1: game/zeda includes game/screens/game_screen.h"),
            ("encoder header in the program", "game/app/sound.cpp", '#include <vorbis/vorbisenc.h>\n',
             "game/app/sound.cpp:1: game/app includes <vorbis/vorbisenc.h>"),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                clean_tree(self.root)
                file_path = os.path.join(self.root, path)
                kept = None
                if os.path.exists(file_path):
                    with open(file_path, encoding="utf-8") as f:
                        kept = f.read()
                write(self.root, path, text)
                code, output = run_check(self.root)
                if kept is None:
                    os.remove(file_path)
                else:
                    write(self.root, path, kept)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_commented_out_link_is_ignored(self):
        write(self.root, "framework/display/CMakeLists.txt",
              "# harvora_framework_app is not linked here\nharvora_library(framework_display DEPS harvora_platform)\n")
        code, output = run_check(self.root)
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
