#include "dxf_values.h"

#include <charconv>

#include "platform/cad/db_database.h"

namespace platform::cad {

namespace {
// True where a value read up to p ends its line: at a line feed, a CR before one, or the end of
// the text; the value then is just what was read, without blanks around it.
bool AtLineEnd(const char* p, const char* end) {
    return p == end || *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] == '\n'));
}

// A number as writers mostly put it on its line, digits with a sign and a point at most ("-12.5",
// "3400155.295179511"), read without the general parse. Only where its digits make a whole number
// of at most 2^53: that number and the power of ten (at most 10^19, there being at most 19 digits)
// are then both exact doubles, and one division rounds as the general parse does. False for
// anything else. `line` runs from the value on.
bool PlainDecimal(std::string_view line, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* p = line.data();
    const char* const end = p + line.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    // Digits past the nineteenth may wrap the whole number around; such numbers are refused below.
    std::uint64_t whole = 0;
    const char* const first = p;
    for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p - '0')) <= 9; ++p)
        whole = whole * 10 + digit;
    std::ptrdiff_t digits = p - first;
    std::ptrdiff_t places = 0;
    if (p != end && *p == '.') {
        const char* const afterPoint = ++p;
        for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p - '0')) <= 9; ++p)
            whole = whole * 10 + digit;
        places = p - afterPoint;
        digits += places;
    }
    if (!AtLineEnd(p, end) || digits == 0 || digits > 19 || whole > (std::uint64_t{1} << 53))
        return false;
    double d = static_cast<double>(whole);
    if (places > 0)
        d /= kPowersOfTen[places];
    value = negative ? -d : d;
    return true;
}

// A whole number of up to 18 digits with a minus at most, alone on its line; false for anything
// else.
bool PlainInteger(std::string_view line, std::int64_t& value) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    // Digits past the eighteenth may wrap the number around; such numbers are refused below.
    std::uint64_t n = 0;
    const char* const first = p;
    for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p - '0')) <= 9; ++p)
        n = n * 10 + digit;
    if (p == first || p - first > 18 || !AtLineEnd(p, end))
        return false;
    value = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}
}  // namespace

double DxfValues::Real(const DxfGroup& gr) const {
    double d = 0;
    if (PlainDecimal(gr.valueOnward(), d))
        return d;
    std::string_view v = TrimDxfValue(gr.value());
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || p != v.data() + v.size() || v.empty())
        DxfFail(DxfLineOf(g_, gr),
                "\"" + std::string(v.substr(0, 40)) + "\" is not a number (group " + std::to_string(gr.code) + ")");
    return d;
}

std::int64_t DxfValues::Integer(const DxfGroup& gr) const {
    std::int64_t n = 0;
    if (PlainInteger(gr.valueOnward(), n))
        return n;
    std::string_view v = TrimDxfValue(gr.value());
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || v.empty())
        DxfFail(DxfLineOf(g_, gr), "\"" + std::string(v.substr(0, 40)) + "\" is not a whole number (group " +
                                       std::to_string(gr.code) + ")");
    return n;
}

std::uint64_t DxfValues::HandleValue(const DxfGroup& gr) {
    // Hex digits alone on their line, as handles are written, are read where they stand.
    std::string_view line = gr.valueOnward();
    const char* p = line.data();
    const char* const end = p + line.size();
    std::uint64_t value = 0;
    int digits = 0;
    for (int d; p != end && (d = HexDigit(*p)) >= 0 && digits < 17; ++p, ++digits)
        value = value * 16 + static_cast<std::uint64_t>(d);
    if (digits > 0 && digits <= 16 && AtLineEnd(p, end))
        return value;
    std::string text(TrimDxfValue(gr.value()));
    return AcDbHandle(text.c_str()).value();
}

bool DxfValues::HandleOutOfRange(const DxfGroup& gr) {
    std::string_view v = TrimDxfValue(gr.value());
    while (!v.empty() && v.front() == '0')
        v.remove_prefix(1);
    for (char c : v)
        if (HexDigit(c) < 0)
            return false;
    return v.size() > 16 || (v.size() == 16 && v.find_first_not_of("Ff") == std::string_view::npos);
}

AcDbObjectId DxfValues::Resolve(std::uint64_t handle) const {
    AcDbObjectId id;
    if (handle != 0)
        db_.getAcDbObjectId(id, false, AcDbHandle(handle));
    return id;
}

// The groups of a record as tags, points joined and references resolved. Groups from 1001 on
// go to xdata when it is given.
DxfTagList DxfValues::Tags(const DxfRecord& r, DxfTagList* xdata, bool commonOnly) const {
    DxfTagList tags;
    // At most a tag a group; the list is short-lived.
    if (!commonOnly)
        tags.reserve(r.end - r.begin);
    TagsInto(r, tags, xdata, commonOnly);
    return tags;
}

void DxfValues::TagsInto(const DxfRecord& r, DxfTagList& tags, DxfTagList* xdata, bool commonOnly) const {
    tags.clear();
    DxfTagList* out = &tags;
    bool body = false;
    std::vector<bool> taken;
    for (std::size_t k = r.begin + 1; k < r.end; ++k) {
        const DxfGroup& gr = g_[k];
        if (gr.code == 999 || (!taken.empty() && taken[k - r.begin]))
            continue;
        // With commonOnly the class's own fields, read already, are passed over.
        if (commonOnly && gr.code == 100)
            body = true;
        if (body && gr.code != 1001 && out == &tags)
            continue;
        if (gr.code == 1001) {
            if (xdata == nullptr)
                break;
            out = xdata;
        }
        // Made in place: a tag is large, and moving it in would cost as much as making it.
        DxfTag& tag = out->emplace_back();
        tag.code = gr.code;
        switch (GroupKindOf(gr.code)) {
            case GroupValueKind::String:
                tag.text = Text(gr.value());
                break;
            case GroupValueKind::Real:
                // A y or z group whose x group is missing: kept as it stands in extended data
                // (R12 exports write points so), a fault elsewhere.
                if (out != xdata && IsPointFollowerCode(gr.code))
                    DxfFail(DxfLineOf(g_, gr), "coordinate group " + std::to_string(gr.code) + " without its x value");
                tag.real = Real(gr);
                break;
            case GroupValueKind::Point: {
                tag.point.x = Real(gr);
                if (k + 1 < r.end && g_[k + 1].code == gr.code + 10) {
                    tag.point.y = Real(g_[++k]);
                    if (k + 1 < r.end && g_[k + 1].code == gr.code + 20)
                        tag.point.z = Real(g_[++k]);
                    else
                        tag.flat = true;
                    break;
                }
                // Releases before R11 wrote all x groups of a record, then the y groups, then z.
                std::size_t y = LaterFollower(r, k, gr.code + 10, taken);
                if (y == r.end)
                    DxfFail(DxfLineOf(g_, gr), "point group " + std::to_string(gr.code) + " without its y value");
                tag.point.y = Real(g_[y]);
                std::size_t z = LaterFollower(r, k, gr.code + 20, taken);
                if (z != r.end)
                    tag.point.z = Real(g_[z]);
                else
                    tag.flat = true;
                break;
            }
            case GroupValueKind::Int16:
            case GroupValueKind::Int32:
            case GroupValueKind::Int64:
            case GroupValueKind::Bool:
                tag.integer = Integer(gr);
                break;
            case GroupValueKind::Name: {
                std::uint64_t h = HandleValue(gr);
                tag.id = Resolve(h);
                // A reference to something the host does not keep stays as the file wrote it.
                if (tag.id.isNull() && h != 0)
                    tag.text = std::string(TrimDxfValue(gr.value()));
                break;
            }
            case GroupValueKind::Binary: {
                std::string_view v = TrimDxfValue(gr.value());
                if (v.size() % 2 != 0)
                    DxfFail(DxfLineOf(g_, gr), "binary data of odd length");
                for (std::size_t b = 0; b < v.size(); b += 2) {
                    int hi = HexDigit(v[b]), lo = HexDigit(v[b + 1]);
                    if (hi < 0 || lo < 0)
                        DxfFail(DxfLineOf(g_, gr), "binary data that is not hexadecimal");
                    tag.bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
                }
                break;
            }
            case GroupValueKind::None:
                // Codes the host has no kind for are kept as the text they were written as.
                tag.text = std::string(gr.value());
                break;
        }
    }
}

// The first y or z group after the x group at k that no other point took, looked for up to the
// next point of the same code or the record's extended data; r.end when there is none.
std::size_t DxfValues::LaterFollower(const DxfRecord& r, std::size_t k, int code, std::vector<bool>& taken) const {
    if (taken.empty())
        taken.resize(r.end - r.begin);
    for (std::size_t j = k + 1; j < r.end; ++j) {
        if (g_[j].code == 1001 || g_[j].code == g_[k].code)
            break;
        if (g_[j].code == code && !taken[j - r.begin]) {
            taken[j - r.begin] = true;
            return j;
        }
    }
    return r.end;
}

}  // namespace platform::cad
