#!/usr/bin/env python3
"""Compiles the message catalogue (id, language, text) into the message
resource streams: binary object streams of one class-441 record whose items
are class-440 records, one per message (ident 1 the id as 32-bit word,
idents 2, 3, 5 ... 10 the texts by language).

Fails when the texts of one id carry different format directives, when a
line is malformed, or when an (id, language) pair appears twice.

Usage: compile_messages.py CATALOGUE.tsv OUTPUT.cpp
"""
import re
import struct
import sys

LANG_IDENT = {"de": 2, "en": 3, "fr": 5, "ru": 6, "it": 7, "tr": 8, "es": 9, "pt": 10}
DIRECTIVE = re.compile(r"%(%|[-0-9.:*]*[dDuUxXeEfFgGnNmMsS])")


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def directives(text):
    return [d.lower() for d in DIRECTIVE.findall(text) if d != "%"]


def main():
    src, dst = sys.argv[1], sys.argv[2]
    messages = {}
    errors = []
    with open(src, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if n == 1 and line.startswith("id\t"):
                continue
            if not line.strip():
                continue
            parts = line.split("\t", 2)
            if len(parts) != 3 or not parts[0].isdigit() or parts[1] not in LANG_IDENT:
                errors.append("%s:%d: malformed line" % (src, n))
                continue
            mid, lang, text = int(parts[0]), parts[1], unescape(parts[2])
            if not 1 <= mid <= 65535:
                errors.append("%s:%d: id out of range" % (src, n))
                continue
            entry = messages.setdefault(mid, {})
            if lang in entry:
                errors.append("%s:%d: id %d language %s twice" % (src, n, mid, lang))
            entry[lang] = text
    for mid, texts in sorted(messages.items()):
        forms = {lang: directives(t) for lang, t in texts.items()}
        ref_lang = "en" if "en" in forms else sorted(forms)[0]
        for lang, d in forms.items():
            if d != forms[ref_lang]:
                errors.append("id %d: %s has directives %s, %s has %s" % (mid, lang, d, ref_lang, forms[ref_lang]))
    if errors:
        sys.stderr.write("\n".join(errors) + "\n")
        sys.exit(1)

    def prop_string(ident, text):
        data = text.encode("utf-16-le")
        return struct.pack("<BBI", 2, ident, len(data)) + data

    body = bytearray()
    for mid, texts in sorted(messages.items()):
        items = [struct.pack("<BBI", 7, 1, mid)]
        for lang, ident in sorted(LANG_IDENT.items(), key=lambda kv: kv[1]):
            if lang in texts:
                items.append(prop_string(ident, texts[lang]))
        body += struct.pack("<BBHI", 1, 0, 440, len(items)) + b"".join(items)
    stream = struct.pack("<BBHI", 1, 0, 441, len(messages)) + bytes(body)

    out = ["// Generated from the message catalogue by tools/compile_messages.py.",
           "#include <cstddef>", "#include <cstdint>", "", "namespace stavix {", "",
           "extern const unsigned char kQ3MSG_SRES[];", "extern const size_t kQ3MSG_SRES_Size;",
           "alignas(8) const unsigned char kQ3MSG_SRES[] = {"]
    for i in range(0, len(stream), 24):
        out.append("  " + ",".join(str(b) for b in stream[i:i + 24]) + ",")
    out.append("};")
    out.append("const size_t kQ3MSG_SRES_Size = %d;" % len(stream))
    out.append("")
    out.append("}  // namespace stavix")
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()
