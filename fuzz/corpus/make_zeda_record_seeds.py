#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz target zeda_records: the first byte picks the record
(0 way map, 1 way-map cell, 2 obstacle, 3 ridge, 4 the day's weather, 5 controller list,
6 water storage, 7 flying product), the
rest is a stream with its header. Small valid records and a few damaged ones. Run from
anywhere; the files land in the folder zeda_records beside this script.

    python3 fuzz/corpus/make_zeda_record_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = b"tovek::io::Stream" + struct.pack("<i", 2)
WAY_MAP, CELL, OBSTACLE, RIDGE, WEATHER, CONTROLLERS, STORAGE, FLYING = range(8)


def save(name, kind, record, header=True):
    folder = os.path.join(HERE, "zeda_records")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(bytes([kind]) + (HEADER if header else b"") + record)


def i32(value):
    return struct.pack("<i", value)


def text(value):
    raw = value.encode("latin-1")
    return i32(len(raw)) + raw


def way_map(columns=33, rows=41, blocked=((4, 4), (5, 5)), occupants=((0, [(4, 4)]), (1, [(5, 5)])),
            next_id=2, cell=(25, 15), size=(33, 41), version=0, marker=False):
    out = i32(version) + (i32(-2) if marker else b"") + i32(columns)
    for column in range(columns):
        out += (i32(-2) if marker else b"") + i32(rows)
        out += b"".join(i32(1 if (column, row) in blocked else 0) for row in range(rows))
    out += i32(next_id) + i32(cell[0]) + i32(cell[1]) + i32(size[0]) + i32(size[1])
    out += i32(len(occupants))
    for key, cells in occupants:
        out += i32(key) + i32(len(cells)) + b"".join(i32(c) + i32(r) for c, r in cells)
    return out


def obstacle(position=(100, 200), size=(60, 40), offset=-10000, image="rock", image_offset=(0, -8), version=0):
    return (i32(version) + i32(position[0]) + i32(position[1]) + i32(size[0]) + i32(size[1]) + i32(offset) +
            text(image) + i32(image_offset[0]) + i32(image_offset[1]))


NULL_SHARED = i32(0) + i32(0)


def ridge(path="root/locations/location_1/zeda/ridges/at_start/ridge_1", on_map=True, version=0, plant=NULL_SHARED):
    return (i32(version) + i32(130) + i32(220) + i32(60) + i32(40) + bytes([1 if on_map else 0]) + text(path) +
            plant + obstacle())


def new_object(tag, class_name, body):
    return i32(tag) + i32(0) + text(class_name) + i32(len(body)) + body


def count_block(tag):
    return i32(tag) + i32(0) + text("long") + i32(4) + i32(0)


def controller(finished=False):
    return i32(0) + bytes([1 if finished else 0])


PRODUCT = "class tovek::harvora::DropProductController"
BUG_ITEM = "class tovek::harvora::DropBugItemController"


def product_flight(end=(5, 6), finished=False, version=0):
    return i32(version) + controller(finished) + i32(end[0]) + i32(end[1])


def bug_item_flight(position=(1, 2), end=(5, 6)):
    return i32(0) + controller() + i32(position[0]) + i32(position[1]) + i32(end[0]) + i32(end[1]) + NULL_SHARED


def controllers(entries, version=0, count=None):
    return i32(version) + i32(len(entries) if count is None else count) + b"".join(entries)


# ---- way map ----------------------------------------------------------------------------
save("way_map", WAY_MAP, way_map())
save("way_map_markers", WAY_MAP, way_map(marker=True))
save("way_map_empty", WAY_MAP, way_map(blocked=(), occupants=(), next_id=0))
save("way_map_no_header", WAY_MAP, way_map(), header=False)
save("way_map_newer", WAY_MAP, way_map(version=1))
save("way_map_small_grid", WAY_MAP, way_map(columns=32))
save("way_map_cells_zero", WAY_MAP, way_map(cell=(0, 15)))
save("way_map_outside", WAY_MAP, way_map(occupants=((0, [(40, 4)]),)))
save("way_map_repeated_id", WAY_MAP, way_map(occupants=((1, [(4, 4)]), (1, [(5, 5)]))))
save("way_map_cut", WAY_MAP, way_map()[:-5])

# ---- way-map cell -----------------------------------------------------------------------
save("cell", CELL, i32(0) + i32(7) + i32(9))
save("cell_newer", CELL, i32(1) + i32(7) + i32(9))

# ---- obstacle ---------------------------------------------------------------------------
save("obstacle", OBSTACLE, obstacle())
save("obstacle_no_image", OBSTACLE, obstacle(image=""))
save("obstacle_newer", OBSTACLE, obstacle(version=2))
save("obstacle_long_name", OBSTACLE, obstacle()[:24] + i32(0x7FFFFFF0))

# ---- ridge ------------------------------------------------------------------------------
save("ridge", RIDGE, ridge())
save("ridge_not_installed", RIDGE, ridge(on_map=False, path=""))
save("ridge_newer", RIDGE, ridge(version=1))
save("ridge_unknown_plant", RIDGE, ridge(plant=new_object(2, "class tovek::harvora::Vegetation", i32(0)) + count_block(3)))
save("ridge_cut", RIDGE, ridge()[:40])

# ---- weather ----------------------------------------------------------------------------
save("weather_rain", WEATHER, bytes([1]) + i32(2))
save("weather_unknown_kind", WEATHER, bytes([0]) + i32(7))
save("weather_cut", WEATHER, bytes([1]) + i32(2)[:2])

# ---- controllers ------------------------------------------------------------------------
save("controllers_empty", CONTROLLERS, controllers([]))
save("controllers_product", CONTROLLERS, controllers([new_object(2, PRODUCT, product_flight()) + count_block(3)]))
save("controllers_shared", CONTROLLERS,
     controllers([new_object(2, PRODUCT, product_flight()) + count_block(3), i32(2) + i32(3)]))
save("controllers_bug_item", CONTROLLERS, controllers([new_object(2, BUG_ITEM, bug_item_flight()) + count_block(3)]))
save("controllers_marker", CONTROLLERS, i32(0) + i32(-2) + i32(0))
save("controllers_newer", CONTROLLERS, controllers([], version=1))
save("controllers_newer_flight", CONTROLLERS,
     controllers([new_object(2, PRODUCT, product_flight(version=3)) + count_block(3)]))
save("controllers_huge_count", CONTROLLERS, controllers([], count=0x7FFFFFFF))
save("controllers_unknown_class", CONTROLLERS,
     controllers([new_object(2, "class tovek::harvora::Nothing", i32(0)) + count_block(3)]))

# ---- water storage ----------------------------------------------------------------------
def f32(value):
    return struct.pack("<f", value)


save("storage", STORAGE, i32(2) + i32(0) + f32(0.5) + i32(3))
save("storage_v1", STORAGE, i32(1) + i32(-1) + f32(1.2))
save("storage_v0_table", STORAGE, i32(0) + i32(0) + i32(-2) + i32(1) + i32(7) + text("barrel_1") + i32(600) + i32(400) +
     i32(16) + i32(5) + i32(0) + f32(0.25))
save("storage_newer", STORAGE, i32(3) + i32(0) + f32(0.5) + i32(3))
save("storage_nan", STORAGE, i32(2) + i32(0) + struct.pack("<I", 0x7FC00000) + i32(3))
save("storage_huge_table", STORAGE, i32(0) + i32(0) + i32(0x7FFFFFFF))

# ---- flying product ---------------------------------------------------------------------
PRODUCT_ITEM = "class tovek::harvora::Product"


def product(name="p_romashka_1", version=1):
    body = i32(version) + i32(0) + bytes([0]) + text(name) + bytes([1, 1]) + i32(300) + i32(400)
    return body + (i32(0) + i32(0) if version >= 1 else b"")


def flying(product_record, version=0, x=300.0, y=400.0):
    return (i32(version) + NULL_SHARED + NULL_SHARED + product_record + f32(x) + f32(y) + i32(7))


save("flying", FLYING, flying(new_object(2, PRODUCT_ITEM, product()) + count_block(3)))
save("flying_old_product", FLYING, flying(new_object(2, PRODUCT_ITEM, product(version=0)) + count_block(3)))
save("flying_empty", FLYING, flying(NULL_SHARED))
save("flying_newer", FLYING, flying(NULL_SHARED, version=1))
save("flying_not_finite", FLYING, flying(NULL_SHARED, x=float("inf")))
save("flying_not_a_product", FLYING, flying(new_object(2, PRODUCT, product_flight()) + count_block(3)))
