#!/usr/bin/env python3
"""Writes the seed corpus for the WAV decoder fuzz target into corpus/.

Files named ok_* must decode; bad_* must be refused (wav_corpus_replay checks both).
Run it again after changing the list; the files are kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def chunk(cid, body):
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack("<I", len(body)) + body + pad


def fmt_body(fmt=1, channels=1, rate=8000, bits=16, align=None):
    if align is None:
        align = channels * bits // 8
    return struct.pack("<HHIIHH", fmt, channels, rate, rate * align, align, bits)


def riff(chunks, size=None):
    if size is None:
        size = 4 + len(chunks)
    return b"RIFF" + struct.pack("<I", size) + b"WAVE" + chunks


def pcm(*values):
    return struct.pack("<%dh" % len(values), *values)


MONO = chunk(b"fmt ", fmt_body())
STEREO = chunk(b"fmt ", fmt_body(channels=2, rate=44100))
DATA = chunk(b"data", pcm(0, 12000, -32768, 32767))
GOOD = riff(MONO + DATA)

FILES = {
    "ok_mono.wav": GOOD,
    "ok_stereo.wav": riff(STEREO + DATA),
    "ok_empty_data.wav": riff(MONO + chunk(b"data", b"")),
    "ok_padded_list.wav": riff(chunk(b"LIST", b"INFOabc") + MONO + DATA),
    "ok_data_first.wav": riff(DATA + MONO),
    "ok_fmt18.wav": riff(chunk(b"fmt ", fmt_body() + b"\0\0") + DATA),
    "ok_trailing.wav": GOOD + b"tail",
    "ok_eight_channels.wav": riff(chunk(b"fmt ", fmt_body(channels=8)) + chunk(b"data", pcm(*range(16)))),
    "bad_empty.wav": b"",
    "bad_not_riff.wav": b"RIFX" + GOOD[4:],
    "bad_short_header.wav": GOOD[:11],
    "bad_truncated_fmt.wav": GOOD[:30],
    "bad_truncated_data.wav": GOOD[:-2],
    "bad_huge_data.wav": riff(MONO + b"data" + struct.pack("<I", 0xFFFFFFFF) + pcm(1, 2)),
    "bad_huge_riff.wav": b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + GOOD[8:],
    "bad_chunk_past_end.wav": riff(MONO + b"LIST" + struct.pack("<I", 500) + b"abcd"),
    "bad_float.wav": riff(chunk(b"fmt ", fmt_body(fmt=3, bits=32)) + DATA),
    "bad_extensible.wav": riff(chunk(b"fmt ", fmt_body(fmt=0xFFFE) + struct.pack("<H", 22) + bytes(22)) + DATA),
    "bad_8bit.wav": riff(chunk(b"fmt ", fmt_body(bits=8)) + DATA),
    "bad_24bit.wav": riff(chunk(b"fmt ", fmt_body(bits=24)) + chunk(b"data", pcm(1, 2, 3))),
    "bad_fmt_short.wav": riff(chunk(b"fmt ", fmt_body()[:14]) + DATA),
    "bad_no_fmt.wav": riff(DATA),
    "bad_no_data.wav": riff(MONO),
    "bad_block_align.wav": riff(chunk(b"fmt ", fmt_body(channels=2, align=2)) + DATA),
    "bad_partial_frame.wav": riff(STEREO + chunk(b"data", pcm(1, 2, 3))),
    "bad_nine_channels.wav": riff(chunk(b"fmt ", fmt_body(channels=9)) + DATA),
    "bad_zero_rate.wav": riff(chunk(b"fmt ", fmt_body(rate=0)) + DATA),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, data in sorted(FILES.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
