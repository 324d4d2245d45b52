#!/usr/bin/env python3
"""The include check on a small batched build: a file that leans on its batch neighbour's include
fails; with --plain also one that leans on the precompiled header, and a header that leans on its
includer's; the fixed tree passes, and a passed file is not compiled again until it or what it
includes changes.

Usage: check_includes_test.py CHECK_INCLUDES_SCRIPT [COMPILER]
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None
COMPILER = "g++"

# a.cpp brings <string> into the batch; b.cpp uses it without including it, and c.cpp uses
# std::vector, which only the precompiled header gives it.
FILES = {
    "cmake/json_assert.h": "#pragma once\n",
    "app/a.cpp": "#include <string>\nstd::string a() { return \"a\"; }\n",
    "app/b.cpp": '#include "app/b.h"\nstd::string b() { return "b"; }\n',
    "app/b.h": "#pragma once\nstd::string b();\n",
    "app/c.cpp": "int c() { std::vector<int> v{1}; return v[0]; }\n",
}
FIXED = {
    "app/b.h": "#pragma once\n#include <string>\nstd::string b();\n",
    "app/c.cpp": "#include <vector>\nint c() { std::vector<int> v{1}; return v[0]; }\n",
}


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def make_build(root):
    build = os.path.join(root, "build")
    unity_dir = os.path.join(build, "app", "CMakeFiles", "lib.dir", "Unity")
    os.makedirs(unity_dir)
    pch = os.path.join(build, "app", "CMakeFiles", "lib.dir", "cmake_pch.hxx")
    with open(pch, "w", encoding="utf-8") as f:
        f.write('#include "%s/cmake/json_assert.h"\n#include <vector>\n' % root)
    unity = os.path.join(unity_dir, "unity_0_cxx.cxx")
    with open(unity, "w", encoding="utf-8") as f:
        for name in ("a", "b", "c"):
            f.write('/* generated */\n#include "%s/app/%s.cpp"\n' % (root, name))
    command = [COMPILER, "-I" + root, "-std=gnu++20", "-Wall", "-Werror", "-fsanitize=address", "-Winvalid-pch",
               "-include", pch, "-o", "unity_0.o", "-c", unity]
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump([{"directory": build, "arguments": command, "file": unity}], f)
    return build


def run_check(root, build, *extra):
    return subprocess.run([sys.executable, CHECK, build, "--source-dir", root, "--jobs", "2", *extra],
                          capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self.tmp.name)
        write(self.root, FILES)
        self.build = make_build(self.root)

    def tearDown(self):
        self.tmp.cleanup()

    def test_a_file_that_leans_on_its_batch_neighbour_fails(self):
        with open(os.path.join(self.build, "compile_commands.json"), encoding="utf-8") as f:
            unity = json.load(f)[0]
        batch = subprocess.run(unity["arguments"][:-4] + ["-fsyntax-only", unity["file"]], cwd=self.build,
                               capture_output=True, text=True)
        self.assertEqual(batch.returncode, 0, batch.stderr)
        run = run_check(self.root, self.build)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("app/b.cpp does not compile on its own", run.stdout)
        # It keeps the precompiled header, and the batch's first file sees no neighbour.
        self.assertNotIn("app/c.cpp does not", run.stdout)
        self.assertIn("2 files compiled on their own", run.stdout)

    def test_plain_also_finds_what_the_precompiled_header_hid_and_checks_the_headers(self):
        write(self.root, {"app/b.cpp": '#include <string>\n#include "app/b.h"\nstd::string b() { return "b"; }\n'})
        run = run_check(self.root, self.build, "--plain")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("app/c.cpp does not compile on its own", run.stdout)
        self.assertIn("app/b.h does not compile on its own", run.stdout)
        self.assertNotIn("app/b.cpp does not", run.stdout)

    def test_the_fixed_tree_passes_and_is_not_compiled_again_until_what_it_includes_changes(self):
        write(self.root, FIXED)
        first = run_check(self.root, self.build)
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        self.assertIn("2 files compiled on their own, 0 unchanged", first.stdout)
        again = run_check(self.root, self.build)
        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertIn("0 files compiled on their own, 2 unchanged", again.stdout)
        write(self.root, {"app/b.h": "#pragma once\n#include <string>\nstd::string b(); // changed\n"})
        third = run_check(self.root, self.build)
        self.assertIn("1 files compiled on their own, 1 unchanged", third.stdout)
        plain = run_check(self.root, self.build, "--plain")
        self.assertEqual(plain.returncode, 0, plain.stdout + plain.stderr)

if __name__ == "__main__":
    CHECK = sys.argv[1]
    if len(sys.argv) > 2:
        COMPILER = sys.argv[2]
    unittest.main(argv=sys.argv[:1])
