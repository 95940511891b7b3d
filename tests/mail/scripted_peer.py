# Scripted SMTP peer: argv[1] is a JSON list of replies. The first is sent on
# connect, each further one after one command line from the client; after a
# reply that starts with "354" a whole data block (up to CR LF . CR LF) counts
# as the command. A null reply sends nothing. When the replies are used up the
# peer keeps reading commands until the client closes. Prints "PORT <n>"
# first and, at the end, the JSON list of what the client sent. A reply
# {"send": text, "tls": true} is sent in the clear and then followed by a TLS
# handshake as server, with the certificate and key of argv[2] and argv[3];
# {"send": text, "tls": "first"} makes the handshake before it sends (TLS
# from the first byte).
# {"trickle": text, "pieces": n, "every": s} sends text in n pieces, one each
# s seconds. {"flood": text, "limit": bytes} sends text again and again until
# the client stops reading or closes, or limit bytes went out; what was sent
# is noted as "<flooded N>" among the received items. {"send": text,
# "delay": s} waits s seconds before it sends.
import json
import socket
import ssl
import sys
import time

replies = json.loads(sys.argv[1])
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
srv.settimeout(20)
print("PORT %d" % srv.getsockname()[1], flush=True)
received = []
try:
    conn, _ = srv.accept()
    conn.settimeout(10)
    buf = b""
    in_data = False

    def tls_server(plain):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[2], sys.argv[3])
        return ctx.wrap_socket(plain, server_side=True)

    def take():
        global buf
        while True:
            end = b"\r\n.\r\n" if in_data else b"\n"
            i = buf.find(end)
            if i >= 0:
                item, buf = buf[: i + len(end)], buf[i + len(end):]
                return item
            chunk = conn.recv(65536)
            if not chunk:
                return None
            buf += chunk

    for n, reply in enumerate(replies):
        if n > 0:
            item = take()
            if item is None:
                break
            received.append(item.decode("utf-8", "replace"))
            in_data = False
        if isinstance(reply, dict) and "trickle" in reply:
            data = reply["trickle"].encode()
            n = max(1, int(reply.get("pieces", len(data))))
            step = (len(data) + n - 1) // n
            try:
                for i in range(0, len(data), step):
                    if i:
                        time.sleep(float(reply.get("every", 0.3)))
                    conn.sendall(data[i:i + step])
            except OSError:
                break
        elif isinstance(reply, dict) and "flood" in reply:
            chunk = reply["flood"].encode() * max(1, 65536 // max(1, len(reply["flood"])))
            limit = int(reply.get("limit", 1 << 30))
            sent = 0
            conn.settimeout(3)
            try:
                while sent < limit:
                    sent += conn.send(chunk)
            except OSError:
                pass
            received.append("<flooded %d>" % sent)
            break
        elif isinstance(reply, dict):
            if reply.get("tls") == "first":
                conn = tls_server(conn)
            time.sleep(float(reply.get("delay", 0)))
            conn.sendall(reply["send"].encode())
            if reply.get("tls") is True:
                conn = tls_server(conn)
        elif reply is not None:
            conn.sendall(reply.encode())
            in_data = reply.startswith("354")
    while True:
        item = take()
        if item is None:
            break
        received.append(item.decode("utf-8", "replace"))
        in_data = False
except OSError:
    pass
print(json.dumps(received), flush=True)
