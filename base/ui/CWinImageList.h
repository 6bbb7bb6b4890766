#pragma once
// CWinImageList: pictures of one size kept in order (CImageList); drawing
// goes through a painter.

#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <vector>

class CDrawSurface;

class CWinImageList {
public:
    explicit CWinImageList(int width = 16, int height = 16) : m_width(width), m_height(height) {}
    int GetImageWidth() const noexcept { return m_width; }
    int GetImageHeight() const noexcept { return m_height; }
    // Appends the picture (drawn at the list's size); returns its index.
    int Add(const rg_WeiTuDuiXiangLei& picture);
    void Replace(int index, const rg_WeiTuDuiXiangLei& picture);
    void Remove(int index);
    void RemoveAll() { m_pictures.clear(); }
    int GetCount() const noexcept { return static_cast<int>(m_pictures.size()); }
    rg_WeiTuDuiXiangLei Get(int index) const;
    // Draws picture `index` at (x, y); false for an index outside the list.
    bool Draw(CDrawSurface& surface, int index, int x, int y) const;

private:
    int m_width;
    int m_height;
    std::vector<rg_WeiTuDuiXiangLei> m_pictures;
};
