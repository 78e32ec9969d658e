// The Bezier fitter: its edge cases by table, a sampled circle against a
// plain recursive rendering of the published method written here, random
// runs (every segment finite, each starting where the last ended, every
// point near the chain), a degenerate run whose Newton step has a zero
// denominator, and a long run fitted on a small thread stack.
#include "geometry/trace/fitcurve.h"
#include <gtest/gtest.h>
#include <pthread.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

// One cubic of a fitted chain: p[0] and p[3] are its ends, p[1] and p[2] the controls between
// them.
struct Seg {
  FitPoint p[4];
};

// The sink passed to FitCurve: context must point to a std::vector<Seg>, and segments are appended
// in the order they are emitted, which is the order ExpectChain relies on.
void Collect(int degree, const FitPoint *c, void *context) {
  EXPECT_EQ(degree, 3);
  Seg s;
  for (int i = 0; i < 4; i++) s.p[i] = c[i];
  ((std::vector<Seg> *)context)->push_back(s);
}

std::vector<Seg> Fit(const std::vector<FitPoint> &pts, double bound) {
  std::vector<Seg> out;
  FitCurve(pts.data(), (int)pts.size(), bound, Collect, &out);
  return out;
}

FitPoint Bez(const Seg &s, double t) {
  const double a = (1 - t) * (1 - t) * (1 - t), b = 3 * t * (1 - t) * (1 - t), c = 3 * t * t * (1 - t), d = t * t * t;
  return {a * s.p[0].x + b * s.p[1].x + c * s.p[2].x + d * s.p[3].x,
          a * s.p[0].y + b * s.p[1].y + c * s.p[2].y + d * s.p[3].y};
}

// The distance of p to the chain, sampled finely.
double DistanceToChain(const std::vector<Seg> &chain, FitPoint p) {
  // The nearest of 401 samples per segment can only overstate the true distance, so sampling never
  // hides a miss. An empty chain returns 1e300 and fails the bound checks.
  double best = 1e300;
  for (const Seg &s : chain)
    for (int k = 0; k <= 400; k++) {
      const FitPoint q = Bez(s, k / 400.0);
      best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
    }
  return best;
}

// End points and joints are compared exactly, not within a tolerance: the fitter has to copy them
// from the input, not compute them. The first assertion also keeps front() and back() off an empty
// vector.
void ExpectChain(const std::vector<Seg> &chain, const std::vector<FitPoint> &pts) {
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain.front().p[0].x, pts.front().x);
  EXPECT_EQ(chain.front().p[0].y, pts.front().y);
  EXPECT_EQ(chain.back().p[3].x, pts.back().x);
  EXPECT_EQ(chain.back().p[3].y, pts.back().y);
  for (size_t i = 0; i < chain.size(); i++) {
    for (const FitPoint &c : chain[i].p) ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    if (i) {
      EXPECT_EQ(chain[i].p[0].x, chain[i - 1].p[3].x);
      EXPECT_EQ(chain[i].p[0].y, chain[i - 1].p[3].y);
    }
  }
}

// ---- The published method, recursive, as the reference.

struct V {
  double x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, double s) { return {a.x * s, a.y * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double Len(V a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero instead of being divided by its length, so repeated points give a zero
// tangent, and Along then puts the control on the end point itself.
V Unit(V a) { return Len(a) ? a * (1 / Len(a)) : a; }
V Along(V a, double l) { return Len(a) ? a * (l / Len(a)) : a; }
// De Casteljau: each round blends neighbours until one point is left. The degree n may be at most
// 3, the size of w; the Newton pass also uses it with 2 and 1 for the derivatives.
V At(int n, const V *c, double t) {
  V w[4];
  for (int i = 0; i <= n; i++) w[i] = c[i];
  for (int j = 1; j <= n; j++)
    for (int i = 0; i <= n - j; i++) w[i] = w[i] * (1 - t) + w[i + 1] * t;
  return w[0];
}

struct Reference {
  const V *d;
  double bound;
  std::vector<Seg> out;

  void Emit(const V *b) {
    Seg s;
    for (int i = 0; i < 4; i++) s.p[i] = {b[i].x, b[i].y};
    out.push_back(s);
  }
  // Least squares for the two handle lengths. The ends and the tangent directions are fixed, so
  // only al and ar are unknown, and c and x collect their 2 by 2 normal equations.
  void Make(V *b, int f, int l, const std::vector<double> &u, V t1, V t2) {
    double c[2][2] = {{0, 0}, {0, 0}}, x[2] = {0, 0};
    for (int i = f; i <= l; i++) {
      const double s = u[i - f], w0 = std::pow(1 - s, 3), w1 = 3 * s * (1 - s) * (1 - s), w2 = 3 * s * s * (1 - s),
                   w3 = s * s * s;
      const V a1 = Along(t1, w1), a2 = Along(t2, w2);
      c[0][0] += Dot(a1, a1), c[0][1] += Dot(a1, a2), c[1][1] += Dot(a2, a2);
      // Each control is its end point plus a handle, so the end points carry the weights w0 + w1
      // and w2 + w3. What remains of d[i] is the part the handles must explain.
      const V r = d[i] - (d[f] * (w0 + w1) + d[l] * (w2 + w3));
      x[0] += Dot(a1, r), x[1] += Dot(a2, r);
    }
    double det = c[0][0] * c[1][1] - c[0][1] * c[0][1];
    // With a zero tangent this product is zero too, and the divisions below give NaN. NaN fails
    // the > 0 test, so the handles fall back to a third of the chord.
    if (det == 0) det = c[0][0] * c[1][1] * 1e-11;
    const double al = (x[0] * c[1][1] - x[1] * c[0][1]) / det, ar = (c[0][0] * x[1] - c[0][1] * x[0]) / det;
    b[0] = d[f], b[3] = d[l];
    if (al > 0 && ar > 0) {
      b[1] = d[f] + Along(t1, al), b[2] = d[l] + Along(t2, ar);
    } else {
      const double third = Len(d[l] - d[f]) / 3;
      b[1] = d[f] + Along(t1, third), b[2] = d[l] + Along(t2, third);
    }
  }
  double Error(const V *b, int f, int l, const std::vector<double> &u, int *split) {
    double worst = 0;
    *split = (f + l) / 2;
    for (int i = f + 1; i < l; i++) {
      const V e = At(3, b, u[i - f]) - d[i];
      // With >= a tie goes to the later point. The split stays strictly between f and l, so both
      // halves are shorter than the run and split - 1 and split + 1 are valid indices.
      if (Dot(e, e) >= worst) worst = Dot(e, e), *split = i;
    }
    return worst;
  }
  void Fit(int f, int l, V t1, V t2) {
    V b[4];
    if (l - f == 1) {
      const double third = Len(d[l] - d[f]) / 3;
      b[0] = d[f], b[3] = d[l], b[1] = d[f] + Along(t1, third), b[2] = d[l] + Along(t2, third);
      return Emit(b);
    }
    std::vector<double> u(l - f + 1, 0.0);
    for (int i = f + 1; i <= l; i++) u[i - f] = u[i - f - 1] + Len(d[i] - d[i - 1]);
    // The total is the last element and is divided last, so it stays intact for the others: chords
    // of 3 and 1 give 0, 0.75, 1.
    for (double &v : u) v /= u.back();
    Make(b, f, l, u, t1, t2);
    int split;
    double err = Error(b, f, l, u, &split);
    // The error is a squared distance and the test is strict, so a bound of 0 never passes, even
    // for an exact fit, and the run splits down to pairs.
    if (err < bound) return Emit(b);
    // Reparameterizing is tried only when the fit is near: with bound 4, for errors from 4 up to
    // 16. With a bound of 1 or less the range is empty and the run splits at once.
    if (err < bound * bound) {
      for (int pass = 0; pass < 4; pass++) {
        V q1[3], q2[2];
        for (int i = 0; i < 3; i++) q1[i] = (b[i + 1] - b[i]) * 3;
        for (int i = 0; i < 2; i++) q2[i] = (q1[i + 1] - q1[i]) * 2;
        for (int i = f; i <= l; i++) {
          const double s = u[i - f];
          const V q = At(3, b, s), d1 = At(2, q1, s), d2 = At(1, q2, s);
          // A Newton step on (q - d[i]) . d1 = 0, the condition for q to be the curve's nearest
          // point to d[i]; the denominator is that expression's derivative.
          u[i - f] = s - Dot(q - d[i], d1) / (Dot(d1, d1) + Dot(q - d[i], d2));
        }
        Make(b, f, l, u, t1, t2);
        err = Error(b, f, l, u, &split);
        if (err < bound) return Emit(b);
      }
    }
    // The tangent points back along the run, as the left half needs at its end. The right half
    // takes it negated, so the two cubics meet in one direction.
    const V centre = Unit(((d[split - 1] - d[split]) + (d[split] - d[split + 1])) * 0.5);
    Fit(f, split, t1, centre);
    Fit(split, l, centre * -1, t2);
  }
};

std::vector<Seg> ReferenceFit(const std::vector<FitPoint> &pts, double bound) {
  std::vector<V> d;
  for (const FitPoint &p : pts) d.push_back({p.x, p.y});
  Reference r{d.data(), bound, {}};
  const int n = (int)d.size();
  // Both end tangents point into the run. Needs at least two points.
  r.Fit(0, n - 1, Unit(d[1] - d[0]), Unit(d[n - 2] - d[n - 1]));
  return r.out;
}

// ---- Tests

TEST(FitCurve, TwoPointsGiveThirdsAlongTheTangents) {
  const auto chain = Fit({{1, 2}, {10, 14}}, 4.0);
  ASSERT_EQ(chain.size(), 1u);
  // Chord (9, 12), length 15: the controls 5 along it from each end.
  const double want[4][2] = {{1, 2}, {4, 6}, {7, 10}, {10, 14}};
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(chain[0].p[i].x, want[i][0], 1e-12);
    EXPECT_NEAR(chain[0].p[i].y, want[i][1], 1e-12);
  }
}

TEST(FitCurve, EdgeCases) {
  struct Case {
    const char *name;
    std::vector<FitPoint> points;
    double bound;
    size_t segments;  // 0: not checked
  };
  std::vector<FitPoint> line, steps, zigzag;
  for (int i = 0; i < 40; i++) line.push_back({3.0 + 2 * i, 1.0 + i});
  for (int i = 0; i < 12; i++) steps.push_back({(double)i, (double)(i / 3)});
  for (int i = 0; i < 9; i++) zigzag.push_back({(double)i, (double)(i % 2) * 5});
  const Case cases[] = {
      {"straight line, any count", line, 0.5, 1},
      {"three points on a line", {{0, 0}, {1, 1}, {2, 2}}, 1.0, 1},
      {"bound 0 splits to pairs", steps, 0.0, steps.size() - 1},
      {"bound 0 on a line", line, 0.0, line.size() - 1},
      {"zigzag at a small bound", zigzag, 0.01, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto chain = Fit(c.points, c.bound);
    ExpectChain(chain, c.points);
    if (c.segments) EXPECT_EQ(chain.size(), c.segments);
    if (c.bound == 0)
      for (size_t i = 0; i < chain.size(); i++) {
        // x rises at every step in both runs with bound 0, so x alone identifies the point.
        EXPECT_EQ(chain[i].p[0].x, c.points[i].x);
        EXPECT_EQ(chain[i].p[3].x, c.points[i + 1].x);
      }
    // Every point within the bound's root of the chain (the bound is on
    // squared distances).
    for (const FitPoint &p : c.points) EXPECT_LE(DistanceToChain(chain, p), std::sqrt(c.bound) + 1e-6);
  }
}

TEST(FitCurve, SampledCircleMatchesTheReference) {
  for (double bound : {0.5, 2.0, 4.0, 16.0}) {
    SCOPED_TRACE(bound);
    std::vector<FitPoint> circle;
    for (int i = 0; i <= 251; i++) {
      const double a = 2 * M_PI * i / 251;
      // Rounding to whole coordinates gives the stair steps of a pixel outline, and the last
      // sample falls on the first, closing the run.
      circle.push_back({std::round(100 + 40 * std::cos(a)), std::round(100 + 40 * std::sin(a))});
    }
    const auto got = Fit(circle, bound), want = ReferenceFit(circle, bound);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
      for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(got[i].p[k].x, want[i].p[k].x, 1e-9);
        EXPECT_NEAR(got[i].p[k].y, want[i].p[k].y, 1e-9);
      }
    ExpectChain(got, circle);
    EXPECT_LT(got.size(), circle.size() / 4);
    for (const FitPoint &p : circle) EXPECT_LE(DistanceToChain(got, p), std::sqrt(bound) + 1e-6);
  }
}

TEST(FitCurve, ZeroNewtonDenominatorKeepsTheParameter) {
  const FitPoint q[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
  // Four equal controls make both derivatives zero, so the denominator is zero and the parameter
  // must come back unchanged.
  EXPECT_EQ(FitNewtonStep(q, {7, 1}, 0.25), 0.25);
  // A run whose ends and tangents collapse to one point: its first segment
  // is that point, and the Newton passes meet a zero denominator. The far
  // point must still end up on the chain.
  const std::vector<FitPoint> run = {{0, 0}, {0, 0}, {5, 5}, {0, 0}, {0, 0}};
  const auto chain = Fit(run, 10.0);
  ExpectChain(chain, run);
  // (5, 5) is about 7.07 from the origin and the limit is about 3.16, so a chain that stays at the
  // origin fails.
  EXPECT_LE(DistanceToChain(chain, {5, 5}), std::sqrt(10.0) + 1e-6);
}

TEST(FitCurve, RandomRunsStayFiniteAndContinuous) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; round++) {
    std::vector<FitPoint> run;
    const int n = 2 + (int)(rng() % 60);
    double x = 0, y = 0;
    for (int i = 0; i < n; i++) {
      // Unit steps like a traced boundary, with repeats and spikes now and then.
      const int k = (int)(rng() % 10);
      // The remaining case, k == 9, moves nothing and so repeats the previous point.
      if (k < 8)
        x += (int)(rng() % 3) - 1, y += (int)(rng() % 3) - 1;
      else if (k == 8)
        x += (int)(rng() % 41) - 20;
      run.push_back({x, y});
    }
    const double bound = (rng() % 5) * 1.5;
    SCOPED_TRACE(round);
    const auto chain = Fit(run, bound);
    ExpectChain(chain, run);
  }
}

// The chain is allocated here and handed over through pthread_join; the test's unique_ptr frees
// it.
void *FitOnThread(void *arg) {
  auto *pts = (std::vector<FitPoint> *)arg;
  auto *chain = new std::vector<Seg>;
  FitCurve(pts->data(), (int)pts->size(), 0.0, Collect, chain);
  return chain;
}

TEST(FitCurve, LongRunOnASmallStack) {
  // A zigzag growing along the run is worst near its right end, so each
  // split nests the left part once more: some 3000 levels on a 128 KB stack.
  std::vector<FitPoint> run;
  for (int i = 0; i < 3000; i++) run.push_back({(double)i, (i % 2 ? 1.0 : -1.0) * i});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 128 KB over 3000 levels leaves about 43 bytes a level, less than the 64 bytes of b alone in
  // Reference::Fit, so a fitter recursing like that would overflow.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, FitOnThread, &run), 0);
  void *result = nullptr;
  pthread_join(thread, &result);
  pthread_attr_destroy(&attr);
  std::unique_ptr<std::vector<Seg>> chain((std::vector<Seg> *)result);
  ASSERT_EQ(chain->size(), run.size() - 1);
  ExpectChain(*chain, run);
}

}  // namespace
