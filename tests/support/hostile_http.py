# A hostile HTTP server on loopback for the tests and the benchmark:
#     python3 hostile_http.py MODE
# prints its port on the first line, then reads each request (headers and
# the whole body) and answers it as MODE says:
#   ok              200, "ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90"
#   gzip            the same reply gzip-encoded and chunked
#   deflate         the same reply as a raw deflate body
#   redirect        302 to a login page, with a valid-looking result as body
#   created         201 with a valid-looking result as body
#   huge            200 announcing 1 GB and sending it
#   huge-unsized    200 without a length, 1 GB until the connection closes
#   endless         200 chunked, 64 KB chunks without end
#   gzip-bomb       200 gzip, chunked: 1 GB of zeros compressed to about 1 MB
#   header-flood    200 with 200 000 header lines
#   trickle         200 announcing 100 000 bytes, one byte every 100 ms
#   trickle-headers one header line every 50 ms without end
#   silent          reads the request and never answers
#   early-reply     reads 65 KB of the body, answers as "ok", reads no more
#                   (a small receive buffer keeps the rest out of the kernel)
#   gzip-te         the reply with "Transfer-Encoding: gzip, chunked"
#   unknown-te      "Transfer-Encoding: br, chunked"
#   gzip-te-gzip    gzip as transfer coding over a gzip content coding
#   N-headers       the reply with N header lines (Content-Length one of them)
# Every request line is appended to the file named by HOSTILE_LOG, if set.
# With HOSTILE_ROOT set, a request for a file below that folder gets the file
# (200 with its length); MODE answers the others.
# With HOSTILE_CERT and HOSTILE_KEY set (PEM files) it speaks TLS.
import os
import socket
import ssl
import sys
import threading
import time
import zlib

RESULT = b"ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90"
GB = 1 << 30


EARLY_BODY = 65 * 1024


def read_request(c, body_limit=None):
    buf = b""
    while b"\r\n\r\n" not in buf:
        try:
            d = c.recv(65536)
        except (OSError, ssl.SSLError):
            return None
        if not d:
            return None
        buf += d
    head, rest = buf.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    if body_limit is not None:
        length = min(length, body_limit)
    while len(rest) < length:
        d = c.recv(65536)
        if not d:
            break
        rest += d
    return head.split(b"\r\n")[0]


def chunk(data):
    return b"%x\r\n" % len(data) + data + b"\r\n"


def gzipped(data):
    co = zlib.compressobj(9, zlib.DEFLATED, 31)
    return co.compress(data) + co.flush()


def answer(c, mode):
    send = c.sendall
    if mode in ("ok", "early-reply"):
        send(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(RESULT) + RESULT)
    elif mode == "gzip":
        co = zlib.compressobj(9, zlib.DEFLATED, 31)
        z = co.compress(RESULT) + co.flush()
        send(b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
             + chunk(z[:5]) + chunk(z[5:]) + b"0\r\n\r\n")
    elif mode in ("gzip-te", "unknown-te"):
        z = gzipped(RESULT)
        coding = b"gzip" if mode == "gzip-te" else b"br"
        send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: " + coding + b", chunked\r\n\r\n"
             + chunk(z[:5]) + chunk(z[5:]) + b"0\r\n\r\n")
    elif mode == "gzip-te-gzip":
        z = gzipped(gzipped(RESULT))
        send(b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
             + chunk(z) + b"0\r\n\r\n")
    elif mode.endswith("-headers") and mode.split("-")[0].isdigit():
        lines = b"".join(b"X-%d: 1\r\n" % i for i in range(int(mode.split("-")[0]) - 1))
        send(b"HTTP/1.1 200 OK\r\n" + lines + b"Content-Length: %d\r\n\r\n" % len(RESULT) + RESULT)
    elif mode == "deflate":
        co = zlib.compressobj(9, zlib.DEFLATED, -15)
        z = co.compress(RESULT) + co.flush()
        send(b"HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: %d\r\n\r\n" % len(z) + z)
    elif mode in ("redirect", "created"):
        status = b"302 Found\r\nLocation: http://portal.invalid/login" if mode == "redirect" else b"201 Created"
        send(b"HTTP/1.1 " + status + b"\r\nContent-Length: %d\r\n\r\n" % len(RESULT) + RESULT)
    elif mode in ("huge", "huge-unsized"):
        size = b"Content-Length: %d\r\n" % GB if mode == "huge" else b""
        send(b"HTTP/1.1 200 OK\r\n" + size + b"\r\n")
        block = b"1," * 32768
        for _ in range(GB // len(block)):
            send(block)
    elif mode == "endless":
        send(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        block = chunk(b"1," * 32768)
        while True:
            send(block)
    elif mode == "gzip-bomb":
        send(b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n")
        co = zlib.compressobj(9, zlib.DEFLATED, 31)
        zeros = bytes(1 << 20)
        for _ in range(GB // len(zeros)):
            z = co.compress(zeros)
            if z:
                send(chunk(z))
        send(chunk(co.flush()) + b"0\r\n\r\n")
    elif mode == "header-flood":
        send(b"HTTP/1.1 200 OK\r\n")
        lines = b"".join(b"X-Flood-%d: %d\r\n" % (i, i) for i in range(200000))
        send(lines + b"Content-Length: %d\r\n\r\n" % len(RESULT) + RESULT)
    elif mode == "trickle":
        send(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
        while True:
            send(b"1")
            time.sleep(0.1)
    elif mode == "trickle-headers":
        send(b"HTTP/1.1 200 OK\r\n")
        i = 0
        while True:
            send(b"X-Slow-%d: 1\r\n" % i)
            i += 1
            time.sleep(0.05)
    elif mode == "silent":
        time.sleep(3600)


def own_file(line):
    root = os.environ.get("HOSTILE_ROOT")
    parts = line.split(b" ")
    if not root or len(parts) < 2:
        return None
    root = os.path.abspath(root)
    path = os.path.normpath(os.path.join(root, parts[1].decode("latin-1").split("?")[0].lstrip("/")))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def serve(c, mode, tls):
    try:
        if tls is not None:
            c = tls.wrap_socket(c, server_side=True)
        line = read_request(c, EARLY_BODY if mode == "early-reply" else None)
        if line is not None:
            log = os.environ.get("HOSTILE_LOG")
            if log:
                with open(log, "ab") as f:
                    f.write(line + b"\n")
            body = own_file(line)
            if body is not None:
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
                          + body)
                return
            answer(c, mode)
            time.sleep(5)
    except OSError:
        pass
    finally:
        c.close()


def main():
    mode = sys.argv[1]
    s = socket.socket()
    if mode == "early-reply":
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    tls = None
    if os.environ.get("HOSTILE_CERT"):
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(os.environ["HOSTILE_CERT"], os.environ["HOSTILE_KEY"])
    print(s.getsockname()[1], flush=True)
    while True:
        c, _ = s.accept()
        threading.Thread(target=serve, args=(c, mode, tls), daemon=True).start()


if __name__ == "__main__":
    main()
