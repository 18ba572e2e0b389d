#!/usr/bin/python3
"""atspi_check.py -- the built program read and driven as a screen reader does, over AT-SPI.

usage: atspi_check.py CASE VORELK
  tree       every control's role, name and states; texts set, options checked and
             calcul pressed through the accessibility interfaces; the refusal's box
             read and dismissed through its OK
  division-pages  the division window's right column: its page list switches the pages, the
             pages not shown absent from the tree, the register's picture an image named after
             its label and described by the step's clock, each new one told
  division   the « Division pas à pas » window opened by F2: its controls' roles, names
             and states, the views' rows read as text, the drop-down list's pick, the
             check boxes, and the step line read out as it moves; an exercise (the
             compact box told disabled, « faux », « juste » and the score read out as
             they change) and « révéler pas à pas » (rows not yet reached not listed)
  late       started with accessibility off, the program joins the tree once the
             desktop turns it on
  launcher-later  the same when the accessibility bus itself starts after the program
  pages PAGES_SAMPLE  two pages in one place (tests/accessibility/pages_sample.cpp): the
             hidden one is not among its window's children, and neither are its
             controls; a switch tells the pages removed and added and their states,
             and the focus on a control of the page that went moves on into the new one
  forced-on  VORELK_ACCESSIBILITY=1 loads the layer while the desktop says off
  forced-off VORELK_ACCESSIBILITY=0 keeps it out while the desktop says on
  no-bus     without a session bus nothing of it is loaded
  session-bus-stalls, session-bus-trickles, session-bus-trickles-to-a-bus  CLOSE_WINDOW
             a session bus of the check's own says accessibility is on, then never
             tells the accessibility bus's address, or tells it a byte at a time
             (a bus that never answers, or a real one): the window closes at once
             when asked, and nothing more is asked of the session bus
  hostile    calls no screen reader should make (lengths past the string, offsets
             out of range, reversed ranges, a text of 100 MB), also while the refusal's
             box is up and as the windows close: each gets a defined answer and the
             program goes on (CLOSE_WINDOW, the helper that asks a window to close,
             follows VORELK)
  picture    PICTURE_SAMPLE (a window with a labelled picture): the picture's role,
             name after its label and description (its text equivalent), focused by
             Tab, and each new description told as it changes, focused or not
  hostile-division  the same on the division window's controls (a row's range extents to
             INT_MAX, points and rows off the list), its list's press asked twice (the
             second refused, no menu inside a menu), and, closed from its frame, its
             controls refusing every action

Run under its own X server (tests/with-xvfb) and, but for no-bus, its own session
bus (dbus-run-session). Every wait has a deadline and ends on its condition.
"""
import os
import resource
import subprocess
import sys
import time
import warnings

DEADLINE = 20.0  # seconds for anything the program or the buses must do
TOLD_AT_ONCE = 5.0  # seconds for an event about a change just made, well below the program's idle timers
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TITLE = "VORELK"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def start_program(vorelk, **env):
    return subprocess.Popen([vorelk], env={**os.environ, **env})


def wait_window_mapped(program):
    """The program's main window is on the screen: it has decided on accessibility by then."""
    result = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{TITLE}$"],
                            capture_output=True, timeout=DEADLINE)
    return result.returncode == 0 and program.poll() is None


def mapped_libraries(program):
    with open(f"/proc/{program.pid}/maps") as maps:
        return maps.read()


def end(program):
    if program.poll() is None:
        program.terminate()
    try:
        return program.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        program.kill()
        return program.wait()


if sys.argv[1] == "no-bus":
    vorelk = sys.argv[2]
    env = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")}
    program = subprocess.Popen([vorelk], env=env)
    if check(wait_window_mapped(program), "the window shows without a session bus"):
        libraries = mapped_libraries(program)
        for library in ("libdbus-1", "libglib-2.0", "libatk"):
            check(library not in libraries, f"{library} is not loaded")
    end(program)
    print(f"{len(failures)} failed")
    sys.exit(1 if failures else 0)

import gi  # noqa: E402  (not needed by no-bus)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

session = Gio.bus_get_sync(Gio.BusType.SESSION)
main_context = GLib.MainContext.default()
# Waits below iterate the main context, which then returns at least this often.
GLib.timeout_add(20, lambda: True)


def wait_for(condition, timeout=DEADLINE):
    """Runs the main context (events arrive through it) until `condition()` holds."""
    end_time = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end_time:
            return value
        main_context.iteration(True)


def a11y_bus_has_owner():
    reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def start_launcher(enabled):
    # The launcher also reads the desktop's settings (a screen reader switched on
    # there turns accessibility on); this machine's user's must not count here.
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", f"--a11y={1 if enabled else 0}"],
                                env={**os.environ, "GSETTINGS_BACKEND": "memory"})
    # Asked before it owns its name, the bus would start a second launcher.
    if not wait_for(a11y_bus_has_owner):
        sys.exit("the accessibility bus launcher did not start")
    return launcher


def set_enabled(value):
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", value))),
                      None, Gio.DBusCallFlags.NONE, -1, None)


def find_application(name="vorelk"):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == name:
            return child
    return None


def states(accessible):
    accessible.clear_cache()
    return {s.value_nick for s in accessible.get_state_set().get_states()}


def descendants(accessible):
    accessible.clear_cache()
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        yield child
        yield from descendants(child)


def find(root, role, name):
    for accessible in descendants(root):
        if accessible.get_role_name() == role and accessible.get_name() == name:
            return accessible
    return None


def text_of(accessible):
    accessible.clear_cache()
    return Atspi.Text.get_text(accessible, 0, -1)


class Events:
    """Every event of the given kinds, as (kind, source role, source name, detail1, any_data)."""

    def __init__(self, *kinds):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in kinds:
            self.listener.register(kind)

    def on_event(self, event):
        source = event.source
        data = event.any_data if isinstance(event.any_data, (str, int, bool)) else None
        if isinstance(event.any_data, Atspi.Accessible):  # a descendant: its name
            data = event.any_data.get_name()
        # A notification's text is its description, read as it is told.
        if source.get_role_name() == "notification":
            data = source.get_description()
        self.seen.append((event.type, source.get_role_name(), source.get_name(), event.detail1, data))

    def arrived(self, kind, role, name, detail1=None, data=None, timeout=DEADLINE):
        return wait_for(lambda: any(
            e[0] == kind and e[1] == role and e[2] == name and (detail1 is None or e[3] == detail1) and
            (data is None or e[4] == data) for e in self.seen), timeout)


OPTIONS = [
    "CRC 16       g(x)= x16 + x15 + x2 + 1 : procedure BSC",
    "CRC 12       g(x)= x12 + x11 + x3 + x2 + x + 1 : procedure BSC",
    "ARPA          g(x)= x24 + x23 + .........",
    "Ethernet      g(x)= x32 + x26 + ..........",
    "CCITT V41 (default)  g(x)= x16 + x12 + x5 + 1 : procedure HDLC",
    "CAN             g(x)= x15+x14+x10+x8+x7+x4+x3+1",
]
EDIT1 = "Entrez votre chaine binaire multiple de 4"
EDIT2 = "Résultat"

# The whole window in tree order (panels in tab order, then their children).
EXPECTED_TREE = [
    ("frame", TITLE),
    ("panel", "choix du polynome générateur"), ("label", "choix du polynome générateur"),
    *[("radio button", caption) for caption in OPTIONS],
    ("panel", ""), ("label", EDIT1), ("entry", EDIT1),
    ("panel", ""), ("label", EDIT2), ("entry", EDIT2), ("push button", "calcul"),
    ("panel", ""), ("label", "générateur de CRC"),
]

# Texts set into Edit1 through EditableText, and what the field holds after.
SET_TEXT_CASES = [
    ("1001", "1001"),                 # taken as it is
    ("A\tB  é", "A\tB  é"),           # blanks, tabs and Windows-1252 letters kept
    ("0110\n", "0110"),               # one trailing line break is left out
    ("0110\r\n", "0110"),
    ("中", "0110"),                   # no Windows-1252 code: refused whole
    ("10\n01", "0110"),               # an inner line break: refused whole
    ("0110\n\n", "0110"),             # two line breaks: refused whole
    ("€", "€"),                       # 0x80 in Windows-1252
]


def serve_clipboard(text):
    """Another program owns the clipboard with `text` and serves it once, to the program."""
    server = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard", "-loops", "2"],
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server.stdin.write(text.encode())
    server.stdin.close()

    def serving():  # one of its two answers, to us, once it owns the clipboard
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=DEADLINE)
        return out.stdout == text.encode()
    check(wait_for(serving), f"another program serves {text!r} on the clipboard")
    return server


def case_paste(edit1):
    """The clipboard pasted through EditableText, as Ctrl+V pastes it."""
    Atspi.EditableText.set_text_contents(edit1, "1001")
    # The copy takes the clipboard from another program that took it after the
    # program's last X event: it follows no key or click of its own.
    other = serve_clipboard("0000")
    Atspi.EditableText.copy_text(edit1, 0, 4)
    Atspi.EditableText.paste_text(edit1, 2)
    check(wait_for(lambda: text_of(edit1) == "10100101"),
          f"the field's own copy pasted in at a position ({text_of(edit1)!r})")
    other.terminate()
    other.wait()
    server = serve_clipboard("10\n01")
    Atspi.EditableText.paste_text(edit1, 0)
    try:
        server.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        server.kill()
    check(server.returncode == 0, "the program read the two-line clipboard")
    Atspi.EditableText.copy_text(edit1, 0, 2)
    Atspi.EditableText.paste_text(edit1, 8)
    check(wait_for(lambda: text_of(edit1) == "1010010110"),
          f"a two-line paste was refused whole, the next one taken ({text_of(edit1)!r})")
    Atspi.EditableText.set_text_contents(edit1, "10010001")


def case_tree(vorelk):
    launcher = start_launcher(True)
    events = Events("object:state-changed:checked", "object:state-changed:focused",
                    "object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
                    "window:create", "window:destroy", "window:activate", "object:state-changed:showing")
    program = start_program(vorelk)
    app = wait_for(find_application)
    if not check(app is not None, "the program appears on the accessibility bus"):
        end(program)
        launcher.terminate()
        return

    tree = [(a.get_role_name(), a.get_name()) for a in descendants(app)]
    check(tree == EXPECTED_TREE, "roles and names of every control")
    if tree != EXPECTED_TREE:
        print("  got:", tree)

    frame = find(app, "frame", TITLE)
    edit1 = find(app, "entry", EDIT1)
    edit2 = find(app, "entry", EDIT2)
    button = find(app, "push button", "calcul")
    options = [find(app, "radio button", caption) for caption in OPTIONS]
    check({"active", "showing", "visible", "enabled"} <= states(frame), "the frame is active and showing")
    check(events.arrived("window:activate", "frame", TITLE), "the frame's activate event, once a client listens")
    panel = find(app, "panel", "choix du polynome générateur")
    labels = [relation.get_target(0).get_name() for relation in (panel.get_relation_set() if panel else [])
              if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    check(labels == ["choix du polynome générateur"], f"the options' panel is labelled by its caption ({labels})")
    for option in options:
        s = states(option)
        check({"focusable", "checkable", "enabled", "showing"} <= s and "checked" not in s,
              f"option {option.get_name()[:12]!r} is focusable, checkable, not checked")
    for field in (edit1, edit2):
        check({"editable", "focusable", "single-line"} <= states(field), f"{field.get_name()!r} is an editable field")
        check({"Text", "EditableText"} <= set(field.get_interfaces()), f"{field.get_name()!r} offers Text and EditableText")
    check(text_of(edit1) == "10010001", "Edit1 reads its starting text")
    attributes, start, end_offset = Atspi.Text.get_attribute_run(edit1, 0, False)
    check(attributes and (start, end_offset) == (0, 8), "one attribute run covers Edit1's text")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)  # its replacement is not in the bindings
        action_name = Atspi.Action.get_action_name(button, 0)
    check("Action" in button.get_interfaces() and action_name == "click", "calcul offers a click action")

    # Focus moves where it is asked, and says so.
    check(options[2].grab_focus(), "option 3 takes the focus")
    check(wait_for(lambda: "focused" in states(options[2])), "option 3 is focused")
    check(events.arrived("object:state-changed:focused", "radio button", OPTIONS[2], 1), "its focus event")
    check(edit1.grab_focus(), "Edit1 takes the focus")
    check(wait_for(lambda: "focused" in states(edit1) and "focused" not in states(options[2])),
          "Edit1 is focused, option 3 no longer")
    check(events.arrived("object:state-changed:focused", "radio button", OPTIONS[2], 0), "option 3's blur event")

    # Texts set from outside meet the paste rule.
    for given, held in SET_TEXT_CASES:
        Atspi.EditableText.set_text_contents(edit1, given)
        check(text_of(edit1) == held, f"set {given!r}: Edit1 holds {held!r}")
    check(events.arrived("object:text-changed:insert", "entry", EDIT1, data="€"), "a set text's insert event")
    # A change a call makes is told as the call is answered, with nothing more
    # asked of the program meanwhile: not held until its next timer, seconds on.
    started = time.monotonic()
    Atspi.EditableText.set_text_contents(edit1, "0101")
    check(events.arrived("object:text-changed:insert", "entry", EDIT1, data="0101", timeout=TOLD_AT_ONCE),
          f"a set text's insert event, with no other call ({time.monotonic() - started:.1f} s)")
    Atspi.EditableText.set_text_contents(edit1, "1001")
    Atspi.EditableText.insert_text(edit1, 2, "中", -1)
    check(text_of(edit1) == "1001", "an insert with no Windows-1252 code changes nothing")
    Atspi.EditableText.insert_text(edit1, 4, "0001", -1)
    check(text_of(edit1) == "10010001", "an insert at the end")
    case_paste(edit1)

    # Option 6 and calcul through their actions: CAN's remainder of 10010001.
    options[5].do_action(0)
    check(wait_for(lambda: "checked" in states(options[5])), "option 6 is checked by its action")
    check(all("checked" not in states(o) for o in options[:5]), "the other options are not")
    check(events.arrived("object:state-changed:checked", "radio button", OPTIONS[5], 1), "its checked event")
    button.do_action(0)
    check(wait_for(lambda: text_of(edit2) == "1001 0100 0011 101"), "calcul's action writes CAN's remainder")
    check(events.arrived("object:text-changed:insert", "entry", EDIT2), "Edit2's text event")
    check(events.arrived("object:state-changed:showing", "notification", EDIT2, 1, "1001 0100 0011 101"),
          "the result is shown as a notification, to be read wherever the focus is")
    shown = sum(1 for e in events.seen if e[:4] == ("object:state-changed:showing", "notification", EDIT2, 1))
    button.do_action(0)
    check(wait_for(lambda: sum(1 for e in events.seen
                               if e[:4] == ("object:state-changed:showing", "notification", EDIT2, 1)) == shown + 1),
          "the same result again is shown again, once")

    # Typing over a selected text: the selection deleted, then what was typed.
    Atspi.EditableText.set_text_contents(edit1, "10010001")
    edit1.grab_focus()
    Atspi.Text.set_selection(edit1, 0, 0, 8)
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=DEADLINE)
    subprocess.run(["xdotool", "type", "1"], timeout=DEADLINE)
    check(wait_for(lambda: text_of(edit1) == "1"), f"a key typed over the selection replaced it ({text_of(edit1)!r})")
    check(events.arrived("object:text-changed:delete", "entry", EDIT1, 0, "10010001"),
          "the selection's deletion is told whole")
    check(events.arrived("object:text-changed:insert", "entry", EDIT1, 0, "1"), "then the typed character")
    Atspi.EditableText.set_text_contents(edit1, "10010001")

    # A refused length: the box is read and dismissed through the tree.
    Atspi.EditableText.set_text_contents(edit1, "100")
    button.do_action(0)
    dialog = wait_for(lambda: next((w for w in descendants(app)
                                    if w.get_role_name() in ("alert", "dialog")), None))
    if check(dialog is not None, "the refusal's box appears as an alert"):
        check(events.arrived("window:create", dialog.get_role_name(), dialog.get_name()), "its create event")
        check("modal" in states(dialog), "the box is modal")
        texts = [a.get_name() for a in descendants(dialog) if a.get_role_name() == "label"]
        check("mauvaise saisie pas un multiple de 4" in texts, "its text is read")
        ok = find(dialog, "push button", "OK")
        if check(ok is not None and "Action" in ok.get_interfaces(), "its OK offers an action"):
            ok.do_action(0)
    try:
        status = program.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        status = "still running"
    check(status == 0, f"the program ends with status 0 once OK is pressed ({status})")
    end(program)
    launcher.terminate()
    launcher.wait()


DIVISION = "Division pas à pas"
GENERATOR = "Générateur"
COMPACT = "disposition compacte (sans les lignes 0…0)"
REVEAL = "révéler pas à pas"
ANSWER_BIT = "Bit de quotient"
ITEMS = [
    "CCITT V41  g(x) = x16 + x12 + x5 + 1",
    "CRC 16  g(x) = x16 + x15 + x2 + 1",
    "CRC 12  g(x) = x12 + x11 + x3 + x2 + x + 1",
    "ARPA  g(x) = x24 + x23 + x17 + x16 + x15 + x13 + x11 + x10 + x9 + x8 + x5 + x3 + 1",
    "Ethernet  g(x) = x32 + x26 + x23 + x22 + x16 + x12 + x11 + x10 + x8 + x7 + x5 + x4 + x2 + x + 1",
    "CAN  g(x) = x15 + x14 + x10 + x8 + x7 + x4 + x3 + 1",
    "autre",
]
VARIANT = "Variante"
IDENTIFY_CRC = "CRC obtenu (hexadécimal, 0x et blancs permis)"
IDENTIFY_ANSWER = "Réponse : les variantes qui donnent ce CRC"
REFIN = "entrée réfléchie"
REFOUT = "sortie réfléchie"
# CCITT V41's variants: its pure row is the textbook division.
VARIANT_ITEMS = ["division du manuel (CRC-16/XMODEM)", "CRC-16/KERMIT", "CRC-16/IBM-3740",
                 "CRC-16/IBM-SDLC (HDLC, X.25)", "paramètres libres"]
RECEIVED = "Division de T XOR E (cliquez sur un bit pour l'inverser)"
ERROR_ALONE = "Division de E seul (même reste)"
STEP_1 = "Étape 1/8 : bit de tête 1, quotient 1, XOR g(x), reste 0011001000100001, bit abaissé 0 (position 18)"

# The division window's controls in tree order, down to the lists and drop-down
# list (their rows and items are read apart). Labels with no caption yet (the
# messages, the score out of an exercise) are not shown.
EXPECTED_DIVISION_TREE = [
    ("frame", DIVISION),
    ("label", "Récepteur : la trame T = M suivi de R, divisée sans zéros ajoutés"),
    ("label", "reste 0000 0000 0000 0000 : trame acceptée"),
    ("label", STEP_1),
    ("panel", ""), ("label", "Message (chaine binaire ou texte)"), ("entry", "Message (chaine binaire ou texte)"),
    ("panel", ""), ("label", GENERATOR), ("combo box", GENERATOR),
    ("panel", ""), ("label", "autre g(x) : bits ou polynôme"), ("entry", "autre g(x) : bits ou polynôme"),
    ("push button", "Diviser"), ("check box", COMPACT), ("check box", "mode exercice"),
    ("check box", REVEAL), ("check box", "groupes de 4 bits"),
    ("push button", "Copier la division"), ("push button", "Enregistrer…"), ("push button", "Quel CRC ?…"),
    ("panel", ""), ("label", VARIANT), ("combo box", VARIANT),
    ("panel", ""), ("label", "init"), ("entry", "init"),
    ("panel", ""), ("label", "xorout"), ("entry", "xorout"),
    ("check box", REFIN), ("check box", REFOUT),
    ("panel", ""), ("label", "Résumé"), ("list", "Résumé"),
    ("panel", ""), ("label", "Division"), ("list", "Division"),
    ("push button", "Première"), ("push button", "Précédente"), ("push button", "Suivante"),
    ("push button", "Dernière"),
    ("panel", ""), ("label", "Aller à l'étape"), ("entry", "Aller à l'étape"), ("push button", "Aller"),
    ("panel", ""), ("label", ANSWER_BIT), ("entry", ANSWER_BIT),
    ("panel", ""), ("label", "Votre reste"), ("entry", "Votre reste"), ("push button", "Vérifier"),
    ("push button", "Voir"),
    ("panel", ""), ("label", "Colonne de droite"), ("combo box", "Colonne de droite"),
    ("panel", ""), ("label", RECEIVED), ("list", RECEIVED),
    ("panel", ""), ("label", ERROR_ALONE), ("list", ERROR_ALONE),
    ("panel", ""), ("label", "Bit à inverser"), ("entry", "Bit à inverser"), ("push button", "Inverser"),
    ("panel", ""), ("label", "Motif E"), ("entry", "Motif E"), ("push button", "Appliquer"),
    ("panel", ""), ("label", "Salve : position"), ("entry", "Salve : position"),
    ("panel", ""), ("label", "longueur"), ("entry", "longueur"),
    ("push button", "Ajouter la salve"), ("push button", "Erreur indétectable"), ("push button", "Effacer E"),
    ("push button", "Copier le récepteur"),
]

# The summary of 10010001 by CCITT V41. R is the main window's result for that
# input (the README's first example); R(x) and T written from it by hand.
SUMMARY = [
    "g(x) = x16 + x12 + x5 + 1",
    "g = 10001000000100001 (17 bits), 0x1021 (x16 implicite)",
    "notations : normale 0x1021, inversée 0x8408, réciproque 0x0811, Koopman 0x8810",
    "M = 1001 0001 (8 bits)",
    "Q = 1001 1000 (8 bits)",
    "Q(x) = x7 + x4 + x3",
    "R = 1001 0011 1001 1000",
    "R(x) = x15 + x12 + x9 + x8 + x7 + x4 + x3",
    "M·x16 = Q·g XOR R : vérifié par multiplication",
    "T = M·x16 + R = 1001 0001 1001 0011 1001 1000 (24 bits)",
]

# 10010001 divided by CCITT V41's generator (24 bits of dividend, not grouped):
# the division view's rows down to the second step's subtrahend. Worked by hand:
# 10010001 0000000 0 XOR 10001000000100001 leaves 0011001000100001, and bit 18
# (a 0) comes down; that starts with 0, so 0…0 is taken off.
DIVISION_ROWS = [
    "                       4   8  12  16  20  24",
    "Q                                   10011000",
    "                    ________vvvvvvvvvvvvvvvv  v : 16 zéros ajoutés",
    "10001000000100001 ) 100100010000000000000000",
    "                    10001000000100001",
    "                    -----------------",
    "                     00110010001000010",
    "                     00000000000000000",
]


def controls(accessible):
    """The descendants down to lists and drop-down lists, whose parts are not walked."""
    accessible.clear_cache()
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        yield child
        if child.get_role_name() not in ("list", "combo box"):
            yield from controls(child)


def children(accessible):
    accessible.clear_cache()
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def focus_window(title):
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=DEADLINE)


def step_said(events, step):
    """The step line told as a notification, for step `step` (1-based)."""
    return [e[4] for e in events.seen
            if e[:4] == ("object:state-changed:showing", "notification", "", 1) and
            isinstance(e[4], str) and e[4].startswith(f"Étape {step}/")]


def said_by(events, since, prefix):
    """What was told as a notification since event `since` that starts with `prefix`."""
    return [e[4] for e in events.seen[since:]
            if e[:4] == ("object:state-changed:showing", "notification", "", 1) and
            isinstance(e[4], str) and e[4].startswith(prefix)]


def names_of(rows):
    """The rows' names; a row that left the screen while the list was read is none."""
    return [answer(r.get_name, None) if r is not None else None for r in rows]


def texts_of(rows):
    return [answer(lambda: text_of(r), None) if r is not None else None for r in rows]


# At step 3 of 10010001 by CCITT V41 the operand is 01100100010000100 (see
# DIVISION_ROWS): quotient bit 0, remainder its last 16 bits. Step 4 takes
# 11001000100001000 XOR 10001000000100001: quotient bit 1, remainder 1000000100101001.
STEP_3_REMAINDER = "1100100010000100"
STEP_4_REMAINDER = "1000000100101001"
SCORE = "Score : {} juste du premier coup, {} après un nouvel essai, {} vue"


def exercise_and_reveal(frame, events, division):
    """The exercise at step 3: the compact box disabled, answers judged, the
    score told as it changes; then « révéler pas à pas » from step 1."""
    compact = find(frame, "check box", COMPACT)
    exercise = find(frame, "check box", "mode exercice")
    bit, remainder = find(frame, "entry", ANSWER_BIT), find(frame, "entry", "Votre reste")
    verify, show = find(frame, "push button", "Vérifier"), find(frame, "push button", "Voir")
    next_button = find(frame, "push button", "Suivante")

    since = len(events.seen)
    exercise.do_action(0)
    check(wait_for(lambda: "checked" in states(exercise)), "the exercise switched on by its box's action")
    check(wait_for(lambda: not {"enabled", "sensitive"} & states(compact)),
          f"in an exercise the compact box is told disabled ({sorted(states(compact))})")
    check(events.arrived("object:state-changed:enabled", "check box", COMPACT, 0),
          "its change of state is told, for readers that keep states")
    check({"showing", "focusable", "checkable"} <= states(compact) and "checked" not in states(compact),
          "and still shown, unchecked")
    check(wait_for(lambda: said_by(events, since, "Étape 3/8")) and
          said_by(events, since, "Étape 3/8")[-1] == "Étape 3/8 : bit de quotient et reste à trouver",
          "the step line says the step waits for an answer")
    check(wait_for(lambda: said_by(events, since, "Score")) == [SCORE.format(0, 0, 0)],
          "the score line is read out as it appears")
    compact.do_action(0)  # a disabled box's click does nothing

    # A wrong bit: « faux », the score as it was, the step still waiting.
    since = len(events.seen)
    E.set_text_contents(bit, "1")
    E.set_text_contents(remainder, STEP_3_REMAINDER)
    verify.do_action(0)
    check(wait_for(lambda: said_by(events, since, "faux")) ==
          ["faux : le bit de quotient ; essayez encore, ou « Voir »"], "a wrong quotient bit is told « faux »")
    check(not said_by(events, since, "Score"), "a wrong answer leaves the score unsaid")
    check((text_of(bit), text_of(remainder)) == ("1", STEP_3_REMAINDER), "the answer stays to be mended")
    check("checked" not in states(compact) and not any(
        e[:3] == ("object:state-changed:checked", "check box", COMPACT) for e in events.seen[since:]),
        "the disabled compact box was not checked by its click")

    # Mended: « juste », right after a retry, the fields cleared for the next step.
    since = len(events.seen)
    E.set_text_contents(bit, "0")
    verify.do_action(0)
    check(wait_for(lambda: said_by(events, since, "juste")) == ["juste"], "the right answer is told « juste »")
    check(wait_for(lambda: said_by(events, since, "Score")) == [SCORE.format(0, 1, 0)],
          "the score line is read out as it changes: right after a retry")
    check(wait_for(lambda: (text_of(bit), text_of(remainder)) == ("", "")), "both fields cleared for the next step")

    # Step 4, right the first time; step 5, shown by Voir.
    since = len(events.seen)
    next_button.do_action(0)
    check(wait_for(lambda: said_by(events, since, "Étape 4/8")) == ["Étape 4/8 : bit de quotient et reste à trouver"],
          "Suivante goes to the next step, which waits")
    since = len(events.seen)
    E.set_text_contents(bit, "1")
    E.set_text_contents(remainder, STEP_4_REMAINDER)
    verify.do_action(0)
    check(wait_for(lambda: said_by(events, since, "Score")) == [SCORE.format(1, 1, 0)],
          "and the score line read out: right the first time")
    since = len(events.seen)
    next_button.do_action(0)
    check(wait_for(lambda: said_by(events, since, "Étape 5/8")), "step 5 waits")
    show.do_action(0)
    check(wait_for(lambda: said_by(events, since, "Score")) == [SCORE.format(1, 1, 1)],
          "Voir counts as shown, and the score is read out")

    since = len(events.seen)
    exercise.do_action(0)
    check(wait_for(lambda: "checked" not in states(exercise)), "the exercise switched off")
    check(wait_for(lambda: {"enabled", "sensitive"} <= states(compact)), "out of it the compact box is enabled again")
    check(events.arrived("object:state-changed:enabled", "check box", COMPACT, 1), "and told so")

    # « révéler pas à pas » at step 1: the rows after the step are not in the
    # list at all, and the quotient shows its first bit only; a step on, three
    # rows more and the second bit.
    since = len(events.seen)
    find(frame, "push button", "Première").do_action(0)
    check(wait_for(lambda: said_by(events, since, "Étape 1/8")), "back to step 1")
    reveal = find(frame, "check box", REVEAL)
    reveal.do_action(0)
    check(wait_for(lambda: "checked" in states(reveal)), "« révéler pas à pas » checked by its action")
    revealed = DIVISION_ROWS[:7]
    revealed[1] = "Q                                   1"
    check(wait_for(lambda: names_of(children(division)) == revealed),
          f"revealed at step 1: the rows after it are not in the list ({names_of(children(division))})")
    check(division.get_child_at_index(len(revealed)) is None, "and no row past them answers")
    since = len(events.seen)
    next_button.do_action(0)
    revealed = DIVISION_ROWS + ["                     -----------------", "                      01100100010000100"]
    revealed[1] = "Q                                   10"
    check(wait_for(lambda: names_of(children(division)) == revealed),
          f"a step on, its three rows join the list ({names_of(children(division))})")
    check(wait_for(lambda: said_by(events, since, "Étape 2/8")), "and the step line is read out")
    reveal.do_action(0)
    check(wait_for(lambda: names_of(children(division))[:len(DIVISION_ROWS)] == DIVISION_ROWS and
                   len(children(division)) > len(revealed)),
          f"unchecked, the whole division shows again ({len(children(division))} rows on screen)")


def case_division(vorelk):
    launcher = start_launcher(True)
    events = Events("object:state-changed:checked", "object:state-changed:focused", "object:state-changed:enabled",
                    "object:state-changed:showing", "object:state-changed:selected", "object:selection-changed",
                    "object:active-descendant-changed", "window:create")
    program = start_program(vorelk)
    app = wait_for(find_application)
    if not check(app is not None, "the program appears on the accessibility bus"):
        end(program)
        launcher.terminate()
        return
    focus_window(TITLE)
    subprocess.run(["xdotool", "key", "F2"], timeout=DEADLINE)
    frame = wait_for(lambda: find(app, "frame", DIVISION))
    if not check(frame is not None, "F2 on the main window opens the division window"):
        end(program)
        launcher.terminate()
        return
    check(events.arrived("window:create", "frame", DIVISION), "its create event")
    check(find(app, "frame", TITLE) is not None, "the main window stays")

    tree = [(a.get_role_name(), a.get_name()) for a in [frame, *controls(frame)]]
    expected = [(role, tree[i][1] if name is None and i < len(tree) else name)
                for i, (role, name) in enumerate(EXPECTED_DIVISION_TREE)]
    check(tree == expected, "roles and names of the division window's controls")
    if tree != expected:
        print("  got:", tree)
    step_line = next((a for a in controls(frame)
                      if a.get_role_name() == "label" and a.get_name().startswith("Étape ")), None)
    check(step_line is not None and step_line.get_name() == STEP_1,
          f"the step line says step 1 and the bit brought down ({step_line and step_line.get_name()!r})")

    # The check boxes: checkable, toggled through their action.
    compact = find(frame, "check box", COMPACT)
    exercise = find(frame, "check box", "mode exercice")
    for box in (compact, exercise):
        s = states(box)
        check({"checkable", "focusable", "enabled", "showing"} <= s and "checked" not in s,
              f"{box.get_name()!r} is a focusable check box, not checked")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            check(Atspi.Action.get_action_name(box, 0) == "click", f"{box.get_name()!r} offers a click")

    # The drop-down list: its items, the one picked, as GTK's combo box offers them.
    combo = find(frame, "combo box", GENERATOR)
    check("focusable" in states(combo), "the generator's list is focusable")
    menu = children(combo)
    check(len(menu) == 1 and menu[0].get_role_name() == "menu", "the list holds one menu")
    items = children(menu[0]) if menu else []
    check([(i.get_role_name(), i.get_name()) for i in items] == [("menu item", n) for n in ITEMS],
          "its items, named as shown")
    picked = [Atspi.Selection.get_selected_child(combo, i) for i in range(Atspi.Selection.get_n_selected_children(combo))]
    check([p.get_name() for p in picked] == [ITEMS[0]], "the main window's generator is picked")
    check("selected" in states(items[0]) and "selected" not in states(items[1]), "and only its item is selected")
    check([i.get_index_in_parent() for i in items] == list(range(len(ITEMS))), "each item knows its place")

    # « Variante »: a combo box named after its label, the generator's variants
    # as its items, the textbook division picked; the free parameters' fields
    # and boxes, named after their labels and captions, told disabled until
    # « paramètres libres » is picked.
    variant = find(frame, "combo box", VARIANT)
    check(variant is not None and "focusable" in states(variant), "the variant's list is a focusable combo box")
    variant_menu = children(variant) if variant else []
    variant_items = children(variant_menu[0]) if variant_menu else []
    check([(i.get_role_name(), i.get_name()) for i in variant_items] == [("menu item", n) for n in VARIANT_ITEMS],
          f"its items are CCITT V41's variants ({[i.get_name() for i in variant_items]})")
    picked = [Atspi.Selection.get_selected_child(variant, i)
              for i in range(Atspi.Selection.get_n_selected_children(variant))] if variant else []
    check([p.get_name() for p in picked] == VARIANT_ITEMS[:1], "the textbook division is picked")
    for role, name in (("entry", "init"), ("entry", "xorout"), ("check box", REFIN), ("check box", REFOUT)):
        free = find(frame, role, name)
        check(free is not None and not {"enabled", "sensitive"} & states(free),
              f"the {role} {name!r} is told disabled ({free and sorted(states(free))})")

    # The division view's rows, read as text, line by line: the list's children
    # are its rows on screen (28 lines, not all shown).
    division = find(frame, "list", "Division")
    check({"focusable", "manages-descendants"} <= states(division), "the division view manages its rows")
    rows = children(division)
    check(len(DIVISION_ROWS) <= len(rows) < 28, f"one row per line on screen ({len(rows)})")
    check([r.get_name() for r in rows[:len(DIVISION_ROWS)]] == DIVISION_ROWS, "the rows are named by their lines")
    check([text_of(r) for r in rows[:len(DIVISION_ROWS)]] == DIVISION_ROWS, "and read as text")
    check(all(r.get_role_name() == "list item" and r.get_index_in_parent() == i for i, r in enumerate(rows)),
          "each row is a list item that knows its place")
    dividend = rows[3]
    check(span(T.get_string_at_offset(dividend, 0, WORD)) == ("10001000000100001 ", 0, 18),
          "a row is read word by word")
    check(T.get_character_at_offset(dividend, 20) == ord("1") and T.get_character_count(dividend) == len(DIVISION_ROWS[3]),
          "and character by character")
    check((T.get_text(dividend, INT_MIN, INT_MAX), T.get_character_at_offset(dividend, INT_MAX),
           span(T.get_string_at_offset(dividend, INT_MAX, CHAR))) == ("", 0, ("", -1, -1)),
          "offsets out of range get nothing")
    check(division.get_child_at_index(INT_MAX) is None and division.get_child_at_index(-1) is None,
          "a row past the last, or before the first, is none")
    active = [i for i, r in enumerate(rows) if "active" in states(r)]
    check(active == [4], f"the step's first row is the current one ({active})")
    showing = [i for i, r in enumerate(rows) if "showing" in states(r)]
    check(showing == list(range(len(rows))), f"the rows given are showing ({showing})")
    first, past = (T.get_character_extents(dividend, offset, Atspi.CoordType.SCREEN) for offset in (0, INT_MAX))
    row_box = dividend.get_extents(Atspi.CoordType.SCREEN)
    check(first.width > 0 and first.height == row_box.height and (first.x, first.y) == (row_box.x, row_box.y),
          "a row's first character is its first cell")
    check(past.width == 0 and past.height > 0 and past.x > first.x and past.y == first.y,
          "past its end, the caret's place, zero wide")
    at = rows[1].get_extents(Atspi.CoordType.SCREEN)
    under = division.get_accessible_at_point(at.x + 1, at.y + at.height // 2, Atspi.CoordType.SCREEN)
    check(under is not None and under.get_name() == DIVISION_ROWS[1], "the row under a point is found")
    box = division.get_extents(Atspi.CoordType.SCREEN)
    check(division.get_accessible_at_point(box.x + 1, box.y + box.height + 50, Atspi.CoordType.SCREEN) is None and
          division.get_accessible_at_point(INT_MIN, INT_MAX, Atspi.CoordType.SCREEN) is None,
          "and none under a point off the view")
    summary = find(frame, "list", "Résumé")
    shown = [(r.get_index_in_parent(), text_of(r)) for r in children(summary)]
    check(shown == list(enumerate(SUMMARY[:5])), f"the summary's lines on screen, read in their places ({shown})")
    # The rest comes into view, and into the list, as a reader goes down it.
    check(summary.grab_focus() and wait_for(lambda: "focused" in states(summary)), "the summary takes the focus")
    focus_window("Division pas .*")
    subprocess.run(["xdotool", "key", "End"], timeout=DEADLINE)
    shown = wait_for(lambda: texts_of(children(summary))[-4:] == SUMMARY[-4:])
    check(shown, f"End: R, R(x), the check and T read ({texts_of(children(summary))})")
    rows_now = children(summary)
    check([r.get_index_in_parent() for r in rows_now] == list(range(len(rows_now))), "each in its place on screen")

    # Stepping by the button: the step line is told, without moving the focus,
    # and the view's current row follows.
    next_button = find(frame, "push button", "Suivante")
    next_button.do_action(0)
    check(wait_for(lambda: step_said(events, 2)), "the next step's line is read out as a notification")
    said = step_said(events, 2)
    check(said and said[0] == step_line.get_name(), f"as the step line says it ({said[:1]})")
    check(wait_for(lambda: [i for i, r in enumerate(children(division)) if "active" in states(r)] not in ([], [4])),
          "the current row moved with the step")

    # By the keyboard in the view: each move is told as its active descendant,
    # focused, and the step line follows.
    check(division.grab_focus() and wait_for(lambda: "focused" in states(division)), "the division view takes the focus")
    check(events.arrived("object:active-descendant-changed", "list", "Division"),
          "the focus coming to the view tells its current row")
    focus_window("Division pas .*")
    # Giving the window the keyboard may tell the current row again: the move
    # is the row told after Down that differs from the one before.
    was = next((r.get_name() for r in children(division) if "active" in states(r)), None)
    since = len(events.seen)
    subprocess.run(["xdotool", "key", "Down"], timeout=DEADLINE)

    def told_current():
        told = [e[4] for e in events.seen[since:] if e[:3] == ("object:active-descendant-changed", "list", "Division")]
        current = next((r for r in children(division) if "active" in states(r)), None)
        return current if current is not None and current.get_name() != was and current.get_name() in told else None
    current = wait_for(told_current)
    check(current is not None, "Down in the view tells the new current row")
    check(current is not None and "focused" in states(current), "which is focused")
    check(wait_for(lambda: step_said(events, 3)), "and the step line is read out")

    exercise_and_reveal(frame, events, division)

    # The list's pick, made through its selection as a screen reader may.
    Atspi.Selection.select_child(combo, 1)
    check(events.arrived("object:selection-changed", "combo box", GENERATOR), "picking an item tells the list's selection")
    check(events.arrived("object:state-changed:selected", "menu item", ITEMS[1], 1), "and the item's selected state")
    check(wait_for(lambda: "g = 11000000000000101 (17 bits), 0x8005 (x16 implicite)" in texts_of(children(summary))),
          f"the division follows the generator picked ({texts_of(children(summary))})")
    check(Atspi.Selection.get_selected_child(combo, 0).get_name() == ITEMS[1], "the picked item is the list's selection")

    # The compact layout through the box's action: other rows, told as checked.
    # CRC 16's quotient 11100001 starts with three steps the compact layout
    # keeps: at its last step the view shows rows where the two differ.
    since = len(events.seen)
    check(division.grab_focus() and wait_for(lambda: "focused" in states(division)), "the view takes the focus")
    focus_window("Division pas .*")
    subprocess.run(["xdotool", "key", "End"], timeout=DEADLINE)
    check(wait_for(lambda: said_by(events, since, "Étape 8/8")), "End goes to the last step")
    shown = [r.get_name() for r in children(division)]
    compact.do_action(0)
    check(wait_for(lambda: "checked" in states(compact)), "the compact layout's box is checked by its action")
    check(events.arrived("object:state-changed:checked", "check box", COMPACT, 1), "its checked event")
    check(wait_for(lambda: [r.get_name() for r in children(division)] != shown),
          f"the compact layout drops the 0…0 rows ({shown})")

    # A long division, walked page by page as a reader goes through it: each
    # page's rows are the list's children and read as their lines; far past the
    # few rows a reader keeps at once, a row it still holds answers.
    message = find(frame, "entry", "Message (chaine binaire ou texte)")
    shown = [r.get_name() for r in children(division)]
    E.set_text_contents(message, "10" * 600)
    find(frame, "push button", "Diviser").do_action(0)
    check(wait_for(lambda: [r.get_name() for r in children(division)] != shown), "a message of 1200 bits is divided")
    top = children(division)
    first = [r.get_name() for r in top]
    check(division.grab_focus() and wait_for(lambda: "focused" in states(division)), "the view takes the focus again")
    focus_window("Division pas .*")
    pages, walked, page = 0, 0, first
    while True:
        subprocess.run(["xdotool", "key", "Next"], timeout=DEADLINE)
        names = lambda: [r.get_name() for r in children(division)]  # noqa: E731
        if not wait_for(lambda: names() != page, timeout=5.0):
            break  # the last page
        rows_now = children(division)
        page = [r.get_name() for r in rows_now]
        ok = all(r.get_index_in_parent() == i and r.get_name() == text_of(r) and "showing" in states(r)
                 for i, r in enumerate(rows_now))
        pages += 1
        walked += len(rows_now) - 1  # a page down keeps the last row in sight
        if not ok or pages > 1000:
            break
    check(ok and walked > 1500, f"thousands of rows walked, each in its place and read as its line ({walked})")
    check([r.get_name() for r in top] == first, "the first rows a reader holds still answer")
    check(all("showing" not in states(r) and r.get_index_in_parent() == -1 for r in top),
          "off screen: not showing, in no place")
    check(T.get_character_extents(top[3], 0, Atspi.CoordType.SCREEN).width == 0
          and top[3].get_extents(Atspi.CoordType.SCREEN).height == 0, "a row off screen has no box")
    last = children(division)
    check(last[-1].get_name().strip(" -") != "" and division.get_child_at_index(len(last)) is None,
          "the last row answers, and none past it")
    check(Atspi.Text.get_range_extents(last[-1], 0, INT_MAX, Atspi.CoordType.SCREEN).width > 0,
          "the last row's range extents, asked to INT_MAX, are answered at once")

    # « Quel CRC ?… » opens « Quel CRC ? »: its fields named after their labels,
    # Chercher pressed through its action, the answer read as the list's rows
    # and the notice line told as it changes.
    identify_button = find(frame, "push button", "Quel CRC ?…")
    check(identify_button is not None and "focusable" in states(identify_button),
          "« Quel CRC ?… » is a focusable push button")
    if identify_button is not None:
        identify_button.do_action(0)
    identify = wait_for(lambda: find(app, "frame", "Quel CRC ?"))
    if check(identify is not None, "« Quel CRC ?… » opens « Quel CRC ? »"):
        message = find(identify, "entry", "Message (chaine binaire ou texte)")
        crc = find(identify, "entry", IDENTIFY_CRC)
        search = find(identify, "push button", "Chercher")
        answer_list = find(identify, "list", IDENTIFY_ANSWER)
        check(None not in (message, crc, search, answer_list),
              "its message and CRC fields, Chercher and the answer's list, named after their labels")
        if None not in (message, crc, search, answer_list):
            Atspi.EditableText.set_text_contents(message, "123456789")
            Atspi.EditableText.set_text_contents(crc, "8921")
            since = len(events.seen)
            search.do_action(0)
            kermit = "CRC-16/KERMIT, octets inversés : 0x8921"
            check(wait_for(lambda: kermit in [r.get_name() for r in children(answer_list)]),
                  "Chercher: the answer's rows name KERMIT with its bytes swapped")
            check(wait_for(lambda: said_by(events, since, "0x8921 : 1 réponse")),
                  "and the notice line is told as a notification")
        check(find(app, "frame", DIVISION) is not None and program.poll() is None,
              "the division window and the program go on beside it")

    # F2 again replaces the window: what a reader still holds of the old one
    # answers as gone, whatever it is asked.
    held = [rows[3], items[1], combo, division]
    focus_window(TITLE)
    subprocess.run(["xdotool", "key", "F2"], timeout=DEADLINE)
    check(wait_for(lambda: any("defunct" in answer(lambda: states(a), set()) for a in held)),
          "F2 again: the old window's objects are gone")
    for a in held:
        answers = [answer(call, "error") for call in (
            lambda: "defunct" in states(a), lambda: a.get_child_count(), lambda: a.get_child_at_index(INT_MAX),
            lambda: T.get_text(a, INT_MIN, INT_MAX), lambda: T.get_character_at_offset(a, INT_MAX))]
        # A character asked of an object the bus no longer knows is (gunichar) -1.
        check(answers[0] in (True, "error") and all(x in ("error", True, 0, None, "", 2**32 - 1) for x in answers),
              f"the old {a.get_role_name() if answers[0] != 'error' else 'object'} answers as gone ({answers})")
    check(wait_for(lambda: len([w for w in children(app) if w.get_name() == DIVISION]) == 1),
          "one division window, the new one")
    check(program.poll() is None, "the program runs on")
    end(program)
    launcher.terminate()
    launcher.wait()


def answer(call, failed):
    """What `call()` answers, or `failed` when the bus says the object is gone."""
    try:
        return call()
    except GLib.Error:
        return failed
    except NotImplementedError:
        return failed


def case_late(vorelk):
    launcher = start_launcher(False)
    program = start_program(vorelk)
    if check(wait_window_mapped(program), "the window shows"):
        libraries = mapped_libraries(program)
        check(all(library not in libraries for library in ("libatk", "libglib-2.0", "libdbus-1")),
              "with accessibility off, neither ATK, GLib nor libdbus is loaded")
        check(find_application() is None, "the program is not on the accessibility bus")
        set_enabled(True)
        app = wait_for(find_application)
        if check(app is not None, "turned on later, the program appears on the accessibility bus"):
            edit1 = find(app, "entry", EDIT1)
            check(edit1 is not None and text_of(edit1) == "10010001", "and Edit1 is read")
    end(program)
    launcher.terminate()
    launcher.wait()


def case_launcher_later(vorelk):
    program = start_program(vorelk)
    if check(wait_window_mapped(program), "the window shows with no accessibility bus yet"):
        launcher = start_launcher(True)
        check(wait_for(find_application) is not None,
              "a launcher started later, already on: the program appears on the bus")
        launcher.terminate()
        launcher.wait()
    end(program)


def case_forced(vorelk, forced_on):
    launcher = start_launcher(not forced_on)
    program = start_program(vorelk, VORELK_ACCESSIBILITY="1" if forced_on else "0")
    if check(wait_window_mapped(program), "the window shows"):
        if forced_on:
            check(wait_for(find_application) is not None, "VORELK_ACCESSIBILITY=1: the program is on the bus")
        else:
            libraries = mapped_libraries(program)
            check("libdbus-1" not in libraries and "libatk" not in libraries,
                  "VORELK_ACCESSIBILITY=0: the session bus is not even asked")
            check(find_application() is None, "VORELK_ACCESSIBILITY=0: the program is not on the bus")
    end(program)
    launcher.terminate()
    launcher.wait()


def case_slow_session_bus(vorelk, close_window, how):
    from fake_session_bus import FakeSessionBus, SilentBus
    launcher = start_launcher(True) if how == "trickles-to-a-bus" else None
    silent = SilentBus() if how == "trickles" else None
    address = silent.address if silent else launcher and session.call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
        Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    fake = FakeSessionBus(stall=how == "stalls", address=address or "", delay=0 if how == "stalls" else 0.005)
    program = start_program(vorelk, DBUS_SESSION_BUS_ADDRESS=fake.address, AT_SPI_BUS_ADDRESS="")
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{TITLE}$"],
                           capture_output=True, text=True, timeout=DEADLINE)
    reached = {"stalls": lambda: (0, "GetAddress") in fake.received,
               "trickles": lambda: silent.connections,
               "trickles-to-a-bus": find_application}[how]
    check(wait_for(reached), f"the program reached the point where the bus {how}")
    check(len(fake.connections) == 1, "nothing but the program's own question went to the session bus")
    subprocess.run([close_window, found.stdout.split()[0]], check=True)
    started = time.monotonic()
    try:
        status = program.wait(timeout=TOLD_AT_ONCE)
    except subprocess.TimeoutExpired:
        status = "still running"
    check(status == 0, f"the window closes when asked ({status}, {time.monotonic() - started:.1f} s)")
    end(program)
    if launcher:
        launcher.terminate()
        launcher.wait()


BIG_DEADLINE = 120.0  # seconds for a call that carries 100 MB
INT_MAX = 2**31 - 1
INT_MIN = -2**31
START = "10010001"


def span(text_range):
    return (text_range.content, text_range.start_offset, text_range.end_offset)


def rect(r):
    return (r.x, r.y, r.width, r.height)


def extents(edit, offset):
    """'end' when the box at `offset` is the caret's place past the last character."""
    box = rect(T.get_character_extents(edit, offset, Atspi.CoordType.SCREEN))
    end = rect(T.get_character_extents(edit, T.get_character_count(edit), Atspi.CoordType.SCREEN))
    return "end" if box == end and box[2] == 0 and box[3] > 0 else box


def caret_to(edit, offset):
    return (Atspi.Text.set_caret_offset(edit, offset), Atspi.Text.get_caret_offset(edit))


# (what, the call, its answer, the field's text after; None: not compared)
T, E = Atspi.Text, Atspi.EditableText
CHAR, WORD, LINE = Atspi.TextGranularity.CHAR, Atspi.TextGranularity.WORD, Atspi.TextGranularity.LINE
HOSTILE_CALLS = [
    ("insert with a length past its string", lambda e: E.insert_text(e, 0, "1", 65536), None, "1" + START),
    ("insert at -5 goes to the end, as in GtkEntry", lambda e: E.insert_text(e, -5, "01", -1), None, START + "01"),
    ("insert at INT_MAX", lambda e: E.insert_text(e, INT_MAX, "1", 1), None, START + "1"),
    ("insert at INT_MIN", lambda e: E.insert_text(e, INT_MIN, "1", -1), None, START + "1"),
    ("insert of length 0", lambda e: E.insert_text(e, 3, "01", 0), None, START),
    ("insert with a negative length takes the string", lambda e: E.insert_text(e, 0, "11", -7), None, "11" + START),
    ("text of a reversed range", lambda e: T.get_text(e, 5, 2), "", START),
    # ATK answers a negative start itself, with nothing.
    ("text from -5 to 3", lambda e: T.get_text(e, -5, 3), "", START),
    ("text from INT_MIN to INT_MAX", lambda e: T.get_text(e, INT_MIN, INT_MAX), "", START),
    ("text from 3 to INT_MAX", lambda e: T.get_text(e, 3, INT_MAX), START[3:], START),
    ("text from INT_MAX on", lambda e: T.get_text(e, INT_MAX, INT_MAX), "", START),
    ("character at INT_MAX", lambda e: T.get_character_at_offset(e, INT_MAX), 0, START),
    ("character at -1", lambda e: T.get_character_at_offset(e, -1), 0, START),
    ("character piece at INT_MAX", lambda e: span(T.get_string_at_offset(e, INT_MAX, CHAR)), ("", -1, -1), START),
    ("word at INT_MIN", lambda e: span(T.get_string_at_offset(e, INT_MIN, WORD)), ("", -1, -1), START),
    ("line at -1", lambda e: span(T.get_text_at_offset(e, -1, Atspi.TextBoundaryType.LINE_START)), ("", -1, -1),
     START),
    ("word at the end", lambda e: span(T.get_string_at_offset(e, 8, WORD)), (START, 0, 8), START),
    ("character extents at INT_MAX are the end's", lambda e: extents(e, INT_MAX), "end", START),
    ("character extents at INT_MIN", lambda e: rect(T.get_character_extents(e, INT_MIN, Atspi.CoordType.WINDOW)),
     (-1, -1, -1, -1), START),
    ("caret to INT_MAX goes to the end", lambda e: caret_to(e, INT_MAX), (True, 8), START),
    ("caret to -1 goes to the end", lambda e: caret_to(e, -1), (True, 8), START),
    ("selection from INT_MIN to INT_MAX is empty",
     lambda e: (T.set_selection(e, 0, INT_MIN, INT_MAX), T.get_n_selections(e)), (True, 0), START),
    ("selection number INT_MAX", lambda e: T.set_selection(e, INT_MAX, 0, 2), False, START),
    ("delete of a reversed range", lambda e: E.delete_text(e, 5, 2), None, START),
    ("delete from INT_MIN to 2", lambda e: E.delete_text(e, INT_MIN, 2), None, START[2:]),
    ("delete from 6 to INT_MAX", lambda e: E.delete_text(e, 6, INT_MAX), None, START[:6]),
    ("copy from INT_MAX to INT_MIN", lambda e: E.copy_text(e, INT_MAX, INT_MIN), None, START),
    ("cut of a reversed range", lambda e: E.cut_text(e, 7, 1), None, START),
    ("attribute run at INT_MAX", lambda e: Atspi.Text.get_attribute_run(e, INT_MAX, False)[1:], (0, 8), START),
]


def run_hostile_calls(program, edit1, when):
    for what, call, answer, after in HOSTILE_CALLS:
        E.set_text_contents(edit1, START)
        got = call(edit1)
        ok = answer is None or got == answer
        check(ok and text_of(edit1) == after and program.poll() is None,
              f"{when}{what}: {got!r}, the field holds {text_of(edit1)[:20]!r}")


def calls_as_it_closes(program, edit1):
    """Calls fired until the program has gone: an answer or an error, never a hang."""
    calls = 0
    end_time = time.monotonic() + DEADLINE
    while calls == 0 or (program.poll() is None and time.monotonic() < end_time):
        for call in (lambda: T.get_text(edit1, INT_MIN, INT_MAX), lambda: E.insert_text(edit1, -5, "01", -1),
                     lambda: T.get_character_extents(edit1, INT_MAX, Atspi.CoordType.SCREEN),
                     lambda: T.get_string_at_offset(edit1, INT_MAX, WORD)):
            try:
                call()
            except GLib.Error:
                pass
            calls += 1
    return calls


def vm_size(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))


def out_of_memory(program, edit1):
    """An insert the program has no memory for fails alone; the next one is taken."""
    if "libasan" in mapped_libraries(program):
        print("skip the address-space limit: the sanitizers reserve more than it allows")
        return
    E.set_text_contents(edit1, START)
    # Room for the bus's message of 120 MB, not for the copies the field and
    # its accessible object would make of it.
    limits = resource.prlimit(program.pid, resource.RLIMIT_AS)
    resource.prlimit(program.pid, resource.RLIMIT_AS, (vm_size(program.pid) + 280_000_000, limits[1]))
    E.insert_text(edit1, 0, "1" * 120_000_000, -1)
    check(program.poll() is None and T.get_character_count(edit1) == len(START) and text_of(edit1) == START,
          "an insert of 120 MB with too little memory left fails, and the field is as it was")
    E.insert_text(edit1, 0, "01", -1)
    check(text_of(edit1) == "01" + START, "and the next insert is taken")
    resource.prlimit(program.pid, resource.RLIMIT_AS, limits)


def menu_open(app):
    """The open drop-down's menu, shown as a menu among the program's windows (never as an alert)."""
    # A window that closes between the count and the asking is none.
    roles = [w.get_role_name() for w in children(app) if w is not None]
    return "menu" in roles and "alert" not in roles


def row_range(row, start, end):
    return rect(Atspi.Text.get_range_extents(row, start, end, Atspi.CoordType.SCREEN))


# The division window's controls asked what no reader should ask: (what, the
# call on the window's controls, its answer; None: only that it answers).
# `row` is the division view's first row, the dividend's row (49 characters).
DIVISION_HOSTILE_CALLS = [
    ("a row's range extents to INT_MAX are its text's", lambda c: row_range(c["row"], 0, INT_MAX)[2:],
     lambda c: row_range(c["row"], 0, T.get_character_count(c["row"]))[2:]),
    ("a row's range extents from INT_MAX to INT_MIN", lambda c: row_range(c["row"], INT_MAX, INT_MIN), None),
    ("a row's range extents from INT_MIN to INT_MAX", lambda c: row_range(c["row"], INT_MIN, INT_MAX), None),
    ("a row's range extents from INT_MAX - 1 to INT_MAX", lambda c: row_range(c["row"], INT_MAX - 1, INT_MAX)[2], 0),
    ("a field's range extents to INT_MAX", lambda c: row_range(c["message"], 0, INT_MAX)[2] > 0, True),
    ("the list at a point off screen is none", lambda c: c["division"].get_accessible_at_point(
        INT_MAX, INT_MAX, Atspi.CoordType.SCREEN) is None, True),
    ("the list's row at INT_MAX is none", lambda c: c["division"].get_child_at_index(INT_MAX) is None, True),
    ("the list's row at INT_MIN is none", lambda c: c["division"].get_child_at_index(INT_MIN) is None, True),
    ("the list's children are its rows on screen",
     lambda c: all("showing" in states(r) for r in children(c["division"])), True),
    # The bridge answers an action before it runs: what counts is that it did nothing.
    ("the check box's action INT_MAX does nothing",
     lambda c: (Atspi.Action.do_action(c["compact"], INT_MAX), "checked" in states(c["compact"])), (True, False)),
]


def expected(answer, controls):
    return answer(controls) if callable(answer) else answer


def case_hostile_division(vorelk, close_window):
    """The division window's controls: hostile calls, a press asked twice, and a window closed."""
    launcher = start_launcher(True)
    program = start_program(vorelk)
    app = wait_for(find_application)
    if not check(app is not None, "the program is on the bus for its division window"):
        end(program)
        launcher.terminate()
        return
    focus_window(TITLE)
    subprocess.run(["xdotool", "key", "F2"], timeout=DEADLINE)
    frame = wait_for(lambda: find(app, "frame", DIVISION))
    if not check(frame is not None, "F2 opens the division window"):
        end(program)
        launcher.terminate()
        return
    division = find(frame, "list", "Division")
    c = {"division": division, "row": children(division)[3], "compact": find(frame, "check box", COMPACT),
         "combo": find(frame, "combo box", GENERATOR),
         "message": find(frame, "entry", "Message (chaine binaire ou texte)")}
    for what, call, want in DIVISION_HOSTILE_CALLS:
        got = call(c)
        check((want is None or got == expected(want, c)) and program.poll() is None, f"{what}: {got!r}")

    # The list's press asked twice in a row: one menu, the second press refused
    # (no menu opened inside the first one's loop), and the keys then go to that
    # one menu alone.
    combo, compact = c["combo"], c["compact"]
    for _ in range(2):
        Atspi.Action.do_action(combo, 0)
    check(wait_for(lambda: menu_open(app)), "its menu is up, shown as a menu")
    menus = [w for w in children(app) if w is not None and w.get_role_name() == "menu"]
    check(len(menus) == 1, f"one menu ({len(menus)})")
    Atspi.Action.do_action(combo, 0)
    Atspi.Action.do_action(compact, 0)
    check(Atspi.Selection.select_child(combo, 2) is False, "while the menu is up, a pick is refused")
    subprocess.run(["xdotool", "key", "Down", "Return"], timeout=DEADLINE)
    check(wait_for(lambda: not menu_open(app)), "Down, Return: the menu closes")
    check(not wait_for(lambda: menu_open(app), timeout=2.0), "and no press asked while it was up opens another")
    check(wait_for(lambda: Atspi.Selection.get_selected_child(combo, 0).get_name() == ITEMS[1]),
          "having picked the next item")
    check(program.poll() is None and "checked" not in states(compact),
          "the program runs on, the box untouched by the click asked while the menu was up")
    check(Atspi.Action.do_action(compact, 0) and wait_for(lambda: "checked" in states(compact)),
          "with the menu gone, the box's click is taken again")

    # Closed by its frame, the window obeys the bus no more.
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Division pas .*$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()
    subprocess.run([close_window, window[0]], check=True, timeout=DEADLINE)
    check(wait_for(lambda: find(app, "frame", DIVISION) is None), "closed, the division window leaves the tree")
    answer(lambda: Atspi.Action.do_action(combo, 0), False)
    answer(lambda: Atspi.Action.do_action(compact, 0), False)
    check(answer(lambda: Atspi.Selection.select_child(combo, 0), False) is False, "its list's pick is refused")
    check(not wait_for(lambda: menu_open(app), timeout=2.0), "its list's press pops no menu")
    check(answer(lambda: "checked" in states(compact), True), "its box's click changes nothing")
    check(program.poll() is None, "the program runs on")
    end(program)
    launcher.terminate()
    launcher.wait()


def case_hostile(vorelk, close_window):
    launcher = start_launcher(True)
    # The 100 MB text takes longer than a screen reader's usual wait, the more
    # on a busy machine.
    Atspi.set_timeout(int(BIG_DEADLINE * 1000), int(BIG_DEADLINE * 1000))
    program = start_program(vorelk)
    app = wait_for(find_application)
    if check(app is not None, "the program appears on the accessibility bus"):
        edit1 = find(app, "entry", EDIT1)
        button = find(app, "push button", "calcul")
        run_hostile_calls(program, edit1, "")
        # The bridge answers an action before it runs (it may open a box): true.
        edit2 = find(app, "entry", EDIT2)
        E.set_text_contents(edit1, START)
        answers = [Atspi.Action.do_action(button, index) for index in (INT_MAX, INT_MIN, 1)]
        check(answers == [True] * 3 and text_of(edit2) == "" and text_of(edit2) == "" and program.poll() is None,
              f"calcul's actions INT_MAX, INT_MIN and 1 do nothing ({text_of(edit2)!r})")

        big = 100_000_000
        E.set_text_contents(edit1, "1" * big)
        check(wait_for(lambda: T.get_character_count(edit1) == big, BIG_DEADLINE), "a text of 100 MB is set")
        check(T.get_text(edit1, big - 5, INT_MAX) == "11111", "and read at its end")
        check(span(T.get_string_at_offset(edit1, big // 2, CHAR)) == ("1", big // 2, big // 2 + 1),
              "a character in its middle")
        check(extents(edit1, INT_MAX) == "end", "character extents at INT_MAX of it are the end's")
        E.insert_text(edit1, -5, "01", -1)
        check(T.get_character_count(edit1) == big + 2 and T.get_text(edit1, big - 1, -1) == "101",
              "an insert at -5 goes to its end")

        out_of_memory(program, edit1)

        # The refusal's box is up: the field still answers, and the box stays.
        E.set_text_contents(edit1, "100")
        button.do_action(0)
        dialog = wait_for(lambda: next((w for w in descendants(app) if w.get_role_name() == "alert"), None))
        if check(dialog is not None, "the refusal's box appears"):
            run_hostile_calls(program, edit1, "with the box up, ")
            check("showing" in states(dialog), "the box is still up")
            ok = find(dialog, "push button", "OK")
            ok.do_action(0)
            check(calls_as_it_closes(program, edit1) > 0, "calls made as the windows close after OK")
    try:
        status = program.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        status = "still running"
    check(status == 0, f"the program ends with status 0 once OK is pressed ({status})")
    end(program)

    # Closed from its frame, with calls arriving right after.
    program = start_program(vorelk)
    app = wait_for(find_application)
    if check(app is not None, "started again, the program is on the bus"):
        edit1 = find(app, "entry", EDIT1)
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                                capture_output=True, text=True, timeout=DEADLINE).stdout.split()
        subprocess.run([close_window, window[0]], check=True, timeout=DEADLINE)
        check(calls_as_it_closes(program, edit1) > 0, "calls made as the window closes")
    try:
        status = program.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        status = "still running"
    check(status == 0, f"closed from its frame, the program ends with status 0 ({status})")
    end(program)
    launcher.terminate()
    launcher.wait()


PAGE_A = [("label", "Page A"), ("label", "Champ A"), ("entry", "Champ A"), ("push button", "Bouton A")]
PAGE_B = [("label", "Page B"), ("check box", "Case B"), ("push button", "Bouton B")]


def case_pages(sample):
    launcher = start_launcher(True)
    events = Events("object:children-changed", "object:state-changed:showing", "object:state-changed:visible",
                    "object:state-changed:focused")
    program = start_program(sample)
    app = wait_for(lambda: find_application(os.path.basename(sample)))
    if not check(app is not None, "the sample appears on the accessibility bus"):
        end(program)
        launcher.terminate()
        return
    frame = find(app, "frame", "pages")

    def shown():
        """The frame's children, and each panel's: what a reader walks."""
        return [((c.get_role_name(), c.get_name()), [(g.get_role_name(), g.get_name()) for g in children(c)])
                for c in children(frame)]

    def page_shown(name, rows):
        return [("push button", "Page suivante"), ("panel", name), ("push button", "Fin")], rows

    def matches(want):
        tree = shown()
        return [c for c, _ in tree] == want[0] and tree[1][1] == want[1]

    check(matches(page_shown("Page A", PAGE_A)), "page B and its controls are not among the children")
    if not matches(page_shown("Page A", PAGE_A)):
        print("  got:", shown())
    check(all(a.get_name() not in ("Case B", "Bouton B") for a in descendants(app)),
          "no control of page B is anywhere in the tree")
    page_a = find(app, "panel", "Page A")
    button_a = find(app, "push button", "Bouton A")
    switch = find(app, "push button", "Page suivante")
    check({"visible", "showing"} <= states(page_a), "page A is visible and showing")

    # The focus on page A's button as page B takes its place: it goes on into page B.
    check(button_a.grab_focus(), "Bouton A takes the focus")
    check(wait_for(lambda: "focused" in states(button_a)), "Bouton A is focused")
    check(switch.do_action(0), "Page suivante pressed by its action")
    # Page B comes first, after page A (child 2); then page A goes from child 1.
    check(events.arrived("object:children-changed:add", "frame", "pages", 2, "Page B"),
          "the frame tells page B added as its child 2")
    check(events.arrived("object:children-changed:remove", "frame", "pages", 1, "Page A"),
          "the frame tells page A removed from its child 1")
    check(events.arrived("object:state-changed:showing", "panel", "Page A", 0), "page A tells it no longer shows")
    check(events.arrived("object:state-changed:visible", "panel", "Page A", 0), "page A tells it is not visible")
    check(events.arrived("object:state-changed:focused", "check box", "Case B", 1),
          "the focus goes on to Case B, the next control in tab order")
    check(wait_for(lambda: matches(page_shown("Page B", PAGE_B))), "page B and its controls are the children now")
    check(not ({"visible", "showing", "focused"} & states(button_a)), "Bouton A is neither shown nor focused")
    check(all(a.get_name() not in ("Champ A", "Bouton A") for a in descendants(app)),
          "no control of page A is anywhere in the tree")

    # And back: page A's controls come back with it.
    check(switch.do_action(0), "Page suivante pressed again")
    check(events.arrived("object:children-changed:add", "frame", "pages", 1, "Page A"),
          "the frame tells page A added again as its child 1")
    check(events.arrived("object:children-changed:remove", "frame", "pages", 2, "Page B"),
          "the frame tells page B removed from its child 2")
    check(wait_for(lambda: matches(page_shown("Page A", PAGE_A))), "page A shows its controls again")
    check(events.arrived("object:state-changed:showing", "panel", "Page A", 1), "page A tells it shows again")
    check({"visible", "showing"} <= states(button_a), "Bouton A is visible and showing again")
    end(program)
    launcher.terminate()
    launcher.wait()


PICTURE_LABEL = "Registre à décalage :"
PICTURE_STEPS = ["Cellule x0 : 1. Porte XOR avant x0.\nEntrée : bit 1.\n",
                 "Cellule x0 : 0. Porte XOR avant x0.\nEntrée : bit 0.\n"]


def case_picture(sample):
    launcher = start_launcher(True)
    events = Events("object:property-change:accessible-description", "object:state-changed:focused")
    program = start_program(sample)
    app = wait_for(lambda: find_application(os.path.basename(sample)))
    if check(app is not None, "the sample appears on the accessibility bus"):
        picture = wait_for(lambda: find(app, "image", PICTURE_LABEL))
        if check(picture is not None, "the picture is an image named after the label before it"):
            check(picture.get_description() == PICTURE_STEPS[0], "its description is its text equivalent")
            check({"focusable", "showing", "visible", "enabled"} <= states(picture), "focusable and shown")
            extents = picture.get_extents(Atspi.CoordType.WINDOW)
            check(extents.width == 208 and extents.height == 108, f"its place on screen ({extents.width} x "
                  f"{extents.height})")
            # Stepped by the button: the new description is told while the focus is elsewhere too.
            button = find(app, "push button", "Suivant")
            button.do_action(0)
            check(events.arrived("object:property-change:accessible-description", "image", PICTURE_LABEL,
                                 data=PICTURE_STEPS[1], timeout=TOLD_AT_ONCE), "a new description is told")
            check(picture.get_description() == PICTURE_STEPS[1], "and read anew")
            # Tab from the button comes round to the picture, which says so; F5 steps there.
            focus_window("IMAGE")
            button.grab_focus()
            wait_for(lambda: "focused" in states(button))
            subprocess.run(["xdotool", "key", "Tab"], timeout=DEADLINE)
            check(events.arrived("object:state-changed:focused", "image", PICTURE_LABEL, detail1=1),
                  "Tab brings the focus to the picture, told")
            check("focused" in states(picture), "the picture is focused")
            told = len(events.seen)
            subprocess.run(["xdotool", "key", "F5"], timeout=DEADLINE)
            check(events.arrived("object:property-change:accessible-description", "image", PICTURE_LABEL,
                                 data=PICTURE_STEPS[0], timeout=TOLD_AT_ONCE) and
                  any(e[4] == PICTURE_STEPS[0] for e in events.seen[told:]),
                  "focused, its new description is told")
            told = len(events.seen)
            button.do_action(0)
            button.do_action(0)
            check(wait_for(lambda: sum(e[0].endswith("accessible-description") for e in events.seen[told:]) >= 2,
                           TOLD_AT_ONCE), "each change is told")
    end(program)
    launcher.terminate()
    launcher.wait()


# The register's picture on 10010001 by CCITT V41, worked by hand: the
# augmented register's clock 17 is step 1 (the dividend's 17th bit, a 0, in;
# quotient bit 1 out, which fires the gates), its cells step 1's remainder
# grouped by four from cell 0; clock 18 pushes out quotient bit 0.
REGISTER_STEPS = [
    "Top 17/24 : entre 0, sort 1, registre 0011 0010 0010 0001, XOR aux portes x12, x5 et 1. "
    "Registre = reste de l'étape 1.",
    "Top 18/24 : entre 0, sort 0, registre 0110 0100 0100 0010, portes au repos. Registre = reste de l'étape 2.",
]
PAGES = "Colonne de droite"


def case_division_pages(vorelk):
    """The division window's right column: Down in its page list shows the
    register's page and then the analysis's; the pages not shown are not in
    the tree; the register's picture is an image named after its label,
    described by the clock of the current step, each new one told."""
    launcher = start_launcher(True)
    events = Events("object:property-change:accessible-description", "object:state-changed:focused")
    program = start_program(vorelk)
    app = wait_for(find_application)
    frame = None
    if check(app is not None, "the program appears on the accessibility bus"):
        focus_window(TITLE)
        subprocess.run(["xdotool", "key", "F2"], timeout=DEADLINE)
        frame = wait_for(lambda: find(app, "frame", DIVISION))
        check(frame is not None, "F2 on the main window opens the division window")
    pages = frame and find(frame, "combo box", PAGES)
    if frame and check(pages is not None and "focusable" in states(pages), "the page list is a focusable combo box"):
        shown = lambda: {(a.get_role_name(), a.get_name()) for a in controls(frame)}
        receiver = {("list", RECEIVED), ("push button", "Copier le récepteur")}
        register = {("combo box", "Algorithme"), ("image", "Registre à décalage"), ("list", "Le registre en texte"),
                    ("push button", "Copier le registre")}
        analysis = {("push button", "Analyser"), ("list", "Analyse du générateur"), ("push button", "Copier l'analyse")}
        now = shown()
        check(receiver <= now and not (register | analysis) & now,
              f"the receiver's page alone is in the tree ({sorted((register | analysis) & now)} of the others)")
        pages.grab_focus()
        wait_for(lambda: "focused" in states(pages))
        subprocess.run(["xdotool", "key", "Down"], timeout=DEADLINE)
        check(wait_for(lambda: register <= shown() and not (receiver | analysis) & shown()),
              f"Down in the page list: the register's page alone ({sorted(shown() & (receiver | register | analysis))})")
        picture = find(frame, "image", "Registre à décalage")
        if check(picture is not None, "the register's picture is an image named after its label"):
            check({"focusable", "showing", "visible"} <= states(picture), "focusable and shown")
            check(picture.get_description() == REGISTER_STEPS[0],
                  f"its description tells step 1's clock ({picture.get_description()!r})")
            find(frame, "push button", "Suivante").do_action(0)
            check(events.arrived("object:property-change:accessible-description", "image", "Registre à décalage",
                                 data=REGISTER_STEPS[1], timeout=TOLD_AT_ONCE) and
                  picture.get_description() == REGISTER_STEPS[1], "Suivante: step 2's clock told and read anew")
        pages.grab_focus()
        wait_for(lambda: "focused" in states(pages))
        subprocess.run(["xdotool", "key", "Down"], timeout=DEADLINE)
        check(wait_for(lambda: analysis <= shown() and not (receiver | register) & shown()),
              f"Down again: the analysis's page alone ({sorted(shown() & (receiver | register | analysis))})")
    end(program)
    launcher.terminate()
    launcher.wait()


CASES = {
    "division-pages": case_division_pages,
    "pages": case_pages,
    "picture": case_picture,
    "tree": case_tree,
    "division": case_division,
    "late": case_late,
    "launcher-later": case_launcher_later,
    "forced-on": lambda vorelk: case_forced(vorelk, True),
    "forced-off": lambda vorelk: case_forced(vorelk, False),
    **{f"session-bus-{how}": lambda vorelk, close_window, how=how: case_slow_session_bus(vorelk, close_window, how)
       for how in ("stalls", "trickles", "trickles-to-a-bus")},
    "hostile": case_hostile,
    "hostile-division": case_hostile_division,
}

CASES[sys.argv[1]](*sys.argv[2:])
print(f"{len(failures)} failed")
sys.exit(1 if failures else 0)
