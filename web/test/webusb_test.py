#!/usr/bin/python3
"""The page's device operations in a real browser against the simulated controller.

Each case runs headless Chromium under vorlanex-sim (chromedriver is the
simulator's program, the browser its child), does one operation through
vx.run or the page's buttons, and then does the same with the native tool
under a simulator of the same options: the exit status, the output, the
messages, the simulator's request log and (for updates) its flash must be
the same. Access to both faces of the controller is granted by a managed
policy for the page's origin, added for the run and taken out at its end;
writing it needs root (as CI runs), so without root the cases are skipped.

    /usr/bin/python3 web/test/webusb_test.py [SITE_DIR] [NATIVE_BIN_DIR]

Prints the time of a 128 KiB firmware update in the browser and natively.
"""

import base64
import contextlib
import fcntl
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection
from selenium.webdriver.common.by import By
from selenium.webdriver.remote.file_detector import UselessFileDetector
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(__file__))
from browser_test import end_group, free_port, wait_for_port  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web"))
BIN = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build", "bin"))
NATIVE = os.path.join(BIN, "vorlanex")
SIM = os.path.join(BIN, "vorlanex-sim")
POLICIES = "/etc/chromium/policies/managed"
POLICY = os.path.join(POLICIES, "vorlanex-test.json")
# Beside the policy directory, whose every file Chromium reads.
POLICY_LOCK = os.path.join(os.path.dirname(POLICIES), "vorlanex-test.lock")
POLICY_NEW = os.path.join(os.path.dirname(POLICIES), "vorlanex-test.json.new")
TIMEOUT = 60
# The controller's faces as the tool's tables have them.
with open(os.path.join(BIN, "tables.json"), encoding="utf-8") as tables:
    FACES = json.load(tables)["usb"]
CONFIGURATOR = {"vendor_id": FACES["configurator"]["vendorId"], "product_id": FACES["configurator"]["productId"]}
BOOTLOADER = {"vendor_id": FACES["bootloader"]["vendorId"], "product_id": FACES["bootloader"]["productId"]}

# vx.run in the page: arguments, files (base64) -> [status, stdout (base64), stderr].
RUN = """
const [args, encoded, done] = arguments;
(async () => {
  const files = Object.fromEntries(Object.entries(encoded).map(
      ([name, text]) => [name, Uint8Array.from(atob(text), (c) => c.charCodeAt(0))]));
  const { createVorlanex } = await import("./vorlanex.js");
  const vx = await createVorlanex();
  const r = await vx.run(args, { files });
  return [r.status, btoa(String.fromCharCode(...r.stdout)), r.stderr];
})().then(done, (e) => done(["error", String(e)]));
"""


def b64(data):
    return base64.b64encode(data).decode()


class Outcome:
    def __init__(self, status, stdout, stderr, log, flash, ms):
        self.status, self.stdout, self.stderr = status, stdout, stderr
        self.log, self.flash, self.ms = log, flash, ms

    def comparable(self):
        return (self.status, self.stdout, self.stderr, self.log, self.flash)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def read_log(path):
    """The request log without its times, and the milliseconds from its first request to its last."""
    lines = read(path).decode().splitlines()
    times = [int(line.split(" ", 1)[0]) for line in lines]
    requests = "".join(line.split(" ", 1)[1] + "\n" for line in lines)
    return requests, (times[-1] - times[0] if times else 0)


class Browser:
    """Chromium under a simulator of the given options, with the page open."""

    def __init__(self, url, sim_options, scratch):
        self.url, self.sim_options, self.scratch = url, sim_options, scratch
        self.sim = None
        self.driver = None

    def __enter__(self):
        # A fresh Chromium now and then never finishes loading its first page
        # (seen only in a bare chroot); the page under test has not run yet,
        # so such a browser is ended and started once more.
        for attempt in (1, 2):
            try:
                self.start()
                return self
            except TimeoutException:
                self.stop()
                if attempt == 2:
                    raise
                print("\nwebusb: the browser did not load the page; starting it again", flush=True)
            except BaseException:
                self.stop()
                raise

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        port = free_port()
        self.log = os.path.join(self.scratch, "browser.log")
        self.flash = os.path.join(self.scratch, "browser.flash")
        self.sim = subprocess.Popen(
            [SIM, "--log", self.log, "--log-times", "--flash", self.flash, *self.sim_options, "--",
             shutil.which("chromedriver") or "/usr/bin/chromedriver", f"--port={port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for_port(port, self.sim, "chromedriver under vorlanex-sim")
        self.driver_url = f"http://127.0.0.1:{port}"
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        profile = os.path.join(self.scratch, "profile")
        for argument in ("--headless=new", "--disable-gpu", "--no-sandbox", "--disable-quic",
                         "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync",
                         "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(argument)
        connection = ChromiumRemoteConnection(self.driver_url, "goog", "chrome")
        self.driver = webdriver.Remote(command_executor=connection, options=options)
        self.driver.set_script_timeout(TIMEOUT)
        # The browser runs here: file inputs take our paths as they are.
        self.driver.file_detector = UselessFileDetector()
        self.driver.set_page_load_timeout(TIMEOUT)
        self.driver.get(self.url)

    def page_ready(self):
        self.driver.execute_script("localStorage.clear()")
        self.driver.get(self.url)
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: d.execute_script(
            "return window.vorlanexPage?.timings.ready != null"))
        self.driver.find_element(By.CSS_SELECTOR, "[data-tab=controller]").click()
        # Opening the tab lists the controllers; the buttons wait for that.
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: d.execute_script(
            "return window.vorlanexPage.listed >= 1 && !document.getElementById('connect').disabled"))

    def click_and_wait(self, element):
        """Clicks a device button (or sends a file to a picker) and waits for the run it starts."""
        before = self.driver.execute_script("return window.vorlanexPage.lastRun ?? null")
        element()
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: d.execute_script(
            "const p = window.vorlanexPage; return p.lastRun != null && p.lastRun !== arguments[0]"
            " && !document.getElementById('connect').disabled", before))
        return self.driver.execute_script("return window.vorlanexPage.lastRun")

    def update(self, path, verify=False):
        """Picks the firmware file, and in the update's dialog sets verify and writes it."""
        self.driver.find_element(By.ID, "firmware").send_keys(path)
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: d.execute_script(
            "return document.getElementById('update-dialog').open"))
        box = self.driver.find_element(By.ID, "update-verify")
        if box.is_selected() != verify:
            box.click()
        return self.click_and_wait(self.driver.find_element(By.ID, "update-start").click)

    def run(self, args, files):
        result = self.driver.execute_async_script(RUN, args, {n: b64(d) for n, d in files.items()})
        if result[0] == "error":
            raise AssertionError(result[1])
        return result

    def stop(self):
        """Ends the browser, then chromedriver, which ends the simulator with its log written."""
        if self.driver is not None:
            with contextlib.suppress(Exception):
                self.driver.quit()
            with contextlib.suppress(Exception):
                urllib.request.urlopen(self.driver_url + "/shutdown", timeout=5).read()
        if self.sim is not None:
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.sim.wait(10)
            end_group(self.sim)
        self.driver, self.sim = None, None


def native_run(sim_options, args, files, scratch):
    work = os.path.join(scratch, "native")
    os.makedirs(work, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    log = os.path.join(scratch, "native.log")
    flash = os.path.join(scratch, "native.flash")
    ran = subprocess.run([SIM, "--log", log, "--log-times", "--flash", flash, *sim_options, "--",
                          NATIVE, *args], cwd=work, capture_output=True, timeout=TIMEOUT)
    requests, span = read_log(log)
    return Outcome(ran.returncode, ran.stdout, ran.stderr.decode(), requests, read(flash), span)


def firmware(size, seed):
    """Random bytes after a reset vector that jumps (JMP 0x0068), as firmware begins."""
    generator = random.Random(seed)
    return (b"\x0c\x94\x34\x00" + bytes(generator.getrandbits(8) for _ in range(size)))[:size]


def as_hex(data, scratch):
    source = os.path.join(scratch, "fw-source.bin")
    target = os.path.join(scratch, "fw.hex")
    with open(source, "wb") as f:
        f.write(data)
    subprocess.run(["objcopy", "-I", "binary", "-O", "ihex", source, target], check=True)
    return read(target)


def change_policy(change):
    """Grants both faces to the origins that change(origins) gives.

    Chromium takes a policy from one file only when several files set it, so
    every run on this machine shares one file and keeps its own origin in it,
    under a lock, rather than writing a file of its own.
    """
    os.makedirs(POLICIES, exist_ok=True)
    with open(POLICY_LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(POLICY) as f:
                entries = json.load(f)["WebUsbAllowDevicesForUrls"]
            origins = {url for entry in entries for url in entry["urls"]}
        except (FileNotFoundError, ValueError, KeyError):
            origins = set()
        origins = change(origins)
        if not origins:
            with contextlib.suppress(FileNotFoundError):
                os.remove(POLICY)
            return
        with open(POLICY_NEW, "w") as f:
            json.dump({"WebUsbAllowDevicesForUrls": [
                {"devices": [CONFIGURATOR, BOOTLOADER], "urls": sorted(origins)}]}, f)
        os.replace(POLICY_NEW, POLICY)


@unittest.skipUnless(os.geteuid() == 0, "the access policy for the page needs root")
class DeviceOperations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        port = free_port()
        cls.server = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(port), "--directory", SITE],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for_port(port, cls.server, "the web server")
        origin = f"http://127.0.0.1:{port}"
        cls.url = origin + "/"
        cls.origin = origin
        change_policy(lambda origins: origins | {origin})

    @classmethod
    def tearDownClass(cls):
        change_policy(lambda origins: origins - {cls.origin})
        end_group(cls.server)

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="vorlanex-webusb-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def in_browser(self, sim_options, args, files):
        with Browser(self.url, sim_options, self.scratch) as browser:
            status, stdout, stderr = browser.run(args, files)
        requests, span = read_log(browser.log)
        return Outcome(status, base64.b64decode(stdout), stderr, requests, read(browser.flash), span)

    def compare(self, sim_options, args, files=None):
        """The browser's outcome and the native tool's, which must be the same."""
        files = files or {}
        browser = self.in_browser(sim_options, args, files)
        native = native_run(sim_options, args, files, self.scratch)
        self.assertEqual(browser.comparable(), native.comparable(), args)
        return browser, native

    def test_operations_match_the_native_tool(self):
        hello = read(os.path.join(ROOT, "examples", "hello.conf"))
        cases = [
            ([], ["-i"], {}),
            ([], ["-D", "100", "set", "a3", "1"], {}),
            ([], ["configure", "hello.conf"], {"hello.conf": hello}),
            ([], ["reset"], {}),
            (["--start", "bootloader"], ["reset"], {}),
            # A refused request: its libusb status and message.
            (["--stall", "0"], ["set", "a3", "1"], {}),
            # One never answered: the transfer's time-out runs out.
            (["--hang", "0"], ["set", "a3", "1"], {}),
            # Serial numbers tell two controllers apart.
            (["--serial", "A1", "--serial", "B2"], ["-d", "usb:B2", "set", "a3", "1"], {}),
            (["--serial", "A1", "--serial", "B2"], ["-d", "usb:B2", "-i"], {}),
            (["--serial", "A1", "--serial", "B2"], ["-d", "usb:C3", "-i"], {}),
            # The hint after a failure, from what is attached.
            (["--start", "bootloader"], ["-i"], {}),
            (["--start", "none"], ["set", "a3", "1"], {}),
        ]
        for sim_options, args, files in cases:
            with self.subTest(sim=sim_options, args=args):
                browser, _ = self.compare(sim_options, args, files)
                if browser.status == 0:
                    self.assertTrue(browser.log, "the controller received nothing")

    def test_update_writes_the_firmware_as_the_native_tool_does(self):
        image = firmware(128 * 1024, 1)
        small = firmware(3000, 2)
        hello = read(os.path.join(ROOT, "examples", "hello.conf"))
        cases = [
            ("bin", [], ["update", "fw.bin"], {"fw.bin": image}, image),
            ("hex with a configuration", [], ["update", "fw.hex", "hello.conf"],
             {"fw.hex": as_hex(small, self.scratch), "hello.conf": hello}, small),
            # The bootloader vanishes after a few blocks: the same error, the same blocks.
            ("vanishing", ["--vanish", "bootloader:6=5"], ["update", "fw.bin"],
             {"fw.bin": small}, None),
        ]
        for name, sim_options, args, files, written in cases:
            with self.subTest(name):
                browser, native = self.compare(sim_options, args, files)
                if written is not None:
                    self.assertEqual(browser.status, 0, browser.stderr)
                    self.assertEqual(browser.flash[:len(written)], written)
                else:
                    self.assertNotEqual(browser.status, 0)
                if name == "bin":
                    print(f"\nwebusb: a 128 KiB update took {browser.ms} ms in the browser and "
                          f"{native.ms} ms natively, from its first request to its last under "
                          f"vorlanex-sim", flush=True)

    def test_the_pages_buttons_do_what_the_native_tool_does(self):
        hello = read(os.path.join(ROOT, "examples", "hello.conf"))
        image = firmware(4096, 3)
        path = os.path.join(self.scratch, "fw.bin")
        with open(path, "wb") as f:
            f.write(image)
        with Browser(self.url, [], self.scratch) as browser:
            browser.page_ready()
            find = browser.driver.find_element
            runs = [browser.click_and_wait(find(By.ID, button).click)
                    for button in ("store", "identify", "run-now", "reset")]
            runs.append(browser.update(path))
            progress = browser.driver.execute_script(
                "const b = document.getElementById('update-progress-bar'); return [b.value, b.max]")
            find(By.ID, "update-close").click()
            find(By.CSS_SELECTOR, "#raw-output summary").click()
            shown = find(By.ID, "device-log").text
        requests, _ = read_log(browser.log)
        native = [native_run([], args, files, self.scratch) for args, files in (
            (["configure", "hello.conf"], {"hello.conf": hello}), (["-i"], {}),
            (["hello.conf"], {"hello.conf": hello}), (["reset"], {}), (["update", "fw.bin"], {"fw.bin": image}))]
        self.assertEqual([(r["status"], r["stdout"], r["stderr"]) for r in runs],
                         [(n.status, n.stdout.decode(), n.stderr) for n in native])
        # The listing when the tab opened, then the operations.
        listing = native_run([], ["--list"], {}, self.scratch)
        self.assertEqual(requests, listing.log + "".join(n.log for n in native))
        self.assertEqual(read(browser.flash)[:len(image)], image)
        # The blocks cover the image and one more.
        self.assertEqual(progress, [len(image) + 64, len(image) + 64])
        self.assertIn("Updating application: 4096 of 4096 bytes transferred...ok", shown)

    def test_the_controller_tab_lists_what_the_native_list_shows(self):
        """Face, serial number and state as --list shows them; the browser has
        no bus numbers, so the place among the granted devices stands in."""
        cases = [
            ("one", ["--serial", "A1"]),
            ("bootloader beside it", ["--serial", "A1", "--no-serial", "--in-bootloader", "2"]),
        ]
        for name, sim_options in cases:
            with self.subTest(name), Browser(self.url, sim_options, self.scratch) as browser:
                browser.driver.set_window_size(1280, 860)
                browser.page_ready()
                shown = browser.driver.execute_script(
                    "return [...document.querySelectorAll('#controllers li')].map(li => li.textContent)")
                if name == "bootloader beside it":
                    os.makedirs(os.path.join(SITE, "test"), exist_ok=True)
                    browser.driver.save_screenshot(os.path.join(SITE, "test", "controller-listed.png"))
                native = native_run(sim_options, ["--list"], {}, self.scratch)
                columns = sorted(line.split(" ", 1)[1] for line in native.stdout.decode().splitlines())
                self.assertEqual(sorted(line.split(" ", 1)[1] for line in shown), columns)
                self.assertTrue(all(line.startswith("000/") for line in shown), shown)

    def test_the_update_dialog_refuses_what_is_no_firmware_and_says_how_to_recover(self):
        """What the file is, before anything is sent, in the tool's words; a
        failed verify ends with the tool's three things and a log to save."""
        hello = os.path.join(self.scratch, "hello.bin")
        subprocess.run([NATIVE, "convert", os.path.join(ROOT, "examples", "hello.conf"), hello],
                       check=True, capture_output=True)
        image = firmware(300, 5)
        path = os.path.join(self.scratch, "fw.bin")
        with open(path, "wb") as f:
            f.write(image)
        misread = ["--start", "bootloader", "--misread", "64"]
        with Browser(self.url, misread, self.scratch) as browser:
            browser.driver.set_window_size(1280, 860)
            browser.page_ready()
            driver = browser.driver
            driver.find_element(By.ID, "firmware").send_keys(hello)
            WebDriverWait(driver, TIMEOUT).until(lambda d: d.execute_script(
                "return document.getElementById('update-dialog').open"))
            refused = driver.execute_script(
                "return [...document.querySelectorAll('#update-findings li')].map(li => [li.className, li.textContent])")
            start_disabled = not driver.find_element(By.ID, "update-start").is_enabled()
            os.makedirs(os.path.join(SITE, "test"), exist_ok=True)
            driver.save_screenshot(os.path.join(SITE, "test", "update-refused.png"))
            driver.find_element(By.ID, "update-close").click()
            result = browser.update(path, verify=True)
            outcome = driver.execute_script(
                "return [...document.querySelectorAll('#update-outcome li')].map(li => [li.className, li.textContent])")
            steps = driver.execute_script(
                "return [...document.querySelectorAll('#update-steps li')].filter(li => !li.hidden)"
                ".map(li => [li.dataset.step, li.className])")
            save_shown = driver.find_element(By.ID, "update-save-log").is_displayed()
            driver.save_screenshot(os.path.join(SITE, "test", "update-failed.png"))
        self.assertEqual(refused, [
            ["error", "hello.bin is a configuration image, not firmware"],
            ["hint", "a configuration goes to the controller with: vorlanex configure hello.bin"]])
        self.assertTrue(start_disabled)
        native = native_run(misread, ["--verify", "update", "fw.bin"], {"fw.bin": image}, self.scratch)
        self.assertEqual((result["status"], result["stderr"]), (native.status, native.stderr))
        tool_lines = [line.split(": ", 1) for line in native.stderr.splitlines()
                      if line.startswith(("error: ", "hint: "))]
        self.assertEqual(outcome, tool_lines)
        self.assertEqual(len([kind for kind, _ in outcome if kind == "hint"]), 2, outcome)
        self.assertEqual(steps, [["bootloader", "done"], ["write", "done"], ["verify", "failed"],
                                 ["restart", "pending"]])
        self.assertTrue(save_shown)

    def test_a_controller_that_vanishes_during_an_update_leaves_the_page_usable(self):
        image = firmware(4096, 4)
        path = os.path.join(self.scratch, "fw.bin")
        with open(path, "wb") as f:
            f.write(image)
        vanishing = ["--vanish", "bootloader:6=5"]
        with Browser(self.url, vanishing, self.scratch) as browser:
            browser.driver.set_window_size(1280, 860)
            browser.page_ready()
            update = browser.update(path)
            browser.driver.find_element(By.ID, "update-close").click()
            shown = browser.driver.execute_script(
                "return [...document.querySelectorAll('#device-messages li')].map(li => [li.className, li.textContent])")
            # The page notices that nothing is left to work on: the buttons
            # wait for a controller and say so; Connect is there to be used.
            WebDriverWait(browser.driver, TIMEOUT).until(lambda d: d.execute_script(
                "const b = document.getElementById('identify');"
                "return b.disabled && b.title.startsWith('Connect a controller first')"))
            self.assertTrue(browser.driver.find_element(By.ID, "connect").is_enabled())
            os.makedirs(os.path.join(SITE, "test"), exist_ok=True)
            browser.driver.save_screenshot(os.path.join(SITE, "test", "controller-messages.png"))
            status, _, stderr = browser.run(["-i"], {})
            identify = {"status": status, "stderr": stderr}
        # The messages without their severity word, which their look shows.
        self.assertIn(["error", "the bootloader did not take the block at 0x00140"], shown)
        native = native_run(vanishing, ["update", "fw.bin"], {"fw.bin": image}, self.scratch)
        self.assertEqual((update["status"], update["stderr"]), (native.status, native.stderr))
        self.assertIn("the bootloader did not take the block at 0x00140", update["stderr"])
        self.assertEqual((identify["status"], identify["stderr"]),
                         (1, 'error: could not open usb device "usb"\n'
                             'hint: no controller is attached (see vorlanex --list)\n'))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
