#!/usr/bin/python3
"""The page as an installed app, a link and a sheet of paper, in headless
Chromium: the manifest Chromium reads without complaint and its icons; a new
build taken over whole, only when the user reloads, and a half-deployed one
never; a share link that opens the same text in a fresh browser profile,
asking first when the editor holds unsaved text; the printed cheat sheet
(screenshot in build-web/test/print.png).

    /usr/bin/python3 web/test/features_test.py [SITE_DIR]

The web server, chromedriver and the browsers each run in a process group
of their own, ended when the test ends, whatever happens.
"""

import contextlib
import hashlib
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(__file__))
from browser_test import end_group, serve, start_chromium  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web"))
SHOTS = os.path.join(SITE, "test")
STAMP = os.path.join(ROOT, "web", "site", "stamp.mjs")
TIMEOUT = 60

SHEET_TEXT = """# keys and slots to print
F1: type LIST\\n
F1: sleep 1s
RUNSTOP: requires 2
RUNSTOP: exec $40
$40: type LOAD"$",8\\n
$40: sleep 1m30s
UNLOCKED: set a3 1
"""


def png_size(data):
    """Width and height of a PNG, from its header."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Features(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.groups = []
        cls.drivers = []
        cls.scratch = tempfile.mkdtemp(prefix="vorlanex-features-")
        try:
            # A copy of the site that the install test may rebuild.
            cls.site = os.path.join(cls.scratch, "site")
            shutil.copytree(SITE, cls.site, ignore=shutil.ignore_patterns("test"))
            _, origin = serve(cls.site, cls.groups)
            cls.url = f"{origin}/"
            cls.driver = cls.browser("profile")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def browser(cls, profile):
        """A Chromium of its own profile folder, through a chromedriver of its own."""
        driver = start_chromium(cls.groups, [
            "--window-size=1280,800", f"--user-data-dir={os.path.join(cls.scratch, profile)}"])
        driver.set_script_timeout(TIMEOUT)
        cls.drivers.append(driver)
        return driver

    @classmethod
    def tearDownClass(cls):
        for driver in cls.drivers:
            with contextlib.suppress(Exception):
                driver.quit()
        for process in reversed(cls.groups):
            end_group(process)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # ---- helpers -------------------------------------------------------------

    @staticmethod
    def cdp(driver, command, parameters=None):
        return driver.execute("executeCdpCommand", {"cmd": command, "params": parameters or {}})["value"]

    def wait(self, condition, driver=None, timeout=TIMEOUT):
        return WebDriverWait(driver or self.driver, timeout).until(condition)

    def open_page(self, driver=None, url=None):
        driver = driver or self.driver
        driver.get(url or self.url)
        try:
            self.wait(lambda d: d.execute_script("return (window.vorlanexPage?.checked ?? 0) > 0"), driver)
        except Exception:
            print("status:", driver.execute_script("return document.getElementById('status')?.textContent"),
                  driver.execute_script("return location.href"), flush=True)
            raise

    def load(self, text):
        checked = self.driver.execute_script("return window.vorlanexPage.checked")
        self.driver.execute_script("window.vorlanexPage.load(arguments[0])", text)
        self.wait(lambda d: d.execute_script("return window.vorlanexPage.checked") != checked)

    def controlled_by(self):
        """The caches there are, once a service worker controls the page."""
        self.wait(lambda d: d.execute_script("return navigator.serviceWorker.controller !== null"))
        return self.driver.execute_async_script("caches.keys().then(arguments[0])")

    def served_digests(self, names):
        """SHA-256 of each file as the page gets it now (through its worker)."""
        return self.driver.execute_async_script("""
            const [names, done] = arguments;
            Promise.all(names.map(async (name) => {
              const bytes = await (await fetch(name)).arrayBuffer();
              const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
              return [name, [...digest].map((b) => b.toString(16).padStart(2, '0')).join('')];
            })).then((pairs) => done(Object.fromEntries(pairs)));""", names)

    def stamp(self):
        out = subprocess.run(["node", STAMP, self.site], capture_output=True, text=True, check=True, timeout=TIMEOUT)
        return "vorlanex-" + out.stdout.split()[-1]

    def edit(self, name, addition):
        with open(os.path.join(self.site, name), "a", encoding="utf-8") as f:
            f.write(addition)

    def build_mark(self):
        return self.driver.execute_script("return document.querySelector('meta[name=build]')?.content ?? null")

    def screenshot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name)
        self.driver.execute_script("document.querySelector('.toast')?.remove()")
        self.assertTrue(self.driver.save_screenshot(path))
        print(f"features: screenshot {path}", flush=True)

    # ---- the tests -----------------------------------------------------------

    def test_1_the_manifest_and_its_icons_make_the_page_installable(self):
        self.open_page()
        self.controlled_by()
        with urllib.request.urlopen(self.url + "manifest.webmanifest", timeout=TIMEOUT) as response:
            manifest = json.load(response)
        for field in ("name", "short_name", "start_url", "scope", "display", "icons", "theme_color", "background_color"):
            self.assertIn(field, manifest)
        self.assertIn(manifest["display"], ("standalone", "minimal-ui", "fullscreen"))
        pngs = {}
        for icon in manifest["icons"]:
            with self.subTest(icon=icon["src"]):
                with urllib.request.urlopen(self.url + icon["src"], timeout=TIMEOUT) as response:
                    data = response.read()
                if icon["type"] == "image/png":
                    width, height = png_size(data)
                    self.assertEqual(f"{width}x{height}", icon["sizes"])
                    pngs[(icon["sizes"], icon.get("purpose", "any"))] = data
                else:
                    self.assertTrue(data.startswith(b"<svg"))
        # What Chromium asks of an app it offers to install.
        self.assertIn(("192x192", "any"), pngs)
        self.assertIn(("512x512", "any"), pngs)
        self.assertIn(("512x512", "maskable"), pngs)
        read = self.cdp(self.driver, "Page.getAppManifest")
        self.assertEqual(read["errors"], [])
        self.assertTrue(read["url"].endswith("/manifest.webmanifest"))
        errors = self.cdp(self.driver, "Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [])

    def test_2_a_new_build_is_taken_over_whole_when_the_user_reloads(self):
        self.open_page()
        first = self.controlled_by()
        self.assertEqual(len(first), 1)
        # A new build: a changed page and stylesheet, and their new worker.
        page = os.path.join(self.site, "index.html")
        with open(page, encoding="utf-8") as f:
            marked = f.read().replace("<head>", '<head><meta name="build" content="second">', 1)
        with open(page, "w", encoding="utf-8") as f:
            f.write(marked)
        self.edit("style.css", "\n/* second build */\n")
        second = self.stamp()
        self.assertNotIn(second, first)
        self.open_page()
        notice = self.driver.find_element(By.ID, "new-version")
        self.wait(lambda d: notice.is_displayed())
        self.assertIn("A new version of this page is ready.", notice.text)
        # Until then, the old version is served whole, the page included.
        self.assertIsNone(self.build_mark())
        old_css = self.served_digests(["style.css"])["style.css"]
        self.assertNotEqual(old_css, sha256_of(os.path.join(self.site, "style.css")))
        self.screenshot("new-version.png")
        self.driver.find_element(By.ID, "reload-new-version").click()
        self.wait(lambda d: self.build_mark() == "second")
        self.wait(lambda d: d.execute_script("return (window.vorlanexPage?.checked ?? 0) > 0"))
        self.assertEqual(self.controlled_by(), [second])
        self.assertFalse(self.driver.find_element(By.ID, "new-version").is_displayed())
        served = [name for name in sorted(os.listdir(self.site)) if name not in ("sw.js", "package.json")]
        on_disk = {name: sha256_of(os.path.join(self.site, name)) for name in served}
        self.assertEqual(self.served_digests(served), on_disk)

        # A deploy caught halfway: the new worker, but an old stylesheet.
        style = os.path.join(self.site, "style.css")
        with open(style, encoding="utf-8") as f:
            deployed = f.read()
        self.edit("style.css", "\n/* third build */\n")
        third = self.stamp()
        with open(style, "w", encoding="utf-8") as f:
            f.write(deployed)
        self.open_page()
        waiting = self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.getRegistration().then(async (registration) => {
              await registration.update().catch(() => {});
              while (registration.installing) await new Promise((r) => setTimeout(r, 50));
              done(registration.waiting !== null);
            });""")
        self.assertFalse(waiting)
        self.assertNotIn(third, self.controlled_by())
        self.assertFalse(self.driver.find_element(By.ID, "new-version").is_displayed())

    def test_3_a_share_link_opens_the_same_text_in_a_fresh_profile(self):
        self.open_page()
        text = SHEET_TEXT + "# ünïcödé and a long line " + "x" * 300 + "\n"
        self.load(text)
        self.driver.find_element(By.ID, "copy-link").click()
        self.wait(lambda d: d.execute_script("return window.vorlanexPage.sharing.shared ?? null"))
        link = self.driver.execute_script("return window.vorlanexPage.sharing.shared")
        self.assertTrue(link.startswith(self.url + "#v1:"), link)
        self.assertLess(len(link), len(text))

        fresh = self.browser("fresh-profile")
        self.open_page(fresh, link)
        self.wait(lambda d: d.execute_script("return window.vorlanexPage.text()") == text, fresh)
        self.assertEqual(fresh.execute_script("return location.hash"), "")
        # Nothing ran on a controller: the page's runs leave lastRun.
        self.assertIsNone(fresh.execute_script("return window.vorlanexPage.lastRun ?? null"))

        # Over unsaved text, the link asks first; keeping the text keeps it.
        fresh.execute_script("window.vorlanexPage.load('F3: type mine\\n')")
        for answer, expected in (("no", "F3: type mine\n"), ("yes", text)):
            with self.subTest(answer=answer):
                fresh.get(link)
                dialog = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "dialog.ask[open]"), fresh)
                self.assertIn("Replace the text you have not saved", dialog.text)
                dialog.find_element(By.CSS_SELECTOR, f"button[value={answer}]").click()
                self.wait(lambda d: d.execute_script("return window.vorlanexPage.text()") == expected, fresh)
                fresh.execute_script("window.vorlanexPage.load(arguments[0])", "F3: type mine\n")
        # A link of a later format or a broken one changes nothing.
        for fragment in ("#v2:AAAA", "#v1:!!!"):
            with self.subTest(fragment=fragment):
                fresh.get(self.url + fragment)
                toast = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".toast"), fresh)
                self.assertIn("This link holds no text", toast.text)
                self.assertEqual(fresh.execute_script("return window.vorlanexPage.text()"), "F3: type mine\n")

    def test_4_print_gives_the_cheat_sheet(self):
        self.open_page()
        self.load(SHEET_TEXT)
        self.driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
        self.cdp(self.driver, "Emulation.setEmulatedMedia", {"media": "print"})
        try:
            labels = self.driver.execute_script(
                "return Object.fromEntries([...document.querySelectorAll('.board .key')]"
                ".filter(k => k.querySelector('.print-command'))"
                ".map(k => [k.dataset.key, k.querySelector('.print-command').innerText]))")
            self.assertEqual(labels, {"F1": "type LIST\\n …", "RUNSTOP": "requires 2 …"})
            sheet = self.driver.find_element(By.ID, "print-sheet")
            self.assertTrue(sheet.is_displayed())
            self.assertIn("$40\ntype LOAD\"$\",8\\n\nsleep 1m30s", sheet.text)
            self.assertIn("UNLOCKED ($F9)\nset a3 1", sheet.text)
            for hidden in (".editor-pane", ".side", ".toolbar", ".slots"):
                self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, hidden).is_displayed(), hidden)
            self.screenshot("print.png")
            # One page, as the browser prints it (the sheet's own page size).
            pdf = base64.b64decode(self.cdp(self.driver, "Page.printToPDF", {"preferCSSPageSize": True})["data"])
            self.assertEqual(len(re.findall(rb"/Type\s*/Page\b", pdf)), 1)
        finally:
            self.cdp(self.driver, "Emulation.setEmulatedMedia", {"media": ""})
        self.assertFalse(self.driver.find_element(By.ID, "print-sheet").is_displayed())

    def test_5_completion_hover_and_the_reference_help_where_one_types(self):
        self.open_page()
        self.load("FIRE = RUNSTOP\nF1: sleep 1s\n")
        editor = self.driver.find_element(By.CSS_SELECTOR, ".cm-content")
        editor.click()
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.END).key_up(Keys.CONTROL).perform()
        for typed, label, detail in (("RUNS", "RUNSTOP", "RUN STOP"), ("sle", "sleep", "duration"), ("FI", "FIRE", "defined in the text")):
            with self.subTest(typed=typed):
                editor.send_keys(typed)
                options = self.wait(lambda d: d.execute_script(
                    "return [...document.querySelectorAll('.cm-tooltip-autocomplete li')]"
                    ".map(li => li.textContent)") or None)
                self.assertIn(label + detail, options)
                if typed == "RUNS":
                    self.screenshot("completion.png")
                editor.send_keys(Keys.ESCAPE, Keys.BACK_SPACE * len(typed))
        # Resting on a keyword shows its arguments, its words and an example.
        sleep = self.driver.find_element(By.XPATH, "//div[contains(@class,'cm-line')]//span[text()='sleep']")
        ActionChains(self.driver).move_to_element(sleep).perform()
        help_box = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".cm-tooltip-hover .keyword-help"))
        self.assertEqual(help_box.find_element(By.CSS_SELECTOR, ".signature").text, "sleep duration")
        self.assertIn("units ms, s, m, h and d", help_box.text)
        self.assertIn("Example: sleep 1m30s", help_box.text)
        self.screenshot("hover.png")
        # The Reference tab: the same words, and the manual beside the page.
        self.driver.find_element(By.CSS_SELECTOR, "[data-tab=reference]").click()
        reference = self.driver.find_element(By.ID, "tab-reference")
        self.assertIn("sleep duration", reference.text)
        manual = reference.find_element(By.LINK_TEXT, "The full manual").get_attribute("href")
        with urllib.request.urlopen(manual, timeout=TIMEOUT) as response:
            page = response.read().decode()
        self.assertIn("<h1>vorlanex(1)</h1>", page)
        self.assertIn("<b>sleep</b> <i>duration</i>", page)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
