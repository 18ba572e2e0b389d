"""fake_session_bus.py -- a session bus that says accessibility is on, then answers slowly or not at all.

Listens on a Unix socket of its own. The first connection (the program's own
question about the status) is answered: Hello, then org.a11y.Status's GetAll
with IsEnabled true. What follows depends on `stall`:
  stall=True    GetAddress is never answered
  stall=False   GetAddress is answered with `address`
Every byte of its answers is sent `delay` seconds apart (0: at once).
Every later connection is taken and never answered: anything that would wait on
the session bus beyond the first conversation waits for ever.

SilentBus is a bus that takes connections and never says anything.
"""
import os
import socket
import tempfile
import threading
import time

from gi.repository import Gio, GLib


class SilentBus:
    def __init__(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "bus")
        self.address = f"unix:path={self.path}"
        self.connections = []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(16)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self.serve, args=(connection, len(self.connections) - 1), daemon=True).start()

    def serve(self, connection, index):
        while connection.recv(4096):
            pass


class FakeSessionBus(SilentBus):
    def __init__(self, stall, address="", delay=0.0):
        self.stall, self.a11y_address, self.delay = stall, address, delay
        self.received = []  # (connection index, member) of every call
        self.serial = 0
        super().__init__()

    def send(self, connection, data):
        if not self.delay:
            connection.sendall(data)
            return
        for byte in data:
            connection.sendall(bytes([byte]))
            time.sleep(self.delay)

    def reply(self, connection, call, body):
        message = Gio.DBusMessage.new_method_reply(call)
        self.serial += 1
        message.set_serial(self.serial)
        message.set_sender("org.freedesktop.DBus" if call.get_member() == "Hello" else ":1.0")
        message.set_body(body)
        self.send(connection, message.to_blob(Gio.DBusCapabilityFlags.NONE))

    def receive_until(self, connection, data, marker):
        while marker not in data:
            chunk = connection.recv(4096)
            if not chunk:
                return None
            data += chunk
        return data

    def serve(self, connection, index):
        if index != 0:
            return super().serve(connection, index)  # taken, never answered
        data = self.receive_until(connection, b"", b"\r\n")  # the credentials byte and AUTH
        if data is None:
            return
        self.send(connection, b"OK 0123456789abcdef0123456789abcdef\r\n")
        data = self.receive_until(connection, data.split(b"\r\n", 1)[1], b"BEGIN\r\n")
        if data is None:
            return
        data = data.split(b"BEGIN\r\n", 1)[1]
        while True:
            while len(data) >= 16 and len(data) >= Gio.DBusMessage.bytes_needed(data[:16]):
                length = Gio.DBusMessage.bytes_needed(data[:16])
                call = Gio.DBusMessage.new_from_blob(data[:length], Gio.DBusCapabilityFlags.NONE)
                data = data[length:]
                self.received.append((index, call.get_member()))
                if call.get_member() == "Hello":
                    self.reply(connection, call, GLib.Variant("(s)", (":1.1",)))
                elif call.get_member() == "GetAll":
                    status = {"IsEnabled": GLib.Variant("b", True), "ScreenReaderEnabled": GLib.Variant("b", False)}
                    self.reply(connection, call, GLib.Variant("(a{sv})", (status,)))
                elif call.get_member() == "GetAddress" and not self.stall:
                    self.reply(connection, call, GLib.Variant("(s)", (self.a11y_address,)))
            chunk = connection.recv(4096)
            if not chunk:
                return
            data += chunk
