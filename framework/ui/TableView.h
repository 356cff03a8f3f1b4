#pragma once
// A vertically scrolling list or grid on a scroll rect that keeps only the cells in view
// (and a margin of one spacing around it) alive: a cell that scrolls out is deactivated
// and put aside, and the next row that scrolls in takes it. Cells are copies of
// cellTemplate, which carries a TableViewCell, laid out from the top of the content in
// rows of lineCount centred about its middle.

#include <any>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace VeskoFramework {

class TableViewCell;

class TableView : public engine::Behaviour {
    VESKO_TYPE(TableView, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<TableView>& t);

    std::vector<std::any> baseDatas;
    engine::Ref<engine::RectTransform> cellTemplate;
    int32_t lineCount = 1;
    int32_t cellCount = 0;
    float paddingUp = 10;
    float paddingDowm = 10;
    float spacingY = 10;
    // Horizontal distance between the centres of neighbouring cells in a row.
    float widthX = 100;
    float viewportOffsetUp = 0;
    float viewportOffsetDowm = 0;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> contentRT;
    engine::Ref<engine::RectTransform> viewportRT;
    // The content's height.
    float contentWidth = 0;
    float pivotOffsetY = 0;
    std::map<int, engine::Ref<engine::RectTransform>> cellRTDict;
    std::vector<engine::Ref<engine::RectTransform>> unUseCellRTStack;
    std::vector<std::pair<int, engine::Ref<engine::RectTransform>>> cellRTListForSort;
    std::vector<int> oldIndexes, newIndexes, appearIndexes, disAppearIndexes;

    // (Re)builds the list for these items. Throws std::logic_error when the object has
    // no scroll rect with a content, or the template no TableViewCell. Cells of an
    // earlier call stay where they are; Clear(true) first removes them.
    void InitData(std::vector<std::any> itemDatas);
    template <class T>
    void SetData(const std::vector<T>& itemDatas) {
        InitData(std::vector<std::any>(itemDatas.begin(), itemDatas.end()));
    }
    // Shows the items again on every visible cell (after they changed in place).
    void Refresh();
    // Destroys (true) or hides (false) every visible cell; destroying also forgets the
    // cells put aside and the visible set.
    void Clear(bool _destrory);
    // Turns vertical scrolling on or off.
    void SetStatus(bool canMove);
    // On the next frame: scrolls so that the row of item `index` starts at the top of
    // the viewport (for a template with its pivot in the middle).
    void JumpToIndex(int index);
    // On the next frame: puts the content at this local position.
    void JumpToPos(engine::Vector2 pos);
    engine::Vector2 GetContentPos() const;

    // Where cell `index` sits: its anchored position below the content's top edge.
    engine::Vector2 CellPosition(int index) const;
    // Copies of the template made so far (visible or put aside).
    int instantiatedCells() const { return instantiated_; }

private:
    void CalcIndexes();
    void ApplyChange();
    void OnScroll();
    int Rows() const;
    float CellHeight() const;

    int instantiated_ = 0;
    bool listening_ = false;
};

}  // namespace VeskoFramework
