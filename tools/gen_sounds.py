#!/usr/bin/env python3
"""Synthesizes the game's sound catalogue into resources/Audio/<Entry>.wav.

Deterministic (fixed seeds, no randomness from the clock), standard library only, so the
committed clips can be remade byte for byte: python3 tools/gen_sounds.py

Everything is built from a few instruments: an FM bell, a soft square lead, a plucked
bass, a pad of detuned saws, and drums (a pitched-down sine kick, a noise snare and hat),
shaped with envelopes, one-pole filters and a short feedback echo. 22 050 Hz mono 16-bit
keeps the two music loops small enough to ship.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def n2f(note):
    """MIDI note number to frequency."""
    return 440.0 * 2 ** ((note - 69) / 12)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, at=0.0, gain=1.0, wrap=False):
    start = int(at * RATE)
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def env_adsr(i, n, a, d, s, r):
    """Attack, decay, sustain level, release in seconds over a note of n samples."""
    t = i / RATE
    length = n / RATE
    if t < a:
        return t / a if a > 0 else 1.0
    if t < a + d:
        return 1.0 - (1.0 - s) * (t - a) / d
    if t > length - r:
        return s * max(0.0, (length - t) / r)
    return s


def env_exp(i, decay):
    return math.exp(-i / RATE / decay)


def lowpass(samples, cutoff):
    out = []
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    y = 0.0
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [v - l for v, l in zip(samples, low)]


def echo(samples, delay, feedback, mix, tail=0.6):
    d = int(delay * RATE)
    out = samples + [0.0] * int(tail * RATE)
    buf = list(out)
    for i in range(d, len(buf)):
        buf[i] += buf[i - d] * feedback
    return [o * (1 - mix) + b * mix for o, b in zip(out, buf)]


def soft_clip(samples, drive=1.0):
    return [math.tanh(v * drive) for v in samples]


def normalize(samples, peak=0.89):
    m = max(1e-9, max(abs(v) for v in samples))
    return [v * peak / m for v in samples]


# --- instruments -------------------------------------------------------------------


def bell(freq, seconds, decay=0.25, index=2.5, ratio=3.5):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = env_exp(i, decay) * min(1.0, i / (0.002 * RATE))
        mod = index * env_exp(i, decay * 0.6) * math.sin(TAU * freq * ratio * t)
        out.append(e * math.sin(TAU * freq * t + mod))
    return out


def lead(freq, seconds, duty=0.3, vibrato=0.0, a=0.005, d=0.08, s=0.6, r=0.05, cutoff=4000):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(TAU * 5.5 * t) * min(1.0, t * 4))
        phase = (phase + f / RATE) % 1.0
        # Centred on zero: a pulse of duty D averages 2D - 1, which would ride every note
        # as an offset that thumps at its envelope's edges.
        v = (1.0 if phase < duty else -1.0) - (2.0 * duty - 1.0)
        out.append(v * env_adsr(i, n, a, d, s, r))
    return lowpass(out, cutoff)


def pluck_bass(freq, seconds):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        phase = (phase + freq / RATE) % 1.0
        saw = 2 * phase - 1
        sub = math.sin(TAU * phase)
        out.append((0.55 * saw + 0.6 * sub) * env_adsr(i, n, 0.004, 0.12, 0.45, 0.04))
    return lowpass(out, 900)


def pad(freqs, seconds, cutoff=1800):
    n = int(seconds * RATE)
    out = [0.0] * n
    for f in freqs:
        for detune in (-0.004, 0.0, 0.005):
            ff = f * (1 + detune)
            phase = random.random()
            for i in range(n):
                phase = (phase + ff / RATE) % 1.0
                out[i] += (2 * phase - 1) * 0.12
    return [v * env_adsr(i, n, 0.25, 0.3, 0.8, 0.4) for i, v in enumerate(lowpass(out, cutoff))]


def kick(seconds=0.35, start=150.0, end=45.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = end + (start - end) * math.exp(-t / 0.04)
        phase += f / RATE
        click = 0.3 * math.exp(-t / 0.003)
        out.append((math.sin(TAU * phase) + click) * env_exp(i, 0.12))
    return out


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def snare(rng, seconds=0.22):
    body = [math.sin(TAU * 190 * i / RATE) * env_exp(i, 0.04) for i in range(int(seconds * RATE))]
    hiss = highpass(noise(seconds, rng), 1500)
    return [0.5 * b + 0.8 * h * env_exp(i, 0.06) for i, (b, h) in enumerate(zip(body, hiss))]


def hat(rng, seconds=0.06, open_=False):
    n = highpass(noise(seconds if not open_ else 0.25, rng), 6000)
    decay = 0.015 if not open_ else 0.08
    return [v * env_exp(i, decay) for i, v in enumerate(n)]


def sweep(f0, f1, seconds, shape="sine", curve=1.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        x = (i / n) ** curve
        f = f0 * (f1 / f0) ** x
        phase = (phase + f / RATE) % 1.0
        if shape == "sine":
            out.append(math.sin(TAU * phase))
        elif shape == "tri":
            out.append(4 * abs(phase - 0.5) - 1)
        else:
            out.append(2 * phase - 1)
    return out


def band_noise_sweep(rng, seconds, f0, f1):
    """Noise through a resonant band-pass whose centre glides from f0 to f1."""
    n = int(seconds * RATE)
    out = []
    low = band = 0.0
    for i in range(n):
        x = i / n
        f = f0 * (f1 / f0) ** x
        g = 2 * math.sin(math.pi * min(f, RATE / 6) / RATE)
        v = rng.uniform(-1, 1)
        low += g * band
        high = v - low - 0.35 * band
        band += g * high
        out.append(band)
    return out


# --- effects -----------------------------------------------------------------------


def sfx_button():
    n = int(0.07 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 520 + 700 * math.exp(-t / 0.012)
        phase += f / RATE
        out.append(math.sin(TAU * phase) * env_exp(i, 0.018))
    return normalize(out, 0.7)


def sfx_collect():
    out = silence(0.45)
    mix_into(out, bell(n2f(88), 0.35, decay=0.12, index=1.6, ratio=2.0), 0.0, 0.7)
    mix_into(out, bell(n2f(95), 0.40, decay=0.16, index=1.4, ratio=2.0), 0.06, 0.8)
    return normalize(echo(out, 0.09, 0.25, 0.25, 0.15), 0.8)


def sfx_bullet(rng, low):
    seconds = 0.32 if low else 0.25
    boom = sweep(220 if not low else 160, 45, seconds, curve=0.4)
    hiss = lowpass(noise(seconds, rng), 2200 if not low else 1400)
    out = [(0.9 * b * env_exp(i, 0.07) + 0.7 * h * env_exp(i, 0.035)) for i, (b, h) in enumerate(zip(boom, hiss))]
    return normalize(soft_clip(out, 2.0), 0.85)


def sfx_countdown():
    out = silence(0.3)
    tone = lead(n2f(84), 0.16, duty=0.5, a=0.002, d=0.05, s=0.5, r=0.06, cutoff=3000)
    mix_into(out, tone, 0, 0.6)
    mix_into(out, bell(n2f(96), 0.25, decay=0.06, index=0.8, ratio=1.0), 0, 0.35)
    return normalize(out, 0.75)


def sfx_boss_hit(rng):
    seconds = 0.4
    thud = sweep(140, 40, seconds, curve=0.5)
    crunch = lowpass(noise(seconds, rng), 3000)
    out = [1.0 * t * env_exp(i, 0.1) + 0.8 * c * env_exp(i, 0.05) for i, (t, c) in enumerate(zip(thud, crunch))]
    return normalize(soft_clip(out, 3.0), 0.9)


def sfx_boss_attack(rng):
    seconds = 1.1
    n = int(seconds * RATE)
    growl = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 70 + 25 * math.sin(TAU * 7 * t) + 40 * math.exp(-t / 0.3)
        phase = (phase + f / RATE) % 1.0
        growl.append((2 * phase - 1) * env_adsr(i, n, 0.05, 0.2, 0.7, 0.4))
    growl = lowpass(growl, 700)
    roar = band_noise_sweep(rng, seconds, 300, 1200)
    roar = [v * env_adsr(i, n, 0.08, 0.3, 0.6, 0.5) for i, v in enumerate(roar)]
    out = [g + 0.8 * r for g, r in zip(growl, roar)]
    return normalize(soft_clip(out, 2.5), 0.9)


def arpeggio(notes, step, length, instrument):
    out = silence(step * len(notes) + length + 0.3)
    for k, note in enumerate(notes):
        mix_into(out, instrument(n2f(note), length), k * step, 0.5)
    return out


def sfx_level_up():
    out = arpeggio([72, 76, 79, 84], 0.07, 0.25, lambda f, s: lead(f, s, duty=0.25, vibrato=0.004))
    mix_into(out, bell(n2f(96), 0.5, decay=0.2), 0.28, 0.35)
    return normalize(echo(out, 0.11, 0.3, 0.3, 0.2), 0.8)


def sfx_largen():
    base = sweep(260, 900, 0.55, shape="tri", curve=1.3)
    n = len(base)
    wob = [v * (0.7 + 0.3 * math.sin(TAU * 18 * i / RATE)) * env_adsr(i, n, 0.02, 0.1, 0.8, 0.15)
           for i, v in enumerate(base)]
    out = silence(0.8)
    mix_into(out, wob, 0, 0.7)
    mix_into(out, bell(n2f(91), 0.3, decay=0.1, index=1.0, ratio=2.0), 0.45, 0.4)
    return normalize(out, 0.8)


def sfx_woosh(rng):
    seconds = 0.55
    n = int(seconds * RATE)
    v = band_noise_sweep(rng, seconds, 400, 3000)
    return normalize([s * math.sin(math.pi * i / n) ** 2 for i, s in enumerate(v)], 0.7)


def sfx_lock():
    out = silence(0.45)
    for k, note in enumerate([55, 50]):
        mix_into(out, lead(n2f(note), 0.14, duty=0.5, a=0.003, s=0.7, cutoff=1500), k * 0.15, 0.6)
    return normalize(out, 0.7)


def sfx_unlock():
    out = arpeggio([67, 71, 74, 79, 83], 0.06, 0.3, lambda f, s: bell(f, s, decay=0.2, index=1.2, ratio=2.0))
    mix_into(out, pad([n2f(67), n2f(71), n2f(74)], 0.7), 0.3, 0.5)
    return normalize(echo(out, 0.12, 0.3, 0.3), 0.8)


def sfx_power_up():
    base = sweep(200, 1200, 0.7, shape="square", curve=0.8)
    n = len(base)
    out = [v * (0.6 + 0.4 * math.sin(TAU * 24 * i / RATE)) * env_adsr(i, n, 0.01, 0.1, 0.7, 0.2)
           for i, v in enumerate(lowpass(base, 2500))]
    return normalize(out, 0.7)


def sfx_box_rotate(rng):
    out = silence(0.65)
    for k in range(8):
        click = highpass(noise(0.02, rng), 2000)
        click = [v * env_exp(i, 0.004) for i, v in enumerate(click)]
        mix_into(out, click, k * 0.07, 0.8 - k * 0.05)
    return normalize(out, 0.7)


def sfx_finish():
    out = silence(1.6)
    for k, note in enumerate([72, 72, 72, 76, 79]):
        length = 0.12 if k < 3 else 0.45
        at = [0.0, 0.13, 0.26, 0.42, 0.62][k]
        mix_into(out, lead(n2f(note), length, duty=0.35, vibrato=0.006), at, 0.5)
        mix_into(out, lead(n2f(note - 12), length, duty=0.5), at, 0.25)
    return normalize(echo(out, 0.13, 0.25, 0.25), 0.8)


def sfx_car_drop(rng):
    out = silence(0.6)
    mix_into(out, kick(0.4, 110, 38), 0, 0.9)
    for k in range(5):
        rattle = [v * env_exp(i, 0.01) for i, v in enumerate(lowpass(noise(0.05, rng), 1800))]
        mix_into(out, rattle, 0.05 + k * 0.06, 0.4 / (k + 1))
    return normalize(soft_clip(out, 1.5), 0.85)


def jingle(notes, step, minor=False):
    """A short tune over a chord: notes is a list of (note, beats)."""
    total = sum(b for _, b in notes) * step + 0.8
    out = silence(total)
    at = 0.0
    for note, beats in notes:
        mix_into(out, lead(n2f(note), beats * step * 0.95, duty=0.3, vibrato=0.005), at, 0.45)
        mix_into(out, bell(n2f(note + 12), beats * step, decay=0.15, index=1.0, ratio=2.0), at, 0.12)
        at += beats * step
    root = notes[-1][0] - 24
    chord = [root, root + (3 if minor else 4), root + 7]
    mix_into(out, pad([n2f(c) for c in chord], total - 0.2, cutoff=1200), 0.0, 0.6)
    return normalize(echo(out, 0.15, 0.3, 0.25), 0.8)


# --- music loops -------------------------------------------------------------------


def music_loop(rng, bpm, bars, chords, melody, minor=False, drums="pop"):
    beat = 60.0 / bpm
    length = bars * 4 * beat
    out = silence(length)
    # Pads and bass follow one chord per bar.
    for bar in range(bars):
        root = chords[bar % len(chords)]
        third = root + (3 if minor else 4)
        if minor and root % 12 in (5, 8):  # keep the relative major chords bright
            third = root + 4
        mix_into(out, pad([n2f(root + 12), n2f(third + 12), n2f(root + 19)], 4 * beat, cutoff=1400),
                 bar * 4 * beat, 0.35, wrap=True)
        for eighth in range(8):
            note = root - 12 + (12 if eighth in (3, 7) else 0)
            mix_into(out, pluck_bass(n2f(note), beat * 0.45), bar * 4 * beat + eighth * beat / 2, 0.55, wrap=True)
    # Drums.
    for b in range(bars * 4):
        t = b * beat
        mix_into(out, kick(), t, 0.9 if b % 2 == 0 or drums == "boss" else 0.0, wrap=True)
        if b % 2 == 1:
            mix_into(out, snare(rng), t, 0.55, wrap=True)
        for h in range(2 if drums == "pop" else 4):
            step = beat / (2 if drums == "pop" else 4)
            mix_into(out, hat(rng, open_=(h == 1 and b % 4 == 3)), t + h * step, 0.25, wrap=True)
    # Melody: (note or None, eighths) over the whole loop.
    at = 0.0
    for note, eighths in melody:
        if note is not None:
            tone = lead(n2f(note), eighths * beat / 2 * 0.9, duty=0.25, vibrato=0.004, cutoff=3500)
            mix_into(out, tone, at, 0.32, wrap=True)
            mix_into(out, bell(n2f(note + 12), 0.3, decay=0.12, index=0.9, ratio=2.0), at, 0.07, wrap=True)
        at += eighths * beat / 2
    # A tempo-synced echo, folded back over the start so the loop joins seamlessly.
    wet = echo(out, beat * 0.75, 0.3, 1.0, tail=beat * 3)
    looped = [0.0] * len(out)
    for i, v in enumerate(wet):
        looped[i % len(out)] += v
    mixed = [0.8 * d + 0.2 * w for d, w in zip(out, looped)]
    return normalize(soft_clip(mixed, 1.2), 0.8)


def game_music(rng):
    chords = [60, 67, 69, 65]  # C G Am F
    melody = [
        (72, 2), (76, 1), (79, 1), (81, 2), (79, 2),
        (74, 2), (79, 1), (83, 1), (86, 2), (83, 2),
        (76, 2), (81, 1), (84, 1), (84, 2), (81, 1), (79, 1),
        (77, 2), (76, 1), (74, 1), (72, 3), (None, 1),
    ]
    return music_loop(rng, 124, 4, chords, melody)


def boss_music(rng):
    chords = [57, 53, 55, 52]  # Am F G E
    melody = [
        (69, 1), (72, 1), (76, 2), (74, 1), (72, 1), (71, 2),
        (65, 1), (69, 1), (72, 2), (71, 1), (69, 1), (67, 2),
        (67, 1), (71, 1), (74, 2), (72, 1), (71, 1), (69, 2),
        (68, 2), (71, 2), (76, 3), (None, 1),
    ]
    return music_loop(rng, 140, 4, chords, melody, minor=True, drums="boss")


def menu_music(rng):
    chords = [65, 60, 62, 67]  # F C Dm G
    melody = [(77, 4), (76, 2), (72, 2), (74, 4), (72, 4), (69, 4), (72, 2), (74, 2), (71, 6), (None, 2)]
    return music_loop(rng, 96, 4, chords, melody, drums="pop")


# --- catalogue ---------------------------------------------------------------------


def catalogue():
    rng = random.Random(20261223)
    random.seed(7)
    return [
        ("button", sfx_button()),
        ("MenuMusic", menu_music(rng)),
        ("GameMusic", game_music(rng)),
        ("GameWinMusic", jingle([(72, 1), (76, 1), (79, 1), (84, 2), (83, 1), (84, 3)], 0.16)),
        ("GameOverMusic", jingle([(67, 2), (66, 2), (65, 2), (64, 4)], 0.2, minor=True)),
        ("woosh", sfx_woosh(rng)),
        ("CharacterLock", sfx_lock()),
        ("CharacterUnlock", sfx_unlock()),
        ("PowerUp", sfx_power_up()),
        ("BoxRotate", sfx_box_rotate(rng)),
        ("Finsih", sfx_finish()),
        ("CarDrop", sfx_car_drop(rng)),
        ("Collect", sfx_collect()),
        ("Bulitt1", sfx_bullet(rng, low=False)),
        ("Bulitt2", sfx_bullet(rng, low=True)),
        ("Countdown", sfx_countdown()),
        ("BossBgm", boss_music(rng)),
        ("BossHit", sfx_boss_hit(rng)),
        ("BossAttack", sfx_boss_attack(rng)),
        ("PlayLevelUp", sfx_level_up()),
        ("PlayLargen", sfx_largen()),
    ]


def remove_dc(samples):
    """What offset is left (a kick's tail, a filter's ring) comes off the whole clip, so a
    looped clip joins at zero and mixed clips do not push the output off centre."""
    mean = sum(samples) / max(1, len(samples))
    return [v - mean for v in samples]


def write_wav(path, samples):
    samples = remove_dc(samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for v in samples:
            frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
        w.writeframes(bytes(frames))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Audio")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out_dir, exist_ok=True)
    for name, samples in catalogue():
        write_wav(os.path.join(out_dir, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
