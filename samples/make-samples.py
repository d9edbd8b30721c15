#!/usr/bin/python3
"""Makes the bundled sample pictures in samples/pictures.

Run with Debian's python3 (python3-pil) and exiftool (libimage-exiftool-perl):

    /usr/bin/python3 samples/make-samples.py           # the small samples
    /usr/bin/python3 samples/make-samples.py --large   # plus the 6000 x 4000 one

The pictures are drawn here, so the repository holds no picture it did not
make. The large picture is made on demand (scripts/run.sh does it on the
first run) and is not committed.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")
LARGE = "large-6000x4000.jpg"


def gradient(width, height, top, bottom):
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / max(1, height - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (width, y)], fill=colour)
    return image


def harbour(width=960, height=640):
    image = gradient(width, height, (40, 90, 160), (250, 200, 150))
    draw = ImageDraw.Draw(image)
    draw.ellipse([width * 0.68, height * 0.12, width * 0.82, height * 0.33], fill=(255, 236, 170))
    sea = int(height * 0.62)
    draw.rectangle([0, sea, width, height], fill=(30, 70, 120))
    for i in range(18):
        y = sea + 8 + i * (height - sea) // 18
        draw.line([(0, y), (width, y + 4)], fill=(60, 110, 170), width=2)
    for i, x in enumerate(range(80, width - 80, 170)):
        hull = [(x, sea - 10), (x + 110, sea - 10), (x + 90, sea + 14), (x + 20, sea + 14)]
        draw.polygon(hull, fill=(180, 40 + 30 * i, 40))
        draw.line([(x + 55, sea - 10), (x + 55, sea - 110)], fill=(240, 240, 240), width=3)
        draw.polygon([(x + 58, sea - 105), (x + 58, sea - 20), (x + 110, sea - 20)], fill=(245, 245, 235))
    return image


def meadow(width=800, height=600):
    image = gradient(width, height, (120, 180, 235), (225, 240, 250))
    draw = ImageDraw.Draw(image)
    for k, colour in enumerate([(90, 150, 60), (70, 130, 50), (50, 110, 40)]):
        points = [(0, height)]
        for x in range(0, width + 20, 20):
            points.append((x, height * (0.55 + 0.1 * k) + 30 * math.sin(x / (90 + 40 * k) + k)))
        points.append((width, height))
        draw.polygon(points, fill=colour)
    for i in range(60):
        x = (i * 137) % width
        y = int(height * 0.75 + (i * 53) % int(height * 0.22))
        draw.ellipse([x, y, x + 9, y + 9], fill=[(250, 220, 60), (240, 90, 120), (255, 255, 255)][i % 3])
    return image


def portrait(width=480, height=720):
    image = gradient(width, height, (70, 60, 90), (200, 170, 150))
    draw = ImageDraw.Draw(image)
    draw.ellipse([width * 0.3, height * 0.18, width * 0.7, height * 0.5], fill=(235, 200, 170))
    draw.rectangle([width * 0.2, height * 0.52, width * 0.8, height], fill=(50, 90, 140))
    draw.text((12, 12), "TOP", fill=(255, 255, 255))
    return image


def s15(value):
    return struct.pack(">i", round(value * 65536))


def wide_gamut_profile():
    """A matrix-shaper display profile with wide primaries (red 0.64/0.33,
    green 0.21/0.71, blue 0.15/0.06, D65 white, gamma 563/256), written out
    here so that no profile file from elsewhere is bundled. The colorants are
    the primaries adapted to the D50 connection space."""
    def text(value):
        data = value.encode("ascii") + b"\0"
        return b"desc" + bytes(4) + struct.pack(">I", len(data)) + data + bytes(4 + 2 + 67 + 12)

    def xyz(x, y, z):
        return b"XYZ " + bytes(4) + s15(x) + s15(y) + s15(z)

    curve = b"curv" + bytes(4) + struct.pack(">IH", 1, 563) + bytes(2)
    tags = [
        (b"desc", text("Pelora wide-gamut sample")),
        (b"cprt", b"text" + bytes(4) + b"No copyright, use freely\0"),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz(0.60974, 0.31111, 0.01947)),
        (b"gXYZ", xyz(0.20528, 0.62567, 0.06087)),
        (b"bXYZ", xyz(0.14919, 0.06322, 0.74457)),
        (b"rTRC", curve),
        (b"gTRC", curve),
        (b"bTRC", curve),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table, blobs = b"", b""
    for signature, data in tags:
        while len(data) % 4:
            data += b"\0"
        table += signature + struct.pack(">II", offset + len(blobs), len(data))
        blobs += data
    body = struct.pack(">I", len(tags)) + table + blobs
    header = struct.pack(">I4sI4s4s4s", 128 + len(body), b"none", 0x02100000, b"mntr", b"RGB ", b"XYZ ")
    header += bytes(12) + b"acsp" + b"APPL" + bytes(4) + b"none" + bytes(4) + bytes(8)
    header += struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + b"none"
    header += bytes(128 - len(header))
    return header + body


def wide_gamut_copy(image):
    """The picture's colours held in the wide-gamut profile's values, tagged
    with it: a colour-managed viewer shows it as the sRGB original, one that
    shows the stored values shows it dull."""
    import io
    from PIL import ImageCms

    icc = wide_gamut_profile()
    converted = ImageCms.profileToProfile(
        image, ImageCms.createProfile("sRGB"), ImageCms.ImageCmsProfile(io.BytesIO(icc)),
        renderingIntent=ImageCms.Intent.PERCEPTUAL)
    return converted, icc


def moving_sun(width=320, height=240, frames=12):
    """An animation of a sun crossing the harbour sky, looping for ever."""
    pictures = []
    for i in range(frames):
        frame = harbour(width, height)
        draw = ImageDraw.Draw(frame)
        x = 20 + (width - 80) * i // (frames - 1)
        draw.ellipse([x, 30, x + 40, 70], fill=(255, 120, 40))
        pictures.append(frame.convert("P", palette=Image.ADAPTIVE, colors=64))
    return pictures


def exif(path, byte_order, gps=True, thumbnail=True, orientation=1, model="PX-100"):
    """Writes a full Exif block with exiftool in the given byte order."""
    args = ["exiftool", "-q", "-overwrite_original", "-ExifByteOrder=" + byte_order,
            "-Make=Halvane Optics", "-Model=" + model, "-Software=Pelora sample maker",
            "-Artist=Pelora project", "-Copyright=Public domain sample",
            "-DateTimeOriginal=2024:05:17 18:42:09", "-CreateDate=2024:05:17 18:42:09",
            "-ModifyDate=2024:05:18 09:00:00", "-ExposureTime=1/250", "-FNumber=5.6",
            "-ISO=200", "-FocalLength=35", "-ExposureProgram=Aperture-priority AE",
            "-MeteringMode=Multi-segment", "-Flash=No Flash", "-WhiteBalance=Auto",
            "-ColorSpace=sRGB", "-Orientation#=%d" % orientation,
            "-XResolution=300", "-YResolution=300", "-ResolutionUnit=inches",
            "-ImageDescription=Pelora sample picture", "-UserComment=Made by make-samples.py"]
    if gps:
        args += ["-GPSLatitude=35.3606", "-GPSLatitudeRef=N", "-GPSLongitude=138.7274",
                 "-GPSLongitudeRef=E", "-GPSAltitude=12.5", "-GPSAltitudeRef=Above Sea Level",
                 "-GPSTimeStamp=09:42:09", "-GPSDateStamp=2024:05:17", "-GPSMapDatum=WGS-84"]
    thumb = None
    if thumbnail:
        image = Image.open(path)
        image.thumbnail((160, 120))
        handle, thumb = tempfile.mkstemp(suffix=".jpg")
        os.close(handle)
        image.convert("RGB").save(thumb, "JPEG", quality=80)
        args.append("-ThumbnailImage<=" + thumb)
    subprocess.run(args + [path], check=True)
    if thumb:
        os.remove(thumb)


def write_bmp4(path, width, height):
    """A 4-bit paletted BMP (BITMAPINFOHEADER, 16 colours), which Pillow does not write."""
    palette = [(i * 17, 255 - i * 13, (i * 53) % 256) for i in range(16)]
    row_bytes = ((4 * width + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray(row_bytes)
        for x in range(width):
            index = ((x // 12) + (y // 12)) % 16
            if x % 2 == 0:
                row[x // 2] |= index << 4
            else:
                row[x // 2] |= index
        rows.append(bytes(row))
    pixels = b"".join(rows)
    offset = 14 + 40 + 16 * 4
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def make_small():
    os.makedirs(OUT, exist_ok=True)
    path = lambda name: os.path.join(OUT, name)

    harbour().save(path("harbour-intel.jpg"), "JPEG", quality=88)
    exif(path("harbour-intel.jpg"), "Little-endian")

    meadow().save(path("meadow-motorola.jpg"), "JPEG", quality=88)
    exif(path("meadow-motorola.jpg"), "Big-endian", model="PX-200")

    # Stored on its side, as a camera held upright stores it (a quarter turn
    # anticlockwise), with orientation 6 saying to turn it back clockwise.
    portrait().rotate(90, expand=True).save(path("portrait-turned.jpg"), "JPEG", quality=85)
    exif(path("portrait-turned.jpg"), "Little-endian", gps=False, orientation=6)

    harbour(640, 400).save(path("plain-no-exif.jpg"), "JPEG", quality=80)

    badge = Image.new("RGBA", (320, 320), (0, 0, 0, 0))
    draw = ImageDraw.Draw(badge)
    draw.ellipse([20, 20, 300, 300], fill=(46, 125, 215, 200), outline=(20, 60, 120, 255), width=8)
    draw.polygon([(160, 70), (250, 230), (70, 230)], fill=(255, 255, 255, 230))
    badge.save(path("badge-alpha.png"))

    grey = gradient(400, 300, (10, 10, 10), (245, 245, 245)).convert("L")
    grey.save(path("grey-ramp.png"))

    meadow(400, 300).convert("P", palette=Image.ADAPTIVE, colors=256).save(path("meadow-palette.gif"))

    stripes = Image.new("RGB", (600, 400))
    draw = ImageDraw.Draw(stripes)
    for i in range(0, 600, 40):
        draw.rectangle([i, 0, i + 39, 400], fill=((i * 3) % 256, 90, 255 - (i * 2) % 256))
    stripes.save(path("stripes.tif"), "TIFF", compression="tiff_lzw")

    harbour(720, 480).save(path("dusk-harbour.webp"), "WEBP", quality=85)

    write_bmp4(path("checks-4bit.bmp"), 240, 160)
    portrait(240, 320).convert("P", palette=Image.ADAPTIVE, colors=256).save(path("portrait-8bit.bmp"))

    # Colours stored in a wide-gamut profile's values, tagged with it.
    wide, icc = wide_gamut_copy(harbour(720, 480))
    wide.save(path("harbour-wide-gamut.jpg"), "JPEG", quality=90, icc_profile=icc)

    # An animated GIF: 12 frames of 90 ms, looping for ever.
    sun = moving_sun()
    sun[0].save(path("harbour-animated.gif"), save_all=True, append_images=sun[1:], duration=90, loop=0)

    # A JPEG cut off in the middle of its picture data.
    meadow(640, 480).save(path("damaged.jpg"), "JPEG", quality=90)
    with open(path("damaged.jpg"), "r+b") as damaged:
        damaged.truncate(os.path.getsize(path("damaged.jpg")) // 3)


def make_large():
    target = os.path.join(OUT, LARGE)
    if os.path.exists(target):
        return
    os.makedirs(OUT, exist_ok=True)
    partial = target + ".partial"
    meadow(6000, 4000).save(partial, "JPEG", quality=85)
    exif(partial, "Little-endian", model="PX-900")
    os.replace(partial, target)


if __name__ == "__main__":
    if shutil.which("exiftool") is None:
        sys.exit("make-samples.py needs exiftool (libimage-exiftool-perl)")
    if "--large-only" in sys.argv:
        make_large()
    else:
        make_small()
        if "--large" in sys.argv:
            make_large()
