#pragma once

#include "rowmill_export.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <memory>
#include <variant>

/// A 16-byte GUID in the Windows layout: Data1, Data2 and Data3 are numbers, Data4 eight bytes.
struct GUID {
    quint32 Data1 = 0;
    quint16 Data2 = 0;
    quint16 Data3 = 0;
    quint8 Data4[8] = {};
};

/// The library's own generator of GUID-shaped values: the local time together with three draws
/// of the Marsaglia-Zaman universal generator (RANMAR), seeded once from the clock.
class ROWMILL_EXPORT CVOIDGen {
public:
    CVOIDGen();
    virtual ~CVOIDGen();

    /// Makes a new value; false (with a warning shown) when the generator cannot draw.
    bool uuid_gen(GUID& guid);
    /// 32 upper-case hexadecimal digits: Data1, Data2, Data3 big-endian, then Data4.
    bool PackedStringFromGUID(const GUID& guid, QString& text) const;
    /// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters) or, with `noBraces`, the same
    /// without braces and with "_" for "-" (36 characters), zero-terminated. Clears the first
    /// `size` bytes of `buffer` first; false, with nothing more written, when the text and its
    /// terminator do not fit.
    bool StringFromGUID(const GUID* guid, char* buffer, int size, bool noBraces) const;
    /// Reads the braced form (upper-case digits only; the closing brace is not needed).
    bool GUIDFromString(GUID& guid, const char* text) const;

private:
    friend class CVOIDGenTestAccess;

    CVOIDGen(const CVOIDGen&);
    CVOIDGen& operator=(const CVOIDGen&);

    bool init_uuid_gen(int ij, int kl);
    bool clockseed_gen(int& ij, int& kl);
    bool uuid_gen_random(float& r);
    void ShowDrawFailure(int draw) const;

    const char m_digits[17] = "0123456789ABCDEF";
    bool m_seeded = false;
    float u[97] = {};
    float c = 0.0f;
    float cd = 0.0f;
    float cm = 0.0f;
    int i97 = 0;
    int j97 = 0;
    bool m_ready = false;
    int m_ij = 0;
    int m_kl = 0;
};

/// An identifier as records keep and compare it: upper case. One of ASCII characters without a
/// lower-case letter (every generated one) is its own upper-case form and is not converted.
ROWMILL_EXPORT QString UpperCaseId(const QString& id);

/// The identifier of a stored record: 32 upper-case hexadecimal digits when generated here.
///
/// A loaded table keeps one per record, so an identifier of 32 upper-case hexadecimal digits is
/// kept as its 16 bytes and made into text when asked for; any other identifier is kept as its
/// text, whole.
class ROWMILL_EXPORT CVOId {
public:
    /// Room for the text of an identifier kept as bytes (IdView).
    using IdChars = std::array<char16_t, 32>;

    CVOId();
    explicit CVOId(const QString& id);
    /// The copy counts as set even when the source was not.
    CVOId(const CVOId& other);
    virtual ~CVOId();

    /// Gives the identifier a new generated value. When the generator fails, a random 128-bit
    /// value is used instead, so a stored identifier is never all zeros.
    virtual void GenUnique();
    virtual QString GetId() const;
    virtual void SetId(const QString& id);
    /// The identifier's text without making a string: a view of `scratch`, filled here, or of
    /// the text kept. It stays valid while `scratch` lives and the identifier is not changed.
    virtual QStringView IdView(IdChars& scratch) const;
    const CVOId& operator=(const CVOId& other);
    /// 0 when equal without regard to case, else non-zero. An identifier that is not set gets a
    /// generated value first.
    virtual int operator==(const QString& id);

    bool IsSet() const { return !std::holds_alternative<std::monostate>(m_id); }
    static int GetIdLength() { return 32; }

    static CVOIDGen m_IdGen;

private:
    /// The 16 bytes of 32 upper-case hexadecimal digits, in the order of the text.
    using Packed = std::array<quint8, 16>;

    /// Keeps `id`, already upper case, packed when it can be.
    void Assign(const QString& id);

    /// Any other text, shared by the copies of the identifier; held by address so that the
    /// bytes of the common kind take all the room.
    using Text = std::shared_ptr<const QString>;

    /// Not set (the text is empty); the bytes of a hexadecimal identifier; any other text.
    std::variant<std::monostate, Packed, Text> m_id;
};
