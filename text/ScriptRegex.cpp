/*
 * Implements the script-style expression object. SetPattern creates a shared ScriptRegexObject and
 * compiles into its engine, Execute collects every match into a new ScriptMatchList, and GetMatch
 * reads from the latest list. Both objects sit behind reference holders, so copies share them, and
 * each engine call runs under the expression's callLock.
 */
#include "text/ScriptRegex.h"

#include "base/ObjectStream.h"

using text_detail::ScriptMatchList;
using text_detail::ScriptRegexObject;

rg_QiaolunZhengZeBiaoDaShiLei::rg_QiaolunZhengZeBiaoDaShiLei(const rg_QiaolunZhengZeBiaoDaShiLei& other)
    : CBaseObject(other) {
    CopyFields(other);
}

rg_QiaolunZhengZeBiaoDaShiLei& rg_QiaolunZhengZeBiaoDaShiLei::operator=(const rg_QiaolunZhengZeBiaoDaShiLei& other) {
    CopyFields(other);
    return *this;
}

void rg_QiaolunZhengZeBiaoDaShiLei::CopyFields(const rg_QiaolunZhengZeBiaoDaShiLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    Created = other.Created;
    Expression = other.Expression;
    LastMatches = other.LastMatches;
    CreateLock = other.CreateLock;
}

// The holder is taken under CreateLock so that one object never creates a second expression;
// compiling then runs under callLock only. The compile result is not checked, and the returned
// Created has just been set.
bool rg_QiaolunZhengZeBiaoDaShiLei::SetPattern(const CWString& pattern) {
    CRefHolder<ScriptRegexObject> expression;
    {
        CMutexGuard guard(CreateLock);
        if (!Expression) {
            Expression = CRefHolder<ScriptRegexObject>::Adopt(new ScriptRegexObject);
        }
        Created = true;
        expression = Expression;
    }
    std::lock_guard<std::mutex> call(expression->callLock);
    expression->engine.Compile(pattern.View(), RegexIgnoreCase | RegexMultiLine);
    return Created;
}

std::int32_t rg_QiaolunZhengZeBiaoDaShiLei::Execute(const CWString& subject) {
    auto matches = CRefHolder<ScriptMatchList>::Adopt(new ScriptMatchList);
    // The local holder keeps the expression alive for the whole call even if Expression is
    // replaced meanwhile.
    const CRefHolder<ScriptRegexObject> expression = Expression;
    if (expression) {
        std::lock_guard<std::mutex> call(expression->callLock);
        CRegexEngine& engine = expression->engine;
        RegexStatus status = engine.Match(subject.View(), 0);
        while (status == RegexStatus::Matched) {
            matches->items.push_back({engine.GetGroupPosition(0), engine.GetGroupText(0)});
            status = engine.NextMatch();
        }
        // A failed call leaves an empty collection, never a partial one.
        if (status != RegexStatus::NoMatch) {
            matches->items.clear();
        }
    }
    // A new list replaces the holder instead of changing the old one, so copies that still hold
    // the earlier list keep their matches.
    LastMatches = matches;
    return static_cast<std::int32_t>(matches->items.size());
}

CWString rg_QiaolunZhengZeBiaoDaShiLei::GetMatch(std::int32_t index, rg_ZhengShuLei* position) const {
    const ScriptMatchList::Item* item = nullptr;
    if (LastMatches && index >= 0 && static_cast<size_t>(index) < LastMatches->items.size()) {
        item = &LastMatches->items[static_cast<size_t>(index)];
    }
    if (position && !position->IsNullObject()) {
        position->Value = item ? item->position : -1;
    }
    return item ? item->text : CWString();
}

void rg_QiaolunZhengZeBiaoDaShiLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Created ? 1 : 0);
}

// Only the flag is read, so a stream written with Created set loads as false into an object that
// holds no expression.
void rg_QiaolunZhengZeBiaoDaShiLei::LoadFromStream(ObjectStream& stream) {
    std::int32_t created = 0;
    if (stream.ReadInt32(created)) {
        // The flag cannot claim an expression object that this copy does not hold.
        Created = created != 0 && Expression;
    }
}
