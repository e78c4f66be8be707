#pragma once

#include <QString>

/// The most characters of one text that a window lays out, draws or says. Far more than a line
/// of any window holds, far fewer than a stored text may have: measuring millions of characters
/// at every paint would keep the window from answering.
inline constexpr qsizetype kShownTextLimit = 1024;

/// `text` as a window shows it: one longer than kShownTextLimit characters is cut there (never
/// inside a surrogate pair) and ends with "\u2026". What is stored is never cut.
QString ShownText(const QString& text);

/// `text` as a message box says it: each of its lines as ShownText gives it.
QString ShownLines(const QString& text);
