// Spline basis tables: the weights of the four uniform cubic B-spline basis
// functions, precomputed once at start-up for 1 to 16 subdivisions per span,
// so that sampling a curve is a table walk.
#pragma once

#include <cstdint>

#include "game/doors/fight.h"
#include "guest/kit.h"

namespace game::fight {

// 16 guest pointers: entry k is the table for k + 1 subdivisions.
inline constexpr GuestAddress kSplineBasisPointers = 0x82576D98;
inline constexpr uint32_t kSplineBasisBlockSize = 2432;  // 152 rows of four floats

// Fills the table for k + 1 subdivisions at `rows` (k + 2 rows of {w0, w1, w2,
// w3}); returns the number of rows written (0 when k + 1 is negative).
int32_t FillSplineBasisTable(GuestAddress rows, int32_t k);
// BuildSplineBasisTables: in the fight door (game/doors/fight.h), which lower rooms call it through.

// Samples n spans of a uniform cubic B-spline through `points` (n + 3
// Float4s) with k + 1 rows per span (k + 2 for the last) from `table` (0:
// table k of the pointer array), then copies the last control point; answers
// the number of points written, n (k + 1) + 2, or 1 when n <= 0. Also called
// EvaluateCurvePoints.
int32_t SampleSplineCurve(GuestAddress out, GuestAddress points, int32_t n, int32_t k, GuestAddress table);
// The platform layer's start-up knows this routine by another name.

}  // namespace game::fight
