#pragma once
// File drag-and-drop onto any window: RegisterWindow makes the window accept
// dropped files and puts DropFilesWindowProc in front of its procedure; each
// drop then raises FileDropped once per path or, in collect mode, sorts the
// paths into files and folders and raises FilesCollected once. Registration
// is for the window's life: the program-wide DropWindowList keeps one record
// per registered window.

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <cstdint>
#include <vector>

class rg_QiaolunWenJianTuoFangLei;

// The registration record of one window.
class rg_QiaolunWenJianTuoFangLeiShuJu : public CBaseObject {
    RG_OBJECT(rg_QiaolunWenJianTuoFangLeiShuJu, CBaseObject, u"rg_tarsk_app::rg_QiaolunWenJianTuoFangLeiShuJu")

public:
    rg_QiaolunWenJianTuoFangLeiShuJu() = default;
    void CopyFrom(const rg_QiaolunWenJianTuoFangLeiShuJu& other);
    // Header words and the four fields.
    bool Equals(const CBaseObject* other) const override;
    // Window and style as 4-byte values, procedure and owner as 8-byte values.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    std::int32_t Window = 0;
    std::intptr_t PreviousWindowProc = 0;
    std::uint32_t PreviousExStyle = 0;
    // Cleared when the owner goes, so a later drop reaches nobody.
    rg_QiaolunWenJianTuoFangLei* Owner = nullptr;
};

class rg_QiaolunWenJianTuoFangLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunWenJianTuoFangLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunWenJianTuoFangLei")

public:
    rg_QiaolunWenJianTuoFangLei() = default;
    // Forgets itself in the records of its windows (the windows keep their
    // procedure; their drops then raise nothing).
    ~rg_QiaolunWenJianTuoFangLei() override;

    // Header words and fields 1-4, never the events.
    void CopyFrom(const rg_QiaolunWenJianTuoFangLei& other);
    // An object equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Does nothing for a window registered already (by any object).
    void RegisterWindow(int window);

    std::int32_t WindowHandle = 0;
    rg_QiaolunWenBenShuZuLei DroppedFiles;   // collect mode: paths that are not folders
    rg_QiaolunWenBenShuZuLei DroppedFolders; // collect mode: paths of existing folders
    std::int32_t CollectDrops = 0;           // exactly 1: collect mode
    // (count, index, path, extension) once per path.
    EventSlot<int, int, int, const CWString&, const CWString&> FileDropped;
    // (DroppedFiles, DroppedFolders) once per drop in collect mode.
    EventSlot<int, rg_QiaolunWenBenShuZuLei&, rg_QiaolunWenBenShuZuLei&> FilesCollected;
};

// The window procedure RegisterWindow installs. WM_DROPFILES carries the
// window layer's list of full paths (a const std::vector<CWString>*) in wParam.
std::intptr_t DropFilesWindowProc(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// The registration records, in registration order.
const std::vector<rg_QiaolunWenJianTuoFangLeiShuJu*>& DropWindowList();
