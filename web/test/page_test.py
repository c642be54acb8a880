#!/usr/bin/python3
"""The configurator page as a person meets it, in headless Chromium at a
desktop's, a small laptop's and a phone's size: the keyboard on screen, a
page that stays responsive while it checks large texts, and the inputs that
once misled it (a file named like an option, broken storage, an image named
.conf, a text larger than the tool takes). Leaves a screenshot of each size
in build-web/test/ and prints the page's figures: time to interactive,
transfer size (gzip), the longest gap between frames while it checks texts
of 1k, 10k and 100k lines and of 1 MB.

    /usr/bin/python3 web/test/page_test.py [SITE_DIR] [NATIVE_TOOL]

The web server and the browser each run in a process group of their own,
ended when the test ends, whatever happens.
"""

import contextlib
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(__file__))
from browser_test import end_group, serve, start_chromium  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web"))
NATIVE = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "bin", "vorlanex"))
SHOTS = os.path.join(SITE, "test")
TIMEOUT = 60
SIZES = [(1280, 800), (800, 600), (390, 844)]
with open(os.path.join(os.path.dirname(NATIVE), "tables.json"), encoding="utf-8") as f:
    LIMITS = json.load(f)["limits"]

BOUND_TEXT = """# keys of the text
F1: type hello
FIRE = RUNSTOP
FIRE: press A
$41: type slot
F1: sleep 1s
"""

# The longest gap between two animation frames while the page loads `text`
# and checks it, until its problems are shown: [load ms, check ms, gap ms].
FRAME_GAP = """
const [text, done] = arguments;
const page = window.vorlanexPage;
let longest = 0, last = performance.now(), running = true;
function frame(now) {
  longest = Math.max(longest, now - last);
  last = now;
  if (running) requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
const checked = page.checked;
const start = performance.now();
page.load(text, "big.conf");
const loaded = performance.now() - start;
(function wait() {
  if (page.checked === checked) { setTimeout(wait, 20); return; }
  running = false;
  done([loaded, page.timings.check, Math.max(longest, performance.now() - last)]);
})();
"""


def bench_text(lines):
    """A text of that many lines that the tool takes: definitions, and
    commands spread over every key and numbered slot (a binding holds at
    most 255)."""
    codes = 249  # $00 to $F8
    return "".join(f"D{i} = hello world\n" if i % 2 == 0 else f"${(i // 2) % codes:02X}: type hello, world # a comment\n"
                   for i in range(lines))


def native(*args, **kwargs):
    return subprocess.run([NATIVE, *args], capture_output=True, check=True, timeout=TIMEOUT, **kwargs)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.groups = []
        cls.scratch = tempfile.mkdtemp(prefix="vorlanex-page-")
        try:
            cls.start()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start(cls):
        # Two copies of the site on one origin, as two folders of one server.
        served = os.path.join(cls.scratch, "served")
        os.makedirs(served)
        for copy in ("a", "b"):
            os.symlink(SITE, os.path.join(served, copy))
        _, cls.origin = serve(served, cls.groups)
        cls.url = f"{cls.origin}/a/"
        cls.driver = start_chromium(cls.groups, [
            "--window-size=1280,800", f"--user-data-dir={os.path.join(cls.scratch, 'profile')}"])
        cls.driver.set_script_timeout(TIMEOUT)
        cls.downloads = os.path.join(cls.scratch, "downloads")
        os.makedirs(cls.downloads)
        cls.cdp("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": cls.downloads})

    @classmethod
    def cdp(cls, command, parameters):
        return cls.driver.execute("executeCdpCommand", {"cmd": command, "params": parameters})["value"]

    @classmethod
    def tearDownClass(cls):
        driver = getattr(cls, "driver", None)
        if driver is not None:
            with contextlib.suppress(Exception):
                driver.quit()
        for process in reversed(cls.groups):
            end_group(process)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # ---- helpers -------------------------------------------------------------

    def setUp(self):
        self.size(*SIZES[0])

    def size(self, width, height):
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})

    def open_page(self, url=None, clear=True):
        self.driver.get(url or self.url)
        if clear:
            self.js("localStorage.clear()")
            self.driver.get(url or self.url)
        self.wait(lambda d: self.js("return (window.vorlanexPage?.checked ?? 0) > 0"))

    def wait(self, condition, timeout=TIMEOUT):
        return WebDriverWait(self.driver, timeout).until(condition)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def load(self, text):
        """Puts the text in the editor and waits for its check."""
        checked = self.js("return window.vorlanexPage.checked")
        self.js("window.vorlanexPage.load(arguments[0])", text)
        self.wait(lambda d: self.js("return window.vorlanexPage.checked") != checked)

    def text(self):
        return self.js("return window.vorlanexPage.text()")

    def key(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'[data-key="{name}"]')

    def bound(self):
        return sorted(self.js("return [...document.querySelectorAll('[data-bound=true]')].map(k => k.dataset.key)"))

    def cursor_line(self):
        return self.js("""const s = getSelection(); const line = s.anchorNode?.parentElement?.closest('.cm-line');
                          return line ? [...line.parentElement.children].indexOf(line) + 1 : 0;""")

    def problems(self):
        return self.js("return [...document.querySelectorAll('#problems li[data-line]')]"
                       ".map(li => [li.className, li.textContent])")

    def open_file(self, path):
        picker = self.driver.find_element(By.ID, "file")
        self.js("arguments[0].hidden = false", picker)
        picker.send_keys(path)
        self.js("arguments[0].hidden = true", picker)

    def scratch_file(self, name, content):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def screenshot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name)
        self.js("document.querySelector('.toast')?.remove()")
        self.assertTrue(self.driver.save_screenshot(path))
        print(f"page: screenshot {path}", flush=True)

    # ---- the tests -----------------------------------------------------------

    def test_1_the_keyboard_marks_the_texts_keys_and_moves_the_editor_at_every_size(self):
        for width, height in SIZES:
            with self.subTest(size=f"{width}x{height}"):
                self.size(width, height)
                self.open_page()
                self.load(BOUND_TEXT)
                self.assertEqual(self.bound(), ["$41", "F1", "RUNSTOP"])
                self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".board [data-key]")), 64)
                # The keyboard never lies over the editor.
                overlap = self.js("""
                    const a = document.getElementById('keyboard').getBoundingClientRect();
                    const b = document.querySelector('.editor-pane').getBoundingClientRect();
                    return a.bottom > b.top && b.bottom > a.top && a.right > b.left && b.right > a.left;""")
                self.assertFalse(overlap)
                # A bound key tells its commands on hover, and takes the editor to them.
                f1 = self.key("F1")
                self.js("arguments[0].scrollIntoView({block: 'center', inline: 'center'})", f1)
                ActionChains(self.driver).move_to_element(f1).perform()
                tip = self.driver.find_element(By.ID, "key-tip")
                self.assertTrue(tip.is_displayed())
                self.assertEqual(tip.text, "F1 ($20)\nline 2: type hello\nline 6: sleep 1s")
                if width == SIZES[0][0]:
                    self.screenshot("keyboard-hover.png")
                f1.click()
                self.wait(lambda d: self.cursor_line() == 2)
                self.screenshot(f"page-{width}x{height}.png")

    def test_2_the_keyboard_starts_bindings_and_follows_the_text(self):
        self.open_page()
        self.load(BOUND_TEXT)
        # Enter on an unbound key starts its binding at the end of the text.
        q = self.key("Q")
        self.js("arguments[0].focus()", q)
        q.send_keys(Keys.ENTER)
        self.wait(lambda d: self.text() == BOUND_TEXT + "Q: ")
        content = self.driver.find_element(By.CSS_SELECTOR, ".cm-content")
        content.send_keys("type q")
        self.wait(lambda d: self.key("Q").get_attribute("data-bound") == "true")
        # A named slot is there unbound, and becomes bound like a key.
        self.assertEqual(self.key("UNLOCKED").get_attribute("data-bound"), "false")
        self.key("UNLOCKED").click()
        self.wait(lambda d: self.text().endswith("type q\nUNLOCKED: "))
        content.send_keys("type u")
        self.wait(lambda d: self.key("UNLOCKED").get_attribute("data-bound") == "true")
        # Keys on lines after an error are not taken for bound.
        content.send_keys(Keys.CONTROL, Keys.HOME)
        content.send_keys("nonsense\n")
        self.wait(lambda d: self.bound() == [])

    def test_3_the_page_stays_responsive_while_it_checks_large_texts(self):
        self.open_page()
        timing = self.js("""const n = performance.getEntriesByType('navigation')[0];
                            return [window.vorlanexPage.timings.ready, n.domInteractive];""")
        sizes = {}
        for name in ("index.html", "app.js", "style.css", "vorlanex.js", "worker.js", "vorlanex-core.js",
                     "vorlanex-core.wasm"):
            with open(os.path.join(SITE, name), "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), 9))
        print(f"\npage: interactive (DOM) after {timing[1]:.0f} ms, the tool ready after {timing[0]:.0f} ms; "
              f"transfer size {sum(sizes.values()) / 1024:.0f} KiB gzip "
              f"({', '.join(f'{n} {s / 1024:.0f}' for n, s in sizes.items())})", flush=True)
        texts = [(f"{n}k lines", bench_text(n * 1000)) for n in (1, 10, 100)]
        texts.append(("1 MB", bench_text(1_000_000 // 28)))
        gaps = {}
        for name, text in texts:
            loaded, check, gap = self.driver.execute_async_script(FRAME_GAP, text)
            gaps[name] = gap
            print(f"page: {name} ({len(text) / 1024:.0f} KiB): put in the editor in {loaded:.0f} ms, "
                  f"checked in {check:.0f} ms, longest gap between frames {gap:.0f} ms", flush=True)
            self.assertIn("no errors", self.js("return document.getElementById('status').textContent"))
        # A frame every 200 ms at worst, even while a megabyte is checked.
        self.assertLess(gaps["1 MB"], 200)
        # Typing while a large text is checked drops the stale check: the
        # page answers the last text only.
        self.load(texts[2][1])
        content = self.driver.find_element(By.CSS_SELECTOR, ".cm-content")
        content.send_keys(Keys.CONTROL, Keys.END)
        content.send_keys("nonsense")
        self.wait(lambda d: "line 100001:" in "".join(text for _, text in self.problems()))
        # Its error, and the hint after it, which the editor marks as a warning.
        self.assertEqual({kind for kind, _ in self.problems()}, {"error", "warning"})

    def test_4_a_name_is_never_an_option(self):
        self.open_page()
        path = self.scratch_file("-keys.conf", b"F1: type hi\n")
        self.open_file(path)
        self.wait(lambda d: self.text() == "F1: type hi\n")
        self.assertEqual(self.driver.find_element(By.ID, "file-name").text, "_keys.conf")
        self.wait(lambda d: "no errors" in self.driver.find_element(By.ID, "status").text)
        self.driver.find_element(By.ID, "download-image").click()
        image = os.path.join(self.downloads, "_keys.bin")
        self.wait(lambda d: os.path.exists(image) and os.path.getsize(image) > 0)
        with open(image, "rb") as f:
            self.assertEqual(f.read(), native("convert", path, "-").stdout)

    def test_5_storage_that_cannot_be_read_is_ignored_and_each_copy_keeps_its_own(self):
        self.open_page()
        hello = self.text()
        for broken in ('{"name": 123, "text": "F1: type x"}', "{not json", "[1,2]", '{"name": "a"}'):
            self.js("localStorage.setItem(arguments[0], arguments[1])", "vorlanex.configurator:/a/", broken)
            self.open_page(clear=False)
            self.assertEqual(self.text(), hello, broken)
        # Two copies of the site on one origin keep a text each.
        self.load("F3: type kept in a\n")
        self.js("dispatchEvent(new Event('pagehide'))")
        self.open_page(f"{self.origin}/b/", clear=False)
        self.assertEqual(self.text(), hello)
        self.open_page(clear=False)
        self.assertEqual(self.text(), "F3: type kept in a\n")

    def test_6_an_image_named_conf_opens_as_an_image_and_unsaved_text_is_asked_for(self):
        self.open_page()
        image = native("convert", os.path.join(ROOT, "examples", "switch.conf"), "-").stdout
        path = self.scratch_file("switch.conf", image)
        native("convert", path, "as-image.bin", cwd=self.scratch)
        native("convert", "--readable", "as-image.bin", "rendered.conf", cwd=self.scratch)
        with open(os.path.join(self.scratch, "rendered.conf"), encoding="utf-8") as f:
            rendered = f.read()
        self.load("F1: type mine\n")
        self.open_file(path)
        dialog = self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "dialog.ask[open]"))
        self.screenshot("ask-before-replacing.png")
        dialog.find_element(By.CSS_SELECTOR, "button[value=no]").click()
        self.wait(lambda d: not d.find_elements(By.CSS_SELECTOR, "dialog.ask"))
        self.assertEqual(self.text(), "F1: type mine\n")
        self.open_file(path)
        self.wait(lambda d: d.find_element(By.CSS_SELECTOR, "dialog.ask[open] button[value=yes]")).click()
        self.wait(lambda d: self.text() == rendered)
        self.assertEqual(self.driver.find_element(By.ID, "file-name").text, "switch.conf")

    def test_7_a_text_larger_than_the_tool_takes_is_refused_as_a_problem(self):
        self.open_page()
        path = self.scratch_file("big.conf", b"# padding of a large text\n" * (LIMITS["textInput"] // 26 + 1000))
        refusal = subprocess.run([NATIVE, "convert", "big.conf", "big.bin"], cwd=self.scratch,
                                 capture_output=True, timeout=TIMEOUT).stderr.decode().strip()
        self.open_file(path)
        self.wait(lambda d: self.problems() == [["error", f"—{refusal}"]], timeout=120)
        self.assertEqual(self.driver.find_element(By.ID, "status").text, "the tool refused the text")
        self.assertEqual(self.driver.find_element(By.ID, "problem-count").text, "1")
        self.screenshot("refused-17mib.png")

    def test_8_the_size_meter_and_the_problems_say_each_thing_once(self):
        self.open_page()
        limit = LIMITS["controllerImage"]
        big = "".join(f"F{n}: type {chr(65 + n) * 3000}\n" for n in (1, 3, 5))
        self.load(big)
        size = len(native("convert", "-", "-", input=big.encode()).stdout)
        self.assertGreater(size, limit)
        self.assertIn("over", self.driver.find_element(By.ID, "size").get_attribute("class"))
        self.assertEqual(self.problems(), [["warning", f"—warning: the image is {size} bytes; the controller holds {limit}"]])
        self.screenshot("image-too-large.png")
        self.load("F1: type a\\qb\nF3: set a9 1\n")
        # The warning of the grammar is a warning, the error an error, and no
        # message names its line twice.
        shown = self.problems()
        self.assertEqual([kind for kind, _ in shown], ["warning", "error", "error", "error"])
        self.assertTrue(shown[0][1].startswith("line 1Warning: "))
        for _, item in shown[1:]:
            self.assertEqual(item.count("line 2"), 1, item)

    def test_9_tabs_keys_and_the_editor_work_from_the_keyboard(self):
        self.open_page()
        tabs = self.driver.find_elements(By.CSS_SELECTOR, "[role=tab]")
        for tab in tabs:
            panel = self.driver.find_element(By.ID, tab.get_attribute("aria-controls"))
            self.assertEqual(panel.get_attribute("role"), "tabpanel")
        tabs[0].send_keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.js("return document.activeElement.dataset.tab"), tabs[1].get_attribute("data-tab"))
        self.assertTrue(self.driver.find_element(By.ID, tabs[1].get_attribute("aria-controls")).is_displayed())
        self.assertEqual([t.get_attribute("tabindex") for t in tabs], ["-1", "0"] + ["-1"] * (len(tabs) - 2))
        # Comments stand out from the page at 4.5:1 at least, on the active line too.
        self.load("# a comment\n")
        ratio = self.js("""
            const lum = (c) => { const [r, g, b] = c.match(/\\d+/g).slice(0, 3).map(Number).map((v) => {
              v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
              return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
            const comment = getComputedStyle(document.querySelector('.cm-line span')).color;
            const back = getComputedStyle(document.querySelector('.cm-editor')).backgroundColor;
            const page = getComputedStyle(document.querySelector('.editor-pane')).backgroundColor;
            const [a, b] = [lum(comment), lum(back.endsWith(', 0)') ? page : back)];
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);""")
        self.assertGreaterEqual(ratio, 4.5)
        # Tab indents in the editor; Escape, then Tab, leaves it, as the visible hint says.
        content = self.driver.find_element(By.CSS_SELECTOR, ".cm-content")
        content.click()
        hint = self.driver.find_element(By.ID, "editor-exit")
        self.assertEqual(self.js("return getComputedStyle(arguments[0]).visibility", hint), "visible")
        self.assertIn("Esc", hint.get_attribute("textContent"))
        self.screenshot("editor-exit-hint.png")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).send_keys(Keys.TAB).perform()
        self.assertFalse(self.js("return document.activeElement.closest('.cm-editor') !== null"))
        # The keys are stops of the Tab key, and Enter on one moves the editor.
        self.load(BOUND_TEXT)
        self.js("document.querySelector('[data-key=BACKARROW]').focus()")
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(self.js("return document.activeElement.dataset.key"), "ONE")
        f1 = self.key("F1")
        self.js("arguments[0].focus()", f1)
        self.assertTrue(self.driver.find_element(By.ID, "key-tip").is_displayed())
        f1.send_keys(Keys.ENTER)
        self.wait(lambda d: self.cursor_line() == 2)
        # The key list's names are buttons too: Enter puts one in the text.
        self.driver.find_element(By.CSS_SELECTOR, "[data-tab=keys]").click()
        chip = self.driver.find_element(By.CSS_SELECTOR, "#keys button.name")
        self.js("arguments[0].focus()", chip)
        chip.send_keys(Keys.ENTER)
        self.wait(lambda d: chip.text in self.text())


if __name__ == "__main__":
    # PAGE_TESTS may name some of the tests (test_1 ...) to run alone.
    chosen = [f"Page.{name}" for name in os.environ.get("PAGE_TESTS", "").split()]
    unittest.main(argv=sys.argv[:1] + chosen, verbosity=2)
