// Control members bound to dialog controls, as the window's data exchange
// binds them: a drop-down list and a progress bar reached through the
// dialog surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog_surface.h"

namespace lumo {

class BoundControl {
public:
    void bind(DialogSurface& surface, int id) {
        m_surface = &surface;
        m_id = id;
    }

protected:
    DialogSurface* m_surface = nullptr;
    int m_id = 0;
};

class CComboBox : public BoundControl {
public:
    void ResetContent() { m_surface->listReset(m_id); }
    int AddString(std::string_view text) { return m_surface->listAdd(m_id, text); }
    int GetCount() const { return m_surface->listCount(m_id); }
    int FindStringExact(int start, std::string_view text) const {
        return m_surface->listFindExact(m_id, start, text);
    }
    void SetCurSel(int index) { m_surface->listSelect(m_id, index); }
    int GetCurSel() const { return m_surface->listSelection(m_id); }
    void SetItemData(int index, std::intptr_t data) {
        m_surface->listSetItemData(m_id, index, data);
    }
    std::intptr_t GetItemData(int index) const { return m_surface->listItemData(m_id, index); }
    // What the closed list shows while the item is selected, where that is
    // less than the item.
    void SetItemFieldText(int index, std::string_view text) {
        m_surface->listSetFieldText(m_id, index, text);
    }
    // The selected item's text; empty when nothing is selected.
    std::string GetWindowText() const { return m_surface->text(m_id); }
};

class CProgressCtrl : public BoundControl {
public:
    void SetRange32(int low, int high) { m_surface->setProgressRange(m_id, low, high); }
    void SetPos(int position) { m_surface->setProgressPos(m_id, position); }
};

}  // namespace lumo
