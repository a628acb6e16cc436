#!/usr/bin/env bash
# Makes the program's sound effects from nothing but sine, triangle and pluck tones, so no
# recorded sound is carried. Needs Debian's sox; the WAV files it writes are committed.
# Every effect is 22050 Hz, mono, 16 bit: the rate of the voice, so one output stream
# plays both.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)

# note NAME SECONDS SHAPE FREQ [GAIN]: one tone with a short attack and a soft decay.
note() {
  sox -n "${fmt[@]}" "$tmp/$1.wav" synth "$2" "$3" "$4" \
      fade q 0.008 "$2" "$(awk "BEGIN{print $2*0.7}")" gain "${5:--6}"
}
# join OUT PARTS...: plays the parts one after another, then evens out the level.
join() {
  local out=$1; shift
  local parts=()
  for p in "$@"; do parts+=("$tmp/$p.wav"); done
  sox "${parts[@]}" "${fmt[@]}" "$out" norm -3 fade q 0 -0 0.02
}

# right: two rising bell notes (C6, E6)
note r1 0.12 sine 1046.5; note r2 0.35 sine 1318.5
join right.wav r1 r2
# wrong: a soft falling pair (G4, E4), quieter than the others
note w1 0.16 triangle 392; note w2 0.32 triangle 329.6
join wrong.wav w1 w2
sox wrong.wav "${fmt[@]}" "$tmp/w.wav" gain -6 && mv "$tmp/w.wav" wrong.wav
# timeout: a gentle glide down (A5 to A4) and a low tick
sox -n "${fmt[@]}" "$tmp/t1.wav" synth 0.45 sine 880-440 fade q 0.01 0.45 0.2 gain -8
note t2 0.2 pluck 220
join timeout.wav t1 t2
# sun: a quick rising arpeggio (C5 E5 G5 C6)
note s1 0.08 sine 523.3; note s2 0.08 sine 659.3; note s3 0.08 sine 784; note s4 0.4 sine 1046.5
join sun.wav s1 s2 s3 s4
# medal: the arpeggio in plucked tones, ending on a held chord-like pair
note m1 0.09 pluck 523.3; note m2 0.09 pluck 659.3; note m3 0.09 pluck 784; note m4 0.09 pluck 1046.5
sox -n "${fmt[@]}" "$tmp/m5.wav" synth 0.6 sine 1046.5 synth 0.6 sine mix 1318.5 \
    fade q 0.01 0.6 0.4 gain -8
join medal.wav m1 m2 m3 m4 m5
# cup: a small fanfare (G4 C5 E5, then G5 held over C6)
note c1 0.12 triangle 392; note c2 0.12 triangle 523.3; note c3 0.12 triangle 659.3
note c4 0.12 triangle 784
sox -n "${fmt[@]}" "$tmp/c5.wav" synth 0.8 triangle 784 synth 0.8 sine mix 1046.5 \
    fade q 0.01 0.8 0.5 gain -8
join cup.wav c1 c2 c3 c4 c5
# round end: "ta-da" (G5, then C6 over E6)
note e1 0.14 sine 784
sox -n "${fmt[@]}" "$tmp/e2.wav" synth 0.55 sine 1046.5 synth 0.55 sine mix 1318.5 \
    fade q 0.01 0.55 0.35 gain -8
join roundend.wav e1 e2
ls -l ./*.wav
