#!/usr/bin/env python3
"""Writes the system sounds: Voicbeep.wav (a recording starts) and RecEnd.wav (a recording has stopped).

Both are short (0.15 s and 0.2 s), 22050 Hz, 16-bit mono PCM, with soft edges so they never click:
the start is one rising chirp, the end two falling notes. Run it after a change and commit the files:

    data/sounds/make-sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def tone(freq_from, freq_to, seconds, level=0.45):
    """A sine sweep with raised-cosine edges of 10 ms."""
    count = int(RATE * seconds)
    edge = int(RATE * 0.010)
    phase = 0.0
    samples = []
    for i in range(count):
        f = freq_from + (freq_to - freq_from) * i / max(count - 1, 1)
        phase += 2 * math.pi * f / RATE
        gain = 1.0
        if i < edge:
            gain = 0.5 - 0.5 * math.cos(math.pi * i / edge)
        elif i >= count - edge:
            gain = 0.5 - 0.5 * math.cos(math.pi * (count - 1 - i) / edge)
        samples.append(level * gain * math.sin(phase))
    return samples


def write(name, samples):
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main():
    write("Voicbeep.wav", tone(880, 1320, 0.15))
    write("RecEnd.wav", tone(1320, 1320, 0.09) + [0.0] * int(RATE * 0.02) + tone(880, 880, 0.09))


if __name__ == "__main__":
    main()
