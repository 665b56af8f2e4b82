#!/usr/bin/env python3
"""Draws the control strips of the test skin with ImageMagick's convert.

Run it in this folder after changing a colour or a size; the PNG files are kept beside it.
"""
import math
import subprocess


def strip(name, frames, width, height, draw_frame, vertical=False):
    total = (width, height * frames) if vertical else (width * frames, height)
    args = ["convert", "-size", "%dx%d" % total, "xc:none"]
    for i in range(frames):
        ox, oy = (0, i * height) if vertical else (i * width, 0)
        args += draw_frame(i, ox, oy)
    args.append(name)
    subprocess.run(args, check=True)


def knob(i, ox, oy):
    cx, cy = ox + 16, oy + 16
    angle = math.radians(-135 + 270 * i / 30 - 90)
    px, py = cx + 9 * math.cos(angle), cy + 9 * math.sin(angle)
    return ["-fill", "#2C323A", "-stroke", "#5A6470", "-draw",
            "circle %d,%d %d,%d" % (cx, cy, cx + 11, cy),
            "-stroke", "#F0A020", "-strokewidth", "2", "-draw",
            "line %d,%d %.1f,%.1f" % (cx, cy, px, py), "-strokewidth", "1"]


def light(i, ox, oy):
    if i < 2:
        return []
    angle = math.radians(-135 + 270 * (i - 2) / 20 - 90)
    x, y = ox + 16 + 15 * math.cos(angle), oy + 16 + 15 * math.sin(angle)
    return ["-fill", "#F0A020", "-stroke", "none", "-draw",
            "circle %.1f,%.1f %.1f,%.1f" % (x, y, x + 1.3, y)]


def box(colours, radius=3):
    def draw(i, ox, oy, w, h):
        fill, edge = colours[i]
        return ["-fill", fill, "-stroke", edge, "-draw",
                "roundrectangle %d,%d %d,%d %d,%d" % (ox, oy, ox + w - 1, oy + h - 1, radius,
                                                       radius)]
    return draw


def sized(draw, w, h):
    return lambda i, ox, oy: draw(i, ox, oy, w, h)


strip("knob.png", 31, 32, 32, knob)
strip("lights.png", 23, 32, 32, light)
strip("button.png", 3, 48, 20, sized(box([("#2C323A", "#5A6470"), ("#3A424C", "#F0A020"),
                                          ("#F0A020", "#F0A020")]), 48, 20))
strip("check.png", 6, 16, 16, sized(box([("#2C323A", "#5A6470"), ("#3A424C", "#F0A020"),
                                         ("#5A6470", "#F0A020"), ("#F0A020", "#5A6470"),
                                         ("#F8C060", "#F0A020"), ("#C08010", "#F0A020")]), 16, 16))
strip("lamp.png", 3, 14, 14, sized(box([("#202020", "#404040"), ("#20C040", "#404040"),
                                        ("#E02020", "#404040")], 7), 14, 14))
strip("radio.png", 2, 14, 14, sized(box([("#2C323A", "#5A6470"), ("#F0A020", "#5A6470")], 7),
                                    14, 14))
strip("rail.png", 2, 16, 96, sized(box([("#15181C", "#5A6470"), ("#1C2026", "#F0A020")], 4),
                                   16, 96))
strip("thumb.png", 2, 16, 10, sized(box([("#9AA4B0", "#5A6470"), ("#F0A020", "#F0A020")], 2),
                                    16, 10))
strip("combo.png", 7, 14, 20, sized(box([("#2C323A", "#5A6470"), ("#3A424C", "#F0A020"),
                                         ("#3A424C", "#F0A020"), ("#F0A020", "#F0A020"),
                                         ("#F0A020", "#F0A020"), ("#9AA4B0", "#5A6470"),
                                         ("#F0A020", "#F0A020")], 2), 14, 20))
strip("railh.png", 2, 96, 16, sized(box([("#15181C", "#5A6470"), ("#1C2026", "#F0A020")], 4),
                                    96, 16), vertical=True)
strip("thumbh.png", 2, 10, 16, sized(box([("#9AA4B0", "#5A6470"), ("#F0A020", "#F0A020")], 2),
                                     10, 16))
