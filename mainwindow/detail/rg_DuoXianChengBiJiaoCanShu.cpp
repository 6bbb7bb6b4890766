/*
 * Copies, compares and serializes the comparison record field by field. SaveToStream and
 * LoadFromStream walk the fields in the same order and with the same widths. Adding or reordering
 * a field therefore has to change both together, or a saved record reads back shifted.
 */
#include "mainwindow/detail/rg_DuoXianChengBiJiaoCanShu.h"

#include "base/ObjectStream.h"

void rg_DuoXianChengBiJiaoCanShu::CopyFrom(const rg_DuoXianChengBiJiaoCanShu& other) {
    // The base part is copied first, then each field, with the search index and the character set
    // copied through their own CopyFrom.
    CBaseObject::CopyFrom(other);
    SearchIndex.CopyFrom(other.SearchIndex);
    SimilarityThreshold = other.SimilarityThreshold;
    ReferenceIndex = other.ReferenceIndex;
    ReferenceText = other.ReferenceText;
    ReferenceLength = other.ReferenceLength;
    ReferenceListed = other.ReferenceListed;
    ReferenceFeature = other.ReferenceFeature;
    ProgressCaption = other.ProgressCaption;
    ReferenceChars.CopyFrom(other.ReferenceChars);
    ContentKind = other.ContentKind;
}

bool rg_DuoXianChengBiJiaoCanShu::Equals(const CBaseObject* other) const {
    if (other == this)
        return true;
    // A null pointer or an object not of this record's kind is never equal.
    if (!other || !other->IsKindOf(StaticClassInfo()))
        return false;
    const auto& o = static_cast<const rg_DuoXianChengBiJiaoCanShu&>(*other);
    // The search index compares by identity, so two records are equal only
    // when every other field matches and both indexes are empty.
    return SearchIndex.IndexedLength == 0 && o.SearchIndex.IndexedLength == 0 &&
           SimilarityThreshold == o.SimilarityThreshold && ReferenceIndex == o.ReferenceIndex &&
           ReferenceText == o.ReferenceText && ReferenceLength == o.ReferenceLength &&
           ReferenceListed == o.ReferenceListed && ReferenceFeature == o.ReferenceFeature &&
           ProgressCaption == o.ProgressCaption && ReferenceChars.Equals(&o.ReferenceChars) &&
           ContentKind == o.ContentKind;
}

void rg_DuoXianChengBiJiaoCanShu::SaveToStream(ObjectStream& stream) const {
    SearchIndex.SaveToStream(stream);
    stream.WriteInt32(SimilarityThreshold);
    stream.WriteInt32(ReferenceIndex);
    stream.WriteText(ReferenceText.View());
    stream.WriteInt64(ReferenceLength);
    stream.WriteInt32(ReferenceListed);
    stream.WriteInt64(ReferenceFeature);
    stream.WriteText(ProgressCaption.View());
    ReferenceChars.SaveToStream(stream);
    stream.WriteInt32(ContentKind);
}

void rg_DuoXianChengBiJiaoCanShu::LoadFromStream(ObjectStream& stream) {
    SearchIndex.LoadFromStream(stream);
    // Each read matches the width that was written: 32-bit for the threshold, index, listed flag
    // and kind, 64-bit for the length and the feature.
    stream.ReadInt32(SimilarityThreshold);
    stream.ReadInt32(ReferenceIndex);
    stream.ReadText(ReferenceText);
    stream.ReadInt64(ReferenceLength);
    stream.ReadInt32(ReferenceListed);
    stream.ReadInt64(ReferenceFeature);
    stream.ReadText(ProgressCaption);
    ReferenceChars.LoadFromStream(stream);
    stream.ReadInt32(ContentKind);
}
