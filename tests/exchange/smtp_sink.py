#!/usr/bin/env python3
# A loopback SMTP sink for the tests: accepts one connection after another,
# answers the commands a mail client sends (EHLO with AUTH PLAIN and LOGIN,
# AUTH, MAIL, RCPT, DATA, RSET, NOOP, QUIT) and writes each received message
# to OUTDIR/mail<n>.eml. A recipient starting "unknown" is refused with 550.
# Prints its port on the first line of stdout.
# usage: smtp_sink.py OUTDIR
import os, socket, sys, threading

outdir = sys.argv[1]
count = [0]

def serve(conn):
    f = conn.makefile("rb")
    def send(line):
        conn.sendall((line + "\r\n").encode())
    send("220 sink ready")
    while True:
        line = f.readline()
        if not line:
            return
        cmd = line.decode(errors="replace").strip()
        up = cmd.upper()
        if up.startswith("EHLO") or up.startswith("HELO"):
            send("250-sink")
            send("250 AUTH PLAIN LOGIN")
        elif up.startswith("AUTH PLAIN"):
            send("235 ok")
        elif up.startswith("AUTH LOGIN"):
            send("334 VXNlcm5hbWU6")
            f.readline()
            send("334 UGFzc3dvcmQ6")
            f.readline()
            send("235 ok")
        elif up.startswith("MAIL"):
            send("250 ok")
        elif up.startswith("RCPT"):
            send("550 no such user" if "<UNKNOWN" in up else "250 ok")
        elif up.startswith("DATA"):
            send("354 go on")
            data = b""
            while True:
                l = f.readline()
                if not l or l in (b".\r\n", b".\n"):
                    break
                data += l
            count[0] += 1
            with open(os.path.join(outdir, "mail%d.eml" % count[0]), "wb") as out:
                out.write(data)
            send("250 stored")
        elif up.startswith("QUIT"):
            send("221 bye")
            return
        else:
            send("250 ok")

s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(5)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    threading.Thread(target=lambda: (serve(c), c.close()), daemon=True).start()
