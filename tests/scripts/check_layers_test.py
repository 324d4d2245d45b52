#!/usr/bin/env python3
"""The layer check on small trees: a clean tree passes, each kind of upward include fails the build.

Usage: check_layers_test.py CHECK_LAYERS_SCRIPT
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

LAYERS = """[platform]
platform/engine/
platform/ui/
[foundation]
app/tool/log.h
app/request/promise.h
[screens]
app/widgets/toast.h
app/system_setting/page.h
app/home/till_key.h
{order foundation}
app/tool/
app/request/
{order screens}
app/widgets/
app/system_setting/ app/home/
{forbid foundation}
include platform/ui/
module QtWidgets {qt}
link Qt6::Widgets
{links foundation}
Qt6::Core
{extra_links}
"""

# Each file and what it includes in the clean tree.
CLEAN = {
    "platform/engine/settings.h": [],
    "platform/ui/overlay.h": ["platform/engine/settings.h"],
    "app/tool/log.h": ["<QString>"],
    "app/request/promise.h": ["app/tool/log.h", "platform/engine/settings.h"],
    "app/widgets/toast.h": ["app/request/promise.h", "platform/ui/overlay.h", "<QLabel>"],
    "app/system_setting/page.h": ["app/widgets/toast.h"],
    "app/home/till_key.h": ["app/widgets/toast.h", "<QtWidgets/QWidget>"],
    "runner/main.cpp": ["platform/engine/settings.h"],
}


def write_tree(root, files, extra_links=""):
    qt = os.path.join(root, "qt", "QtWidgets")
    os.makedirs(qt)
    for name in ("QLabel", "QWidget", "qwidget.h"):
        open(os.path.join(qt, name), "w").close()
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
            for target in includes:
                f.write(f"#include {target}\n" if target.startswith("<") else f'#include "{target}"\n')
    layer_file = os.path.join(root, "layers.txt")
    with open(layer_file, "w", encoding="utf-8") as f:
        f.write(LAYERS.replace("{qt}", qt).replace("{extra_links}", extra_links))
    return layer_file


def run_check(files, extra_links=""):
    with tempfile.TemporaryDirectory() as root:
        layer_file = write_tree(root, files, extra_links)
        stamp = os.path.join(root, "layers.stamp")
        result = subprocess.run([sys.executable, CHECK, layer_file, root, stamp], capture_output=True, text=True,
                                timeout=60)
        return result.returncode, result.stderr, os.path.exists(stamp)


def with_include(path, target):
    files = {name: list(includes) for name, includes in CLEAN.items()}
    files.setdefault(path, []).append(target)
    return files


class CheckLayersTest(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        code, errors, stamped = run_check(CLEAN)
        self.assertEqual(code, 0, errors)
        self.assertTrue(stamped)

    def test_each_upward_include_fails(self):
        cases = [
            # (what, file, include, words of the message)
            ("a layer up", "app/request/promise.h", "app/widgets/toast.h", "of the layer screens"),
            ("a folder up inside the foundation", "app/tool/log.h", "app/request/promise.h",
             "of app/request/ from app/tool/ below it"),
            ("a folder up inside the screens", "app/widgets/toast.h", "app/system_setting/page.h",
             "of app/system_setting/ from app/widgets/ below it"),
            ("between folders that stand apart", "app/system_setting/page.h", "app/home/till_key.h",
             "stands apart from app/system_setting/"),
            ("the widgets' UI library below the screens", "app/request/promise.h", "platform/ui/overlay.h",
             "the layer foundation may not use"),
            ("a widget header below the screens", "app/tool/log.h", "<QLabel>", "<QLabel> of QtWidgets"),
            ("a widget header by its module path", "app/request/promise.h", "<QtWidgets/QPushButton>",
             "of QtWidgets"),
            ("the platform including the application", "platform/ui/overlay.h", "app/tool/log.h",
             "platform/ knows the application"),
            ("the runner including the application", "runner/main.cpp", "app/home/till_key.h",
             "runner/ knows the application"),
        ]
        for what, path, target, message in cases:
            with self.subTest(what):
                code, errors, stamped = run_check(with_include(path, target))
                self.assertEqual(code, 1, errors)
                self.assertIn(f"{path}:", errors)
                self.assertIn(message, errors)
                self.assertFalse(stamped)

    def test_a_file_outside_its_layers_folders_fails(self):
        files = dict(CLEAN)
        files["app/tool/log.h"] = []
        files["app/models/item.h"] = []
        code, errors, _ = run_check(files)
        self.assertEqual(code, 1)
        self.assertIn("app/models/item.h: in no layer", errors)

    def test_a_forbidden_library_in_the_link_closure_fails(self):
        code, errors, _ = run_check(CLEAN, extra_links="Qt6::Widgets\n")
        self.assertEqual(code, 1)
        self.assertIn("the layer foundation links Qt6::Widgets", errors)

    def test_a_missing_header_folder_fails_instead_of_forbidding_nothing(self):
        with tempfile.TemporaryDirectory() as root:
            layer_file = write_tree(root, CLEAN)
            with open(layer_file, encoding="utf-8") as f:
                text = f.read()
            with open(layer_file, "w", encoding="utf-8") as f:
                f.write(text.replace(os.path.join(root, "qt", "QtWidgets"), os.path.join(root, "no-such-folder")))
            result = subprocess.run([sys.executable, CHECK, layer_file, root, os.path.join(root, "stamp")],
                                    capture_output=True, text=True, timeout=60)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no header folder", result.stderr)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
