// The Illustrator reader: lines of at most eight tokens, the operator last
// (the seventh of a longer line), looked up in one table in file order.
// Filled paths gather until a group ends, where several become one joined
// object; everything else goes out path by path.
#include "objects/file/aiparse.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Coordinates stay far inside the 32-bit range that frames and outlines
// compute in.
const double kCoordLimit = 1 << 28;

// State carried from line to line. Colours and line width stay in force until an operator replaces
// them, path and moved are reset by Paint, and gathered holds painted paths that have not yet
// become items.
struct Parser {
  AIImport *out;
  int newOnColorChange;
  int depth = 0;
  int painted = 0;
  std::vector<PathPoint> path;
  bool moved = false;
  ColorSwatch fill = {}, stroke = {};
  int32_t lineWidth = 1;
  std::vector<AIPath> gathered;
};

// Text that is no number reads as 0. NaN becomes 0 as well, because it would slip through both
// comparisons of the clamps in Coord and Byte and reach an integer cast; infinities are left to
// those clamps.
double Number(const std::string &token) {
  const double v = strtod(token.c_str(), nullptr);
  return std::isnan(v) ? 0 : v;
}

// Clamps before the cast, since a double outside the int32_t range has no defined conversion. The
// fraction is cut towards zero: "33.4" becomes about 100.2 and then 100, "-33.4" becomes -100.
int32_t Coord(const std::string &token) {
  double v = Number(token) * 3;
  if (v > kCoordLimit) v = kCoordLimit;
  if (v < -kCoordLimit) v = -kCoordLimit;
  return (int32_t)std::trunc(v);
}

// Cuts instead of rounding: "0.5" gives 127.5 and is stored as 127.
uint8_t Byte(const std::string &token) {
  double v = Number(token) * 255;
  if (v > 255) v = 255;
  if (v < 0) v = 0;
  return (uint8_t)v;
}

// Both controls start on the node itself, which is how a straight segment is kept. The curve
// operators move them afterwards, and Paint works out the flags.
PathPoint Node(int32_t x, int32_t y) { return {x, y, x, y, x, y, 0}; }

// Sends the gathered paths out as separate items, in painting order. painted is left alone, so the
// group operators reset it themselves.
void Flush(Parser &p) {
  for (AIPath &path : p.gathered) p.out->items.push_back({{std::move(path)}, false});
  p.gathered.clear();
}

void Grow(PixelRect &r, int32_t x, int32_t y) {
  if (x < r.left) r.left = x;
  if (x > r.right) r.right = x;
  if (y < r.top) r.top = y;
  if (y > r.bottom) r.bottom = y;
}

// Turns the current path into a gathered one with the colours and width in force now. A fill needs
// three nodes, a stroke alone two; a shorter path is dropped, though its fill still counts in
// painted. The path is used up either way, so the next line or curve needs a new move.
void Paint(Parser &p, int32_t paint) {
  const size_t need = (paint & AI_FILL) ? 3 : 2;
  if (p.path.size() >= need) {
    AIPath made;
    made.nodes = p.path;
    made.paint = paint;
    made.fill = p.fill, made.stroke = p.stroke;
    made.lineWidth = p.lineWidth;
    // Starts inverted so that the first node sets all four sides; the size test above guarantees
    // there are nodes.
    made.bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (PathPoint &n : made.nodes) {
      n.flags = (n.inX == n.x && n.inY == n.y ? PP_INONNODE : 0) | (n.outX == n.x && n.outY == n.y ? PP_OUTONNODE : 0);
      Grow(made.bounds, n.x, n.y);
      Grow(p.out->bounds, n.x, n.y);
    }
    p.gathered.push_back(std::move(made));
  }
  if (paint & AI_FILL) p.painted++;
  p.path.clear();
  p.moved = false;
}

// Joining takes both more than one fill operator in the group and more than one path still
// waiting: two filled paths make one joined item, two stroked ones make two items.
void GroupEnd(Parser &p) {
  if (p.depth > 0) p.depth--;
  if (p.painted > 1 && p.gathered.size() > 1) {
    p.out->items.push_back({std::move(p.gathered), true});
    // A vector that was moved from has no promised contents, so it is emptied before the next
    // group gathers into it.
    p.gathered.clear();
  } else {
    Flush(p);
  }
  p.painted = 0;
}

void SetCMYK(ColorSwatch *s, const std::string *v) {
  *s = ColorSwatch{};
  s->cyan = Byte(v[0]), s->magenta = Byte(v[1]), s->yellow = Byte(v[2]), s->black = Byte(v[3]);
  s->alpha = s->alpha2 = s->alpha3 = 255;
  ConvertSwatchColor(s, 2);
}

void SetGrey(ColorSwatch *s, const std::string &v) {
  *s = ColorSwatch{};
  s->red = s->green = s->blue = Byte(v);
  s->alpha = s->alpha2 = s->alpha3 = 255;
  ConvertSwatchColor(s, 0);
}

// Appends a node unless the path is full.
void Add(Parser &p, const PathPoint &n) {
  if (p.path.size() < (size_t)AI_MAXNODES) p.path.push_back(n);
}

enum Op {
  MOVE,
  IGNORE,
  LINE,
  CURVE,
  FILL,
  STROKE,
  FILLCMYK,
  STROKECMYK,
  WIDTH,
  BOTH,
  GROUPEND,
  GROUPSTART,
  FILLGREY,
  STROKEGREY,
  CURVEY,
  CURVEV
};
struct OpRow {
  const char *name;
  Op op;
  // Tokens taken from directly before the operator.
  int operands;
};
const OpRow kOps[] = {
    {"m", MOVE, 2},     {"M", IGNORE, 0},     {"l", LINE, 2},       {"L", LINE, 2},     {"c", CURVE, 6},
    {"C", CURVE, 6},    {"f", FILL, 0},       {"F", FILL, 0},       {"s", STROKE, 0},   {"S", STROKE, 0},
    {"k", FILLCMYK, 4}, {"K", STROKECMYK, 4}, {"w", WIDTH, 1},      {"W", IGNORE, 0},   {"b", BOTH, 0},
    {"B", BOTH, 0},     {"U", GROUPEND, 0},   {"u", GROUPSTART, 0}, {"g", FILLGREY, 1}, {"G", STROKEGREY, 1},
    {"y", CURVEY, 4},   {"Y", CURVEY, 4},     {"v", CURVEV, 4},     {"V", CURVEV, 4},
};

void Line(Parser &p, const std::string &line) {
  std::string tokens[8];
  int count = 0;
  size_t i = 0;
  while (i < line.size() && count < 8) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) i++;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') i++;
    if (i > start) tokens[count++] = line.substr(start, i - start);
  }
  if (count == 0 || tokens[0][0] == '%') return;
  const int at = count > 7 ? 6 : count - 1;
  const OpRow *row = nullptr;
  for (const OpRow &r : kOps)
    if (tokens[at] == r.name) {
      row = &r;
      break;
    }
  if (!row || at < row->operands) return;  // unknown, or short of operands
  // The operands nearest the operator count: in "9 10 20 l" at is 3 and v points at "10", so the
  // node is (30, 60).
  const std::string *v = tokens + at - row->operands;
  const bool drawing = row->op == LINE || row->op == CURVE || row->op == CURVEY || row->op == CURVEV;
  if (drawing && (!p.moved || p.path.empty())) return;  // nothing to continue
  switch (row->op) {
    case MOVE:
      p.path.clear();
      p.path.push_back(Node(Coord(v[0]), Coord(v[1])));
      p.moved = true;
      break;
    case IGNORE: break;
    case LINE: Add(p, Node(Coord(v[0]), Coord(v[1]))); break;
    case CURVE:
    case CURVEY:
    case CURVEV: {
      // Tested before last is touched; otherwise the final node of a full path would get a control
      // for a curve that is not added.
      if (p.path.size() >= (size_t)AI_MAXNODES) break;
      PathPoint &last = p.path.back();
      // The end point follows two control points for CURVE and one for the others. CURVEV gives
      // only the incoming control, the outgoing one lying on the last node; CURVEY gives only the
      // outgoing one, so the incoming control stays on n, where Node put it.
      const int end = row->op == CURVE ? 4 : 2;
      PathPoint n = Node(Coord(v[end]), Coord(v[end + 1]));
      if (row->op == CURVEV) {
        last.outX = last.x, last.outY = last.y;
        n.inX = Coord(v[0]), n.inY = Coord(v[1]);
      } else {
        last.outX = Coord(v[0]), last.outY = Coord(v[1]);
        if (row->op == CURVE) n.inX = Coord(v[2]), n.inY = Coord(v[3]);
      }
      // This may reallocate the path, so last must not be used after it.
      p.path.push_back(n);
      break;
    }
    case FILL: Paint(p, AI_FILL); break;
    case STROKE: Paint(p, AI_STROKE); break;
    case BOTH: Paint(p, AI_FILL | AI_STROKE); break;
    case FILLCMYK:
    case FILLGREY:
      if (p.newOnColorChange) Flush(p);
      if (row->op == FILLCMYK)
        SetCMYK(&p.fill, v);
      else
        SetGrey(&p.fill, v[0]);
      break;
    case STROKECMYK: SetCMYK(&p.stroke, v); break;
    case STROKEGREY: SetGrey(&p.stroke, v[0]); break;
    case WIDTH: {
      const int32_t w = Coord(v[0]);
      p.lineWidth = w < 1 ? 1 : w;
      break;
    }
    case GROUPEND: GroupEnd(p); break;
    case GROUPSTART:
      p.depth++;
      Flush(p);
      p.painted = 0;
      break;
  }
}

}  // namespace

int ParseAIFile(const uint8_t *data, size_t size, int newOnColorChange, AIImport *out) {
  *out = AIImport{};
  // Inverted too, so a file without a painted path comes back with left greater than right.
  out->bounds = {32000, 32000, -32000, -32000};
  Parser p;
  p.out = out;
  p.newOnColorChange = newOnColorChange;
  p.fill.alpha = p.fill.alpha2 = p.fill.alpha3 = 255;
  p.stroke = p.fill;
  try {
    size_t i = 0;
    while (i < size) {
      size_t end = i;
      while (end < size && data[end] != '\r' && data[end] != '\n') end++;
      // A line of the limit's length or more is dropped whole.
      if (end - i < (size_t)AI_MAXLINE) Line(p, std::string((const char *)data + i, end - i));
      i = end;
      while (i < size && (data[i] == '\r' || data[i] == '\n')) i++;
    }
    // Whatever is still gathered at the end, from a group left open for instance, goes out
    // unjoined. A path that was never painted is dropped.
    Flush(p);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return 1;
}
