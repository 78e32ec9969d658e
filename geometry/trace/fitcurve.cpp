// Bezier curve fitting: each range of points gets one cubic whose ends sit on
// its end points along fixed tangents, the inner control lengths chosen by
// least squares. A range that misses the bound is reparameterised a few
// times when it is close, otherwise split at its worst point. Ranges wait on
// an explicit stack, left part on top, so segments come out in path order
// and a long boundary at a small bound cannot exhaust a task thread's stack.
#include "geometry/trace/fitcurve.h"
#include <cmath>
#include <new>
#include <vector>

double FitLength(FitPoint a) { return std::sqrt(FitSquaredLength(a)); }
double FitDistance(FitPoint a, FitPoint b) { return FitLength(FitSub(a, b)); }

FitPoint FitNormalise(FitPoint a) {
  const double length = FitLength(a);
  return length != 0 ? FitScale(a, 1 / length) : a;
}

FitPoint FitScaleTo(FitPoint a, double length) {
  const double now = FitLength(a);
  return now != 0 ? FitScale(a, length / now) : a;
}

namespace {

// Reparameterisation passes of a range that came close.
constexpr int kNewtonPasses = 4;

struct Range {
  int first, last;
  FitPoint leftTangent, rightTangent;
};

// The curve of degree n (at most 3) at u, by de Casteljau.
FitPoint Evaluate(int degree, const FitPoint *controls, double u) {
  FitPoint v[4];
  for (int i = 0; i <= degree; i++) v[i] = controls[i];
  for (int level = 1; level <= degree; level++)
    for (int i = 0; i <= degree - level; i++)
      v[i] = {(1 - u) * v[i].x + u * v[i + 1].x, (1 - u) * v[i].y + u * v[i + 1].y};
  return v[0];
}

double B0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double B1(double u) { return 3 * u * (1 - u) * (1 - u); }
double B2(double u) { return 3 * u * u * (1 - u); }
double B3(double u) { return u * u * u; }

// The two-point segment: controls a third of the chord along the tangents.
void ThirdsSegment(FitPoint *bezier, FitPoint p0, FitPoint p3, FitPoint left, FitPoint right) {
  const double d = FitDistance(p3, p0) / 3;
  bezier[0] = p0, bezier[3] = p3;
  bezier[1] = FitAdd(p0, FitScaleTo(left, d));
  bezier[2] = FitAdd(p3, FitScaleTo(right, d));
}

// Least-squares inner controls for the range's parameters u.
void Generate(FitPoint *bezier, const FitPoint *d, const Range &r, const double *u) {
  const FitPoint p0 = d[r.first], p3 = d[r.last];
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (int i = r.first; i <= r.last; i++) {
    const double t = u[i - r.first];
    const FitPoint a1 = FitScaleTo(r.leftTangent, B1(t)), a2 = FitScaleTo(r.rightTangent, B2(t));
    c00 += FitDot(a1, a1), c01 += FitDot(a1, a2), c11 += FitDot(a2, a2);
    const FitPoint tmp = FitSub(d[i], FitAdd(FitScale(p0, B0(t) + B1(t)), FitScale(p3, B2(t) + B3(t))));
    x0 += FitDot(a1, tmp), x1 += FitDot(a2, tmp);
  }
  double det = c00 * c11 - c01 * c01;
  if (det == 0) det = c00 * c11 * 1e-11;
  const double alphaL = (x0 * c11 - x1 * c01) / det, alphaR = (c00 * x1 - c01 * x0) / det;
  // NaN fails both tests; an infinite alpha (a zero det) would put a control
  // at infinity, so only finite lengths are taken.
  if (alphaL > 0 && alphaR > 0 && std::isfinite(alphaL) && std::isfinite(alphaR)) {
    bezier[0] = p0, bezier[3] = p3;
    bezier[1] = FitAdd(p0, FitScaleTo(r.leftTangent, alphaL));
    bezier[2] = FitAdd(p3, FitScaleTo(r.rightTangent, alphaR));
  } else {
    ThirdsSegment(bezier, p0, p3, r.leftTangent, r.rightTangent);
  }
}

// The largest squared distance of an inner point to the curve, and where (the
// later index on ties; the middle when no distance compares).
double MaxError(const FitPoint *bezier, const FitPoint *d, const Range &r, const double *u, int *split) {
  double worst = 0;
  *split = (r.first + r.last) / 2;
  for (int i = r.first + 1; i < r.last; i++) {
    const double e = FitSquaredLength(FitSub(Evaluate(3, bezier, u[i - r.first]), d[i]));
    if (e >= worst) worst = e, *split = i;
  }
  return worst;
}

}  // namespace

// u is kept where the step's denominator is 0 or the step comes out infinite
// or NaN, so that no garbage parameter reaches the next fit.
double FitNewtonStep(const FitPoint *q, FitPoint p, double u) {
  FitPoint q1[3], q2[2];
  for (int i = 0; i < 3; i++) q1[i] = FitScale(FitSub(q[i + 1], q[i]), 3);
  for (int i = 0; i < 2; i++) q2[i] = FitScale(FitSub(q1[i + 1], q1[i]), 2);
  const FitPoint qu = Evaluate(3, q, u), q1u = Evaluate(2, q1, u), q2u = Evaluate(1, q2, u);
  const FitPoint diff = FitSub(qu, p);
  const double numerator = FitDot(diff, q1u);
  const double denominator = FitDot(q1u, q1u) + FitDot(diff, q2u);
  if (denominator == 0) return u;
  const double next = u - numerator / denominator;
  return std::isfinite(next) ? next : u;
}

namespace {

// Chord-length parameters; points all in one place get even steps instead
// of 0/0.
void ChordLength(const FitPoint *d, const Range &r, double *u) {
  u[0] = 0;
  for (int i = r.first + 1; i <= r.last; i++) u[i - r.first] = u[i - r.first - 1] + FitDistance(d[i], d[i - 1]);
  const int n = r.last - r.first;
  const double total = u[n];
  for (int i = 1; i <= n; i++) u[i] = total > 0 && std::isfinite(total) ? u[i] / total : (double)i / n;
}

}  // namespace

void FitCurve(const FitPoint *d, int count, double error, FitCurveSink sink, void *context) {
  if (!d || count < 2 || !sink) return;
  std::vector<Range> stack;
  std::vector<double> u, next;
  try {
    u.resize((size_t)count);
    next.resize((size_t)count);
    stack.reserve(64);
    stack.push_back({0, count - 1, FitNormalise(FitSub(d[1], d[0])), FitNormalise(FitSub(d[count - 2], d[count - 1]))});
  } catch (const std::bad_alloc &) {
    return;
  }
  FitPoint bezier[4];
  while (!stack.empty()) {
    const Range r = stack.back();
    stack.pop_back();
    if (r.last - r.first == 1) {
      ThirdsSegment(bezier, d[r.first], d[r.last], r.leftTangent, r.rightTangent);
      sink(3, bezier, context);
      continue;
    }
    ChordLength(d, r, u.data());
    Generate(bezier, d, r, u.data());
    int split;
    double worst = MaxError(bezier, d, r, u.data(), &split);
    if (worst < error) {
      sink(3, bezier, context);
      continue;
    }
    bool done = false;
    if (worst < error * error) {
      for (int pass = 0; pass < kNewtonPasses && !done; pass++) {
        // The new parameters come from the current segment before it is
        // replaced by the refit.
        for (int i = r.first; i <= r.last; i++)
          next[(size_t)(i - r.first)] = FitNewtonStep(bezier, d[i], u[(size_t)(i - r.first)]);
        u.swap(next);
        Generate(bezier, d, r, u.data());
        worst = MaxError(bezier, d, r, u.data(), &split);
        if (worst < error) {
          sink(3, bezier, context);
          done = true;
        }
      }
    }
    if (done) continue;
    const FitPoint centre =
        FitNormalise(FitScale(FitAdd(FitSub(d[split - 1], d[split]), FitSub(d[split], d[split + 1])), 0.5));
    try {
      // The right part waits below the left one, which is fitted first.
      stack.push_back({split, r.last, FitNegate(centre), r.rightTangent});
      stack.push_back({r.first, split, r.leftTangent, centre});
    } catch (const std::bad_alloc &) {
      return;
    }
  }
}
