/*
 * Splits the reader's Text into lines on demand. SetSeparator picks the separator and rewinds;
 * each ReadLine then cuts from Position to the next separator and moves Position past it, while
 * its list mode ends a line at the earliest of several separators. The remaining members copy,
 * compare and stream every field, and saving and loading use the same field order.
 */
#include "text/LineReader.h"

#include "base/ObjectStream.h"

void rg_QiaolunDouRuYiHangLei::SetSeparator(const CWString& separator) {
    UseSeparatorList = false;
    CWString chosen = separator;
    // An explicit CR LF is checked against the text too: files written with
    // LF alone are common.
    if (separator.IsEmpty() || separator == u"\r\n") {
        // CR LF is looked for first so that its CR is not taken as a lone CR separator.
        if (Text.Contains(u"\r\n")) {
            chosen = CWString::Const(u"\r\n");
        } else if (Text.Contains(u"\r")) {
            chosen = CWString::Const(u"\r");
        } else {
            chosen = CWString::Const(u"\n");
        }
    }
    Separator = chosen;
    SeparatorLength = Separator.GetLength();
    Position = 0;
    // An empty text gives -1, so the usual loop on Position <= LastIndex reads nothing.
    LastIndex = Text.GetLength() - 1;
}

void rg_QiaolunDouRuYiHangLei::ReadLine(CWString& line, CWString* separator) {
    if (Position > LastIndex) {
        line.Empty();
        return;
    }
    if (!UseSeparatorList) {
        LineEnd = Separator.IsEmpty() ? -1 : Text.Find(Separator.View(), Position);
        if (separator) {
            *separator = Separator;
        }
    } else {
        LineEnd = LastIndex + 1;
        for (const CWString& entry : Separators) {
            // An empty entry would match at Position itself and the reader
            // would never advance.
            if (entry.IsEmpty()) {
                continue;
            }
            ProbePosition = Text.Find(entry.View(), Position);
            // The strict comparison lets the earlier list entry win a tie: with "\r" listed before
            // "\r\n", a CR LF is cut at the CR and the LF begins the next line.
            if (ProbePosition != -1 && ProbePosition < LineEnd) {
                LineEnd = ProbePosition;
                SeparatorLength = entry.GetLength();
                if (separator) {
                    *separator = entry;
                }
            }
        }
        // No entry matched; -1 makes the line run to the end of the text below.
        if (LineEnd == LastIndex + 1) {
            LineEnd = -1;
        }
    }
    if (LineEnd == -1) {
        LineEnd = Text.GetLength();
        if (separator) {
            separator->Empty();
        }
    }
    line = Text.Mid(Position, LineEnd - Position);
    // When the line ran to the end, Position passes LastIndex: for "a\r\nb" the lines are "a"
    // (Position 3) and then "b" (Position 6, beyond 3), which ends the reading.
    Position = LineEnd + SeparatorLength;
}

void rg_QiaolunDouRuYiHangLei::CopyFrom(const rg_QiaolunDouRuYiHangLei& other) {
    CBaseObject::CopyFrom(other);
    Position = other.Position;
    Text = other.Text;
    Separator = other.Separator;
    LastIndex = other.LastIndex;
    SeparatorLength = other.SeparatorLength;
    Separators.CopyFrom(other.Separators);
    UseSeparatorList = other.UseSeparatorList;
    LineEnd = other.LineEnd;
    ProbePosition = other.ProbePosition;
}

bool rg_QiaolunDouRuYiHangLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunDouRuYiHangLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Position == o->Position && Text == o->Text && Separator == o->Separator &&
           LastIndex == o->LastIndex && SeparatorLength == o->SeparatorLength &&
           Separators.GetList() == o->Separators.GetList() && UseSeparatorList == o->UseSeparatorList &&
           LineEnd == o->LineEnd && ProbePosition == o->ProbePosition;
}

void rg_QiaolunDouRuYiHangLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Position);
    stream.WriteText(Text.View());
    stream.WriteText(Separator.View());
    stream.WriteInt32(LastIndex);
    stream.WriteInt32(SeparatorLength);
    Separators.SaveToStream(stream);
    stream.WriteInt32(UseSeparatorList ? 1 : 0);
    stream.WriteInt32(LineEnd);
    stream.WriteInt32(ProbePosition);
}

void rg_QiaolunDouRuYiHangLei::LoadFromStream(ObjectStream& stream) {
    std::int32_t useList = 0;
    stream.ReadInt32(Position);
    stream.ReadText(Text);
    stream.ReadText(Separator);
    stream.ReadInt32(LastIndex);
    stream.ReadInt32(SeparatorLength);
    Separators.LoadFromStream(stream);
    // UseSeparatorList is set only when its value could be read; otherwise it keeps what it held.
    if (stream.ReadInt32(useList)) {
        UseSeparatorList = useList != 0;
    }
    stream.ReadInt32(LineEnd);
    stream.ReadInt32(ProbePosition);
}
