/*
 * Lays out the active rectangle children of its object by writing their anchors, position and
 * size. Start and LateUpdate both run the same pass, so it recomputes the grid from the child list
 * each time and keeps no state between runs.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(GridLayoutGroup);

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("paddingTop", &GridLayoutGroup::paddingTop);
}

void GridLayoutGroup::SetLayout() {
    const int columns = std::max(1, constraintCount);
    int placed = 0;
    for (Transform* child : transform()->children()) {
        auto* rect = dynamic_cast<RectTransform*>(child);
        if (!rect || !child->gameObject()->activeSelf()) continue;
        const int row = placed / columns, column = placed % columns;
        const float rowWidth = columns * cellSize.x + (columns - 1) * spacing.x;
        // With 3 columns, cells 100 wide and spacing 10, rowWidth is 320 and the cell centres fall
        // at -110, 0 and 110 from the parent's top centre.
        const float x = -rowWidth / 2 + column * (cellSize.x + spacing.x) + cellSize.x / 2;
        const float y = -paddingTop - row * (cellSize.y + spacing.y) - cellSize.y / 2;
        const Vector2 top{0.5f, 1};
        const Vector2 at{x, y};
        if (rect->anchorMin() != top || rect->anchorMax() != top || rect->anchoredPosition() != at ||
            rect->sizeDelta() != cellSize)
            rect->SetLayout(top, top, {0.5f, 0.5f}, at, cellSize);
        ++placed;
    }
}

}  // namespace engine
