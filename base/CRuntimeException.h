#pragma once
// The platform runtime's exception: an error code (-1 when built from a text)
// and a description, shown as "代码: %d; 描述: %s".

#include "base/CWString.h"

#include <exception>
#include <string>

class CRuntimeException : public std::exception {
public:
    explicit CRuntimeException(CWString description) : m_code(-1), m_description(std::move(description)) { Compose(); }
    CRuntimeException(int code, CWString description) : m_code(code), m_description(std::move(description)) {
        Compose();
    }

    int GetCode() const noexcept { return m_code; }
    const CWString& GetDescription() const noexcept { return m_description; }
    // "代码: <code>; 描述: <description>"
    CWString GetText() const {
        CWString t(u"代码: ");
        t.AppendInt(m_code);
        t += u"; 描述: ";
        t += m_description;
        return t;
    }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    void Compose() { m_what = GetText().ToUtf8(); }

    int m_code;
    CWString m_description;
    std::string m_what;
};
