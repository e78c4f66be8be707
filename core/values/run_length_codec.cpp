#include "core/values/run_length_codec.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kMaxLiteral = 128;
constexpr int kMaxRun = 129;

int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

/// Writes the packets of one input in the coder's greedy order.
class PacketWriter {
public:
    PacketWriter(QByteArray& out, const QByteArray& in)
        : m_out(out)
        , m_in(in)
    {
    }

    void run()
    {
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            if (m_pos == n - 1) {
                emitLiteral(m_pos, 1);
                ++m_pos;
            } else if (m_in[m_pos + 1] == m_in[m_pos]) {
                const char b = m_in[m_pos];
                m_pos += 2;
                continueRun(b, 2);
            } else {
                collectLiteral();
            }
        }
    }

private:
    // Counts further copies of b after `count` already consumed, then emits the run packet.
    void continueRun(char b, int count)
    {
        while (m_pos < m_in.size() && m_in[m_pos] == b && count < kMaxRun) {
            ++count;
            ++m_pos;
        }
        m_out.append(static_cast<char>(0x80 + (count - 2)));
        m_out.append(b);
    }

    // Collects differing bytes until a pair of equal bytes arrives, the packet is full or the
    // input ends; a closing pair is handed to a run instead of the literal.
    void collectLiteral()
    {
        const qsizetype start = m_pos;
        m_pos += 2;
        while (m_pos < m_in.size() && m_in[m_pos - 1] != m_in[m_pos - 2] &&
               m_pos - start < kMaxLiteral) {
            ++m_pos;
        }
        const qsizetype collected = m_pos - start;
        if (m_in[m_pos - 1] == m_in[m_pos - 2]) {
            emitLiteral(start, collected - 2);
            continueRun(m_in[m_pos - 1], 2);
        } else {
            emitLiteral(start, collected);
        }
    }

    void emitLiteral(qsizetype start, qsizetype length)
    {
        m_out.append(static_cast<char>(length - 1));
        m_out.append(m_in.constData() + start, length);
    }

    QByteArray& m_out;
    const QByteArray& m_in;
    qsizetype m_pos = 0;
};

} // namespace

int CRLEProcessor::EncodeHex(QString& text, const QByteArray& bytes) const
{
    // Written in place through the text's own units: appending two characters per byte
    // costs a capacity check each.
    text.resize(bytes.size() * 2);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = static_cast<char16_t>(kHexDigits[value >> 4]);
        *out++ = static_cast<char16_t>(kHexDigits[value & 0x0f]);
    }
    return 1;
}

int CRLEProcessor::DecodeHex(QByteArray& bytes, const QString& text) const
{
    bytes.clear();
    if (text.size() % 2 != 0) {
        return 0;
    }
    bytes.resize(text.size() / 2);
    const QChar* in = text.constData();
    char* out = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(in[2 * i]);
        const int low = hexValue(in[2 * i + 1]);
        if (high < 0 || low < 0) {
            // What was decoded before the bad digit stays, as the caller has always found it.
            bytes.truncate(i);
            return 0;
        }
        out[i] = static_cast<char>((high << 4) | low);
    }
    return 1;
}

int CRLEProcessor::Compress(QByteArray& packed, const QByteArray& plain) const
{
    packed.clear();
    packed.reserve(plain.size());
    PacketWriter(packed, plain).run();
    return 1;
}

int CRLEProcessor::Decompress(QByteArray& plain, const QByteArray& packed) const
{
    plain.clear();
    plain.reserve(packed.size());
    qsizetype pos = 0;
    const qsizetype n = packed.size();
    while (pos < n) {
        const auto control = static_cast<unsigned char>(packed[pos++]);
        if (control & 0x80) {
            if (pos >= n) {
                return 0;
            }
            plain.append((control & 0x7f) + 2, packed[pos++]);
        } else {
            const qsizetype length = control + 1;
            if (n - pos < length) {
                return 0;
            }
            plain.append(packed.constData() + pos, length);
            pos += length;
        }
    }
    return 1;
}
