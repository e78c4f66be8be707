/*
 * Keeps a tree of keys and typed values in the sections and entries of an INI document. A call
 * first refuses an invalid path, then turns path and value name into a section and an entry name.
 * Reads look these up in the document that the shared RegistryFile holds current, while changes
 * are handed to its Apply as a function that edits the document passed in. Results leave through
 * Fail, Succeed or Finish, which set what LastError reports. RegistryBatch pairs the opening and
 * closing of a batch on that same shared file.
 */
#include "platform/registry_store.h"

#include "platform/registry_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

// Layout of the file. Each key is one INI section named "root" followed by "." and the encoded,
// case-folded name of each key on its path ("root.software.quillbrook"), so two spellings of a
// name always meet in one section. The section holds the entry "_key" with the key's own
// spelling, which makes an empty key exist, and one entry per value, named by the encoded,
// case-folded value name ("_unnamed" for the default value), holding
// "<kind>:<encoded spelling>:<data>" with the kind "sz", "dword" (8 hex digits) or "hex"
// (2 hex digits a byte). Encoding keeps [A-Za-z0-9-] and writes every other byte of the UTF-8
// form as "_" and two lower-case hex digits: QSettings then never sees a separator, a character
// it escapes, a letter case question or the reserved section name "General", and no encoded
// name can be "_key" or "_unnamed". The file is read and written as QSettings does, so either
// can read what the other wrote.

namespace {

const QString kRootSection = QStringLiteral("root");
// In an encoded name "_" is followed by two hex digits. "k" here and "u" in the next constant are
// not hex digits, which keeps both entries apart from user names: a value called "_key" is stored
// as "_5fkey".
const QString kKeyEntry = QStringLiteral("_key");
const QString kDefaultValueEntry = QStringLiteral("_unnamed");
// A kind must not contain a colon, because ParseStoredValue ends the kind at the first one.
const QString kStringKind = QStringLiteral("sz");
const QString kDwordKind = QStringLiteral("dword");
const QString kBinaryKind = QStringLiteral("hex");

// The ranges are spelled out so that the result does not depend on the locale. Bytes of multi-byte
// UTF-8 characters fall in none of them, whether char is signed or not.
bool IsPlainByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Upper-case digits give -1 on purpose: each byte has one encoded form, so "_5F" is refused where
// "_5f" is accepted.
int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

// Keeps the letter case, so it can hold a spelling: "My Key" becomes "My_20Key", and "é", two
// bytes in UTF-8, becomes "_c3_a9".
QString EncodeName(const QString& name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray utf8 = name.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        if (IsPlainByte(c)) {
            encoded += QLatin1Char(c);
        } else {
            // Without the unsigned cast a byte such as 0xc3 could be negative and index outside
            // kHex. As unsigned it gives 12 and 3, hence "c3".
            const auto byte = static_cast<unsigned char>(c);
            encoded += QLatin1Char('_');
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0f]);
        }
    }
    return encoded;
}

// Reverses EncodeName and refuses text that EncodeName could not have made, such as a bare space
// or a broken escape, so callers can tell a damaged spelling from a real one.
std::optional<QString> DecodeName(QStringView encoded)
{
    QByteArray utf8;
    utf8.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c != u'_') {
            // The range check must come before the cast: narrowed to char, U+0141 would become
            // 0x41 and pass as "A".
            if (c.unicode() > 0x7f || !IsPlainByte(static_cast<char>(c.unicode()))) {
                return std::nullopt;
            }
            utf8 += static_cast<char>(c.unicode());
            continue;
        }
        // Both digits must lie inside the text. "a_2" has size 3 with "_" at 1, and 1 + 2 >= 3
        // refuses it; "a_20" has size 4 and passes.
        if (i + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = HexDigitValue(encoded[i + 1]);
        const int low = HexDigitValue(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        utf8 += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step then moves past the last of them.
        i += 2;
    }
    return QString::fromUtf8(utf8);
}

/// The name under which a key or value is stored: the same for every letter case.
QString StorageName(const QString& name)
{
    // Nearly every name is of plain letters, digits and hyphens, which are stored as their
    // lower case: made in one step, without the encoding's copies.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() < 0x80 && IsPlainByte(static_cast<char>(c.unicode()));
        }))
        return name.toLower();
    // Folding has to come before encoding. "É" and "é" differ in their UTF-8 bytes, so encoded
    // first they would give two names; folded first, both give "_c3_a9".
    return EncodeName(name.toCaseFolded());
}

// Names the section of the key made of the first `count` names, which lets callers walk from the
// top key down to the full path; a count of 0 gives the root. A dot inside a name is stored as
// "_2e", so a dot here always separates two levels.
QString SectionOf(const QStringList& names, qsizetype count)
{
    QString section = kRootSection;
    for (qsizetype i = 0; i < count; ++i) {
        section += QLatin1Char('.');
        section += StorageName(names[i]);
    }
    return section;
}

QString SectionOf(const RegistryPath& key)
{
    return SectionOf(key.Names(), key.Names().size());
}

/// The entry that holds a value within its key's section.
QString ValueEntry(const QString& valueName)
{
    return valueName.isEmpty() ? kDefaultValueEntry : StorageName(valueName);
}

// Names that differ only in case are ordered by exact comparison, so the sorted list does not
// depend on the order in the file. Equal texts give false, as std::sort requires.
bool CaseInsensitiveLess(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

// A decoded value entry. The spelling is kept beside the value because the entry's own name holds
// just the case-folded form.
struct StoredValue {
    QString spelling;
    RegistryValue value;
};

// Writes the form that ParseStoredValue reads: the number 255 named "My Size" gives
// "dword:My_20Size:000000ff", and the bytes 01 ff named "Blob" give "hex:Blob:01ff". Text data
// goes last and unencoded, so it may contain colons itself.
QString FormatStoredValue(const QString& spelling, const RegistryValue& value)
{
    QString kind;
    QString data;
    if (const auto* text = std::get_if<QString>(&value)) {
        kind = kStringKind;
        data = *text;
    } else if (const auto* number = std::get_if<quint32>(&value)) {
        kind = kDwordKind;
        // The padding to 8 digits is part of the format: ParseData refuses a number of any other
        // length.
        data = QStringLiteral("%1").arg(*number, 8, 16, QLatin1Char('0'));
    } else {
        kind = kBinaryKind;
        data = QString::fromLatin1(std::get<QByteArray>(value).toHex());
    }
    return kind + QLatin1Char(':') + EncodeName(spelling) + QLatin1Char(':') + data;
}

// True for empty text as well, which is what lets an empty byte array, stored as "hex:Blob:", be
// read back.
bool IsLowerHex(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return HexDigitValue(c) >= 0; });
}

std::optional<RegistryValue> ParseData(QStringView kind, QStringView data)
{
    if (kind == kStringKind) {
        return RegistryValue(data.toString());
    }
    if (kind == kDwordKind) {
        if (data.size() != 8 || !IsLowerHex(data)) {
            return std::nullopt;
        }
        // No failure flag is needed: eight checked hex digits are at most ffffffff, which fits in
        // 32 bits.
        return RegistryValue(static_cast<quint32>(data.toUInt(nullptr, 16)));
    }
    if (kind == kBinaryKind) {
        // QByteArray::fromHex skips characters it does not know instead of failing, so damaged
        // data has to be refused before the call.
        if (data.size() % 2 != 0 || !IsLowerHex(data)) {
            return std::nullopt;
        }
        return RegistryValue(QByteArray::fromHex(data.toLatin1()));
    }
    return std::nullopt;
}

// Splits at the first two colons only. In "sz:Path:a:b" they stand at 2 and 7, so the kind is
// "sz", the spelling the 4 characters from 3, and the data "a:b" from 8. The spelling cannot add a
// colon, as encoding writes it "_3a".
std::optional<StoredValue> ParseStoredValue(const QString& text)
{
    const qsizetype kindEnd = text.indexOf(QLatin1Char(':'));
    const qsizetype nameEnd = kindEnd < 0 ? -1 : text.indexOf(QLatin1Char(':'), kindEnd + 1);
    if (nameEnd < 0) {
        return std::nullopt;
    }
    const QStringView view(text);
    const auto spelling = DecodeName(view.sliced(kindEnd + 1, nameEnd - kindEnd - 1));
    auto value = ParseData(view.first(kindEnd), view.sliced(nameEnd + 1));
    if (!spelling || !value) {
        return std::nullopt;
    }
    return StoredValue{*spelling, std::move(*value)};
}

// A key exists through its "_key" entry, not through its values: a section holding values without
// that entry does not count. The root has no such entry and exists even in an empty file.
bool HasKey(const IniDocument& document, const QString& section)
{
    return section == kRootSection || document.RawValue(section, kKeyEntry) != nullptr;
}

// Undoes two layers, the INI form of the value and then the "kind:spelling:data" form; a failure
// in either gives nothing.
std::optional<StoredValue> StoredValueOf(const QByteArray& raw)
{
    const auto text = IniDocument::DecodeValue(raw);
    return text ? ParseStoredValue(*text) : std::nullopt;
}

std::optional<StoredValue> StoredValueAt(const IniDocument& document, const QString& section,
                                         const QString& entry)
{
    const QByteArray* raw = document.RawValue(section, entry);
    return raw ? StoredValueOf(*raw) : std::nullopt;
}

/// The sections of `section` and of every key below it.
QStringList SubtreeSections(const IniDocument& document, const QString& section)
{
    // The dot keeps siblings out: "root.apple" starts with "root.app" but not with "root.app.", so
    // work on the key app leaves apple alone.
    const QString prefix = section + QLatin1Char('.');
    QStringList sections;
    for (const QString& group : document.SectionsWithPrefix(section)) {
        if (group == section || group.startsWith(prefix))
            sections.append(group);
    }
    return sections;
}

/// Writes the spelling entry of `key` and of every key above it, keeping spellings already
/// there. Rewriting the existing ones restores a parent that another process deleted meanwhile.
/// Returns whether `key` itself was missing.
bool WriteKeyEntries(IniDocument& document, const RegistryPath& key)
{
    bool missing = false;
    const QStringList& names = key.Names();
    // Starts at 1 because the root needs no spelling entry. For the root itself the loop does not
    // run and the result is false.
    for (qsizetype i = 1; i <= names.size(); ++i) {
        const QString section = SectionOf(names, i);
        const QByteArray* raw = document.RawValue(section, kKeyEntry);
        // Overwritten on each pass, so after the loop it speaks of the last name, which is the key
        // itself, and not of its parents.
        missing = raw == nullptr;
        const auto existing = raw ? IniDocument::DecodeValue(*raw) : std::nullopt;
        // A spelling that cannot be decoded is replaced by the one in `key`. Otherwise the old one
        // stays: writing "SOFTWARE\New" over an existing "Software" adds New and leaves "Software"
        // as it was.
        const bool keep = existing && DecodeName(*existing).has_value();
        document.SetValue(section, kKeyEntry, keep ? *existing : EncodeName(names[i - 1]));
    }
    return missing;
}

void RemoveSubtree(IniDocument& document, const QString& section)
{
    for (const QString& group : SubtreeSections(document, section))
        document.RemoveSection(group);
}

} // namespace

RegistryPath RegistryPath::Parse(QStringView path)
{
    RegistryPath parsed;
    // Splitting an empty text would give one empty name, which would make the root an invalid
    // path. Empty names in a longer path are kept, so that IsValid can see them.
    if (!path.isEmpty()) {
        for (const QStringView name : path.split(QLatin1Char('\\'))) {
            parsed.m_names.append(name.toString());
        }
    }
    return parsed;
}

RegistryPath RegistryPath::Child(const QString& name) const
{
    RegistryPath child = *this;
    child.m_names.append(name);
    return child;
}

RegistryPath RegistryPath::Parent() const
{
    RegistryPath parent = *this;
    if (!parent.m_names.isEmpty()) {
        parent.m_names.removeLast();
    }
    return parent;
}

// The root has no names and therefore counts as valid, which is why DeleteKey and RenameKey test
// IsRoot as well.
bool RegistryPath::IsValid() const
{
    return std::none_of(m_names.begin(), m_names.end(),
                        [](const QString& name) { return name.isEmpty(); });
}

QString RegistryPath::Name() const
{
    return m_names.isEmpty() ? QString() : m_names.last();
}

QString RegistryPath::ToString() const
{
    // Not reversible for each path: one name "A\B" gives the same text as the two names A and B.
    return m_names.join(QLatin1Char('\\'));
}

// m_file is made from m_filePath and not from the parameter, which has been moved from by then.
// This relies on m_filePath being declared before m_file.
RegistryStore::RegistryStore(QString filePath)
    : m_filePath(std::move(filePath))
    , m_file(RegistryFile::ForPath(m_filePath))
{
}

RegistryStore::RegistryStore(QString filePath, const QString& confinedTo)
    : m_filePath(std::move(filePath))
    , m_file(RegistryFile::ForPath(m_filePath, confinedTo))
{
}

std::optional<int> RegistryStore::RemoveUnplacedWrites()
{
    const int removed = m_file->RemoveUnplacedWrites();
    if (removed >= 0) {
        Succeed();
        return removed;
    }
    // A negative count means that the folder could not be examined; zero is a success. Fail clears
    // the problem text, so the text must be set after it.
    Fail(RegistryError::AccessDenied);
    m_lastWriteProblem = m_file->WriteProblem();
    return std::nullopt;
}

QString RegistryStore::DefaultUserFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillbrook/HourloomKQ.ini");
}

// Returns false so that callers with a bool result can return it directly. Clearing the problem
// text keeps the message of an earlier failed write from being shown with this error. The fields
// are mutable because const reads record their outcome too.
bool RegistryStore::Fail(RegistryError error) const
{
    m_lastError = error;
    m_lastWriteProblem.clear();
    return false;
}

bool RegistryStore::Succeed() const
{
    m_lastError = RegistryError::None;
    m_lastWriteProblem.clear();
    return true;
}

// Turns the outcome of Apply or CommitBatch into the return value of a write, and on failure adds
// the file's own explanation to the error code.
bool RegistryStore::Finish(RegistryError error) const
{
    if (error == RegistryError::None)
        return Succeed();
    Fail(error);
    m_lastWriteProblem = m_file->WriteProblem();
    return false;
}

// On null the error is already recorded, so callers just return. On success nothing is recorded:
// the caller still has to call Succeed or Fail.
const IniDocument* RegistryStore::Document() const
{
    RegistryError error = RegistryError::None;
    const IniDocument* document = m_file->Current(error);
    if (!document) {
        Fail(error);
        m_lastWriteProblem = m_file->WriteProblem();
    }
    return document;
}

void RegistryStore::BeginBatch()
{
    m_file->BeginBatch();
}

bool RegistryStore::CommitBatch()
{
    return Finish(m_file->CommitBatch());
}

bool RegistryStore::KeyExists(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    // A missing key also ends in Fail, so false alone does not tell absence from an unreadable
    // file; LastError does, with NotFound for absence.
    return HasKey(*document, SectionOf(key)) ? Succeed() : Fail(RegistryError::NotFound);
}

bool RegistryStore::CreateKey(const RegistryPath& key, bool* created)
{
    if (created) {
        *created = false;
    }
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    bool missing = false;
    // Checks the parents too, since a key can be present while one above it lacks its entry; such
    // a gap is filled by the write below. For the root the loop does not run and the call succeeds
    // without writing.
    for (qsizetype i = 1; i <= key.Names().size(); ++i) {
        missing = !HasKey(*document, SectionOf(key.Names(), i));
        if (missing) {
            break;
        }
    }
    if (!missing) {
        return Succeed();
    }
    const bool keyItselfMissing = !HasKey(*document, SectionOf(key));
    if (!Finish(m_file->Apply([key](IniDocument& doc) { WriteKeyEntries(doc, key); }))) {
        return false;
    }
    if (created) {
        *created = keyItselfMissing;
    }
    return true;
}

bool RegistryStore::DeleteKey(const RegistryPath& key)
{
    if (!key.IsValid() || key.IsRoot()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    const QString section = SectionOf(key);
    if (!HasKey(*document, section)) {
        return Fail(RegistryError::NotFound);
    }
    // The subtree is collected from the document that Apply passes in, not from the one checked
    // above.
    return Finish(m_file->Apply([section](IniDocument& doc) { RemoveSubtree(doc, section); }));
}

bool RegistryStore::RenameKey(const RegistryPath& key, const QString& newName)
{
    if (!key.IsValid() || key.IsRoot() || newName.isEmpty()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    const QString section = SectionOf(key);
    const QString target = SectionOf(key.Parent().Child(newName));
    if (!HasKey(*document, section)) {
        return Fail(RegistryError::NotFound);
    }
    // A change of letter case gives target equal to section, and the key would then collide with
    // itself, so that case is let through.
    if (target != section && HasKey(*document, target)) {
        return Fail(RegistryError::AlreadyExists);
    }
    return Finish(m_file->Apply([section, target, newName](IniDocument& doc) {
        // Without this test a mere respelling would copy each section onto itself and then remove
        // it, losing the key.
        if (target != section) {
            for (const QString& group : SubtreeSections(doc, section)) {
                // Swaps the front of the section name and keeps the rest: renaming old to new
                // below Software, "root.software.old.sub" loses its first 17 characters and
                // becomes "root.software.new" plus ".sub".
                const QString moved = target + group.mid(section.size());
                for (const QString& entry : doc.EntryNames(group)) {
                    // Entries move in their raw form, so spellings and kinds are untouched and a
                    // value that cannot be decoded moves along as well.
                    doc.SetRawValue(moved, entry, *doc.RawValue(group, entry));
                }
                doc.RemoveSection(group);
            }
        }
        // Must follow the move, which brought the old spelling along in "_key". For a change of
        // letter case this is the whole rename.
        doc.SetValue(target, kKeyEntry, EncodeName(newName));
    }));
}

std::optional<QStringList> RegistryStore::SubkeyNames(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const IniDocument* document = Document();
    if (!document) {
        return std::nullopt;
    }
    const QString section = SectionOf(key);
    if (!HasKey(*document, section)) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    const QString prefix = section + QLatin1Char('.');
    QStringList names;
    for (const QString& group : document->SectionsWithPrefix(prefix)) {
        // A further dot means a deeper level. With the prefix "root.software." of 14 characters,
        // "root.software.app.sub" has one at 17 and is skipped, while "root.software.app" is
        // listed.
        if (group.indexOf(QLatin1Char('.'), prefix.size()) >= 0) {
            continue;
        }
        const QByteArray* raw = document->RawValue(group, kKeyEntry);
        if (!raw) {
            continue; // left behind by a deletion in another process: not a key
        }
        const auto spelling = IniDocument::DecodeValue(*raw);
        const auto name = spelling ? DecodeName(*spelling) : std::nullopt;
        const auto fallback = DecodeName(QStringView(group).sliced(prefix.size()));
        // A damaged spelling does not hide the key: its name is then taken from the section, in
        // case-folded form, and as a last resort in encoded form.
        names.append(name ? *name : fallback.value_or(group.sliced(prefix.size())));
    }
    std::sort(names.begin(), names.end(), CaseInsensitiveLess);
    Succeed();
    return names;
}

std::optional<QStringList> RegistryStore::ValueNames(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const IniDocument* document = Document();
    if (!document) {
        return std::nullopt;
    }
    const QString section = SectionOf(key);
    if (!HasKey(*document, section)) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    QStringList names;
    for (const QString& entry : document->EntryNames(section)) {
        if (entry == kKeyEntry) {
            continue;
        }
        // Values that cannot be decoded are listed too, under a name taken from the entry,
        // although ReadValue reports them as Corrupt. The default value needs its own branch,
        // because "_unnamed" is no encoded name and would otherwise be listed literally.
        if (const auto stored = StoredValueAt(*document, section, entry)) {
            names.append(stored->spelling);
        } else if (entry == kDefaultValueEntry) {
            names.append(QString());
        } else {
            names.append(DecodeName(entry).value_or(entry));
        }
    }
    std::sort(names.begin(), names.end(), CaseInsensitiveLess);
    Succeed();
    return names;
}

bool RegistryStore::ValueExists(const RegistryPath& key, const QString& name) const
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    // Looks for the entry without decoding it, so a value that ReadValue calls Corrupt still
    // exists here.
    return document->RawValue(SectionOf(key), ValueEntry(name)) ? Succeed()
                                                                : Fail(RegistryError::NotFound);
}

std::optional<RegistryValue> RegistryStore::ReadValue(const RegistryPath& key,
                                                      const QString& name) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const IniDocument* document = Document();
    if (!document) {
        return std::nullopt;
    }
    // The key is not checked separately: a missing key and a missing value both end as NotFound.
    const QByteArray* raw = document->RawValue(SectionOf(key), ValueEntry(name));
    if (!raw) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    auto parsed = StoredValueOf(*raw);
    if (!parsed) {
        Fail(RegistryError::Corrupt);
        return std::nullopt;
    }
    Succeed();
    return std::move(parsed->value);
}

// The type must be one of the alternatives of RegistryValue. The definition can stay in this
// source file because the three typed reads below are what instantiates it.
template <typename T>
std::optional<T> RegistryStore::ReadTyped(const RegistryPath& key, const QString& name) const
{
    auto value = ReadValue(key, name);
    if (!value) {
        return std::nullopt;
    }
    if (auto* typed = std::get_if<T>(&*value)) {
        return std::move(*typed);
    }
    // Replaces the success that ReadValue has just recorded; for a failed ReadValue the earlier
    // return keeps its error.
    Fail(RegistryError::WrongType);
    return std::nullopt;
}

std::optional<QString> RegistryStore::ReadString(const RegistryPath& key, const QString& name) const
{
    return ReadTyped<QString>(key, name);
}

std::optional<quint32> RegistryStore::ReadDword(const RegistryPath& key, const QString& name) const
{
    return ReadTyped<quint32>(key, name);
}

std::optional<QByteArray> RegistryStore::ReadBinary(const RegistryPath& key,
                                                    const QString& name) const
{
    return ReadTyped<QByteArray>(key, name);
}

bool RegistryStore::WriteValue(const RegistryPath& key, const QString& name,
                               const RegistryValue& value)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    return Finish(m_file->Apply([key, name, value](IniDocument& doc) {
        // Comes first so that the section counts as a key; a value alone would not make HasKey
        // true. For the root it writes nothing, and the value goes straight into the root section.
        WriteKeyEntries(doc, key);
        const QString section = SectionOf(key);
        const QString entry = ValueEntry(name);
        // Read before SetValue replaces the entry. Writing "WIDTH" over "Width" keeps "Width"; an
        // earlier entry that cannot be decoded offers no spelling, so the given name is used.
        const auto existing = StoredValueAt(doc, section, entry);
        doc.SetValue(section, entry,
                     FormatStoredValue(existing ? existing->spelling : name, value));
    }));
}

bool RegistryStore::WriteString(const RegistryPath& key, const QString& name, const QString& value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::WriteDword(const RegistryPath& key, const QString& name, quint32 value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::WriteBinary(const RegistryPath& key, const QString& name,
                                const QByteArray& value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::DeleteValue(const RegistryPath& key, const QString& name)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const IniDocument* document = Document();
    if (!document) {
        return false;
    }
    const QString section = SectionOf(key);
    const QString entry = ValueEntry(name);
    if (!document->RawValue(section, entry)) {
        return Fail(RegistryError::NotFound);
    }
    // The "_key" entry stays, so a key that loses its last value still exists.
    return Finish(
        m_file->Apply([section, entry](IniDocument& doc) { doc.RemoveEntry(section, entry); }));
}

bool RegistryStore::ReplaceValues(const RegistryPath& key,
                                  const QList<std::pair<QString, RegistryValue>>& values)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    return Finish(m_file->Apply([key, values](IniDocument& doc) {
        WriteKeyEntries(doc, key);
        const QString section = SectionOf(key);
        for (const QString& entry : doc.EntryNames(section)) {
            // Removing "_key" as well would make the key itself disappear.
            if (entry != kKeyEntry) {
                doc.RemoveEntry(section, entry);
            }
        }
        for (const auto& [name, value] : values) {
            const QString entry = ValueEntry(name);
            // The old values are gone by now, so a spelling found here comes from this same list:
            // "Width" = 1 followed by "WIDTH" = 2 leaves "Width" = 2. Spellings from before the
            // call are not kept.
            const auto earlier = StoredValueAt(doc, section, entry);
            doc.SetValue(section, entry,
                         FormatStoredValue(earlier ? earlier->spelling : name, value));
        }
    }));
}

// Holds a reference, so the store must outlive the batch.
RegistryBatch::RegistryBatch(RegistryStore& store)
    : m_store(store)
{
    m_store.BeginBatch();
}

RegistryBatch::~RegistryBatch()
{
    // Also runs when an exception leaves the scope, so changes made up to then are still written.
    // The result is dropped here; a caller that needs it must call Commit.
    if (!m_committed) {
        m_store.CommitBatch();
    }
}

bool RegistryBatch::Commit()
{
    if (m_committed) {
        return true;
    }
    // Set before the call so that the destructor does not commit again after a failure: a second
    // CommitBatch would have no BeginBatch of its own and could close an enclosing batch.
    m_committed = true;
    return m_store.CommitBatch();
}
