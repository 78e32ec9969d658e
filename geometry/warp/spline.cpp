// The curves of the mesh lines: along each column x follows v, along each row
// y follows u, as cubics through neighbouring points whose slopes are held to
// +-0.75 pixel a pixel, so that steep folds soften instead of overturning.
#include "geometry/warp/warp.h"

namespace {

constexpr float kMaxSlope = 0.75f;

float Clamp(float s) { return s < -kMaxSlope ? -kMaxSlope : s > kMaxSlope ? kMaxSlope : s; }

// The parameter and the value of a point for a direction.
float T(const WarpPointInfo *p, int direction) { return (float)(direction == 0 ? p->v : p->u); }
float F(const WarpPointInfo *p, int direction) { return (float)(direction == 0 ? p->x : p->y); }
// A point stores its column slope and its row slope separately, so a pass in one direction leaves
// the other's results intact.
float &Slope(WarpPointInfo *p, int direction) { return direction == 0 ? p->columnSlope : p->rowSlope; }
float *Coeff(WarpPointInfo *p, int direction) { return direction == 0 ? p->columnCoeff : p->rowCoeff; }
const float *Coeff(const WarpPointInfo *p, int direction) { return direction == 0 ? p->columnCoeff : p->rowCoeff; }

}  // namespace

float ClampedSecantSlope(float t0, float f0, float t1, float f1) {
  if (t1 == t0) return kMaxSlope;
  return Clamp((f1 - f0) / (t1 - t0));
}

// Weights each value by the derivative of its Lagrange polynomial at t1. For parameters 0, 10, 20
// the weights are -0.05, 0 and 0.05, so values 0, 3, 10 give 0.5.
float ThreePointSlope(const WarpPointInfo *p0, const WarpPointInfo *p1, const WarpPointInfo *p2, int direction) {
  const float t0 = T(p0, direction), t1 = T(p1, direction), t2 = T(p2, direction);
  float a = t0 - t1, b = t0 - t2, c = t1 - t2;
  if (a == 0) a = 1000.0f;
  if (b == 0) b = 1000.0f;
  if (c == 0) c = 1000.0f;
  const float s =
      c / (b * a) * F(p0, direction) - (c - a) / (c * a) * F(p1, direction) - a / (c * b) * F(p2, direction);
  return Clamp(s);
}

// Both slopes must be set beforehand. With h = 10, values 10 and 14 and slopes 0.2 and 0.6, the
// coefficients are 10, 0.4, 0.02 and 0; halfway, EvaluateWarpSpline gives 10 + 5 * (0.4 - 5 *
// 0.02) = 11.5.
void SetSplineCoefficients(WarpPointInfo *p0, const WarpPointInfo *p1, int direction) {
  float h = T(p1, direction) - T(p0, direction);
  if (h == 0) h = 1000.0f;
  const float s0 = Slope(p0, direction), s1 = direction == 0 ? p1->columnSlope : p1->rowSlope;
  float *c = Coeff(p0, direction);
  c[0] = F(p0, direction);
  c[1] = (F(p1, direction) - c[0]) / h;
  c[2] = (c[1] - s0) / h;
  c[3] = (s1 - c[2] * h - c[1]) / (h * h);
}

void UpdateWarpLineSpline(WarpMesh *mesh, int firstIndex, int lastIndex, int direction) {
  WarpPointInfo *info = mesh->pointInfo;
  if (!info) return;
  const int step = direction == 0 ? mesh->columns + 1 : 1;
  const uint8_t ends = direction == 0 ? 0x08 : 0x04, starts = direction == 0 ? 0x10 : 0x02;
  for (int i = firstIndex; i < lastIndex; i += step) {
    WarpPointInfo *p = &info[i];
    // An end point starts no segment, so the point after it gets its slope only through its own
    // start bit.
    if ((p->flags & ends) || i + step >= lastIndex) continue;
    WarpPointInfo *next = &info[i + step];
    // Testing the index as well as the flag keeps the third point's read below lastIndex.
    const bool nextEnds = (next->flags & ends) || i + 2 * step >= lastIndex;
    const float secant = ClampedSecantSlope(T(p, direction), F(p, direction), T(next, direction), F(next, direction));
    // Without the start bit, p keeps the slope the previous segment gave it, which makes the two
    // cubics meet with equal slopes.
    if (p->flags & starts) Slope(p, direction) = secant;
    Slope(next, direction) = nextEnds ? secant : ThreePointSlope(p, next, &info[i + 2 * step], direction);
    SetSplineCoefficients(p, next, direction);
  }
}

void UpdateWarpMeshSplines(WarpMesh *mesh) {
  if (!(mesh->flags & WARP_POINTSSET) || !mesh->pointInfo || WarpPointCount(mesh->columns, mesh->rows) == 0) return;
  const int across = mesh->columns + 1, count = across * (mesh->rows + 1);
  // Stepping by a whole row from index c visits column c alone; count bounds every column.
  for (int c = 0; c < across; c++) UpdateWarpLineSpline(mesh, c, count, 0);
  for (int r = 0; r <= mesh->rows; r++) UpdateWarpLineSpline(mesh, r * across, (r + 1) * across, 1);
}

double EvaluateWarpSpline(const WarpPointInfo *p, const WarpPointInfo *next, int direction, double t, bool linear) {
  const double t0 = T(p, direction), t1 = T(next, direction), f0 = F(p, direction);
  // The straight line reads only the points, so it needs no coefficients computed beforehand.
  if (linear) {
    if (t1 == t0) return f0;
    return f0 + (t - t0) * (F(next, direction) - f0) / (t1 - t0);
  }
  const float *c = Coeff(p, direction);
  // The t - t0 and t - t1 factors vanish at the ends, so the curve passes through both points
  // whatever the slopes.
  return c[0] + (t - t0) * (c[1] + (t - t1) * (c[2] + c[3] * (t - t0)));
}
