#!/usr/bin/env python3
"""scripts/check-layers against a copy of src/ with one include planted in it: each planted include
that breaks the layering fails the check and is named with its file and line; each that keeps to it
passes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
CHECK = os.path.join(ROOT, "scripts", "check-layers")

# (case, file under src/ that gets the include, the included header, whether the check must fail)
CASES = [
    ("models includes a feature", "models/user.h", "shell/home_page.h", True),
    ("models includes utils", "models/order.cpp", "utils/app_state.h", True),
    ("utils includes api", "utils/app_state.cpp", "api/api_client.h", True),
    ("auth includes controls", "auth/user_state.cpp", "controls/toast.h", True),
    ("control includes the screen framework", "controls/confirm_dialog.cpp", "widgets/page.h", True),
    ("control header includes the navigator", "controls/paged_table.h", "widgets/navigator.h", True),
    ("control includes a feature", "controls/toast.cpp", "desk/cart_page.h", True),
    ("framework includes a feature", "widgets/list_page.cpp", "reports/orders_page.h", True),
    ("framework includes the app", "widgets/page.h", "app/main_window.h", True),
    ("feature includes the app", "reports/orders_page.cpp", "app/page_navigator.h", True),
    ("reports include the desk", "reports/orders_page.cpp", "desk/cart_page.h", True),
    ("shell header includes admin", "shell/home_page.h", "admin/store_form.h", True),
    ("desk includes the shell", "desk/catalogue_page.cpp", "shell/settings_bar.h", True),
    ("admin includes reports", "admin/stores_page.cpp", "reports/sales_tile.h", True),
    ("feature includes its own pieces", "desk/cart_page.cpp", "desk/payment_sheet.h", False),
    ("feature includes the list base", "admin/staff_page.cpp", "widgets/list_page.h", False),
    ("feature includes a control", "reports/queue_page.cpp", "controls/bar_chart.h", False),
    ("control includes a control", "controls/toast.cpp", "controls/icons.h", False),
    ("control includes a record", "controls/paged_table.cpp", "models/order.h", False),
    ("framework includes a control", "widgets/page.cpp", "controls/toast.h", False),
    ("api includes auth", "api/wire.cpp", "auth/user_state.h", False),
    ("app includes a feature", "app/main_window.cpp", "shell/home_page.h", False),
]


def run_check(src):
    return subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.dir.name, "src")
        shutil.copytree(os.path.join(ROOT, "src"), self.src)

    def tearDown(self):
        self.dir.cleanup()

    def plant(self, path, header):
        """Appends the include to the file; returns its line number."""
        full = os.path.join(self.src, path)
        with open(full, encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines.append(f'#include "{header}"')
        with open(full, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return len(lines)

    def test_sources_keep_the_layers(self):
        result = run_check(self.src)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_planted_include(self):
        for case, path, header, fails in CASES:
            with self.subTest(case):
                self.assertTrue(os.path.isfile(os.path.join(self.src, path)), path)
                backup = os.path.join(self.dir.name, "backup")
                shutil.copyfile(os.path.join(self.src, path), backup)
                line = self.plant(path, header)
                result = run_check(self.src)
                shutil.copyfile(backup, os.path.join(self.src, path))
                if fails:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(f'src/{path}:{line}: includes "{header}"', result.stdout)
                    self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)
                else:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_folder_outside_the_table_fails(self):
        os.mkdir(os.path.join(self.src, "extras"))
        with open(os.path.join(self.src, "extras", "helper.cpp"), "w", encoding="utf-8") as f:
            f.write('#include "models/user.h"\n')
        result = run_check(self.src)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("src/extras/helper.cpp:0: extras is in no layer", result.stdout)


if __name__ == "__main__":
    unittest.main()
