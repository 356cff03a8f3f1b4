/*
 * Lets a cell switch its list's scrolling without holding a pointer to the list, by searching up
 * the hierarchy.
 */
#include "framework/ui/TableViewCell.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ui/TableView.h"

namespace VeskoFramework {

VESKO_REGISTER(TableViewCell);

void TableViewCell::Reflect(engine::TypeBuilder<TableViewCell>& t) {
    t.Method("SetListViewStatus", &TableViewCell::SetListViewStatus);
}

void TableViewCell::SetListViewStatus(bool _canMove) {
    auto* scroll = GetComponentInParent<engine::ScrollRect>();
    if (!scroll) return;
    // The TableView is expected on the scroll rect's own object.
    if (auto* list = scroll->GetComponent<TableView>()) list->SetStatus(_canMove);
}

}  // namespace VeskoFramework
