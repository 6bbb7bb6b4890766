#pragma once
// The radio group: check boxes of which a press checks one and unchecks the
// others. The members are fields of the owner; the group only points to them.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/Event.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"

class rg_QiaolunXuanZhongKuangChanXuanLei1 : public CBaseObject {
    RG_OBJECT(rg_QiaolunXuanZhongKuangChanXuanLei1, CBaseObject, u"rg_tarsk_app::rg_QiaolunXuanZhongKuangChanXuanLei1")

public:
    rg_QiaolunXuanZhongKuangChanXuanLei1();
    ~rg_QiaolunXuanZhongKuangChanXuanLei1() override;

    // The group exists (groups and buttons may go in any order; a button
    // presses into its group only while it lives).
    static bool IsLive(const rg_QiaolunXuanZhongKuangChanXuanLei1* group);
    // A check box goes away: it leaves every group that lists it.
    static void ForgetEverywhere(const rg_QiaolunAnNiu1& checkBox);

    // Header words, the same member pointers and GroupCheckBox; never the event.
    void CopyFrom(const rg_QiaolunXuanZhongKuangChanXuanLei1& other);
    // A group equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // Members (each pointer as a pointer-sized integer), then GroupCheckBox.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Appends a member: its RadioGroup becomes this group and it draws as a
    // radio button.
    void AddMember(rg_QiaolunAnNiu1& checkBox);
    int GetMemberCount() const { return Members.GetCount(); }
    rg_QiaolunAnNiu1* GetMember(int index) const;
    // Index of the first checked member; 0 when none is checked.
    int GetCheckedIndex() const;
    // Index of the check box in Members, -1 when it is not a member.
    int IndexOf(const rg_QiaolunAnNiu1& checkBox) const;

    // A member was pressed: it alone is checked (members whose state changes
    // repaint), then SelectionChanged fires.
    void SelectMember(rg_QiaolunAnNiu1& pressed);
    // The member goes away: it leaves the list.
    void ForgetMember(const rg_QiaolunAnNiu1& checkBox);

    // Pointers to the member check boxes, in the order they were added.
    rg_BianZhengShuShuZuLei Members;
    // (check box, its index or -1); fired before the member's Clicked.
    EventSlot<int, rg_QiaolunAnNiu1*, int> SelectionChanged;
    // Constructed, copied, streamed and destroyed with the group; used by nothing.
    rg_QiaolunXuanZhongKuang1 GroupCheckBox;
};
