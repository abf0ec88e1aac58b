"""The calculator page driven in headless Chromium as a user drives it: an isobar entered, its
table read off the page and held against the library's numbers, the units switched, the CSV
downloaded, the chart looked at (drawn, and a point's values on hover), a bad value's message.

Needs Chromium, its WebDriver and Selenium (Debian: chromium chromium-driver python3-selenium);
without them the test is skipped with a note. HW_CHROMIUM and HW_CHROMEDRIVER name the browser
and the driver when they are not chromium and chromedriver on PATH.
"""
import csv
import io
import math
import os
import shutil
import tempfile
import threading
import time

import numpy as np
import pytest

import hwprops
from hwprops import serve

webdriver = pytest.importorskip(
    "selenium.webdriver", reason="Selenium missing (Debian: python3-selenium): browser test "
                                 "skipped")
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.common.exceptions import (  # noqa: E402
    StaleElementReferenceException, WebDriverException)
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support import expected_conditions as EC  # noqa: E402
from selenium.webdriver.support.select import Select  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

CHROMIUM = os.environ.get("HW_CHROMIUM") or shutil.which("chromium") \
    or shutil.which("chromium-browser")
DRIVER = os.environ.get("HW_CHROMEDRIVER") or shutil.which("chromedriver")
if not all(path and os.access(path, os.X_OK) for path in (CHROMIUM, DRIVER)):
    pytest.skip("Chromium or its driver not found (Debian: chromium chromium-driver; or set "
                "HW_CHROMIUM, HW_CHROMEDRIVER): browser test skipped", allow_module_level=True)

WAIT = 30  # seconds for the page to answer


@pytest.fixture(scope="module")
def server():
    srv = serve.make_server("127.0.0.1", 0)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    yield srv
    srv.shutdown()
    srv.server_close()


@pytest.fixture(scope="module")
def downloads():
    with tempfile.TemporaryDirectory(prefix="hwprops-downloads-") as path:
        yield path


@pytest.fixture(scope="module")
def browser(downloads):
    profile = tempfile.mkdtemp(prefix="hwprops-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={profile}", "--window-size=1400,1700"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        # Chromium refuses to start its sandbox as root; only then is it turned off.
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)
    try:
        driver.execute_cdp_cmd("Page.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def page_table(driver):
    """The header and the rows of the result table, as the page shows them."""
    return driver.execute_script(
        "var t = document.getElementById('results');"
        "return [Array.from(t.querySelectorAll('thead th')).map(c => c.textContent),"
        " Array.from(t.querySelectorAll('tbody tr')).map("
        "   r => Array.from(r.cells).map(c => c.textContent))];")


def column(header, rows, prefix):
    i = next(k for k, h in enumerate(header) if h.startswith(prefix + " ["))
    return [float(r[i]) if r[i] else math.nan for r in rows]


def near(shown, value, digits):
    """shown is value to `digits` significant digits (half a unit of the last digit)."""
    if value == 0:
        return shown == 0
    unit = 10.0 ** (math.floor(math.log10(abs(value))) - digits + 1)
    return abs(shown - value) <= 0.5 * unit * (1 + 1e-9) + abs(value) * 1e-15


def gone(element):
    """A wait condition: the element's page has been replaced. Chromium's driver reports an
    element of a page torn down mid-call either as stale or, on a busy machine, as "node ...
    does not belong to the document"; both mean the page went."""
    def check(_driver):
        try:
            element.is_enabled()
            return False
        except StaleElementReferenceException:
            return True
        except WebDriverException as e:
            if "does not belong to the document" in str(e):
                return True
            raise
    return check


def submit_and_wait(driver, action):
    old = driver.find_element(By.TAG_NAME, "html")
    try:
        action()
    except WebDriverException as e:
        # The control clicked can go with the page it sent before the driver is done with it.
        if "does not belong to the document" not in str(e):
            raise
    WebDriverWait(driver, WAIT).until(gone(old))
    WebDriverWait(driver, WAIT).until(
        lambda d: d.execute_script("return document.readyState") == "complete")


def fill(driver, name, text):
    field = driver.find_element(By.ID, "f-" + name)
    field.clear()
    field.send_keys(text)


def test_an_isobar_in_the_browser(server, browser, downloads, output_dir):
    driver = browser
    driver.get(server.url)
    Select(driver.find_element(By.ID, "f-mode")).select_by_value("series")
    Select(driver.find_element(By.ID, "f-kind")).select_by_value("isobar")
    for name, text in (("fixed", "2"), ("start", "120"), ("stop", "320"), ("step", "20"),
                       ("digits", "6")):
        fill(driver, name, text)
    submit_and_wait(driver, lambda: driver.find_element(By.ID, "calculate").click())
    assert "fixed=2" in driver.current_url and "kind=isobar" in driver.current_url

    # The table against the library: every grid temperature, each to six digits, and the
    # saturated pair at the saturation temperature of 2 MPa.
    header, rows = page_table(driver)
    plain = [r for r in rows if not r[0]]
    t = np.array(column(header, plain, "T"))
    np.testing.assert_array_equal(t, np.arange(120.0, 321.0, 20.0))
    lib = hwprops.solve("PT", 2e6, t, transport=True)
    for prefix, values in (("P", lib.pressure / 1e6), ("rho", lib.density),
                           ("h", lib.enthalpy / 1e3), ("s", lib.entropy / 1e3),
                           ("cp", lib.cp / 1e3), ("w", lib.speed_of_sound),
                           ("viscosity", lib.viscosity)):
        for shown, value in zip(column(header, plain, prefix), values):
            assert near(shown, value, 6), (prefix, shown, value)
    sat = hwprops.saturation(P=2e6)
    labels = [r[0] for r in rows]
    i = labels.index("saturated liquid")
    assert labels[i + 1] == "saturated vapour"
    assert near(column(header, rows, "T")[i], sat.t, 6)
    assert near(column(header, rows, "h")[i + 1], sat.h_vapour / 1e3, 6)

    # Units switched: the entered values follow (2 MPa is 20 bar), the table is the same states.
    submit_and_wait(driver, lambda: Select(driver.find_element(By.ID, "f-up"))
                    .select_by_value("bar"))
    assert driver.find_element(By.ID, "f-fixed").get_attribute("value") == "20"
    submit_and_wait(driver, lambda: Select(driver.find_element(By.ID, "f-ut"))
                    .select_by_value("K"))
    assert driver.find_element(By.ID, "f-start").get_attribute("value") == "393.15"
    assert driver.find_element(By.ID, "f-step").get_attribute("value") == "20"
    header_k, rows_k = page_table(driver)
    assert "T [K]" in header_k and "P [bar]" in header_k
    assert [r[0] for r in rows_k] == labels
    for shown, value in zip(column(header_k, rows_k, "T"), column(header, rows, "T")):
        assert near(shown, value + 273.15, 6)
    for shown, value in zip(column(header_k, rows_k, "P"), column(header, rows, "P")):
        assert near(shown, value * 10, 5)

    # The CSV download holds exactly what the page shows.
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    driver.find_element(By.ID, "csv").click()
    path = os.path.join(downloads, "hwprops.csv")
    deadline = time.monotonic() + WAIT
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert os.path.exists(path), os.listdir(downloads)
    with open(path, newline="") as f:
        downloaded = list(csv.reader(f))
    assert downloaded == [header_k] + rows_k

    # The chart has drawn: a picture of it that is not blank, in the series' colour.
    chart = driver.find_element(By.ID, "chart")
    import matplotlib.image
    picture = matplotlib.image.imread(io.BytesIO(chart.screenshot_as_png), format="png")
    rgb = (picture[..., :3] * 255).round().astype(int)
    inked = np.any(rgb < 200, axis=-1).mean()
    orange = np.all(np.abs(rgb - (0xd9, 0x48, 0x0f)) < 40, axis=-1).mean()
    assert inked > 0.01 and orange > 0.001, (inked, orange)
    # A point's values on hover: the sixth row's temperature and density, as in the table.
    point = chart.find_elements(By.CSS_SELECTOR, "circle.pt")[5]
    ActionChains(driver).move_to_element(point).perform()
    tip = driver.find_element(By.ID, "tip")
    WebDriverWait(driver, WAIT).until(lambda d: tip.is_displayed())
    row = rows_k[5]
    assert tip.text.startswith(row[0] or row[-1])
    assert f"T = {row[1]} K" in tip.text and f"rho = {row[3]} kg/m3" in tip.text
    driver.save_screenshot(str(output_dir / "serve-page.png"))
    # Nothing went wrong on the way: no script error, nothing the page's policy refused.
    assert [e for e in driver.get_log("browser") if e["level"] == "SEVERE"] == []

    # A bad value: the message beside its field, no table.
    fill(driver, "stop", "eight hundred")
    submit_and_wait(driver, lambda: driver.find_element(By.ID, "calculate").click())
    message = driver.find_element(By.ID, "e-stop")
    assert message.is_displayed() and "not a number" in message.text
    assert driver.find_elements(By.ID, "results") == []
    fill(driver, "stop", "800")
    fill(driver, "step", "0")
    submit_and_wait(driver, lambda: driver.find_element(By.ID, "calculate").click())
    assert "must not be zero" in driver.find_element(By.ID, "e-step").text


def test_a_single_state_in_the_browser(server, browser):
    driver = browser
    driver.get(server.url)
    Select(driver.find_element(By.ID, "f-mode")).select_by_value("state")
    # Only the single state's fields now, labelled for the chosen pair in the chosen units.
    assert driver.find_element(By.ID, "f-a").is_displayed()
    assert not driver.find_element(By.ID, "f-start").is_displayed()
    Select(driver.find_element(By.ID, "f-pair")).select_by_value("Ts")
    assert driver.find_element(By.ID, "l-a").text == "T [deg C]"
    assert driver.find_element(By.ID, "l-b").text == "s [kJ/(kg K)]"
    fill(driver, "a", "200")
    fill(driver, "b", "4")
    submit_and_wait(driver, lambda: driver.find_element(By.ID, "calculate").click())
    header, rows = page_table(driver)
    assert header[:3] == ["property", "unit", "mixture"]
    by_name = {r[0]: r[2] for r in rows}
    r = hwprops.state(T=200.0, s=4000.0)
    assert near(float(by_name["x"]), r.quality, 6)
    assert near(float(by_name["h"]), r.enthalpy / 1e3, 6)
