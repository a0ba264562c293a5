#!/usr/bin/env python3
# Writes the seed inputs of the SWF fuzz targets into tests/fuzz/corpus/. Run from anywhere.
import os
import zlib

here = os.path.dirname(os.path.abspath(__file__))

frame = bytes([0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00])
colour = bytes([0x43, 0x02, 0x33, 0x66, 0x99])
sprite = bytes([0xC9, 0x09, 0x01, 0x00, 0x01, 0x00]) + colour  # tag 39, 9 bytes
long_tag = bytes([0xFF, 0x15, 0x04, 0x00, 0x00, 0x00, 1, 2, 3, 4])
body = frame + long_tag + sprite + bytes([0x00, 0x00]) + colour


def movie(signature, payload, length):
    return signature + b"WS\x0a" + length.to_bytes(4, "little") + payload


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# SWFHeader: the first byte is the fuzzer's mode (0x16: deflate the body at level 6).
write("SWFHeader", "plain", b"\x00" + movie(b"F", body, 8 + len(body)))
write("SWFHeader", "compressed", b"\x00" + movie(b"C", zlib.compress(body), 8 + len(body)))
write("SWFHeader", "deflated-by-mode", b"\x16" + movie(b"F", body, 8 + len(body)))
write("SWFHeader", "cut-by-mode", b"\xB6" + movie(b"F", body, 8 + len(body)))
write("SWFHeader", "three-bytes", b"\x00FWS")

# FlashStream: op 4 (copy bytes in), op 9 (write and read back), op 10 (deflated bytes), op 11.
write("FlashStream", "copy-and-read", bytes([4, 16]) + body[:16] + bytes([1, 0, 0, 0, 0, 6, 21, 6, 3, 3]))
write("FlashStream", "round-trips", bytes([9, 0, 0x12, 0x34, 0x56, 0x78, 13, 9, 3, 0x3F, 0x80, 0, 0, 0,
                                           9, 6, 0, 0, 1, 0x2C, 0, 3, 3, 9, 5, 0x40, 0x09, 0x21, 0xFB, 0, 0]))
write("FlashStream", "inflate", bytes([10, 8]) + body[:32] + bytes([0, 1, 0, 0, 0, 0, 11, 0, 0, 8, 0]))
