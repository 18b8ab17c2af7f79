"""The xscreensaver settings description: it parses, has the shape xscreensaver's settings
program reads, and every option it names is taken by the program with the value it would pass.

usage: config_test.py zarnekstyle.xml PATH/zarnekstyle
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

config, program = sys.argv[1], sys.argv[2]
root = ET.parse(config).getroot()
assert root.tag == "screensaver" and root.get("name") == "zarnekstyle", root.attrib
assert root.find("command").get("arg") == "--root"

checked = 0
def accepts(args):
    """The program parses these options (and only prints its help)."""
    global checked
    checked += 1
    run = subprocess.run([program, *args, "--help"], capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, (args, run.stderr)

for number in root.iter("number"):
    low, high, default = (float(number.get(k)) for k in ("low", "high", "default"))
    assert low <= default <= high, number.attrib
    for value in {low, high, default}:
        accepts(number.get("arg").replace("%", str(int(value))).split())
for boolean in root.iter("boolean"):
    args = [a for a in (boolean.get("arg-set"), boolean.get("arg-unset")) if a]
    assert len(args) == 1, boolean.attrib
    accepts(args[0].split())
for text in root.iter("string"):
    accepts(text.get("arg").replace("%", "a message").split(" ", 1))
for file in root.iter("file"):
    accepts([file.get("arg").split()[0], config])

ids = [e.get("id") for e in root.iter() if e.get("id")]
assert len(ids) == len(set(ids)), "ids repeat"
assert checked >= 18 * 2, checked
print(f"{checked} option uses taken")
