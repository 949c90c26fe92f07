// gfx::CairoContext (see platform/graphics/CairoContext.h). Here because it lays out text: the text
// library links above the graphics library.
#include "platform/graphics/CairoContext.h"

#include <cairo-ft.h>
#include <sys/mman.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/text/GlyphCache.h"
#include "platform/text/TextLayout.h"

namespace gfx {

namespace {

constexpr int kMaxSide = 16384;

// Cairo's own faces, opened from the files the metrics come from. They have their own FreeType
// library: cairo locks its faces while it uses them, and the metrics code must not share them.
cairo_font_face_t* cairoFace(text::FaceId id) {
  static cairo_font_face_t* faces[text::kFaceCount] = {nullptr, nullptr, nullptr, nullptr};
  static std::once_flag once;
  std::call_once(once, [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    for (int i = 0; i < text::kFaceCount; ++i) {
      int index = 0;
      const auto id = static_cast<text::FaceId>(i);
      std::string path = text::fontFile(id, &index);
      FT_Face face = nullptr;
      if (path.empty() || FT_New_Face(lib, path.c_str(), index, &face) != 0) continue;
      // The emoji face draws its own colours (bitmap strikes, scaled to the size asked for).
      const int flags = id == text::FaceId::Emoji ? FT_LOAD_COLOR : 0;
      faces[i] = cairo_ft_font_face_create_for_ft_face(face, flags);  // kept for the process's life
    }
  });
  return faces[static_cast<int>(id)];
}

bool finite(const Rect& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
         std::isfinite(r.height());
}

}  // namespace

CairoContext::CairoContext(double width, double height, double scale) {
  scale_ = (std::isfinite(scale) && scale > 0) ? scale : 1.0;
  auto side = [&](double points) {
    double px = points * scale_;
    if (!std::isfinite(px) || px <= 0) return 0;
    return static_cast<int>(std::min<double>(std::ceil(px - 1e-9), kMaxSide));
  };
  pixelWidth_ = side(width);
  pixelHeight_ = side(height);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale_, scale_);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, opts);
  cairo_font_options_destroy(opts);
}

CairoContext::~CairoContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

Color CairoContext::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  if (!data) return Color::clear();
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t v;
  std::memcpy(&v, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  double a = ((v >> 24) & 0xFF) / 255.0;
  if (a == 0) return Color::clear();
  return {((v >> 16) & 0xFF) / 255.0 / a, ((v >> 8) & 0xFF) / 255.0 / a, (v & 0xFF) / 255.0 / a, a};
}

Color CairoContext::colorAt(Point p) const {
  return pixel(static_cast<int>(std::floor(p.x * scale_)), static_cast<int>(std::floor(p.y * scale_)));
}

void CairoContext::clear(Color c) {
  cairo_save(cr_);
  cairo_reset_clip(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

ImageRef CairoContext::toImage() const {
  std::vector<uint8_t> rgba(static_cast<size_t>(pixelWidth_) * pixelHeight_ * 4);
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  if (data) {
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < pixelHeight_; ++y) {
      for (int x = 0; x < pixelWidth_; ++x) {
        uint32_t v;
        std::memcpy(&v, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
        uint32_t a = v >> 24;
        uint8_t* out = &rgba[(static_cast<size_t>(y) * pixelWidth_ + x) * 4];
        if (a == 0) continue;
        auto un = [a](uint32_t c) {
          return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
        };
        out[0] = un((v >> 16) & 0xFF);
        out[1] = un((v >> 8) & 0xFF);
        out[2] = un(v & 0xFF);
        out[3] = static_cast<uint8_t>(a);
      }
    }
  }
  return std::make_shared<Image>(pixelWidth_, pixelHeight_, std::move(rgba), scale_);
}

std::optional<std::string> CairoContext::pngData() const {
  return encodePng(*toImage());
}

bool CairoContext::writePng(const std::string& path) const {
  return writePngFile(*toImage(), path);
}

void CairoContext::save() {
  stack_.push_back(state_);
  cairo_save(cr_);
}

void CairoContext::restore() {
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
  cairo_restore(cr_);
}

void CairoContext::translate(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    state_.degenerate = true;
    return;
  }
  cairo_translate(cr_, dx, dy);
}

void CairoContext::concat(const AffineTransform& t) {
  double det = t.a * t.d - t.b * t.c;
  // Cairo refuses singular matrices for good; a view scaled to nothing simply doesn't show.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
    state_.degenerate = true;
    return;
  }
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void CairoContext::roundedRectPath(const Rect& r, double radius) {
  double x = r.minX(), y = r.minY(), w = std::fabs(r.width()), h = std::fabs(r.height());
  radius = std::min({std::max(radius, 0.0), w / 2, h / 2});
  if (radius <= 0) {
    cairo_rectangle(cr_, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void CairoContext::clip(const Rect& r, double radius) {
  if (!finite(r)) {
    state_.degenerate = true;
    return;
  }
  cairo_new_path(cr_);
  roundedRectPath(r, radius);
  cairo_clip(cr_);
  if (radius > 0) state_.roundedClip = true;
}

void CairoContext::setAlpha(double alpha) {
  state_.alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

bool CairoContext::drawable() const {
  return !state_.degenerate && state_.alpha > 0;
}

void CairoContext::setColor(Color c) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * state_.alpha);
}

void CairoContext::fillRect(const Rect& r, Color c) {
  fillRoundedRect(r, 0, c);
}

void CairoContext::fillRoundedRect(const Rect& r, double radius, Color c) {
  if (!drawable() || c.isClear() || !finite(r)) return;
  cairo_new_path(cr_);
  roundedRectPath(r, radius);
  setColor(c);
  cairo_fill(cr_);
}

void CairoContext::fillEllipse(const Rect& r, Color c) {
  if (!drawable() || c.isClear() || !finite(r) || r.isEmpty()) return;
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  setColor(c);
  cairo_fill(cr_);
}

void CairoContext::strokeRect(const Rect& r, double radius, Color c, double lineWidth) {
  if (!drawable() || c.isClear() || !finite(r) || !(lineWidth > 0) || !std::isfinite(lineWidth)) return;
  cairo_new_path(cr_);
  roundedRectPath(r, radius);
  setColor(c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void CairoContext::strokeLine(Point from, Point to, Color c, double lineWidth) {
  if (!drawable() || c.isClear() || !(lineWidth > 0) || !std::isfinite(lineWidth)) return;
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
    return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  setColor(c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

namespace {

// Whether the picture holds all the pixels its size says, in the form it holds them.
bool wholePicture(const Image& image) {
  const size_t n = static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight());
  return image.hasDisplayPixels() ? image.displayPixels().size() >= n : image.rgba().size() >= n * 4;
}

// A surface over a picture's display pixels, without a copy: good while the picture lives.
cairo_surface_t* wrapDisplayPixels(const Image& image) {
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.displayPixels().data()));
  cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                           image.pixelHeight(), image.pixelWidth() * 4);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

}  // namespace

void CairoContext::drawImage(const Image& image, const Rect& r, ContentMode mode) {
  int w = image.pixelWidth(), h = image.pixelHeight();
  if (!drawable() || !finite(r) || r.isEmpty() || w <= 0 || h <= 0) return;
  if (!wholePicture(image)) return;
  if (image.hasDisplayPixels()) {
    if (cairo_surface_t* src = wrapDisplayPixels(image)) {
      paintSurface(src, image, r, mode);
      cairo_surface_destroy(src);
    }
    return;
  }
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(src);
    return;
  }
  cairo_surface_flush(src);
  unsigned char* data = cairo_image_surface_get_data(src);
  int stride = cairo_image_surface_get_stride(src);
  const uint8_t* in = image.rgba().data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = in + (static_cast<size_t>(y) * w + x) * 4;
      uint32_t a = p[3];
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      uint32_t v = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
      std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &v, 4);
    }
  }
  cairo_surface_mark_dirty(src);
  paintSurface(src, image, r, mode);
  cairo_surface_destroy(src);
}

namespace {

// An image's pixels as a cairo surface (premultiplied ARGB); nullptr when cairo refuses the size. A
// picture of display pixels is only wrapped.
cairo_surface_t* surfaceFromImage(const Image& image) {
  if (image.hasDisplayPixels()) return wrapDisplayPixels(image);
  const int w = image.pixelWidth(), h = image.pixelHeight();
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(src);
    return nullptr;
  }
  cairo_surface_flush(src);
  unsigned char* data = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  const uint8_t* in = image.rgba().data();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const uint8_t* p = in + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, p += 4) {
      const uint32_t a = p[3];
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
    }
  }
  cairo_surface_mark_dirty(src);
  return src;
}

// Where a picture's pixels land on the device: its source surface's size, the transform from source
// pixels to device pixels, and the integer device box cairo composites it within.
struct Placement {
  int srcW = 0, srcH = 0;
  double xx = 0, yx = 0, xy = 0, yy = 0, x0 = 0, y0 = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Placement&) const = default;
};

// The source filtered through `p` into a surface of the box's size, the same pixels a paint through the
// transform would give in that box. The filtering runs in the device's own coordinates, on a surface that
// reaches from the device's corner to the box: cairo fits the transform it hands pixman at the centre of
// the box, so the same transform and box sample at exactly the same places, where a transform moved to
// the box's corner would not. Only the box's rows of that surface are ever touched.
cairo_surface_t* placeSurface(cairo_surface_t* src, const Placement& p) {
  // Left unset: the paint writes every pixel of the box and nothing else is read. Mapped apart from the
  // heap, so only the box's rows ever become resident and all of it goes back at once: from the heap, a
  // few megabytes freed this way stayed with the process.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.x + p.w);
  if (stride <= 0) return nullptr;
  const size_t length = static_cast<size_t>(stride) * (p.y + p.h);
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  struct Unmap {
    size_t length;
    void operator()(void* at) const { munmap(at, length); }
  };
  std::unique_ptr<void, Unmap> pixels(mapped, Unmap{length});
  cairo_surface_t* device = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels.get()),
                                                                CAIRO_FORMAT_ARGB32, p.x + p.w, p.y + p.h, stride);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
  if (cairo_surface_status(device) != CAIRO_STATUS_SUCCESS || cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(device);
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_t* cr = cairo_create(device);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_clip(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, p.xx, p.yx, p.xy, p.yy, p.x0, p.y0);
  cairo_set_matrix(cr, &m);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(device);
  cairo_surface_flush(out);
  const unsigned char* from = cairo_image_surface_get_data(device);
  unsigned char* to = cairo_image_surface_get_data(out);
  const int fromStride = cairo_image_surface_get_stride(device), toStride = cairo_image_surface_get_stride(out);
  for (int row = 0; row < p.h; ++row)
    std::memcpy(to + static_cast<size_t>(row) * toStride,
                from + static_cast<size_t>(p.y + row) * fromStride + static_cast<size_t>(p.x) * 4,
                static_cast<size_t>(p.w) * 4);
  cairo_surface_mark_dirty(out);
  cairo_surface_destroy(device);
  return out;
}

// Converted pictures of live images, least recently used first out; at most kCacheBytes of pixels.
// Pictures of display pixels are painted from as they are: only their scaled copies are kept here.
class SurfaceCache {
 public:
  static constexpr size_t kCacheBytes = 16u << 20;
  static SurfaceCache& shared() {
    static SurfaceCache c;
    return c;
  }
  ~SurfaceCache() {
    for (auto& e : lru_) {
      cairo_surface_destroy(e.surface);
      if (e.scaled) cairo_surface_destroy(e.scaled);
      for (auto& k : e.places)
        if (k.surface) cairo_surface_destroy(k.surface);
    }
  }
  // A new reference to `src` (the image's surface or its scaled copy) filtered to the device as `p`
  // says, kept for the next frames that draw the picture at the same place; nullptr the first time a
  // place is seen (a picture on the move is painted directly, never copied for one frame only).
  cairo_surface_t* placed(const ImageRef& image, cairo_surface_t* src, const Placement& p) {
    // The box at most a quarter of the bound, and the device rows it is filtered on at most 64 MB.
    if (static_cast<size_t>(p.w) * p.h * 4 > kCacheBytes / 4 ||
        static_cast<size_t>(p.x + p.w) * (p.y + p.h) * 4 > (64u << 20))
      return nullptr;
    std::lock_guard lock(mutex_);
    Entry* e = lookup(image);
    if (!e) return nullptr;
    auto& places = e->places;
    auto it = std::find_if(places.begin(), places.end(), [&](const Place& k) { return k.at == p; });
    if (it == places.end()) {
      if (places.size() == kPlaces) dropPlace(*e, places.begin());
      places.push_back({p, nullptr});
      return nullptr;
    }
    // Most recently used last.
    std::rotate(it, it + 1, places.end());
    Place& k = places.back();
    if (!k.surface) {
      k.surface = placeSurface(src, p);
      if (!k.surface) return nullptr;
      bytes_ += static_cast<size_t>(p.w) * p.h * 4;
      placedBytes_ += static_cast<size_t>(p.w) * p.h * 4;
      cairo_surface_t* keep = cairo_surface_reference(k.surface);
      evict();
      evictPlaces(*e);
      return keep;
    }
    return cairo_surface_reference(k.surface);
  }
  // A new reference to the surface of `image` (the caller destroys it). With a size (pixels) that
  // shrinks the picture, a copy scaled down once to that size: scaling down well on every frame is
  // what a canvas spends most of its time on.
  cairo_surface_t* get(const ImageRef& image, int width = 0, int height = 0) {
    std::lock_guard lock(mutex_);
    Entry* e = lookup(image);
    if (!e) return nullptr;
    if (width <= 0 || height <= 0 || (width == image->pixelWidth() && height == image->pixelHeight()))
      return cairo_surface_reference(e->surface);
    if (!e->scaled || e->scaledW != width || e->scaledH != height) {
      cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      if (cairo_surface_status(small) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(small);
        return cairo_surface_reference(e->surface);
      }
      cairo_t* cr = cairo_create(small);
      cairo_scale(cr, double(width) / image->pixelWidth(), double(height) / image->pixelHeight());
      cairo_set_source_surface(cr, e->surface, 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(small);
      if (e->scaled) {
        bytes_ -= static_cast<size_t>(e->scaledW) * e->scaledH * 4;
        cairo_surface_destroy(e->scaled);
      }
      e->scaled = small;
      e->scaledW = width;
      e->scaledH = height;
      bytes_ += static_cast<size_t>(width) * height * 4;
      evict();
    }
    return cairo_surface_reference(e->scaled);
  }

 private:
  struct Place {
    Placement at;
    cairo_surface_t* surface;  // none until the place is seen a second time
  };
  struct Entry {
    std::weak_ptr<const Image> owner;
    cairo_surface_t* surface;
    size_t bytes;
    const Image* key;
    cairo_surface_t* scaled = nullptr;
    int scaledW = 0, scaledH = 0;
    std::vector<Place> places;  // a picture may show in a few places at once (a shared icon)
  };
  using Lru = std::list<Entry>;
  static constexpr size_t kPlaces = 6;
  // The copies for places, within the bound: about two screens of pictures at scale 2. A list scrolled
  // far leaves copies of places it will not draw again; the oldest pictures' go first.
  static constexpr size_t kPlacedBytes = 8u << 20;

  void dropPlace(Entry& e, std::vector<Place>::iterator k) {
    if (k->surface) {
      bytes_ -= static_cast<size_t>(k->at.w) * k->at.h * 4;
      placedBytes_ -= static_cast<size_t>(k->at.w) * k->at.h * 4;
      cairo_surface_destroy(k->surface);
    }
    e.places.erase(k);
  }
  // Drops the copies of the least recently used pictures, never those of `keep`, until they fit.
  void evictPlaces(const Entry& keep) {
    for (auto e = lru_.begin(); placedBytes_ > kPlacedBytes && e != lru_.end(); ++e)
      if (&*e != &keep)
        while (!e->places.empty()) dropPlace(*e, e->places.begin());
  }

  Entry* lookup(const ImageRef& image) {
    auto it = entries_.find(image.get());
    if (it != entries_.end()) {
      // The same address may belong to a newer image: the weak reference tells.
      if (it->second->owner.lock() == image) {
        lru_.splice(lru_.end(), lru_, it->second);
        return &*it->second;
      }
      drop(it);
    }
    cairo_surface_t* s = surfaceFromImage(*image);
    if (!s) return nullptr;
    // A wrapped picture's pixels are the picture's own.
    const size_t bytes =
        image->hasDisplayPixels() ? 0 : static_cast<size_t>(image->pixelWidth()) * image->pixelHeight() * 4;
    lru_.push_back({image, s, bytes, image.get(), nullptr, 0, 0, {}});
    entries_[image.get()] = std::prev(lru_.end());
    bytes_ += bytes;
    evict();
    return &lru_.back();
  }
  void evict() {
    while (bytes_ > kCacheBytes && lru_.size() > 1) drop(entries_.find(lru_.front().key));
    // Entries of images that are gone go too.
    for (auto e = lru_.begin(); e != lru_.end();) {
      auto next = std::next(e);
      if (e->owner.expired()) drop(entries_.find(e->key));
      e = next;
    }
  }
  void drop(std::map<const Image*, Lru::iterator>::iterator it) {
    if (it == entries_.end()) return;
    bytes_ -= it->second->bytes;
    if (it->second->scaled) {
      bytes_ -= static_cast<size_t>(it->second->scaledW) * it->second->scaledH * 4;
      cairo_surface_destroy(it->second->scaled);
    }
    while (!it->second->places.empty()) dropPlace(*it->second, it->second->places.begin());
    cairo_surface_destroy(it->second->surface);
    lru_.erase(it->second);
    entries_.erase(it);
  }
  std::mutex mutex_;
  Lru lru_;
  std::map<const Image*, Lru::iterator> entries_;
  size_t bytes_ = 0;
  size_t placedBytes_ = 0;
};

}  // namespace

namespace {

// The integer device box cairo composites a paint within (the clip's extents on the surface), with the
// transform from `cr`'s user space to the device; false when the transform turns or shears, or the box
// is not found whole.
bool compositeBox(cairo_t* cr, int surfaceW, int surfaceH, int* x, int* y, int* w, int* h) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0) return false;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  double v[4] = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  for (double& d : v) {
    const double n = std::round(d);
    if (!(std::fabs(d - n) < 1e-6)) return false;
    d = n;
  }
  const double left = std::max(v[0], 0.0), top = std::max(v[1], 0.0);
  const double right = std::min(v[2], double(surfaceW)), bottom = std::min(v[3], double(surfaceH));
  *x = static_cast<int>(left);
  *y = static_cast<int>(top);
  *w = right > left ? static_cast<int>(right - left) : 0;
  *h = bottom > top ? static_cast<int>(bottom - top) : 0;
  return true;
}

bool integerTranslation(const cairo_matrix_t& m) {
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0);
}

}  // namespace

void CairoContext::paintSurface(cairo_surface_t* src, const Image& image, const Rect& r, ContentMode mode,
                                const ImageRef* kept) {
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  Rect dst = imageRect(image.size(), r, mode);
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
  cairo_translate(cr_, dst.x(), dst.y());
  if (dst.width() > 0 && dst.height() > 0) {
    cairo_scale(cr_, dst.width() / w, dst.height() / h);
    cairo_set_source_surface(cr_, src, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr_, 0, 0, w, h);
    cairo_clip(cr_);
    // A picture shown frame after frame through a transform under a rounded clip is filtered once into
    // a copy at its device place, so each frame is a plain copy: under such a clip cairo composites row
    // by row, and each filtered row costs far more than a copied one. Under rectangles the filtered
    // paint is one pass, cheaper than making a copy, which would only pay for itself after many frames
    // (a playing clip's frames are each drawn once or twice).
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    int bx, by, bw, bh;
    cairo_surface_t* placed = nullptr;
    if (kept && state_.roundedClip && !integerTranslation(m) &&
        compositeBox(cr_, pixelWidth_, pixelHeight_, &bx, &by, &bw, &bh)) {
      if (bw == 0 || bh == 0) {  // clipped away
        cairo_restore(cr_);
        return;
      }
      placed = SurfaceCache::shared().placed(*kept, src, {w, h, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, bx, by, bw, bh});
      if (placed) {
        cairo_identity_matrix(cr_);
        cairo_set_source_surface(cr_, placed, bx, by);
      }
    }
    cairo_paint_with_alpha(cr_, state_.alpha);
    if (placed) cairo_surface_destroy(placed);
  }
  cairo_restore(cr_);
}

void CairoContext::drawCachedImage(const ImageRef& image, const Rect& r, ContentMode mode) {
  if (!image) return;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  if (!drawable() || !finite(r) || r.isEmpty() || w <= 0 || h <= 0) return;
  if (!wholePicture(*image)) return;
  // The picture's size on the device: a picture shrunk by more than a quarter is scaled down once.
  const Rect dst = imageRect(image->size(), r, mode);
  double xx = dst.width() / w, xy = 0, yx = 0, yy = dst.height() / h;
  cairo_user_to_device_distance(cr_, &xx, &xy);
  cairo_user_to_device_distance(cr_, &yx, &yy);
  const double kx = std::hypot(xx, xy), ky = std::hypot(yx, yy);
  int tw = 0, th = 0;
  if (std::isfinite(kx) && std::isfinite(ky) && (kx < 0.75 || ky < 0.75)) {
    tw = std::max(1, static_cast<int>(std::ceil(w * std::min(kx, 1.0))));
    th = std::max(1, static_cast<int>(std::ceil(h * std::min(ky, 1.0))));
  }
  // Display pixels drawn at about their size need no cache at all.
  cairo_surface_t* src = image->hasDisplayPixels() && tw == 0 ? wrapDisplayPixels(*image)
                                                              : SurfaceCache::shared().get(image, tw, th);
  if (!src) return;
  paintSurface(src, *image, r, mode, &image);
  cairo_surface_destroy(src);
}

void CairoContext::drawText(std::string_view utf8, const text::Font& font, Color c, Point baselineOrigin,
                            double kern) {
  if (!drawable() || c.isClear() || utf8.empty() || !(font.pointSize > 0)) return;
  if (!std::isfinite(baselineOrigin.x) || !std::isfinite(baselineOrigin.y)) return;
  auto glyphs = text::detail::lineGlyphs(utf8, font, std::isfinite(kern) ? kern : 0);
  setColor(c);
  cairo_set_font_size(cr_, font.pointSize);
  std::vector<cairo_glyph_t> run;
  for (size_t i = 0; i < glyphs.size();) {
    text::FaceId face = glyphs[i].face;
    run.clear();
    for (; i < glyphs.size() && glyphs[i].face == face; ++i)
      run.push_back({glyphs[i].glyph, baselineOrigin.x + glyphs[i].x, baselineOrigin.y});
    cairo_font_face_t* ff = cairoFace(face);
    if (!ff) continue;  // no font file: nothing to draw with
    cairo_set_font_face(cr_, ff);
    cairo_show_glyphs(cr_, run.data(), static_cast<int>(run.size()));
  }
}

void CairoContext::drawUnderline(Point baselineOrigin, double width, const text::Font& font, Color c) {
  if (!(width > 0)) return;
  auto m = text::fontMetrics(font);
  double thick = std::max(m.underlineThickness, 0.5);
  double top = baselineOrigin.y - m.underlinePosition - thick / 2;
  fillRect(Rect(baselineOrigin.x, top, width, thick), c);
}

void CairoContext::fillHighlight(const std::vector<Rect>& rects, double radius, Color c) {
  for (const auto& r : rects) fillRoundedRect(r, radius, c);
}

}  // namespace gfx
