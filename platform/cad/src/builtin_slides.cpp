// MSLIDE and VSLIDE.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "block_extents_walk.h"
#include "builtin_input.h"
#include "display_frame.h"
#include "drawing_services.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/curve_path.h"
#include "platform/cad/db_curve.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_point.h"
#include "platform/cad/db_region.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/prompts.h"
#include "platform/cad/slides.h"
#include "platform/text/format.h"
#include "platform/ui/answer_source.h"
#include "platform/win/path_mapping.h"

namespace platform::cad {
namespace {

// First line of every slide; VSLIDE rejects any file whose text does not start with it.
constexpr const char* kHeader = "DERO SLIDE 1";

// Text of the last slide VSLIDE accepted, returned by ShownSlide; it stays empty until the first
// successful VSLIDE.
std::string g_shown;

// The file a slide name stands for: Windows or POSIX form, ".sld" added when it has no extension.
bool SlidePath(std::string name, std::string& path) {
    // The dot search starts at the last separator, so a dot in a folder name does not count:
    // "c:\a.b\plan" gets ".sld", but "plan.v1" is kept as it is.
    std::size_t slash = name.find_last_of("\\/");
    if (name.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        name += ".sld";
    // The name is refused when the mapping reports an error or yields an empty path.
    LONG error = 0;
    path = win::MapToLinux(name, &error);
    return error == 0 && !path.empty();
}

// Resolves ByLayer to the layer's index colour; when the layer record cannot be read, the ByLayer
// value itself is written.
int ColourOf(const AcDbEntity& entity) {
    int colour = entity.colorIndex();
    if (colour == AcDb::kColorByLayer)
        if (auto* layer = AcDbLayerTableRecord::cast(PeekObject(entity.layerId())))
            colour = layer->colorIndex();
    return colour;
}

// Writes one text line per segment: "A cx cy r start sweep" for an arc, "L x1 y1 x2 y2" for a
// line.
void WritePath(std::ostream& out, const CurvePath& path) {
    for (const PathSegment& s : path.segments) {
        if (s.arc)
            out << "A " << s.center.x << ' ' << s.center.y << ' ' << s.radius << ' ' << s.startAngle << ' ' << s.sweep
                << '\n';
        else
            out << "L " << s.start.x << ' ' << s.start.y << ' ' << s.end.x << ' ' << s.end.y << '\n';
    }
}

// Slide text is a header, a VIEW line (center, height, width), and then, for each shown entity, an
// "E handle type colour" line followed by its geometry lines.
std::string Picture(AcDbDatabase* db) {
    DrawingServices& services = ServicesOf(db);
    std::ostringstream out;
    // 17 significant digits, so the doubles read back unchanged.
    out.precision(17);
    out << kHeader << "\nVIEW " << services.view.center.x << ' ' << services.view.center.y << ' '
        << services.view.height << ' ' << services.view.Width() << '\n';
    // What lies in the world's box around the view (a turned view's rectangle turned back).
    const Box2d view = ShownAreaOf(DisplayFrame(*db, services.view), services.view).box;
    // Sorting the slots makes the entity order independent of the order in which the spatial
    // search returns them.
    std::vector<std::uint64_t> slots = services.index.Search(view);
    std::sort(slots.begin(), slots.end());
    BlockExtentsWalk walk;
    for (std::uint64_t slot : slots) {
        auto* entity = AcDbEntity::cast(db->objects().At(slot)->object.get());
        auto* layer = entity != nullptr ? AcDbLayerTableRecord::cast(PeekObject(entity->layerId())) : nullptr;
        // Skips slots holding no entity, invisible entities and entities on layers that are off or
        // frozen; an entity whose layer cannot be read is still written.
        if (entity == nullptr || entity->visibility() != AcDb::kVisible ||
            (layer != nullptr && (layer->isOff() || layer->isFrozen())))
            continue;
        out << "E " << entity->objectHandle().text() << ' ' << entity->dxfTypeName() << ' ' << ColourOf(*entity)
            << '\n';
        CurvePath path;
        AcDbExtents ext;
        // A curve whose path cannot be built falls through to the region, point and outline-box
        // cases.
        if (auto* curve = AcDbCurve::cast(entity); curve != nullptr && curve->buildPath(path)) {
            WritePath(out, path);
        } else if (auto* region = AcDbRegion::cast(entity)) {
            for (const CurvePath& loop : region->loops())
                WritePath(out, loop);
        } else if (auto* point = AcDbPoint::cast(entity)) {
            out << "P " << point->position().x << ' ' << point->position().y << '\n';
        } else if (entity->getGeomExtents(ext) == Acad::eOk) {
            // Entities without curves of their own show as their outline box.
            const AcGePoint3d& a = ext.minPoint();
            const AcGePoint3d& b = ext.maxPoint();
            // Traces the box corner to corner and drops Z: a box from 0,0 to 2,1 gives L 0 0 2 0,
            // L 2 0 2 1, L 2 1 0 1, L 0 1 0 0.
            out << "L " << a.x << ' ' << a.y << ' ' << b.x << ' ' << a.y << "\nL " << b.x << ' ' << a.y << ' ' << b.x
                << ' ' << b.y << "\nL " << b.x << ' ' << b.y << ' ' << a.x << ' ' << b.y << "\nL " << a.x << ' ' << b.y
                << ' ' << a.x << ' ' << a.y << '\n';
        }
    }
    return out.str();
}

// Cancel returns RTCAN. An empty name, or one that cannot be mapped to a file, prints a message
// and returns RTERROR.
int ReadSlideName(const char* prompt, std::string& name, std::string& path) {
    PromptReply reply = ReadReply(prompt);
    if (reply.cancel)
        return RTCAN;
    name = reply.text;
    if (name.empty() || !SlidePath(name, path)) {
        PrintToCommandLine(text::Format("\n无效的文件名 \"%s\"。", name));
        return RTERROR;
    }
    return RTNORM;
}

int MakeSlide() {
    std::string name, path;
    int rc = ReadSlideName("\n输入幻灯片文件名: ", name, path);
    if (rc != RTNORM)
        return rc;
    std::string picture = Picture(acdbHostApplicationServices()->workingDatabase());
    // Written beside and renamed, so that a failed write never leaves a partial slide.
    std::string temp = path + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << picture;
        // close flushes the stream, so checking it afterwards also catches a failure in the final
        // write.
        file.close();
        if (!file) {
            std::remove(temp.c_str());
            PrintToCommandLine(text::Format("\n无法写入幻灯片文件 \"%s\"。", name));
            return RTERROR;
        }
    }
    // When the rename fails, the temporary file is removed so that no ".part" file stays behind.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        PrintToCommandLine(text::Format("\n无法写入幻灯片文件 \"%s\"。", name));
        return RTERROR;
    }
    return RTNORM;
}

int ViewSlide() {
    std::string name, path;
    int rc = ReadSlideName("\n输入要观看的幻灯片文件名: ", name, path);
    if (rc != RTNORM)
        return rc;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        PrintToCommandLine(text::Format("\n找不到幻灯片文件 \"%s\"。", name));
        return RTERROR;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string slide = text.str();
    // A file shorter than the header compares unequal and is rejected.
    if (slide.compare(0, std::string(kHeader).size(), kHeader) != 0) {
        PrintToCommandLine(text::Format("\n\"%s\" 不是有效的幻灯片文件。", name));
        return RTERROR;
    }
    g_shown = slide;
    int entities = 0;
    // Counts entity records by each "\nE "; ++pos steps past the match. Every E line follows the
    // VIEW line, so none can sit at offset 0 unseen.
    for (std::size_t pos = 0; (pos = slide.find("\nE ", pos)) != std::string::npos; ++pos)
        ++entities;
    // Viewing only stores the slide text and logs its entity count to the transcript.
    ui::AppendTranscript(text::Format("vslide \"%s\": %d entities", name, entities));
    return RTNORM;
}

[[maybe_unused]] const bool registered = [] {
    RegisterBuiltinCommand("MSLIDE", MakeSlide);
    RegisterBuiltinCommand("VSLIDE", ViewSlide);
    return true;
}();

}  // namespace

const std::string& ShownSlide() { return g_shown; }

}  // namespace platform::cad
