// The objects file: its records read and written field by field. Every count,
// index, nesting level and string the file gives is bounded before use, and
// a file that breaks a bound is refused whole.
#include "objects/file/codec.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char kSignature[3] = {'z', 'a', 'o'};
constexpr int kColorBytes = 13;    // a swatch as stored from version 6
constexpr int kOldColorBytes = 4;  // before: blue, green, red, alpha (stops red, green, blue, alpha)
constexpr int kFontBytes = 144;
constexpr int kOldPathBytes = 144;  // a bitmap fill's path field before version 5
constexpr int kLayerBytes = 4 + LAYER_NAMESIZE;
constexpr int kLineBytes = 16;  // a text line at least: three values and the end of its list
constexpr int kPointBytes = 28;
// More points than a path of any real drawing; keeps a lying count in a file
// of unknown size from asking for gigabytes.
constexpr int32_t kMaxPathPoints = 1 << 22;

// A bitmap fill found in the file, looked up once the whole file has been read.
struct PendingFill {
  // Points into a node's own attributes, which stay where they are while the node is linked into
  // its list.
  ObjAttributes *attributes;
  char path[OBJFILE_PATHSIZE];
  int32_t formatId, imageNumber;
};

// State of one read. The first failure sets rc and later ones do not change it. bad and noMemory
// return false, so a caller can record an error and fail in one statement. Values are read in
// runs, with ended asked after a run instead of after each value.
struct Reading {
  CodecReader *in;
  int version;
  int64_t size;  // -1 when unknown
  int rc = ZE_OK;
  std::vector<PendingFill> fills;

  int32_t i32() { return (int32_t)in->le32(); }
  bool bad(const char *what) {
    if (rc == ZE_OK) {
      rc = ZE_UNSUPPORTED;
      CodecSetError("Objects file: %s (byte %lld)", what, (long long)in->tell());
    }
    return false;
  }
  bool noMemory() {
    if (rc == ZE_OK) rc = ZE_NOMEM;
    return false;
  }
  // True (and the read failed) once the file has ended.
  bool ended() {
    if (in->failed) bad("the file ends too soon");
    return in->failed;
  }
  // A count from the file: 0..limit, and no more entries of `each` bytes
  // than the file has left.
  bool count(int32_t n, int32_t limit, int64_t each, const char *what) {
    if (in->failed) return bad("the file ends too soon");
    // The product is taken in 64 bits so that it cannot wrap. With 100 bytes left, a path of 3
    // points needs 84 and passes, while 4 points need 112 and are refused. When the size is
    // unknown only the limit holds.
    if (n < 0 || n > limit || (size >= 0 && (int64_t)n * each > size - in->tell())) return bad(what);
    return true;
  }
  // Records the failure in rc itself, so callers need only test for null and return false.
  void *allocate(size_t bytes, int line) {
    void *p = ObjAllocate(bytes, "objio", line);
    if (!p) noMemory();
    return p;
  }
};

// The byte order is the one WriteColor uses, and the two must change together. The reserved bytes
// are not in the file and are zeroed.
void SetSwatch(ColorSwatch *c, const uint8_t *b) {
  c->blue = b[0], c->green = b[1], c->red = b[2], c->alpha = b[3];
  c->saturation = b[4], c->lightness = b[5], c->hue = b[6], c->alpha2 = b[7];
  c->yellow = b[8], c->magenta = b[9], c->cyan = b[10], c->black = b[11], c->alpha3 = b[12];
  c->reserved[0] = c->reserved[1] = c->reserved[2] = 0;
}

// Before version 6 a colour was four bytes; the other fields are cleared and the swatch goes
// through ConvertSwatchColor. stop picks the byte order of those old files: 10, 20, 30 means red
// 10 in a ramp stop but blue 10 elsewhere. From version 6 on it has no effect.
void ReadColor(Reading &r, ColorSwatch *c, bool stop) {
  // Zeroed so that a read cut short leaves defined bytes; the caller learns of the failure through
  // ended.
  uint8_t b[kColorBytes] = {};
  if (r.version >= 6) {
    r.in->read(b, kColorBytes);
    SetSwatch(c, b);
    return;
  }
  r.in->read(b, kOldColorBytes);
  *c = {};
  if (stop)
    c->red = b[0], c->green = b[1], c->blue = b[2];
  else
    c->blue = b[0], c->green = b[1], c->red = b[2];
  c->alpha = b[3];
  ConvertSwatchColor(c, 0);
}

// Old files kept the ramp centre in another unit.
int32_t OldCenter(int32_t v) {
  // 116 old units make 1000, so 58 gives 500. The value comes straight from the file, hence the
  // 64-bit product. A result too large is pinned to the int32_t limits, which AttributeOutOfRange
  // then refuses.
  int64_t scaled = (int64_t)v * 1000 / 116;
  return scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : (int32_t)scaled;
}

// The range has a hole at 4, so comparing with its two ends is not enough.
bool KnownFillKind(int32_t kind) { return kind >= FILLKIND_NONE && kind <= FILLKIND_LINEAR && kind != 4; }

// Sizes are kept in document units: at most this many to an image pixel (a
// picture one pixel across has 32768 of them).
constexpr int32_t kMostUnitsPerPixel = 32768;

// Each attribute within what the settings can give it (sizes the largest
// number of pixels, on the smallest picture), so that no later sum or
// product of them overflows and no drawing asks for a buffer of them: the
// first field outside, or none.
const char *AttributeOutOfRange(const ObjAttributes &a) {
  struct Bound {
    const char *name;
    int32_t value, low, high;
  };
  // The largest limit, 32767 * 32768 = 1073709056, still fits an int32_t.
  const Bound bounds[] = {
      {"edge transparency", a.edgeTransparency, 0, 255},
      {"edge dot width", a.edgeSizeX, 0, 9999 * kMostUnitsPerPixel},
      {"edge dot height", a.edgeSizeY, 0, 9999 * kMostUnitsPerPixel},
      {"edge dot angle", a.edgeAngle, 0, 359},
      {"edge softness", a.edgeSoftness, 0, 32767 * kMostUnitsPerPixel},
      {"softness", a.softness, 0, 32767 * kMostUnitsPerPixel},
      {"transparency", a.transparency, 0, 255},
      {"ramp angle", a.rampAngle, 0, 3599},
      // Thousandths of the box: the centre may lie well outside it.
      {"ramp centre", a.rampCenterX, -100000, 100000},
      {"ramp centre", a.rampCenterY, -100000, 100000},
      {"ramp table start", a.rampFirst, 0, RAMP_TABLE_ENTRIES - 1},
      {"ramp table length", a.rampLength, 0, RAMP_TABLE_ENTRIES},
      {"shadow offset", a.shadowOffset, 0, 9999 * kMostUnitsPerPixel},
      {"shadow angle", a.shadowAngle, 0, 3599},
      {"shadow softness", a.shadowSoftness, 0, 127 * kMostUnitsPerPixel},
      {"shadow transparency", a.shadowTransparency, 0, 255},
  };
  for (const Bound &b : bounds)
    if (b.value < b.low || b.value > b.high) return b.name;
  return nullptr;
}

// Reads the fields in stored order, which WriteAttributes repeats for the current version. The
// block that came with version 7 is passed over for older files, and its fields keep what ObjNew
// gave them. The range test comes last, once old units have been converted.
bool ReadAttributes(Reading &r, ObjAttributes *a) {
  uint8_t lead[4];
  r.in->read(lead, sizeof lead);
  a->edgePlacement = lead[0], a->translucent = lead[1], a->blend = lead[2], a->openOutline = lead[3];
  a->edgeTransparency = r.i32();
  a->edgeStyle = r.i32();
  a->edgeSizeX = r.i32();
  a->edgeSizeY = r.i32();
  a->edgeAngle = r.i32();
  ReadColor(r, &a->edgeColor, false);
  a->transparency = r.i32();
  a->fillKind = r.i32();
  a->rampAngle = r.i32();
  a->rampCenterX = r.i32();
  a->rampCenterY = r.i32();
  a->rampFirst = r.i32();
  a->rampLength = r.i32();
  if (r.ended()) return false;
  // Tested before going on, since the kind decides whether a ramp table or a bitmap path follows
  // in the file.
  if (!KnownFillKind(a->fillKind)) return r.bad("an unknown fill kind");
  if (r.version < 5) a->rampCenterX = OldCenter(a->rampCenterX), a->rampCenterY = OldCenter(a->rampCenterY);
  if (FillKindHasTable(a->fillKind)) {
    // The table has a fixed length, so count and limit are the same here. What the call really
    // asks is whether the file still has room for the table, before memory is taken for it.
    if (!r.count(RAMP_TABLE_ENTRIES, RAMP_TABLE_ENTRIES, r.version >= 6 ? kColorBytes : kOldColorBytes,
                 "a ramp table beyond the end"))
      return false;
    a->rampTable = (ColorSwatch *)r.allocate(sizeof(ColorSwatch) * RAMP_TABLE_ENTRIES, __LINE__);
    if (!a->rampTable) return false;
    for (int i = 0; i < RAMP_TABLE_ENTRIES; i++) ReadColor(r, &a->rampTable[i], false);
  }
  for (RampStop &s : a->stops) {
    s.values[0] = r.i32();
    s.values[1] = r.i32();
    ReadColor(r, &s.color, true);
  }
  if (a->fillKind == FILLKIND_BITMAP) {
    // The path starts as zeros, so the shorter field of old versions leaves zeros behind it. The
    // -1 and 0 remain for versions below 8, which stored neither number.
    PendingFill fill = {a, {}, -1, 0};
    const size_t field = r.version >= 5 ? (size_t)OBJFILE_PATHSIZE : kOldPathBytes;
    r.in->read(fill.path, field);
    if (r.ended()) return false;
    // The path is later used as a string, so without a zero byte inside the field it would be read
    // past its end.
    if (!memchr(fill.path, 0, field)) return r.bad("a bitmap fill's path without its end");
    if (r.version >= 8) fill.formatId = r.i32(), fill.imageNumber = r.i32();
    a->bitmapFillMode = r.version >= 3 ? r.i32() : 0;
    r.fills.push_back(fill);
  }
  if (r.version >= 7) {
    a->edgeSoftness = r.i32();
    a->softness = r.i32();
    a->spareByte = r.in->u8();
    for (int32_t &w : a->spareWords) w = r.i32();
    a->shadowOn = r.in->u8();
    a->shadowBehind = r.in->u8();
    a->shadowOffset = r.i32();
    a->shadowAngle = r.i32();
    a->shadowSoftness = r.i32();
    a->shadowTransparency = r.i32();
    ReadColor(r, &a->spareColor, false);
    ReadColor(r, &a->shadowColor, false);
    // Done before the range test, so nothing a version 7 file holds in these four numbers can get
    // it refused. shadowOn stays as it was read.
    if (r.version == 7) {
      // Version 7 stored shadows that never took effect: they come back as a
      // new object's, cast behind.
      a->shadowOffset = 5, a->shadowAngle = 0, a->shadowSoftness = 3, a->shadowTransparency = 255;
      a->shadowBehind = 1;
    }
  }
  if (r.ended()) return false;
  if (const char *field = AttributeOutOfRange(*a)) {
    char what[64];
    snprintf(what, sizeof what, "a %s out of its range", field);
    return r.bad(what);
  }
  return true;
}

bool ReadList(Reading &r, ObjList *list, int depth);

// A text is a line count, the settings its version has, and then for each line three values and a
// glyph list. Version 1 stored no settings, and the second font came with version 5.
bool ReadText(Reading &r, ObjectNode *node, int depth) {
  ObjTextBody *text = (ObjTextBody *)r.allocate(sizeof(ObjTextBody), __LINE__);
  if (!text) return false;
  // Attached at once, so that the node already owns it if a later step fails and ReadObject frees
  // the node. ReadBody does the same with its bodies.
  node->body = text;
  const int32_t lines = r.i32();
  r.i32();  // reserved
  ObjTextSettings &s = text->settings;
  if (r.version >= 2) {
    s.first = r.i32();
    r.i32(), r.i32();  // reserved
    for (int32_t &v : s.values1) v = r.i32();
    r.i32();  // reserved
    r.in->read(s.font, kFontBytes);
    for (int32_t &v : s.values2) v = r.i32();
    s.value3 = r.i32();
    if (r.ended()) return false;
    if (!memchr(s.font, 0, kFontBytes)) return r.bad("a font name without its end");
  }
  if (r.version >= 5) {
    s.secondFont = r.i32();
    if (s.secondFont) {
      for (int32_t &v : s.secondValues) v = r.i32();
      r.in->read(s.secondBytes, sizeof s.secondBytes);
      // The second name is not stored: it is the first font's name, cut if need be to leave room
      // for the ending zero.
      const size_t n = strnlen(s.font, sizeof s.secondName - 1);
      memcpy(s.secondName, s.font, n);
      s.secondName[n] = 0;
    }
  }
  // The count was read at the start but is tested only here, because the bytes left must be
  // measured after the settings, where the lines begin.
  if (!r.count(lines, OBJFILE_MAXLINES, kLineBytes, "a text's line count")) return false;
  if (lines > 0) {
    text->lines = (ObjTextLine *)r.allocate(sizeof(ObjTextLine) * (size_t)lines, __LINE__);
    if (!text->lines) return false;
    text->lineCount = lines;
  }
  for (int32_t i = 0; i < lines; i++) {
    ObjTextLine &line = text->lines[i];
    line.reserved = r.i32();
    line.y = r.i32();
    // Kept as a plain value. The glyph list ends at its own zero marker, not after this many
    // entries.
    line.glyphCount = r.i32();
    if (!ReadList(r, &line.glyphs, depth + 1)) return false;
  }
  return true;
}

// The type picks the layout: four coordinates for a rectangle or oval, a counted array of points
// for a path, ReadText for a text, and a nested list for the rest. ReadObject has already refused
// types above OBJ_CLIPPED, so none of those falls into the last case.
bool ReadBody(Reading &r, ObjectNode *node, int depth) {
  if (node->type == OBJ_RECT || node->type == OBJ_OVAL) {
    PixelRect *rect = (PixelRect *)r.allocate(sizeof(PixelRect), __LINE__);
    if (!rect) return false;
    node->body = rect;
    rect->left = r.i32(), rect->top = r.i32(), rect->right = r.i32(), rect->bottom = r.i32();
    return !r.ended();
  }
  if (ObjIsPath(node->type)) {
    const int32_t n = r.i32();
    if (!r.count(n, kMaxPathPoints, kPointBytes, "a path's point count")) return false;
    PathBody *path = (PathBody *)r.allocate(sizeof(PathBody), __LINE__);
    if (!path) return false;
    node->body = path;
    // An empty path is valid and gets a body without a point array.
    if (n == 0) return true;
    path->points = (PathPoint *)r.allocate(sizeof(PathPoint) * (size_t)n, __LINE__);
    if (!path->points) return false;
    path->count = n;
    for (PathPoint *p = path->points; p < path->points + n; p++) {
      p->x = r.i32(), p->y = r.i32();
      p->inX = r.i32(), p->inY = r.i32();
      p->outX = r.i32(), p->outY = r.i32();
      p->flags = r.i32();
    }
    return !r.ended();
  }
  if (node->type == OBJ_TEXT) return ReadText(r, node, depth);
  ObjList *children = (ObjList *)r.allocate(sizeof(ObjList), __LINE__);
  if (!children) return false;
  node->body = children;
  return ReadList(r, children, depth + 1);
}

// Returns an object the caller owns, or null with rc set. A node that fails half way is freed here
// and so never enters a list.
ObjectNode *ReadObject(Reading &r, int depth) {
  const uint8_t type = r.in->u8();
  if (r.ended()) return nullptr;
  if (type > OBJ_CLIPPED) {
    r.bad("an unknown object type");
    return nullptr;
  }
  ObjectNode *node = ObjNew();
  if (!node) {
    r.noMemory();
    return nullptr;
  }
  node->type = type;
  node->kind = r.version >= 4 ? r.i32() : 0;
  node->flags = r.in->u8();
  for (PixelRect *rect : {&node->extent, &node->bodyBounds})
    rect->left = r.i32(), rect->top = r.i32(), rect->right = r.i32(), rect->bottom = r.i32();
  if (r.version >= 2) {
    PixelRect &s = node->secondRect;
    s.left = r.i32(), s.top = r.i32(), s.right = r.i32(), s.bottom = r.i32();
  }
  node->layerId = r.version >= 7 ? r.i32() : 0;  // the table index until the layers are placed
  bool ok = !r.ended() && ReadAttributes(r, node->attributes);
  if (ok) {
    ObjFrame &f = *node->frame;
    f.centerX = r.i32(), f.centerY = r.i32(), f.skew = r.i32();
    f.baseWidth = r.i32(), f.baseHeight = r.i32(), f.width = r.i32(), f.height = r.i32();
    f.rotation = r.i32(), f.offsetX = r.i32(), f.offsetY = r.i32();
    ok = !r.ended() && ReadBody(r, node, depth);
  }
  if (!ok) {
    ObjFree(node);
    return nullptr;
  }
  return node;
}

// A list is a run of nonzero markers, each followed by an object, and a zero marker to end it.
// ReadObject, ReadBody and ReadText lead back here for nested lists, so the depth test is what
// bounds the recursion. Objects appended before a failure stay in the list, and whoever owns the
// list frees them.
bool ReadList(Reading &r, ObjList *list, int depth) {
  if (depth > OBJFILE_MAXDEPTH) return r.bad("objects nested too deep");
  for (;;) {
    const int32_t marker = r.i32();
    if (r.ended()) return false;
    if (marker == 0) return true;
    ObjectNode *node = ReadObject(r, depth);
    if (!node) return false;
    ObjListAppend(list, node);
  }
}

// The list goes to *out before its records are read, so ReadObjFile can free it after a failure.
// No ids are set here; ObjFilePlaceLayers gives them.
bool ReadLayerTable(Reading &r, LayerList **out) {
  const int32_t n = r.i32();
  if (!r.count(n, OBJFILE_MAXLAYERS, kLayerBytes, "a layer count")) return false;
  LayerList *list = (LayerList *)calloc(1, sizeof(LayerList));
  if (!list) return r.noMemory();
  *out = list;
  if (n == 0) return true;
  list->records = (LayerRecord *)calloc((size_t)n, sizeof(LayerRecord));
  if (!list->records) return r.noMemory();
  list->count = n;
  for (int32_t i = 0; i < n; i++) {
    LayerRecord &layer = list->records[i];
    layer.flags = r.in->le32();
    r.in->read(layer.name, LAYER_NAMESIZE);
    if (r.ended()) return false;
    if (!memchr(layer.name, 0, LAYER_NAMESIZE)) return r.bad("a layer name without its end");
  }
  return true;
}

// ---- Placing the layers

int32_t LastActive(const LayerList *list) {
  for (int32_t i = list->count - 1; i >= 0; i--)
    if (list->records[i].flags & LAYER_ACTIVE) return i;
  return -1;
}

// Makes the layer at index the only active one, when there is one.
void MakeCurrent(LayerList *list, int32_t index) {
  if (index < 0 || index >= list->count) return;
  for (int32_t i = 0; i < list->count; i++) list->records[i].flags &= ~LAYER_ACTIVE;
  list->records[index].flags |= LAYER_ACTIVE;
  list->current = index;
}

// Stored layer indexes into ids: table index i is the layer of id first + i
// when the table has entries, else every object goes to fallback.
struct IdMap {
  int32_t tableCount;
  uint32_t first;
  uint32_t fallback;
  // An index outside the table counts as 0: with tableCount 3 and first 8, index 2 gives 10 and
  // index 7 gives 8.
  int32_t id(int32_t index) const {
    if (tableCount <= 0) return (int32_t)fallback;
    return (int32_t)(first + (uint32_t)(index < 0 || index >= tableCount ? 0 : index));
  }
};

// Overwrites each stored index with an id, in place. It goes down into compounds and into the
// glyphs of text lines, because those objects carry a layerId of their own.
void MapLayerIds(ObjList *list, const IdMap &map) {
  for (ObjectNode *node = list->head; node; node = node->next) {
    node->layerId = map.id(node->layerId);
    if (!node->body) continue;
    if (ObjIsCompound(node->type)) {
      MapLayerIds(ObjChildren(node), map);
    } else if (node->type == OBJ_TEXT) {
      ObjTextBody *text = ObjTextOf(node);
      for (int32_t i = 0; i < text->lineCount; i++) MapLayerIds(&text->lines[i].glyphs, map);
    }
  }
}

// ---- Writing

struct Writing {
  CodecWriter *out;
  // Turns an object's layer id back into its place in the table.
  const LayerList *layers;
  const ObjFileBitmapFills *fills;
  void i32(int32_t v) { out->le32((uint32_t)v); }
  void rect(const PixelRect &r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
};

void WriteColor(Writing &w, const ColorSwatch &c) {
  const uint8_t b[kColorBytes] = {c.blue,   c.green,  c.red,     c.alpha, c.saturation, c.lightness, c.hue,
                                  c.alpha2, c.yellow, c.magenta, c.cyan,  c.black,      c.alpha3};
  w.out->write(b, sizeof b);
}

// Writes the current version's layout and nothing else. A field added here needs a matching
// version test in ReadAttributes and a higher OBJFILE_VERSION, or existing files would be read out
// of step.
void WriteAttributes(Writing &w, const ObjAttributes &a) {
  const uint8_t lead[4] = {a.edgePlacement, a.translucent, a.blend, a.openOutline};
  w.out->write(lead, sizeof lead);
  w.i32(a.edgeTransparency), w.i32(a.edgeStyle), w.i32(a.edgeSizeX), w.i32(a.edgeSizeY), w.i32(a.edgeAngle);
  WriteColor(w, a.edgeColor);
  w.i32(a.transparency), w.i32(a.fillKind);
  w.i32(a.rampAngle), w.i32(a.rampCenterX), w.i32(a.rampCenterY), w.i32(a.rampFirst), w.i32(a.rampLength);
  // The reader expects a full table whenever the kind has one, so a missing table is written as
  // zeroed swatches and not left out.
  if (FillKindHasTable(a.fillKind))
    for (int i = 0; i < RAMP_TABLE_ENTRIES; i++) WriteColor(w, a.rampTable ? a.rampTable[i] : ColorSwatch{});
  for (const RampStop &s : a.stops) {
    w.i32(s.values[0]), w.i32(s.values[1]);
    WriteColor(w, s.color);
  }
  if (a.fillKind == FILLKIND_BITMAP) {
    char path[OBJFILE_PATHSIZE] = {};
    int32_t formatId = -1, imageNumber = 0;
    // describe may have filled in some of its results before it failed, so all three are set back
    // to their defaults.
    if (!w.fills || !w.fills->describe || !w.fills->describe(w.fills->ctx, a.bitmapFill, path, &formatId, &imageNumber))
      memset(path, 0, sizeof path), formatId = -1, imageNumber = 0;
    // ReadAttributes refuses a path without a zero byte, so the last byte is forced to be one.
    path[OBJFILE_PATHSIZE - 1] = 0;
    w.out->write(path, sizeof path);
    w.i32(formatId), w.i32(imageNumber), w.i32(a.bitmapFillMode);
  }
  w.i32(a.edgeSoftness), w.i32(a.softness);
  w.out->u8(a.spareByte);
  for (int32_t v : a.spareWords) w.i32(v);
  w.out->u8(a.shadowOn), w.out->u8(a.shadowBehind);
  w.i32(a.shadowOffset), w.i32(a.shadowAngle), w.i32(a.shadowSoftness), w.i32(a.shadowTransparency);
  WriteColor(w, a.spareColor);
  WriteColor(w, a.shadowColor);
}

void WriteList(Writing &w, const ObjList *list, int selectedOnly);

// A null text is written with zeroed settings and no lines, and a text without a line array also
// counts as having none, so the count agrees with the lines that follow.
void WriteText(Writing &w, const ObjTextBody *text) {
  const int32_t lines = text && text->lines ? text->lineCount : 0;
  static const ObjTextSettings kNone = {};
  const ObjTextSettings &s = text ? text->settings : kNone;
  // This zero and those below fill the reserved places that ReadText reads and drops.
  w.i32(lines), w.i32(0);
  w.i32(s.first), w.i32(0), w.i32(0);
  for (int32_t v : s.values1) w.i32(v);
  w.i32(0);
  char font[kFontBytes];
  memcpy(font, s.font, sizeof font);
  // Ended in a copy, since ReadText refuses a font name without a zero byte.
  font[kFontBytes - 1] = 0;
  w.out->write(font, sizeof font);
  for (int32_t v : s.values2) w.i32(v);
  w.i32(s.value3);
  w.i32(s.secondFont);
  // secondName is not written, because ReadText makes it again from the font name.
  if (s.secondFont) {
    for (int32_t v : s.secondValues) w.i32(v);
    w.out->write(s.secondBytes, sizeof s.secondBytes);
  }
  for (int32_t i = 0; i < lines; i++) {
    const ObjTextLine &line = text->lines[i];
    w.i32(line.reserved), w.i32(line.y), w.i32(line.glyphCount);
    WriteList(w, &line.glyphs, 0);
  }
}

// The layout has no mark for an absent part, so one the node lacks is written as a stand-by value:
// default attributes, a zeroed frame, the OBJ_RECTBODY square or a path of no points.
void WriteObject(Writing &w, const ObjectNode *node) {
  static const ObjFrame kNoFrame = {};
  w.out->u8(node->type);
  w.i32(node->kind);
  w.out->u8(node->flags);
  w.rect(node->extent), w.rect(node->bodyBounds), w.rect(node->secondRect);
  // The file holds the layer's place in the table and not its id, as ids are given anew when the
  // layers are placed.
  w.i32(FindLayerIndex(w.layers, (uint32_t)node->layerId));
  ObjAttributes defaults;
  if (!node->attributes) ObjDefaultAttributes(&defaults);
  WriteAttributes(w, node->attributes ? *node->attributes : defaults);
  const ObjFrame &f = node->frame ? *node->frame : kNoFrame;
  w.i32(f.centerX), w.i32(f.centerY), w.i32(f.skew), w.i32(f.baseWidth), w.i32(f.baseHeight);
  w.i32(f.width), w.i32(f.height), w.i32(f.rotation), w.i32(f.offsetX), w.i32(f.offsetY);
  if (node->type == OBJ_RECT || node->type == OBJ_OVAL) {
    static const PixelRect kSquare = {-OBJ_RECTBODY, -OBJ_RECTBODY, OBJ_RECTBODY, OBJ_RECTBODY};
    w.rect(node->body ? *ObjRectBody(node) : kSquare);
  } else if (ObjIsPath(node->type)) {
    const PathBody *path = ObjPathBody(node);
    const int32_t n = path && path->points ? path->count : 0;
    w.i32(n);
    for (int32_t i = 0; i < n; i++) {
      const PathPoint &p = path->points[i];
      w.i32(p.x), w.i32(p.y), w.i32(p.inX), w.i32(p.inY), w.i32(p.outX), w.i32(p.outY), w.i32(p.flags);
    }
  } else if (node->type == OBJ_TEXT) {
    WriteText(w, ObjTextOf(node));
  } else {
    WriteList(w, ObjChildren(node), 0);
  }
}

// selectedOnly counts at the top level only. Nested calls pass 0, so a selected group is written
// with all its children, whether they are selected or not. A null list comes out as just the
// ending zero.
void WriteList(Writing &w, const ObjList *list, int selectedOnly) {
  for (const ObjectNode *node = list ? list->head : nullptr; node; node = node->next) {
    if (selectedOnly && !node->selected) continue;
    w.i32(1);
    WriteObject(w, node);
  }
  w.i32(0);
}

}  // namespace

// Accepts null. layers may also be null inside, as it is after a failed read of a file below
// version 7.
void FreeObjFileContents(ObjFileContents *contents) {
  if (!contents) return;
  FreeLayerList(contents->layers);
  contents->layers = nullptr;
  ObjListFree(&contents->objects);
}

// Builds everything in c and hands it to out only on success, so a failure leaves out empty. On
// success the caller owns the layers and objects and releases them with FreeObjFileContents. Each
// object's layerId is still a table index until ObjFilePlaceLayers has run.
int ReadObjFile(CodecReader &in, const ObjFileBitmapFills *fills, ObjFileContents *out) {
  *out = {};
  CodecClearError();
  Reading r;
  r.in = &in;
  r.size = in.fileSize();
  char signature[3];
  in.read(signature, sizeof signature);
  // Taken as signed, so a byte of 128 or more turns negative and fails the lower bound.
  const int8_t version = (int8_t)in.u8();
  if (in.failed || memcmp(signature, kSignature, sizeof signature) != 0) {
    r.bad("not an objects file");
    return r.rc;
  }
  if (version < 1 || version > OBJFILE_VERSION) {
    r.bad("an unknown version");
    return r.rc;
  }
  r.version = version;
  ObjFileContents c = {};
  c.version = version;
  bool ok = (version < 7 || ReadLayerTable(r, &c.layers)) && ReadList(r, &c.objects, 0);
  // Skipped after a failed read, and it has to be: r.fills may then point at attributes of nodes
  // that are already freed.
  for (size_t i = 0; ok && i < r.fills.size(); i++) {
    PendingFill &f = r.fills[i];
    // Without a find function each bitmap counts as gone.
    const int32_t index = fills && fills->find ? fills->find(fills->ctx, f.path, f.formatId, f.imageNumber) : -1;
    if (index == -1) {
      // The bitmap is gone: the object keeps its colour instead.
      f.attributes->fillKind = FILLKIND_COLOR;
      f.attributes->bitmapFill = -1;
    } else if (index < 0) {
      // The picture is there but cannot be loaded (the loader has said why,
      // or had nothing to say): the file cannot be read as it was saved.
      char what[OBJFILE_PATHSIZE + 48];
      snprintf(what, sizeof what, "the bitmap fill '%s' cannot be loaded", f.path);
      ok = r.bad(what);
    } else {
      f.attributes->bitmapFill = index;
    }
  }
  if (!ok) {
    FreeObjFileContents(&c);
    return r.rc != ZE_OK ? r.rc : ZE_UNSUPPORTED;
  }
  *out = c;
  return ZE_OK;
}

// Makes the layer list that goes with the objects read, then turns their stored indexes into its
// ids. current is not changed, and the caller owns *result. The objects are renumbered only once
// the list is complete, so an error leaves them as they were. Call it once for each contents: a
// second call would take the new ids for indexes.
int ObjFilePlaceLayers(ObjFileContents *contents, const LayerList *current, int merge, const char *baseName,
                       LayerList **result) {
  *result = nullptr;
  const LayerList *table = contents->version >= 7 ? contents->layers : nullptr;
  const int32_t stored = table ? table->count : 0;
  static const LayerList kNoLayers = {};
  LayerList *list = nullptr;
  IdMap map = {stored, 0, 0};
  if (!merge) {
    list = stored > 0 ? CopyLayerList(table) : NewLayerList();
    if (!list) return ZE_NOMEM;
    if (stored > 0) {
      // Ids as a list filled in file order gives them: 2, 3, 4 ...
      for (int32_t i = 0; i < stored; i++) list->records[i].id = 2 + (uint32_t)i;
      map.first = 2;
      const int32_t active = LastActive(list);
      // With no active layer in the file, the place that was current before is kept if the new
      // list reaches that far; otherwise the first layer is taken.
      const int32_t was = current ? current->current : 0;
      if (active >= 0)
        MakeCurrent(list, active);
      else
        list->current = was >= 0 && was < stored ? was : 0;
    } else {
      // No table was stored, so the objects all go to the first layer of the new list.
      map.fallback = list->records[0].id;
    }
  } else {
    list = CopyLayerList(current ? current : &kNoLayers);
    if (!list) return ZE_NOMEM;
    // New ids start past the greatest in use, so they cannot clash with it: ids 2, 3 and 7 make
    // first 8, and three stored layers become 8, 9 and 10.
    uint32_t greatest = 0;
    for (int32_t i = 0; i < list->count; i++)
      if (list->records[i].id > greatest) greatest = list->records[i].id;
    const uint32_t first = greatest + 1;
    int rc = ZE_OK;
    if (contents->version >= 7) {
      // The file's layers go in front in their order, editable and visible.
      for (int32_t i = stored - 1; i >= 0 && rc == ZE_OK; i--) {
        LayerRecord layer = table->records[i];
        layer.id = first + (uint32_t)i;
        // LAYER_ACTIVE is left out, so the layer that was active in current is still the one
        // LastActive finds below.
        layer.flags = LAYER_EDITABLE | LAYER_VISIBLE;
        rc = InsertLayerRecord(list, &layer);
      }
      map.first = first;
      // Matters only when the file's table is empty: its objects then join the active layer, or
      // the first one if none is active.
      map.fallback = (uint32_t)LayerIdAt(list, LastActive(list) >= 0 ? LastActive(list) : 0);
    } else {
      // Versions below 7 have no layers, so their objects share one new layer named after
      // baseName, cut to fit the field.
      LayerRecord layer = {};
      layer.id = first;
      layer.flags = LAYER_EDITABLE | LAYER_VISIBLE;
      snprintf(layer.name, sizeof layer.name, "%s", baseName ? baseName : "");
      rc = InsertLayerRecord(list, &layer);
      map.tableCount = 0;
      map.fallback = first;
    }
    if (rc != ZE_OK) {
      FreeLayerList(list);
      return rc;
    }
    // Looked up again because the inserted records have shifted the others.
    const int32_t active = LastActive(list);
    list->current = active >= 0 ? active : 0;
  }
  MapLayerIds(&contents->objects, map);
  *result = list;
  return ZE_OK;
}

// Writes signature, version byte, layer table and object list, the order in which ReadObjFile
// takes them. No write is checked on its own; the result of out.finish is the answer. Null layers
// give a table of 0 entries.
int WriteObjFile(CodecWriter &out, const LayerList *layers, const ObjList *objects, int selectedOnly,
                 const ObjFileBitmapFills *fills) {
  Writing w = {&out, layers, fills};
  out.write(kSignature, sizeof kSignature);
  out.u8(OBJFILE_VERSION);
  const int32_t count = layers ? layers->count : 0;
  w.i32(count);
  for (int32_t i = 0; i < count; i++) {
    const LayerRecord &layer = layers->records[i];
    char name[LAYER_NAMESIZE];
    memcpy(name, layer.name, sizeof name);
    // ReadLayerTable refuses a name without a zero byte, so the copy is always given one.
    name[LAYER_NAMESIZE - 1] = 0;
    out.le32(layer.flags);
    out.write(name, sizeof name);
  }
  WriteList(w, objects, selectedOnly);
  return out.finish("Objects file");
}
