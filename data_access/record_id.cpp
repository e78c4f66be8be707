#include "data_access/record_id.h"

#include "data_access/rowmill_app.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QRandomGenerator>

#include <bit>
#include <cstring>
#include <limits>

namespace {

/// True when upper-casing `text` would change nothing: no character beyond ASCII and no
/// lower-case letter. Identifiers are read by the hundred thousand, so four characters are
/// tested at a time as one 64-bit word.
bool isUpperAscii(const QString& text)
{
    constexpr quint64 kHighBits = 0xFF80FF80FF80FF80ULL; // a character at 0x80 or above
    constexpr quint64 kBit7 = 0x0080008000800080ULL;
    constexpr quint64 kFromA = 0x001F001F001F001FULL; // 'a' (0x61) + 0x1F = 0x80
    constexpr quint64 kPastZ = 0x0005000500050005ULL; // '{' (0x7B) + 0x05 = 0x80
    const char16_t* codes = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    quint64 outside = 0;
    qsizetype at = 0;
    for (; at + 4 <= size; at += 4) {
        quint64 word = 0;
        std::memcpy(&word, codes + at, sizeof word);
        // Below 0x80 (the first test) a character plus 0x1F stays inside its 16 bits, and bit 7
        // is then set from 'a' up; plus 0x05, from past 'z' up.
        outside |= (word & kHighBits) | ((word + kFromA) & ~(word + kPastZ) & kBit7);
    }
    for (; at < size; ++at) {
        const char16_t code = codes[at];
        if (code >= 0x80 || (code >= u'a' && code <= u'z')) {
            return false;
        }
    }
    return outside == 0;
}

} // namespace

QString UpperCaseId(const QString& id)
{
    return isUpperAscii(id) ? id : id.toUpper();
}

namespace {

/// The generator's 16 bytes in memory order, as the text forms read them.
void toBytes(const GUID& guid, quint8 (&bytes)[16])
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<quint8>(guid.Data1 >> (8 * i));
    }
    for (int i = 0; i < 2; ++i) {
        bytes[4 + i] = static_cast<quint8>(guid.Data2 >> (8 * i));
        bytes[6 + i] = static_cast<quint8>(guid.Data3 >> (8 * i));
    }
    std::memcpy(bytes + 8, guid.Data4, 8);
}

void setByte(GUID& guid, int index, quint8 value)
{
    if (index < 4) {
        guid.Data1 = (guid.Data1 & ~(0xFFu << (8 * index))) | (quint32(value) << (8 * index));
    } else if (index < 6) {
        const int shift = 8 * (index - 4);
        guid.Data2 = static_cast<quint16>((guid.Data2 & ~(0xFF << shift)) | (value << shift));
    } else if (index < 8) {
        const int shift = 8 * (index - 6);
        guid.Data3 = static_cast<quint16>((guid.Data3 & ~(0xFF << shift)) | (value << shift));
    } else {
        guid.Data4[index - 8] = value;
    }
}

/// Byte order of the text forms: the three numbers big-endian, then Data4 in memory order.
constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

/// Positions of the braced form after "{": a byte index, or -1 for a "-".
constexpr int kBracedLayout[20] = {3,  2, 1, 0,  -1, 5,  4,  -1, 7,  6,
                                   -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};

/// The local wall-clock time in 100-nanosecond units since 1 January 1601, without conversion
/// to UTC.
quint64 localFileTime()
{
    // Asking for the local time reads the system's time-zone data each time, which costs more
    // than the rest of an identifier. The offset from UTC is kept for the second it was taken
    // in: zones change their offset on whole seconds, so every moment of that second has it.
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    if (second != offsetSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime);
        offsetMs = static_cast<qint64>(local.offsetFromUtc()) * 1000;
        offsetSecond = second;
    }
    constexpr quint64 kEpochDifference = 116444736000000000ull;
    return static_cast<quint64>(utcMs + offsetMs) * 10000ull + kEpochDifference;
}

} // namespace

CVOIDGen CVOId::m_IdGen;

CVOIDGen::CVOIDGen() = default;

CVOIDGen::~CVOIDGen() = default;

bool CVOIDGen::uuid_gen(GUID& guid)
{
    guid = GUID{};
    if (!m_seeded) {
        int ij = 0;
        int kl = 0;
        if (!clockseed_gen(ij, kl)) {
            return false;
        }
        m_ij = ij;
        m_kl = kl;
        if (!init_uuid_gen(ij, kl)) {
            return false;
        }
        m_seeded = true;
    }
    const quint64 fileTime = localFileTime();
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = static_cast<quint8>(fileTime >> (8 * i));
    }
    float r[3] = {};
    for (int draw = 0; draw < 3; ++draw) {
        if (!uuid_gen_random(r[draw])) {
            ShowDrawFailure(draw + 1);
            return false;
        }
    }
    guid.Data1 = std::bit_cast<quint32>(r[0] * 100000000.0f);
    guid.Data2 = static_cast<quint16>(static_cast<qint64>(double(r[1]) * 100000000.0));
    const float scaled = r[2] * 100000000.0f;
    guid.Data3 = static_cast<quint16>(static_cast<qint64>(scaled));
    return true;
}

bool CVOIDGen::PackedStringFromGUID(const GUID& guid, QString& text) const
{
    quint8 bytes[16];
    toBytes(guid, bytes);
    char packed[32];
    for (int i = 0; i < 16; ++i) {
        const quint8 byte = bytes[kTextOrder[i]];
        packed[2 * i] = m_digits[byte >> 4];
        packed[2 * i + 1] = m_digits[byte & 0x0F];
    }
    text = QString::fromLatin1(packed, 32);
    return true;
}

bool CVOIDGen::StringFromGUID(const GUID* guid, char* buffer, int size, bool noBraces) const
{
    if (!buffer || size <= 0) {
        return false;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    const int length = noBraces ? 36 : 38;
    if (!guid || size < length + 1) {
        return false;
    }
    quint8 bytes[16];
    toBytes(*guid, bytes);
    char* out = buffer;
    if (!noBraces) {
        *out++ = '{';
    }
    for (const int index : kBracedLayout) {
        if (index < 0) {
            *out++ = noBraces ? '_' : '-';
        } else {
            *out++ = m_digits[bytes[index] >> 4];
            *out++ = m_digits[bytes[index] & 0x0F];
        }
    }
    if (!noBraces) {
        *out++ = '}';
    }
    *out = '\0';
    return true;
}

bool CVOIDGen::GUIDFromString(GUID& guid, const char* text) const
{
    if (!text || text[0] != '{') {
        return false;
    }
    guid = GUID{};
    const char* p = text + 1;
    const auto digit = [this](char ch) -> int {
        const char* found = ch ? std::strchr(m_digits, ch) : nullptr;
        return found ? static_cast<int>(found - m_digits) : -1;
    };
    for (const int index : kBracedLayout) {
        if (index < 0) {
            if (*p != '-') {
                return false;
            }
            ++p;
            continue;
        }
        const int high = digit(p[0]);
        const int low = high < 0 ? -1 : digit(p[1]);
        if (high < 0 || low < 0) {
            return false;
        }
        setByte(guid, index, static_cast<quint8>(high * 16 + low));
        p += 2;
    }
    return true;
}

bool CVOIDGen::init_uuid_gen(int ij, int kl)
{
    if (ij < 0 || ij > 31328 || kl < 0 || kl > 30081) {
        return false;
    }
    int i = (ij / 177) % 177 + 2;
    int j = ij % 177 + 2;
    int k = (kl / 169) % 178 + 1;
    int l = kl % 169;
    for (float& entry : u) {
        float s = 0.0f;
        float t = 0.5f;
        for (int bit = 0; bit < 24; ++bit) {
            const int m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32) {
                s += t;
            }
            t *= 0.5f;
        }
        entry = s;
    }
    c = 362436.0f / 16777216.0f;
    cd = 7654321.0f / 16777216.0f;
    cm = 16777213.0f / 16777216.0f;
    i97 = 96;
    j97 = 32;
    m_ready = true;
    return true;
}

bool CVOIDGen::clockseed_gen(int& ij, int& kl)
{
    const QTime now = QTime::currentTime();
    const long double s = now.second() + 1;
    const long double m = now.minute() + 1;
    const long double h = now.hour() + 1;
    const long double d = QDate::currentDate().day() + 1;
    const long double f1 = std::bit_cast<float>(0x3C864566u);
    const long double f2 = std::bit_cast<float>(0x33076F48u);
    ij = static_cast<int>((((d / 86400 + h / 3600) + m / 60 + s) * f1 * 31328));
    kl = static_cast<int>((((60 * m + 3600 * h) + 86400 * d + s) * f2 * 30081));
    return true;
}

bool CVOIDGen::uuid_gen_random(float& r)
{
    r = 0.0f;
    if (!m_ready) {
        return false;
    }
    float x = u[i97] - u[j97];
    if (x < 0.0f) {
        x += 1.0f;
    }
    u[i97] = x;
    if (--i97 < 0) {
        i97 = 96;
    }
    if (--j97 < 0) {
        j97 = 96;
    }
    c -= cd;
    if (c < 0.0f) {
        c += cm;
    }
    x -= c;
    if (x < 0.0f) {
        x += 1.0f;
    }
    r = x;
    return true;
}

void CVOIDGen::ShowDrawFailure(int draw) const
{
    static constexpr quint32 kTexts[3] = {ids::IDS_INTERNAL_ERROR_CRUUIDGEN_UUID_GEN_25691,
                                          ids::IDS_INTERNAL_ERROR_CRUUIDGEN_UUID_GEN_25693,
                                          ids::IDS_INTERNAL_ERROR_CRUUIDGEN_UUID_GEN_25694};
    const QString& text = RowmillString(kTexts[draw - 1]);
    const QString& caption = RowmillString(ids::IDS_GUID_GENERATION);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::warning(nullptr, caption, text);
    } else {
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
    }
}

namespace {

using PackedId = std::array<quint8, 16>;

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

/// The value of an upper-case hexadecimal digit, or -1.
int hexValue(char16_t code)
{
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (code >= u'A' && code <= u'F') {
        return code - u'A' + 10;
    }
    return -1;
}

/// The bytes of `text` when it is 32 upper-case hexadecimal digits; false for any other text,
/// which must then be kept as it is to read back whole.
bool packId(QStringView text, PackedId& packed)
{
    if (text.size() != 2 * qsizetype(packed.size())) {
        return false;
    }
    for (size_t i = 0; i < packed.size(); ++i) {
        const int high = hexValue(text[qsizetype(2 * i)].unicode());
        const int low = hexValue(text[qsizetype(2 * i + 1)].unicode());
        if (high < 0 || low < 0) {
            return false;
        }
        packed[i] = static_cast<quint8>(high << 4 | low);
    }
    return true;
}

/// The text of an identifier that is set and empty, one for all of them.
const std::shared_ptr<const QString>& emptyIdText()
{
    static const auto empty = std::make_shared<const QString>();
    return empty;
}

void unpackId(const PackedId& packed, char16_t* text)
{
    for (const quint8 byte : packed) {
        *text++ = kHexDigits[byte >> 4];
        *text++ = kHexDigits[byte & 0x0F];
    }
}

} // namespace

CVOId::CVOId() = default;

CVOId::CVOId(const QString& id)
{
    Assign(id.toUpper());
}

CVOId::CVOId(const CVOId& other)
    : m_id(other.IsSet() ? other.m_id : decltype(m_id)(emptyIdText()))
{
}

CVOId::~CVOId() = default;

void CVOId::Assign(const QString& id)
{
    Packed packed;
    if (packId(id, packed)) {
        m_id = packed;
    } else {
        m_id = std::make_shared<const QString>(id);
    }
}

void CVOId::GenUnique()
{
    GUID guid;
    QString text;
    if (m_IdGen.uuid_gen(guid)) {
        m_IdGen.PackedStringFromGUID(guid, text);
    }
    if (text.isEmpty() || text.count(u'0') == text.size()) {
        GUID random;
        quint32 words[4];
        static_assert(sizeof(words) == sizeof(GUID));
        do {
            QRandomGenerator::system()->fillRange(words);
            std::memcpy(&random, words, sizeof(GUID));
            m_IdGen.PackedStringFromGUID(random, text);
        } while (text.count(u'0') == text.size());
    }
    Assign(text);
}

QString CVOId::GetId() const
{
    if (const Packed* packed = std::get_if<Packed>(&m_id)) {
        QString text(2 * qsizetype(packed->size()), Qt::Uninitialized);
        unpackId(*packed, reinterpret_cast<char16_t*>(text.data()));
        return text;
    }
    if (const Text* text = std::get_if<Text>(&m_id)) {
        return **text;
    }
    return {};
}

QStringView CVOId::IdView(IdChars& scratch) const
{
    if (const Packed* packed = std::get_if<Packed>(&m_id)) {
        static_assert(std::tuple_size_v<IdChars> == 2 * std::tuple_size_v<Packed>);
        unpackId(*packed, scratch.data());
        return QStringView(scratch.data(), qsizetype(scratch.size()));
    }
    if (const Text* text = std::get_if<Text>(&m_id)) {
        return **text;
    }
    return {};
}

void CVOId::SetId(const QString& id)
{
    // Stored identifiers are upper-case hexadecimal already; only others need converting.
    Assign(UpperCaseId(id));
}

const CVOId& CVOId::operator=(const CVOId& other)
{
    m_id = other.IsSet() ? other.m_id : decltype(m_id)(emptyIdText());
    return *this;
}

int CVOId::operator==(const QString& id)
{
    if (!IsSet()) {
        GenUnique();
    }
    IdChars scratch;
    return IdView(scratch).compare(id, Qt::CaseInsensitive);
}
