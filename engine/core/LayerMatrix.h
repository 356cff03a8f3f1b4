#pragma once
// Which of the 32 layers collide with which: the project settings' matrix and the
// physics world's run-time copy of it. Symmetric; a layer number outside 0…31 is an
// error (std::invalid_argument naming the numbers), never wrapped or ignored.

#include <array>
#include <cstdint>

namespace engine {

class LayerMatrix {
public:
    static constexpr int kLayers = 32;

    // Every layer collides with every layer.
    LayerMatrix() { rows_.fill(0xffffffffu); }

    bool Collide(int a, int b) const;
    void SetIgnore(int a, int b, bool ignore);
    // The bit mask of the layers that `layer` collides with.
    uint32_t Mask(int layer) const;

    static bool IsLayer(int layer) { return layer >= 0 && layer < kLayers; }

    bool operator==(const LayerMatrix&) const = default;

private:
    static void Check(int a, int b, const char* what);
    std::array<uint32_t, kLayers> rows_;
};

}  // namespace engine
