/*
 * Keeps pictures in a vector whose positions are their indices, so Remove shifts later pictures
 * down by one. An index outside the list is ignored by Replace and Remove, gives an empty picture
 * from Get and gives false from Draw.
 */
#include "base/ui/CWinImageList.h"

#include "base/ui/CDrawSurface.h"

int CWinImageList::Add(const rg_WeiTuDuiXiangLei& picture) {
    m_pictures.push_back(picture);
    return GetCount() - 1;
}

void CWinImageList::Replace(int index, const rg_WeiTuDuiXiangLei& picture) {
    if (index >= 0 && index < GetCount()) {
        m_pictures[static_cast<size_t>(index)] = picture;
    }
}

void CWinImageList::Remove(int index) {
    if (index >= 0 && index < GetCount()) {
        m_pictures.erase(m_pictures.begin() + index);
    }
}

rg_WeiTuDuiXiangLei CWinImageList::Get(int index) const {
    return index >= 0 && index < GetCount() ? m_pictures[static_cast<size_t>(index)] : rg_WeiTuDuiXiangLei();
}

bool CWinImageList::Draw(CDrawSurface& surface, int index, int x, int y) const {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    // The picture is drawn at the list's width and height, not at its own size.
    surface.DrawPicture(m_pictures[static_cast<size_t>(index)], x, y, m_width, m_height);
    return true;
}
