#pragma once

// The handheld's font picker (dialog 273): every face of the scalable fonts as "name (style)",
// sorted, a size field in tenths of a point with its up-down control, and a sample that follows
// both. Its result becomes the list font of the configuration.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

/// A font family as the picker lists it.
struct FontFamilyFaces {
    QString family;
    bool scalable = false;
    QStringList styles;
};

/// The picker's rules, without a window.
namespace font_picker {

/// The smallest and largest size, in tenths of a point, and the size the field starts with.
inline constexpr int kMinTenths = 1;
inline constexpr int kMaxTenths = 500;

/// The list's entries: "family (style)" for each style of each scalable family, sorted; fonts
/// that do not scale are left out.
QStringList Entries(const QList<FontFamilyFaces>& families);
/// The installed fonts.
QList<FontFamilyFaces> InstalledFonts();

/// The face of a list entry: the text before its first "(" and the blank before that, or the
/// whole text without one.
QString FaceOfEntry(const QString& entry);
/// The style of a list entry: the text in its last parentheses; empty without them.
QString StyleOfEntry(const QString& entry);

/// The size field's text as tenths of a point: digits only (blanks around them allowed), from
/// kMinTenths to kMaxTenths; nothing otherwise.
std::optional<int> ParseTenths(const QString& text);

} // namespace font_picker

/// The chosen face, style and size of a picker closed with OK.
struct FontChoice {
    QString face;
    QString style;
    int tenths = 0;
};

/// The font of a choice: the face at the size, with the weight and slant of its style.
QFont ChoiceFont(const FontChoice& choice);

/// Runs the font picker over `parent`. The choice when the user closed it with OK with an entry
/// selected and a size that reads; nothing otherwise (also when the template is missing).
std::optional<FontChoice>
ShowFontPickerDialog(QWidget* parent,
                     const QList<FontFamilyFaces>& fonts = font_picker::InstalledFonts());
