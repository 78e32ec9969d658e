// Fitting cubic Bezier segments to a run of digitised points within an error
// bound: least squares on chord-length parameters, a few Newton-Raphson
// passes, and splitting at the worst point. Portable (no windows.h); any
// thread, no state between calls.
#pragma once

struct FitPoint {
  double x, y;
};

// Receives each fitted segment in path order: degree 3 and the control
// polygon P0..P3 (valid only during the call; copy what is kept).
typedef void (*FitCurveSink)(int degree, const FitPoint *controls, void *context);

// Fits count points (at least 2; the array is only read) with the squared
// distance of every point to the curve below error, handing each segment to
// sink with context. Each segment starts where the previous one ended. When
// memory runs out the fitting stops silently; what was delivered stays.
void FitCurve(const FitPoint *points, int count, double error, FitCurveSink sink, void *context);

// The vector helpers the fitter works with.
inline FitPoint FitAdd(FitPoint a, FitPoint b) { return {a.x + b.x, a.y + b.y}; }
inline FitPoint FitSub(FitPoint a, FitPoint b) { return {a.x - b.x, a.y - b.y}; }
inline FitPoint FitScale(FitPoint a, double s) { return {a.x * s, a.y * s}; }
inline FitPoint FitNegate(FitPoint a) { return {-a.x, -a.y}; }
inline double FitDot(FitPoint a, FitPoint b) { return a.x * b.x + a.y * b.y; }
inline double FitSquaredLength(FitPoint a) { return FitDot(a, a); }
double FitLength(FitPoint a);
double FitDistance(FitPoint a, FitPoint b);
// The unit vector of a; a zero vector stays as it is.
FitPoint FitNormalise(FitPoint a);
// a's direction at the given length; a zero vector stays as it is.
FitPoint FitScaleTo(FitPoint a, double length);
// One Newton-Raphson step of the parameter u of point p towards the nearest
// point of the cubic q (four controls).
double FitNewtonStep(const FitPoint *q, FitPoint p, double u);
