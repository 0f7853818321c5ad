#!/usr/bin/env bash
# dosbox-run.sh DIR BATCH [CYCLES]: runs DIR\BATCH in DOSBox with DIR as
# drive C: (512-byte sectors, 4 a cluster, 16,328 clusters, 6,028 free, or
# the figures of DOSBOX_DRIVE), on a 386 (cputype=386, the interpreting
# core=normal that emulates just that processor; DOSBOX_CPU=auto gives
# DOSBox's own choice of processor and core), headless (DOSBOX_VIDEO=x11 shows it on $DISPLAY instead), no sound, under
# a time limit (DOSBOX_TIMEOUT seconds, default 60). The clock starts at
# DOSBOX_TIME (default 1991-07-05 09:05:07) through faketime. Results come back only
# through the files the batch writes: DOSBox's own exit code tells nothing.
# DOSBox's own messages go to the file DOSBOX_LOG, or nowhere. DOSBOX_MOUNT
# (a drive's letter and a host folder) mounts one drive more, its space as
# the host has it.
set -eu
dir=$1 batch=$2 cycles=${3:-max}
case ${DOSBOX_CPU:-386} in
  auto) cputype=auto core=auto ;;
  *) cputype=${DOSBOX_CPU:-386} core=normal ;;
esac
cat > "$dir/dosbox.conf" <<CONF
[sdl]
fullscreen=false
[cpu]
cputype=$cputype
core=$core
cycles=$cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
keyboardlayout=none
CONF
mount_more=()
[ -z "${DOSBOX_MOUNT:-}" ] || mount_more=(-c "mount $DOSBOX_MOUNT")
cd "$dir"
SDL_VIDEODRIVER=${DOSBOX_VIDEO:-dummy} SDL_AUDIODRIVER=dummy \
  timeout "${DOSBOX_TIMEOUT:-60}" faketime "${DOSBOX_TIME:-1991-07-05 09:05:07}" \
  dosbox -conf dosbox.conf -noconsole -c "mount c . -size ${DOSBOX_DRIVE:-512,4,16328,6028}" \
  "${mount_more[@]}" -c "c:" \
  -c "call $batch" -c "exit" >"${DOSBOX_LOG:-/dev/null}" 2>&1 || echo "dosbox-run: DOSBox ended with $?" >&2
