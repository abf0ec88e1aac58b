#!/bin/sh
# Names the Debian packages the browser test of the calculator page needs that are missing, one
# per line: Chromium, its WebDriver and Selenium for the interpreter (PYTHON3, else
# /usr/bin/python3). Only that test needs them; without them it is skipped with a note.
py=${PYTHON3:-/usr/bin/python3}
command -v chromium >/dev/null 2>&1 || echo chromium
command -v chromedriver >/dev/null 2>&1 || echo chromium-driver
{ [ -x "$py" ] && "$py" -c "import selenium" >/dev/null 2>&1; } || echo python3-selenium
