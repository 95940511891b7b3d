# Reads one mail with Python's email parser and prints what the tests check
# as JSON: defects of every part, the headers and, per leaf part, its type,
# file name, SHA-256 of the decoded payload and (for text) the decoded text.
import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)

out = {
    "defects": [],
    "from": str(msg["From"]),
    "from_display": [a.display_name for a in msg["From"].addresses],
    "from_addr": [a.addr_spec for a in msg["From"].addresses],
    "to_addr": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
    "subject": str(msg["Subject"]),
    "date": str(msg["Date"]),
    "content_type": msg.get_content_type(),
    "parts": [],
}
for part in msg.walk():
    out["defects"] += [type(d).__name__ for d in part.defects]
    if part.is_multipart():
        out["parts"].append({"type": part.get_content_type()})
        continue
    payload = part.get_payload(decode=True) or b""
    entry = {
        "type": part.get_content_type(),
        "filename": part.get_filename() or "",
        "disposition": part.get_content_disposition() or "",
        "sha256": hashlib.sha256(payload).hexdigest(),
        "size": len(payload),
    }
    if part.get_content_maintype() == "text":
        entry["text"] = part.get_content()
    out["parts"].append(entry)
print(json.dumps(out))
