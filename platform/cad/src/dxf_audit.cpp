/*
 * Mends, checks and regroups records read from a file, each function working in place on one tag
 * list or name and sharing no state with the others. The block scale, spline weight and ellipse
 * menders change only the tags they name and report what they changed, so the caller can say a
 * record was mended. The extended data check only reports faults, by item index, and changes
 * nothing. AddDimensionSubclasses reorders an R12 dimension's groups into the subclass layout of
 * later releases.
 */
#include "dxf_audit.h"
#include "dxf_common_codes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/cad/dxf_text_codec.h"
#include "platform/cad/xdata_rules.h"
#include "platform/text/gbk.h"
#include "symbol_name_rules.h"

namespace platform::cad {

// Every 41, 42 or 43 tag whose real is exactly 0 is set, not only the first one. Negative or tiny
// nonzero scales are left as read.
bool MendZeroScale(DxfTagList& tags) {
    bool mended = false;
    for (auto& tag : tags)
        if ((tag.code == 41 || tag.code == 42 || tag.code == 43) && tag.real == 0) {
            tag.real = 1;
            mended = true;
        }
    return mended;
}

// Counts 10 and 41 tags over the whole list. Nothing is added for a spline with no weights at all,
// which is not rational, or with at least as many weights as points. Example: 5 points and 3
// weights append two 41 tags of 1.0 at the end of the list and return 2.
int MendMissingWeights(DxfTagList& tags) {
    int points = 0, weights = 0;
    for (const auto& tag : tags) {
        points += tag.code == 10 ? 1 : 0;
        weights += tag.code == 41 ? 1 : 0;
    }
    if (weights == 0 || weights >= points)
        return 0;
    for (int i = weights; i < points; ++i)
        tags.push_back(DxfTag::Real(41, 1.0));
    return points - weights;
}

// The first 11, 40, 41 and 42 tags are taken, while a later 210 replaces an earlier one.
double MendEllipseAxes(DxfTagList& tags) {
    DxfTag *major = nullptr, *ratio = nullptr, *start = nullptr, *end = nullptr;
    AcGeVector3d normal(0, 0, 1);
    for (auto& tag : tags) {
        if (tag.code == 11 && major == nullptr)
            major = &tag;
        else if (tag.code == 40 && ratio == nullptr)
            ratio = &tag;
        else if (tag.code == 41 && start == nullptr)
            start = &tag;
        else if (tag.code == 42 && end == nullptr)
            end = &tag;
        else if (tag.code == 210)
            normal = AcGeVector3d(tag.point.x, tag.point.y, tag.point.z);
    }
    // Without both parameters the ellipse is whole (a turn back leaves it the same), unless one
    // of them is given alone.
    if (major == nullptr || ratio == nullptr || !(ratio->real > 1) || !std::isfinite(ratio->real) ||
        normal.isZeroLength() || (start == nullptr) != (end == nullptr))
        return 0;
    const double read = ratio->real;
    AcGeVector3d axis(major->point.x, major->point.y, major->point.z);
    // The new major axis is the unit normal crossed with the old major axis, scaled by the ratio.
    // Example: major (1,0,0), ratio 2 and normal (0,0,1) give (0,2,0) with ratio 0.5, so the new
    // minor axis has the old major's length 1.
    AcGeVector3d minor = normal.normal().crossProduct(axis) * read;
    major->point = AcGePoint3d(minor.x, minor.y, minor.z);
    ratio->real = 1 / read;
    if (start != nullptr) {
        // A quarter turn back, kept in the range the parameters were read in.
        constexpr double kTwoPi = 2 * std::numbers::pi;
        // Adding 1.5π equals going back π/2 modulo 2π. Both parameters move by the same amount, so
        // the sweep is kept. Example: start π and end 2π become 2.5π and 3.5π, then 0.5π and 1.5π.
        start->real += 1.5 * std::numbers::pi;
        end->real += 1.5 * std::numbers::pi;
        if (start->real >= kTwoPi) {
            start->real -= kTwoPi;
            end->real -= kTwoPi;
        }
    }
    // The ratio read is above 1 here, so a nonzero result always means the record was changed.
    return read;
}

std::vector<XDataFault> FindMalformedXDataItems(const DxfTagList& xdata) {
    std::vector<XDataFault> faults;
    // Holds the indexes of unclosed "{" braces as a stack, so each "}" closes the most recent one.
    std::vector<std::size_t> open;  // the opening braces of the application not closed yet
    auto unclosed = [&] {
        for (std::size_t at : open)
            faults.push_back({at, "an opening brace (1002) without its closing one"});
        open.clear();
    };
    for (std::size_t i = 0; i < xdata.size(); ++i) {
        const DxfTag& tag = xdata[i];
        const int code = tag.code;
        // A 1001 starts the next application, so any brace the previous one left open is reported
        // there.
        if (code == 1001) {
            unclosed();
            continue;
        }
        auto fault = [&](std::string why) { faults.push_back({i, std::move(why)}); };
        if (!IsXDataItemCode(code)) {
            fault("group code " + std::to_string(code) + ", which extended data does not hold");
        } else if (code == 1000 && tag.text.size() > kMaxXDataString) {
            fault("a string (1000) of " + std::to_string(tag.text.size()) + " bytes, above " +
                  std::to_string(kMaxXDataString));
        } else if (code == 1004 && tag.bytes.size() > kMaxXDataChunk) {
            fault("binary data (1004) of " + std::to_string(tag.bytes.size()) + " bytes, above " +
                  std::to_string(kMaxXDataChunk));
        } else if (code == 1002) {
            if (tag.text == "{")
                open.push_back(i);
            else if (tag.text == "}" && !open.empty())
                open.pop_back();
            else if (tag.text == "}")
                fault("a closing brace (1002) without its opening one");
            else
                fault("a brace (1002) of \"" + platform::text::TruncateGbk(tag.text, 40) + "\", neither { nor }");
        }
    }
    // Reports braces the last application left open.
    unclosed();
    // Unclosed braces are reported late, at the next 1001 or at the end, so sorting restores list
    // order. Each item gets at most one fault.
    std::sort(faults.begin(), faults.end(), [](const XDataFault& a, const XDataFault& b) { return a.item < b.item; });
    return faults;
}

bool NameSurvivesSaving(std::string_view name) {
    // The writer writes control characters as ^X and bytes that are no GBK character as escapes.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    // Any byte that EscapeInvalidGbk would change means the name cannot be read back as written.
    return EscapeInvalidGbk(name) == name;
}

std::string ReplaceRefusedCharacters(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        // Steps by whole characters, so a refused multibyte character becomes a single '_', and
        // the result can be shorter than the name.
        std::size_t len = SymbolNameCharLength(name, i);
        if (IsRefusedSymbolNameChar(name, i, len))
            out += '_';
        else
            out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

namespace {
// The subclass of a dimension kind and the groups it holds; all others but the entity's are the
// common dimension's.
struct DimensionKind {
    const char* subclass;
    std::vector<int> codes;
};

const DimensionKind* KindOf(long kind) {
    static const DimensionKind kinds[] = {
        {"AcDb2LineAngularDimension", {13, 14, 15, 16}},
        {"AcDbDiametricDimension", {15, 40}},
        {"AcDbRadialDimension", {15, 40}},
        {"AcDb3PointAngularDimension", {13, 14, 15}},
        {"AcDbOrdinateDimension", {13, 14}},
    };
    // Only the kinds 2 to 6 in the low four bits have subclass groups. Example: kind 3 maps to
    // kinds[1], the diametric one. Kinds 0, 1 and 7 to 15 give null and leave the tags as read.
    return kind >= 2 && kind <= 6 ? &kinds[kind - 2] : nullptr;
}

// Where an old release's dimension keeps the entity's part: the lineweight goes with it.
bool IsEntityCode(int code) { return IsCommonEntityCode(code) || code == kLineweightCode; }

}  // namespace

void AddDimensionSubclasses(DxfTagList& tags, long flags) {
    for (const auto& tag : tags)
        if (tag.code == 100)
            return;  // written by a release that has them
    const DimensionKind* kind = KindOf(flags & 0x0F);
    if (kind == nullptr)
        return;
    // Each tag goes to exactly one list, keeping its order within that list.
    DxfTagList entity, common, own;
    for (auto& tag : tags) {
        if (IsEntityCode(tag.code))
            entity.push_back(std::move(tag));
        else if (std::find(kind->codes.begin(), kind->codes.end(), tag.code) != kind->codes.end())
            own.push_back(std::move(tag));
        else
            common.push_back(std::move(tag));
    }
    // Result order: entity groups, 100 AcDbDimension, common groups, 100 with the kind's subclass,
    // then the kind's own groups. Example: for kind 4 (radial), 15 and 40 follow
    // AcDbRadialDimension, while 13 stays with the common groups.
    tags = std::move(entity);
    tags.push_back(DxfTag::String(100, "AcDbDimension"));
    for (auto& tag : common)
        tags.push_back(std::move(tag));
    tags.push_back(DxfTag::String(100, kind->subclass));
    for (auto& tag : own)
        tags.push_back(std::move(tag));
}

}  // namespace platform::cad
