/*
 * Declares the rectangle, size and position records as CBaseObject subclasses with public int32
 * fields, plain constructors, and the copy, compare, stream and dump overrides defined in
 * Records.cpp.
 */
#pragma once
// Small records of the class library: rectangle, size and position.

#include "base/CBaseObject.h"
#include "base/ObjectStream.h"

#include <cstdint>

// Rectangle: left, top, right, bottom (right and bottom exclusive, as GDI).
class rg_JuXingLei : public CBaseObject {
    RG_OBJECT(rg_JuXingLei, CBaseObject, u"rg_platform::rg_JuXingLei")

public:
    rg_JuXingLei() noexcept = default;
    // Corners are stored as given with no swapping, so (10, 0, 0, 10) stays an empty rectangle.
    rg_JuXingLei(int left, int top, int right, int bottom) noexcept
        : Left(left), Top(top), Right(right), Bottom(bottom) {}

    // No normalisation: Left 10 and Right 30 give 20, while a Right below Left gives a negative
    // width.
    int GetWidth() const noexcept { return Right - Left; }
    int GetHeight() const noexcept { return Bottom - Top; }
    // Zero or negative extent on either axis counts as empty, so (5, 0, 5, 9) is empty.
    bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
    // Half-open test: for (0, 0, 10, 10) the point (9, 9) is inside and (10, 0) is not.
    bool Contains(int x, int y) const noexcept { return x >= Left && x < Right && y >= Top && y < Bottom; }

    void CopyFrom(const rg_JuXingLei& other) noexcept;
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    // Fixed 32-bit fields, so the stream form is four int32 values whatever the size of int.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

// Size: width, height.
class rg_CheCunLei : public CBaseObject {
    RG_OBJECT(rg_CheCunLei, CBaseObject, u"rg_platform::rg_CheCunLei")

public:
    rg_CheCunLei() noexcept = default;
    // Stored as given; a negative size is kept.
    rg_CheCunLei(int width, int height) noexcept : Width(width), Height(height) {}

    void CopyFrom(const rg_CheCunLei& other) noexcept;
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// Position: x, y.
class rg_WeiZhiLei : public CBaseObject {
    RG_OBJECT(rg_WeiZhiLei, CBaseObject, u"rg_platform::rg_WeiZhiLei")

public:
    rg_WeiZhiLei() noexcept = default;
    rg_WeiZhiLei(int x, int y) noexcept : X(x), Y(y) {}

    void CopyFrom(const rg_WeiZhiLei& other) noexcept;
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    std::int32_t X = 0;
    std::int32_t Y = 0;
};
