#!/usr/bin/python3
"""Makes the drawings of this folder that hold what a host keeps without using it: each is what
ezdxf writes, built to the structure drawings of other programs have. Run once; the drawings are
kept as made.

usage: make_kept_fields_drawings.py [FOLDER [NAME...]]
"""
import os
import sys

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.render import forms

import dxf_records

# The same files each time the script runs: no dates or new GUIDs. ezdxf writes its GUIDs as
# zeros then, and makes new ones for zeros on reading: they are given fixed values instead.
ezdxf.options.write_fixed_meta_data_for_testing = True
GUIDS = {"$FINGERPRINTGUID": "{8C2B1F0E-3A4D-4B5C-9D6E-7F8091A2B3C4}",
         "$VERSIONGUID": "{1D2E3F40-5A6B-4C7D-8E9F-A0B1C2D3E4F5}"}


def records(path):
    return dxf_records.read(path, "utf-8")


def save(recs, path):
    dxf_records.write(recs, path, "utf-8")


def saveas(doc, path, mend=None):
    """Saves the drawing with its GUIDs fixed, and mend(records) applied to the file."""
    doc.saveas(path)
    recs = records(path)
    header = recs[0]
    for i, (code, text) in enumerate(header[:-1]):
        if code == "9" and text in GUIDS:
            header[i + 1] = (header[i + 1][0], GUIDS[text])
    if mend is not None:
        mend(recs)
    save(recs, path)


def blocks_with_units(path):
    # Blocks in millimetres and inches, one with attribute definitions, an anonymous one, one with
    # a description and an overlaid external reference: each BLOCK's flags and each record's
    # units differ.
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 6
    msp = doc.modelspace()
    part = doc.blocks.new("MM_PART", dxfattribs={"description": "a part drawn in millimetres"})
    part.block_record.dxf.units = 4
    part.add_circle((0, 0), 5)
    tag = doc.blocks.new("INCH_TAG")
    tag.block_record.dxf.units = 1
    tag.add_line((0, 0), (2, 0))
    tag.add_attdef("NO", (0, 0.2), dxfattribs={"height": 0.2})
    # The flag of a block with attribute definitions, as drawing programs set it.
    tag.block.dxf.flags = 2
    mark = doc.blocks.new_anonymous_block("U")
    mark.block_record.dxf.units = 6
    mark.add_line((0, 0), (1, 1))
    doc.add_xref_def("parts\\frame.dwg", "FRAME", flags=4 | 8)
    msp.add_blockref("MM_PART", (10, 10))
    msp.add_blockref("INCH_TAG", (20, 10)).add_auto_attribs({"NO": "7"})
    msp.add_blockref(mark.name, (30, 10))
    msp.add_blockref("FRAME", (0, 0))
    saveas(doc, path)


def hatch_patterns(path):
    # Hatches as a drawing program leaves them: a custom pattern with its definition lines, a
    # doubled user-defined one with its seed points, a gradient, associative ones whose paths
    # name their boundary objects (a polyline, and a circle's edge path), and a mirrored one, its
    # boundary and elevation in a system seen from below, beside a spline in such a plane.
    doc = ezdxf.new("R2004")
    msp = doc.modelspace()
    custom = msp.add_hatch(color=1)
    custom.set_pattern_fill("STAIRS", scale=2.0, angle=30.0, pattern_type=2, definition=[
        [0.0, (0.0, 0.0), (0.25, 0.25), [0.25, -0.25]],
        [90.0, (0.25, 0.0), (-0.25, 0.25), [0.25, -0.25]],
    ])
    custom.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
    custom.dxf.pixel_size = 0.05
    double = msp.add_hatch(color=2)
    double.set_pattern_fill("_USER", scale=1.5, angle=45.0, double=1, pattern_type=0,
                            definition=[[45.0, (0.0, 0.0), (-1.0606601717798212, 1.0606601717798212), []],
                                        [135.0, (0.0, 0.0), (-1.0606601717798212, -1.0606601717798212), []]])
    double.paths.add_polyline_path([(20, 0), (30, 0), (30, 10), (20, 10)], is_closed=True)
    double.set_seed_points([(25, 5), (21, 1)])
    gradient = msp.add_hatch()
    gradient.set_gradient((255, 0, 0), (0, 0, 255), rotation=30.0, centered=1.0, name="CYLINDER")
    gradient.paths.add_polyline_path([(40, 0), (50, 0), (50, 10), (40, 10)], is_closed=True)
    gradient.set_seed_points([(45, 5)])
    tinted = msp.add_hatch()
    tinted.set_gradient((0, 128, 0), rotation=90.0, one_color=1, tint=0.4, name="SPHERICAL")
    tinted.paths.add_polyline_path([(60, 0), (70, 0), (70, 10), (60, 10)], is_closed=True)
    outline = msp.add_lwpolyline([(0, 20), (10, 20), (10, 30), (0, 30)], close=True)
    linked = msp.add_hatch(color=3)
    linked.set_pattern_fill("ANSI31", scale=0.5)
    linked.associate(linked.paths.add_polyline_path(outline.get_points("xyb"), is_closed=True), [outline])
    linked.set_seed_points([(5, 25)])
    ring = msp.add_circle((25, 25), 5)
    round_hatch = msp.add_hatch(color=4)
    edges = round_hatch.paths.add_edge_path()
    edges.add_arc((25, 25), 5, 0, 360)
    round_hatch.associate(edges, [ring])
    mirrored = msp.add_hatch(dxfattribs={"extrusion": (0, 0, -1), "elevation": (0, 0, 2)})
    mirrored.set_pattern_fill("ANSI31")
    mirrored.paths.add_polyline_path([(-80, 0), (-90, 0), (-90, 10), (-80, 10)], is_closed=True)
    msp.add_open_spline([(80, 20, -2), (85, 25, -2), (90, 20, -2), (95, 25, -2)],
                        dxfattribs={"extrusion": (0, 0, -1), "flags": 8})
    saveas(doc, path)


def layer_properties(path):
    # Layers with lineweights, true colours, plot styles, materials and transparency, beside the
    # colour, linetype and plot flag the host uses.
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    material = doc.materials.new("CONCRETE")
    thin = doc.objects.add_placeholder(doc.plotstyles.dxf.handle)
    doc.plotstyles["THIN"] = thin
    layers = [
        ("WALLS", dict(color=1, lineweight=50, true_color=ezdxf.rgb2int((200, 30, 30)))),
        ("AXES", dict(color=5, linetype="DASHED", lineweight=18)),
        ("FILL", dict(color=8, true_color=ezdxf.rgb2int((10, 120, 250)))),
        ("NOTES", dict(color=3, plot=0, lineweight=-3)),
        ("FRAME", dict(color=7, lineweight=100, plotstyle_handle=thin.dxf.handle)),
    ]
    for name, attribs in layers:
        layer = doc.layers.add(name)
        for key, value in attribs.items():
            layer.dxf.set(key, value)
        msp.add_line((0, 0), (10, len(name)), dxfattribs={"layer": name})
    doc.layers.get("FILL").transparency = 0.5
    doc.layers.get("NOTES").off()

    # ezdxf gives every layer the global material on saving: FILL's is set here.
    def concrete(recs):
        for rec in recs:
            if rec[0][1] == "LAYER" and ("2", "FILL") in rec:
                rec[:] = [(code, material.dxf.handle) if code == "347" else (code, text) for code, text in rec]
    saveas(doc, path, concrete)


def header_variables(path):
    # A drawing whose header sets units, point style, angle direction, dimension scale and an
    # insertion base point: variables the host has no use for.
    doc = ezdxf.new("R2007")
    values = {
        "$INSBASE": (100.0, 200.0, 5.0),
        "$INSUNITS": 4,
        "$MEASUREMENT": 1,
        "$PDMODE": 35,
        "$PDSIZE": -5.0,
        "$ANGDIR": 1,
        "$ANGBASE": 90.0,
        "$AUNITS": 1,
        "$LUNITS": 4,
        "$LUPREC": 3,
        "$DIMSCALE": 2.5,
        "$DIMTXT": 3.5,
        "$PLINEWID": 0.25,
        "$CECOLOR": 5,
        "$CELWEIGHT": 25,
        "$LIMMAX": (841.0, 594.0),
        "$PROJECTNAME": "界址测量",
    }
    for name, value in values.items():
        doc.header[name] = value
    msp = doc.modelspace()
    msp.add_point((110, 210))
    msp.add_text("测站 A1", dxfattribs={"height": 2.5}).set_pos((110, 205))
    saveas(doc, path)


def solids_r2013(path):
    # R2013 keeps the bodies of 3D solids and regions in the ACDSDATA section, by the handle of
    # their entity: a cube and a square region in model space, and a prism in a block.
    doc = ezdxf.new("R2013")
    msp = doc.modelspace()
    cube = msp.add_3dsolid(dxfattribs={"uid": "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"})
    acis.export_dxf(cube, [acis.body_from_mesh(forms.cube().scale_uniform(10))])
    region = msp.add_region(dxfattribs={"uid": "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}"})
    square = forms.cube().scale(10, 10, 1)
    acis.export_dxf(region, [acis.body_from_mesh(square)])
    part = doc.blocks.new("PRISM")
    prism = part.add_3dsolid(dxfattribs={"uid": "{3F2504E0-4F89-11D3-9A0C-0305E82C3303}"})
    acis.export_dxf(prism, [acis.body_from_mesh(forms.extrude(forms.circle(6, radius=2, close=True),
                                                              [(0, 0, 0), (0, 0, 5)]))])
    msp.add_blockref("PRISM", (30, 0))
    msp.add_line((0, 0), (30, 0))
    saveas(doc, path)


MAKERS = {
    "blocks_with_units.dxf": blocks_with_units,
    "hatch_patterns.dxf": hatch_patterns,
    "layer_properties.dxf": layer_properties,
    "header_variables.dxf": header_variables,
    "solids_r2013.dxf": solids_r2013,
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    only = sys.argv[2:]  # names of the drawings to make; none: all
    for name, make in MAKERS.items():
        if not only or name in only:
            make(os.path.join(folder, name))
