/*
 * Vector, point and plane values with tolerance-based comparison. Normalizing divides by the
 * length, unless that length is within the tolerance's equalVector, when a zero vector results. A
 * length that overflows to infinity is first rescaled by the largest coordinate. Angles come from
 * atan2, so they stay defined for any finite input.
 */
#include "platform/cad/ge_types.h"

#include <algorithm>
#include <numbers>

AcGeTol AcGeContext::gTol;

const AcGeVector2d AcGeVector2d::kXAxis(1, 0);
const AcGeVector2d AcGeVector2d::kYAxis(0, 1);
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGeVector3d AcGeVector3d::kIdentity(1, 1, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGePlane AcGePlane::kXYPlane(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1));

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const {
    double len = length();
    // Coordinates near the largest double overflow the length: the direction is that of the
    // vector scaled down.
    if (std::isinf(len) && std::isfinite(x) && std::isfinite(y)) {
        double largest = std::max(std::abs(x), std::abs(y));
        // (1e308, 1e308) has an infinite length; scaled to (1, 1), its normal is about (0.7071,
        // 0.7071). One step suffices, since the scaled length is at most sqrt(2).
        return AcGeVector2d(x / largest, y / largest).normal(tol);
    }
    // A zero or near-zero vector gives (0, 0) rather than dividing by a tiny length.
    return len <= tol.equalVector() ? AcGeVector2d() : AcGeVector2d(x / len, y / len);
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) {
    *this = normal(tol);
    return *this;
}

double AcGeVector2d::angle() const {
    double a = std::atan2(y, x);
    if (a < 0)
        a += 2 * std::numbers::pi;
    // Adding 2π to a tiny negative angle can round to exactly 2π, which is mapped to 0, so the
    // result stays in [0, 2π).
    return a >= 2 * std::numbers::pi ? 0 : a;
}

double AcGeVector2d::angleTo(const AcGeVector2d& other) const {
    double cross = x * other.y - y * other.x;
    // The unsigned angle, in [0, π]: abs drops the direction of turn.
    return std::abs(std::atan2(cross, dotProduct(other)));
}

AcGeVector2d& AcGeVector2d::rotateBy(double a) {
    double c = std::cos(a), s = std::sin(a);
    *this = AcGeVector2d(x * c - y * s, x * s + y * c);
    return *this;
}

bool AcGeVector2d::isEqualTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
    double len = length();
    // Coordinates past 1e154 overflow the sum of their squares (a file's extrusion of (1e308, 0, 1)
    // would lose its direction): the direction is that of the vector scaled down.
    if (std::isinf(len) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
        double largest = std::max({std::abs(x), std::abs(y), std::abs(z)});
        // Again one step: the scaled length is at most sqrt(3).
        return AcGeVector3d(x / largest, y / largest, z / largest).normal(tol);
    }
    return len <= tol.equalVector() ? AcGeVector3d() : AcGeVector3d(x / len, y / len, z / len);
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) {
    *this = normal(tol);
    return *this;
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    // atan2 of the cross length and the dot gives [0, π] and keeps accuracy near 0 and π, where an
    // arccosine of the dot would lose it.
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

bool AcGeVector3d::isEqualTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    double a = length(), b = v.length();
    if (a <= tol.equalVector() || b <= tol.equalVector())
        return false;
    // The ratio is the sine of the angle between them, so opposite vectors also count as parallel.
    // A zero vector is parallel to nothing. The 1e-12 floor keeps a zero tolerance from demanding
    // exact alignment.
    return crossProduct(v).length() / (a * b) <= std::max(tol.equalVector(), 1e-12);
}
