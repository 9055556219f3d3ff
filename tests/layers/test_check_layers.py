"""scripts/check-layers over tiny game/ trees: includes that point down pass; one that points up,
one sideways between modes, one from or into a folder outside the layers fail with file and
line; a commented exception passes; the checkout itself passes."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers")


def run(root, *extra):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, *extra], capture_output=True, text=True)


class Tree:
    """A temporary tree with game/<folder>/<file> holding the given lines."""

    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for rel, text in files.items():
            path = os.path.join(self.dir.name, "game", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

    def __enter__(self):
        return self.dir.name

    def __exit__(self, *_):
        self.dir.cleanup()


DOWN = {
    "ui/Button.h": "#pragma once\n",
    "stage_core/Core.h": '#pragma once\n#include "game/ui/Button.h"\n',
    "stage/Stage.cpp": '#include "game/stage/Stage.h"\n#include "game/stage_core/Core.h"\n',
    "stage/Stage.h": "#pragma once\n",
    "session/Keys.cpp": '#include <vector>\n#include "game/stage/Stage.h"\n#include "engine/core/Engine.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_includes_that_point_down_pass(self):
        with Tree(DOWN) as root:
            r = run(root)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout, "")

    def test_refusals_name_file_line_and_cause(self):
        cases = [
            ("up", "ui/Back.cpp", '#include "game/ui/Button.h"\n#include "game/session/Keys.h"\n',
             "game/ui/Back.cpp:2: includes game/session/Keys.h: points up"),
            ("between modes", "beat_mixer/Mix.cpp", '// x\n\n  #  include "game/stage/Stage.h"\n',
             "game/beat_mixer/Mix.cpp:3: includes game/stage/Stage.h: sideways between modes"),
            ("between modes with an exception comment", "monster_mixer/M.h",
             '#include "game/beat_mixer/B.h"  // layers: no way out here\n',
             "game/monster_mixer/M.h:1: includes game/beat_mixer/B.h: sideways between modes"),
            ("into an unknown folder", "menus/Menu.cpp", '#include "game/share/Share.h"\n',
             "game/menus/Menu.cpp:1: includes game/share/Share.h: folder game/share has no place"),
            ("from an unknown folder", "share/Share.cpp", '#include "game/ui/Button.h"\n',
             "game/share/Share.cpp:1: includes game/ui/Button.h: folder game/share has no place"),
            ("an empty exception comment", "foundation/Data.h", '#include "game/monsters/Saved.h"  // layers:\n',
             "game/foundation/Data.h:1: includes game/monsters/Saved.h: points up"),
        ]
        for what, rel, text, expected in cases:
            with self.subTest(what), Tree(dict(DOWN, **{rel: text})) as root:
                r = run(root)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertEqual(len(r.stdout.splitlines()), 1, r.stdout)
                self.assertTrue(r.stdout.startswith(expected), r.stdout)

    def test_a_commented_exception_passes(self):
        with Tree(dict(DOWN, **{"foundation/Data.h": '#include "game/monsters/Saved.h"  // layers: the holder keeps them\n'})) as root:
            r = run(root)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_figures_count_arrows_pairs_and_circles(self):
        files = dict(DOWN, **{
            "ui/Button.h": '#pragma once\n#include "game/stage/Stage.h"\n',  # up, and back to ui
            "stage/Stage.h": '#pragma once\n#include "game/ui/Button.h"\n',
        })
        with Tree(files) as root:
            r = run(root, "--figures")
        self.assertEqual(r.returncode, 1)
        self.assertIn("include arrows between game folders: 5\n", r.stdout)
        self.assertIn("arrows that run up or sideways: 1\n  ui -> stage\n", r.stdout)
        self.assertIn("folders that include each other: 1\n  stage <-> ui\n", r.stdout)
        self.assertIn("circles of files: 1\n  game/stage/Stage, game/stage_core/Core, game/ui/Button\n", r.stdout)

    def test_the_checkout_keeps_its_layers(self):
        r = run(ROOT)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_a_tree_without_game_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            r = run(root)
        self.assertEqual(r.returncode, 2)
        self.assertIn("no game/", r.stderr)


if __name__ == "__main__":
    unittest.main()
