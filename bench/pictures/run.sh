#!/bin/sh
# The holder's fitted copy of large pictures of the kinds read through
# libvips, each timed beside vipsthumbnail making a copy of the same size in
# the same run, and a 1080p zoom into the full detail of a 1-gigapixel
# pyramidal TIFF. Wall time and peak resident memory come from /usr/bin/time;
# the best of RUNS runs is kept. The pictures are made with libvips's own
# commands in WORK (kept between runs: the gigapixel TIFF takes minutes).
#
# Usage: bench/pictures/run.sh BUILD_DIR [WORK_DIR] [RUNS]
set -eu
build=$(cd "$1" && pwd)
work=${2:-/tmp/lumivex-picture-bench}
runs=${3:-3}
mkdir -p "$work"
cd "$work"

make_once() { # file, then the commands that make it
    file=$1
    shift
    [ -s "$file" ] || "$@"
}

# Blurred noise in three different bands: a photo's grain and colour, which
# coders cannot flatten away.
photo() { # width height file
    vips gaussnoise "$3.n.v" "$1" "$2" --mean 128 --sigma 40
    vips gaussblur "$3.n.v" "$3.b.v" 1.2
    vips cast "$3.b.v" "$3.r.v" uchar
    vips flip "$3.r.v" "$3.g.v" horizontal
    vips flip "$3.r.v" "$3.u.v" vertical
    vips bandjoin "$3.r.v $3.g.v $3.u.v" "$3.j.v"
    vips copy "$3.j.v" "$3" --interpretation srgb
    rm -f "$3.n.v" "$3.b.v" "$3.r.v" "$3.g.v" "$3.u.v" "$3.j.v"
}
make_once photo-4032.v photo 4032 3024 photo-4032.v
make_once photo-6000.v photo 6000 4000 photo-6000.v
make_once photo-9000.v photo 9000 7000 photo-9000.v
make_once photo.heic vips copy photo-4032.v "photo.heic[Q=80]"
make_once photo.webp vips copy photo-6000.v "photo.webp[Q=80]"
make_once scan16.tif sh -c 'vips linear photo-9000.v scan16s.v 257 0 && vips cast scan16s.v scan16c.v ushort && vips copy scan16c.v scan16.v --interpretation rgb16 && vips copy scan16.v "scan16.tif[compression=deflate]" && rm -f scan16.v scan16s.v scan16c.v'
# 40000 x 25000: a photo-like tile repeated, saved tiled and pyramidal.
make_once giga.tif sh -c 'vips replicate photo-4032.v giga-r.v 10 9 && vips crop giga-r.v giga-c.v 0 0 40000 25000 && vips tiffsave giga-c.v giga.tif --tile --pyramid --compression jpeg --Q 85 --tile-width 256 --tile-height 256 --bigtiff && rm -f giga-r.v giga-c.v'

timed() { # label, command...: the best wall time and its peak memory
    label=$1
    shift
    best=""
    for i in $(seq "$runs"); do
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null
        set -- "$@"
        line=$(cat "$work/time.txt")
        s=${line% *}
        if [ -z "$best" ] || [ "$(echo "$s < ${best% *}" | bc)" = 1 ]; then best=$line; fi
    done
    printf '%-34s %8s s %8s MiB\n' "$label" "${best% *}" "$(( ${best#* } / 1024 ))"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (a shared machine: figures under load)"
for f in photo.heic photo.webp scan16.tif giga.tif; do
    timed "$f lumivex fitted copy" "$build/bench/fit_picture" "$f"
    timed "$f vipsthumbnail 1238x1194" vipsthumbnail "$f" -s 1238x1194 -o "$work/thumb.v"
done

# A zoom from the whole picture into its full detail at 1920 x 1080.
printf '%s\n' "-1000,-1000,5,1" "-1000,-1000,3,16" > zoom.txt
timed "giga.tif 1080p zoom 1 -> 16" "$build/lumivex-render" giga.tif zoom.txt "$work/zoom.mp4" --fit --frame 576x324 --size 1920x1080 --quiet
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
