# Real SMTP server for the mail tests (aiosmtpd): implicit TLS, STARTTLS or no
# TLS at all, with login required. Prints "PORT <n>" once it listens; every
# accepted mail is stored as mailNNN.eml with mailNNN.json (envelope); every
# AUTH command seen is noted in auth.log. --confirm-delay S stores the mail
# and answers the end of its data only S seconds later (a slow server);
# --refuse-data answers it with 554 and stores nothing.
import argparse
import asyncio
import json
import logging
import os
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("--mode", choices=["ssl", "starttls", "notls"], required=True)
ap.add_argument("--cert")
ap.add_argument("--key")
ap.add_argument("--outdir", required=True)
ap.add_argument("--user", required=True)
ap.add_argument("--password", required=True)
ap.add_argument("--confirm-delay", type=float, default=0.0)
ap.add_argument("--refuse-data", action="store_true")
args = ap.parse_args()
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)


def note(name, text):
    with open(os.path.join(args.outdir, name), "a") as f:
        f.write(text + "\n")


def write_atomic(path, data):
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, path)


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if args.refuse_data:
            return "554 message refused"
        self.count += 1
        base = os.path.join(args.outdir, "mail%03d" % self.count)
        meta = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "authenticated": bool(session.authenticated),
        }
        write_atomic(base + ".eml", envelope.original_content or envelope.content)
        write_atomic(base + ".json", json.dumps(meta).encode())
        if args.confirm_delay > 0:
            await asyncio.sleep(args.confirm_delay)
        return "250 OK queued"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == args.user
          and auth_data.password.decode() == args.password)
    note("auth.log", "%s %s" % (mechanism, "ok" if ok else "refused"))
    return AuthResult(success=ok, handled=False)


class LoggingSMTP(SMTP):
    async def smtp_AUTH(self, arg):
        note("commands.log", "AUTH")
        return await super().smtp_AUTH(arg)


def context():
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.cert, args.key)
    return ctx


async def main():
    loop = asyncio.get_running_loop()
    tls = context() if args.mode != "notls" else None

    def factory():
        return LoggingSMTP(
            Handler.instance,
            hostname="mail.test",
            tls_context=tls if args.mode == "starttls" else None,
            require_starttls=args.mode == "starttls",
            auth_required=True,
            # aiosmtpd does not count implicit TLS as TLS for AUTH.
            auth_require_tls=args.mode != "ssl",
            authenticator=authenticator,
            loop=loop,
        )

    server = await loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=tls if args.mode == "ssl" else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


Handler.instance = Handler()
asyncio.run(main())
