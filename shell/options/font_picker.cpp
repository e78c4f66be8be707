/*
 * Lists the styles of scalable fonts as text entries, lets the user choose one with a size, and
 * turns the result into a QFont. The entry text is the only record of a choice: Entries joins
 * family and style, and FaceOfEntry and StyleOfEntry take them apart again, so the three must
 * agree on the format. Sizes are whole tenths of a point until ChoiceFont divides them. The sample
 * and the final result go through the same parsing.
 */
#include "shell/options/font_picker.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {

constexpr int kDialogId = 273;
constexpr int kFaceList = 1010;
constexpr int kSample = 1012;
constexpr int kSpin = 1013;
constexpr int kSizeField = 1014;

} // namespace

namespace font_picker {

QStringList Entries(const QList<FontFamilyFaces>& families)
{
    QStringList entries;
    for (const FontFamilyFaces& family : families) {
        if (!family.scalable)
            continue;
        for (const QString& style : family.styles)
            entries.append(family.family + GetResString(ids::IDS_SPACE_OPEN_PAREN_23312) + style +
                           GetResString(ids::IDS_CLOSE_PAREN_23277));
    }
    // Sorting ignores case, but removing duplicates compares exactly, so entries that differ only
    // in case both stay.
    entries.sort(Qt::CaseInsensitive);
    entries.removeDuplicates();
    return entries;
}

QList<FontFamilyFaces> InstalledFonts()
{
    QList<FontFamilyFaces> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.append({family, QFontDatabase::isScalable(family), QFontDatabase::styles(family)});
    return fonts;
}

// For "Sans (Bold)" the parenthesis is at 5 and the blank at 4, so the first four characters,
// "Sans", are returned. An entry that begins with a parenthesis gives an empty face.
QString FaceOfEntry(const QString& entry)
{
    // The face ends before the first parenthesis (and the blank before it): a face whose full
    // name carries parentheses of its own is cut there too.
    qsizetype end = entry.indexOf(u'(');
    if (end < 0)
        return entry;
    if (end > 0 && entry.at(end - 1) == u' ')
        --end;
    return entry.left(end);
}

QString StyleOfEntry(const QString& entry)
{
    const QString open = GetResString(ids::IDS_SPACE_OPEN_PAREN_23312);
    const QString close = GetResString(ids::IDS_CLOSE_PAREN_23277);
    // The last opening is searched for, so parentheses in the family name do not end up in the
    // style. With " (" and ")" as the two strings, "Sans (Bold)" has start 4 and from 6, and 11 -
    // 1 - 6 = 4 characters give "Bold".
    const qsizetype start = entry.lastIndexOf(open);
    if (start < 0 || !entry.endsWith(close))
        return {};
    const qsizetype from = start + open.size();
    // A negative length would make mid return everything to the end, so it is held at zero.
    return entry.mid(from, std::max<qsizetype>(0, entry.size() - close.size() - from));
}

std::optional<int> ParseTenths(const QString& text)
{
    const QString digits = text.trimmed();
    // At most four digits can lie in the range; longer texts are not read as numbers at all.
    if (digits.isEmpty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Leading zeros count towards the four characters: "0085" reads as 85, while "00085" has
    // already been refused. Text that toInt cannot read gives 0, which the lower limit rejects.
    const int value = digits.toInt();
    if (value < kMinTenths || value > kMaxTenths)
        return std::nullopt;
    return value;
}

} // namespace font_picker

QFont ChoiceFont(const FontChoice& choice)
{
    QFont font(choice.face);
    // Weight and slant are taken from the database only for a style it lists for this face;
    // otherwise the font keeps its defaults.
    if (!choice.style.isEmpty() && QFontDatabase::styles(choice.face).contains(choice.style)) {
        font.setWeight(
            static_cast<QFont::Weight>(QFontDatabase::weight(choice.face, choice.style)));
        font.setItalic(QFontDatabase::italic(choice.face, choice.style));
    }
    // The division is in floating point, so 85 tenths become 8.5 points and not 8.
    font.setPointSizeF(choice.tenths / 10.0);
    return font;
}

std::optional<FontChoice> ShowFontPickerDialog(QWidget* parent, const QList<FontFamilyFaces>& fonts)
{
    const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, parent);
    if (!dialog)
        return std::nullopt;
    QWidget* client = dialog->Client();
    auto* list = FindCtl<QListWidget>(client, kFaceList);
    auto* size = FindCtl<QLineEdit>(client, kSizeField);
    auto* spin = FindCtl<UpDownControl>(client, kSpin);
    auto* sample = FindCtl<QLabel>(client, kSample);
    // All four controls are used without further tests below, so a template lacking one ends the
    // dialog before it is shown.
    if (!list || !size || !spin || !sample)
        return std::nullopt;
    list->addItems(font_picker::Entries(fonts));
    spin->SetBuddy(size);
    spin->SetRange(font_picker::kMinTenths, font_picker::kMaxTenths);
    size->setText(GetResString(ids::IDS_85));
    const auto entry = [list] {
        const QListWidgetItem* item = list->currentItem();
        return item ? item->text() : QString();
    };
    const auto face = [&entry] { return font_picker::FaceOfEntry(entry()); };
    // The sample follows the selected face and the size as it is typed or stepped.
    const auto showSample = [&] {
        // While the typed size does not parse, for example when the field is empty, the sample
        // keeps its last font.
        if (const std::optional<int> tenths = font_picker::ParseTenths(size->text()))
            sample->setFont(ChoiceFont({face(), font_picker::StyleOfEntry(entry()), *tenths}));
    };
    QObject::connect(list, &QListWidget::currentRowChanged, dialog.get(), showSample);
    QObject::connect(size, &QLineEdit::textChanged, dialog.get(), showSample);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    // The size is parsed again because OK can be pressed while the field holds text that does not
    // read; such a choice is dropped, as is one without a selected entry.
    const std::optional<int> tenths = font_picker::ParseTenths(size->text());
    if (!tenths || face().isEmpty())
        return std::nullopt;
    return FontChoice{face(), font_picker::StyleOfEntry(entry()), *tenths};
}
