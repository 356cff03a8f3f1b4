/*
 * Maps the scroll offset to the range of item indexes in view and keeps one cell for each of them.
 * InitData checks the setup, sizes the content and subscribes to the scroll rect. From then on a
 * scroll event runs CalcIndexes, which compares the new range with oldIndexes, and then
 * ApplyChange, which moves cells between cellRTDict and unUseCellRTStack. The two must run as a
 * pair in that order, because CalcIndexes overwrites oldIndexes and a skipped ApplyChange would
 * lose the difference.
 */
#include "framework/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ui/TableViewCell.h"

namespace VeskoFramework {

VESKO_REGISTER(TableView);

void TableView::Reflect(engine::TypeBuilder<TableView>& t) {
    t.Field("cellTemplate", &TableView::cellTemplate)
        .Field("lineCount", &TableView::lineCount)
        .Field("paddingUp", &TableView::paddingUp)
        .Field("paddingDowm", &TableView::paddingDowm)
        .Field("spacingY", &TableView::spacingY)
        .Field("widthX", &TableView::widthX)
        .Method("Refresh", &TableView::Refresh)
        .Method("Clear", &TableView::Clear)
        .Method("SetStatus", &TableView::SetStatus)
        .Method("JumpToIndex", &TableView::JumpToIndex);
}

namespace {
// Null both for a null transform and for an object without a TableViewCell, so callers need a
// single check.
TableViewCell* CellOf(engine::RectTransform* rt) {
    return rt ? rt->gameObject()->GetComponent<TableViewCell>() : nullptr;
}
}  // namespace

int TableView::Rows() const {
    if (lineCount <= 0) return 0;
    // Rounds up so that a partly filled last row counts: 7 cells in rows of 3 give (7 + 2) / 3 =
    // 3.
    return (cellCount + lineCount - 1) / lineCount;
}

float TableView::CellHeight() const {
    return cellTemplate ? cellTemplate->rect().height : 0;
}

engine::Vector2 TableView::CellPosition(int index) const {
    const int lines = std::max(lineCount, 1);
    const int row = index / lines;
    const int column = index % lines;
    const float h = CellHeight();
    // Centres the row about x = 0: three columns 100 apart sit at -100, 0 and 100. Truncation goes
    // toward zero, so two columns 75 apart land evenly at -37 and 37.
    const float x =
        std::trunc(widthX * (static_cast<float>(column) - static_cast<float>(lines) / 2.f + 0.5f));
    // Negative because y points up and rows run down: with paddingUp 10, pivotOffsetY 50, height
    // 100 and spacing 10, row 2 sits at -(10 + 50 + 220) = -280.
    const float y = -(paddingUp + pivotOffsetY + static_cast<float>(row) * (h + spacingY));
    return {x, y};
}

void TableView::InitData(std::vector<std::any> itemDatas) {
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    if (!scrollRect || !scrollRect->content)
        throw std::logic_error("TableView.InitData: \"" + gameObject()->name +
                               "\" needs a scroll rect with a content");
    if (!cellTemplate || !CellOf(cellTemplate))
        throw std::logic_error("TableView.InitData: the cell template of \"" + gameObject()->name +
                               "\" must carry a TableViewCell");
    if (lineCount <= 0)
        throw std::logic_error("TableView.InitData: lineCount of \"" + gameObject()->name +
                               "\" must be positive");
    // The checks above come first, so a throw leaves the earlier items and cells untouched.
    baseDatas = std::move(itemDatas);
    cellCount = static_cast<int32_t>(baseDatas.size());

    scrollRect->horizontal = false;
    scrollRect->vertical = true;
    contentRT = scrollRect->content;
    viewportRT = scrollRect->viewRect();
    // Pinning the anchors and pivot to the top edge makes anchoredPosition.y the distance scrolled
    // down from the top, which is how CalcIndexes reads it.
    contentRT->SetAnchorMin({contentRT->anchorMin().x, 1});
    contentRT->SetAnchorMax({contentRT->anchorMax().x, 1});
    contentRT->SetPivot({contentRT->pivot().x, 1});

    cellRTDict.clear();
    unUseCellRTStack.clear();
    cellRTListForSort.clear();
    // With no old indexes, every index in view counts as appearing and gets a cell with the new
    // data.
    oldIndexes.clear();
    newIndexes.clear();
    appearIndexes.clear();
    disAppearIndexes.clear();

    const float h = CellHeight();
    pivotOffsetY = cellTemplate->pivot().y * h;
    viewportOffsetUp = spacingY;
    viewportOffsetDowm = spacingY;

    const int rows = Rows();
    // Five rows of height 100 with the default paddings and spacing give 10 + 500 + 40 + 10 = 560.
    // The empty case is separate because rows - 1 would subtract a spacing.
    contentWidth = rows > 0 ? paddingUp + static_cast<float>(rows) * h +
                                  static_cast<float>(rows - 1) * spacingY + paddingDowm
                            : paddingUp + paddingDowm;
    contentRT->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, contentWidth);
    CalcIndexes();
    ApplyChange();

    // Subscribes once however often InitData runs; a second listener would repeat the work on each
    // scroll. The Ref lets the callback notice that the view is gone.
    if (!listening_) {
        listening_ = true;
        engine::Ref<TableView> self(this);
        scrollRect->onValueChanged.AddListener([self](engine::Vector2) {
            if (self) self->OnScroll();
        });
    }
}

void TableView::CalcIndexes() {
    const int rows = Rows();
    const float h = CellHeight();
    const float step = h + spacingY;
    const float s = contentRT ? contentRT->anchoredPosition().y : 0;
    const float v = viewportRT ? viewportRT->rect().height : 0;

    // Counts the rows wholly above the view and its margin. With step 110 and paddingUp 10, s =
    // 250 gives floor(240 / 110) = 2; s = 0 gives -1, which the clamp raises to 0.
    int top = 0;
    if (s + viewportOffsetUp > 0 && step > 0) {
        top = static_cast<int>(std::floor((s + viewportOffsetUp - paddingUp - spacingY) / step));
        top = std::clamp(top, 0, rows);
    }
    // The same count from the lower end: content 560, s = 0 and a viewport of 200 leave 350 below,
    // so floor(350 / 110) = 3 of 5 rows are dropped and rows 0 and 1 remain.
    int bottom = 0;
    const float below = contentWidth - s - (v + viewportOffsetDowm);
    if (below > 0 && step > 0) {
        bottom = static_cast<int>(std::floor((below - paddingDowm + spacingY) / step));
        bottom = std::clamp(bottom, 0, rows);
    }

    newIndexes.clear();
    const int items = static_cast<int>(baseDatas.size());
    for (int i = lineCount * top; i < lineCount * (rows - bottom); ++i)
        if (i < cellCount && i < items) newIndexes.push_back(i);

    appearIndexes.clear();
    disAppearIndexes.clear();
    for (int i : newIndexes)
        if (std::find(oldIndexes.begin(), oldIndexes.end(), i) == oldIndexes.end())
            appearIndexes.push_back(i);
    for (int i : oldIndexes)
        if (std::find(newIndexes.begin(), newIndexes.end(), i) == newIndexes.end())
            disAppearIndexes.push_back(i);
    oldIndexes = newIndexes;
}

void TableView::ApplyChange() {
    // Departing cells are put aside first so that the appearing indexes below can reuse them in
    // the same pass.
    for (int i : disAppearIndexes) {
        auto it = cellRTDict.find(i);
        if (it == cellRTDict.end()) continue;
        // A copy, not a reference, because erase destroys the map entry.
        engine::Ref<engine::RectTransform> rt = it->second;
        cellRTDict.erase(it);
        if (!rt) continue;
        rt->gameObject()->SetActive(false);
        if (TableViewCell* cell = CellOf(rt)) cell->ResetStatus();
        unUseCellRTStack.push_back(rt);
    }

    for (int i : appearIndexes) {
        engine::RectTransform* rt = nullptr;
        // Entries that have become null are dropped until a usable cell turns up or the stack is
        // empty.
        while (!rt && !unUseCellRTStack.empty()) {
            rt = unUseCellRTStack.back();
            unUseCellRTStack.pop_back();
        }
        if (rt) {
            rt->gameObject()->SetActive(true);
        } else {
            engine::GameObject* copy =
                engine::Instantiate(cellTemplate->gameObject(), contentRT.get(), false);
            ++instantiated_;
            rt = static_cast<engine::RectTransform*>(copy->transform());
            rt->SetAnchorMin({rt->anchorMin().x, 1});
            rt->SetAnchorMax({rt->anchorMax().x, 1});
            // A template kept hidden in the scene still gives visible cells.
            copy->SetActive(true);
        }
        cellRTDict[i] = rt;
        rt->SetAnchoredPosition(CellPosition(i));
        if (TableViewCell* cell = CellOf(rt)) cell->SetData(baseDatas[static_cast<size_t>(i)], i);
    }

    cellRTListForSort.clear();
    for (auto& [index, rt] : cellRTDict) cellRTListForSort.emplace_back(index, rt);
    std::sort(cellRTListForSort.begin(), cellRTListForSort.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Moving each cell to the end in ascending order leaves the siblings in index order, whichever
    // cells were reused.
    for (auto& [index, rt] : cellRTListForSort)
        if (rt) rt->SetAsLastSibling();
}

void TableView::OnScroll() {
    if (!contentRT || !cellTemplate) return;
    CalcIndexes();
    ApplyChange();
}

// Rewrites only the cells already shown; a different number of items needs InitData, which
// recomputes the rows and the content height.
void TableView::Refresh() {
    for (auto& [index, rt] : cellRTDict) {
        if (index >= static_cast<int>(baseDatas.size())) continue;
        if (TableViewCell* cell = CellOf(rt)) cell->SetData(baseDatas[static_cast<size_t>(index)], index);
    }
}

void TableView::Clear(bool _destrory) {
    for (auto& [index, rt] : cellRTDict) {
        if (!rt) continue;
        if (_destrory)
            engine::Destroy(rt->gameObject());
        else
            rt->gameObject()->SetActive(false);
    }
    // Hidden cells still belong to their indexes, so the bookkeeping is kept for them.
    if (!_destrory) return;
    // The cells put aside belong to this list too: forgetting them would leave them
    // behind, inactive, under the content.
    for (auto& rt : unUseCellRTStack)
        if (rt) engine::Destroy(rt->gameObject());
    cellRTDict.clear();
    unUseCellRTStack.clear();
    cellRTListForSort.clear();
    oldIndexes.clear();
    newIndexes.clear();
    appearIndexes.clear();
    disAppearIndexes.clear();
}

void TableView::SetStatus(bool canMove) {
    // Looked up here as well, since this may be called before InitData, which turns vertical
    // scrolling back on.
    if (!scrollRect) scrollRect = GetComponent<engine::ScrollRect>();
    if (scrollRect) scrollRect->vertical = canMove;
}

namespace {
// The action is taken by value so that it lives in the coroutine's frame; a reference could dangle
// after the wait.
engine::Routine AfterAFrame(std::function<void()> action) {
    co_await engine::NextFrame{};
    action();
}
}  // namespace

void TableView::JumpToIndex(int index) {
    // The view may be destroyed before the next frame, so the action holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<TableView> self(this);
    StartCoroutine(AfterAFrame([self, index] {
        if (!self || !self->contentRT) return;
        const engine::Vector2 c = self->CellPosition(index);
        const engine::Vector3 p = self->contentRT->localPosition();
        self->contentRT->SetLocalPosition({p.x, p.y - c.y - self->CellHeight() / 2, 0});
    }));
}

void TableView::JumpToPos(engine::Vector2 pos) {
    engine::Ref<TableView> self(this);
    StartCoroutine(AfterAFrame([self, pos] {
        if (self && self->contentRT) self->contentRT->SetLocalPosition({pos.x, pos.y, 0});
    }));
}

// Uses the same local space as JumpToPos, so a position read here can be passed back to it later.
engine::Vector2 TableView::GetContentPos() const {
    if (!contentRT) return {};
    const engine::Vector3 p = contentRT->localPosition();
    return {p.x, p.y};
}

}  // namespace VeskoFramework
