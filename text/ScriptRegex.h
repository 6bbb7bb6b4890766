#pragma once
// The second regular-expression class of the program, in the manner of a
// script engine's RegExp object: every expression matches without regard to
// case, lets "^" and "$" match at line breaks, and finds all matches. Copies
// share the expression (a pattern set through one is seen by all) and, until
// the next Execute of either, the matches.

#include "base/BoxedValues.h"
#include "base/CBaseObject.h"
#include "base/CRefObject.h"
#include "base/CWString.h"
#include "base/Mutex.h"
#include "base/RegexEngine.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace text_detail {

// The shared expression object behind the class.
struct ScriptRegexObject final : CRefObject {
    // Calls through several copies are serialised, as on an apartment object.
    std::mutex callLock;
    CRegexEngine engine;
};

// The match collection of one Execute; never changed once made.
struct ScriptMatchList final : CRefObject {
    struct Item {
        std::int32_t position;
        CWString text;
    };
    std::vector<Item> items;
};

} // namespace text_detail

class rg_QiaolunZhengZeBiaoDaShiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunZhengZeBiaoDaShiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunZhengZeBiaoDaShiLei")

public:
    rg_QiaolunZhengZeBiaoDaShiLei() = default;
    rg_QiaolunZhengZeBiaoDaShiLei(const rg_QiaolunZhengZeBiaoDaShiLei& other);
    rg_QiaolunZhengZeBiaoDaShiLei& operator=(const rg_QiaolunZhengZeBiaoDaShiLei& other);
    ~rg_QiaolunZhengZeBiaoDaShiLei() override = default;

    // Makes the expression object on first use and sets the pattern; returns
    // Created. A pattern that does not compile is accepted here and then
    // matches nothing.
    bool SetPattern(const CWString& pattern);
    // Runs the expression over the subject, keeps the matches and returns
    // their number; 0 before any SetPattern, for a pattern that does not
    // compile and for a match stopped by the engine's limits.
    std::int32_t Execute(const CWString& subject);
    // Text of match `index` (0-based) of the last Execute; `position` (unless
    // omitted: nullptr or a null object) receives its code-unit position. An
    // index outside the matches gives an empty text and position -1.
    CWString GetMatch(std::int32_t index, rg_ZhengShuLei* position = nullptr) const;

    // Shares the source's expression, matches and lock.
    void CopyFields(const rg_QiaolunZhengZeBiaoDaShiLei& other);
    void CopyFrom(const rg_QiaolunZhengZeBiaoDaShiLei& other) { CopyFields(other); }
    // Only Created moves: the engine's state cannot be written out.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    bool Created = false;
    CRefHolder<text_detail::ScriptRegexObject> Expression;
    CRefHolder<text_detail::ScriptMatchList> LastMatches;
    rg_HuChiSuoLei CreateLock;
};
