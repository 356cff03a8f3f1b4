/*
 * Keeps one 32-bit row per layer, where bit b of row a says whether a and b collide. Collide,
 * SetIgnore and Mask check their layer numbers before indexing or shifting.
 */
#include "engine/core/LayerMatrix.h"

#include <stdexcept>
#include <string>

namespace engine {

void LayerMatrix::Check(int a, int b, const char* what) {
    if (IsLayer(a) && IsLayer(b)) return;
    throw std::invalid_argument(std::string(what) + ": layer numbers must be in 0..31 (got " +
                                std::to_string(a) + ", " + std::to_string(b) + ")");
}

bool LayerMatrix::Collide(int a, int b) const {
    Check(a, b, "LayersCollide");
    return (rows_[a] >> b) & 1u;
}

void LayerMatrix::SetIgnore(int a, int b, bool ignore) {
    Check(a, b, "IgnoreLayerCollision");
    // Both mirrored bits change together to keep the matrix symmetric: ignoring 3 and 5 clears bit
    // 5 of row 3 and bit 3 of row 5.
    if (ignore) {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    } else {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    }
}

uint32_t LayerMatrix::Mask(int layer) const {
    // The 0 is a valid filler, so only layer can fail the check.
    Check(layer, 0, "CollisionMask");
    return rows_[layer];
}

}  // namespace engine
