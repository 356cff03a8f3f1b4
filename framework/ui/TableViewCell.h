#pragma once
// One cell of a TableView. Cell types derive from it and show an item in SetData; the
// list calls ResetStatus when the cell scrolls out of view and is put aside for reuse.

#include <any>

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class TableViewCell : public engine::Behaviour {
    VESKO_TYPE(TableViewCell, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<TableViewCell>& t);

    // The cell left the view and waits, inactive, to show another item.
    virtual void ResetStatus() {}
    // Shows item `_index` of the list; by default SetData(_data).
    virtual void SetData(const std::any& _data, int _index) {
        (void)_index;
        SetData(_data);
    }
    virtual void SetData(const std::any& _data) { (void)_data; }

    // Turns the scrolling of the list this cell is in on or off, for instance while the
    // cell itself is being dragged. Nothing when the cell is in no list.
    void SetListViewStatus(bool _canMove);
};

}  // namespace VeskoFramework
