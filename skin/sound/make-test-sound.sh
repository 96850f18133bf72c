#!/usr/bin/env bash
# Makes the device tester's test sound with ffmpeg: three rising tones (C5, E5,
# G5), 0.4 s each with short fades, at about -12 dBFS, as raw 16-bit mono
# samples at 16000 Hz without a header. The file it writes is kept in the
# repository; run it again only to change the sound. Commas inside the
# expressions are escaped for the filter graph.
set -euo pipefail
cd "$(dirname "$0")"
tone='if(lt(t\,0.4)\,523.25\,if(lt(t\,0.8)\,659.25\,783.99))'
fade='min(1\,min(50*mod(t\,0.4)\,50*(0.4-mod(t\,0.4))))'
ffmpeg -nostdin -loglevel error -y -f lavfi \
  -i "aevalsrc=0.25*${fade}*sin(2*PI*${tone}*t):s=16000:d=1.2" \
  -ac 1 -f s16le -acodec pcm_s16le test.snd
