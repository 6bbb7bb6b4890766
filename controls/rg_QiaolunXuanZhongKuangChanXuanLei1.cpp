/*
 * Keeps a process-wide list of live radio groups so that groups and check boxes can be destroyed
 * in any order. A group enters the list when constructed and leaves it when destroyed, clearing
 * the RadioGroup link of members that still point to it. ForgetEverywhere takes a departing check
 * box out of every live group. Members are held as pointer-sized integers, and SelectMember walks
 * them to check only the pressed box. Saving writes the raw pointers, but loading only skips them,
 * so a loaded group keeps the members it already has.
 */
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"

#include "base/ObjectStream.h"

#include <algorithm>
#include <vector>

namespace {

// The groups that exist now (user-interface thread only).
std::vector<rg_QiaolunXuanZhongKuangChanXuanLei1*>& LiveGroups() {
    // A function-local static, so the list is built on first use and is there even for the first
    // group constructed.
    static std::vector<rg_QiaolunXuanZhongKuangChanXuanLei1*> groups;
    return groups;
}

} // namespace

rg_QiaolunXuanZhongKuangChanXuanLei1::rg_QiaolunXuanZhongKuangChanXuanLei1() {
    LiveGroups().push_back(this);
}

bool rg_QiaolunXuanZhongKuangChanXuanLei1::IsLive(const rg_QiaolunXuanZhongKuangChanXuanLei1* group) {
    const auto& groups = LiveGroups();
    // Null is never live. The check is a linear scan over every live group.
    return group && std::find(groups.begin(), groups.end(), group) != groups.end();
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::ForgetEverywhere(const rg_QiaolunAnNiu1& checkBox) {
    for (rg_QiaolunXuanZhongKuangChanXuanLei1* group : LiveGroups()) {
        group->ForgetMember(checkBox);
    }
}

rg_QiaolunXuanZhongKuangChanXuanLei1::~rg_QiaolunXuanZhongKuangChanXuanLei1() {
    auto& groups = LiveGroups();
    // The group leaves the list first, so IsLive and ForgetEverywhere no longer reach it while it
    // is torn down.
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
    // Members that outlive the group must not press into it (every member
    // listed is alive: a check box leaves every group when it goes).
    for (std::intptr_t member : Members) {
        auto* box = reinterpret_cast<rg_QiaolunAnNiu1*>(member);
        // Only a member that still points to this group is cleared; a box moved into another group
        // since keeps that link.
        if (box && box->RadioGroup == this) {
            box->RadioGroup = nullptr;
        }
    }
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::CopyFrom(const rg_QiaolunXuanZhongKuangChanXuanLei1& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    Members.CopyFrom(other.Members);
    GroupCheckBox.CopyFrom(other.GroupCheckBox);
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Members.GetCount());
    for (std::intptr_t member : Members) {
        stream.WriteInt64(static_cast<std::int64_t>(member));
    }
    GroupCheckBox.SaveToStream(stream);
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::LoadFromStream(ObjectStream& stream) {
    // Pointers of another run are read past, never used: the members stay.
    std::int32_t count = 0;
    // On a failed count or pointer read the method stops at once and GroupCheckBox is not loaded.
    if (!stream.ReadCount(count)) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int64_t ignored = 0;
        if (!stream.ReadInt64(ignored)) {
            return;
        }
    }
    GroupCheckBox.LoadFromStream(stream);
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::AddMember(rg_QiaolunAnNiu1& checkBox) {
    Members.Add(reinterpret_cast<std::intptr_t>(&checkBox));
    checkBox.RadioGroup = this;
    checkBox.RadioStyle = 1;
}

rg_QiaolunAnNiu1* rg_QiaolunXuanZhongKuangChanXuanLei1::GetMember(int index) const {
    return reinterpret_cast<rg_QiaolunAnNiu1*>(Members.GetAt(index));
}

int rg_QiaolunXuanZhongKuangChanXuanLei1::GetCheckedIndex() const {
    for (int i = 0; i < Members.GetCount(); ++i) {
        const rg_QiaolunAnNiu1* box = GetMember(i);
        if (box && box->Checked != 0) {
            return i;
        }
    }
    return 0;
}

int rg_QiaolunXuanZhongKuangChanXuanLei1::IndexOf(const rg_QiaolunAnNiu1& checkBox) const {
    return Members.Find(reinterpret_cast<std::intptr_t>(&checkBox));
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::SelectMember(rg_QiaolunAnNiu1& pressed) {
    for (int i = 0; i < Members.GetCount(); ++i) {
        rg_QiaolunAnNiu1* box = GetMember(i);
        if (!box) {
            continue;
        }
        // A pressed box that is not a member leaves every member unchecked, and IndexOf then sends
        // -1 with the event.
        const std::int32_t checked = box == &pressed ? 1 : 0;
        if (box->Checked != checked) {
            box->Checked = checked;
            box->Redraw();
        }
    }
    SelectionChanged.Fire(this, &pressed, IndexOf(pressed));
}

void rg_QiaolunXuanZhongKuangChanXuanLei1::ForgetMember(const rg_QiaolunAnNiu1& checkBox) {
    // Walks backwards so that RemoveAt does not shift entries still to be visited; every duplicate
    // entry of the box is removed.
    for (int i = Members.GetCount() - 1; i >= 0; --i) {
        if (Members.GetAt(i) == reinterpret_cast<std::intptr_t>(&checkBox)) {
            Members.RemoveAt(i);
        }
    }
}
