/*
 * Holds a NURBS curve as degree, control points, knots and optional weights, plus fit points,
 * flags and a normal, and evaluates it by de Boor's algorithm in homogeneous coordinates.
 * buildPath samples the curve into straight lines through getPointAtParam, which checks valid()
 * and the knot domain. DXF output writes the counts before the lists; input gathers the lists from
 * repeated tags and replaces control points, knots and weights together.
 */
#include "platform/cad/db_spline.h"

#include <cmath>

#include "dxf_direction.h"
#include "modify_guard.h"
#include "platform/cad/curve_path.h"

DERO_RX_DEFINE_MEMBERS(AcDbSpline, "SPLINE", AcDbCurve)

namespace {
// Straight lines per knot span in buildPath; more follow the curve more closely at the cost of
// more segments.
constexpr int kStepsPerSpan = 16;
}

AcDbSpline::AcDbSpline(int degree, bool /*rational*/, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& knots, const AcGeDoubleArray& weights)
    : degree_(degree),
      closed_(closed),
      periodic_(periodic),
      controlPoints_(controlPoints),
      knots_(knots),
      weights_(weights) {
    // Without knots a clamped uniform vector is made: degree+1 zeros, then 1 to n-degree-1, then
    // degree+1 copies of n-degree. E.g. 5 points of degree 2 give 0,0,0,1,2,3,3,3, the eight knots
    // valid() needs. Too few points or a degree below 1 leave the knots empty, so valid() fails.
    int n = controlPoints_.length();
    if (knots_.isEmpty() && n > degree_ && degree_ >= 1) {
        for (int i = 0; i <= degree_; ++i)
            knots_.append(0);
        for (int i = 1; i < n - degree_; ++i)
            knots_.append(i);
        for (int i = 0; i <= degree_; ++i)
            knots_.append(n - degree_);
    }
}

// Needs n+degree+1 knots and either no weights or one per control point; knot order is not
// checked.
bool AcDbSpline::valid() const {
    int n = controlPoints_.length();
    return degree_ >= 1 && n > degree_ && knots_.length() == n + degree_ + 1 &&
           (weights_.isEmpty() || weights_.length() == n);
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index >= controlPoints_.length())
        return Acad::eInvalidIndex;
    point = controlPoints_[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setControlPointAt(int index, const AcGePoint3d& point) {
    if (index < 0 || index >= controlPoints_.length())
        return Acad::eInvalidIndex;
    DERO_MODIFY(controlPoints_[index] = point);
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
    if (index < 0 || index >= fitPoints_.length())
        return Acad::eInvalidIndex;
    point = fitPoints_[index];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                           AcGePoint3dArray& controlPoints, AcGeDoubleArray& knots,
                                           AcGeDoubleArray& weights) const {
    degree = degree_;
    rational = isRational();
    closed = closed_;
    periodic = periodic_;
    controlPoints = controlPoints_;
    knots = knots_;
    weights = weights_;
    return Acad::eOk;
}

// Finds the span k, the last index from degree up to n-1 with knots[k] <= u, then blends its
// degree+1 weighted points. It expects valid() to hold, as getPointAtParam checks.
AcGePoint3d AcDbSpline::evaluate(double u) const {
    // de Boor in homogeneous coordinates.
    int n = controlPoints_.length();
    int k = degree_;
    while (k + 1 < n && knots_[k + 1] <= u)
        ++k;
    struct H {
        double x, y, z, w;
    };
    std::vector<H> d;
    for (int j = 0; j <= degree_; ++j) {
        const AcGePoint3d& p = controlPoints_[k - degree_ + j];
        double w = weights_.isEmpty() ? 1.0 : weights_[k - degree_ + j];
        d.push_back({p.x * w, p.y * w, p.z * w, w});
    }
    for (int r = 1; r <= degree_; ++r)
        for (int j = degree_; j >= r; --j) {
            int i = k - degree_ + j;
            double den = knots_[i + degree_ - r + 1] - knots_[i];
            // A zero knot gap, as at repeated knots, gives a=0 instead of dividing by zero.
            double a = den == 0 ? 0 : (u - knots_[i]) / den;
            H& cur = d[static_cast<std::size_t>(j)];
            const H& prev = d[static_cast<std::size_t>(j - 1)];
            cur = {(1 - a) * prev.x + a * cur.x, (1 - a) * prev.y + a * cur.y, (1 - a) * prev.z + a * cur.z,
                   (1 - a) * prev.w + a * cur.w};
        }
    const H& h = d[static_cast<std::size_t>(degree_)];
    // A zero final weight returns the unscaled sum instead of dividing.
    return h.w != 0 ? AcGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w) : AcGePoint3d(h.x, h.y, h.z);
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const {
    if (!valid())
        return Acad::eDegenerateGeometry;
    // The domain runs from knots[degree] to knots[n], e.g. 0 to 3 for the knots above; parameters
    // up to 1e-12 outside are accepted.
    double u0 = knots_[degree_], u1 = knots_[controlPoints_.length()];
    if (param < u0 - 1e-12 || param > u1 + 1e-12)
        return Acad::eInvalidInput;
    // The last span is closed at its end: evaluate just inside it.
    point = param >= u1 ? evaluate(u1 - 1e-12 * std::max(1.0, std::abs(u1))) : evaluate(param);
    return Acad::eOk;
}

bool AcDbSpline::buildPath(platform::cad::CurvePath& path) const {
    path = platform::cad::CurvePath();
    if (!valid())
        return false;
    double u0 = knots_[degree_], u1 = knots_[controlPoints_.length()];
    // One span per control point beyond the degree, at least one: 5 points of degree 2 give 3
    // spans and 48 lines. The last sample is u1 itself, so rounding cannot leave the path short of
    // the end, and each line carries its spline parameters.
    int spans = std::max(1, controlPoints_.length() - degree_);
    int steps = spans * kStepsPerSpan;
    AcGePoint3d prev;
    getPointAtParam(u0, prev);
    for (int i = 1; i <= steps; ++i) {
        double p0 = u0 + (u1 - u0) * (i - 1) / steps, p1 = i == steps ? u1 : u0 + (u1 - u0) * i / steps;
        AcGePoint3d next;
        getPointAtParam(p1, next);
        path.AddLine(prev, next, p0, p1);
        prev = next;
    }
    // closed only marks the path; no closing segment is added.
    path.closed = closed_;
    return true;
}

void AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbCurve::dxfOutFields(filer);
    filer->writeSubclass("AcDbSpline");
    filer->writeVector(210, normal_);
    // Bit 1 is closed, 2 periodic and 4 rational; 8 is always set.
    int flags = (closed_ ? 1 : 0) | (periodic_ ? 2 : 0) | (isRational() ? 4 : 0) | 8;
    filer->writeInt(70, flags);
    filer->writeInt(71, degree_);
    filer->writeInt(72, knots_.length());
    filer->writeInt(73, controlPoints_.length());
    filer->writeInt(74, fitPoints_.length());
    for (double k : knots_)
        filer->writeReal(40, k);
    for (int i = 0; i < controlPoints_.length(); ++i) {
        filer->writePoint(10, controlPoints_[i]);
        // Weights made short through the constructor are written as 1, as the reader takes them.
        if (isRational())
            filer->writeReal(41, i < weights_.length() ? weights_[i] : 1.0);
    }
    for (const auto& p : fitPoints_)
        filer->writePoint(11, p);
}

Acad::ErrorStatus AcDbSpline::dxfInFields(const AcDbDxfFiler* filer) {
    AcGePoint3dArray control, fit;
    AcGeDoubleArray knots, weights;
    // 10, 11, 40 and 41 may repeat and are gathered in order.
    for (const auto& tag : filer->tags()) {
        if (tag.code == 10)
            control.append(tag.point);
        else if (tag.code == 11)
            fit.append(tag.point);
        else if (tag.code == 40)
            knots.append(tag.real);
        else if (tag.code == 41)
            weights.append(tag.real);
    }
    // The normal of a planar spline; a non-planar one has none and keeps the one it has.
    const auto* normal = filer->find(210);
    // Unlike the point and polyline readers, a zero-length 210 is rejected, because a given normal
    // is always stored. All checks come before the base fields are read.
    if (!platform::cad::IsFiniteDirection(normal) ||
        (normal != nullptr && AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength()))
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Degree and flags are read on their own.
    if (const auto* t = filer->find(71))
        degree_ = static_cast<int>(t->integer);
    if (const auto* t = filer->find(70)) {
        closed_ = (t->integer & 1) != 0;
        periodic_ = (t->integer & 2) != 0;
    }
    // Control points, knots and weights change only together and only when the record has control
    // points; missing knots or weights then become empty.
    if (!control.isEmpty()) {
        controlPoints_ = control;
        knots_ = knots;
        weights_ = weights;
    }
    // Fit points are replaced only when the record has some.
    if (!fit.isEmpty())
        fitPoints_ = fit;
    if (normal != nullptr)
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    return Acad::eOk;
}
