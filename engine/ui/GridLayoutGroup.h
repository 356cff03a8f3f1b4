#pragma once
// Places the active children of a UI rectangle on a grid of equal cells, row by row from
// the top left, centred horizontally: for lists whose entries are made at run time.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace engine {

class GridLayoutGroup : public Behaviour {
    VESKO_TYPE(GridLayoutGroup, Behaviour)
public:
    static void Reflect(TypeBuilder<GridLayoutGroup>& t);

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    // Cells per row; at least one.
    int constraintCount = 3;
    // Space above the first row.
    float paddingTop = 0;

    void Start() override { SetLayout(); }
    // Entries come and go during the frame: the grid is set again before drawing.
    void LateUpdate() override { SetLayout(); }
    void SetLayout();
};

}  // namespace engine
