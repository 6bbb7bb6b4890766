/*
 * Implements the per-row record's copy, comparison, stream form and debug text, SetRecordName,
 * which splits a row's name into stem and extension, and RowNaming's failure factories. CopyFrom,
 * Equals, SaveToStream and LoadFromStream all walk the same eight fields in declared order. A new
 * field must therefore go into all four at the same position, or copies, comparisons and saved
 * streams stop agreeing.
 */
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include "base/ObjectStream.h"
#include "core/FileHelpers.h"

#include <cerrno>

void rg_WenJianGaiMingChuanCanLei::CopyFrom(const rg_WenJianGaiMingChuanCanLei& other) {
    CBaseObject::CopyFrom(other);
    NameStem = other.NameStem;
    Extension = other.Extension;
    OriginalName = other.OriginalName;
    RowCount = other.RowCount;
    FolderPath = other.FolderPath;
    PreviousFolder = other.PreviousFolder;
    FunctionIndex = other.FunctionIndex;
    RowIndex = other.RowIndex;
}

bool rg_WenJianGaiMingChuanCanLei::Equals(const CBaseObject* other) const {
    // Without an object of the same class Equals returns false at once.
    const auto* that = SameClass(this, other);
    if (!that) {
        return false;
    }
    return HeaderEquals(*that) && NameStem == that->NameStem && Extension == that->Extension &&
           OriginalName == that->OriginalName && RowCount == that->RowCount && FolderPath == that->FolderPath &&
           PreviousFolder == that->PreviousFolder && FunctionIndex == that->FunctionIndex && RowIndex == that->RowIndex;
}

// LoadFromStream reads in exactly this order, and texts and integers alternate, so any reordering
// changes the stream format.
void rg_WenJianGaiMingChuanCanLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(NameStem.View());
    stream.WriteText(Extension.View());
    stream.WriteText(OriginalName.View());
    stream.WriteInt32(RowCount);
    stream.WriteText(FolderPath.View());
    stream.WriteText(PreviousFolder.View());
    stream.WriteInt32(FunctionIndex);
    stream.WriteInt32(RowIndex);
}

void rg_WenJianGaiMingChuanCanLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(NameStem);
    stream.ReadText(Extension);
    stream.ReadText(OriginalName);
    stream.ReadInt32(RowCount);
    stream.ReadText(FolderPath);
    stream.ReadText(PreviousFolder);
    stream.ReadInt32(FunctionIndex);
    stream.ReadInt32(RowIndex);
}

// The text is the class's full name followed by a line such as " row 2/5: photo.jpg -> photo".
// RowIndex is 0-based.
CWString rg_WenJianGaiMingChuanCanLei::DumpToText() const {
    CWString text = GetClassInfo().GetFullName();
    text += u" row ";
    text.AppendInt(RowIndex);
    text += u"/";
    text.AppendInt(RowCount);
    text += u": ";
    text += OriginalName;
    text += u" -> ";
    text += NameStem;
    return text;
}

void SetRecordName(rg_WenJianGaiMingChuanCanLei& record, std::u16string_view name) {
    // Written into the fields' own buffers: a run fills the record for every
    // row. The pieces come from OriginalName, which `name` may have pointed into.
    record.OriginalName = name;
    const std::u16string_view whole = record.OriginalName.View();
    // The split is at the last dot: "a.tar.gz" gives stem "a.tar" and extension "gz", ".bashrc"
    // gives an empty stem and extension "bashrc", and "name." gives stem "name" and an empty
    // extension.
    const std::size_t dot = whole.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        record.NameStem = whole;
        record.Extension.Empty();
    } else {
        record.NameStem = whole.substr(0, dot);
        record.Extension = whole.substr(dot + 1);
    }
}

RowNaming RowNaming::Failed(const CWString& reason) {
    // An empty reason must be replaced, because IsNamed treats an empty reason as success.
    return RowNaming(reason.IsEmpty() ? CWString(u"无法取得新文件名") : reason);
}

RowNaming RowNaming::TooLarge() {
    // The reason text comes from FileFailureReason, given a failed status with EFBIG.
    return RowNaming(FileFailureReason({FileStatus::Failed, EFBIG}));
}
