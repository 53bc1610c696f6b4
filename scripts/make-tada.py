#!/usr/bin/env python3
"""Writes data/tada.wav, the end-of-search chime: a rising C major arpeggio
(C5, E5, G5, C6) of soft bell tones that ring into one chord, about 1.3 s,
16-bit mono at 44.1 kHz. Deterministic: the same bytes on every run.

    python3 scripts/make-tada.py [OUTPUT]
"""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH = 1.3  # seconds
NOTES = [  # (frequency in Hz, start in seconds, loudness)
    (523.25, 0.00, 0.9),
    (659.25, 0.09, 0.8),
    (783.99, 0.18, 0.8),
    (1046.50, 0.27, 0.7),
]
# A bell: the fundamental plus two quieter partials that fade faster.
PARTIALS = [(1.0, 1.0, 2.2), (2.0, 0.35, 4.0), (3.0, 0.12, 6.0)]  # (ratio, level, decay per second)
ATTACK = 0.006  # seconds, avoids a click at each onset


def sample(t):
    value = 0.0
    for freq, start, loudness in NOTES:
        dt = t - start
        if dt < 0:
            continue
        attack = min(1.0, dt / ATTACK)
        for ratio, level, decay in PARTIALS:
            value += loudness * level * attack * math.exp(-decay * dt) * math.sin(2 * math.pi * freq * ratio * dt)
    # A short fade at the end so the file stops in silence.
    tail = LENGTH - t
    if tail < 0.08:
        value *= max(0.0, tail / 0.08)
    return value


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/tada.wav"
    frames = [sample(i / RATE) for i in range(int(RATE * LENGTH))]
    peak = max(abs(v) for v in frames) or 1.0
    scale = 0.7 * 32767 / peak  # leave headroom
    data = b"".join(struct.pack("<h", int(round(v * scale))) for v in frames)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


if __name__ == "__main__":
    main()
