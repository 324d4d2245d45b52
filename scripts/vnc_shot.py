#!/usr/bin/env python3
"""Grabs one frame from an RFB (VNC) server without authentication and writes it as PNG.

Usage: scripts/vnc_shot.py HOST PORT OUT.png [TIMEOUT_SECONDS]
For the console under Qt's VNC platform, e.g.
  QT_QPA_PLATFORM=vnc:size=1280x720:port=5917 scripts/run_console.sh &
  scripts/vnc_shot.py 127.0.0.1 5917 build/vnc_login.png
"""
import socket, struct, sys, time, zlib

def recv_exact(s, n):
    buf = bytearray()
    while len(buf) < n:
        chunk = s.recv(n - len(buf))
        if not chunk:
            raise EOFError("connection closed")
        buf += chunk
    return bytes(buf)

def write_png(path, width, height, rgb_rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rgb_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)

def grab(host, port, out, timeout):
    s = socket.create_connection((host, port), timeout=timeout)
    s.settimeout(timeout)
    version = recv_exact(s, 12)
    if version.startswith(b"RFB 003.003"):
        # 3.3: the server names the one security type.
        s.sendall(b"RFB 003.003\n")
        if struct.unpack(">I", recv_exact(s, 4))[0] != 1:
            raise RuntimeError("server asks for authentication")
    else:
        s.sendall(b"RFB 003.008\n")
        n = recv_exact(s, 1)[0]
        if n == 0:
            raise RuntimeError("server refused the connection")
        types = recv_exact(s, n)
        if 1 not in types:
            raise RuntimeError("server asks for authentication: %r" % list(types))
        s.sendall(b"\x01")
        if struct.unpack(">I", recv_exact(s, 4))[0] != 0:
            raise RuntimeError("security handshake failed")
    s.sendall(b"\x01")
    w, h = struct.unpack(">HH", recv_exact(s, 4))
    recv_exact(s, 16)
    name_len = struct.unpack(">I", recv_exact(s, 4))[0]
    recv_exact(s, name_len)
    # 32 bits per pixel, little endian, red << 16, green << 8, blue.
    s.sendall(struct.pack(">BxxxBBBBHHHBBBxxx", 0, 32, 24, 0, 1, 255, 255, 255, 16, 8, 0))
    s.sendall(struct.pack(">BxHi", 2, 1, 0))
    s.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, w, h))
    fb = bytearray(w * h * 4)
    covered = 0
    while covered < w * h:
        kind = recv_exact(s, 1)[0]
        if kind == 0:
            recv_exact(s, 1)
            rects = struct.unpack(">H", recv_exact(s, 2))[0]
            for _ in range(rects):
                x, y, rw, rh, enc = struct.unpack(">HHHHi", recv_exact(s, 12))
                if enc != 0:
                    raise RuntimeError("unexpected encoding %d" % enc)
                data = recv_exact(s, rw * rh * 4)
                for row in range(rh):
                    start = ((y + row) * w + x) * 4
                    fb[start:start + rw * 4] = data[row * rw * 4:(row + 1) * rw * 4]
                covered += rw * rh
        elif kind == 2:
            pass
        elif kind == 3:
            recv_exact(s, 3)
            recv_exact(s, struct.unpack(">I", recv_exact(s, 4))[0])
        else:
            raise RuntimeError("unexpected server message %d" % kind)
    s.close()
    rows = []
    for y in range(h):
        line = fb[y * w * 4:(y + 1) * w * 4]
        rgb = bytearray(w * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    write_png(out, w, h, rows)
    print("%s: %dx%d from %s" % (out, w, h, version.strip().decode()))

if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    host, port, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    try:
        grab(host, port, out, float(sys.argv[4]) if len(sys.argv) > 4 else 10.0)
    except (OSError, EOFError, RuntimeError) as error:
        sys.exit("vnc_shot: %s:%d: %s" % (host, port, error))
