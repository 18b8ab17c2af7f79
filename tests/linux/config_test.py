"""The xscreensaver settings description: it parses, has the shape xscreensaver's settings
program reads, every option it names is taken by the program with the value it would pass, a
slider's value past either end is refused as the command line refuses it, and every check box
adds one argument.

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

def refuses(args, text):
    run = subprocess.run([program, *args, "--help"], capture_output=True, text=True, timeout=30)
    assert run.returncode == 1 and run.stderr == f"zarnekstyle: {text}\n", (args, run.returncode, run.stderr)

for number in root.iter("number"):
    low, high, default = (int(number.get(k)) for k in ("low", "high", "default"))
    assert low <= default <= high, number.attrib
    for value in {low, high, default}:
        accepts(number.get("arg").replace("%", str(value)).split())
    option = number.get("arg").split()[0].lstrip("-")
    for value in (low - 1, high + 1):
        refuses(number.get("arg").replace("%", str(value)).split(), f"-{option}: {value} is outside {low}..{high}")
check_boxes = []
for boolean in root.iter("boolean"):
    args = [a for a in (boolean.get("arg-set"), boolean.get("arg-unset")) if a]
    assert len(args) == 1 and len(args[0].split()) == 1, boolean.attrib
    accepts(args[0].split())
    check_boxes.append(args[0])
# Every box turned from its default at once: all four kinds off among them.
accepts(check_boxes)
for wanted in ("--fps", "--no-letters", "--no-digits", "--no-katakana", "--no-symbols"):
    assert wanted in check_boxes, wanted
assert "most-top-window" not in open(config).read(), "always in front cannot act under xscreensaver"
for text in root.iter("string"):
    accepts(text.get("arg").replace("%", "a message").split(" ", 1))
for file in root.iter("file"):
    accepts([file.get("arg").split()[0], config])

ids = [e.get("id") for e in root.iter() if e.get("id")]
assert len(ids) == len(set(ids)), "ids repeat"
assert checked >= 12 * 2 + 9, checked
print(f"{checked} option uses taken")
