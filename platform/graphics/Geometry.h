/*
 * Plain value types for geometry in points. Rect handles negative sizes through its min/max
 * accessors, AffineTransform composes and inverts row-vector matrices, and Color keeps its
 * channels as doubles from 0 to 1.
 */
#pragma once
// Points, sizes, rectangles, insets, affine transforms and colours, in points (not pixels).

#include <cmath>
#include <cstdint>

namespace gfx {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // fmin and fmax make a negative width extend to the left: Rect(10, 0, -4, 1) spans x from 6 to
  // 10.
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Half-open: a point on maxX or maxY is outside, so two adjoining rectangles never both contain
  // it.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  Rect intersection(const Rect& o) const {
    double x0 = std::fmax(minX(), o.minX()), y0 = std::fmax(minY(), o.minY());
    double x1 = std::fmin(maxX(), o.maxX()), y1 = std::fmin(maxY(), o.maxY());
    // Rectangles that only touch, or do not meet at all, give an empty Rect at the origin.
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect insetBy(double dx, double dy) const {
    // Insets come off both sides, so more than half the size leaves a negative width, which
    // isEmpty reports.
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  bool operator==(const Rect&) const = default;
};
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// [a b 0; c d 0; tx ty 1], applied as x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static AffineTransform identity() { return {}; }
  static AffineTransform rotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    // Snap tiny values so quarter turns stay exact.
    auto snap = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
    // cos(pi/2) comes out at about 6e-17 and snaps to 0, so rotation(pi/2) is exactly {0, 1, -1,
    // 0}.
    return {snap(cs), snap(sn), snap(-sn), snap(cs), 0, 0};
  }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this then o
  AffineTransform concat(const AffineTransform& o) const {
    // Mapping a point by the result equals this.apply followed by o.apply: translation(1,
    // 0).concat(scale(2, 2)) sends (0, 0) to (2, 0).
    return {a * o.a + b * o.c,         a * o.b + b * o.d,         c * o.a + d * o.c,
            c * o.b + d * o.d,         tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
  }
  AffineTransform inverted() const {
    double det = a * d - b * c;
    // A singular matrix, with determinant 0, comes back unchanged instead of dividing by zero.
    if (det == 0) return *this;
    // For translation(3, 5) this gives tx -3 and ty -5.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  bool operator==(const AffineTransform&) const = default;
};

struct Color {
  double r = 0, g = 0, b = 0, a = 0;  // 0..1
  // Channels from 0 to 255 map to 0 to 1, so rgb(255, 128, 0) has g of about 0.502.
  static Color rgb(int r, int g, int b, double alpha = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, alpha}; }
  static Color white(double w, double alpha = 1.0) { return {w, w, w, alpha}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  // Any alpha at or below zero counts as clear, whatever the colour channels hold.
  bool isClear() const { return a <= 0; }
  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  bool operator==(const Color&) const = default;
};

}  // namespace gfx
