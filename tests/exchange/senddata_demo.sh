#!/usr/bin/env bash
# Sending data by mail end to end: stavix-sysdata writes the demo (with the
# empty project database SYSLIB/dbtemplate04.sys); a loopback SMTP sink the
# test starts receives what stavix-dev senddata mails through [Mail] of
# StavixService.ini. The mail's subject is "Stavix: Demo project", it has
# exactly one attachment, a zip holding a SQLite project database with
# DEMO01's three boreholes, its documents and its measurements (the 22
# register rows with every value table and the data types), with the
# Date, From and Message-ID headers; with a password the entry is AES-256 encrypted
# (7z tests it with the password and fails without). A closed port answers
# MAPI_E_NETWORK_FAILURE, a missing server message 5463, both exit 1. No
# temporary file is left behind.
# usage: senddata_demo.sh STAVIX-SYSDATA STAVIX-DEV SMTP-SINK
set -u
sysdata=$1
dev=$2
sink=$3
work=$(mktemp -d)
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/mail"
sinkpid=
trap '[ -n "$sinkpid" ] && kill "$sinkpid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
[ -s "$work/root/SYSLIB/dbtemplate04.sys" ] || fail "no dbtemplate04.sys"
python3 "$sink" "$work/mail" > "$work/port" &
sinkpid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
[ -n "$port" ] || fail "no sink"

ini="$work/root/StavixService.ini"
cp "$ini" "$work/service.ini"
setmail() {
  cp "$work/service.ini" "$ini"
  printf '\n[Mail]\nSMTPServer=%s\nSender=stavix@example.org\nRecipient=office@example.org\n' "$1" >> "$ini"
}

setmail "smtp://127.0.0.1:$port"
out=$("$dev" "$work/root" senddata 2>&1) || fail "senddata: $out"
echo "$out"
echo "$out" | grep -qx "The email was sent successfully." || fail "result text"
out=$("$dev" "$work/root" senddata "s3cret pass" 2>&1) || fail "senddata with password: $out"

python3 - "$work/mail" "$work/x" <<'PY' || fail "mail content"
import email, io, os, sqlite3, subprocess, sys, zipfile
maildir, x = sys.argv[1], sys.argv[2]
mails = sorted(os.listdir(maildir))
assert mails == ["mail1.eml", "mail2.eml"], mails
for n, name in enumerate(mails):
    m = email.message_from_binary_file(open(os.path.join(maildir, name), "rb"))
    assert m["Subject"] == "Stavix: Demo project", m["Subject"]
    assert "office@example.org" in m["To"], m["To"]
    parts = [p for p in m.walk() if p.get_filename()]
    assert [p.get_filename() for p in parts] == ["Demo project.ZIP"], parts
    data = parts[0].get_payload(decode=True)
    path = os.path.join(x + str(n), "a.zip")
    os.makedirs(os.path.dirname(path))
    open(path, "wb").write(data)
    z = zipfile.ZipFile(path)
    assert [i.filename for i in z.infolist()] == ["Demo project.db"], z.infolist()
    if n == 0:
        z.extractall(os.path.dirname(path))
    else:
        # AES-256: 7z opens it with the password only.
        assert subprocess.run(["7z", "t", "-ps3cret pass", path], capture_output=True).returncode == 0
        assert subprocess.run(["7z", "t", "-pwrong", path], capture_output=True).returncode != 0
        assert b"SQLite format 3" not in data
        subprocess.run(["7z", "x", "-ps3cret pass", "-o" + os.path.dirname(path), path], check=True,
                       capture_output=True)
    db = sqlite3.connect(os.path.join(os.path.dirname(path), "Demo project.db"))
    rows = db.execute("select PRJ_ID, LOCID from STAVIX_LOC_LOCREG order by LOCID").fetchall()
    assert rows == [("DEMO01", 1), ("DEMO01", 2), ("DEMO01", 3)], rows
    # the project's documents travel with it (the photograph of borehole 1)
    docs = db.execute("select count(*) from STAVIX_ADC_ADCDATA").fetchone()[0]
    assert docs >= 1, docs
    # and so do its measurements: the register, the data types and every
    # value table of the demo, each with as many rows as the demo holds
    assert db.execute("select count(*) from STAVIX_SYS_DATTYPES").fetchone()[0] > 0
    demo = sqlite3.connect(os.path.join(os.path.dirname(maildir), "root", "DEMO.db"))
    mesreg = demo.execute("select count(*) from STAVIX_MES_MESREG").fetchone()[0]
    assert mesreg == 22, mesreg
    assert db.execute("select count(*) from STAVIX_MES_MESREG").fetchone()[0] == mesreg
    tables = [r[0] for r in demo.execute("select name from sqlite_master where type='table' and name like 'STAVIX_MES_%'")]
    valuetables = [t for t in tables if t != "STAVIX_MES_MESREG" and demo.execute("select count(*) from " + t).fetchone()[0] > 0]
    assert any("W01" in t for t in valuetables) and any("WAS" in t for t in valuetables), valuetables
    for t in valuetables:
        n = demo.execute("select count(*) from " + t).fetchone()[0]
        got = db.execute("select count(*) from " + t).fetchone()[0]
        assert got == n, (t, got, n)
    # the headers internet mail requires
    assert m["Date"] and m["Message-ID"] and m["From"] == "<stavix@example.org>", (m["Date"], m["Message-ID"], m["From"])
PY

# a closed port and a missing server
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
setmail "smtp://127.0.0.1:$closed"
if out=$("$dev" "$work/root" senddata 2>&1); then fail "sent to a closed port"; fi
echo "$out" | grep -q "^MAPI_E_NETWORK_FAILURE: " || fail "closed port: $out"
cp "$work/service.ini" "$ini"
if out=$("$dev" "$work/root" senddata 2>&1); then fail "sent without server"; fi
echo "$out" | grep -qx "General error. Possibly there is no E-Mail client installed." || fail "no server: $out"
[ -z "$(ls -A "$TMPDIR")" ] || fail "temporary files left: $(ls -A "$TMPDIR")"
echo "PASS"
