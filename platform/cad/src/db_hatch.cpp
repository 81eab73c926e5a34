/*
 * Keeps a hatch: boundary loops, the pattern's name, type, angle and scale, and the fill data read
 * from a file. Each loop holds polyline vertices and bulges; a loop read as edges also keeps its
 * edge groups and boundary objects, and its vertices are an outline built from those edges. Area
 * and extents use a closed path built from each loop's vertices. Reading collects the loops first
 * and then calls readFill from the style group on; writing puts edge loops back from their kept
 * groups, polyline loops from their vertices, and angles through WriteAngle. Setters that change
 * the pattern's angle or scale also rewrite the stored definition lines through turnDefinition.
 */
#include "platform/cad/db_hatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf_direction.h"
#include "modify_guard.h"
#include "platform/cad/curve_path.h"
#include "platform/text/gbk.h"

DERO_RX_DEFINE_MEMBERS(AcDbHatch, "HATCH", AcDbEntity)

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const char* name) {
    // Bad input is refused before beginModify, so a null or empty name gives eInvalidInput even
    // when the hatch is open only for read.
    if (name == nullptr || *name == '\0')
        return Acad::eInvalidInput;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // The definition lines read were another pattern's.
    if (type != patternType_ || pattern_ != name)
        definition_.clear();
    patternType_ = type;
    pattern_ = name;
    // The solid flag comes from the name alone, compared without regard to case, so "solid" and
    // "Solid" both give true.
    solid_ = platform::text::GbkEqualNoCase(name, "SOLID");
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setAssociative(bool on) { DERO_MODIFY(associative_ = on); }
Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style) { DERO_MODIFY(style_ = style); }
Acad::ErrorStatus AcDbHatch::setPatternAngle(double angle) {
    // The turn is the difference from the old angle, taken before angle_ is set: going from 0.5 to
    // 0.8 radians turns each line by 0.3, and the factor 1 leaves lengths alone.
    DERO_MODIFY((turnDefinition(1.0, angle - angle_), angle_ = angle));
}
Acad::ErrorStatus AcDbHatch::setElevation(double elevation) { DERO_MODIFY(elevation_ = elevation); }

Acad::ErrorStatus AcDbHatch::setPatternScale(double scale) {
    // Written as a negated test so that NaN is refused along with zero and negative values; this
    // keeps the ratio taken in setPatternScale from dividing by a scale set here.
    if (!(scale > 0))
        return Acad::eInvalidInput;
    // The factor is new scale over old, with no turn: going from 2 to 5 scales every offset and
    // dash by 2.5.
    DERO_MODIFY((turnDefinition(scale / scale_, 0.0), scale_ = scale));
}

// The definition lines are the pattern as scaled and turned: they follow a new scale or angle,
// each line's angle turning and its base point, offset and dashes scaling.
void AcDbHatch::turnDefinition(double factor, double rotation) {
    // Computed once for all lines, since every line turns by the same angle.
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (std::size_t i = 0; i < definition_.size(); ++i) {
        auto& tag = definition_[i];
        // Only a line's angle turns; its length values do not.
        if (tag.code == 53) {
            tag.real += rotation;
        } else if (tag.code == 49) {
            // Dash lengths only scale, since a dash has no direction.
            tag.real *= factor;
        } else if ((tag.code == 43 || tag.code == 45) && i + 1 < definition_.size() &&
                   definition_[i + 1].code == tag.code + 1) {
            double x = tag.real, y = definition_[i + 1].real;
            // With offset (1, 0), a quarter turn and factor 2, this gives x 0 and the next line
            // gives y 2.
            tag.real = (x * c - y * s) * factor;
            definition_[i + 1].real = (x * s + y * c) * factor;
            // Steps past the y group so it is not read again as the x of a new pair.
            ++i;
        }
    }
}

Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    // Stored at unit length, so a normal of (0, 0, 5) is kept as (0, 0, 1).
    DERO_MODIFY(normal_ = normal.normal());
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges) {
    // At least two vertices are needed. Bulges are either absent, which makes every side straight,
    // or exactly one per vertex, the bulge of the side that leaves that vertex.
    if (vertices.length() < 2 || (!bulges.isEmpty() && bulges.length() != vertices.length()))
        return Acad::eInvalidInput;
    Loop loop;
    // The polyline bit is forced on and the edge list is left empty, so dxfOutFields writes this
    // loop from its vertices.
    loop.type = loopType | kPolyline;
    loop.vertices = vertices;
    loop.bulges = bulges;
    DERO_MODIFY(loops_.push_back(loop));
}

Acad::ErrorStatus AcDbHatch::getLoopAt(int index, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                       AcGeDoubleArray& bulges) const {
    if (index < 0 || index >= numLoops())
        return Acad::eInvalidIndex;
    const Loop& loop = loops_[static_cast<std::size_t>(index)];
    loopType = loop.type;
    // For a loop read as edges, these are the outline EdgeOutline built, not the edges themselves.
    vertices = loop.vertices;
    bulges = loop.bulges;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int index) {
    if (index < 0 || index >= numLoops())
        return Acad::eInvalidIndex;
    // Loops after the removed one each move down one index.
    DERO_MODIFY(loops_.erase(loops_.begin() + index));
}

namespace {
platform::cad::CurvePath LoopPath(const AcGePoint2dArray& v, const AcGeDoubleArray& bulges, double z) {
    platform::cad::CurvePath path;
    // The path is always closed, so a two-vertex loop gets a side from its last vertex back to its
    // first.
    path.closed = true;
    int n = v.length();
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d& a = v[i];
        // The modulo joins the last vertex back to the first: with three vertices the sides are 0
        // to 1, 1 to 2 and 2 to 0.
        const AcGePoint2d& b = v[(i + 1) % n];
        path.AddBulge(AcGePoint3d(a.x, a.y, z), AcGePoint3d(b.x, b.y, z), bulges.isEmpty() ? 0.0 : bulges[i], i, i + 1);
    }
    return path;
}
}  // namespace

namespace {
// An angle in a file's degrees as a file gives them: the shortest decimal that reads back as the
// same radians (30, where the plain product is 29.999999999999996). A filer in radians takes the
// angle as it is.
void WriteAngle(AcDbDxfFiler* filer, int code, double radians) {
    // The filer writes in its own angle unit; the tag it just added is then corrected in place
    // through the reference below.
    filer->writeAngle(code, radians);
    double& written = filer->tags().back().real;
    // An unchanged value means the filer keeps radians, or the angle is one whose degrees equal
    // its radians, such as 0.
    if (written == radians)
        return;
    double scale = 1;
    // Rounds to 0 to 12 decimals, fewest first, and keeps the first one that converts back to
    // exactly the same radians. If none does, the plain product stays.
    for (int digits = 0; digits <= 12; ++digits, scale *= 10) {
        double shorter = std::round(written * scale) / scale;
        if (shorter * std::numbers::pi / 180.0 == radians) {
            written = shorter;
            return;
        }
    }
}

// A boundary path that is not a polyline is a list of edges: its groups from the 93 that counts
// them up to the end of the path (the next path, or the style after the last path), less the
// source objects (97 and their 330s) at its end. Index of the group that ends the path.
std::size_t ReadEdges(const AcDbDxfFiler& filer, std::size_t i, platform::cad::DxfTagList& edges,
                      std::vector<AcDbObjectId>& sources) {
    const auto& tags = filer.tags();
    for (; i < tags.size(); ++i) {
        int code = tags[i].code;
        // Stops at the next loop (92), at the style or pattern type (75, 76), or at the seed count
        // (98); the stopping index is what the caller resumes from.
        if (code == 92 || code == 75 || code == 76 || code == 98)
            break;
        // Groups before the first edge type (72), such as the 93 count, are skipped; from that
        // edge on, every group is kept.
        if (code == 72 || !edges.empty()) {
            edges.push_back(tags[i]);
            // Kept in radians, as every angle the host holds.
            if (code == 50 || code == 51)
                edges.back().real = filer.angleOf(tags[i]);
        }
    }
    std::size_t linked = edges.size();
    // Trailing 330 groups are set aside. Only when a 97 directly precedes them are they taken as
    // this loop's boundary objects, and the 97 is dropped too. For ... 97, 330, 330, two ids go to
    // sources and the edges end before the 97.
    while (linked > 0 && edges[linked - 1].code == 330)
        --linked;
    if (linked > 0 && edges[linked - 1].code == 97) {
        for (std::size_t k = linked; k < edges.size(); ++k)
            sources.push_back(edges[k].id);
        edges.resize(linked - 1);
    } else {
        // Trailing 330 groups without a 97 before them are dropped without being kept.
        edges.resize(linked);
    }
    return i;
}

// The outline of a loop of edges as polyline vertices and bulges: lines and arcs exactly,
// elliptic arcs in straight pieces, splines by their control points.
void EdgeOutline(const platform::cad::DxfTagList& edges, AcGePoint2dArray& vertices, AcGeDoubleArray& bulges) {
    constexpr double kTurn = 2 * std::numbers::pi;
    constexpr int kEllipseSteps = 16;
    // Each edge runs from its 72 group, whose value is the edge type, to the next 72: 1 is a line,
    // 2 a circular arc and 3 an elliptic arc, and with type 4 each 10 group is taken as a point.
    for (std::size_t i = 0; i < edges.size();) {
        const std::int64_t type = edges[i].integer;
        std::size_t end = i + 1;
        while (end < edges.size() && edges[end].code != 72)
            ++end;
        AcGePoint2d center, axis;
        // If the 50 or 51 group is absent, the arc defaults to a full counterclockwise turn.
        double radius = 0, start = 0, stop = kTurn;
        bool ccw = true;
        for (std::size_t k = i + 1; k < end; ++k) {
            const auto& tag = edges[k];
            // With type 4 every 10 group becomes a straight-sided vertex at once, so such an edge
            // needs nothing after the inner loop.
            if (tag.code == 10 && type == 4) {
                vertices.append(tag.point.convert2d());
                bulges.append(0);
            } else if (tag.code == 10) {
                center = tag.point.convert2d();
            } else if (tag.code == 11) {
                axis = tag.point.convert2d();
            } else if (tag.code == 40) {
                radius = tag.real;
            } else if (tag.code == 50) {
                start = tag.real;
            } else if (tag.code == 51) {
                stop = tag.real;
            } else if (tag.code == 73) {
                ccw = tag.integer != 0;
            }
        }
        i = end;
        // A line gives only its start point (10); its end is the next edge's start, or the first
        // vertex, since the loop's path is closed.
        if (type == 1) {
            vertices.append(center);
            bulges.append(0);
            continue;
        }
        if (type != 2 && type != 3)
            continue;
        // A clockwise arc is filed by the angles that mirror its own.
        double sweep = std::fmod(stop - start, kTurn);
        if (sweep <= 1e-12)
            sweep += kTurn;
        // Negating both the start and the sweep mirrors the arc: 0 to π/2 clockwise runs from
        // angle 0 down to −π/2.
        if (!ccw) {
            start = -start;
            sweep = -sweep;
        }
        if (type == 2) {
            // A single bulge cannot describe a whole circle, so a full circle is split into two
            // halves with a bulge of 1 each. A quarter arc stays one piece with bulge tan(π/8),
            // about 0.414.
            bool whole = std::abs(sweep) >= kTurn - 1e-9;
            int pieces = whole ? 2 : 1;
            for (int k = 0; k < pieces; ++k) {
                double at = start + sweep * k / pieces;
                // Only the arc's start point is added; its end comes from the next edge.
                vertices.append(AcGePoint2d(center.x + radius * std::cos(at), center.y + radius * std::sin(at)));
                bulges.append(std::tan(sweep / pieces / 4));
            }
            continue;
        }
        // The minor axis is the major turned a quarter, scaled by the ratio.
        for (int k = 0; k < kEllipseSteps; ++k) {
            // The 11 group is the major axis as a vector and the 40 group its ratio. The 16 points
            // run from the start up to 15/16 of the sweep, and the next edge supplies the end.
            double t = start + sweep * k / kEllipseSteps;
            vertices.append(AcGePoint2d(center.x + axis.x * std::cos(t) - radius * axis.y * std::sin(t),
                                        center.y + axis.y * std::cos(t) + radius * axis.x * std::sin(t)));
            bulges.append(0);
        }
    }
}
}  // namespace

Acad::ErrorStatus AcDbHatch::getArea(double& area) const {
    area = 0;
    for (const Loop& loop : loops_) {
        // Each loop counts at its absolute size: external or outermost loops add and the others
        // subtract as holes. An outer loop of 100 with a hole of 30 gives 70, and the final
        // absolute value keeps a result made only of holes positive.
        double a = std::abs(LoopPath(loop.vertices, loop.bulges, elevation_).SignedArea());
        area += (loop.type & (kExternal | kOutermost)) != 0 ? a : -a;
    }
    area = std::abs(area);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    for (const Loop& loop : loops_)
        extents.addExt(LoopPath(loop.vertices, loop.bulges, elevation_).Extents());
    // With no loops the extents stay empty, and the call reports eInvalidExtents instead of eOk.
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

void AcDbHatch::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbHatch");
    // The elevation is carried as the z of a point at the origin; the loop vertices below are
    // written at z 0.
    filer->writePoint(10, AcGePoint3d(0, 0, elevation_));
    filer->writeVector(210, normal_);
    filer->writeString(2, pattern_);
    filer->writeInt(70, solid_ ? 1 : 0);
    filer->writeInt(71, associative_ ? 1 : 0);
    filer->writeInt(91, numLoops());
    for (const Loop& loop : loops_) {
        // A loop read as edges is written from its kept groups, not from its outline, so arcs and
        // ellipses go back out as they came in.
        if (!loop.edges.empty()) {
            filer->writeInt(92, loop.type);
            // The edge count is the number of 72 groups, one for each edge.
            filer->writeInt(93, std::count_if(loop.edges.begin(), loop.edges.end(),
                                              [](const platform::cad::DxfTag& tag) { return tag.code == 72; }));
            for (const auto& tag : loop.edges) {
                // Angles go through WriteAngle, so a filer in degrees gets 30 and not
                // 29.999999999999996.
                if (tag.code == 50 || tag.code == 51)
                    WriteAngle(filer, tag.code, tag.real);
                else
                    filer->writeTag(tag);
            }
            writeSources(filer, loop.sources);
            continue;
        }
        filer->writeInt(92, loop.type | kPolyline);
        // 72 says whether bulges follow and 73 marks the loop closed; 42 groups are written only
        // when the loop has bulges, one after each vertex.
        filer->writeInt(72, loop.bulges.isEmpty() ? 0 : 1);
        filer->writeInt(73, 1);
        filer->writeInt(93, loop.vertices.length());
        for (int i = 0; i < loop.vertices.length(); ++i) {
            filer->writePoint(10, AcGePoint3d(loop.vertices[i].x, loop.vertices[i].y, 0));
            if (!loop.bulges.isEmpty())
                filer->writeReal(42, loop.bulges[i]);
        }
        writeSources(filer, loop.sources);
    }
    filer->writeInt(75, style_);
    filer->writeInt(76, patternType_);
    // A solid fill has no pattern angle, scale or definition lines, so these groups are left out.
    if (!solid_) {
        WriteAngle(filer, 52, angle_);
        filer->writeReal(41, scale_);
        filer->writeInt(77, double_ ? 1 : 0);
        // The number of lines is the number of 53 groups, since each definition line has exactly
        // one angle.
        filer->writeInt(78, std::count_if(definition_.begin(), definition_.end(),
                                          [](const platform::cad::DxfTag& tag) { return tag.code == 53; }));
        for (const auto& tag : definition_) {
            if (tag.code == 53)
                WriteAngle(filer, 53, tag.real);
            else
                filer->writeTag(tag);
        }
    }
    if (pixelSize_)
        filer->writeReal(47, *pixelSize_);
    // The seed count is followed by the seed tags as they were read.
    filer->writeInt(98, std::ssize(seeds_));
    for (const auto& tag : seeds_)
        filer->writeTag(tag);
    for (const auto& tag : gradient_)
        filer->writeTag(tag);
}

// The boundary objects of a loop that are still there (in this drawing: a copy's are the original's).
void AcDbHatch::writeSources(AcDbDxfFiler* filer, const std::vector<AcDbObjectId>& sources) const {
    // A boundary object counts only if its id is not null, not erased and in the hatch's own
    // database. The same test sets the 97 count and picks the 330s, so the two always agree.
    auto live = [this](AcDbObjectId id) { return !id.isNull() && !id.isErased() && id.database() == database(); };
    filer->writeInt(97, std::count_if(sources.begin(), sources.end(), live));
    for (const auto& id : sources)
        if (live(id))
            filer->writeObjectId(330, id);
}

// From the style on (75): the double flag, the definition lines, the pixel size, the seed points
// and the gradient, each as a file lays them out.
void AcDbHatch::readFill(const platform::cad::DxfTagList& tags, std::size_t from, const AcDbDxfFiler& filer) {
    // Every fill field is cleared first, so nothing from an earlier read survives a list that
    // lacks it.
    double_ = false;
    definition_.clear();
    pixelSize_.reset();
    seeds_.clear();
    gradient_.clear();
    for (std::size_t i = from; i < tags.size(); ++i) {
        const auto& tag = tags[i];
        if (tag.code == 77) {
            double_ = tag.integer != 0;
        } else if (tag.code == 78) {
            // After 78, each following group counts as part of a definition line while its code is
            // 53, 79, 43 to 46 or 49. The inner loop moves i forward, so the outer scan resumes
            // after the last such group.
            for (; i + 1 < tags.size(); ++i) {
                const auto& line = tags[i + 1];
                if (line.code != 53 && line.code != 79 && (line.code < 43 || line.code > 46) && line.code != 49)
                    break;
                definition_.push_back(line);
                if (line.code == 53)
                    definition_.back().real = filer.angleOf(line);
            }
        } else if (tag.code == 47) {
            pixelSize_ = tag.real;
        } else if (tag.code == 98) {
            // Takes up to the count of following 10 groups, stopping early at any other code; a
            // negative or zero count takes none.
            for (std::int64_t n = tag.integer; n > 0 && i + 1 < tags.size() && tags[i + 1].code == 10; --n)
                seeds_.push_back(tags[++i]);
        } else if (tag.code == 450) {
            // The gradient runs from its 450 group to the end of the list and is kept verbatim,
            // which ends the scan.
            gradient_.assign(tags.begin() + static_cast<std::ptrdiff_t>(i), tags.end());
            break;
        }
    }
}

Acad::ErrorStatus AcDbHatch::dxfInFields(const AcDbDxfFiler* filer) {
    // 92 starts a loop; of a polyline loop, the 10 and 42 groups that follow are its vertices, and
    // the 330s after its 97 its boundary objects. The style (75) follows the loops.
    std::vector<Loop> loops;
    // inLoop means the current loop is a polyline whose 10 and 42 groups are its vertices and
    // bulges. linked means the last tag was that loop's 97, so the 330s that follow are its
    // boundary objects.
    bool inLoop = false, linked = false;
    const auto& tags = filer->tags();
    // The first 75 marks where the fill starts; tags.size() means none was seen.
    std::size_t fill = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const auto& tag = tags[i];
        if (linked && tag.code == 330) {
            loops.back().sources.push_back(tag.id);
            continue;
        }
        // Any other group ends a run of boundary objects.
        linked = false;
        if (tag.code == 92 && (tag.integer & kPolyline) == 0) {
            loops.push_back(Loop{static_cast<Adesk::Int32>(tag.integer), {}, {}, {}, {}});
            // ReadEdges returns the index of the group that stopped it; the −1 undoes the loop's
            // ++i, so that group, such as the next 92 or the 75, is handled next.
            i = ReadEdges(*filer, i + 1, loops.back().edges, loops.back().sources) - 1;
            // The outline gives an edge loop vertices and bulges, so area, extents and getLoopAt
            // work on it as on a polyline.
            EdgeOutline(loops.back().edges, loops.back().vertices, loops.back().bulges);
            inLoop = false;
        } else if (tag.code == 92) {
            loops.push_back(Loop{static_cast<Adesk::Int32>(tag.integer), {}, {}, {}, {}});
            inLoop = true;
        } else if (tag.code == 97 || tag.code == 75) {
            linked = tag.code == 97 && inLoop;
            inLoop = false;
            if (tag.code == 75 && fill == tags.size())
                fill = i;
        } else if (inLoop && tag.code == 10) {
            loops.back().vertices.append(tag.point.convert2d());
        } else if (inLoop && tag.code == 42) {
            // A bulge belongs to the latest vertex, so earlier vertices without one get 0. With
            // three vertices and no bulges yet, two zeros are added and then this bulge, making
            // three.
            while (loops.back().bulges.length() + 1 < loops.back().vertices.length())
                loops.back().bulges.append(0);
            loops.back().bulges.append(tag.real);
        }
    }
    // Loops with any bulge are padded to one per vertex; loops with none keep an empty list,
    // meaning all sides are straight.
    for (Loop& loop : loops)
        if (!loop.bulges.isEmpty())
            while (loop.bulges.length() < loop.vertices.length())
                loop.bulges.append(0);
    // Style and pattern type are small enumerations: a value outside them is refused, not kept.
    for (int code : {75, 76})
        if (const auto* t = filer->find(code); t != nullptr && (t->integer < 0 || t->integer > 2))
            return Acad::eInvalidInput;
    // The extrusion: a mirrored hatch has (0,0,-1), its boundary and elevation in that system.
    const auto* normal = filer->find(210);
    if (!platform::cad::IsFiniteDirection(normal) ||
        (normal != nullptr && AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength()))
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* t = filer->find(2))
        pattern_ = t->text;
    if (const auto* t = filer->find(70))
        solid_ = t->integer != 0;
    if (const auto* t = filer->find(71))
        associative_ = t->integer != 0;
    if (const auto* t = filer->find(75))
        style_ = static_cast<HatchStyle>(t->integer);
    if (const auto* t = filer->find(76))
        patternType_ = static_cast<HatchPatternType>(t->integer);
    if (const auto* t = filer->find(52))
        angle_ = filer->angleOf(*t);
    // A scale that is not positive is ignored and the current scale is kept.
    if (const auto* t = filer->find(41); t != nullptr && t->real > 0)
        scale_ = t->real;
    if (const auto* t = filer->find(10))
        elevation_ = t->point.z;
    if (normal != nullptr)
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    // A list with no loops keeps the loops the hatch already has.
    if (!loops.empty())
        loops_ = std::move(loops);
    // Without a style group, the fill data already held is kept as well.
    if (fill < tags.size())
        readFill(tags, fill, *filer);
    return Acad::eOk;
}
