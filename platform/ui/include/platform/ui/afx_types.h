// The framework's small value classes: points, sizes and rectangles.
#pragma once

#include <algorithm>

#include "platform/ui/window_types.h"

// Value classes that derive from the Windows POINT, SIZE and RECT records, so they pass wherever
// those records are expected and add arithmetic and tests on their fields. Rectangles are
// half-open: right and bottom lie just outside, so Width is right minus left and PtInRect excludes
// the right and bottom edges.
class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int px, int py) {
        x = px;
        y = py;
    }
    CPoint(POINT p) : POINT(p) {}
    // The macros sign-extend the low and high words, so lParam 0xFFFF0005 gives x 5 and y -1.
    explicit CPoint(LPARAM lParam) {
        x = GET_X_LPARAM(lParam);
        y = GET_Y_LPARAM(lParam);
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int width, int height) {
        cx = width;
        cy = height;
    }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size) : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates, so (0,0,5,5) centres at (2,2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // A width or height of zero or below counts as empty, so an unnormalised rectangle is empty
    // until NormalizeRect swaps its edges.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // For (0,0,10,10), the point (9,9) is inside and (10,5) is not.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void DeflateRect(int dx, int dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    void DeflateRect(int l, int t, int r, int b) {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    // Negates both amounts, so InflateRect(2,3) on (10,10,20,20) gives (8,7,22,23).
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class CDC;  // platform/ui/afx_dc.h
