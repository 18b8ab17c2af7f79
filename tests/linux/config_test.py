"""The xscreensaver settings description: it parses, has the shape xscreensaver's settings
program reads, every option it names is taken by the program with the value it would pass, a
slider's value past either end is refused as the command line refuses it, and every check box
adds one argument.

usage: config_test.py zarnekstyle.xml PATH/zarnekstyle
"""
import shlex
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
def settings_quoted(value):
    """A text field's value as xscreensaver's settings program puts it on the hack's command line:
    as it is when it holds nothing the shell treats specially, else in double quotes with a
    backslash before each double quote, dollar and exclamation mark."""
    if value and all(c > " " and c < "\x7f" and c not in "\"$!'#%&()*" for c in value):
        return value
    return '"' + "".join("\\" + c if c in '"$!' else c for c in value) + '"'

def settings_read_back(quoted):
    """The value the settings program shows again when it reads that command line."""
    if quoted[:1] not in "'\"`":
        return quoted
    inner, out, i = quoted[1:-1], "", 0
    while i < len(inner):
        if inner[i] == "\\" and i + 1 < len(inner):
            i += 1
        out += inner[i]
        i += 1
    return out

def through_shell(command):
    """The arguments a program gets from xscreensaver, which runs a hack's line with /bin/sh."""
    run = subprocess.run(["/bin/sh", "-c", command + ' "$@"', "sh"], capture_output=True, timeout=30)
    return run

texts = {t.get("id"): t for t in root.iter("string")}
for wid, text in texts.items():
    accepts(text.get("arg").replace("%", "#12ab3C" if wid == "letter-color" else "a message").split(" ", 1))
for option in root.iter("option"):
    if option.get("arg-set"):
        accepts(option.get("arg-set").split())
# Round trips through the settings program and the shell: spaces, both quotes and other scripts
# reach the program as typed, and the settings program reads back what it wrote.
round_trip = ["Wake up, \"Neo\" - it's 'time'", "Жизнь ア 漢字 😀", "01 ｱｲｳ \"Ж\""]
printer = [sys.executable, "-c", "import sys; sys.stdout.buffer.write(b'\\0'.join(a.encode('utf-8', 'surrogateescape') for a in sys.argv[1:]))"]
for value in round_trip:
    for wid in ("message", "own-letters"):
        line = texts[wid].get("arg").replace("%", settings_quoted(value))
        assert settings_read_back(settings_quoted(value)) == value, (value, settings_quoted(value))
        got = subprocess.run(["/bin/sh", "-c", " ".join(map(shlex.quote, printer)) + " " + line],
                             capture_output=True, timeout=30).stdout.split(b"\0")
        assert got == [b"--" + wid.encode(), value.encode()], (line, got)
        run = subprocess.run(["/bin/sh", "-c", shlex.quote(program) + " " + line + " --help"], capture_output=True,
                             timeout=30)
        assert run.returncode == 0, (line, run.stderr)
        checked += 1
# A colour typed in its box starts with #, which the shell would take for a comment unquoted.
line = texts["letter-color"].get("arg").replace("%", settings_quoted("#3060FF"))
assert subprocess.run(["/bin/sh", "-c", shlex.quote(program) + " " + line + " --help"], capture_output=True,
                      timeout=30).returncode == 0, line
# The program holds the text it got exactly: one character too many names it back in full.
too_many = "".join(chr(0x4E00 + i) for i in range(104)) + " 'a' \"b\""
line = texts["own-letters"].get("arg").replace("%", settings_quoted(too_many))
run = subprocess.run(["/bin/sh", "-c", shlex.quote(program) + " " + line + " --help"], capture_output=True, timeout=30)
expected = f'zarnekstyle: -own-letters: "{too_many}" is not '
assert run.returncode == 1 and run.stderr.decode("utf-8").startswith(expected), run.stderr.decode("utf-8")
for file in root.iter("file"):
    accepts([file.get("arg").split()[0], config])

ids = [e.get("id") for e in root.iter() if e.get("id")]
assert len(ids) == len(set(ids)), "ids repeat"
assert checked >= 12 * 2 + 9, checked
print(f"{checked} option uses taken")
