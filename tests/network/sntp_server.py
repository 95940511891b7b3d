# Loopback SNTP server for the tests: python3 sntp_server.py PLAN LOG
# PLAN is a JSON list with one entry per request received: the list of replies
# to send for it, each {"li","vn","mode","stratum","tx","orig","len"}; "orig":
# "echo" copies the request's transmit timestamp, "seconds" only its seconds
# (what a forger who guessed the request's second would send), anything else
# leaves zeros;
# "delay" waits that many seconds before the reply; "junk" sends those bytes
# (given as hex) instead of a reply.
# Requests after the plan are logged and not answered. Every request is
# appended to LOG as hex. The bound port is printed on the first line.
import json
import socket
import struct
import sys
import time

plan = json.loads(sys.argv[1])
log_path = sys.argv[2]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
n = 0
while True:
    data, peer = s.recvfrom(2048)
    with open(log_path, "a") as f:
        f.write(data.hex() + "\n")
    replies = plan[n] if n < len(plan) else []
    n += 1
    for r in replies:
        if r.get("delay"):
            time.sleep(r["delay"])
        if "junk" in r:
            s.sendto(bytes.fromhex(r["junk"]), peer)
            continue
        size = r.get("len", 48)
        body = bytearray(max(size, 48))
        body[0] = (r.get("li", 0) << 6) | (r.get("vn", 3) << 3) | r.get("mode", 4)
        body[1] = r.get("stratum", 2)
        if r.get("orig", "echo") == "echo" and len(data) >= 48:
            body[24:32] = data[40:48]
        elif r.get("orig") == "seconds" and len(data) >= 48:
            body[24:28] = data[40:44]
        struct.pack_into(">I", body, 40, r.get("tx", 0))
        s.sendto(bytes(body[:size]), peer)
